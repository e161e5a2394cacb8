// Text that runs right to left on the printed page (Hebrew, Arabic, and
// either beside Latin letters and digits): inside the margins, aligned as a
// text box aligns it, drawn within its boxes and kept in the order of the
// text. And a laid-out table cut at a line.
#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <map>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "document/render.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document_fixture.h"
#include "support/needed_fonts.h"
#include "support/pdf_info.h"
#include "support/script_samples.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;

using testing_support::kRightToLeftSamples;

const QString kHebrew = QString::fromUtf8(kRightToLeftSamples[0].text);
const QString kArabic = QString::fromUtf8(kRightToLeftSamples[1].text);
// Digits and Latin letters in a Hebrew paragraph run left to right within it.
const QString kMixed = QString::fromUtf8(kRightToLeftSamples[2].text);

constexpr Twips kLeft = 720;
constexpr Twips kRight = kLetterWidth - 720;

std::vector<TextItem> TextItems(const Page& page) {
  std::vector<TextItem> items;
  for (const Item& item : page.items) {
    if (const auto* t = std::get_if<TextItem>(&item)) items.push_back(*t);
  }
  return items;
}

QRect Boxes(const std::vector<TextItem>& items) {
  QRect all;
  for (const TextItem& t : items) all |= t.box;
  return all;
}

QString Joined(const std::vector<TextItem>& items) {
  QString all;
  for (const TextItem& t : items) all += t.text;
  return all;
}

std::string Described(const std::vector<TextItem>& items) {
  std::string all;
  for (const TextItem& t : items) {
    all += QString("\"%1\" %2..%3 %4; ")
               .arg(t.text)
               .arg(t.box.left())
               .arg(t.box.left() + t.box.width())
               .arg(t.rightToLeft ? "rtl" : "ltr")
               .toStdString();
  }
  return all;
}

// Where a line lies between the sides it is aligned to, as a fraction of the
// room it leaves: 0 at the left side, 1 at the right, a half centred.
double Placement(double left, double right, double from, double to) {
  const double free = (to - from) - (right - left);
  return free <= 0 ? 0.5 : (left - from) / free;
}

// Where the text box puts the paragraph's first line.
double PlacementInBox(const RichParagraph& paragraph) {
  RichTextBox box;
  box.resize(900, 400);
  box.SetRich(RichText{{paragraph}});
  box.show();
  QApplication::processEvents();
  QTextDocument* document = box.document();
  const QTextBlock block = document->begin();
  document->documentLayout()->blockBoundingRect(block);  // lays the block out
  if (block.layout()->lineCount() == 0) {
    ADD_FAILURE() << "the box laid nothing out";
    return -1;
  }
  const QTextLine line = block.layout()->lineAt(0);
  QRectF glyphs;
  for (const QGlyphRun& run : line.glyphRuns()) glyphs |= run.boundingRect();
  const qreal width = document->documentLayout()->frameBoundingRect(document->rootFrame()).width();
  const qreal margin = document->rootFrame()->frameFormat().margin();
  return Placement(glyphs.left(), glyphs.right(), block.blockFormat().leftMargin(),
                   width - 2 * margin - block.blockFormat().rightMargin());
}

// The text as RTF's \\uN, one a character.
std::string WrittenAsUnicode(const QString& text) {
  std::string rtf;
  for (const QChar c : text) rtf += "\\u" + std::to_string(static_cast<std::int16_t>(c.unicode())) + " ";
  return rtf;
}

