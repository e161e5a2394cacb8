// The program printer before Printer Setup named anything: the file a print
// into PDF proposes (the one Printer Setup's "Print to File (PDF)" proposes,
// print.pdf in the working folder when that lies in the home folder, else in
// the home folder), and what a print with nowhere to go says.
#include <QDir>
#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>

#include "document_fixture.h"
#include "document/program_printer.h"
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

}  // namespace
