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

#include <QImage>

#include <functional>
#include <string>

#include "core/report_road.h"
#include "platform/document/program_printer.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "preport/paper_check.h"
#include "preport/window/frm_preport_manager.h"
#include "platform/document/layout_probe.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rtf.h"
#include "core/report_model.h"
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

// A text let into the report on Letter may print on far more pages of a
// smaller paper. When Printer Setup chooses another paper, the preface,
// the summary and the notes are laid out on it, and those that would print
// on more than kMaxPrintedPages pages are named; every text is kept as it
// was, and the paper chosen stays chosen.
TEST_F(PrinterPaperTest, ASmallerPaperNamesTheTextsThatWouldPrintTooLongAndKeepsThem) {
  SetLocale(1033);
  gMeasPages.resize(1);
  gMeasPages[0].Name = "Vitals";
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString picture = QString::fromStdString((dir / "picture.bmp").string());
  ASSERT_TRUE(image.save(picture, "BMP"));
  shell::MainWindow w;
  preport::FrmPReportManager manager;
  gSelPage = 1;
  for (int i = 0; i < 2; ++i) {
    seam.ChooseFilesAnswer(QStringList{picture});
    ASSERT_TRUE(preport::AddToPReport(preport::AddKind::Image));
  }
  // 5 000 words at 72 points: some 240 pages of Letter, seven times as many of A6.
  std::string words;
  for (int i = 0; i < 5'000; ++i) words += "word ";
  const platform::doc::RichText longText = platform::doc::ReadRtf("{\\rtf1\\fs144 " + words + "}");
  const platform::doc::RichText shortText = platform::doc::ReadRtf("{\\rtf1\\fs144 A few words.}");
  const int letterPages = preport::PrintedPages(longText, QPageSize(QPageSize::Letter));
  ASSERT_GT(letterPages, 100);
  ASSERT_LE(letterPages, platform::doc::kMaxPrintedPages);
  ASSERT_GT(preport::PrintedPages(longText, QPageSize(QPageSize::A6)), platform::doc::kMaxPrintedPages);
  manager.txtRTF(1)->SetRich(longText);
  manager.txtRTF(2)->SetRich(shortText);
  manager.txtTile(1)->SetRich(shortText);
  manager.txtTile(2)->SetRich(longText);
  const QString note = "Note on: " + gPReportSections.at(0).Elements.at(1).Caption.simplified();
  const auto choose = [&](QPageSize::PageSizeId paper, bool told = false) {
    seam.HandleModal([paper](QDialog& dialog) {
      dynamic_cast<QPrintDialog&>(dialog).printer()->setPageSize(QPageSize(paper));
      return 1;
    });
    if (told) seam.AnswerMessage(platform::ui::kOk);
    w.Item("MnuPrintSetup")->trigger();
  };

  // A6: the preface and the long note, named with the paper; all kept.
  choose(QPageSize::A6, true);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  const QString said = seam.messageTexts().front();
  EXPECT_TRUE(said.startsWith("On the paper now chosen (A6) these texts of the report would print on more than 1100 "
                              "pages, more than a report prints:\r\n\r\nPreface\r\n" + note + "\r\n\r\nEach is kept as it is."))
      << said.toStdString();
  EXPECT_EQ(seam.calls().back().message.style, platform::ui::kOkOnly | platform::ui::kExclamation);
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), longText.PlainText());
  EXPECT_EQ(manager.PrefaceSummary(2).PlainText(), shortText.PlainText());
  EXPECT_EQ(manager.Note(1).PlainText(), shortText.PlainText());
  EXPECT_EQ(manager.Note(2).PlainText(), longText.PlainText());
  EXPECT_EQ(platform::doc::ProgramPrinterPaper(QPageSize(QPageSize::Letter)).id(), QPageSize::A6);

  // The same paper again changes nothing and says nothing; back to Letter
  // everything fits and nothing is said either.
  choose(QPageSize::A6);
  choose(QPageSize::Letter);
  EXPECT_EQ(seam.messageTexts().size(), 1);
  EXPECT_EQ(seam.pendingSteps(), 0u);
  gMeasPages.clear();
}

}  // namespace
