// Where a table's cells stand: a Word-like table (a long cell that wraps, a
// cell of two paragraphs, a cell that nearly fills its column, frames
// round every cell), the words of each cell where a text box shows them and
// where a PDF prints them, and the check that each cell's words lie inside
// its column, the row's cells side by side. Header-only.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "document/document.h"
#include "document/rich_text.h"
#include "document/rich_text_box.h"
#include "document/table_layout.h"
#include "document/twip_layout.h"
#include "support/pdf_info.h"

namespace testing_support {

// The body of a Word-like RTF table (Arial 11), a table of links: a heading
// row, a row whose description wraps over lines, a row whose description
// is two paragraphs, a row whose name nearly fills its column; every cell
// framed; a paragraph before and after it. `cellx`: the right edges of its
// four columns, from the margin (the row begins 108 twips left of it).
inline std::string WordTableRtf(const std::vector<int>& cellx = {1800, 6000, 7800, 9360}) {
  const std::string frame =
      "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 ";
  std::string row = "\\trowd\\trgaph108\\trleft-108";
  for (const int edge : cellx) row += frame + "\\cellx" + std::to_string(edge);
  row += "\n";
  const auto cells = [&](const std::vector<std::string>& texts) {
    std::string out = row;
    for (const std::string& t : texts) out += "\\pard\\intbl\\ql " + t + "\\cell\n";
    return out + "\\pard\\intbl " + row + "\\row\n";
  };
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
         "\\pard\\f0\\fs22 Links measured on Monday.\\par\n" +
         cells({"Link", "Description", "Loss %", "Delay ms"}) +
         cells({"WAN1", "Leased line between the head office and the data centre, backed up by a second carrier "
                       "over the weekends and on public holidays",
                "64", "12.5"}) +
         cells({"WAN2", "First paragraph of the cell.\\par Second paragraph of the cell.", "0.5", "3"}) +
         // Seven W nearly fill the first column's 1692 twips in Arial 11 (at the first edge 1800).
         cells({"WWWWWWW", "Nearly", "7", "8"}) +
         "\\pard After the table.\\par\n}";
}

// A cell of a table: its row and column, its text (its paragraphs joined by
// spaces), and where its text may stand, in inches from the text's left
// edge.
struct ExpectedCell {
  int row = 0;
  int column = 0;
  QString text;
  double left = 0;
  double right = 0;
};

// `inTheBox`: where a box shows them, whose fonts draw at whole pixels, a
// little wider or narrower than on paper: a cell's text may take the gap on
// its right (so that its lines break where the page breaks them).
inline std::vector<ExpectedCell> ExpectedCells(const doc::RichText& text, bool inTheBox = false) {
  std::vector<ExpectedCell> cells;
  for (const doc::RichParagraph& p : text.paragraphs) {
    if (!p.cell) continue;
    if (cells.empty() || cells.back().row != p.cell->row || cells.back().column != p.cell->column) {
      cells.push_back({p.cell->row, p.cell->column, QString(),
                       (p.cell->left + p.cell->gap) / static_cast<double>(doc::kTwipsPerInch),
                       (p.cell->right - (inTheBox ? 0 : p.cell->gap)) / static_cast<double>(doc::kTwipsPerInch)});
    } else {
      cells.back().text += QLatin1Char(' ');
    }
    cells.back().text += p.PlainText();
  }
  return cells;
}

// The text's cells where its tables are laid out in `width` twips
// (PlaceTable): on paper, or in a box (see ExpectedCells).
inline std::vector<ExpectedCell> PlacedCells(const doc::RichText& text, doc::Twips width,
                                             doc::TableRoom room = doc::TableRoom::Page) {
  doc::RichText placed = text;
  std::vector<doc::RichParagraph>& ps = placed.paragraphs;
  for (std::size_t i = 0; i < ps.size();) {
    if (!ps[i].cell) {
      ++i;
      continue;
    }
    const std::size_t end = doc::TableEnd(ps, i);
    const doc::PlacedTable table = doc::PlaceTable(std::span(ps).subspan(i, end - i), width, room);
    std::size_t row = 0;
    for (std::size_t k = i; k < end; ++k) {
      if (k > i && ps[k].cell->row != ps[k - 1].cell->row) ++row;
      ps[k].cell = table.rows[row][static_cast<std::size_t>(ps[k].cell->column)];
    }
    i = end;
  }
  return ExpectedCells(placed, room == doc::TableRoom::Box);
}

// A word as shown or printed: its text, its left and right in inches from
// the text's left edge, and its line's top in inches (from anywhere).
struct PlacedWord {
  QString text;
  double left = 0;
  double right = 0;
  double top = 0;
};

// Calls `each(start, end)` for every word of the text (a stretch without white space).
template <typename Each>
void ForEachWord(const QString& text, Each each) {
  for (int i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      ++i;
      continue;
    }
    int end = i;
    while (end < text.size() && !text[end].isSpace()) ++end;
    each(i, end);
    i = end;
  }
}

