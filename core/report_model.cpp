/*
 * Defines the installed report context with reference aliases onto its parts, the working and
 * committed selection indexes, and the commit that copies one set onto the other.
 */
#include "report_model.h"

core::ReportContext gReport;
// The references bind to gReport's own members, so assigning a new context to gReport changes what
// they name.
std::vector<core::ReportInterface>& gReportInterfaces = gReport.Interfaces;
std::vector<core::MeasPage>& gMeasPages = gReport.MeasPages;
std::vector<core::ChartPage>& gChartPages = gReport.ChartPages;
std::int16_t& gChartSortMode = gReport.ChartSortMode;

std::int32_t gSelPage = 0;
std::int32_t gSelInterface = 0;
std::int32_t gSelDirection = 0;
std::int32_t gSelStatGroup = 0;
std::int32_t gSelStat = 0;
std::int32_t gSelStreamGroup = 0;
std::int32_t gSelStream = 0;
std::int32_t gChartPage = 0;
std::int32_t gChartInterface = 0;
std::int32_t gChartDirection = 0;
std::int32_t gChartStatGroup = 0;
std::int32_t gChartStat = 0;
std::int32_t gChartStreamGroup = 0;
std::int32_t gChartStream = 0;

std::int32_t gCurChart = 0;
bool gIReportLoading = false;
bool gClearingSelection = false;

// Copies all seven working indexes; gCurChart and the two flags are left unchanged.
void CommitSelection() {
  gChartPage = gSelPage;
  gChartInterface = gSelInterface;
  gChartDirection = gSelDirection;
  gChartStatGroup = gSelStatGroup;
  gChartStat = gSelStat;
  gChartStreamGroup = gSelStreamGroup;
  gChartStream = gSelStream;
}
