// The printed report of a fixture saved as PDF and read back with poppler's
// and qpdf's tools: information, page order, outline, cover, contents,
// page numbers, glossaries, fonts, Japanese text under locale 1041, and
// Hebrew and Arabic text on the page and read back.
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "document/document_view.h"
#include "document/program_printer.h"
#include "support/pdf_info.h"
#include "preport/preport_main.h"
#include "preport/preview.h"
#include "preport/printer_dialog.h"
#include "preport/report_document.h"
#include "preport_fixture.h"
#include "support/fault_injection.h"
#include "support/output_targets.h"
#include "support/script_samples.h"
#include "support/table_cells.h"
#include "support/needed_fonts.h"

namespace {

using namespace preport_fixture;
using testing_support::PdfPageText;
using testing_support::PdfPageWords;

// The fixture's report breaks into ten pages in Arial's widths; the tests of
// its page order ask for the fonts with those widths (Liberation), as wider
// fonts in their place may carry a glossary onto another page.
class ReportPdfTest : public ReportFixture {
 protected:
  void Build() {
    FullReport();
    path = File("report.pdf");
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf, path));
  }
  // The pages of the PDF, as pdfinfo counts them.
  int PageCount() const {
    const ToolResult info = RunTool("pdfinfo", {path});
    const QRegularExpressionMatch pages = QRegularExpression("Pages: +(\\d+)\n").match(info.out);
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
  }
  QString path;
};

TEST_F(ReportPdfTest, InformationPagesAndCheck) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  Build();
  const ToolResult info = RunTool("pdfinfo", {path});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_TRUE(info.out.contains(QRegularExpression("Title: +Fixture Report\n"))) << info.out.toStdString();
  EXPECT_TRUE(info.out.contains(QRegularExpression("Creator: +Lumivar 4.6.4\n")));
  // Cover, contents, preface, Vitals (note and chart; tall chart; image moved on by the fit test
  // and the fourth chart beside it), its glossary, Channels, its glossary, summary.
  EXPECT_TRUE(info.out.contains(QRegularExpression("Pages: +10\n"))) << info.out.toStdString();
  EXPECT_TRUE(info.out.contains("612 x 792 pts (letter)"));
  EXPECT_EQ(gPReportFrontPages, 1);
  EXPECT_EQ(RunTool("qpdf", {"--check", path}).exitCode, 0);

  const ToolResult fonts = RunTool("pdffonts", {path});
  const QStringList lines = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(QRegularExpression(" yes +(yes|no) +(yes|no) +\\d+ +\\d+$"))) << line.toStdString();
  }
}

TEST_F(ReportPdfTest, OutlineListsEveryHeadingAtItsPage) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  Build();
  const ToolResult json = RunTool("qpdf", {"--json", "--json-key=outlines", path});
  ASSERT_EQ(json.exitCode, 0);
  struct Seen {
    QString title;
    int level;
    int page;
  };
  std::vector<Seen> seen;
  std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& items, int level) {
    for (const auto& v : items) {
      const QJsonObject o = v.toObject();
      seen.push_back({o["title"].toString(), level, o["destpageposfrom1"].toInt()});
      walk(o["kids"].toArray(), level + 1);
    }
  };
  walk(QJsonDocument::fromJson(json.out.toUtf8()).object()["outlines"].toArray(), 1);
  const std::vector<Seen> expected = {
      {"Fixture Report", 1, 1}, {"Table of Contents", 1, 2}, {"Preface", 1, 3},
      {"Vitals", 1, 4},         {"Line Utilization", 2, 4},  {"Tall chart", 2, 5},
      {"Figure 2", 2, 6},       {"Unexplained", 2, 6},       {"Glossary", 2, 7},
      {"Channels | DLCI; 16", 1, 8}, {"Channel chart", 2, 8}, {"Glossary", 2, 9},
      {"Summary", 1, 10}};
  ASSERT_EQ(seen.size(), expected.size()) << json.out.toStdString();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].title, expected[i].title) << i;
    EXPECT_EQ(seen[i].level, expected[i].level) << i;
    EXPECT_EQ(seen[i].page, expected[i].page) << i;
  }
}

