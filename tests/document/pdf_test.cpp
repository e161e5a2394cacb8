// The PDF file: information, page size, outline, fonts, text, the mended
// text maps of CJK fonts, and writing that never leaves a partial file.
// Checked with the command-line tools of poppler and qpdf.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "document_fixture.h"
#include "document/pdf/pdf.h"
#include "document/pdf/pdf_fonts.h"
#include "document/program_printer.h"
#include "document/render.h"
#include "support/pdf_info.h"
#include "support/qt_printers.h"
#include "support/script_samples.h"
#include "support/temp_dir.h"
#include "support/unheld_script.h"
#include "support/needed_fonts.h"

namespace {

using namespace doc;
using document_fixture::App;
using testing_support::TempDir;

struct ToolResult {
  int exitCode = -1;
  QString out;
};

ToolResult RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  process.waitForFinished(60000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput())};
}

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    document_fixture::BuildSample(doc_);
    path_ = QString::fromStdString((dir_ / "sample.pdf").string());
    QString error;
    ASSERT_EQ(WritePdf(doc_, path_.toStdString(), info_, &error), platform::WriteResult::Written) << error.toStdString();
    if (const char* keep = std::getenv("LUMIVAR_DOCUMENT_SAMPLE_DIR")) {
      std::filesystem::copy_file(path_.toStdString(), std::filesystem::path(keep) / "sample.pdf",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  Document doc_;
  PdfInfo info_{"Lumivar 4.6.4", "Sample report"};
  TempDir dir_;
  QString path_;
};

TEST_F(PdfTest, CarriesTitleCreatorPagesAndLetterSize) {
  const ToolResult info = RunTool("pdfinfo", {path_});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_TRUE(info.out.contains(QRegularExpression("Title: +Sample report\n"))) << info.out.toStdString();
  EXPECT_TRUE(info.out.contains(QRegularExpression("Creator: +Lumivar 4.6.4\n"))) << info.out.toStdString();
  EXPECT_TRUE(info.out.contains(QRegularExpression("Pages: +5\n"))) << info.out.toStdString();
  EXPECT_TRUE(info.out.contains("612 x 792 pts (letter)")) << info.out.toStdString();
  EXPECT_EQ(RunTool("qpdf", {"--check", path_}).exitCode, 0);
}

TEST_F(PdfTest, OutlineFollowsTheTagsWithTheirLevelsAndPages) {
  const ToolResult json = RunTool("qpdf", {"--json", "--json-key=outlines", path_});
  ASSERT_EQ(json.exitCode, 0);
  const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
  struct Seen {
    QString title;
    int level;
    int page;
    double top = 0;  // points from the page's bottom
  };
  std::vector<Seen> seen;
  std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& items, int level) {
    for (const auto& v : items) {
      const QJsonObject o = v.toObject();
      seen.push_back({o["title"].toString(), level, o["destpageposfrom1"].toInt(), o["dest"].toArray().at(3).toDouble()});
      walk(o["kids"].toArray(), level + 1);
    }
  };
  walk(root["outlines"].toArray(), 1);

  const std::vector<Seen> expected = {
      {"Sample report", 1, 1},        {"Table of Contents", 1, 2}, {"WAN Vitals | Link 1", 1, 3},
      {"Utilisation", 2, 3},          {"Errors", 2, 3},            {"RTP Streams; Voice", 1, 4},
      {"Jitter", 2, 4},               {QString::fromUtf8("用語集"), 2, 5}};
  ASSERT_EQ(seen.size(), expected.size()) << json.out.toStdString();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].title, expected[i].title) << i;
    EXPECT_EQ(seen[i].level, expected[i].level) << i;
    EXPECT_EQ(seen[i].page, expected[i].page) << i;
  }
  // Each entry leads to its tag's place: a 792-point page, tags at 1800 (heading), 2880 and 8460 twips.
  EXPECT_DOUBLE_EQ(seen[2].top, 792 - 1800 / 20.0);
  EXPECT_DOUBLE_EQ(seen[3].top, 792 - 2880 / 20.0);
  EXPECT_DOUBLE_EQ(seen[4].top, 792 - 8460 / 20.0);
}

