// Columns of text set by tabs, where a text box shows them and where a PDF
// prints them, in inches from the line's beginning: for the tests that
// hold the printed page to the box. Header-only.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/document/rich_text_box.h"
#include "support/pdf_info.h"

namespace testing_support {

inline constexpr double kPointInches = 1.0 / 72;

// A column of a line: where it begins, in inches from the line's beginning,
// its first word and how many words it has (a column without text is left
// out).
struct Column {
  QString word;
  double inches = 0;
  qsizetype words = 1;
};
using ColumnLine = std::vector<Column>;

// The column that begins at `i` of a paragraph's text, at `inches`.
inline Column ColumnAt(const QString& text, qsizetype i, double inches) {
  qsizetype end = i;
  while (end < text.size() && text[end] != QLatin1Char('\t')) ++end;
  const QStringList words = text.mid(i, end - i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return {words.value(0), inches, words.size()};
}

// The box, shown, as a person sees it: for each paragraph that holds text,
// where its columns' first letters stand (the cursor before each, from the
// cursor at the line's beginning, as the box's layout places them).
inline std::vector<ColumnLine> BoxColumns(platform::doc::RichTextBox& box) {
  box.window()->show();
  box.show();
  QApplication::processEvents();
  box.document()->documentLayout()->documentSize();  // lays the whole text out
  std::vector<ColumnLine> lines;
  const double dpi = box.logicalDpiX();
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.trimmed().isEmpty()) continue;
    if (block.layout()->lineCount() == 0) {
      ADD_FAILURE() << "the box laid out no line of \"" << text.toStdString() << "\"";
      return {};
    }
    const auto x = [&](qsizetype i) {
      const int at = static_cast<int>(i);
      return block.layout()->lineForTextPosition(at).cursorToX(at);
    };
    ColumnLine line;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if ((i == 0 || text[i - 1] == QLatin1Char('\t')) && text[i] != QLatin1Char('\t')) {
        line.push_back(ColumnAt(text, i, (x(i) - x(0)) / dpi));
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The words of a PDF page as pdftotext finds them, in lines down the page.
// For each of the box's lines, the next line of the page that begins with
// its first word: where each of its columns begins (the column's first
// word; the columns' words follow each other from left to right). Lines
// of the page that are none of the box's (a heading, a header) are passed.
inline std::vector<ColumnLine> PdfColumns(const QString& pdf, int page, const std::vector<ColumnLine>& box) {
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
  for (const ColumnLine& wanted : box) {
    while (r < rows.size() && rows[r].front().second != wanted.front().word) ++r;
    if (r == rows.size()) break;
    const auto& row = rows[r++];
    ColumnLine line;
    std::size_t at = 0;
    for (std::size_t k = 0; k < wanted.size() && at < row.size(); ++k) {
      line.push_back({row[at].second, (row[at].first.left() - row.front().first.left()) / 72});
      at += static_cast<std::size_t>(wanted[k].words);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

inline std::string Described(const std::vector<ColumnLine>& lines) {
  std::string out;
  for (const ColumnLine& line : lines) {
    for (const Column& c : line) out += c.word.toStdString() + "@" + std::to_string(c.inches * 72).substr(0, 6) + "pt ";
    out += "| ";
  }
  return out;
}

// Each line's columns begin where the box's do, within a point.
inline ::testing::AssertionResult SameColumns(const std::vector<ColumnLine>& box,
                                              const std::vector<ColumnLine>& printed) {
  bool same = box.size() == printed.size();
  for (std::size_t l = 0; same && l < box.size(); ++l) {
    same = box[l].size() == printed[l].size();
    for (std::size_t k = 0; same && k < box[l].size(); ++k) {
      same = box[l][k].word == printed[l][k].word && std::abs(box[l][k].inches - printed[l][k].inches) <= kPointInches;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "box: " << Described(box) << "\nprinted: " << Described(printed);
}

// Each column begins at the same place in every line.
inline ::testing::AssertionResult Aligned(const std::vector<ColumnLine>& lines) {
  for (const ColumnLine& line : lines) {
    bool same = line.size() == lines.front().size();
    for (std::size_t k = 0; same && k < line.size(); ++k) {
      same = std::abs(line[k].inches - lines.front()[k].inches) <= 0.01 * kPointInches;
    }
    if (!same) return ::testing::AssertionFailure() << Described(lines);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
