// File > Printer Setup and the printed report's paper, as a person meets
// them: before any choice the dialog offers the locale's usual paper (A4
// under 1041, Letter under 1033) and Create PDF lays the report out on it;
// A4 chosen there and accepted is the paper of the next PDF, a cancelled
// choice changes nothing.
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

#include "core/report_road.h"
#include "platform/document/program_printer.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "settings/profile_records.h"
#include "shell/forms/main_window.h"
#include "support/open_logfile.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace reg = platform::registry;

class PrinterPaperTest : public ::testing::Test {
 protected:
  PrinterPaperTest() {
    testing_support::App();
    testing_support::BindEnglishTexts();
    preport::ClearPReport();
    gPReportLayout = settings::MakeDefaultLayout(-1);
    gPReportLayout.Title = "Paper";
  }
  ~PrinterPaperTest() override {
    platform::doc::ResetProgramPrinter();
    preport::ClearPReport();
  }
  static void SetLocale(std::uint32_t lcid) {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  }
  // Printer Setup from the menu; the person looks at the printer, may change it, and answers.
  void PrinterSetup(shell::MainWindow& w, std::function<int(QPrinter&)> person) {
    seam.HandleModal([person](QDialog& dialog) { return person(*dynamic_cast<QPrintDialog&>(dialog).printer()); });
    w.Item("MnuPrintSetup")->trigger();
  }
  // Create PDF under the name the person gives; the page size pdfinfo reads.
  QString CreatePdf() {
    const QString path = QString::fromStdString((dir / "report.pdf").string());
    seam.ChooseFilesAnswer(QStringList{path});
    EXPECT_TRUE(preport::BuildPReport(preport::Output::Pdf));
    QProcess info;
    info.start("pdfinfo", {path});
    info.waitForFinished(60000);
    const QRegularExpressionMatch size =
        QRegularExpression("Page size: +([^\n]*)\n").match(QString::fromUtf8(info.readAllStandardOutput()));
    return size.captured(1);
  }

  TempDir registry_;
  ScopedEnv registryEnv_{"LUMIVAR_REGISTRY_DIR", registry_.path().string()};
  TempDir dir;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed{seam};
};

TEST_F(PrinterPaperTest, WithoutAChoiceTheLocalesPaper) {
  const struct {
    std::uint32_t lcid;
    QPageSize::PageSizeId paper;
    const char* pdfSize;
  } cases[] = {{1041, QPageSize::A4, "595 x 842 pts (A4)"}, {1033, QPageSize::Letter, "612 x 792 pts (letter)"}};
  for (const auto& c : cases) {
    SetLocale(c.lcid);
    shell::MainWindow w;
    PrinterSetup(w, [&](QPrinter& printer) {
      EXPECT_EQ(printer.pageLayout().pageSize().id(), c.paper) << c.lcid;
      return 0;
    });
    EXPECT_EQ(CreatePdf(), c.pdfSize) << c.lcid;
  }
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

TEST_F(PrinterPaperTest, APaperChosenInPrinterSetupIsThePaperOfTheNextPdf) {
  SetLocale(1033);
  shell::MainWindow w;
  EXPECT_EQ(CreatePdf(), "612 x 792 pts (letter)");
  // A4 picked, then Cancel: nothing changes.
  PrinterSetup(w, [](QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    return 0;
  });
  EXPECT_EQ(CreatePdf(), "612 x 792 pts (letter)");
  // A4 picked and OK: the report is on A4, upright, and the dialog shows A4 next time.
  PrinterSetup(w, [](QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    return 1;
  });
  EXPECT_EQ(CreatePdf(), "595 x 842 pts (A4)");
  PrinterSetup(w, [](QPrinter& printer) {
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    return 0;
  });
  // Under 1041 a choice of Letter wins over the locale's A4.
  SetLocale(1041);
  PrinterSetup(w, [](QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::Letter));
    return 1;
  });
  EXPECT_EQ(CreatePdf(), "612 x 792 pts (letter)");
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

}  // namespace