TEST_F(PdfTest, EveryFontIsEmbedded) {
  const ToolResult fonts = RunTool("pdffonts", {path_});
  ASSERT_EQ(fonts.exitCode, 0);
  const QStringList lines = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(QRegularExpression(" yes +(yes|no) +(yes|no) +\\d+ +\\d+$"))) << line.toStdString();
  }
}

TEST_F(PdfTest, TextComesBackAsPrinted) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  const ToolResult cover = RunTool("pdftotext", {"-f", "1", "-l", "1", "-layout", path_, "-"});
  EXPECT_TRUE(cover.out.contains("trace|01;a.dat")) << cover.out.toStdString();
  EXPECT_TRUE(cover.out.contains("DTE & DCE"));
  const ToolResult contents = RunTool("pdftotext", {"-f", "2", "-l", "2", path_, "-"});
  EXPECT_TRUE(contents.out.contains("WAN Vitals | Link 1")) << contents.out.toStdString();
  // The Japanese glossary text, character for character: 用 is U+7528, not the radical U+2F64.
  const ToolResult glossary = RunTool("pdftotext", {"-f", "5", "-l", "5", path_, "-"});
  QString text = glossary.out;
  text.remove(QRegularExpression("\\s"));
  QString expected = document_fixture::kJapanese;
  expected.remove(QRegularExpression("\\s"));
  EXPECT_TRUE(text.contains(expected)) << text.toStdString();
  EXPECT_FALSE(text.contains(QChar(0x2F64)));
}

TEST(PdfWriteTest, AFailedWriteLeavesNoFile) {
  App();
  Document doc;
  document_fixture::BuildSample(doc);
  TempDir dir;
  // The target is a folder: the finished file cannot be renamed over it.
  std::filesystem::create_directory(dir / "report.pdf");
  QString error;
  EXPECT_EQ(WritePdf(doc, dir / "report.pdf", PdfInfo{}, &error), platform::WriteResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
  EXPECT_EQ(files, 1);

  // An old file of the same name stays as it was.
  testing_support::WriteFile(dir / "old.pdf", "old");
  EXPECT_EQ(WritePdf(doc, dir / "old.pdf" / "inside.pdf", PdfInfo{}, &error), platform::WriteResult::Failed);
  EXPECT_EQ(testing_support::ReadFile(dir / "old.pdf"), "old");
}

// A preface at the largest size prints whole in the PDF: each page, drawn
// from the file, shows its glyph inside its line, in the text area.
TEST(PdfWriteTest, ThePagesOfTheLargestTextShowEachGlyphWhole) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  App();
  Document doc;
  doc.StartDoc();
  doc.settings().fontSize = 24;
  doc.settings().bold = true;
  doc.settings().align = Align::Center;
  doc.SetCurrentY(doc.settings().marginTop + 360);
  doc.PrintParagraph("Preface");
  doc.settings() = Settings{};
  doc.PrintRichText(ReadRtf("{\\rtf1\\fs3276 Hg\\par}"));
  doc.EndDoc();
  ASSERT_EQ(doc.pageCount(), 3);  // the heading's page, then a page for each glyph
  TempDir dir;
  const QString pdf = QString::fromStdString((dir / "preface.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), PdfInfo{}), platform::WriteResult::Written);

  const Settings& s = doc.settings();
  const QRect area(s.marginLeft, s.marginTop, doc.pageWidth() - s.marginLeft - s.marginRight,
                   doc.pageHeight() - s.marginTop - s.marginBottom);
  constexpr int kDpi = 72;
  for (int n = 1; n <= doc.pageCount(); ++n) {
    const QString image = QString::fromStdString((dir / ("page" + std::to_string(n))).string());
    ASSERT_EQ(RunTool("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-f", QString::number(n), "-l",
                                   QString::number(n), "-singlefile", pdf, image})
                  .exitCode,
              0);
    EXPECT_TRUE(document_fixture::PrintedWhole(doc.page(n), area, QImage(image + ".pgm"),
                                               kDpi / static_cast<double>(kTwipsPerInch)));
  }
}

// How much of each of `count` equal columns of `area` is ink, in the middle
// half of the column's width and of the area's height: the inside of a box
// drawn in each column.
std::vector<double> InkInsideColumns(const QImage& image, const QRect& area, int count) {
  std::vector<double> inside;
  for (int c = 0; c < count; ++c) {
    const double left = area.left() + area.width() * (c + 0.25) / count;
    const QRect middle(static_cast<int>(left), area.top() + area.height() / 4, std::max(1, area.width() / (2 * count)),
                       std::max(1, area.height() / 2));
    int ink = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
      for (int x = middle.left(); x <= middle.right(); ++x) ink += qGray(image.pixel(x, y)) < 192 ? 1 : 0;
    }
    inside.push_back(static_cast<double>(ink) / (middle.width() * middle.height()));
  }
  return inside;
}