// A page drawn at a tenth of a twip per pixel (144 dpi).
QImage RenderAtATenth(const Document& doc) {
  QImage page(doc.pageWidth() / 10, doc.pageHeight() / 10, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.scale(0.1, 0.1);
  RenderPage(doc, 1, painter);
  painter.end();
  return page;
}

// What the page draws lies within its text items' boxes (a pixel or two for
// the glyphs' edges and slant; a script no installed font holds may draw
// nothing at all).
::testing::AssertionResult InkWithinBoxes(const Document& doc) {
  const QRect ink = document_fixture::InkBounds(RenderAtATenth(doc));
  const QRect boxes = Boxes(TextItems(doc.page(1)));
  if (ink.isNull()) return ::testing::AssertionSuccess();
  const QRect allowed(boxes.left() / 10 - 3, boxes.top() / 10 - 3, boxes.width() / 10 + 7, boxes.height() / 10 + 7);
  if (allowed.contains(ink)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "ink at x " << ink.left() * 10 << ".." << (ink.right() + 1) * 10
                                       << " twips, boxes at " << boxes.left() << ".."
                                       << boxes.left() + boxes.width();
}

// A paragraph in a right-to-left script begins at the right, as in the box:
// aligned left, its lines end at the right margin; aligned right, they begin
// at the left one. Printed as a plain paragraph or as rich text, its lines
// keep inside the margins, its ink inside its lines, and its text comes back
// in the order it was written. Digits and Latin words in it run left to
// right where the box puts them. So does a script no installed font holds.
TEST(DocumentDirectionTest, RightToLeftParagraphsLieInsideTheMarginsAlignedAsInTheBox) {
  App();
  const struct {
    const char* name;
    Align align;
    double placement;
  } aligns[] = {{"left", Align::Left, 1}, {"centre", Align::Center, 0.5}, {"right", Align::Right, 0}};
  for (const testing_support::ScriptSample& sample : kRightToLeftSamples) {
    const QString text = QString::fromUtf8(sample.text);
    for (const auto& align : aligns) {
      for (const bool rich : {false, true}) {
        SCOPED_TRACE(std::string(sample.script) + ", aligned " + align.name + (rich ? ", rich text" : ", paragraph"));
        Document doc;
        doc.settings().fontSize = 24;
        doc.settings().bold = true;
        doc.settings().align = align.align;
        doc.StartDoc();
        doc.SetPosition(0, 2000);
        RichParagraph paragraph;
        paragraph.align = align.align;
        paragraph.runs.push_back({text, doc.settings().Format()});
        if (rich) {
          doc.PrintRichText(RichText{{paragraph}});
        } else {
          doc.PrintParagraph(text);
        }
        const std::vector<TextItem> items = TextItems(doc.page(1));
        ASSERT_FALSE(items.empty());
        const QRect boxes = Boxes(items);
        EXPECT_GE(boxes.left(), kLeft) << Described(items);
        EXPECT_LE(boxes.left() + boxes.width(), kRight) << Described(items);
        const double placed = Placement(boxes.left(), boxes.left() + boxes.width(), kLeft, kRight);
        EXPECT_NEAR(placed, align.placement, 0.01) << Described(items);
        EXPECT_NEAR(placed, PlacementInBox(paragraph), 0.02);
        EXPECT_TRUE(InkWithinBoxes(doc)) << Described(items);
        EXPECT_EQ(Joined(items), text);
        // A stretch of letters runs the way its letters do.
        for (const TextItem& item : items) {
          if (std::any_of(item.text.begin(), item.text.end(), [](QChar c) { return c.isLetter(); })) {
            EXPECT_EQ(item.rightToLeft, item.text.isRightToLeft()) << Described(items);
          }
        }
      }
    }
  }
}

// A paragraph whose file says which way it runs is printed so, aligned as
// the file says and as the box shows it: a right-aligned Hebrew paragraph
// from another editor (\\rtlpar\\qr) at the right margin, a Latin one said
// to run right to left too, a Hebrew one said to run left to right at the
// left margin when aligned left. One that says nothing runs the way its
// first letter does (\\qr then puts Hebrew at the left, as in the box).
TEST(DocumentDirectionTest, AParagraphRunsTheWayItsFileSays) {
  App();
  const struct {
    const char* words;
    const char* text;
    double placement;
  } cases[] = {
      {"\\rtlpar\\qr", "דוח חודשי של הרשת", 1},  {"\\rtlpar\\ql", "דוח חודשי של הרשת", 0},
      {"\\rtlpar\\qc", "דוח חודשי של הרשת", 0.5},  {"\\ltrpar\\qr", "דוח חודשי של הרשת", 1},
      {"\\ltrpar\\ql", "דוח חודשי של הרשת", 0},    {"\\rtlpar\\qr", "Monthly report.", 1},
      {"\\rtlpar\\ql", "Monthly report.", 0},       {"\\qr", "דוח חודשי של הרשת", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.words) + " " + c.text);
    const RichText text = ReadRtf("{\\rtf1\\ansi\\uc0\\pard" + std::string(c.words) + "\\fs48 " +
                                  WrittenAsUnicode(QString::fromUtf8(c.text)) + "\\par}");
    ASSERT_EQ(text.paragraphs.size(), 1u);
    Document doc;
    doc.StartDoc();
    doc.SetPosition(0, 2000);
    doc.PrintRichText(text);
    const std::vector<TextItem> items = TextItems(doc.page(1));
    ASSERT_FALSE(items.empty());
    const QRect boxes = Boxes(items);
    const double placed = Placement(boxes.left(), boxes.left() + boxes.width(), kLeft, kRight);
    EXPECT_NEAR(placed, c.placement, 0.01) << Described(items);
    EXPECT_NEAR(placed, PlacementInBox(text.paragraphs.front()), 0.02);
    EXPECT_EQ(Joined(items), QString::fromUtf8(c.text));
    EXPECT_TRUE(InkWithinBoxes(doc)) << Described(items);
  }
}

// A line of one format is printed whole, drawn the way its paragraph
// runs, however it mixes directions. A run of a format split by another's
// text is printed as its stretches, each where the box puts it: in a
// Hebrew paragraph "שלום abc" and, in bold, "def עולם" read from the right
// as "שלום", "abc def", "עולם", so the plain run's Hebrew word lies at the
// right, its Latin word left of the bold Latin word that follows it, and
// the bold Hebrew word leftmost. The stretches lie side by side, each
// drawn in its box, and the text reads back as written.
TEST(DocumentDirectionTest, ARunSplitByAnotherRunsTextIsPrintedInItsStretches) {
  App();
  Document doc;
  doc.settings().fontSize = 24;
  doc.StartDoc();
  doc.PrintParagraph(kMixed);
  ASSERT_EQ(TextItems(doc.page(1)).size(), 1u);
  EXPECT_TRUE(TextItems(doc.page(1)).front().rightToLeft);

  RichParagraph paragraph;
  CharFormat bold{"Arial", 24};
  bold.bold = true;
  paragraph.runs = {{QString::fromUtf8("שלום abc "), CharFormat{"Arial", 24}}, {QString::fromUtf8("def עולם"), bold}};
  Document split;
  split.StartDoc();
  split.PrintRichText(RichText{{paragraph}});
  const std::vector<TextItem> items = TextItems(split.page(1));
  const auto at = [&](const QString& part) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const TextItem& t) { return t.text.contains(part); });
    EXPECT_NE(it, items.end()) << part.toStdString() << ": " << Described(items);
    return it == items.end() ? TextItem{} : *it;
  };
  const TextItem first = at(QString::fromUtf8("שלום"));
  const TextItem latin = at("abc");
  const TextItem boldLatin = at("def");
  const TextItem last = at(QString::fromUtf8("עולם"));
  EXPECT_TRUE(first.rightToLeft);
  EXPECT_FALSE(latin.rightToLeft);
  EXPECT_FALSE(first.format.bold);
  EXPECT_FALSE(latin.format.bold);
  EXPECT_TRUE(boldLatin.format.bold);
  EXPECT_TRUE(last.format.bold);
  EXPECT_GT(first.box.left(), boldLatin.box.left());
  EXPECT_GT(boldLatin.box.left(), latin.box.left());
  EXPECT_GT(latin.box.left(), last.box.left());
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      EXPECT_FALSE(items[i].box.adjusted(2, 0, -2, 0).intersects(items[j].box)) << Described(items);
    }
  }
  EXPECT_TRUE(InkWithinBoxes(split)) << Described(items);
  EXPECT_EQ(Joined(items), QString::fromUtf8("שלום abc def עולם"));
}

