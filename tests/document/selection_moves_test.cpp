// Moving, cutting, copying and pasting within a text box carry exactly the
// text selected, in its formats: checked as a property over random texts of
// every shape the readers take, against a model of each operation.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"

namespace {

using namespace doc;
using document_fixture::App;

// What a box holds, character by character: each paragraph's format and
// its characters (UTF-16 units, as the box counts positions), each in its
// format.
struct Cell {
  QChar unit;
  CharFormat format;
};
struct ModelParagraph {
  RichParagraph format;  // its runs unused
  std::vector<Cell> cells;
};
using Model = std::vector<ModelParagraph>;

Model ModelOf(const RichText& text) {
  Model model;
  for (const RichParagraph& p : text.paragraphs) {
    ModelParagraph m{p, {}};
    m.format.runs.clear();
    for (const TextRun& run : p.runs) {
      for (const QChar c : run.text) m.cells.push_back({c, run.format});
    }
    model.push_back(std::move(m));
  }
  return model;
}

RichText RichOf(const Model& model) {
  RichText text;
  for (const ModelParagraph& m : model) {
    RichParagraph p = m.format;
    for (const Cell& cell : m.cells) p.runs.push_back({QString(cell.unit), cell.format});
    text.paragraphs.push_back(std::move(p));
  }
  text.Normalize();
  return text;
}

// The paragraph and the offset in it of a position of the box's text.
std::pair<std::size_t, std::size_t> Locate(const Model& model, int position) {
  std::size_t k = 0;
  auto left = static_cast<std::size_t>(position);
  while (left > model[k].cells.size()) {
    left -= model[k].cells.size() + 1;
    ++k;
  }
  return {k, left};
}

// The stretch from `from` to `to`: the first piece's part of its paragraph,
// then each paragraph it reaches into, in that paragraph's format.
Model Selected(const Model& model, int from, int to) {
  const auto [k1, o1] = Locate(model, from);
  const auto [k2, o2] = Locate(model, to);
  Model pieces;
  for (std::size_t k = k1; k <= k2; ++k) {
    const std::size_t begin = k == k1 ? o1 : 0;
    const std::size_t end = k == k2 ? o2 : model[k].cells.size();
    pieces.push_back({model[k].format, {model[k].cells.begin() + static_cast<std::ptrdiff_t>(begin),
                                        model[k].cells.begin() + static_cast<std::ptrdiff_t>(end)}});
  }
  return pieces;
}

// The stretch taken away: the paragraph it begins in takes the rest of the
// one it ends in, and keeps its format unless it is taken away whole (the
// stretch begins at its start and goes on past its end).
Model Removed(Model model, int from, int to) {
  const auto [k1, o1] = Locate(model, from);
  const auto [k2, o2] = Locate(model, to);
  if (o1 == 0 && k2 > k1) model[k1].format = model[k2].format;
  std::vector<Cell> joined(model[k1].cells.begin(), model[k1].cells.begin() + static_cast<std::ptrdiff_t>(o1));
  joined.insert(joined.end(), model[k2].cells.begin() + static_cast<std::ptrdiff_t>(o2), model[k2].cells.end());
  model[k1].cells = std::move(joined);
  model.erase(model.begin() + static_cast<std::ptrdiff_t>(k1) + 1, model.begin() + static_cast<std::ptrdiff_t>(k2) + 1);
  return model;
}

// The pieces put in at the position: the first joins the paragraph there
// (which keeps its format, unless they are paragraphs put in at its
// start), each other one begins a paragraph in its own format, and the last
// takes the rest of the paragraph they were put in.
Model Inserted(Model model, int at, const Model& pieces) {
  const auto [k, o] = Locate(model, at);
  if (o == 0 && pieces.size() > 1) model[k].format = pieces[0].format;
  std::vector<Cell> rest(model[k].cells.begin() + static_cast<std::ptrdiff_t>(o), model[k].cells.end());
  model[k].cells.resize(o);
  model[k].cells.insert(model[k].cells.end(), pieces[0].cells.begin(), pieces[0].cells.end());
  std::size_t last = k;
  for (std::size_t i = 1; i < pieces.size(); ++i) model.insert(model.begin() + static_cast<std::ptrdiff_t>(++last), pieces[i]);
  model[last].cells.insert(model[last].cells.end(), rest.begin(), rest.end());
  return model;
}

// Random texts of the shapes the readers take: runs of many formats in
// paragraphs of many formats (alignments, directions, indents of every
// kind, spacing, tab stops; values no whole number of the box's pixels,
// and the widest a text may have); words, spaces, tabs, line breaks, paragraph
// ends of every kind within runs, right-to-left letters, combining marks,
// ideographs, pairs of surrogates, marks of direction, no-break spaces, and
// the characters that are not text, which the box turns into what they mean
// or leaves out.
class TextMaker {
 public:
  explicit TextMaker(std::uint32_t seed) : random_(seed) {}