TEST_F(ReportPdfTest, CoverContentsAndPageNumbers) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  Build();
  const QString cover = PageText(path, 1);
  EXPECT_TRUE(cover.contains("Fixture Report")) << cover.toStdString();
  EXPECT_TRUE(cover.contains(QRegularExpression("Interface +Ports +Source Logfile")));
  EXPECT_TRUE(cover.contains(QRegularExpression("T1 +EQ & LN +trace01.dat")));
  EXPECT_TRUE(cover.contains(QRegularExpression("Fast Ethernet +Hub +lan.dat")));
  EXPECT_TRUE(cover.contains("Start Time: 3/2/2026 8:00:00 AM"));
  EXPECT_TRUE(cover.contains("End Time: 3/5/2026 12:00:00 PM"));
  EXPECT_TRUE(cover.contains("Report Type: Custom"));
  EXPECT_TRUE(cover.contains("Left head"));  // headers on every page, the cover too
  EXPECT_FALSE(cover.contains("Page "));

  // Contents: every heading, "|" and ";" literal, with the page number the footer gives it.
  const QString contents = PageText(path, 2);
  EXPECT_FALSE(contents.contains("Page "));
  const std::vector<std::pair<QString, int>> lines = {
      {"Preface", 1}, {"Vitals", 2}, {"Line Utilization", 2}, {"Tall chart", 3}, {"Figure 2", 4},
      {"Unexplained", 4}, {"Channels \\| DLCI; 16", 6}, {"Channel chart", 6}, {"Summary", 8}};
  for (const auto& [heading, page] : lines) {
    const QRegularExpression line(heading + " [ .]+ " + QString::number(page) + "\n");
    EXPECT_TRUE(contents.contains(line)) << heading.toStdString() << "\n" << contents.toStdString();
    // ... and the heading is on the document page the footer numbers so.
    EXPECT_TRUE(PageText(path, page + 2).contains(QString("Page %1 of 8").arg(page))) << page;
  }
  EXPECT_EQ(contents.count(QRegularExpression("Glossary [ .]+ ")), 2);
  EXPECT_TRUE(PageText(path, 3).contains("Preface text of the fixture."));
  EXPECT_TRUE(PageText(path, 4).contains("Busy hour note."));
  EXPECT_TRUE(PageText(path, 10).contains("Summary text of the fixture."));
}

TEST_F(ReportPdfTest, WithoutContentsAndGlossariesTheFirstContentPageIsPageOne) {
  gPReportLayout.IncludeContents = 0;
  gPReportLayout.IncludeGlossary = 0;
  gPReportLayout.ShowDate = 0;
  gPReportLayout.Headers = {};
  Build();
  EXPECT_EQ(gPReportFrontPages, 0);
  EXPECT_TRUE(RunTool("pdfinfo", {path}).out.contains(QRegularExpression("Pages: +7\n")));
  const QString cover = PageText(path, 1);
  EXPECT_FALSE(cover.contains("Page "));
  EXPECT_FALSE(cover.contains("Left head"));
  EXPECT_EQ(cover.count(QRegularExpression("\\d+/\\d+/\\d{4}")), 2);  // start and end, no footer date
  EXPECT_TRUE(PageText(path, 2).contains("Page 1 of 6"));
  EXPECT_TRUE(PageText(path, 2).contains("Preface"));
  EXPECT_FALSE(PageText(path, 5).contains("Glossary"));
}

