#include "settings/locale_forms.h"

#include <QDateTime>
#include <QLocale>

#include "settings/locale_fonts.h"

namespace settings {

QPageSize LocalePaper() {
  return QPageSize(GetLCID() == kJapaneseLcid ? QPageSize::A4 : QPageSize::Letter);
}

QString LocaleGeneralDate(const QDateTime& when) {
  // The English month and day names are never used; the AM/PM marker is.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  return english.toString(when, GetLCID() == kJapaneseLcid ? QStringLiteral("yyyy/MM/dd H:mm:ss")
                                                           : QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

}  // namespace settings
