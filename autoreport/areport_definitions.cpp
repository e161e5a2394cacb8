/*
 * Creates, copies, resets and reloads the AutoReport definitions held in gProfiles.AReports, and
 * edits their chapters, chart slots and embedded chart styles. Walks over chapters go through
 * ValidChapterCount, and slot checks go through SlotDefined, so neither a count from a profile
 * file that disagrees with the array size nor a slot with out-of-range fields is acted on.
 * AddAReport creates each new definition; CopyAReport calls it and then overwrites the entry it
 * made.
 */
#include "autoreport/areport_definitions.h"

#include <algorithm>
#include <limits>

#include "core/text_lookup.h"
#include "settings/profiles.h"

namespace autoreport {
namespace {

using settings::AReportChapter;
using settings::AReportChart;
using settings::AReportDefinition;
using settings::ChartStyle;

// The most records or entries a 16-bit count can say.
constexpr std::size_t kMaxCount = std::numeric_limits<std::int16_t>::max();

// A negative or too-large index gives nullptr, so callers fall back to a default instead of
// indexing out of range.
template <typename T>
const T* At(const std::vector<T>& list, std::int16_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

// True when the definition or one of its defined slots names the style.
bool UsesChartStyle(const AReportDefinition& definition, double id) {
  // ID 0 stands for the default style, which no profile carries, so it never counts as a use of a
  // profile.
  if (id == 0) return false;
  if (definition.ChartStyleID == id) return true;
  const std::size_t chapters = ValidChapterCount(definition);
  for (std::size_t c = 0; c < chapters; ++c) {
    for (const AReportChart& chart : definition.Chapters[c].Charts) {
      // A slot that fails SlotDefined keeps its ChartStyleID after DeleteAReportChart, but that ID
      // is skipped here, so a deleted slot does not keep a style embedded.
      if (SlotDefined(chart) && chart.ChartStyleID == id) return true;
    }
  }
  return false;
}

}  // namespace

bool SlotDefined(const AReportChart& chart) {
  return chart.Defined == -1 && chart.TopNCount >= 1 && chart.TopNCount <= 100 && chart.ChartsToAdd >= 0 &&
         chart.ChartsToAdd <= 6 && (chart.Sort == 0 || chart.Sort == 1) &&
         (chart.StreamSelect == 0 || chart.StreamSelect == 1) && chart.PlotStyle >= -1 && chart.PlotStyle <= 11;
}

std::size_t ValidChapterCount(const AReportDefinition& definition) {
  // A zero or negative count gives no chapters; otherwise the smaller of count and array size:
  // ChapterCount 5 with 3 stored chapters gives 3.
  if (definition.ChapterCount <= 0) return 0;
  return std::min(static_cast<std::size_t>(definition.ChapterCount), definition.Chapters.size());
}

void ApplyAReportDefaults(AReportDefinition& definition, std::size_t index, std::int16_t defaultLayout,
                          std::int16_t defaultChartStyle) {
  // index is 0-based: the definition at index 0 is named "New AutoReport 1".
  definition.Name = QStringLiteral("New AutoReport %1").arg(index + 1);
  definition.Description.clear();
  const settings::LayoutProfile* layout = At(gProfiles.LayoutProfiles, defaultLayout);
  definition.Layout = layout ? *layout : settings::MakeDefaultLayout(-1);
  const ChartStyle* style = At(gProfiles.ChartStyles, defaultChartStyle);
  definition.ChartStyleID = style ? style->ID : 0;
  definition.StreamsOption = 0;
}

int AddAReport(std::int16_t defaultLayout, std::int16_t defaultChartStyle) {
  auto& list = gProfiles.AReports;
  // kMaxCount is the int16 maximum, so the returned index and later 16-bit counts of the list stay
  // in range.
  if (list.size() >= kMaxCount) return -1;
  AReportDefinition definition;
  definition.ID = NewProfileID();
  ApplyAReportDefaults(definition, list.size(), defaultLayout, defaultChartStyle);
  list.push_back(std::move(definition));
  // The new definition is last: with 4 definitions before the call, it returns 4.
  return static_cast<int>(list.size() - 1);
}

int CopyAReport(std::size_t source, std::int16_t defaultLayout, std::int16_t defaultChartStyle) {
  if (source >= gProfiles.AReports.size()) return -1;
  const int added = AddAReport(defaultLayout, defaultChartStyle);
  if (added < 0) return -1;
  auto& list = gProfiles.AReports;
  // AddAReport may reallocate the vector, so the references to the new entry and to list[source]
  // are taken only after it returns.
  AReportDefinition& copy = list[static_cast<std::size_t>(added)];
  // Assigning the whole source overwrites the new ID as well, so that ID is saved first and put
  // back afterwards.
  const double id = copy.ID;
  copy = list[source];
  copy.ID = id;
  copy.Name = QStringLiteral("Copy of ") + copy.Name;
  return added;
}

int AppendAReportChapter(AReportDefinition& definition) {
  const std::size_t valid = ValidChapterCount(definition);
  if (valid >= kMaxCount) return -1;
  // Drops stale chapters beyond the valid count, so the new one lands at index valid. For example,
  // ChapterCount 2 with 4 stored chapters trims to 2, appends at 2 and sets ChapterCount 3.
  definition.Chapters.resize(valid);
  definition.Chapters.emplace_back();
  definition.ChapterCount = static_cast<std::int16_t>(valid + 1);
  return static_cast<int>(valid);
}

void ApplyAReportChapterDefaults(AReportChapter& chapter) {
  chapter.Include = -1;
  // MeasType must already be set, because the name is looked up from it.
  chapter.Name = GetUIString(5200 + chapter.MeasType);
}

bool SetAReportChartInclude(AReportChart& chart, bool include) {
  if (!SlotDefined(chart)) return false;
  chart.Include = include ? -1 : 0;
  return true;
}

bool DeleteAReportChart(AReportChart& chart) {
  if (!SlotDefined(chart)) return false;
  // With Defined 0 the slot fails SlotDefined from now on, so its remaining fields are ignored.
  chart.Defined = 0;
  chart.Include = 0;
  return true;
}

settings::ProfileLoadResult ReloadAReports() {
  // Cleared first so that the load fills an empty list instead of adding to the unsaved entries.
  gProfiles.AReports.clear();
  std::int16_t kind = settings::kAutoReports;
  return LoadProfiles(kind, false);
}

void CollectAReportChartStyles(std::vector<AReportDefinition>& definitions, const std::vector<ChartStyle>& styles) {
  for (AReportDefinition& definition : definitions) {
    std::vector<ChartStyle> used;
    for (const ChartStyle& style : styles) {
      // The cap keeps the count within ChartStyleCount's 16-bit range.
      if (used.size() >= kMaxCount) break;
      if (UsesChartStyle(definition, style.ID)) used.push_back(style);
    }
    definition.ChartStyleCount = static_cast<std::int16_t>(used.size());
    // The count is taken before the placeholder is added, so a definition that uses no style
    // records 0 and still holds one default-constructed style.
    if (used.empty()) used.emplace_back();
    definition.EmbeddedChartStyles = std::move(used);
  }
}

}  // namespace autoreport