TEST_F(ReportPdfTest, GlossariesExplainEachStatisticOnceAndNeverARawEntry) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  Build();
  const QString first = PageText(path, 7);
  EXPECT_EQ(first.count(QRegularExpression("^ *Line Utilization *$", QRegularExpression::MultilineOption)), 1)
      << first.toStdString();
  EXPECT_EQ(first.count(QRegularExpression("^ *Peak Line Utilization *$", QRegularExpression::MultilineOption)), 1);
  // "Dest Bytes" refers to "Source Bytes": its entry prints the text it refers to.
  EXPECT_TRUE(first.contains(QRegularExpression("^ *Dest Bytes *$", QRegularExpression::MultilineOption)));
  EXPECT_TRUE(first.contains("Source Bytes are the bytes an entity sent"));
  for (const char* raw : {"-9999", "---", "Uses", "10204"}) EXPECT_FALSE(first.contains(raw)) << raw;
  // The second section explains Line Utilization again; the excluded chart's statistic not.
  const QString second = PageText(path, 9);
  EXPECT_TRUE(second.contains(QRegularExpression("^ *Line Utilization *$", QRegularExpression::MultilineOption)));
  EXPECT_FALSE(second.contains("Peak Line Utilization"));
}

TEST_F(ReportPdfTest, JapaneseGlossaryTextComesBackAsPrinted) {
  gLCID = 1041;
  BindStringLibraries();
  Build();
  QString text = PageText(path, 7);
  gLCID = 1033;
  BindStringLibraries();
  text.remove(QRegularExpression("\\s"));
  // The explanation of 9200, paragraph by paragraph, as the Japanese glossary holds it.
  ASSERT_EQ(gLCID, 1033);
  QStringList expected;
  {
    gLCID = 1041;
    BindStringLibraries();
    expected = GetGlossaryString(9200).split(QRegularExpression("[\\r\\n]+"), Qt::SkipEmptyParts);
    gLCID = 1033;
    BindStringLibraries();
  }
  ASSERT_FALSE(expected.isEmpty());
  for (QString paragraph : expected) {
    paragraph.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(text.contains(paragraph)) << paragraph.toStdString() << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains(QChar(0x2F64)));
}

// A Hebrew or Arabic report in PDF: every word of every page lies on the
// page, the preface's, the note's and the summary's inside the margins,
// aligned as in the box (left at the right margin, right at the left one);
// the cover's title is centred; and the texts read back as written.
TEST_F(ReportPdfTest, RightToLeftTextLiesInsideThePagesAndReadsBackAsWritten) {
  // Its lines are told apart by their heights in Arial's: the body's 12 points
  // from the headers' 10.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  for (const int sample : {0, 1}) {
    const QString text = QString::fromUtf8(testing_support::kRightToLeftSamples[sample].text);
    SCOPED_TRACE(testing_support::kRightToLeftSamples[sample].script);
    AlignedBodies(text);
    gPReportLayout.Title = text;
    gPReportLayout.Headers = {text, text, text};
    preport::ClearPReport();
    Build();
    const int pages = PageCount();
    ASSERT_GE(pages, 10);
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(page);
      const testing_support::PdfWords words = PdfPageWords(path, page);
      ASSERT_EQ(words.page, QSizeF(612, 792));
      ASSERT_FALSE(words.words.empty());
      const QRectF sheet(QPointF(0, 0), words.page);
      for (const auto& [box, word] : words.words) EXPECT_TRUE(sheet.contains(box)) << word.toStdString();
    }
    // The cover's title, the only text as large.
    QRectF title;
    for (const auto& [box, word] : PdfPageWords(path, 1).words) {
      if (box.height() > 20) title |= box;
    }
    EXPECT_NEAR(title.center().x(), 306, 1);
    EXPECT_TRUE(PdfPageText(path, 1).contains(text)) << PdfPageText(path, 1).toStdString();
    // The three paragraphs of the preface (page 3), the note (4) and the
    // summary (the last page), the body's lines of 12-point text: 36 points
    // in from the page's sides.
    for (const int page : {3, 4, pages}) {
      SCOPED_TRACE(page);
      std::map<int, QRectF> lines;
      for (const auto& [box, word] : PdfPageWords(path, page).words) {
        if (box.height() > 10 && box.height() < 20) lines[static_cast<int>(std::lround(box.top()))] |= box;
      }
      ASSERT_GE(lines.size(), 3u);
      std::vector<QRectF> rows;
      for (const auto& [top, line] : lines) rows.push_back(line);
      for (const QRectF& line : rows) {
        EXPECT_GE(line.left(), 36 - 0.5);
        EXPECT_LE(line.right(), 576 + 0.5);
      }
      EXPECT_NEAR(rows[0].right(), 576, 2);
      EXPECT_NEAR(rows[1].center().x(), 306, 2);
      EXPECT_NEAR(rows[2].left(), 36, 2);
      // The three headers and the three paragraphs.
      EXPECT_EQ(PdfPageText(path, page).count(text), 6) << PdfPageText(path, page).toStdString();
    }
  }
}

