// Adding to the printed report: the chart the page shows exported as a
// picture of the right size, the statistics of its series, sections by
// measurement page or AutoReport chapter, images and the cancelled dialog.
#include <QFile>

#include <filesystem>

#include "charting/chart_builders.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport_fixture.h"
#include "support/left_out_printer.h"

namespace {

using namespace preport_fixture;
using preport::AddKind;
using preport::AddToPReport;
using preport::LeftOutReason;

class AddToReportTest : public ReportFixture {
 protected:
  AddToReportTest() {
    charting::CreatePageGraphs(2);
    gRunAReport.Chapters.resize(2);
    gRunAReport.Chapters[0].Name = "Chapter A";
    gRunAReport.Chapters[1].Name = "Chapter B";
    for (std::int32_t p = 1; p <= 2; ++p) {
      core::ChartPage& page = gChartPages[static_cast<std::size_t>(p - 1)];
      page.Series.resize(3);
      page.Series[0].StatNameId = 9200;
      page.Series[0].GlossaryId = 9200;
      page.Series[1].StatNameId = preport::kNoId;
      page.Series[1].GlossaryId = preport::kNoId;
      page.Charts.resize(1);
      page.Charts[0].Series.resize(2);
      page.Charts[0].Series[0].Slot = 1;
      page.Charts[0].Series[1].Slot = 2;
    }
    Show(1, 0, 2, {1, 1});
  }
  ~AddToReportTest() override {
    charting::CreatePageGraphs(0);
    gAutoReportMode = 0;
  }

  // Page p shows a chart of `type` with `subsets` series on stacked axes of the given sizes.
  platform::graph::Graph& Show(std::int32_t p, std::int16_t type, int subsets, std::vector<int> axes) {
    gSelPage = gChartPage = p;
    gCurChart = 1;
    gChartPages[static_cast<std::size_t>(p - 1)].ChartType = type;
    charting::PageGraphs& graphs = *charting::GraphsOf(p);
    platform::graph::Graph* shown[] = {&graphs.Trend, &graphs.Summary, &graphs.Pie};
    for (auto* g : shown) g->SetVisible(false);
    platform::graph::Graph& graph = *shown[type];
    graph.SetVisible(true);
    graph.SetSubsets(subsets);
    graph.SetPoints(3);
    for (int a = 0; a < 5; ++a) graph.SetMultiAxesSubsets(a, a < static_cast<int>(axes.size()) ? axes[static_cast<std::size_t>(a)] : 0);
    for (int s = 0; s < subsets; ++s) {
      for (int j = 0; j < 3; ++j) {
        graph.SetXData(s, j, 46000 + j / 24.0);
        graph.SetYData(s, j, 1 + s + j);
      }
    }
    graph.SetMainTitle(QString("Chart of page %1").arg(p));
    graph.Action(platform::graph::kActionApply);
    return graph;
  }
  const preport::PReportElement& Last() {
    const std::int32_t t = gPReportElementCount;
    return gPReportSections[static_cast<std::size_t>(gPReportTileSection[static_cast<std::size_t>(t - 1)] - 1)]
        .Elements[static_cast<std::size_t>(gPReportTileElement[static_cast<std::size_t>(t - 1)] - 1)];
  }
};

TEST_F(AddToReportTest, ExportSizeFollowsSeriesAndAxes) {
  struct Case {
    std::int16_t type;
    int subsets;
    std::vector<int> axes;
    int height;
  };
  const std::vector<Case> cases = {
      {0, 2, {1, 1}, 5220},        {0, 4, {1, 1, 2}, 7830},  {0, 4, {1, 1, 1, 1}, 7830},
      {0, 6, {1, 1, 1, 1, 1}, 10440}, {1, 12, {12}, 10440},  {2, 8, {}, 5220},
      {0, 3, {1}, 10440},  // the axes never cover every series: five counted
  };
  for (const Case& c : cases) {
    preport::ClearPReport();
    Show(1, c.type, c.subsets, c.axes);
    ASSERT_TRUE(AddToPReport(AddKind::Chart));
    const preport::PReportElement& e = Last();
    EXPECT_FLOAT_EQ(e.Aspect, static_cast<float>(c.height) / 10800.0f) << c.subsets;
    EXPECT_TRUE(e.PictureFile.endsWith("/1wmf.tmp")) << e.PictureFile.toStdString();
    QFile file(e.PictureFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<svg"));
  }
}

TEST_F(AddToReportTest, AChartCarriesItsTitleAndTheStatisticsOfItsSeries) {
  ASSERT_TRUE(AddToPReport(AddKind::Chart));
  const preport::PReportElement& e = Last();
  EXPECT_EQ(e.Caption, "Chart of page 1");
  EXPECT_EQ(e.Kind, preport::ElementKind::Chart);
  EXPECT_EQ(e.StatNameIds, (std::vector<std::int32_t>{9200, preport::kNoId}));
  EXPECT_EQ(e.GlossaryIds, (std::vector<std::int32_t>{9200, preport::kNoId}));
  EXPECT_EQ(manager.tiles, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));
}

// A chart whose series hold no value (a trend or summary of null values, a
// pie of slivers kept only for their labels) says "No data": it is not
// added; one value makes it a chart.
TEST_F(AddToReportTest, AChartWithoutAnyValueAddsNothing) {
  for (const std::int16_t type : {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}}) {
    platform::graph::Graph& g = Show(1, type, 2, {2});
    const double none = type == 2 ? platform::graph::kPieSliver : platform::graph::kNullData;
    for (int s = 0; s < 2; ++s) {
      for (int j = 0; j < 3; ++j) g.SetYData(s, j, none);
    }
    g.Action(platform::graph::kActionApply);
    preport::LeftOutChart leftOut;
    EXPECT_FALSE(AddToPReport(AddKind::Chart, &leftOut)) << type;
    EXPECT_EQ(leftOut, (preport::LeftOutChart{"Vitals", "Chart of page 1", LeftOutReason::NoData})) << type;
    EXPECT_TRUE(gPReportSections.empty()) << type;
    EXPECT_EQ(gPReportElementCount, 0) << type;
    g.SetYData(0, 1, 5);
    g.Action(platform::graph::kActionApply);
    EXPECT_TRUE(AddToPReport(AddKind::Chart)) << type;
    EXPECT_EQ(gPReportElementCount, 1) << type;
    preport::ClearPReport();
  }
}