// Each run of a paragraph running right to left is drawn where the layout
// put its glyphs and the way it runs, so the line reads as the box shows
// it: a Hebrew line with a number and Latin words in it, of one format
// (drawn as one text), of two formats split within its Latin words (drawn
// as the stretches of each), and with a Latin word of its own format that
// ends in a full stop (drawn left to right, the stop at its right). Each
// piece of text that pdftotext finds in the PDF (a Latin word or number, a
// Hebrew letter) lies where the box puts it on its line, at the same
// fraction of the line's width.
TEST(DocumentDirectionTest, EachRunIsDrawnWhereTheBoxShowsIt) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  testing_support::TempDir dir;
  const QString pdf = QString::fromStdString((dir / "runs.pdf").string());
  CharFormat plain{"Arial", 20};
  CharFormat bold = plain;
  bold.bold = true;
  const QString mixed = kMixed;  // דוח 2024: WAN T1 של הרשת
  const qsizetype cut = mixed.indexOf("WAN") + 2;
  const struct {
    const char* name;
    std::vector<TextRun> runs;
  } paragraphs[] = {
      {"one format", {{mixed, plain}}},
      {"two formats", {{mixed.left(cut), plain}, {mixed.mid(cut), bold}}},
      {"a word of its own format",
       {{QString::fromUtf8("דוח 2024: "), plain}, {"WAN.", bold}, {QString::fromUtf8(" T1 של הרשת"), plain}}},
  };
  for (const auto& c : paragraphs) {
    SCOPED_TRACE(c.name);
    RichParagraph paragraph;
    paragraph.runs = c.runs;
    const QString text = paragraph.PlainText();
    RichTextBox box;
    box.resize(1600, 300);
    box.SetRich(RichText{{paragraph}});
    box.show();
    QApplication::processEvents();
    const QTextBlock block = box.document()->begin();
    box.document()->documentLayout()->blockBoundingRect(block);
    ASSERT_EQ(block.layout()->lineCount(), 1);
    const QTextLine line = block.layout()->lineAt(0);
    QRectF glyphs;
    for (const QGlyphRun& run : line.glyphRuns()) glyphs |= run.boundingRect();
    // The middle of the text's characters [start, start + length) in the
    // box, as a fraction of the line's glyphs.
    const auto inBox = [&](qsizetype start, qsizetype length) {
      QRectF part;
      for (const QGlyphRun& run : line.glyphRuns(static_cast<int>(start), static_cast<int>(length))) {
        part |= run.boundingRect();
      }
      return (part.center().x() - glyphs.left()) / glyphs.width();
    };

    Document doc;
    doc.StartDoc();
    doc.SetPosition(0, 2000);
    doc.PrintRichText(RichText{{paragraph}});
    ASSERT_EQ(WritePdf(doc, pdf.toStdString(), PdfInfo{}), platform::WriteResult::Written);
    const testing_support::PdfWords words = testing_support::PdfPageWords(pdf, 1);
    QRectF all;
    for (const auto& [rect, word] : words.words) all |= rect;
    std::string found;
    for (const auto& [rect, word] : words.words) {
      found += word.toStdString() + " at " + std::to_string((rect.center().x() - all.left()) / all.width()) + "; ";
    }
    // Each piece the text holds once (a letter of two places could be either).
    int compared = 0;
    for (const auto& [rect, word] : words.words) {
      QString written = word;
      if (!text.contains(written)) std::reverse(written.begin(), written.end());
      const qsizetype at = text.indexOf(written);
      ASSERT_GE(at, 0) << word.toStdString() << ": " << found;
      if (text.indexOf(written, at + 1) >= 0) continue;
      ++compared;
      EXPECT_NEAR((rect.center().x() - all.left()) / all.width(), inBox(at, written.size()), 0.02)
          << written.toStdString() << ": " << found;
    }
    EXPECT_GE(compared, 10) << found;
  }
}