// The document's first page as the PDF written to `pdf` draws it
// (pdftoppm, in gray at `dpi`) and as the preview draws it, the same size;
// nothing where the PDF could not be written or drawn.
struct DrawnPage {
  const char* name;
  QImage image;
};
std::vector<DrawnPage> FirstPageDrawn(const Document& doc, const QString& pdf, int dpi) {
  if (WritePdf(doc, pdf.toStdString(), PdfInfo{}) != platform::WriteResult::Written) {
    ADD_FAILURE() << "the PDF was not written";
    return {};
  }
  const QString image = pdf + ".page";
  if (RunTool("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, image})
          .exitCode != 0) {
    ADD_FAILURE() << "pdftoppm could not draw the PDF";
    return {};
  }
  const QImage printed(image + ".pgm");
  QImage preview(printed.size(), QImage::Format_Grayscale8);
  preview.fill(Qt::white);
  {
    QPainter painter(&preview);
    painter.scale(dpi / static_cast<double>(kTwipsPerInch), dpi / static_cast<double>(kTwipsPerInch));
    RenderPage(doc, 1, painter);
  }
  return {{"the PDF", printed}, {"the preview", preview}};
}

// A letter that no installed font holds prints as the screen shows it: an
// outlined box, never a filled one (a word of them printed as a black bar,
// as if blacked out, and the preview showed nothing). Alone, as a word, and
// between Latin words, whose text the PDF keeps.
TEST(PdfWriteTest, LettersThatNoFontHoldsPrintAsOutlinedBoxes) {
  App();
  ASSERT_EQ(testing_support::FamiliesHoldingUnheldScript(), QStringList());
  const QString word = testing_support::UnheldWord();
  const struct {
    const char* name;
    QString text;
    int boxes;  // 0: boxes among other letters
  } cases[] = {
      {"a letter", word.left(1), 1},
      {"a word", word, testing_support::kUnheldLetterCount},
      {"between Latin words", "Net " + word + " work", 0},
  };
  constexpr int kDpi = 72;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.StartDoc();
    doc.settings().fontName = "Arial";
    doc.settings().fontSize = 48;
    doc.PrintParagraph(c.text);
    doc.EndDoc();
    TempDir dir;
    const QString pdf = QString::fromStdString((dir / "boxes.pdf").string());
    const std::vector<DrawnPage> pages = FirstPageDrawn(doc, pdf, kDpi);
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& [name, page] : pages) {
      SCOPED_TRACE(name);
      const QRect ink = document_fixture::InkBounds(page);
      if (ink.isNull()) {
        ADD_FAILURE() << "nothing drawn";
        continue;
      }
      if (c.boxes > 0) {
        // Boxes side by side: an outline round each, nothing inside.
        EXPECT_GT(ink.height(), 48 / 2);
        for (double inside : InkInsideColumns(page, ink, c.boxes)) EXPECT_LT(inside, 0.05);
      } else {
        // Most of the line is paper, as letters and outlines leave it (some
        // a fifth of it is ink; filled boxes made it two thirds).
        int dark = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
          for (int x = ink.left(); x <= ink.right(); ++x) dark += qGray(page.pixel(x, y)) < 192 ? 1 : 0;
        }
        EXPECT_LT(static_cast<double>(dark) / (ink.width() * ink.height()), 0.4);
      }
    }
    if (c.boxes == 0) {
      const QString text = RunTool("pdftotext", {pdf, "-"}).out;
      EXPECT_TRUE(text.contains("Net") && text.contains("work")) << text.toStdString();
    }
  }
}