// How tall the texts printed on a page stand: from the top of the highest
// to the bottom of the lowest (0 where none is printed).
inline doc::Twips PrintedTextHeight(const doc::Page& page) {
  doc::Twips top = std::numeric_limits<doc::Twips>::max();
  doc::Twips bottom = std::numeric_limits<doc::Twips>::min();
  for (const doc::Item& item : page.items) {
    if (const auto* t = std::get_if<doc::TextItem>(&item)) {
      top = std::min(top, t->box.top());
      bottom = std::max(bottom, t->box.bottom());
    }
  }
  return bottom < top ? 0 : bottom - top;
}

// Shows the box, lays it out and hands each paragraph of its tables' cells
// to `each` with its cell's (row, column), rows counted over the box's
// tables in order.
template <typename Each>
void ForEachBoxCellBlock(doc::RichTextBox& box, Each each) {
  box.window()->show();
  box.show();
  QApplication::processEvents();
  QTextDocument& document = *box.document();
  document.documentLayout()->documentSize();
  int rowsBefore = 0;
  const QTextTable* current = nullptr;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextTable* table = QTextCursor(block).currentTable();
    if (!table) continue;
    if (table != current) {
      if (current) rowsBefore += current->rows();
      current = table;
    }
    const QTextTableCell cell = table->cellAt(block.position());
    each(block, std::pair<int, int>(rowsBefore + cell.row(), cell.column()));
  }
}

// The words of each cell of the box's tables, as its layout places them,
// keyed by (row, column) counted over the box's tables in order.
inline std::map<std::pair<int, int>, std::vector<PlacedWord>> BoxCellWords(doc::RichTextBox& box) {
  std::map<std::pair<int, int>, std::vector<PlacedWord>> words;
  ForEachBoxCellBlock(box, [&](const QTextBlock& block, std::pair<int, int> key) {
    const double dpi = box.logicalDpiX();
    const double dpiY = box.logicalDpiY();
    const double scrolled = box.horizontalScrollBar()->value();
    const double margin = box.document()->documentMargin();
    const QString text = block.text();
    ForEachWord(text, [&](int i, int end) {
      QTextCursor at(block);
      at.setPosition(block.position() + i);
      const QRect start = box.cursorRect(at);
      at.setPosition(block.position() + end);
      const QRect stop = box.cursorRect(at);
      const auto inches = [&](int x) { return (x + scrolled - margin) / dpi; };
      words[key].push_back({text.mid(i, end - i), inches(start.left()), inches(stop.left()), start.top() / dpiY});
    });
  });
  return words;
}

// The lines of each cell of the box's tables as its layout breaks them,
// each line's text with its white space simplified, keyed by (row,
// column) counted over the box's tables in order.
inline std::map<std::pair<int, int>, QStringList> BoxCellLines(doc::RichTextBox& box) {
  std::map<std::pair<int, int>, QStringList> lines;
  ForEachBoxCellBlock(box, [&](const QTextBlock& block, std::pair<int, int> key) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QString text = block.text().mid(line.textStart(), line.textLength()).simplified();
      if (!text.isEmpty()) lines[key] << text;
    }
  });
  return lines;
}

// Each cell's words (as GivenToCells gives them) in lines: those of one
// line (their tops within a point) joined by spaces.
inline std::map<std::pair<int, int>, QStringList> LinesOf(
    const std::map<std::pair<int, int>, std::vector<PlacedWord>>& words) {
  std::map<std::pair<int, int>, QStringList> lines;
  for (const auto& [key, placed] : words) {
    double top = -1e9;
    for (const PlacedWord& w : placed) {
      QStringList& cell = lines[key];
      if (cell.isEmpty() || std::abs(w.top - top) > 1.0 / 72) {
        cell << w.text;
        top = w.top;
      } else {
        cell.back() += QLatin1Char(' ') + w.text;
      }
    }
  }
  return lines;
}