// A pie without a slice whose series hold values that are all 0 is left out
// for that reason, not for want of data; series without values, or a trend
// of null values, hold no data.
TEST_F(AddToReportTest, APieOfZerosIsLeftOutAsAllZero) {
  const struct {
    std::int16_t type;
    double sums[2];  // the series' sums (-9999: no value)
    LeftOutReason reason;
  } cases[] = {
      {2, {-9999, -9999}, LeftOutReason::NoData},
      {2, {0, -9999}, LeftOutReason::AllZero},
      {2, {0, 0}, LeftOutReason::AllZero},
      {0, {0, 0}, LeftOutReason::NoData},
  };
  for (const auto& c : cases) {
    platform::graph::Graph& g = Show(1, c.type, 2, {2});
    const double none = c.type == 2 ? platform::graph::kPieSliver : platform::graph::kNullData;
    for (int s = 0; s < 2; ++s) {
      for (int j = 0; j < 3; ++j) g.SetYData(s, j, none);
      gChartPages[0].Series[static_cast<std::size_t>(s)].Sum = c.sums[s];
    }
    g.Action(platform::graph::kActionApply);
    preport::LeftOutChart leftOut;
    EXPECT_FALSE(AddToPReport(AddKind::Chart, &leftOut));
    EXPECT_EQ(leftOut, (preport::LeftOutChart{"Vitals", "Chart of page 1", c.reason}))
        << c.type << " " << c.sums[0] << " " << c.sums[1];
  }
  EXPECT_EQ(preport::LeftOutReasonText(LeftOutReason::AllZero), "all values 0");
}