TEST_F(ReportPdfTest, SaveDialogProposesTheFirstLogfilesNameAndAFailureLeavesNoFile) {
  FullReport();
  gLogFiles.resize(1);
  gLogFiles[0].FileName = "trace01.dat";
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // The chosen name is a folder: the finished file cannot be renamed over it.
  std::filesystem::create_directory(dir / "taken.pdf");
  const QString bad = File("taken.pdf");
  seam.ChooseFilesAnswer(QStringList{bad});
  seam.AnswerMessage(platform::ui::kOk);
  EXPECT_FALSE(preport::BuildPReport(preport::Output::Pdf));
  ASSERT_EQ(seam.calls().size(), 2u);
  EXPECT_EQ(seam.calls()[0].file.mode, platform::ui::FileRequest::Mode::Save);
  EXPECT_TRUE(seam.calls()[0].file.directory.endsWith("trace01.pdf")) << seam.calls()[0].file.directory.toStdString();
  EXPECT_EQ(seam.calls()[0].file.defaultExtension, "pdf");
  EXPECT_TRUE(seam.calls()[1].message.text.contains("could not be written"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.pdf"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    EXPECT_FALSE(entry.path().filename().string().starts_with("taken.pdf.")) << entry.path();
  }

  // Cancel stays silent.
  seam.ChooseFilesAnswer(std::nullopt);
  EXPECT_FALSE(preport::BuildPReport(preport::Output::Pdf));
  EXPECT_EQ(seam.calls().size(), 3u);
  gLogFiles.clear();
}

// The PDF is in place, but its folder could not be flushed: the report is
// made, and the message says so instead of "could not be written".
TEST_F(ReportPdfTest, AFlushFailureAfterTheRenameIsReportedAsSaved) {
  FullReport();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  testing_support::FailWhere flush([&](platform::files::Call call, std::string_view file) {
    return call == platform::files::Call::Open && file == dir.path().string() ? EIO : 0;
  });
  const QString saved = " was saved, but the disk reported an error while confirming it (Input/output error); the save "
                        "may not survive a power failure.";
  QStringList expected;
  for (const char* name : {"named.pdf", "chosen.pdf"}) {
    SCOPED_TRACE(name);
    {
      platform::files::ScopedHook hook(flush);
      if (std::string_view(name) == "named.pdf") {
        seam.AnswerMessage(platform::ui::kOk);
        EXPECT_TRUE(preport::BuildPReport(preport::Output::Pdf, File(name)));
      } else {
        seam.ChooseFilesAnswer(QStringList{File(name)});
        seam.AnswerMessage(platform::ui::kOk);
        EXPECT_TRUE(preport::BuildPReport(preport::Output::Pdf));
      }
    }
    expected << File(name) + saved;
    EXPECT_EQ(seam.messageTexts(), expected);
    EXPECT_TRUE(testing_support::ReadFile(dir / name).starts_with("%PDF"));
  }
}

TEST_F(ReportPdfTest, TheLogoComesFromTheLayoutInForceAndAMissingOneIsNamed) {
  // A dialog left another picture as the shared logo: the layout's own is printed.
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::darkGreen);
  ASSERT_TRUE(wide.save(File("wide.png")));
  gPReportLayout.Logo = File("wide.png");
  settings::SetBackgroundLogo("");
  EXPECT_EQ(preport::CurrentCoverData().Logo.size(), QSize(200, 100));
  gPReportLayout.Logo = "0";
  EXPECT_EQ(preport::CurrentCoverData().Logo.size(), settings::BuiltInLogo().size());

  // A logo that cannot be loaded: no logo, a warning, and the report is still made.
  gPReportLayout.Logo = File("gone.gif");
  settings::SetBackgroundLogo("0");
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.AnswerMessage(platform::ui::kOk);
  FullReport();
  ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf, File("report.pdf")));
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_EQ(seam.messageTexts().front(),
            "The logo " + File("gone.gif") + " could not be loaded; the report is printed without a logo.");
  // In the language of the string tables, as every text the program shows.
  EXPECT_EQ(seam.messageTexts().front(), GetUIString(2765).arg(File("gone.gif")));
  EXPECT_TRUE(preport::CurrentCoverData().Logo.isNull());
}

}  // namespace