// Words placed on a page given to the cells whose columns hold their
// middles, row by row: a row from the top of its first cell's first word
// (or the first piece of it, where it is broken) to the next row's, the
// last one to the top of the first word `after` below it. Words of a row
// outside every column are kept under column -1.
inline std::map<std::pair<int, int>, std::vector<PlacedWord>> GivenToCells(std::vector<PlacedWord> all,
                                                                           const std::vector<ExpectedCell>& cells,
                                                                           const QString& after) {
  constexpr double kLevel = 1.0 / 144;
  std::sort(all.begin(), all.end(), [](const PlacedWord& a, const PlacedWord& b) {
    return std::abs(a.top - b.top) > kLevel ? a.top < b.top : a.left < b.left;
  });
  std::vector<std::pair<int, double>> tops;
  double below = -1e9;
  for (const ExpectedCell& cell : cells) {
    if (cell.column != 0) continue;
    const QString first = cell.text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    for (const PlacedWord& w : all) {
      if (!w.text.isEmpty() && first.startsWith(w.text) && w.top > below + kLevel) {
        tops.emplace_back(cell.row, w.top);
        below = w.top;
        break;
      }
    }
  }
  double end = 1e9;
  for (const PlacedWord& w : all) {
    if (w.text == after && w.top > below + kLevel) {
      end = w.top;
      break;
    }
  }
  std::map<std::pair<int, int>, std::vector<PlacedWord>> words;
  for (std::size_t r = 0; r < tops.size(); ++r) {
    const double top = tops[r].second - kLevel;
    const double bottom = (r + 1 < tops.size() ? tops[r + 1].second : end) - kLevel;
    for (const PlacedWord& w : all) {
      if (w.top < top || w.top >= bottom) continue;
      int column = -1;
      const double middle = (w.left + w.right) / 2;
      for (const ExpectedCell& cell : cells) {
        if (cell.row == tops[r].first && middle >= cell.left && middle <= cell.right) column = cell.column;
      }
      words[{tops[r].first, column}].push_back(w);
    }
  }
  return words;
}

// The words of a page of a PDF (pdftotext), in inches from the text's left
// edge, `textLeft` inches from the page's.
inline std::vector<PlacedWord> PdfWordsPlaced(const QString& pdf, int page, double textLeft) {
  std::vector<PlacedWord> all;
  for (const auto& [rect, text] : PdfPageWords(pdf, page).words) {
    all.push_back({text, rect.left() / 72 - textLeft, rect.right() / 72 - textLeft, rect.top() / 72});
  }
  return all;
}

// The words of a page of the document as the preview draws them (each
// text item a word or more, each word where the item's font puts it at the
// item's scale), in inches from the text's left edge.
inline std::vector<PlacedWord> PreviewWordsPlaced(const doc::Document& doc, int page) {
  const double textLeft = doc.settings().marginLeft / static_cast<double>(doc::kTwipsPerInch);
  std::vector<PlacedWord> all;
  for (const doc::Item& item : doc.page(page).items) {
    const auto* t = std::get_if<doc::TextItem>(&item);
    if (!t || t->text.trimmed().isEmpty()) continue;
    // A justified line's spacing too, in the font's units at its size.
    QFont font = doc::TwipFont(t->format);
    if (t->wordSpacing != 0) font.setWordSpacing(t->wordSpacing / t->scale);
    const QFontMetricsF metrics(font);
    const QString& text = t->text;
    ForEachWord(text, [&](int i, int end) {
      // (Drawn at its scale: a line shrunk to the page, letters to a narrowed cell.)
      const double left = t->box.left() + metrics.horizontalAdvance(text.left(i)) * t->scale;
      const double right = t->box.left() + metrics.horizontalAdvance(text.left(end)) * t->scale;
      all.push_back({text.mid(i, end - i), left / doc::kTwipsPerInch - textLeft,
                     right / doc::kTwipsPerInch - textLeft,
                     t->box.top() / static_cast<double>(doc::kTwipsPerInch)});
    });
  }
  return all;
}

inline std::string DescribedWords(const std::vector<PlacedWord>& words) {
  std::string out;
  for (const PlacedWord& w : words) {
    out += w.text.toStdString() + "@" + std::to_string(w.left * 72).substr(0, 6) + ".." +
           std::to_string(w.right * 72).substr(0, 6) + "pt/" + std::to_string(w.top * 72).substr(0, 6) + " ";
  }
  return out;
}

