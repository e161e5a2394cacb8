// The program printer before Printer Setup named anything: the file a print
// into PDF proposes (the one Printer Setup's "Print to File (PDF)" proposes,
// print.pdf in the working folder when that lies in the home folder, else in
// the home folder), and what a print with nowhere to go says. The program's
// one list of papers: a name for each, by which it is found again, and
// each page at its paper's exact size.
#include <QDir>
#include <QPrinter>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "document/program_printer.h"
#include "document_fixture.h"
#include "platform/ui_seam_scripted.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(ProgramPrinterTest, ThePrintFileLiesInTheWorkingFolderOnlyWhenThatIsInTheHomeFolder) {
  TempDir root;
  for (const char* folder : {"home", "home/reports", "home2", "elsewhere"}) {
    std::filesystem::create_directories(root / folder);
  }
  const auto at = [&](const char* folder) { return QString::fromStdString((root / folder).string()); };
  const QString before = QDir::currentPath();
  ScopedEnv home("HOME", (root / "home").string());
  const struct {
    const char* current;
    const char* proposed;
  } cases[] = {
      {"home", "home/print.pdf"},
      {"home/reports", "home/reports/print.pdf"},
      {"home2", "home/print.pdf"},  // beside the home folder, not in it
      {"elsewhere", "home/print.pdf"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(QDir::setCurrent(at(c.current)));
    EXPECT_EQ(doc::ProposedPrintFile(), at(c.proposed)) << c.current;
  }
  QDir::setCurrent(before);
}

TEST(ProgramPrinterTest, APrintWithNowhereToGoSaysHowToSetUpAPrinter) {
  document_fixture::App();
  doc::ScopedNoSystemPrinter noPrinter;
  QPrinter nowhere;
  doc::StartFromProgramPrinter(nowhere);
  EXPECT_EQ(doc::PrintFailedText("The chart", nowhere),
            "The chart could not be printed: no printer is set up. Choose a printer, or Print to File (PDF), in "
            "File > Printer Setup.");
}

// The file named for a print with nowhere to go: a name without an
// extension prints into <name>.pdf; a name with one is taken as it is.
TEST(ProgramPrinterTest, APrintFileNamedWithoutExtensionGetsPdf) {
  document_fixture::App();
  doc::ScopedNoSystemPrinter noPrinter;
  TempDir dir;
  const auto at = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
  const struct {
    const char* named;
    const char* printed;
  } cases[] = {
      {"chart", "chart.pdf"},
      {"chart.pdf", "chart.pdf"},
      {"chart.PDF", "chart.PDF"},
      {"chart.v2", "chart.v2"},
      {"run.2/chart", "run.2/chart.pdf"},  // a dot in the folder's name is no extension
  };
  for (const auto& c : cases) {
    QPrinter printer;
    doc::StartFromProgramPrinter(printer);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    seam.ChooseFilesAnswer(QStringList{at(c.named)});
    ASSERT_TRUE(doc::EnsurePrintTarget(printer, nullptr)) << c.named;
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat) << c.named;
    EXPECT_EQ(printer.outputFileName(), at(c.printed)) << c.named;
    EXPECT_EQ(seam.pendingSteps(), 0u);
  }
}

