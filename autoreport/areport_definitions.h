// What a definition, a chapter and a chart slot hold when they are new, and
// the rules every editor of them keeps.
//
// A definition's counts may claim more chapters or styles than its arrays
// hold (profile files are outside input): everything here walks only the
// entries that both the count and the array have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/areport_records.h"
#include "settings/profiles.h"

namespace autoreport {

// True when the slot was stored by the slot editor and every value lies in
// its range (TopNCount 1-100, ChartsToAdd 0-6, Sort and StreamSelect 0 or 1,
// PlotStyle -1 to 11). A slot out of range is kept as stored but reads as
// not defined: never played, shown empty.
bool SlotDefined(const settings::AReportChart& chart);

// The chapters that ChapterCount declares and Chapters holds.
std::size_t ValidChapterCount(const settings::AReportDefinition& definition);

// The settings a definition starts with and that "Defaults" puts back: the
// name "New AutoReport " and its 1-based position, an empty description, a
// copy of layout profile `defaultLayout` (the built-in layout when that is
// -1 or names no profile), the ID of chart-style profile `defaultChartStyle`
// (0, the default style, when none) and streams option 0. The ID, the
// chapters and the embedded styles stay as they are. The two indexes are
// positions in gProfiles' layout and chart-style lists.
void ApplyAReportDefaults(settings::AReportDefinition& definition, std::size_t index, std::int16_t defaultLayout,
                          std::int16_t defaultChartStyle);

// Appends a new definition to gProfiles.AReports: an ID of its own (taken
// after every earlier definition is in the list, so IDs never repeat) and
// the defaults above. Its index; -1 when the list is full.
int AddAReport(std::int16_t defaultLayout, std::int16_t defaultChartStyle);
// Appends a full copy of definition `source` under a new ID, named "Copy of "
// and the source's name. Its index; -1 when there is no such definition or
// the list is full.
int CopyAReport(std::size_t source, std::int16_t defaultLayout, std::int16_t defaultChartStyle);

// Appends an empty chapter (texts empty, every field 0, 20 never-stored
// slots) after the valid ones, dropping stale chapters beyond the count, and
// counts it. Its index; -1 when the definition holds the most chapters a
// count can say.
int AppendAReportChapter(settings::AReportDefinition& definition);
// A chapter whose measurement type was just chosen: named after the type
// (UI text 5200 + MeasType) and included.
void ApplyAReportChapterDefaults(settings::AReportChapter& chapter);

// Switches a slot on or off for a run. Only a defined slot can be included;
// a slot that is not (empty or out of range) is left exactly as stored, and
// the result is false.
bool SetAReportChartInclude(settings::AReportChart& chart, bool include);
// Empties a defined slot: no longer defined, no longer included; its other
// fields stay. A slot that is not defined is left exactly as stored (false).
bool DeleteAReportChart(settings::AReportChart& chart);

// Reads the AutoReports file again into gProfiles.AReports, dropping every
// unsaved change. Without an own file or a default file the list is empty,
// as those files say; one that cannot be read leaves it empty too (and the
// store keeps such a file from being saved over). What the load read, for a
// window to say that a file ended before the definitions it announces.
settings::ProfileLoadResult ReloadAReports();

// Rebuilds every definition's embedded chart styles before a save: for each
// chart-style profile in list order, a copy when its ID equals the
// definition's ChartStyleID or the ChartStyleID of any defined slot of its
// chapters (IDs compared as numbers; 0 is the default style, never a
// profile's). A definition that names none holds ChartStyleCount 0 and one
// blank style.
void CollectAReportChartStyles(std::vector<settings::AReportDefinition>& definitions,
                               const std::vector<settings::ChartStyle>& styles);

}  // namespace autoreport
