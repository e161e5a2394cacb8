// What a PDF tells about itself, read with poppler's pdfinfo and pdffonts:
// for the PDFs the program writes, printed into a file or saved as the
// report's PDF alike.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

}  // namespace testing_support