// Printer Setup, the Print dialog, the messages and lvreport's --paper
// name papers from one list: each paper by a name of its own, found again
// by that name or by the key Printer Setup keeps. "B5" is JIS B5 by either
// (as printers and Japanese users mean it), the ISO size "ISO B5".
TEST(ProgramPrinterTest, EveryPaperHasANameOfItsOwnAndIsFoundByItOrByItsKey) {
  const struct {
    const char* name;
    std::optional<QPageSize::PageSizeId> paper;
  } cases[] = {
      {"B5", QPageSize::JisB5},     {"b5", QPageSize::JisB5},     {"JIS B5", QPageSize::JisB5},
      {"ISO B5", QPageSize::B5},    {"iso b5", QPageSize::B5},    {"ISOB5", QPageSize::B5},
      {"B4", QPageSize::JisB4},     {"ISO B4", QPageSize::B4},    {"ISO B5 Extra", QPageSize::B5Extra},
      {" A4 ", QPageSize::A4},      {"a6", QPageSize::A6},        {"Letter", QPageSize::Letter},
      {"letter / ansi a", QPageSize::Letter}, {"Envelope B5", QPageSize::EnvelopeB5},
      {"A99", std::nullopt},        {"", std::nullopt},           {"B", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<QPageSize> found = doc::PaperNamed(c.name);
    EXPECT_EQ(found ? std::optional(found->id()) : std::nullopt, c.paper) << c.name;
  }
  EXPECT_EQ(doc::PaperName(QPageSize(QPageSize::JisB5)), "JIS B5");
  EXPECT_EQ(doc::PaperName(QPageSize(QPageSize::B5)), "ISO B5");
  // A printer's paper of a standard size is named as that size; one of its own keeps its name.
  EXPECT_EQ(doc::PaperName(QPageSize(QSizeF(182, 257), QPageSize::Millimeter, "B5")), "JIS B5");
  EXPECT_EQ(doc::PaperName(QPageSize(QSizeF(176, 250), QPageSize::Millimeter, "B5")), "ISO B5");
  EXPECT_EQ(doc::PaperName(QPageSize(QSizeF(4, 6), QPageSize::Inch, "Photo 4x6")), "Photo 4x6");

  QSet<QString> names;
  for (const QPageSize& paper : doc::StandardPapers()) {
    const QString name = doc::PaperName(paper);
    EXPECT_FALSE(names.contains(name.toCaseFolded())) << name.toStdString();
    names.insert(name.toCaseFolded());
    const std::optional<QPageSize> byName = doc::PaperNamed(name);
    const std::optional<QPageSize> byKey = doc::PaperNamed(paper.key());
    EXPECT_TRUE(byName && byName->id() == paper.id()) << name.toStdString();
    EXPECT_TRUE(byKey && byKey->id() == paper.id()) << paper.key().toStdString();
  }
}

// A page is as large as its paper is defined, to the twip, upright and
// across: papers defined in millimetres are not taken through inches
// rounded to a hundredth (ISO B5 would print 497 x 706 pt for its
// 498.9 x 708.7), nor through whole points. A paper of a printer's own
// keeps the size it was given, and a page across as a paper of its own
// (the layout check's paper) is the page's size turned.
TEST(ProgramPrinterTest, EveryPageIsItsPapersExactSize) {
  constexpr double kMm = 1440 / 25.4;
  constexpr double kInch = 1440;
  const struct {
    const char* name;
    double width, height;  // in the unit
    double twipsPerUnit;
  } cases[] = {
      {"ISO B5", 176, 250, kMm},       {"JIS B5", 182, 257, kMm},
      {"ISO B5 Extra", 201, 276, kMm}, {"Envelope Kaku 2", 240, 332, kMm},
      {"PRC 16K", 146, 215, kMm},      {"A4", 210, 297, kMm},
      {"A6", 105, 148, kMm},           {"Letter / ANSI A", 8.5, 11, kInch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<QPageSize> paper = doc::PaperNamed(c.name);
    ASSERT_TRUE(paper);
    const QSize exact(static_cast<int>(std::lround(c.width * c.twipsPerUnit)),
                      static_cast<int>(std::lround(c.height * c.twipsPerUnit)));
    EXPECT_EQ(doc::PageTwips(doc::PageOf(*paper, QPageLayout::Portrait)), exact);
    const QPageLayout across = doc::PageOf(*paper, QPageLayout::Landscape);
    EXPECT_EQ(doc::PageTwips(across), exact.transposed());
    EXPECT_EQ(doc::PageTwips(doc::PageOf(doc::PageAsPaper(across), QPageLayout::Portrait)), exact.transposed());
  }
  const QPageSize own(QSizeF(176.4, 250.2), QPageSize::Millimeter, "Own", QPageSize::ExactMatch);
  EXPECT_EQ(doc::PageTwips(doc::PageOf(own, QPageLayout::Portrait)), QSize(10001, 14185));  // 10000.6 x 14184.6
}

}  // namespace