// The white space beside letters that no installed font holds is drawn as
// a box too, with no text object, and so is not paired with one: the other
// texts of the page are still paired with the writer's, so that a shaped
// script beside them copies back as written, and the letters as themselves.
TEST(PdfWriteTest, APageWithLettersDrawnAsBoxesNamesItsOtherTextsToo) {
  App();
  ASSERT_EQ(testing_support::FamiliesHoldingUnheldScript(), QStringList());
  const QString word = testing_support::UnheldWord();
  const QString shaped = QString::fromUtf8(testing_support::kCopyBackSamples[0].title);
  Document doc;
  doc.StartDoc();
  doc.PrintParagraph("Net " + word + " work");
  doc.PrintParagraph(shaped);
  doc.EndDoc();
  TempDir dir;
  const QString pdf = QString::fromStdString((dir / "boxes.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), PdfInfo{}), platform::WriteResult::Written);
  const QString text = RunTool("pdftotext", {pdf, "-"}).out;
  const auto letters = [](QString t) { return t.remove(QRegularExpression("\\s")); };
  EXPECT_TRUE(letters(text).contains(letters(shaped))) << text.toStdString();
  EXPECT_TRUE(text.contains(word)) << text.toStdString();
}

// A letter of any script beside an ideograph, as a paragraph and as rich
// text: the PDF is written and the ideographs copy back as printed. A
// script no installed font covers is drawn by a fallback without a family
// (the radicals step once asked it for one and crashed).
TEST(PdfWriteTest, AnyScriptBesideAnIdeographIsWritten) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  App();
  const QString ideographs = QString::fromUtf8("東京 用語");
  for (const testing_support::ScriptSample& c : testing_support::kScriptSamples) {
    SCOPED_TRACE(c.script);
    const QString text = QString::fromUtf8(c.text) + QLatin1Char(' ') + ideographs;
    Document doc;
    doc.StartDoc();
    doc.settings().fontName = "Arial";
    doc.PrintParagraph(text);
    doc.settings() = Settings{};
    // The same letters as a preface typed in the text box would hold them.
    std::string rtf = "{\\rtf1\\ansi ";
    for (QChar ch : text) rtf += "\\u" + std::to_string(static_cast<std::int16_t>(ch.unicode())) + "?";
    doc.PrintRichText(ReadRtf(rtf + "\\par}"));
    doc.EndDoc();

    QString error;
    const QByteArray pdf = MakePdf(doc, PdfInfo{"Lumivar", text}, &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    TempDir dir;
    const QString path = QString::fromStdString((dir / "script.pdf").string());
    testing_support::WriteFile(dir / "script.pdf", pdf.toStdString());
    EXPECT_EQ(RunTool("qpdf", {"--check", path}).exitCode, 0);
    QString back = RunTool("pdftotext", {path, "-"}).out;
    EXPECT_EQ(back.count(QString::fromUtf8("東京")), 2) << back.toStdString();
    EXPECT_EQ(back.count(QString::fromUtf8("用語")), 2) << back.toStdString();
    EXPECT_FALSE(back.contains(QChar(0x2F64))) << back.toStdString();
  }
}

// Every word of a title and of a sentence in each script that runs left
// to right copies back whole, as one word. A shaped cluster whose glyphs'
// own names do not spell it is given its text in a replacement-text span,
// and readers place a span's letters evenly from its first glyph to the end
// of its last: a cluster that ends in a glyph drawn over the others (a
// vowel sign, a stacked letter) ends before its letters do, and a span of
// it alone left a gap that read as a blank inside the word ("ને ટવર્ક",
// "སྟོ ན།", "នេះបង្ហា ញ"). So the whole word round it is one span.
// The same in a PostScript Type 1 font chosen for the text (Nimbus Sans):
// it holds no TrueType tables, no character map table among them, and its
// texts were taken for letters drawn as boxes, so that their runs were not
// paired and an emoji drawn by another font beside them was lost
// ("📡 😀 🚀🔥" read back as "📡 🚀🔥").
void ExpectEveryWordCopiesBackWhole(const QString& family) {
  Document doc;
  doc.StartDoc();
  if (!family.isEmpty()) doc.settings().fontName = family;
  QStringList words;
  for (const testing_support::CopyBackSample& c : testing_support::kCopyBackSamples) {
    for (const QString& text : {QString::fromUtf8(c.title), QString::fromUtf8(c.preface)}) {
      if (text.isRightToLeft()) continue;  // readers order such words by rules of their own
      doc.PrintParagraph(text);
      words += text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    }
  }
  doc.EndDoc();
  ASSERT_EQ(doc.pageCount(), 1);
  TempDir dir;
  const QString pdf = QString::fromStdString((dir / "words.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), PdfInfo{}), platform::WriteResult::Written);
  QStringList read;
  for (const auto& [box, word] : testing_support::PdfPageWords(pdf, 1).words) read << word;
  for (const QString& word : words) {
    EXPECT_EQ(read.count(word), words.count(word)) << word.toStdString() << " read as\n" << read.join(' ').toStdString();
  }
}

TEST(PdfWriteTest, EveryWordOfEveryScriptCopiesBackWhole) {
  App();
  ExpectEveryWordCopiesBackWhole(QString());
}

TEST(PdfWriteTest, EveryWordOfEveryScriptCopiesBackWholeInAPostScriptFont) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NimbusSansType1}));
  App();
  ExpectEveryWordCopiesBackWhole(QStringLiteral("Nimbus Sans"));
}

