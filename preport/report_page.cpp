#include "preport/report_page.h"

#include <QPageSize>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/text_lookup.h"
#include "document/program_printer.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "platform/ui_seam.h"
#include "preport/report_document.h"
#include "settings/locale_forms.h"
#include "settings/registry_calls.h"

namespace preport {

namespace {

namespace reg = platform::registry;
using settings::Hive;
using settings::kConfigKey;

// A paper of a printer's own may be 1 to 100 inches a side.
constexpr doc::Twips kSmallestSide = doc::kTwipsPerInch;
constexpr doc::Twips kLargestSide = 100 * doc::kTwipsPerInch;
// Its name, as the stored key gives it, at most this long.
constexpr qsizetype kLongestPaperName = 64;

constexpr std::int32_t kPortrait = 1;
constexpr std::int32_t kLandscape = 2;

// "2.91 in (74 mm)".
QString Length(doc::Twips twips) {
  const double inches = twips / static_cast<double>(doc::kTwipsPerInch);
  return QStringLiteral("%1 in (%2 mm)").arg(inches, 0, 'f', 2).arg(std::lround(inches * 25.4));
}

// "8.27 x 11.69 in".
QString SizeText(const QSize& twips) {
  const auto inches = [](doc::Twips t) { return QString::number(t / static_cast<double>(doc::kTwipsPerInch), 'f', 2); };
  return QStringLiteral("%1 x %2 in").arg(inches(twips.width()), inches(twips.height()));
}

// A paper name from the hive: printable characters only, not too long.
bool PlainName(const QString& name) {
  if (name.isEmpty() || name.size() > kLongestPaperName) return false;
  for (const QChar c : name) {
    if (!c.isPrint()) return false;
  }
  return true;
}

// The paper the hive names; nothing when it names none this program can take.
std::optional<QPageSize> StoredPaper(const QString& key, std::int32_t width, std::int32_t height) {
  // The key names a standard paper exactly ("B5" is JIS B5, "ISOB5" is ISO B5).
  for (const QPageSize& known : doc::PapersOf(QString())) {
    if (known.key() == key) return known;
  }
  if (!PlainName(key) || width < kSmallestSide || height < kSmallestSide || width > kLargestSide ||
      height > kLargestSide) {
    return std::nullopt;
  }
  const QSizeF inches = QSizeF(width, height) / doc::kTwipsPerInch;
  const QPageSize paper(inches, QPageSize::Inch, key, QPageSize::FuzzyMatch);
  if (!paper.isValid()) return std::nullopt;
  return paper;
}

// What the report lacks on `page`: the page's size, why it cannot be laid
// out on it (which says the height or width it needs), and what will do
// instead of a larger paper: the same paper turned where the report can be
// laid out on that ("A6 portrait" for A6 landscape), or another paper high
// enough (wide enough: `low` false); nothing when it can.
struct Shortfall {
  QString size;
  QString why;
  std::optional<QString> turned;
  bool low = false;
};

// The texts that say a refusal: the plain one, which asks for a larger
// paper, and those that name the paper turned, where the report needs a
// page higher or wider.
struct RefusalTexts {
  std::int32_t plain;
  std::int32_t turnedLow;
  std::int32_t turnedNarrow;
};
// Where the report is to print: choose in File > Printer Setup.
constexpr RefusalTexts kRefusedForReport{2720, 2800, 2801};
// In the report's Print dialog: choose there.
constexpr RefusalTexts kRefusedForPrint{2804, 2805, 2806};
// Printer Setup kept the page for the charts.
constexpr RefusalTexts kOnlyForCharts{2732, 2802, 2803};

std::optional<PageFit> FaultOn(const QPageLayout& page) {
  const QSize size = doc::PageTwips(page);
  const PageFit fit = ReportDocument::FitOnPage(size.width(), size.height());
  if (fit.fault == PageFit::Fault::None) return std::nullopt;
  return fit;
}

std::optional<Shortfall> ShortfallOn(const QPageLayout& page) {
  const std::optional<PageFit> fit = FaultOn(page);
  if (!fit) return std::nullopt;
  QString why;
  switch (fit->fault) {
    case PageFit::Fault::None: break;
    case PageFit::Fault::TooNarrow: why = GetUIString(2721); break;
    case PageFit::Fault::TooLow: why = GetUIString(2722); break;
    case PageFit::Fault::TooNarrowToRead: why = GetUIString(2770); break;
    case PageFit::Fault::TooLowToRead: why = GetUIString(2771); break;
  }
  Shortfall shortfall{SizeText(doc::PageTwips(page)), why.arg(Length(fit->have), Length(fit->need)), std::nullopt,
                      fit->fault == PageFit::Fault::TooLow || fit->fault == PageFit::Fault::TooLowToRead};
  const QPageLayout turned = doc::PageOf(
      page.pageSize(), page.orientation() == QPageLayout::Landscape ? QPageLayout::Portrait : QPageLayout::Landscape);
  if (!FaultOn(turned)) shortfall.turned = PageName(turned);
  return shortfall;
}

// The refusal in `texts`: the plain one ("... choose a larger paper"), or
// where the paper turned will do, the one that names it.
QString Refusal(const QPageLayout& page, const Shortfall& shortfall, const RefusalTexts& texts) {
  if (!shortfall.turned) return GetUIString(texts.plain).arg(PageName(page), shortfall.size, shortfall.why);
  return GetUIString(shortfall.low ? texts.turnedLow : texts.turnedNarrow)
      .arg(PageName(page), shortfall.size, shortfall.why, *shortfall.turned);
}

}  // namespace

QPageLayout ReportPage() { return doc::ProgramPrinterPage(settings::LocalePaper()); }

QPageLayout TextsPage() {
  const QPageLayout page = ReportPage();
  if (!ShortfallOn(page)) return page;
  return doc::PageOf(settings::LocalePaper(), QPageLayout::Portrait);
}

QString PageName(const QPageLayout& page) {
  return doc::PaperName(page.pageSize()) + u' ' +
         GetUIString(page.orientation() == QPageLayout::Landscape ? 2724 : 2723);
}

std::optional<QString> PageRefusal(const QPageLayout& page, ChooseIn where) {
  const std::optional<Shortfall> shortfall = ShortfallOn(page);
  if (!shortfall) return std::nullopt;
  return Refusal(page, *shortfall, where == ChooseIn::PrintDialog ? kRefusedForPrint : kRefusedForReport);
}

bool SayPageRefused(const QPageLayout& page, ChooseIn where, QWidget* parent) {
  const std::optional<QString> refusal = PageRefusal(page, where);
  if (!refusal) return false;
  platform::ui::MsgBox(*refusal, platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
  return true;
}

bool SayPageOnlyForCharts(const QPageLayout& page, QWidget* parent) {
  const std::optional<Shortfall> shortfall = ShortfallOn(page);
  if (!shortfall) return false;
  platform::ui::MsgBox(Refusal(page, *shortfall, kOnlyForCharts), platform::ui::kOkOnly | platform::ui::kExclamation, {},
                       parent);
  return true;
}

void LoadPrinterSetup() {
  const settings::RegistryVariant paperValue = settings::GetRegistryValue(kConfigKey, Hive::CurrentUser, "Paper");
  const std::string* key = std::get_if<std::string>(&paperValue);
  if (!key) {
    // Nobody chose.
    doc::ResetProgramPrinter();
    return;
  }
  const auto number = [](const char* name) {
    return settings::RegistryNumber(settings::GetRegistryValue(kConfigKey, Hive::CurrentUser, name));
  };
  const QPageSize paper = StoredPaper(QString::fromStdString(*key), number("PaperWidth"), number("PaperHeight"))
                              .value_or(settings::LocalePaper());
  const auto orientation = number("Orientation") == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  // A page the report cannot take is kept too: a chart prints on it, and
  // the report says why it does not when it is asked to print.
  const QPageLayout page = doc::PageOf(paper, orientation);
  const QString printer = QString::fromStdString(
      settings::RegistryText(settings::GetRegistryValue(kConfigKey, Hive::CurrentUser, "Printer")));
  doc::ChooseProgramPrinter(printer, page);
}

bool SavePrinterSetup(QWidget* parent) {
  const QPageLayout page = ReportPage();
  const QSize upright = doc::PageTwips(doc::PageOf(page.pageSize(), QPageLayout::Portrait));
  const std::vector<settings::RegistryWrite> values = {
      {"Printer", doc::ProgramPrinterName().value_or(QString()).toStdString(), settings::kRegSz},
      {"Paper", page.pageSize().key().toStdString(), settings::kRegSz},
      {"PaperWidth", upright.width(), settings::kRegDword},
      {"PaperHeight", upright.height(), settings::kRegDword},
      {"Orientation", page.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait, settings::kRegDword},
  };
  std::error_code error;
  const std::int32_t status = settings::SetRegistryValues(kConfigKey, Hive::CurrentUser, values, &error);
  if (status == reg::kSuccess) return true;
  const std::filesystem::path hiveFile = reg::HiveFile(Hive::CurrentUser);
  const QString hive = QString::fromStdString(hiveFile.string());
  const QString reason = error ? QString::fromStdString(platform::SaveFailureReason(hiveFile, error))
                               : QStringLiteral("unknown error");
  const QString text = status == reg::kWrittenUnconfirmed ? platform::ui::UnconfirmedSaveText(hive, reason)
                                                          : GetUIString(2729).arg(hive, reason);
  platform::ui::MsgBox(text, platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
  return false;
}

}  // namespace preport
