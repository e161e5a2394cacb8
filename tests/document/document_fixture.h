// Shared by the document tests: the application object, a sample
// document shaped like a printed report (cover and contents built last and
// moved to the front, headings with outline tags, pictures, a table, rich
// text, Japanese text, headers and footers as overlays), a paragraph's
// margins and a text box saved and read back.
#pragma once

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <system_error>

#include "document/document.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "settings/locale_fonts.h"
#include "support/temp_dir.h"

namespace document_fixture {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "document_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's input devices must not outlive it at exit.
  static QApplication* app = new QApplication(argc, argv);
  settings::InstallFontSubstitutions();
  return *app;
}

inline const QString kJapanese = QString::fromUtf8("用語集: 平均使用率は回線の用量を示します。");

// The smallest rectangle holding every pixel of the image darker than light
// grey (null when there is none).
inline QRect InkBounds(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 192) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// The text of a page is printed whole: every line box lies in the text area,
// and the ink of the page's image (drawn at `pixelsPerTwip`) lies within the
// boxes, drawn at the lines' size (at least half their height) and reaching
// the lowest baseline (not cut off or drawn above its line).
inline ::testing::AssertionResult PrintedWhole(const doc::Page& page, const QRect& textArea,
                                               const QImage& image, double pixelsPerTwip) {
  QRect boxes;
  int baseline = 0;
  for (const doc::Item& item : page.items) {
    if (const auto* t = std::get_if<doc::TextItem>(&item)) {
      boxes |= t->box;
      baseline = std::max(baseline, t->baseline);
    }
  }
  if (boxes.isNull()) return ::testing::AssertionFailure() << "no text on page " << page.number;
  const auto px = [pixelsPerTwip](int twips) { return twips * pixelsPerTwip; };
  const QRect ink = InkBounds(image);
  if (ink.isNull()) return ::testing::AssertionFailure() << "nothing drawn on page " << page.number;
  const bool inArea = textArea.contains(boxes);
  // Two pixels either way: the edges of glyphs are drawn half-tone.
  const bool inkWhole = ink.top() >= px(boxes.top()) - 2 && ink.bottom() <= px(boxes.bottom()) + 2 &&
                        ink.bottom() >= px(baseline) - 2 && ink.height() >= px(boxes.height()) / 2;
  if (inArea && inkWhole) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (inArea ? "" : "the lines leave the text area; ")
                                       << (inkWhole ? "" : "the ink is not whole in its lines; ") << "page "
                                       << page.number << ": lines " << boxes.top() << ".." << boxes.bottom()
                                       << " baseline " << baseline << " twips, ink rows " << ink.top() << ".."
                                       << ink.bottom() << " at " << pixelsPerTwip << " pixels a twip";
}

inline QByteArray SolidSvg(const char* colour, int width, int height) {
  return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                 "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/>"
                 "<circle cx=\"%4\" cy=\"%5\" r=\"%5\" fill=\"white\"/></svg>")
      .arg(width)
      .arg(height)
      .arg(colour)
      .arg(width / 2)
      .arg(height / 4)
      .toUtf8();
}

inline void Heading(doc::Document& doc, int level, int number, const QString& text) {
  doc.settings().fontSize = level == 1 ? 24 : 14;
  doc.settings().bold = true;
  doc.settings().align = doc::Align::Center;
  doc.SetCurrentY(doc.settings().marginTop + 360);
  doc.AddTag(QString("%PDF_HEADER|%1|%2").arg(level).arg(text));
  doc.OpenTag(QString("%TAG_HEADER|%1|%2|%3").arg(level).arg(number).arg(text));
  doc.PrintParagraph(text);
  doc.CloseTag();
  doc.settings() = doc::Settings{};
}

