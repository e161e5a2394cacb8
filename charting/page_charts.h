// The charts of a page and the series of each chart: names, look-ups,
// adding and removing, on the committed selection (gChartPage,
// gChartInterface, ...). A chart is one tab of the page's chart tab control,
// tied to it by its key; the window installs the page's tabs as a ChartTabs.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

namespace charting {

// The chart tab control of one page, as the chart list operates it.
class ChartTabs {
 public:
  virtual ~ChartTabs() = default;
  virtual void SetVisible(bool visible) = 0;
  // Tab 1 takes this caption and key (it stays when the last chart goes).
  virtual void SetFirstTab(const QString& caption, const QString& key) = 0;
  virtual void AddTab(const QString& caption, const QString& key) = 0;
  virtual void RemoveTab(const QString& key) = 0;
  virtual std::int32_t TabCount() const = 0;
  // 1-based; selecting a tab from code raises the control's notifications.
  virtual std::int32_t SelectedTab() const = 0;
  virtual void SelectTab(std::int32_t index) = 0;
  virtual std::int32_t TabIndexOfKey(const QString& key) const = 0;  // 0 when none
  virtual QString KeyOfTab(std::int32_t index) const = 0;             // empty when none
  // Where the page's graphs go: the client area, in the graphs' parent's pixels.
  virtual QRect ClientArea() const = 0;
};

// The tabs of page p (1-based), installed by the window; pages without
// installed tabs are operated without tabs (tools, tests of the model).
void InstallChartTabs(std::int32_t page, ChartTabs* tabs);
void ClearChartTabs();
// The installed tabs of page p; nullptr when none.
ChartTabs* ChartTabsOf(std::int32_t page);

QString ChartTitle();
std::int32_t FindChart(const QString& key);
void AddChart(const QString& keySuffix);
void RemoveChart(const QString& keySuffix);
QString SeriesLabel();
std::int32_t FindSeriesRef(const QString& label);
void AddSeriesRef();
void RemoveSeriesRef();

}  // namespace charting

// The series-cache slot of the series being added, removed, coloured or drawn.
extern std::int32_t gCurSeriesSlot;
// The current series reference of the current chart.
extern std::int32_t gCurSeriesRef;
// Set by RemoveChart when it removed a chart.
extern bool gChartRemoved;