// A long paragraph running right to left, of lines broken far into the
// text and indented: every line keeps inside its indents, the first begins
// its indent further from the right (where the paragraph begins, as in the
// box), the others end at the right indent, and the text comes back whole,
// less the spaces where the lines break.
TEST(DocumentDirectionTest, AWrappedRightToLeftParagraphBeginsEachLineAtTheRight) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  for (const QString& words : {kHebrew, kArabic, kMixed}) {
    SCOPED_TRACE(words.toStdString());
    RichParagraph paragraph;
    paragraph.leftIndent = 1440;
    paragraph.rightIndent = 360;
    paragraph.firstLineIndent = 720;
    const QString text = QString(words + u' ').repeated(80).trimmed();
    paragraph.runs.push_back({text, CharFormat{"Arial", 12}});
    Document doc;
    doc.StartDoc();
    doc.PrintRichText(RichText{{paragraph}});
    std::map<int, QRect> lines;  // by baseline
    const std::vector<TextItem> items = TextItems(doc.page(1));
    for (const TextItem& item : items) lines[item.baseline] |= item.box;
    ASSERT_GT(lines.size(), 5u);
    const Twips right = kRight - 360;
    int n = 0;
    for (const auto& [baseline, line] : lines) {
      SCOPED_TRACE(n);
      EXPECT_GE(line.left(), kLeft + 1440);
      const Twips end = line.left() + line.width();
      if (n == 0) {
        EXPECT_NEAR(end, right - 720, 20);
      } else if (n + 1 < static_cast<int>(lines.size())) {
        EXPECT_NEAR(end, right, 20);
      }
      EXPECT_LE(end, right);
      ++n;
    }
    EXPECT_EQ(Joined(items).remove(u' '), QString(text).remove(u' '));
    EXPECT_TRUE(InkWithinBoxes(doc));
  }
}