// Five pages: section 1 (heading, two charts), section 2 (heading, tall
// chart, rich-text note, Japanese glossary), then cover and contents, moved
// to the front; every page gets a header and a numbered footer.
inline void BuildSample(doc::Document& doc) {
  using namespace doc;
  doc.SetName("Sample report");
  doc.StartDoc();
  Heading(doc, 1, 1, "WAN Vitals | Link 1");
  const int slotWidth = doc.pageWidth() - 1440;
  doc.SetPosition(720, 2880);
  doc.AddTag("%PDF_HEADER|2|Utilisation");
  doc.DrawPicture(Picture::FromSvg(SolidSvg("#3060c0", 1080, 522), "1wmf.tmp"), QRect(720, 2880, slotWidth, 5220),
                  PictureFit::Stretch);
  doc.SetPosition(720, 8460);
  doc.AddTag("%PDF_HEADER|2|Errors");
  doc.DrawPicture(Picture::FromSvg(SolidSvg("#c03030", 1080, 522), "2wmf.tmp"), QRect(720, 8460, slotWidth, 5220),
                  PictureFit::Stretch);

  doc.NewPage();
  Heading(doc, 1, 2, "RTP Streams; Voice");
  doc.SetPosition(720, 2880);
  RichText note = ReadRtf(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}"
      "\\pard\\qc\\fs28\\b Note:\\b0  the \\cf1 red\\cf0  chart shows \\i jitter\\i0 .\\par}");
  doc.PrintRichText(note);
  doc.AddTag("%PDF_HEADER|2|Jitter");
  doc.DrawPicture(Picture::FromSvg(SolidSvg("#30a030", 1080, 1044), "3wmf.tmp"),
                  QRect(720, doc.currentY() + 360, slotWidth, 7000), PictureFit::Contain);
  doc.NewPage();
  Heading(doc, 2, 3, QString::fromUtf8("用語集"));
  doc.SetCurrentY(2880);
  doc.settings().fontName = "MS Gothic";
  doc.settings().fontSize = 11;
  doc.PrintParagraph(kJapanese);
  doc.settings() = Settings{};

  // Cover and contents at the end, then moved to the front.
  doc.NewPage();
  doc.AddTag("%PDF_HEADER|1|Sample report");
  doc.settings().fontSize = 24;
  doc.settings().bold = true;
  doc.settings().align = Align::Center;
  doc.SetCurrentY(2160);
  doc.PrintParagraph("Sample report");
  doc.settings() = Settings{};
  doc.SetPosition(720, doc.currentY() + 720);
  doc.settings().tableBorder = TableBorder::Grid;
  Table interfaces;
  interfaces.columns = {{2000, Align::Left, false}, {2000, Align::Left, false}, {4000, Align::Left, false}};
  interfaces.header = {"Interface", "Ports", "Source Logfile"};
  interfaces.headerShade = QColor(255, 255, 0);
  interfaces.body = {{"WAN 1", "DTE & DCE", "trace|01;a.dat"}};
  doc.AddTable(interfaces);
  doc.settings() = Settings{};

  doc.NewPage();
  doc.SetCurrentY(1800);
  doc.settings().fontSize = 24;
  doc.settings().align = Align::Center;
  doc.OpenTag("%PDF_HEADER|1|Table of Contents");
  doc.PrintParagraph("Table of Contents");
  doc.CloseTag();
  doc.settings() = Settings{};
  doc.settings().textColor = QColor(0, 0, 150);
  doc.SetPosition(720, doc.currentY() + 480);
  for (int i = 1;; ++i) {
    auto hit = doc.FindTag(QString("%TAG_HEADER|1|%1|").arg(i));
    if (!hit) hit = doc.FindTag(QString("%TAG_HEADER|2|%1|").arg(i));
    if (!hit) break;
    const QStringList fields = hit->name.split('|');
    doc.OpenTag(QString("TOC|%1|%2|%3").arg(hit->page).arg(hit->rect.top()).arg(hit->rect.bottom()));
    Table line;
    line.columns = {{doc.textWidth() - 1940, Align::Left, true}, {500, Align::Right, false}};
    line.header = {fields.mid(3).join('|') + QString(" . . . . . . . . .").repeated(8), QString::number(hit->page)};
    doc.AddTable(line);
    doc.CloseTag();
  }
  doc.EndDoc();
  const int n = doc.pageCount();
  doc.MovePagesToFront(n - 1, n);
  for (int page = 1; page <= doc.pageCount(); ++page) {
    doc.BeginOverlay(page);
    doc.settings() = Settings{};
    doc.settings().fontSize = 8;
    doc.SetPosition(720, 1440 - 400);
    Table header;
    const int third = doc.textWidth() / 3;
    header.columns = {{third, Align::Left, false}, {third, Align::Center, false}, {third, Align::Right, false}};
    header.header = {"Velmora", "Lumivar", "Confidential"};
    doc.AddTable(header);
    doc.SetPosition(720, doc.pageHeight() - 1440);
    header.header = {"14/12/2026 10:00", "", page > 2 ? QString("Page %1 of %2").arg(page - 2).arg(n - 2) : ""};
    doc.AddTable(header);
    doc.settings() = Settings{};
    doc.EndOverlay();
  }
}

// An RTF text in Arial 11, the font of the program's preface boxes: the
// RTF of `body` in code page 1252.
inline std::string PrefaceRtf(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs22 " + body + "}";
}

// A text of letters beyond ASCII as RTF writes it (\uN?).
inline std::string RtfEscaped(const QString& text) {
  std::string out;
  for (const QChar c : text) {
    out += c.unicode() < 0x80 ? std::string(1, static_cast<char>(c.unicode()))
                              : "\\u" + std::to_string(static_cast<std::int16_t>(c.unicode())) + "?";
  }
  return out;
}

// A paragraph's indents and spacing, in twips.
struct Margins {
  doc::Twips left = 0;
  doc::Twips right = 0;
  doc::Twips firstLine = 0;
  doc::Twips before = 0;
  doc::Twips after = 0;
  friend bool operator==(const Margins&, const Margins&) = default;
  friend void PrintTo(const Margins& m, std::ostream* out) {
    *out << "left " << m.left << ", right " << m.right << ", first line " << m.firstLine << ", before " << m.before
         << ", after " << m.after;
  }
};
inline Margins MarginsOf(const doc::RichParagraph& p) {
  return {p.leftIndent, p.rightIndent, p.firstLineIndent, p.spaceBefore, p.spaceAfter};
}

// The box's text, saved by Save Text to File and read by Get Text from
// File into another box, is held there as in the box.
inline ::testing::AssertionResult SavedAndReadBackAsHeld(const doc::RichTextBox& box) {
  const testing_support::TempDir dir;
  const QString saved = QString::fromStdString((dir.path() / "saved.rtf").string());
  std::error_code error;
  if (box.SaveFile(saved, 1252, error) != platform::WriteResult::Written) {
    return ::testing::AssertionFailure() << "not saved: " << error.message();
  }
  doc::RichTextBox again;
  if (!again.LoadFile(saved, 1252, error)) return ::testing::AssertionFailure() << "not read: " << error.message();
  if (again.Rich() != box.Rich()) return ::testing::AssertionFailure() << "read back otherwise";
  return ::testing::AssertionSuccess();
}

}  // namespace document_fixture