// Letters that no installed font holds, in a font whose missing glyph is
// empty (the PostScript Type 1 Nimbus Sans draws them with nothing at all):
// each is drawn as an outlined box as wide as the font leaves it, in the
// PDF and the preview alike, and copies back as itself beside an emoji
// another font draws.
TEST(PdfWriteTest, LettersNoFontHoldsPrintAsBoxesInAFontThatLeavesThemEmpty) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NimbusSansType1}));
  App();
  const QString title = QString::fromUtf8("\U0001F4E1 \U0001F600 \U0001F680\U0001F525");
  constexpr int kDpi = 72;
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    Document doc;
    doc.StartDoc();
    doc.settings().fontName = "Nimbus Sans";
    doc.settings().bold = bold;
    doc.settings().fontSize = 48;
    doc.PrintParagraph(title);
    doc.EndDoc();
    TempDir dir;
    const QString pdf = QString::fromStdString((dir / "boxes.pdf").string());
    const std::vector<DrawnPage> pages = FirstPageDrawn(doc, pdf, kDpi);
    ASSERT_EQ(pages.size(), 2u);
    const QString text = RunTool("pdftotext", {pdf, "-"}).out;
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    const int left = doc.settings().marginLeft * kDpi / kTwipsPerInch;
    for (const auto& [name, page] : pages) {
      SCOPED_TRACE(name);
      const QRect ink = document_fixture::InkBounds(page);
      ASSERT_FALSE(ink.isNull());
      // The first letter is a box where the text begins (only the emoji
      // was drawn, further right), and each box has two upright sides:
      // across the middle of the line, the ink is the emoji's and two
      // sides for each box.
      EXPECT_LE(std::abs(ink.left() - left), 3) << ink.left();
      const int y = ink.center().y();
      int strokes = 0;
      bool inked = false;
      for (int x = ink.left(); x <= ink.right(); ++x) {
        const bool dark = qGray(page.pixel(x, y)) < 192;
        strokes += dark && !inked ? 1 : 0;
        inked = dark;
      }
      EXPECT_GE(strokes, 1 + 2 * 3);
    }
  }
}

