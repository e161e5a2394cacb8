#include "settings/locale_forms.h"

#include <QDateTime>
#include <QLocale>

#include "settings/locale_fonts.h"

namespace settings {

QPageSize LocalePaper() {
  return QPageSize(GetLCID() == kJapaneseLcid ? QPageSize::A4 : QPageSize::Letter);
}

QString LocaleShortDateForm() {
  return GetLCID() == kJapaneseLcid ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("M/d/yyyy");
}

QString LocaleGeneralDate(const QDateTime& when) {
  // The English month and day names are never used; the AM/PM marker is.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  return english.toString(when, LocaleShortDateForm() + (GetLCID() == kJapaneseLcid ? QStringLiteral(" H:mm:ss")
                                                                                     : QStringLiteral(" h:mm:ss AP")));
}

}  // namespace settings
