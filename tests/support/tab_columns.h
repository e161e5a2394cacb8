// Lines of text where a text box shows them and where the printed page
// prints them (the page the preview draws, and the PDF): each line's
// columns set by tabs, from the line's beginning or from the text's left
// edge (indents included), and the room laid between it and the line
// above (a paragraph's spacing), in inches: for the tests that hold the
// printed page to the box. Header-only.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "document/render.h"
#include "document/rich_text_box.h"
#include "support/pdf_info.h"
#include "support/temp_dir.h"

namespace testing_support {

inline constexpr double kPointInches = 1.0 / 72;
inline constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// Where a line's columns are measured from: the line's beginning (where
// its first letter stands), or the text's left edge (where a line of a
// paragraph without indents begins).
enum class From { LineStart, TextEdge };

// A column of a line: where it begins, in inches, its first word and how
// many words it has (a column without text is left out).
struct Column {
  QString word;
  double inches = 0;
  qsizetype words = 1;
};

// A line: its columns, and the room between the bottom of the line above
// and its top, in inches: what a paragraph's spacing lays between them
// (none within a paragraph); unknown for the first line, and where the
// line above holds no text. The box's lines are measured as its layout
// makes them; a printed line's top and bottom are its font's ascent above
// and descent below its baseline (the printed layout's line is as high).
struct ColumnLine {
  std::vector<Column> columns;
  double above = kUnknown;
};

// The column that begins at `i` of a paragraph's text, at `inches`.
inline Column ColumnAt(const QString& text, qsizetype i, double inches) {
  qsizetype end = i;
  while (end < text.size() && text[end] != QLatin1Char('\t') && text[end] != QChar::LineSeparator) ++end;
  const QStringList words = text.mid(i, end - i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return {words.value(0), inches, words.size()};
}

// The box, shown, as a person sees it: for each line that holds text,
// where its columns' first letters stand (the cursor before each, as the
// box's layout places them), and the room above it.
inline std::vector<ColumnLine> BoxColumns(doc::RichTextBox& box, From from = From::LineStart) {
  box.window()->show();
  box.show();
  QApplication::processEvents();
  QTextDocument& document = *box.document();
  document.documentLayout()->documentSize();  // lays the whole text out
  std::vector<ColumnLine> lines;
  const double dpi = box.logicalDpiX();
  const double dpiY = box.logicalDpiY();
  double bottom = kUnknown;  // of the line above, when it holds text
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    const QTextLayout& layout = *block.layout();
    if (layout.lineCount() == 0) {
      ADD_FAILURE() << "the box laid out no line of \"" << text.toStdString() << "\"";
      return {};
    }
    for (int l = 0; l < layout.lineCount(); ++l) {
      const QTextLine tl = layout.lineAt(l);
      const qsizetype start = tl.textStart();
      const qsizetype end = start + tl.textLength();
      // In the document's pixels from the text's left edge.
      const auto x = [&](qsizetype i) {
        return layout.position().x() + tl.cursorToX(static_cast<int>(i)) - document.documentMargin();
      };
      const double origin = from == From::LineStart ? x(start) : 0;
      const double top = layout.position().y() + tl.y();
      ColumnLine line;
      line.above = (top - bottom) / dpiY;
      for (qsizetype i = start; i < end; ++i) {
        const bool begins = i == start || text[i - 1] == QLatin1Char('\t');
        if (begins && text[i] != QLatin1Char('\t') && text[i] != QChar::LineSeparator && !text[i].isSpace()) {
          line.columns.push_back(ColumnAt(text, i, (x(i) - origin) / dpi));
        }
      }
      if (line.columns.empty()) {
        bottom = kUnknown;
        continue;
      }
      bottom = top + tl.height();
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// The words of a PDF page as pdftotext finds them, in lines down the page.
// For each of the box's lines, the next line of the page that begins with
// its first word: where each of its columns begins (the column's first
// word; the columns' words follow each other from left to right), from the
// line's first word or from the text's left edge, `textLeft` inches from
// the page's, and the room above it (from the line above's bottom to its
// top, as its first words have them) where the box's is known. Lines of
// the page that are none of the box's (a heading, a header) are passed.
inline std::vector<ColumnLine> PdfColumns(const QString& pdf, int page, const std::vector<ColumnLine>& box,
                                          From from = From::LineStart, double textLeft = 0) {
  std::vector<std::pair<QRectF, QString>> words = PdfPageWords(pdf, page).words;
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first.top() < b.first.top(); });
  std::vector<std::vector<std::pair<QRectF, QString>>> rows;
  for (const auto& word : words) {
    if (rows.empty() || word.first.top() - rows.back().front().first.top() > 2) rows.emplace_back();
    rows.back().push_back(word);
  }
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
  }
  std::vector<ColumnLine> lines;
  std::size_t r = 0;
  double bottom = kUnknown;
  for (const ColumnLine& wanted : box) {
    while (r < rows.size() && rows[r].front().second != wanted.columns.front().word) ++r;
    if (r == rows.size()) break;
    const auto& row = rows[r++];
    const double origin = from == From::LineStart ? row.front().first.left() / 72 : textLeft;
    ColumnLine line;
    if (!std::isnan(wanted.above)) line.above = (row.front().first.top() - bottom) / 72;
    bottom = row.front().first.bottom();
    std::size_t at = 0;
    for (std::size_t k = 0; k < wanted.columns.size() && at < row.size(); ++k) {
      line.columns.push_back({row[at].second, row[at].first.left() / 72 - origin});
      at += static_cast<std::size_t>(wanted.columns[k].words);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The widest gap a space between two words of `text` leaves between their
// ink in the font: the spaces' advance, with the side bearings of the
// letters beside them (in the font's units).
inline double WidestSpace(const QString& text, const QFontMetricsF& metrics) {
  double widest = 0;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] != QLatin1Char(' ') || text[i - 1].isSpace()) continue;
    qsizetype j = i;
    while (j < text.size() && text[j] == QLatin1Char(' ')) ++j;
    if (j == text.size() || text[j].isSpace()) continue;
    widest = std::max(widest, metrics.rightBearing(text[i - 1]) +
                                  static_cast<double>(j - i) * metrics.horizontalAdvance(QLatin1Char(' ')) +
                                  metrics.leftBearing(text[j]));
  }
  return widest;
}

// Page 1 of the document as the preview draws it, at 288 dots to the inch.
// In each line's band, a run of ink after a gap wider than a space between
// its words leaves (6 points, or the widest such gap in the line's font
// and a point more: a digit may stand well inside its advance) is a
// column; it begins where its first
// letter's ink begins less that letter's left side bearing, as `box` names
// the letter. A line's top is its first letter's ink top less the font's
// ascent above the letter's (so lines are best begun with capitals flat on
// top), its bottom the font's height below that.
inline std::vector<ColumnLine> PreviewColumns(const doc::Document& doc, const std::vector<ColumnLine>& box,
                                              From from = From::LineStart) {
  using doc::kTwipsPerInch;
  constexpr double kDpi = 288;
  constexpr double kScale = kDpi / kTwipsPerInch;
  QImage page(static_cast<int>(doc.pageWidth() * kScale), static_cast<int>(doc.pageHeight() * kScale),
              QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    painter.scale(kScale, kScale);
    doc::RenderPage(doc, 1, painter);
  }
  const auto inked = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 160; };
  // The lines' bands, formats and texts, in the order printed.
  struct Band {
    QRect rect;
    doc::CharFormat format;
    QStringList texts;
  };
  std::vector<Band> bands;
  for (const doc::Item& item : doc.page(1).items) {
    const auto* t = std::get_if<doc::TextItem>(&item);
    if (!t || t->text.trimmed().isEmpty()) continue;
    if (bands.empty() || bands.back().rect.top() != t->box.top()) bands.push_back({QRect(), t->format, {}});
    bands.back().rect |= t->box;
    bands.back().texts << t->text;
  }
  std::vector<ColumnLine> lines;
  double bottom = kUnknown;
  for (std::size_t l = 0; l < bands.size(); ++l) {
    const QRect band = bands[l].rect;
    const int top = static_cast<int>(band.top() * kScale);
    const int end = static_cast<int>(band.bottom() * kScale);
    std::vector<bool> ink(static_cast<std::size_t>(page.width()), false);
    for (int y = top; y < end; ++y) {
      for (int x = 0; x < page.width(); ++x) {
        if (inked(x, y)) ink[static_cast<std::size_t>(x)] = true;
      }
    }
    const QFontMetricsF metrics(doc::TwipFont(bands[l].format));
    double widestSpace = 0;
    for (const QString& text : bands[l].texts) widestSpace = std::max(widestSpace, WidestSpace(text, metrics));
    const double columnGap = std::max(6.0, widestSpace * 72 / kTwipsPerInch + 1) * kDpi / 72;
    const auto wanted = [&](std::size_t k) {
      return l < box.size() && k < box[l].columns.size() ? box[l].columns[k].word : QStringLiteral("?");
    };
    ColumnLine line;
    int blank = page.width();
    int firstInk = -1;
    for (int x = 0; x < page.width(); ++x) {
      if (!ink[static_cast<std::size_t>(x)]) {
        ++blank;
        continue;
      }
      if (blank > columnGap) {
        const QString word = wanted(line.columns.size());
        const double bearing = metrics.leftBearing(word.front()) * kScale;
        line.columns.push_back({word, (x - bearing) / kDpi});
        if (firstInk < 0) firstInk = x;
      }
      blank = 0;
    }
    if (line.columns.empty()) continue;
    // The first letter's ink top, within the first half of its advance.
    const QChar letter = wanted(0).front();
    const int letterEnd = firstInk + std::max(1, static_cast<int>(metrics.horizontalAdvance(letter) * kScale / 2));
    int inkTop = end;
    for (int y = top; y < end && inkTop == end; ++y) {
      for (int x = firstInk; x < letterEnd; ++x) {
        if (inked(x, y)) {
          inkTop = y;
          break;
        }
      }
    }
    const double letterAscent = -metrics.boundingRect(letter).top();
    const double lineTop = inkTop / kDpi - (metrics.ascent() - letterAscent) / kTwipsPerInch;
    if (l < box.size() && !std::isnan(box[l].above)) line.above = lineTop - bottom;
    bottom = lineTop + (metrics.ascent() + metrics.descent()) / kTwipsPerInch;
    const double origin = from == From::LineStart ? line.columns.front().inches
                                                  : static_cast<double>(doc.settings().marginLeft) / kTwipsPerInch;
    for (Column& c : line.columns) c.inches -= origin;
    lines.push_back(std::move(line));
  }
  return lines;
}