// A table cut at a line keeps its first lines that end within the height,
// less the cells' padding, and leaves out the rest: nothing it keeps lies
// below the cut, and it is no taller than the cut.
TEST(DocumentDirectionTest, ATableCutAtALineKeepsItsFirstLines) {
  App();
  Document doc;
  doc.settings().tableBorder = TableBorder::Grid;
  doc.StartDoc();
  Table table;
  table.columns = {{3000, Align::Left, false}, {3000, Align::Right, false}};
  QStringList lines;
  for (int i = 1; i <= 40; ++i) lines << QString("Line %1").arg(i);
  table.header = {lines.join(u'\n'), QString::fromUtf8("שורה")};
  table.headerShade = QColor(255, 255, 0);
  const LaidOutTable whole = doc.LayOutTable(table);
  const Twips cut = whole.height / 3;
  const LaidOutTable kept = CutTable(whole, cut);
  EXPECT_LE(kept.height, cut);
  EXPECT_GT(kept.height, cut - 400);
  EXPECT_EQ(kept.width, whole.width);
  QStringList texts;
  for (const Item& item : kept.items) {
    const QRect r = ItemRect(item);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.top() + r.height(), kept.height);
    if (const auto* t = std::get_if<TextItem>(&item)) texts << t->text;
  }
  ASSERT_GE(texts.size(), 4);
  EXPECT_EQ(texts.front(), "Line 1");
  EXPECT_TRUE(texts.contains(QString::fromUtf8("שורה")));
  const QStringList first = lines.mid(0, texts.size() - 1);
  EXPECT_EQ(texts.filter("Line "), first);
  // The shading and the frames are cut with it.
  EXPECT_TRUE(std::any_of(kept.items.begin(), kept.items.end(), [](const Item& item) {
    const auto* box = std::get_if<BoxItem>(&item);
    return box && box->fill;
  }));
  // A table that fits is kept whole; no room keeps nothing.
  EXPECT_EQ(CutTable(whole, whole.height).items, whole.items);
  EXPECT_TRUE(CutTable(whole, 0).items.empty());
  EXPECT_EQ(CutTable(whole, 0).height, 0);
}

}  // namespace