namespace {

using namespace preport_fixture;

TEST_F(ReportFixture, PreviewSavesAPdfAndStaysOpenUntilCancel) {
  FullReport();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const QString path = File("from-preview.pdf");
  seam.HandleModal([&](QDialog& dialog) {
    auto* preview = dynamic_cast<preport::FrmPReportPreview*>(&dialog);
    EXPECT_NE(preview, nullptr);
    if (!preview) return 0;
    EXPECT_EQ(preview->windowTitle(), "Print Report");
    EXPECT_EQ(preview->view().shownPage(), 1);
    seam.ChooseFilesAnswer(QStringList{path});
    EXPECT_TRUE(preview->cmdPDF_Click());
    EXPECT_EQ(preview->result(), 0);  // still open after saving
    preview->cmdCancel_Click();
    return preview->result();
  });
  EXPECT_TRUE(preport::BuildPReport(preport::Output::Preview));
  EXPECT_EQ(seam.pendingSteps(), 0u);
  ASSERT_EQ(seam.calls().size(), 2u);
  EXPECT_EQ(seam.calls()[0].dialogClass, "preport::FrmPReportPreview");
  EXPECT_EQ(RunTool("qpdf", {"--check", path}).exitCode, 0);
}

// Create PDF onto a name that is no regular file: a symbolic link, named
// pipe, device, folder or missing folder is refused with the reason and left
// as it was; the preview stays open, and a new name is then saved.
TEST_F(ReportFixture, CreatePdfRefusesANameThatIsNoRegularFile) {
  FullReport();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  testing_support::TempDir targets;
  seam.HandleModal([&](QDialog& dialog) {
    auto* preview = dynamic_cast<preport::FrmPReportPreview*>(&dialog);
    EXPECT_NE(preview, nullptr);
    if (!preview) return 0;
    for (const auto& target : testing_support::MakeRefusedOutputTargets(targets.path())) {
      const std::string before = testing_support::DescribeOutputTarget(target);
      const QString name = QString::fromStdString(target.path.string());
      seam.ChooseFilesAnswer(QStringList{name});
      seam.AnswerMessage(platform::ui::kOk);
      EXPECT_FALSE(preview->cmdPDF_Click()) << target.path;
      const QString message = seam.calls().back().message.text;
      EXPECT_TRUE(message.startsWith("The PDF file could not be written:\n" + name + "\n")) << message.toStdString();
      EXPECT_TRUE(message.contains(QString::fromStdString(target.reason)))
          << target.kind << ": " << message.toStdString();
      EXPECT_EQ(testing_support::DescribeOutputTarget(target), before);
    }
    seam.ChooseFilesAnswer(QStringList{File("chosen again.pdf")});
    EXPECT_TRUE(preview->cmdPDF_Click());
    preview->cmdCancel_Click();
    return preview->result();
  });
  EXPECT_TRUE(preport::BuildPReport(preport::Output::Preview));
  EXPECT_EQ(seam.pendingSteps(), 0u);
  EXPECT_EQ(RunTool("qpdf", {"--check", File("chosen again.pdf")}).exitCode, 0);
}

TEST_F(ReportFixture, PrintingAsksForThePrinterAndACancelPrintsNothing) {
  FullReport();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  QString dialogClass;
  seam.HandleModal([&](QDialog& dialog) {
    dialogClass = dialog.metaObject()->className();
    return 0;
  });
  EXPECT_FALSE(preport::BuildPReport(preport::Output::Print));
  EXPECT_EQ(dialogClass, "preport::PrinterDialog");
}

// Without a printer and before any Printer Setup, a printer dialog accepted
// with no file named is followed by the question for the PDF file (the same
// as the chart's print): Cancel there prints nothing and says nothing, a
// folder that does not exist says why and what to do, a file is printed.
TEST_F(ReportFixture, PrintingWithoutAPrinterAsksForTheFileTheDialogDidNotName) {
  doc::ScopedNoSystemPrinter noPrinter;
  FullReport();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto print = [&](std::optional<QStringList> file, bool fails = false) {
    seam.HandleModal([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    seam.ChooseFilesAnswer(std::move(file));
    if (fails) seam.AnswerMessage(platform::ui::kOk);
    return preport::BuildPReport(preport::Output::Print);
  };
  EXPECT_FALSE(print(std::nullopt));
  EXPECT_EQ(seam.calls().back().file.caption, "Print to File (PDF)");
  EXPECT_TRUE(seam.messageTexts().isEmpty());

  const QString lost = File("gone/report.pdf");
  EXPECT_FALSE(print(QStringList{lost}, true));
  EXPECT_EQ(seam.messageTexts().last(), "The report could not be printed to " + lost +
                                            ": its folder does not exist. Choose another file or a printer in "
                                            "File > Printer Setup.");

  EXPECT_TRUE(print(QStringList{File("printed.pdf")}));
  EXPECT_EQ(RunTool("qpdf", {"--check", File("printed.pdf")}).exitCode, 0);
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

TEST_F(ReportFixture, PrintingStartsFromThePrinterSetupChose) {
  FullReport();
  const QString chosen = File("chosen.pdf");
  {
    QPrinter setup;
    setup.setOutputFileName(chosen);
    doc::SetProgramPrinter(setup);
  }
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.HandleModal([&](QDialog& dialog) {
    EXPECT_EQ(dynamic_cast<preport::PrinterDialog&>(dialog).printer()->outputFileName(), chosen);
    return 1;
  });
  EXPECT_TRUE(preport::BuildPReport(preport::Output::Print));
  doc::ResetProgramPrinter();
  EXPECT_EQ(RunTool("qpdf", {"--check", chosen}).exitCode, 0);
  // Printed into a file, as saved as PDF: the report's title, the program as
  // its creator, the fonts named as the subsets they are.
  EXPECT_TRUE(testing_support::PdfDescribedAsOurs(chosen, gPReportLayout.Title, "Lumivar 4.6.4"));
}

// The report made through Create PDF and through Report Manager > Print
// into the PDF file Printer Setup chose (and on its paper).
class BothRoadsTest : public ReportFixture {
 protected:
  // `paper`: the paper Printer Setup chose (none: the one it opens on).
  void CreateAndPrint(const std::optional<QPageSize>& paper = std::nullopt) {
    {
      QPrinter setup;
      doc::StartFromProgramPrinter(setup);
      setup.setOutputFileName(printed);
      if (paper) setup.setPageSize(*paper);
      setup.setPageOrientation(QPageLayout::Portrait);  // the report's page, as Printer Setup opens on it
      doc::SetProgramPrinter(setup);
    }
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf, created));
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    seam.HandleModal([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Print));
    doc::ResetProgramPrinter();
  }

  const QString created = File("created.pdf");
  const QString printed = File("printed.pdf");
};

// A text without its white space: readers guess blanks from the gaps
// between words, and between ideographs.
QString Letters(QString text) { return text.remove(QRegularExpression("\\s")); }

// Report Manager > Print into a PDF file and Create PDF of the same report
// copy back the same text, as printed, under either locale: a Japanese
// preface (ideographs whose glyphs are radicals' too, the fullwidth
// solidus), "fi" in a word, and a cover title in mathematical bold letters.
TEST_F(BothRoadsTest, PrintIntoAFileCopiesBackTheTextAsCreatePdf) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  const QString title = QString::fromUtf8("𝐌𝐨𝐧𝐭𝐡𝐥𝐲 Logfile 月報");
  const QString preface = QString::fromUtf8(
      "用 大 十 一 音 見 二 日\n入出力／回線使用率 見出し 二十日\nThe Logfile offers a fine profile.");
  for (const std::int32_t lcid : {1033, 1041}) {
    SCOPED_TRACE(lcid);
    ASSERT_EQ(platform::registry::SetValue(platform::registry::Hive::LocalMachine, "Software\\Velmora\\Lumivar",
                                           "LCID", platform::registry::DwordValue(static_cast<std::uint32_t>(lcid))),
              platform::registry::kSuccess);
    gLCID = lcid;
    BindStringLibraries();
    preport::ClearPReport();
    FullReport();
    manager.preface = preface;
    gPReportLayout.Title = title;
    gPReportLayout.ShowDate = 0;  // no time of making, which two builds may not share
    CreateAndPrint();

    const QString fromCreated = RunTool("pdftotext", {created, "-"}).out;
    const QString fromPrinted = RunTool("pdftotext", {printed, "-"}).out;
    for (const QString& line : preface.split('\n') + QStringList{title}) {
      EXPECT_TRUE(Letters(fromCreated).contains(Letters(line))) << line.toStdString() << "\n" << fromCreated.toStdString();
    }
    EXPECT_EQ(fromPrinted.toStdString(), fromCreated.toStdString());
    for (QChar c : fromPrinted) {
      const unsigned u = c.unicode();
      EXPECT_FALSE((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0xFB00 && u <= 0xFB06) || u == 0x2215) << std::hex << u;
    }
  }
  gLCID = 1033;
  BindStringLibraries();
}

// A title and a preface in each script copy back as written through Create
// PDF and through Print into a PDF file: shaped scripts whose reph, vowel
// signs drawn before their consonants and conjuncts no glyph's own name can
// spell (they read back with letters lost: "नेटवर्क" as "नेटवक"), scripts
// that copied back already, and letters drawn as boxes, of which each
// copied back as the first drawn, or not at all. Every word of the cover
// and the preface lies on its page.
TEST_F(BothRoadsTest, EveryScriptCopiesBackAsWrittenThroughBothRoads) {
  for (const testing_support::CopyBackSample& c : testing_support::kCopyBackSamples) {
    SCOPED_TRACE(c.script);
    const QString title = QString::fromUtf8(c.title);
    const QString preface = QString::fromUtf8(c.preface);
    preport::ClearPReport();
    Section("Vitals", 1, {Chart("blue.svg", "Line Utilization", {9200}, {9200})});
    manager.preface = preface;
    gPReportLayout.Title = title;
    CreateAndPrint();
    for (const QString& pdf : {created, printed}) {
      SCOPED_TRACE(pdf.toStdString());
      // The cover (page 1), the contents, the preface (page 3).
      const QString cover = PdfPageText(pdf, 1);
      EXPECT_TRUE(Letters(cover).contains(Letters(title))) << title.toStdString() << " read as\n" << cover.toStdString();
      const QString prefacePage = PdfPageText(pdf, 3);
      EXPECT_TRUE(Letters(prefacePage).contains(Letters(preface)))
          << preface.toStdString() << " read as\n" << prefacePage.toStdString();
      for (const int page : {1, 3}) {
        const testing_support::PdfWords words = PdfPageWords(pdf, page);
        ASSERT_FALSE(words.words.empty());
        const QRectF sheet(QPointF(0, 0), words.page);
        for (const auto& [box, word] : words.words) EXPECT_TRUE(sheet.contains(box)) << word.toStdString();
      }
    }
  }
}

// A Word table in the preface prints as a table through Create PDF and
// through Print into a PDF file alike: every cell's words inside its
// column, its long description wrapped, the row's cells side by side, each
// cell beginning where the preface's box shows it.
TEST_F(BothRoadsTest, AWordTableInThePrefacePrintsAsATableThroughBothRoads) {
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  doc::RichTextBox box;
  box.SetDefaultFormat(doc::CharFormat{"Arial", 11});
  box.resize(1000, 600);
  ASSERT_FALSE(box.TakeFileBytes(testing_support::WordTableRtf(), 1252));
  const auto shown = testing_support::BoxCellWords(box);
  preport::ClearPReport();
  Section("Vitals", 1, {Chart("blue.svg", "Line Utilization", {9200}, {9200})});
  manager.richPreface = box.Rich();
  CreateAndPrint();
  const std::vector<testing_support::ExpectedCell> cells = testing_support::ExpectedCells(manager.richPreface);
  for (const QString& pdf : {created, printed}) {
    SCOPED_TRACE(pdf.toStdString());
    // The preface's page; its text's left edge where its first paragraph begins.
    const testing_support::PdfWords page = PdfPageWords(pdf, 3);
    double textLeft = -1;
    for (const auto& [rect, word] : page.words) {
      if (word == "Links") textLeft = rect.left() / 72;
    }
    ASSERT_GE(textLeft, 0) << PdfPageText(pdf, 3).toStdString();
    const auto onPaper = testing_support::GivenToCells(testing_support::PdfWordsPlaced(pdf, 3, textLeft), cells, "After");
    EXPECT_TRUE(testing_support::CellsInTheirColumns(onPaper, cells, {{1, 1}, {2, 1}}));
    EXPECT_TRUE(testing_support::CellsBeginAsInTheBox(shown, onPaper));
  }
}

// A Word table of 6.25 inches in the preface and in a chart's note, on A6
// chosen in Printer Setup: through Create PDF and Print into a PDF file
// alike, the table fitted to the page, every word of every page inside the
// page's text (none cut at the paper's edge), every letter of the table
// printed, in the preface and in the note.
TEST_F(BothRoadsTest, AWideTableFitsA6InThePrefaceAndInANote) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const doc::RichText table = doc::ReadRtf(testing_support::WordTableRtf({2000, 6000, 7500, 9000}));
  preport::ClearPReport();
  Section("Vitals", 1, {Chart("blue.svg", "Line Utilization", {9200}, {9200})});
  gPReportSections[0].Elements[0].HasNote = -1;
  manager.richPreface = table;
  manager.richNotes[1] = table;
  CreateAndPrint(QPageSize(QPageSize::A6));
  doc::ResetProgramPrinter();
  QString letters;  // of the table's cells, twice, sorted
  for (const doc::RichParagraph& p : table.paragraphs) {
    if (p.cell) letters += Letters(p.PlainText()).repeated(2);
  }
  std::sort(letters.begin(), letters.end());
  for (const QString& pdf : {created, printed}) {
    SCOPED_TRACE(pdf.toStdString());
    const int pages = static_cast<int>(testing_support::PdfPageSizes(pdf).size());
    ASSERT_GT(pages, 3);
    QString found;
    for (int page = 1; page <= pages; ++page) {
      const testing_support::PdfWords words = PdfPageWords(pdf, page);
      ASSERT_NEAR(words.page.width(), 297.6, 1);
      // The report's text lies half an inch in from either side.
      for (const auto& [box, word] : words.words) {
        EXPECT_GE(box.left(), 36 - 0.5) << word.toStdString() << " on page " << page;
        EXPECT_LE(box.right(), words.page.width() - 36 + 0.5) << word.toStdString() << " on page " << page;
        found += word;
      }
    }
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(std::includes(found.begin(), found.end(), letters.begin(), letters.end()));
  }
}

}  // namespace
