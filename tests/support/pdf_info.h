// What a PDF tells about itself, read with poppler's pdfinfo, pdffonts and
// pdftotext: for the PDFs the program writes, printed into a file or saved
// as the report's PDF alike.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <QRectF>
#include <QSizeF>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace testing_support {

inline QString ToolOutput(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF carries `title` and `creator`, and names every font it embeds by
// its subset's tagged name ("ABCDEF+LiberationSans").
inline ::testing::AssertionResult PdfDescribedAsOurs(const QString& pdf, const QString& title, const QString& creator) {
  const QString info = ToolOutput("pdfinfo", {pdf});
  const auto field = [&info](const char* name) {
    const QRegularExpressionMatch m = QRegularExpression(QString("^%1: +(.*)$").arg(name),
                                                         QRegularExpression::MultilineOption)
                                          .match(info);
    return m.hasMatch() ? m.captured(1) : QString();
  };
  if (field("Title") != title) return ::testing::AssertionFailure() << "Title: " << field("Title").toStdString();
  if (field("Creator") != creator) return ::testing::AssertionFailure() << "Creator: " << field("Creator").toStdString();
  const QStringList fonts = ToolOutput("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
  if (fonts.isEmpty()) return ::testing::AssertionFailure() << "no font";
  for (const QString& line : fonts) {
    if (!line.contains(QRegularExpression("^[A-Z]{6}\\+\\S+ "))) {
      return ::testing::AssertionFailure() << "a font without its subset tag: " << line.toStdString();
    }
  }
  return ::testing::AssertionSuccess();
}

// The words of a PDF page (1-based) where pdftotext finds them, in points
// from the page's top left corner, and the page's size.
struct PdfWords {
  QSizeF page;
  std::vector<std::pair<QRectF, QString>> words;
};
inline PdfWords PdfPageWords(const QString& pdf, int page) {
  const QString out =
      ToolOutput("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
  PdfWords words;
  const QRegularExpressionMatch size = QRegularExpression("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"").match(out);
  if (size.hasMatch()) words.page = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
  const QRegularExpression word(
      "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>");
  for (auto it = word.globalMatch(out); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words.words.emplace_back(QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                    QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                             m.captured(5));
  }
  return words;
}

// A page's text as pdftotext reads it, without the marks of direction it
// puts round text that runs right to left.
inline QString PdfPageText(const QString& pdf, int page) {
  return ToolOutput("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
      .remove(QRegularExpression(QString::fromUtf8("[\u200e\u200f\u202a-\u202e\u2066-\u2069]")));
}

// The size of every page, as pdfinfo gives it ("842 x 595 pts (A4)"), in
// page order; empty when the PDF cannot be read.
inline QStringList PdfPageSizes(const QString& pdf) {
  const QRegularExpressionMatch pages =
      QRegularExpression("^Pages: +(\\d+)$", QRegularExpression::MultilineOption).match(ToolOutput("pdfinfo", {pdf}));
  if (!pages.hasMatch()) return {};
  const QString info = ToolOutput("pdfinfo", {"-f", "1", "-l", pages.captured(1), pdf});
  QStringList sizes;
  const QRegularExpression size("^Page +\\d+ size: +(.*)$", QRegularExpression::MultilineOption);
  for (auto it = size.globalMatch(info); it.hasNext();) sizes << it.next().captured(1).trimmed();
  return sizes;
}

}  // namespace testing_support