  RichText Make() {
    RichText text;
    const int paragraphs = Pick(1, 4);
    for (int i = 0; i < paragraphs; ++i) {
      RichParagraph p;
      p.align = static_cast<Align>(Pick(0, 3));
      p.direction = static_cast<Direction>(Pick(0, 2));
      // Indents and spacing in twips, some of them no whole number of
      // points or pixels, negative and at the bounds.
      static const std::array<Twips, 7> indents = {0, 0, 357, 720, -180, 1441, kMaxIndent};
      static const std::array<Twips, 6> firstLines = {0, 0, 357, -357, -7, -kMaxIndent};
      static const std::array<Twips, 6> spacings = {0, 0, 7, 240, 333, kMaxIndent};
      p.leftIndent = OneOf(indents);
      p.rightIndent = Pick(0, 3) == 0 ? -OneOf(indents) : OneOf(indents);
      p.firstLineIndent = OneOf(firstLines);
      p.spaceBefore = OneOf(spacings);
      p.spaceAfter = OneOf(spacings);
      static const std::array<Twips, 8> stops = {1, 7, 720, 1441, 2880, 5000, 12'345, kMaxIndent};
      for (const Twips stop : stops) {
        if (Pick(0, 3) == 0) p.tabStops.push_back(stop);
      }
      const int runs = Pick(0, 4);
      for (int r = 0; r < runs; ++r) p.runs.push_back({Piece(Pick(1, 8)), Format()});
      text.paragraphs.push_back(std::move(p));
    }
    return text;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <typename T, std::size_t N>
  const T& OneOf(const std::array<T, N>& choices) {
    return choices[static_cast<std::size_t>(Pick(0, static_cast<int>(N) - 1))];
  }

  CharFormat Format() {
    static const std::array<const char*, 4> fonts = {"Arial", "Times New Roman", "Courier New",
                                                     "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"};
    static const std::array<double, 5> sizes = {8, 10, 11, 12.5, 24};
    static const std::array<QColor, 4> colors = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 0, 255),
                                                 QColor(12, 34, 56)};
    CharFormat f;
    f.fontName = QString::fromUtf8(OneOf(fonts));
    f.pointSize = OneOf(sizes);
    f.bold = Pick(0, 1) == 1;
    f.italic = Pick(0, 3) == 0;
    f.underline = Pick(0, 3) == 0;
    f.color = OneOf(colors);
    return f;
  }

  QString Piece(int tokens) {
    static const std::array<const char16_t*, 26> shapes = {
        u"Hello", u"world,", u" ", u"  ", u"\t", u"\u2028", u"\n", u"\r\n", u"\r", u"\u2029",
        u"\u05E9\u05DC\u05D5\u05DD",  // Hebrew
        u"\u0645\u0631\u062D\u0628\u0627",  // Arabic
        u"e\u0301\u0323",  // combining marks
        u"\u0928\u0947\u091F\u0935\u0930\u094D\u0915",  // Devanagari
        u"\u7528\u8A9E",  // ideographs
        u"\U0001F600",  // a pair of surrogates
        u"\U0001D400\U0001D401",  // mathematical letters
        u"\u200F", u"\u00A0", u"\u0301",
        // Not text: a box turns them into what they mean, or leaves them out.
        u"\uFFFC", u"\f", u"\v", u"\u0085", u"\u0001\uFDD2", u"\uFFFF",
    };
    QString piece;
    for (int i = 0; i < tokens; ++i) piece += QString::fromUtf16(OneOf(shapes));
    return piece;
  }