inline std::string Described(const std::vector<ColumnLine>& lines) {
  std::string out;
  for (const ColumnLine& line : lines) {
    if (!std::isnan(line.above)) out += "[" + std::to_string(line.above * 72).substr(0, 6) + "pt above] ";
    for (const Column& c : line.columns) {
      out += c.word.toStdString() + "@" + std::to_string(c.inches * 72).substr(0, 6) + "pt ";
    }
    out += "| ";
  }
  return out;
}

// Each line's columns begin where the box's do, and as much room lies
// above it as above the box's where that is known, within a point.
inline ::testing::AssertionResult SameColumns(const std::vector<ColumnLine>& box,
                                              const std::vector<ColumnLine>& printed) {
  bool same = box.size() == printed.size();
  for (std::size_t l = 0; same && l < box.size(); ++l) {
    same = box[l].columns.size() == printed[l].columns.size() &&
           (std::isnan(box[l].above) || std::abs(box[l].above - printed[l].above) <= kPointInches);
    for (std::size_t k = 0; same && k < box[l].columns.size(); ++k) {
      const Column& a = box[l].columns[k];
      const Column& b = printed[l].columns[k];
      same = a.word == b.word && std::abs(a.inches - b.inches) <= kPointInches;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "box: " << Described(box) << "\nprinted: " << Described(printed);
}

// Each column begins at the same place in every line.
inline ::testing::AssertionResult Aligned(const std::vector<ColumnLine>& lines) {
  for (const ColumnLine& line : lines) {
    bool same = line.columns.size() == lines.front().columns.size();
    for (std::size_t k = 0; same && k < line.columns.size(); ++k) {
      same = std::abs(line.columns[k].inches - lines.front().columns[k].inches) <= 0.01 * kPointInches;
    }
    if (!same) return ::testing::AssertionFailure() << Described(lines);
  }
  return ::testing::AssertionSuccess();
}

// The text as the printed report prints a preface.
inline void PrintInto(doc::Document& doc, const doc::RichText& text) {
  doc.StartDoc();
  doc.SetCurrentY(doc.settings().marginTop + 720);
  doc.PrintRichText(text);
  doc.EndDoc();
}

// A text's lines as the box shows them and as the preview and the PDF
// print them, their columns from `from`.
struct ColumnsShownAndPrinted {
  std::vector<ColumnLine> box;
  std::vector<ColumnLine> preview;
  std::vector<ColumnLine> pdf;
};

// The box's text, shown 1000 by 600 pixels and printed as a preface.
inline ColumnsShownAndPrinted ShownAndPrinted(doc::RichTextBox& box, From from = From::LineStart) {
  box.resize(1000, 600);
  ColumnsShownAndPrinted out;
  out.box = BoxColumns(box, from);
  if (out.box.empty()) return out;
  doc::Document doc;
  PrintInto(doc, box.Rich());
  out.preview = PreviewColumns(doc, out.box, from);
  const TempDir dir;
  const QString pdf = QString::fromStdString((dir.path() / "columns.pdf").string());
  if (doc::WritePdf(doc, pdf.toStdString(), {"Lumivar", "Columns"}) != platform::WriteResult::Written) {
    ADD_FAILURE() << "no PDF written";
    return out;
  }
  const double textLeft = static_cast<double>(doc.settings().marginLeft) / doc::kTwipsPerInch;
  out.pdf = PdfColumns(pdf, 1, out.box, from, textLeft);
  return out;
}

// The box's lines stand in the preview and in the PDF where the box shows
// them: their columns, from `from`, and the room between them.
inline void ExpectPrintedAsInTheBox(doc::RichTextBox& box, From from = From::LineStart) {
  const ColumnsShownAndPrinted lines = ShownAndPrinted(box, from);
  ASSERT_FALSE(lines.box.empty());
  EXPECT_TRUE(SameColumns(lines.box, lines.preview)) << "the preview";
  EXPECT_TRUE(SameColumns(lines.box, lines.pdf)) << "the PDF";
}

}  // namespace testing_support
