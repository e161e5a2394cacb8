// Build-time generator of the AutoReport definitions that ship in the
// program folder (AutoReportsDefault.lvf): what a fresh installation offers
// until the user saves definitions of their own.
//   lvareportgen <string library folder> <output file>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "autoreport/areport_definitions.h"
#include "autoreport/chart_slot.h"
#include "autoreport/stat_catalogue.h"
#include "settings/profile_generator.h"

namespace {

using settings::AReportChart;

// Charts added per pass (the add dialog's choice less one).
enum ChartsToAdd : std::int16_t {
  kTrends = 0,
  kSummaries = 1,
  kSummariesAndTrends = 3,
  kSummariesAndPies = 5,
};

struct SlotPlan {
  const char* name;
  std::vector<std::int32_t> stats;
  std::int16_t chartsToAdd = kTrends;
  std::int16_t sort = 0;          // 0 statistics together, 1 separately
  std::int16_t streamSelect = 0;  // 0 every stream, 1 the Top N
  std::int16_t topN = 10;
};

struct ChapterPlan {
  std::int16_t measType;
  std::vector<SlotPlan> charts;
};

struct DefinitionPlan {
  const char* name;
  const char* description;
  std::vector<ChapterPlan> chapters;
};

const std::vector<SlotPlan> kLineSlots = {
    {"Utilization", {9200, 9201}, kSummariesAndTrends},
    {"Throughput", {9203, 9204}},
    {"Frames", {9208, 9209, 9212}},
};

// Ports of a multiport interface side by side, one statistic a chart. No
// peaks: the ports of a WAN card log none.
const std::vector<SlotPlan> kPortSlots = {
    {"Utilization", {9200}, kSummariesAndTrends, 1},
    {"Throughput", {9203}, kTrends, 1},
    {"Frames", {9208}, kTrends, 1},
};

const std::vector<DefinitionPlan> kDefinitions = {
    {"Line Vitals",
     "Utilization, throughput and frames of every line, with summaries of the utilization",
     {{0, kLineSlots}, {12, kPortSlots}}},
    {"Voice Quality",
     "Call quality of RTP streams (the five busiest) and the voice-quality tests",
     {{7,
       {{"RTP Quality", {24100, 24101, 24102, 24103}, kTrends, 1, 1, 5},
        {"PSQM", {24200, 24205}, kTrends, 0, 1, 1},
        {"PESQ", {24300, 24302, 24303}, kTrends, 0, 1, 1},
        {"PAMS", {24400, 24402}, kTrends, 0, 1, 1},
        {"Echo", {24500, 24502}, kTrends, 0, 1, 1},
        {"Delay", {24700, 24701, 24702}, kTrends, 0, 1, 1}}}}},
    {"Network Overview",
     "One chapter per kind of measurement: lines, top protocols, nodes, channels and connections, BERT, CIR, "
     "LMI, voice, cell loss, policing and benchmarks",
     {{0, {{"Utilization", {9200, 9201}, kSummariesAndTrends}}},
      {1, {{"Top Protocols", {9200}, kSummariesAndPies, 1, 1, 10}}},
      {2, {{"Top Talkers", {9200, 9203}, kSummaries, 1, 1, 10}}},
      {3, {{"Channel Utilization", {9200, 9203}, kSummariesAndTrends, 1, 1, 10}}},
      {4, {{"Error Rates", {19100, 19101, 19102}}}},
      {5, {{"Use of CIR", {20100, 20101}, kTrends, 1, 1, 10}}},
      {6, {{"LMI", {21100, 21102, 21103}}}},
      {7, {{"Jitter and Packet Loss", {24102, 24103}, kTrends, 1, 1, 5}}},
      {8, {{"Cell Loss and Delay", {22100, 22102, 22108}}}},
      {9, {{"Policing", {23103, 23202}}}},
      {10, {{"Top Connections", {9200, 9203}, kSummaries, 1, 1, 10}}},
      {11, {{"Benchmarks", {25100, 25101, 25102, 25103}, kSummaries, 1}}},
      {12, {{"Utilization", {9200}, kSummariesAndTrends}}}}},
};

// 1 April 2005, 12:00, one second apart: fixed so the file is the same on
// every build.
constexpr double kFirstID = 38443.5;
constexpr double kSecond = 1.0 / 86400.0;

// A slot as the slot editor stores it: its defaults, then the choices, the
// statistics in catalogue order. False when the chapter's type does not
// offer one of the statistics.
bool MakeSlot(const SlotPlan& plan, std::int16_t measType, std::int32_t position, AReportChart& slot) {
  autoreport::SetChartSlotDefaults(slot, position);
  slot.Name = QString::fromLatin1(plan.name);
  slot.Defined = -1;
  slot.ChartsToAdd = plan.chartsToAdd;
  std::vector<std::pair<autoreport::CatalogueSpot, std::int32_t>> stats;
  for (std::int32_t id : plan.stats) {
    const auto spot = autoreport::FindCatalogueStat(measType, id);
    if (!spot) return false;
    stats.emplace_back(*spot, id);
  }
  std::sort(stats.begin(), stats.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first.Tab, a.first.Position) < std::pair(b.first.Tab, b.first.Position);
  });
  slot.StatIds.clear();
  for (const auto& [spot, id] : stats) slot.StatIds.push_back({id, 0});
  slot.StatCount = static_cast<std::int16_t>(slot.StatIds.size());
  slot.StreamSelect = plan.streamSelect;
  slot.TopNCount = plan.topN;
  slot.Sort = plan.sort;
  return true;
}

// The definitions, each embedding one layout, which joins the layout list
// when they are loaded; every slot uses the default style (one blank
// embedded record).
bool FillDefinitions(settings::ProfileSet& set, const core::TextLookup& texts) {
  double id = kFirstID;
  settings::LayoutProfile layout = settings::MakeDefaultLayout(-1);
  layout.ID = id;
  layout.Name = QStringLiteral("AutoReport Standard");
  layout.Description = QStringLiteral("Cover, contents, glossary, date and page numbers");
  layout.Title = texts.GetUIString(1810);
  for (const DefinitionPlan& plan : kDefinitions) {
    id += kSecond;
    settings::AReportDefinition def;
    def.ID = id;
    def.Name = QString::fromLatin1(plan.name);
    def.Description = QString::fromLatin1(plan.description);
    def.Layout = layout;
    def.EmbeddedChartStyles.resize(1);
    for (const ChapterPlan& c : plan.chapters) {
      settings::AReportChapter chapter;
      chapter.Name = texts.GetUIString(5200 + c.measType);
      chapter.MeasType = c.measType;
      chapter.Include = -1;
      for (std::size_t k = 0; k < c.charts.size(); ++k) {
        AReportChart& slot = chapter.Charts[k];
        if (!MakeSlot(c.charts[k], c.measType, static_cast<std::int32_t>(k), slot) || !autoreport::SlotDefined(slot)) {
          std::fprintf(stderr, "lvareportgen: slot %s of %s is out of range or charts a statistic its type lacks\n",
                       c.charts[k].name, plan.name);
          return false;
        }
      }
      def.Chapters.push_back(chapter);
    }
    def.ChapterCount = static_cast<std::int16_t>(def.Chapters.size());
    set.AReports.push_back(def);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return settings::GenerateProfileFile(argc, argv, "lvareportgen", settings::kAutoReports, FillDefinitions);
}
