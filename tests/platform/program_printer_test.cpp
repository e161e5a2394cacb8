// The program printer before Printer Setup named anything: the file a print
// into PDF proposes (the one Printer Setup's "Print to File (PDF)" proposes,
// print.pdf in the working folder when that lies in the home folder, else in
// the home folder), and what a print with nowhere to go says.
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <filesystem>

#include "document_fixture.h"
#include "platform/document/program_printer.h"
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
    EXPECT_EQ(platform::doc::ProposedPrintFile(), at(c.proposed)) << c.current;
  }
  QDir::setCurrent(before);
}

TEST(ProgramPrinterTest, APrintWithNowhereToGoSaysHowToSetUpAPrinter) {
  document_fixture::App();
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  const QPrinter nowhere;
  EXPECT_EQ(platform::doc::PrintFailedText("The chart", nowhere),
            "The chart could not be printed: no printer is set up. Choose a printer, or Print to File (PDF), in "
            "File > Printer Setup.");
}

}  // namespace
