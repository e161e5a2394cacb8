// File > Printer Setup and the printed report's page, as a person meets
// them: before any choice the dialog offers the locale's usual paper (A4
// under 1041, Letter under 1033) upright and Create PDF lays the report out
// on it; a paper and orientation chosen there and accepted are the page of
// every road the report takes (preview, Create PDF, Print), and still after
// a restart; a cancelled choice changes nothing; a page the report cannot
// be laid out on is kept for the charts and refused for the report, naming
// the paper and why, and so is one on which a text of the report would
// print too long, naming the text; the Print dialog's page is the page
// that prints.
#include <QComboBox>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>

#include <filesystem>
#include <functional>
#include <string>

#include "core/report_road.h"
#include "document/program_printer.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "preport/paper_check.h"
#include "preport/preview.h"
#include "preport/printer_dialog.h"
#include "preport/report_page.h"
#include "preport/window/frm_preport_manager.h"
#include "document/layout_probe.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "core/report_model.h"
#include "settings/profile_records.h"
#include "shell/forms/main_window.h"
#include "support/open_logfile.h"
#include "support/pdf_info.h"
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
    doc::ResetProgramPrinter();
    preport::ClearPReport();
    gMeasPages.clear();
  }
  static void SetLocale(std::uint32_t lcid) {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  }
  // Printer Setup from the menu; the person looks at the dialog, may change it, and answers.
  void PrinterSetup(shell::MainWindow& w, std::function<int(preport::PrinterDialog&)> person) {
    seam.HandleModal([person](QDialog& dialog) { return person(dynamic_cast<preport::PrinterDialog&>(dialog)); });
    w.Item("MnuPrintSetup")->trigger();
  }
  // Printer Setup: "Print to File (PDF)", this paper and orientation, OK;
  // `told`: a message follows, which the person answers.
  void Choose(shell::MainWindow& w, QPageSize::PageSizeId paper,
              QPageLayout::Orientation orientation = QPageLayout::Portrait, bool told = false) {
    seam.HandleModal([=](QDialog& dialog) {
      auto& setup = dynamic_cast<preport::PrinterDialog&>(dialog);
      const QString name = doc::PaperName(QPageSize(paper));
      EXPECT_TRUE(setup.Choose(QString(), name, orientation)) << name.toStdString();
      setup.cmdOK()->click();
      return setup.result();
    });
    if (told) seam.AnswerMessage(platform::ui::kOk);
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

  // Whatever printers the machine has, "Print to File (PDF)" is there to choose.
  doc::ScopedNoSystemPrinter noPrinter_;
  // A report of `count` pictures on the measurement page "Vitals", filed
  // through the report manager the caller keeps open.
  void AddPictures(int count) {
    gMeasPages.resize(1);
    gMeasPages[0].Name = "Vitals";
    gSelPage = 1;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = QString::fromStdString((dir / "picture.bmp").string());
    ASSERT_TRUE(image.save(picture, "BMP"));
    for (int i = 0; i < count; ++i) {
      seam.ChooseFilesAnswer(QStringList{picture});
      ASSERT_TRUE(preport::AddToPReport(preport::AddKind::Image));
    }
  }
  // What the hive holds in the Config key.
  static std::optional<reg::Value> Stored(const char* name) {
    return reg::QueryValue(reg::Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", name);
  }
  static void Store(const char* name, const reg::Value& value) {
    ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", name, value), reg::kSuccess);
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
  } cases[] = {{1041, QPageSize::A4, "595.3 x 841.9 pts (A4)"}, {1033, QPageSize::Letter, "612 x 792 pts (letter)"}};
  for (const auto& c : cases) {
    SetLocale(c.lcid);
    shell::MainWindow w;
    PrinterSetup(w, [&](preport::PrinterDialog& dialog) {
      EXPECT_EQ(dialog.chosenPage().pageSize().id(), c.paper) << c.lcid;
      EXPECT_EQ(dialog.chosenPage().orientation(), QPageLayout::Portrait) << c.lcid;
      EXPECT_EQ(dialog.cboPrinter()->currentText(), "Print to File (PDF)");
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
  // A4 landscape picked, then Cancel: nothing changes.
  PrinterSetup(w, [](preport::PrinterDialog& dialog) {
    EXPECT_TRUE(dialog.Choose(QString(), "A4", QPageLayout::Landscape));
    return 0;
  });
  EXPECT_EQ(CreatePdf(), "612 x 792 pts (letter)");
  // A4 picked and OK: the report is on A4, upright, and the dialog shows A4 next time.
  Choose(w, QPageSize::A4);
  EXPECT_EQ(CreatePdf(), "595.3 x 841.9 pts (A4)");
  PrinterSetup(w, [](preport::PrinterDialog& dialog) {
    EXPECT_EQ(dialog.chosenPage().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(dialog.chosenPage().orientation(), QPageLayout::Portrait);
    return 0;
  });
  // Under 1041 a choice of Letter wins over the locale's A4.
  SetLocale(1041);
  Choose(w, QPageSize::Letter);
  EXPECT_EQ(CreatePdf(), "612 x 792 pts (letter)");
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// A text let into the report on Letter may print on far more pages of a
// smaller paper. When Printer Setup chooses another paper, the texts the
// report prints (the preface, the summary, the notes of the charts it
// prints) are laid out on it, and those that would print on more than
// kMaxPrintedPages pages are named with their pages; every text is kept as
// it was, and the paper chosen stays chosen. The report is then not laid
// out on that paper, as the message says: Print Preview and Create PDF
// refuse it naming the same texts and make nothing, and the Print dialog
// refuses it at OK. Once the person shortens a text, or chooses a larger
// paper, Create PDF makes the report, each text on no more pages than that.
TEST_F(PrinterPaperTest, ATextTooLongForThePaperChosenStopsTheReportUntilItIsShortenedOrThePaperLarger) {
  SetLocale(1033);
  shell::MainWindow w;
  preport::FrmPReportManager manager;
  AddPictures(3);
  // 5 000 words at 72 points: some 240 pages of Letter, seven times as many of A6.
  std::string words;
  for (int i = 0; i < 5'000; ++i) words += "word ";
  const doc::RichText longText = doc::ReadRtf("{\\rtf1\\fs144 " + words + "}");
  const doc::RichText shortText = doc::ReadRtf("{\\rtf1\\fs144 A few words.}");
  ASSERT_LE(preport::PrintedPages(longText, QPageSize(QPageSize::Letter)), doc::kMaxPrintedPages);
  ASSERT_LE(preport::PrintedPages(longText, QPageSize(QPageSize::A5)), doc::kMaxPrintedPages);
  const int onA6 = preport::PrintedPages(longText, QPageSize(QPageSize::A6));
  ASSERT_GT(onA6, doc::kMaxPrintedPages);
  // The person writes the texts: a long preface, a short summary, a short
  // note on the first chart, long ones on the second and on the third,
  // which the report leaves out.
  const auto write = [&](const std::function<void()>& open, const doc::RichText& text) {
    open();
    manager.cmdClearRTF_Click();
    (manager.EditType() == 0 ? manager.txtTile(manager.EditTile()) : manager.txtRTF(manager.EditType()))
        ->SetRich(text);
    manager.cmdEditComplete_Click();
  };
  const auto preface = [&] { manager.cmdPreSum_Click(1); };
  const auto note = [&](int tile) { return [&manager, tile] { manager.cmdTile_Click(tile); }; };
  write(preface, longText);
  write([&] { manager.cmdPreSum_Click(2); }, shortText);
  write(note(1), shortText);
  write(note(2), longText);
  write(note(3), longText);
  manager.PVPicture1_Click(3);
  ASSERT_EQ(gPReportSections.at(0).Elements.at(2).Excluded, 1);
  const QString noteName = "Note on: " + gPReportSections.at(0).Elements.at(1).Caption.simplified();
  const QString pages = " (" + QLocale(QLocale::English).toString(onA6) + " pages)";
  const QString pdf = QString::fromStdString((dir / "report.pdf").string());
  const auto createPdf = [&](bool made) {
    std::filesystem::remove(pdf.toStdString());
    if (made) seam.ChooseFilesAnswer(QStringList{pdf});
    manager.cmdPDF_Click();
    EXPECT_EQ(QFileInfo::exists(pdf), made);
  };

  // A6 chosen: the preface and the long note are named, with their pages,
  // and what becomes of the report; all kept.
  Choose(w, QPageSize::A6, QPageLayout::Portrait, true);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_EQ(seam.messageTexts().back(),
            "On the paper now chosen (A6 portrait), each of these texts of the report would print on more than 1,100 "
            "pages, more than the report prints of a text:\r\n\r\nPreface" + pages + "\r\n" + noteName + pages +
                "\r\n\r\nEach is kept as it is. Until each is shortened, or a larger paper is chosen in File > "
                "Printer Setup, the report's Print Preview and Create PDF refuse this paper; its Print lets you "
                "choose a larger one for each print.");
  EXPECT_EQ(seam.calls().back().message.style, platform::ui::kOkOnly | platform::ui::kExclamation);
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), longText.PlainText());
  EXPECT_EQ(manager.PrefaceSummary(2).PlainText(), shortText.PlainText());
  EXPECT_EQ(manager.Note(1).PlainText(), shortText.PlainText());
  EXPECT_EQ(manager.Note(2).PlainText(), longText.PlainText());
  EXPECT_EQ(doc::ProgramPrinterPage(QPageSize(QPageSize::Letter)).pageSize().id(), QPageSize::A6);

  // Create PDF and Print Preview refuse the paper, naming the same texts,
  // and make nothing.
  const QString refused = "The report cannot be laid out on A6 portrait: on it, each of these texts would print on "
                          "more than 1,100 pages, more than the report prints of a text:\r\n\r\n";
  const QString both = "Preface" + pages + "\r\n" + noteName + pages;
  const QString whatToDo = "\r\n\r\nShorten each, or choose a larger paper in File > Printer Setup.";
  seam.AnswerMessage(platform::ui::kOk);
  createPdf(false);
  EXPECT_EQ(seam.messageTexts().back(), refused + both + whatToDo);
  seam.AnswerMessage(platform::ui::kOk);
  manager.cmdPrintPreview_Click();  // no preview is shown
  EXPECT_EQ(seam.messageTexts().back(), refused + both + whatToDo);

  // Print: its dialog opens on A6 and refuses it at OK; the person cancels.
  seam.HandleModal([&](QDialog& dialog) {
    auto& print = dynamic_cast<preport::PrinterDialog&>(dialog);
    EXPECT_EQ(print.chosenPage().pageSize().id(), QPageSize::A6);
    seam.AnswerMessage(platform::ui::kOk);
    print.cmdOK()->click();
    EXPECT_NE(print.result(), QDialog::Accepted);
    EXPECT_EQ(seam.messageTexts().back(),
              refused + both + "\r\n\r\nChoose a larger paper here, or cancel and shorten each.");
    return 0;
  });
  manager.cmdPrint_Click();
  EXPECT_EQ(seam.pendingSteps(), 0u);

  // The preface shortened: the note alone is named.
  write(preface, shortText);
  seam.AnswerMessage(platform::ui::kOk);
  createPdf(false);
  EXPECT_EQ(seam.messageTexts().back(), refused + noteName + pages + whatToDo);

  // A5, a larger paper, chosen: nothing is said, and the report is made
  // with the long note on it.
  const qsizetype said = seam.messageTexts().size();
  Choose(w, QPageSize::A5);
  EXPECT_EQ(seam.messageTexts().size(), said);
  createPdf(true);
  EXPECT_GT(testing_support::PdfPageSizes(pdf).size(),
            preport::PrintedPages(longText, QPageSize(QPageSize::A5)));

  // Back to A6, the note named again; shortened, the report is made on A6.
  Choose(w, QPageSize::A6, QPageLayout::Portrait, true);
  EXPECT_TRUE(seam.messageTexts().back().contains("\r\n\r\n" + noteName + pages + "\r\n\r\nEach is kept as it is."))
      << seam.messageTexts().back().toStdString();
  write(note(2), shortText);
  createPdf(true);
  const QStringList sizes = testing_support::PdfPageSizes(pdf);
  EXPECT_LT(sizes.size(), 20);
  EXPECT_EQ(sizes.filter("297.65 x 419.55 pts").size(), sizes.size()) << sizes.join(", ").toStdString();
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// A4 landscape, Letter landscape and A6 portrait chosen in Printer Setup are
// the page of every page the report prints, on every road: the preview
// (its pictures inside the page, in the chart positions of that page),
// Create PDF and Print into a file, whose dialog offers that page.
TEST_F(PrinterPaperTest, ThePageChosenIsThePageOfEveryPageOnEveryRoad) {
  SetLocale(1033);
  shell::MainWindow w;
  preport::FrmPReportManager manager;
  AddPictures(3);
  const struct {
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    const char* pdfSize;
  } cases[] = {
      {QPageSize::A4, QPageLayout::Landscape, "841.9 x 595.3 pts (A4)"},
      {QPageSize::Letter, QPageLayout::Landscape, "792 x 612 pts (letter)"},
      {QPageSize::A6, QPageLayout::Portrait, "297.65 x 419.55 pts"},
  };
  for (const auto& c : cases) {
    const QPageLayout page = doc::PageOf(QPageSize(c.paper), c.orientation);
    SCOPED_TRACE(preport::PageName(page).toStdString());
    Choose(w, c.paper, c.orientation);
    const QSize twips = doc::PageTwips(page);
    ASSERT_EQ(twips.width() > twips.height(), c.orientation == QPageLayout::Landscape);

    seam.HandleModal([&](QDialog& dialog) {
      const doc::Document& shown = dynamic_cast<preport::FrmPReportPreview&>(dialog).document();
      EXPECT_EQ(QSize(shown.pageWidth(), shown.pageHeight()), twips);
      int pictures = 0;
      for (int p = 1; p <= shown.pageCount(); ++p) {
        for (const doc::Item& item : shown.page(p).items) {
          const auto* picture = std::get_if<doc::PictureItem>(&item);
          if (!picture) continue;
          ++pictures;
          EXPECT_TRUE(QRect(QPoint(0, 0), twips).contains(picture->rect)) << "page " << p;
        }
      }
      EXPECT_GE(pictures, 3);  // the pictures, and the logo of the cover and footers
      return 0;
    });
    EXPECT_TRUE(preport::BuildPReport(preport::Output::Preview));

    const QString created = QString::fromStdString((dir / "created.pdf").string());
    seam.ChooseFilesAnswer(QStringList{created});
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf));
    const QStringList createdSizes = testing_support::PdfPageSizes(created);
    EXPECT_GE(createdSizes.size(), 3);
    EXPECT_EQ(createdSizes.filter(c.pdfSize).size(), createdSizes.size()) << createdSizes.join(", ").toStdString();

    const QString printed = QString::fromStdString((dir / "printed.pdf").string());
    seam.HandleModal([&](QDialog& dialog) {
      auto& print = dynamic_cast<preport::PrinterDialog&>(dialog);
      EXPECT_EQ(doc::PageTwips(print.chosenPage()), twips);
      EXPECT_EQ(print.chosenPage().pageSize().id(), c.paper);
      print.cmdOK()->click();
      return print.result();
    });
    seam.ChooseFilesAnswer(QStringList{printed});
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Print));
    EXPECT_EQ(testing_support::PdfPageSizes(printed), createdSizes);
  }
  // Printer Setup asked nothing, and named no file.
  for (const platform::ui::ScriptedSeam::Call& call : seam.calls()) {
    EXPECT_NE(call.kind, platform::ui::ScriptedSeam::CallKind::Message) << call.message.text.toStdString();
  }
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// The page chosen in the report's Print dialog is the page that prints: the
// report is laid out on it, after the dialog, through the same road, so
// that its chart positions, contents and footers are those of that page, as
// Create PDF lays it out after Printer Setup chose it. Printer Setup's page
// stays.
TEST_F(PrinterPaperTest, ThePrintDialogsPageIsThePageThatPrints) {
  SetLocale(1033);
  shell::MainWindow w;
  preport::FrmPReportManager manager;
  AddPictures(5);
  gPReportLayout.ShowDate = 0;  // no time of making, which two builds may not share
  const QString printed = QString::fromStdString((dir / "printed.pdf").string());
  seam.HandleModal([&](QDialog& dialog) {
    auto& print = dynamic_cast<preport::PrinterDialog&>(dialog);
    EXPECT_EQ(print.windowTitle(), "Print");
    EXPECT_EQ(print.chosenPage().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(print.chosenPage().orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(print.Choose(QString(), "A5", QPageLayout::Landscape));
    print.cmdOK()->click();
    return print.result();
  });
  seam.ChooseFilesAnswer(QStringList{printed});
  ASSERT_TRUE(preport::BuildPReport(preport::Output::Print));
  const QStringList sizes = testing_support::PdfPageSizes(printed);
  ASSERT_FALSE(sizes.isEmpty());
  EXPECT_EQ(sizes.filter("595.3 x 419.55 pts").size(), sizes.size()) << sizes.join(", ").toStdString();
  EXPECT_EQ(preport::ReportPage().pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(CreatePdf(), "612 x 792 pts (letter)");

  // The same report made by Create PDF on A5 landscape reads the same, page for page.
  Choose(w, QPageSize::A5, QPageLayout::Landscape);
  const QString created = QString::fromStdString((dir / "report.pdf").string());
  EXPECT_EQ(CreatePdf(), "595.3 x 419.55 pts");
  EXPECT_EQ(testing_support::PdfPageSizes(created).size(), sizes.size());
  EXPECT_TRUE(testing_support::PdfPageText(printed, static_cast<int>(sizes.size())).contains("Page "));
  for (int p = 1; p <= sizes.size(); ++p) {
    EXPECT_EQ(testing_support::PdfPageText(printed, p), testing_support::PdfPageText(created, p)) << "page " << p;
  }
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// A page the report cannot be laid out on: Printer Setup keeps it, as a
// chart prints on any page, and says at once that the report cannot be laid
// out on it, naming the paper, its size and why; a chart's print starts from
// it. Where the report would print on it, it is refused with the same words:
// the preview and Create PDF make nothing, and the report's Print dialog,
// which opens on it, refuses it at OK and prints on a page chosen there
// instead. Each says where to choose another page: File > Printer Setup,
// or, in the Print dialog, there. A6 across prints its charts too small to
// read and is among them: the words name A6 portrait, which will do, where
// the others can only ask for a larger paper, and say the height the report
// needs once; A6, the smallest paper the report takes portrait, and A5
// across are kept and nothing is said.
TEST_F(PrinterPaperTest, APageTheReportCannotTakeIsKeptForChartsAndRefusedWhereTheReportPrints) {
  SetLocale(1033);
  shell::MainWindow w;
  preport::FrmPReportManager manager;
  AddPictures(2);
  const char* const narrow =
      "a page %1 in (%2 mm) wide leaves no room for the lines of its contents and the table of its cover; the report "
      "needs a page more than 3.04 in (77 mm) wide.";
  const struct {
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    QString size;  // empty: taken
    QString why;
    // What to choose, in File > Printer Setup and in the Print dialog:
    // the paper turned, where it will do, else a larger paper.
    QString choose = "a larger paper in File > Printer Setup";
    QString chooseHere = "a larger paper here";
  } cases[] = {
      {QPageSize::A9, QPageLayout::Portrait, "1.46 x 2.05 in", QString(narrow).arg("1.46", "37")},
      {QPageSize::A7, QPageLayout::Portrait, "2.91 x 4.13 in", QString(narrow).arg("2.91", "74")},
      {QPageSize::A7, QPageLayout::Landscape, "4.13 x 2.91 in",
       "a page 2.91 in (74 mm) high leaves no room for a chart between a heading and the footer; the report needs a "
       "page more than 4.29 in (109 mm) high."},
      {QPageSize::A6, QPageLayout::Landscape, "5.83 x 4.13 in",
       "a page 4.13 in (105 mm) high prints its charts too small to read, even one to a page: smaller than on A6 "
       "portrait, the smallest paper the report takes; the report needs a page more than 4.29 in (109 mm) high.",
       "A6 portrait, or another paper high enough, in File > Printer Setup",
       "A6 portrait here, or another paper high enough"},
      {QPageSize::A6, QPageLayout::Portrait, {}, {}},
      {QPageSize::A5, QPageLayout::Landscape, {}, {}},
  };
  for (const auto& c : cases) {
    const QPageLayout page = doc::PageOf(QPageSize(c.paper), c.orientation);
    const QString name = preport::PageName(page);
    SCOPED_TRACE(name.toStdString());
    std::filesystem::remove(reg::HiveFile(reg::Hive::CurrentUser));  // each case starts from nothing stored
    doc::ResetProgramPrinter();
    const bool refused = !c.size.isEmpty();
    const qsizetype said = seam.messageTexts().size();
    // Printer Setup: OK keeps the page; the person is told what it means for the report.
    Choose(w, c.paper, c.orientation, refused);
    EXPECT_EQ(doc::PageTwips(preport::ReportPage()), doc::PageTwips(page));
    EXPECT_EQ(Stored("Paper"), reg::StringValue(QPageSize(c.paper).key().toStdString()));
    QPrinter chart;
    doc::StartFromProgramPrinter(chart, QPageSize(QPageSize::Letter));
    EXPECT_EQ(doc::PageTwips(chart.pageLayout()), doc::PageTwips(page));
    if (!refused) {
      EXPECT_EQ(seam.messageTexts().size(), said);
      continue;
    }
    ASSERT_EQ(seam.messageTexts().size(), said + 1);
    EXPECT_EQ(seam.messageTexts().back(),
              "Charts print on " + name + " (" + c.size + "), but the report cannot be laid out on it: " + c.why +
                  "\r\n\r\nThe page is kept for Chart > Print. For the report's Print Preview and Create PDF, choose " +
                  c.choose + "; its Print lets you choose one for each print.");
    EXPECT_EQ(seam.calls().back().message.style, platform::ui::kOkOnly | platform::ui::kExclamation);
    const QString refusedFor = "The report cannot be laid out on " + name + " (" + c.size + "): " + c.why + " Choose ";
    const QString refusal = refusedFor + c.choose + ".";

    // The preview and Create PDF say so and make nothing.
    const QString pdf = QString::fromStdString((dir / "refused.pdf").string());
    for (const preport::Output output : {preport::Output::Preview, preport::Output::Pdf}) {
      seam.AnswerMessage(platform::ui::kOk);
      EXPECT_FALSE(preport::BuildPReport(output, pdf));
      EXPECT_EQ(seam.messageTexts().back(), refusal);
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Print: the dialog opens on the page and refuses it; A5 chosen there prints.
    const QString printed = QString::fromStdString((dir / "printed.pdf").string());
    seam.HandleModal([&](QDialog& dialog) {
      auto& print = dynamic_cast<preport::PrinterDialog&>(dialog);
      EXPECT_EQ(doc::PageTwips(print.chosenPage()), doc::PageTwips(page));
      print.cmdOK()->click();
      EXPECT_NE(print.result(), QDialog::Accepted);
      EXPECT_EQ(seam.messageTexts().back(), refusedFor + c.chooseHere + ".");
      EXPECT_TRUE(print.Choose(QString(), "A5", QPageLayout::Portrait));
      print.cmdOK()->click();
      return print.result();
    });
    seam.AnswerMessage(platform::ui::kOk);
    seam.ChooseFilesAnswer(QStringList{printed});
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Print));
    const QStringList sizes = testing_support::PdfPageSizes(printed);
    EXPECT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.filter("419.55 x 595.3 pts").size(), sizes.size()) << sizes.join(", ").toStdString();
    EXPECT_EQ(doc::PageTwips(preport::ReportPage()), doc::PageTwips(page));
  }
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// Report Manager > Print meets the person with its dialog first, and lays
// the report out once, after it, on the page chosen there. Each layout of
// this report says that its logo could not be loaded: the one message, after
// the dialog, is the one layout.
TEST_F(PrinterPaperTest, PrintOpensItsDialogFirstAndLaysTheReportOutOnce) {
  SetLocale(1033);
  shell::MainWindow w;
  preport::FrmPReportManager manager;
  AddPictures(2);
  gPReportLayout.Logo = QString::fromStdString((dir / "gone.bmp").string());
  std::vector<std::string> unscripted;
  seam.setFailureHandler([&](const std::string& what) { unscripted.push_back(what); });
  const QString printed = QString::fromStdString((dir / "printed.pdf").string());
  seam.HandleModal([&](QDialog& dialog) {
    auto& print = dynamic_cast<preport::PrinterDialog&>(dialog);
    EXPECT_TRUE(print.Choose(QString(), "A5", QPageLayout::Landscape));
    print.cmdOK()->click();
    return print.result();
  });
  seam.AnswerMessage(platform::ui::kOk);
  seam.ChooseFilesAnswer(QStringList{printed});
  const std::size_t before = seam.calls().size();
  ASSERT_TRUE(preport::BuildPReport(preport::Output::Print));
  using Kind = platform::ui::ScriptedSeam::CallKind;
  std::vector<Kind> kinds;
  for (std::size_t i = before; i < seam.calls().size(); ++i) kinds.push_back(seam.calls()[i].kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Modal, Kind::Message, Kind::ChooseFiles}));
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().contains(gPReportLayout.Logo)) << seam.messageTexts().front().toStdString();
  EXPECT_EQ(seam.calls()[before + 1].message.text, seam.messageTexts().front());
  EXPECT_TRUE(unscripted.empty()) << unscripted.front();
  const QStringList sizes = testing_support::PdfPageSizes(printed);
  EXPECT_FALSE(sizes.isEmpty());
  EXPECT_EQ(sizes.filter("595.3 x 419.55 pts").size(), sizes.size()) << sizes.join(", ").toStdString();
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// One list of papers: Printer Setup offers JIS B5 and ISO B5, each by a name
// that says which, and no bare "B5"; JIS B5 is kept under the key "B5",
// which lvreport's --paper reads as the same paper.
TEST_F(PrinterPaperTest, PrinterSetupNamesEachPaperAsItsOneListDoes) {
  SetLocale(1041);
  shell::MainWindow w;
  PrinterSetup(w, [](preport::PrinterDialog& dialog) {
    QStringList offered;
    for (int i = 0; i < dialog.cboPaper()->count(); ++i) offered << dialog.cboPaper()->itemText(i);
    EXPECT_TRUE(offered.contains("JIS B5"));
    EXPECT_TRUE(offered.contains("ISO B5"));
    EXPECT_FALSE(offered.contains("B5"));
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), offered.size());
    EXPECT_TRUE(dialog.Choose(QString(), "JIS B5", QPageLayout::Portrait));
    dialog.cmdOK()->click();
    return dialog.result();
  });
  EXPECT_EQ(Stored("Paper"), reg::StringValue("B5"));
  EXPECT_EQ(preport::PageName(preport::ReportPage()), "JIS B5 portrait");
  const std::optional<QPageSize> named = doc::PaperNamed("B5");
  ASSERT_TRUE(named);
  EXPECT_TRUE(named->isEquivalentTo(preport::ReportPage().pageSize()));
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// Printer Setup's choice is kept beside the other settings and is in force
// again after a restart, the dialog opening on it. What the hive holds is
// outside input: a value this program cannot take falls back, a part at a
// time, and never stops the start.
TEST_F(PrinterPaperTest, TheChoiceLastsAfterARestartAndWhatTheHiveHoldsIsCheckedAsItIsRead) {
  SetLocale(1033);
  {
    shell::MainWindow w;
    Choose(w, QPageSize::A4, QPageLayout::Landscape);
  }
  EXPECT_EQ(Stored("Paper"), reg::StringValue("A4"));
  EXPECT_EQ(Stored("Orientation"), reg::DwordValue(2));
  // Its size upright, in twips, whichever way it prints.
  EXPECT_EQ(Stored("PaperWidth"), reg::DwordValue(11906));
  EXPECT_EQ(Stored("PaperHeight"), reg::DwordValue(16838));
  EXPECT_EQ(Stored("Printer"), reg::StringValue(""));  // "Print to File (PDF)"
  // The restart.
  doc::ResetProgramPrinter();
  preport::LoadPrinterSetup();
  EXPECT_EQ(preport::PageName(preport::ReportPage()), "A4 landscape");
  {
    shell::MainWindow w;
    PrinterSetup(w, [](preport::PrinterDialog& dialog) {
      EXPECT_EQ(preport::PageName(dialog.chosenPage()), "A4 landscape");
      EXPECT_EQ(dialog.cboPrinter()->currentText(), "Print to File (PDF)");
      return 0;
    });
    EXPECT_EQ(CreatePdf(), "841.9 x 595.3 pts (A4)");
  }

  const auto text = [](const char* t) { return std::optional<reg::Value>(reg::StringValue(t)); };
  const auto number = [](std::uint32_t n) { return std::optional<reg::Value>(reg::DwordValue(n)); };
  const struct {
    const char* what;
    std::optional<reg::Value> paper, width, height, orientation, printer;
    const char* page;  // in force after the start
    bool chosen;
  } cases[] = {
      {"nothing stored", {}, {}, {}, {}, {}, "Letter / ANSI A portrait", false},
      {"a paper of another type", number(7), {}, {}, number(2), {}, "Letter / ANSI A portrait", false},
      {"JIS B5 by its key", text("B5"), {}, {}, number(1), {}, "JIS B5 portrait", true},
      {"an orientation out of range", text("A5"), {}, {}, number(7), {}, "A5 portrait", true},
      {"an orientation as text", text("Legal"), {}, {}, text("2"), {}, "Legal landscape", true},
      {"a paper no one knows", text("Z9"), {}, {}, number(2), {}, "Letter / ANSI A landscape", true},
      {"a paper of a printer's own", text("Photo4x6"), number(5760), number(8640), number(1), {}, "Photo4x6 portrait",
       true},
      {"a paper of a printer's own, too large", text("Photo"), number(1'000'000), number(8640), number(1), {},
       "Letter / ANSI A portrait", true},
      {"a paper with a control character", text("Ph\x01oto"), number(5760), number(8640), number(1), {},
       "Letter / ANSI A portrait", true},
      // Kept for the charts; the report says why not when it is to print on it.
      {"a paper the report cannot take", text("A9"), {}, {}, number(1), {}, "A9 portrait", true},
      {"a printer this machine does not have", text("A4"), {}, {}, number(1), text("Printer 9"), "A4 portrait", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(reg::HiveFile(reg::Hive::CurrentUser));
    const std::pair<const char*, const std::optional<reg::Value>*> values[] = {
        {"Paper", &c.paper}, {"PaperWidth", &c.width}, {"PaperHeight", &c.height},
        {"Orientation", &c.orientation}, {"Printer", &c.printer}};
    for (const auto& [name, value] : values) {
      if (*value) Store(name, **value);
    }
    doc::ResetProgramPrinter();
    preport::LoadPrinterSetup();
    EXPECT_EQ(doc::ProgramPrinterName().has_value(), c.chosen);
    EXPECT_EQ(preport::PageName(preport::ReportPage()), c.page);
    if (c.chosen) {
      EXPECT_EQ(doc::ProgramPrinterName().value_or("none"), QString());  // no printer here: to a file
    }
  }
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

}  // namespace
