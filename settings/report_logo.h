// The logo of printed reports (the background form's `imageLogoRaw`): the
// built-in logo until a report layout names a picture file. The layout
// dialogs, the configuration dialog, the printed report and the AutoReport
// set and read it.
#pragma once

#include <QImage>
#include <QString>

namespace settings {

// The built-in logo, 550 x 132 pixels.
QImage BuiltInLogo();

// The picture a layout's logo field names: "0" the built-in logo, "" none
// (a null image), any other text the picture in that file. A file that is
// missing, not a regular file, larger than 64 MiB or not a picture gives none.
QImage LogoPicture(const QString& logoFile);

// Makes LogoPicture(logoFile) the logo in force; the caller is never failed.
void SetBackgroundLogo(const QString& logoFile);

// The logo in force (null when there is none).
const QImage& ReportLogo();

}  // namespace settings