// Mending a printed file: a file that is no PDF fails and stays as it was;
// a symbolic link is left as the printer wrote through it.
TEST(PdfWriteTest, APrintedFileThatCannotBeMendedStaysAsItWas) {
  TempDir dir;
  testing_support::WriteFile(dir / "text.pdf", "not a PDF");
  QString error;
  EXPECT_EQ(MendPrintedPdf(dir / "text.pdf", {}, &error), platform::WriteResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testing_support::ReadFile(dir / "text.pdf"), "not a PDF");

  std::filesystem::create_symlink(dir / "text.pdf", dir / "link.pdf");
  EXPECT_EQ(MendPrintedPdf(dir / "link.pdf", {}), platform::WriteResult::Written);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(testing_support::ReadFile(dir / "text.pdf"), "not a PDF");
}

// Texts whose glyphs Qt's writer names wrongly in its text maps: ideographs
// whose glyphs are radicals' too, a fullwidth solidus sharing its glyph with
// the division slash, ligatures, and mathematical letters (past U+FFFF, in
// a font without a bold face, which is made bold by drawing them twice).
const QStringList kHardTexts = {
    QString::fromUtf8("用 大 十 一 音 見 二 日 ／ 用語集"),
    QStringLiteral("Logfile of the first office: fi fl ffi ffl"),
    QString::fromUtf8("見出し／Logfile 一日 二十日"),
    QString::fromUtf8("𝐀𝐁𝐂 𝑥𝑦𝑧"),
};
// A cover's title: its letters are drawn nowhere but in bold.
const QString kMathTitle = QString::fromUtf8("𝐌𝐨𝐧𝐭𝐡𝐥𝐲 𝐑𝐞𝐩𝐨𝐫𝐭 月報");

void BuildHardTextDocument(Document& doc) {
  doc.StartDoc();
  // The title as the cover prints it: large and bold.
  doc.settings().fontSize = 24;
  doc.settings().bold = true;
  doc.PrintParagraph(kMathTitle);
  doc.settings() = Settings{};
  for (const QString& text : kHardTexts) doc.PrintParagraph(text);
  doc.settings().fontName = "MS Gothic";
  for (const QString& text : kHardTexts) doc.PrintParagraph(text);
  doc.NewPage();
  doc.settings().bold = true;
  for (const QString& text : kHardTexts) doc.PrintParagraph(text);
  doc.EndDoc();
}

// Whether the text holds a character that no text of the document has in
// its place: a radical, a presentation form of a ligature, the division
// slash, a replacement character.
::testing::AssertionResult NoStandIns(const QString& text) {
  for (QChar c : text) {
    const unsigned u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0xFB00 && u <= 0xFB06) || u == 0x2215 || u == 0xFFFD) {
      return ::testing::AssertionFailure() << "U+" << std::hex << u << " in\n" << text.toStdString();
    }
  }
  return ::testing::AssertionSuccess();
}