  std::mt19937 random_;
};

// The positions a cursor may stand at (between characters a person sees,
// never inside a pair of surrogates or before a combining mark).
std::vector<int> CursorPositions(RichTextBox& box) {
  std::vector<int> positions;
  QTextCursor cursor(box.document());
  positions.push_back(cursor.position());
  // (Qt's layout may stop inside a pair after letters of a shaped script;
  // the box's cursor never stands there.)
  const auto inside = [&box](int at) { return box.document()->characterAt(at).isLowSurrogate(); };
  while (cursor.movePosition(QTextCursor::NextCharacter)) {
    if (!inside(cursor.position())) positions.push_back(cursor.position());
  }
  return positions;
}

void Select(RichTextBox& box, int from, int to) {
  QTextCursor selection(box.document());
  selection.setPosition(from);
  selection.setPosition(to, QTextCursor::KeepAnchor);
  box.setTextCursor(selection);
}

void PutCursor(RichTextBox& box, int at) {
  QTextCursor cursor(box.document());
  cursor.setPosition(at);
  box.setTextCursor(cursor);
}

// What a failure shows: each paragraph's format and runs, each character
// that is not ASCII as its number.
std::string Shown(const RichText& text) {
  std::string out;
  for (const RichParagraph& p : text.paragraphs) {
    out += "\n  [" + std::to_string(static_cast<int>(p.align)) + " " + std::to_string(static_cast<int>(p.direction)) +
           " " + std::to_string(p.leftIndent) + " " + std::to_string(p.rightIndent) + " " +
           std::to_string(p.firstLineIndent) + " " + std::to_string(p.spaceBefore) + " " +
           std::to_string(p.spaceAfter) + " tabs";
    for (const Twips stop : p.tabStops) out += " " + std::to_string(stop);
    out += "]";
    for (const TextRun& run : p.runs) {
      out += " {" + run.format.fontName.toStdString() + " " + std::to_string(run.format.pointSize) +
             (run.format.bold ? " b" : "") + (run.format.italic ? " i" : "") + (run.format.underline ? " u" : "") +
             " " + run.format.color.name().toStdString() + " \"";
      for (const QChar c : run.text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
          out += static_cast<char>(c.unicode());
        } else {
          out += "<" + QString::number(c.unicode(), 16).toStdString() + ">";
        }
      }
      out += "\"}";
    }
  }
  return out;
}

