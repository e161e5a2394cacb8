// Charts in the saved PDF: drawn on the page from the graph they were added
// from (the picture file is never read back), their titles, axis titles and
// statistics tables searchable as text, every font an embedded subset, and
// every glyph, digits and ligatures included, extracting as the characters
// printed, under the English and the Japanese locale.
#include <QFile>
#include <QRegularExpression>

#include "charting/chart_builders.h"
#include "platform/registry.h"
#include "preport/preport_main.h"
#include "preport_fixture.h"
#include "support/temp_dir.h"
#include "support/needed_fonts.h"

namespace {

using namespace preport_fixture;
namespace pg = platform::graph;
namespace reg = platform::registry;

class ChartTextPdfTest : public ReportFixture {
 protected:
  ChartTextPdfTest() {
    gReportInterfaces.clear();
    charting::CreatePageGraphs(1);
    core::ChartPage& page = gChartPages[0];
    page.ChartType = 0;
    page.Series.resize(1);
    page.Series[0].StatNameId = 9200;
    page.Series[0].GlossaryId = 9200;
    page.Charts.resize(1);
    page.Charts[0].Series.resize(1);
    page.Charts[0].Series[0].Slot = 1;
  }
  ~ChartTextPdfTest() override {
    charting::CreatePageGraphs(0);
    gLCID = 1033;
    BindStringLibraries();
  }

  // Under 1041 the document's and the charts' fonts are the Japanese font.
  void Japanese() {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(1041)),
              reg::kSuccess);
    gLCID = 1041;
    BindStringLibraries();
  }

  // Page 1 shows a trend chart with these texts (title, axis title, one
  // series in the table with its three values), and it is added.
  void AddChart(const QString& title, const QString& axis, const QString& series, const QStringList& values) {
    gSelPage = gChartPage = 1;
    gCurChart = 1;
    pg::Graph& g = charting::GraphsOf(1)->Trend;
    g.SetVisible(true);
    g.SetMainTitle(title);
    g.SetMainTitleFont(LocaleFontName(QStringLiteral("Arial")));
    g.SetLabelFont(LocaleFontName(QStringLiteral("Arial")));
    g.SetSubsets(1);
    g.SetPoints(3000);
    for (int i = 0; i < 3000; ++i) {
      g.SetXData(0, i, i);
      g.SetYData(0, i, (i * 37) % 101);
    }
    g.SetMultiAxesSubsets(0, 1);
    g.SetWorkingAxis(0);
    g.SetYAxisLabel(axis);
    g.SetWorkingTable(0);
    g.SetTARows(2);
    g.SetTAColumns(4);
    const QStringList head = {QString(), QStringLiteral("Low"), QStringLiteral("Mean"), QStringLiteral("High")};
    for (int c = 0; c < 4; ++c) {
      g.SetTAText(0, c, head[c]);
      g.SetTAText(1, c, c == 0 ? series : values.value(c - 1));
    }
    g.SetTALocation(100);
    g.SetTAHeaderRows(1);
    g.SetShowTableAnnotation(true);
    g.Action(pg::kActionApply);
    ASSERT_TRUE(preport::AddToPReport(preport::AddKind::Chart));
  }

  // The whole PDF's text, without line breaks or runs of blanks.
  QString BuildText() {
    path = File("charts.pdf");
    EXPECT_TRUE(preport::BuildPReport(preport::Output::Pdf, path));
    QString text = RunTool("pdftotext", {path, "-"}).out;
    return text.simplified();
  }

  // Every font embedded as a subset ("ABCDEF+Name") with a text map.
  void ExpectSubsets() {
    const QStringList lines = RunTool("pdffonts", {path}).out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
      EXPECT_TRUE(line.contains(QRegularExpression("^[A-Z]{6}\\+\\S+ .* yes +yes +yes +\\d+ +\\d+$")))
          << line.toStdString();
    }
    EXPECT_EQ(RunTool("qpdf", {"--check", path}).exitCode, 0);
  }

  QString path;
  testing_support::TempDir hives_;
  testing_support::ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
};

TEST_F(ChartTextPdfTest, AChartIsDrawnFromItsGraphAndItsTextIsSearchable) {
  AddChart("Throughput of Port 7", "Frames/s", "T1:EQ", {"12.5", "47.25", "99.75"});
  // The page never reads the picture back: a picture file gone bad changes nothing.
  QFile picture(gPReportSections[0].Elements[0].PictureFile);
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
  picture.write("not a picture");
  picture.close();
  const QString text = BuildText();
  for (const char* shown : {"Throughput of Port 7", "Frames/s", "Low", "Mean", "High", "T1:EQ", "12.5", "47.25",
                            "99.75"}) {
    EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains("1wmf.tmp")) << "drawn as a picture that could not be loaded";
  ExpectSubsets();
}

TEST_F(ChartTextPdfTest, JapaneseChartsAndDocumentTextExtractAsPrinted) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  Japanese();
  // Digits, ligature pairs of Latin letters, the middle dot and kanji whose
  // glyphs are shared with radicals (U+5165, U+529B, U+65E5, U+6708).
  const QString title = QString::fromUtf8("回線使用率・入力 2026年3月 fi fl ffi office");
  const QString axis = QString::fromUtf8("ビット/秒 0123456789");
  AddChart(title, axis, QString::fromUtf8("東京・大阪"), {"1.25", "36.5", "98.75"});
  gPReportLayout.Title = QString::fromUtf8("月次レポート・office 2026");
  const QString text = BuildText();
  for (const QString& shown : {title, axis, QString::fromUtf8("東京・大阪"), QStringLiteral("1.25"),
                               QStringLiteral("36.5"), QStringLiteral("98.75"), gPReportLayout.Title}) {
    EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
  }
  // The document's own digits: footers with page numbers, the cover's date.
  EXPECT_TRUE(text.contains(QRegularExpression("Page 1 of \\d+"))) << text.toStdString();
  for (QChar c : text) {
    const unsigned u = c.unicode();
    EXPECT_FALSE(u >= 0x2E80 && u <= 0x2FDF) << "radical U+" << std::hex << u;
    EXPECT_FALSE(u >= 0xFB00 && u <= 0xFB06) << "ligature U+" << std::hex << u;
    EXPECT_NE(u, 0x2027u);
  }
  ExpectSubsets();
}

}  // namespace