// A hidden graph (its chart has nothing to draw) adds nothing; it is named
// by its chart tab, since the graph's titles may be another chart's.
TEST_F(AddToReportTest, AHiddenGraphAddsNothing) {
  gChartPages[0].Charts[0].Title = "Peak Bit Rate";
  charting::GraphsOf(1)->Trend.SetVisible(false);
  preport::LeftOutChart leftOut;
  EXPECT_FALSE(AddToPReport(AddKind::Chart, &leftOut));
  EXPECT_EQ(leftOut, (preport::LeftOutChart{"Vitals", "Peak Bit Rate", LeftOutReason::NoChart}));
  EXPECT_TRUE(gPReportSections.empty());
  EXPECT_EQ(gPReportElementCount, 0);
}

// A picture that cannot be written adds nothing and says so; the chart is
// named by the section it was meant for, the chapter during a run, and its
// title made one line.
TEST_F(AddToReportTest, AChartWhosePictureCannotBeSavedIsNamed) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.AnswerMessage(platform::ui::kOk);
  const std::filesystem::path picture = preport::ChartPictureFolder().PictureFile(1).toStdString();
  std::filesystem::remove(picture);
  std::filesystem::create_directory(picture);  // no file can be written in its place
  Show(1, 0, 2, {2}).SetMainTitle("Bit Rate\nof both lines");
  gAutoReportMode = -1;
  gAReportChapter = 1;
  preport::LeftOutChart leftOut;
  EXPECT_FALSE(AddToPReport(AddKind::Chart, &leftOut));
  EXPECT_EQ(leftOut, (preport::LeftOutChart{"Chapter B", "Bit Rate of both lines", LeftOutReason::NotSaved}));
  EXPECT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(gPReportSections.empty());
  std::filesystem::remove(picture);
}

TEST_F(AddToReportTest, SectionsByPageAndByChapterNeverMix) {
  ASSERT_TRUE(AddToPReport(AddKind::Chart));  // page 1
  Show(2, 0, 2, {2});
  ASSERT_TRUE(AddToPReport(AddKind::Chart));  // page 2
  Show(1, 0, 2, {2});
  ASSERT_TRUE(AddToPReport(AddKind::Chart));  // page 1 again: its first section
  gAutoReportMode = -1;
  gAReportChapter = 1;
  ASSERT_TRUE(AddToPReport(AddKind::Chart));  // chapter index 1 is no page section
  gAutoReportMode = 0;
  ASSERT_TRUE(AddToPReport(AddKind::Chart));  // by hand after the run: page 1's section
  ASSERT_EQ(gPReportSections.size(), 3u);
  EXPECT_EQ(gPReportSections[0].Title, "Vitals");
  EXPECT_EQ(gPReportSections[0].ElementCount(), 3);
  EXPECT_EQ(gPReportSections[1].Title, "Channels");
  EXPECT_EQ(gPReportSections[2].Title, "Chapter B");
  EXPECT_EQ(gPReportSections[2].ElementCount(), 1);
  EXPECT_EQ(gPReportSections[2].Number, 3);
  std::vector<std::int32_t> tiles;
  for (const auto& e : gPReportSections[0].Elements) tiles.push_back(e.Tile);
  EXPECT_EQ(tiles, (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_EQ(gPReportTileSection, (std::vector<std::int32_t>{1, 2, 1, 3, 1}));
  EXPECT_EQ(gPReportTileElement, (std::vector<std::int32_t>{1, 1, 2, 1, 3}));
}

TEST_F(AddToReportTest, ImagesAreNumberedAndACancelledDialogAddsNothing) {
  manager.image = "";
  EXPECT_FALSE(AddToPReport(AddKind::Image));
  EXPECT_TRUE(gPReportSections.empty());  // no empty section is left behind
  manager.image = File("green.svg");
  ASSERT_TRUE(AddToPReport(AddKind::Image));
  EXPECT_EQ(Last().Caption, "Figure 0");
  EXPECT_EQ(Last().Kind, preport::ElementKind::Image);
  EXPECT_FLOAT_EQ(Last().Aspect, 5220.0f / 10800.0f);
  EXPECT_EQ(Last().SubsetCount(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AddToPReport(AddKind::Chart));
  ASSERT_TRUE(AddToPReport(AddKind::Image));
  EXPECT_EQ(Last().Caption, "Figure 4");
  EXPECT_EQ(Last().Tile, 5);
}

}  // namespace