// The box's content is exactly the model's, character, format and
// paragraph format alike.
::testing::AssertionResult Holds(const RichTextBox& box, const Model& model) {
  RichText held = box.Rich();
  held.Normalize();
  const RichText expected = RichOf(model);
  if (held == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the box holds " << Shown(held) << "\nexpected " << Shown(expected);
}

// Random texts a box may hold, brought in by code, from RTF or pasted as
// plain text, each then cut and pasted back, copied and pasted elsewhere,
// and moved by a drag: each time the box holds what the model of the
// operation says.
TEST(SelectionMovesTest, MovesCutsCopiesAndPastesCarryExactlyTheSelection) {
  App();
  constexpr int kTexts = 120;
  TextMaker maker(20240517);
  std::mt19937 random(7);
  const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (int n = 0; n < kTexts; ++n) {
    // A text a box may hold on this machine. Which scripts no installed font
    // holds, and so how many of a text's fonts fall back for them and what
    // each costs, depends on the machine's fonts: a text past that limit, or
    // past what a text may cost with them, is never in a box (every road in
    // refuses it), and another is made in its place.
    const auto heldHere = [](const RichText& text) {
      const std::error_code error = RichTextBox::CheckText(text);
      if (error == RichTextError::TooManyFallbackFonts) return false;
      if (error != RichTextError::TooCostly) return true;
      TextHeight height;
      for (const RichParagraph& p : text.paragraphs) height.Add(p);
      return height.fallbackFonts() == 0;
    };
    RichText made = maker.Make();
    while (!heldHere(made)) made = maker.Make();
    ASSERT_FALSE(RichTextBox::CheckText(made)) << Shown(made);
    RichTextBox box;
    box.resize(900, 400);
    box.show();
    QApplication::processEvents();
    switch (n % 3) {
      case 0: box.SetRich(made); break;
      case 1: {
        // A file of nothing a box holds (nothing at all, or only U+FFFC,
        // which a box leaves out) holds no text, and leaves the box empty.
        RichText held = made;
        HoldText(held);
        const bool nothing = held.paragraphs.size() == 1 && held.paragraphs.front().runs.empty() &&
                             !held.paragraphs.front().cell;
        ASSERT_EQ(box.TakeFileBytes(WriteRtf(made, 1252), 1252),
                  nothing ? std::error_code(RichTextError::NoText) : std::error_code())
            << Shown(made);
        break;
      }
      case 2: {
        auto data = std::make_unique<QMimeData>();
        data->setText(made.PlainText());
        testing_support::Paste(box, std::move(data));
        break;
      }
    }
    const Model held = ModelOf(box.Rich());
    for (const RichParagraph& p : box.Rich().paragraphs) {
      for (const TextRun& run : p.runs) ASSERT_TRUE(IsHeldText(run.text)) << Shown(box.Rich());
    }
    const std::vector<int> positions = CursorPositions(box);
    if (positions.size() < 2) continue;
    std::size_t i = pick(positions.size() - 1);
    std::size_t j = i + 1 + pick(positions.size() - 1 - i);
    const int from = positions[i];
    const int to = positions[j];
    SCOPED_TRACE("text " + std::to_string(n) + ": " + Shown(box.Rich()) + ", selected " + std::to_string(from) + " to " +
                 std::to_string(to));
    const Model selected = Selected(held, from, to);

    // Cut and pasted back.
    Select(box, from, to);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(Holds(box, Removed(held, from, to)));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Holds(box, held)) << "cut and pasted back";

    // Copied and pasted elsewhere.
    const int at = positions[pick(positions.size())];
    Select(box, from, to);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    PutCursor(box, at);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Holds(box, Inserted(held, at, selected))) << "copied and pasted at " << at;

    // Moved by a drag and a drop elsewhere.
    box.SetRich(RichOf(held));
    std::vector<int> outside;
    for (const int p : positions) {
      if (p < from || p > to) outside.push_back(p);
    }
    if (outside.empty()) continue;
    Select(box, from, to);  // which may scroll the box
    box.copy();  // the selection's data, made as for a drag
    const QMimeData* dragged = QGuiApplication::clipboard()->mimeData();
    int drop = outside[pick(outside.size())];
    QTextCursor there(box.document());
    there.setPosition(drop);
    const QPoint point = box.cursorRect(there).center();
    drop = box.cursorForPosition(point).position();
    if (box.document()->characterAt(drop).isLowSurrogate()) ++drop;  // after a pair, where the box drops
    if (drop >= from && drop <= to) continue;
    QDragEnterEvent enter(point, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QDropEvent dropped(point, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &dropped);
    ASSERT_EQ(dropped.dropAction(), Qt::MoveAction) << "moved to " << drop;
    SCOPED_TRACE("moved to " + std::to_string(drop));
    const int landing = drop > to ? drop - (to - from) : drop;
    EXPECT_TRUE(Holds(box, Inserted(Removed(held, from, to), landing, selected))) << "moved to " << drop;
  }
}

}  // namespace