// The document written as the report's PDF and printed into a PDF file:
// both copy back every text as printed, and the same.
TEST(PrintedPdfTest, APrintIntoAFileCopiesBackTheTextAsTheReportsPdf) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  App();
  Document doc;
  BuildHardTextDocument(doc);
  TempDir dir;
  const QString written = QString::fromStdString((dir / "written.pdf").string());
  ASSERT_EQ(WritePdf(doc, written.toStdString(), PdfInfo{}), platform::WriteResult::Written);
  const QString printed = QString::fromStdString((dir / "printed.pdf").string());
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    ASSERT_TRUE(PrintDocument(doc, printer));
    FinishPdfPrint(printer, doc);
  }
  const QString fromWritten = RunTool("pdftotext", {written, "-"}).out;
  const QString fromPrinted = RunTool("pdftotext", {printed, "-"}).out;
  EXPECT_EQ(fromWritten.count(kMathTitle), 1) << fromWritten.toStdString();
  for (const QString& text : kHardTexts) {
    EXPECT_EQ(fromWritten.count(text), 3) << text.toStdString() << "\n" << fromWritten.toStdString();
  }
  EXPECT_TRUE(NoStandIns(fromWritten));
  EXPECT_EQ(fromPrinted, fromWritten);
  EXPECT_EQ(RunTool("qpdf", {"--check", printed}).exitCode, 0);
}

// A painting of two pages printed into a PDF file (as a chart is) copies
// back the texts it drew, level and turned.
TEST(PrintedPdfTest, APaintingPrintedIntoAFileCopiesBackItsText) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  App();
  TempDir dir;
  const QString printed = QString::fromStdString((dir / "painted.pdf").string());
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(printed);
  printer.setPageOrientation(QPageLayout::Landscape);
  const PagePainting paint = [](int page, QPainter& painter) {
    QFont font("Arial");
    font.setPointSize(14);
    painter.setFont(font);
    const QRect area = painter.viewport();
    int y = area.top() + area.height() / 10;
    for (const QString& text : kHardTexts) {
      painter.drawText(QPoint(area.left() + area.width() / 10, y), text);
      y += area.height() / 10;
    }
    font.setBold(true);
    painter.setFont(font);
    painter.save();
    painter.translate(area.left() + area.width() / 20, area.bottom() - area.height() / 10);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), kHardTexts[page - 1]);
    painter.restore();
  };
  QPainter painter;
  ASSERT_TRUE(painter.begin(&printer));
  paint(1, painter);
  ASSERT_TRUE(printer.newPage());
  paint(2, painter);
  ASSERT_TRUE(painter.end());
  FinishPdfPrint(printer, 2, paint);
  const QString text = RunTool("pdftotext", {printed, "-"}).out;
  for (const QString& shown : kHardTexts) EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
  EXPECT_TRUE(NoStandIns(text));
}

TEST(PdfTextMapTest, RadicalsBecomeTheIdeographsTheyShareAGlyphWith) {
  const RadicalMap radicals = {{0x2F64, 0x7528}, {0x2E9F, 0x6BCD}};
  const QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n2 beginbfchar\n<0001> <2F64>\n<0002> <0041>\nendbfchar\n"
      "2 beginbfrange\n<0003> <0004> [<2F64> <8A9E> ]\n<0005> <0006> <2E9E>\nendbfrange\nendcmap\n";
  const QByteArray mended = MendToUnicodeMap(cmap, radicals);
  EXPECT_TRUE(mended.contains("<0001> <7528>")) << mended.toStdString();
  EXPECT_TRUE(mended.contains("<0002> <0041>"));
  EXPECT_TRUE(mended.contains("<0003> <0004> [<7528> <8A9E> ]")) << mended.toStdString();
  EXPECT_TRUE(mended.contains("<0005> <0006> [<2E9E> <6BCD> ]")) << mended.toStdString();
  EXPECT_TRUE(mended.startsWith("/CIDInit /ProcSet findresource begin\n2 beginbfchar"));
  EXPECT_TRUE(mended.endsWith("endbfrange\nendcmap\n"));
  EXPECT_FALSE(mended.contains("2F64"));
  EXPECT_EQ(MendToUnicodeMap(cmap, {}), cmap);
}

}  // namespace
