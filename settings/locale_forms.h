// The forms of the locale that printing follows: the usual paper and the
// general date form (short date, then the long time). Under the Japanese
// locale (1041) they are Japan's: A4 and "yyyy/MM/dd H:mm:ss"; under every
// other locale the program's English forms: Letter and "M/d/yyyy h:mm:ss AM".
// The locale is the registry's (GetLCID), read afresh at every call.
#pragma once

#include <QPageSize>
#include <QString>

class QDateTime;

namespace settings {

// A4 under 1041, else Letter.
QPageSize LocalePaper();
// A date and time in the locale's general date form.
QString LocaleGeneralDate(const QDateTime& when);
// The locale's short date form as a QDate format: "yyyy/MM/dd" under 1041,
// else "M/d/yyyy"; the first half of the general date form.
QString LocaleShortDateForm();

}  // namespace settings