// Where the cells' words stand, in the box, the preview or a PDF: each
// cell's words, in reading order, are its text, every one inside its
// column (within half a point); the row's cells side by side, their first
// lines level (within a point); no word of a row outside its columns.
// `wrapped`: the cells whose text must take more than one line.
// `wordsBroken`: a word wider than its column may be broken in it (its
// letters, in order, are then the cell's).
inline ::testing::AssertionResult CellsInTheirColumns(
    const std::map<std::pair<int, int>, std::vector<PlacedWord>>& words, const std::vector<ExpectedCell>& cells,
    const std::vector<std::pair<int, int>>& wrapped, bool wordsBroken = false) {
  constexpr double kHalfPoint = 0.5 / 72;
  constexpr double kPoint = 1.0 / 72;
  std::map<int, double> rowTops;
  for (const ExpectedCell& cell : cells) {
    const auto found = words.find({cell.row, cell.column});
    const std::vector<PlacedWord> none;
    const std::vector<PlacedWord>& placed = found == words.end() ? none : found->second;
    QStringList texts;
    for (const PlacedWord& w : placed) texts << w.text;
    const QString expected = cell.text.simplified();
    const bool same = wordsBroken ? texts.join(QString()) == QString(expected).remove(QLatin1Char(' '))
                                  : texts.join(QLatin1Char(' ')) == expected;
    if (!same) {
      return ::testing::AssertionFailure() << "cell " << cell.row << "," << cell.column << " reads \""
                                           << texts.join(' ').toStdString() << "\", not \"" << expected.toStdString()
                                           << "\": " << DescribedWords(placed);
    }
    for (const PlacedWord& w : placed) {
      if (w.left < cell.left - kHalfPoint || w.right > cell.right + kHalfPoint) {
        return ::testing::AssertionFailure()
               << "\"" << w.text.toStdString() << "\" of cell " << cell.row << "," << cell.column << " stands at "
               << w.left * 72 << ".." << w.right * 72 << "pt, outside its column " << cell.left * 72 << ".."
               << cell.right * 72 << "pt";
      }
    }
    if (placed.empty()) continue;
    const double top = placed.front().top;
    const auto [row, first] = rowTops.emplace(cell.row, top);
    if (!first && std::abs(row->second - top) > kPoint) {
      return ::testing::AssertionFailure() << "cell " << cell.row << "," << cell.column << " begins at "
                                           << top * 72 << "pt, not beside its row at " << row->second * 72 << "pt";
    }
    std::vector<double> lines;
    for (const PlacedWord& w : placed) {
      if (lines.empty() || std::abs(lines.back() - w.top) > kPoint) lines.push_back(w.top);
    }
    const bool wraps = std::find(wrapped.begin(), wrapped.end(), std::pair(cell.row, cell.column)) != wrapped.end();
    if (wraps && lines.size() < 2) {
      return ::testing::AssertionFailure() << "cell " << cell.row << "," << cell.column << " is not wrapped: "
                                           << DescribedWords(placed);
    }
  }
  for (const auto& [key, placed] : words) {
    if (key.second < 0 && !placed.empty()) {
      return ::testing::AssertionFailure() << "words of row " << key.first
                                           << " outside its columns: " << DescribedWords(placed);
    }
  }
  return ::testing::AssertionSuccess();
}

// Each cell's first word begins where the box shows it, within a point.
inline ::testing::AssertionResult CellsBeginAsInTheBox(
    const std::map<std::pair<int, int>, std::vector<PlacedWord>>& box,
    const std::map<std::pair<int, int>, std::vector<PlacedWord>>& printed) {
  for (const auto& [key, shown] : box) {
    const auto found = printed.find(key);
    if (shown.empty()) continue;
    if (found == printed.end() || found->second.empty()) {
      return ::testing::AssertionFailure() << "cell " << key.first << "," << key.second << " is not printed";
    }
    if (std::abs(found->second.front().left - shown.front().left) > 1.0 / 72) {
      return ::testing::AssertionFailure() << "cell " << key.first << "," << key.second << " begins at "
                                           << found->second.front().left * 72 << "pt, in the box at "
                                           << shown.front().left * 72 << "pt";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
