// lvguidegen <folder>: writes the getting-started guides, in English and in
// Japanese, as PDF into <folder> (the program folder's Literature folder).
// Run at build time; the guides are written for this program.
#include <QGuiApplication>

#include <cstdio>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "settings/locale_fonts.h"

namespace {

using doc::Document;

// One heading and its body paragraph, both UTF-8 literals converted with QString::fromUtf8 when
// printed.
struct Section {
  const char* heading;
  const char* text;
};

// One PDF: file is its name inside the output folder, title becomes the document name, the title
// paragraph and a PDF metadata field, and font is the family every style uses.
struct Guide {
  const char* file;
  const char* title;
  const char* font;
  std::vector<Section> sections;
};

const Guide kGuides[] = {
    {"Lumivar Getting Started Guide.pdf",
     "Lumivar Getting Started Guide",
     "Arial",
     {{"Welcome",
       "Lumivar turns the logfiles of your network test instruments into charts and printed reports. It reads the "
       "binary logfiles of Tessaray and Quorbit (names containing .dat) and the text logs of Sonex voice-quality "
       "testers (.log and .csv)."},
      {"Starting a report",
       "Press \"Interactive Reports (Advanced)\" on the start screen, or choose File > New Interactive Report. Pick "
       "up to eight logfiles, one per slot; a line-speed or channel profile can be chosen for each. Press OK: "
       "Lumivar reads every file and opens the interactive report."},
      {"The interactive report",
       "The buttons along the top choose the measurement page (Vitals, Protocols, Channels, Voice and others) and "
       "the interfaces and their directions. On each page, press statistic buttons to chart them; tick streams in "
       "the tree on the left to chart channels, protocols or calls. \"Top N Selections\" steps through the busiest "
       "streams. Trend, Summary and Pie switch the kind of chart; \"Chart Stats Together\" or \"Chart Stats "
       "Separately\" decides whether one chart shows several statistics or one statistic of several interfaces."},
      {"Lining up logfiles",
       "Logfiles recorded at different times or in different time zones can be lined up with Time Alignment: "
       "choose a primary interface and align the others by their start or by their time zones, and trim the "
       "charts to a window of time."},
      {"Printed reports",
       "Press \"Add this Chart to Report\" to collect charts, and \"Report Manager\" to arrange them, add notes, a "
       "preface and a summary, choose a layout, preview, print, or save the report as PDF."},
      {"AutoReports",
       "An AutoReport is a saved recipe of chapters and charts. \"AutoReports (Simple)\" on the start screen asks "
       "for the logfiles and a recipe, then builds the whole printed report by itself."}}},
    {"Lumivar Getting Started Guide JP.pdf",
     "Lumivar スタートガイド",
     "Noto Sans CJK JP",
     {{"はじめに",
       "Lumivar は、ネットワーク試験装置のログファイルからグラフと印刷用レポートを作成します。Tessaray と Quorbit "
       "のバイナリログファイル (.dat) と、Sonex 音声品質テスタのテキストログ (.log、.csv) を読み込みます。"},
      {"レポートの作成",
       "スタート画面の「Interactive Reports (Advanced)」を押すか、[File] メニューの [New Interactive Report] "
       "を選びます。最大 8 個のログファイルを選び、必要なら回線速度プロファイルとチャネルプロファイルを指定して "
       "OK を押すと、インタラクティブレポートが開きます。"},
      {"インタラクティブレポート",
       "上部のボタンで測定ページとインタフェース、方向を選びます。統計ボタンを押すとその統計がグラフになり、"
       "左のツリーでストリームにチェックを付けるとチャネルやプロトコル、通話ごとのグラフになります。"
       "「Top N Selections」でトラフィックの多い順に表示できます。"},
      {"時刻合わせ",
       "記録時刻やタイムゾーンの異なるログファイルは「Time Alignment」で揃えられます。基準のインタフェースを選び、"
       "開始時刻またはタイムゾーンで揃え、グラフの時間範囲を切り詰めることができます。"},
      {"印刷用レポート",
       "「Add this Chart to Report」でグラフを集め、「Report Manager」で並べ替え、注記や前書き、まとめを加え、"
       "レイアウトを選んでプレビュー、印刷、PDF 保存ができます。"}}},
};

// Builds one guide: a title paragraph, then a heading and a body paragraph for each section, with
// the title and each heading also tagged with a header level. Each style is defined from the
// settings as they stand at that point, so later styles keep earlier changes. Body is 11 with
// spacing 160; Heading is 16 bold and Title 26 bold, both keeping Body's font and spacing. Returns
// false after printing the error when the write failed.
bool WriteGuide(const Guide& guide, const QString& folder) {
  Document doc;
  doc.SetName(QString::fromUtf8(guide.title));
  doc.settings().fontName = QString::fromUtf8(guide.font);
  doc.settings().fontSize = 11;
  doc.settings().paragraphSpacing = 160;
  doc.DefineStyle("Body");
  doc.settings().fontSize = 16;
  doc.settings().bold = true;
  doc.DefineStyle("Heading");
  doc.settings().fontSize = 26;
  doc.DefineStyle("Title");
  doc.StartDoc();
  doc.ApplyStyle("Title");
  // The title starts 720 below the top margin.
  doc.SetCurrentY(doc.settings().marginTop + 720);
  // Level 1 marks the title and level 2 each heading; the same "%PDF_HEADER|" prefix is passed to
  // WritePdf.
  doc.AddTag(QStringLiteral("%PDF_HEADER|1|") + QString::fromUtf8(guide.title));
  doc.PrintParagraph(QString::fromUtf8(guide.title));
  for (const Section& s : guide.sections) {
    doc.ApplyStyle("Heading");
    doc.AddTag(QStringLiteral("%PDF_HEADER|2|") + QString::fromUtf8(s.heading));
    doc.PrintParagraph(QString::fromUtf8(s.heading));
    doc.ApplyStyle("Body");
    doc.PrintParagraph(QString::fromUtf8(s.text));
  }
  doc.EndDoc();
  QString error;
  const QString path = folder + "/" + QString::fromUtf8(guide.file);
  // A build step: a file in place whose folder could not be flushed will do.
  if (doc::WritePdf(doc, path.toStdString(),
                              {QStringLiteral("Lumivar"), QString::fromUtf8(guide.title), QStringLiteral("%PDF_HEADER|")},
                              &error) == platform::WriteResult::Failed) {
    std::fprintf(stderr, "lvguidegen: %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
  }
  return true;
}

}  // namespace

// Exits with 2 on wrong usage, 1 when a guide could not be written, and 0 when every guide was
// written.
int main(int argc, char** argv) {
  // Set before QGuiApplication is constructed, so the tool runs without a display; the application
  // object is still needed for fonts and painting.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after QGuiApplication is constructed, because it removes the Qt options it recognises
  // from argc and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: lvguidegen <folder>\n");
    return 2;
  }
  settings::InstallFontSubstitutions();
  // Stops at the first guide that could not be written; guides already written stay in the folder.
  for (const Guide& g : kGuides) {
    if (!WriteGuide(g, QString::fromLocal8Bit(argv[1]))) return 1;
  }
  return 0;
}
