// Measurements with value cubes built in memory, a model built from them,
// and the committed selection set in one call: what the tests of the chart
// lists, the series cache, the colours and the time alignment share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "charting/display_interval.h"
#include "charting/page_charts.h"
#include "charting/time_align.h"
#include "core/conversions.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "ireport/model_build.h"
#include "support/open_logfile.h"
#include "support/qt_printers.h"

namespace testing_support {

// 2026-03-02 08:00:00 UTC.
inline constexpr std::int32_t kT0 = 1772438400;
// The date of a logged second, as the series cache computes it.
inline double DateOf(std::int32_t seconds) { return ConvertLogTimeToDate(seconds, 0, 0, 0, 0); }

struct GroupShape {
  GroupShape(std::int16_t groupId, std::int16_t statCount, std::int16_t directionCount,
            std::vector<std::int16_t> unitCodes = {})
      : id(groupId), stats(statCount), directions(directionCount), units(std::move(unitCodes)) {}
  std::int16_t id;
  std::int16_t stats;
  std::int16_t directions;
  std::vector<std::int16_t> units;  // per statistic; default 1
};

// A measurement of `category` with `samples` samples every `interval`
// seconds from kT0 (sample 1 at kT0), the given groups and streams, and
// every cell (d, s, r, g, n) = value(d, s, r, g, n).
inline core::Measurement MakeMeasurement(
    std::int16_t category, std::int32_t samples, const std::vector<GroupShape>& groups,
    const std::vector<QString>& streams = {}, std::int16_t subKind = 0, std::int32_t interval = 60,
    const std::function<double(int, int, int, int, int)>& value = [](int d, int s, int r, int g, int n) {
      return d * 10000.0 + s * 1000.0 + r * 100.0 + g * 10.0 + n;
    }) {
  core::Measurement m;
  m.Category = category;
  m.SubKind = subKind;
  m.SampleCount = samples;
  for (const GroupShape& shape : groups) {
    core::MeasurementGroup g;
    g.GroupId = shape.id;
    g.NameId = 9101;
    g.DirectionCount = shape.directions;
    g.SetStatCount(shape.stats);
    for (std::int32_t s = 1; s <= shape.stats; ++s) {
      const auto i = static_cast<std::size_t>(s - 1);
      g.Define(s, i < shape.units.size() ? shape.units[i] : std::int16_t{1}, 9200 + s, 20000 + s);
    }
    m.MaxStatCount = std::max(m.MaxStatCount, shape.stats);
    m.MaxDirectionCount = std::max(m.MaxDirectionCount, shape.directions);
    m.Groups.push_back(std::move(g));
  }
  m.GroupCount = static_cast<std::int16_t>(m.Groups.size());
  for (const QString& label : streams) {
    core::StreamEntry e;
    e.Label = label;
    e.Keys[0] = static_cast<std::int32_t>(m.Streams.size() + 1);
    m.Streams.push_back(e);
  }
  m.StreamCount = static_cast<std::int16_t>(std::max<std::size_t>(m.Streams.size(), 1));
  m.ValueSize = 8;
  core::AllocateCube(m);
  for (std::int32_t n = 1; n <= samples; ++n) {
    m.SampleTimes[static_cast<std::size_t>(n)] = {kT0 + (n - 1) * interval, 0, n == 1 ? 0.0 : double(interval)};
  }
  for (int d = 1; d <= m.MaxDirectionCount; ++d) {
    for (int s = 1; s <= m.MaxStatCount; ++s) {
      for (int r = 1; r <= m.StreamCount; ++r) {
        for (int g = 1; g <= m.GroupCount; ++g) {
          for (int n = 1; n <= samples; ++n) m.Values(d, s, r, g, n) = value(d, s, r, g, n);
        }
      }
    }
  }
  return m;
}

// Moves every sample of m by `seconds`.
inline core::Measurement Shifted(core::Measurement m, std::int32_t seconds) {
  for (core::SampleTime& t : m.SampleTimes) t.Seconds += seconds;
  return m;
}

inline core::LogFileEntry MakeLogFile(std::int16_t type, std::vector<core::Measurement> measurements,
                                      std::int32_t firstSecond = kT0, std::int32_t lastSecond = kT0 + 3600) {
  core::LogFileEntry e;
  e.FileName = QStringLiteral("link%1.dat").arg(type);
  e.InterfaceType = type;
  e.DirectionCount = 2;
  e.DirectionLabel1 = 5001;
  e.DirectionLabel2 = 5002;
  e.FirstSecond = firstSecond;
  e.LastSecond = lastSecond;
  e.Measurements = std::move(measurements);
  return e;
}

struct Pick {
  std::int32_t page = 1, iface = 1, direction = 1, streamGroup = 0, stream = 0, statGroup = 1, stat = 1;
};

inline void Commit(const Pick& p) {
  gChartPage = p.page;
  gChartInterface = p.iface;
  gChartDirection = p.direction;
  gChartStreamGroup = p.streamGroup;
  gChartStream = p.stream;
  gChartStatGroup = p.statGroup;
  gChartStat = p.stat;
}

// A tab control that keeps its tabs as (caption, key) and records what the
// chart list did to it.
class FakeTabs final : public charting::ChartTabs {
 public:
  struct Tab {
    QString caption;
    QString key;
  };
  void SetVisible(bool v) override { visible = v; }
  void SetFirstTab(const QString& caption, const QString& key) override {
    if (tabs.empty()) tabs.push_back({});
    tabs[0] = {caption, key};
    if (selected == 0) selected = 1;
  }
  void AddTab(const QString& caption, const QString& key) override { tabs.push_back({caption, key}); }
  void RemoveTab(const QString& key) override {
    const std::int32_t i = TabIndexOfKey(key);
    const QString selectedKey = tabs[static_cast<std::size_t>(selected - 1)].key;
    tabs.erase(tabs.begin() + (i - 1));
    selected = std::max(1, TabIndexOfKey(selectedKey));
  }
  std::int32_t TabCount() const override { return static_cast<std::int32_t>(tabs.size()); }
  std::int32_t SelectedTab() const override { return selected; }
  void SelectTab(std::int32_t index) override { selected = index; }
  std::int32_t TabIndexOfKey(const QString& key) const override {
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      if (tabs[i].key == key) return static_cast<std::int32_t>(i + 1);
    }
    return 0;
  }
  QString KeyOfTab(std::int32_t index) const override {
    return index >= 1 && index <= TabCount() ? tabs[static_cast<std::size_t>(index - 1)].key : QString();
  }
  QRect ClientArea() const override { return QRect(0, 0, 900, 500); }
  QString SelectedKey() const { return KeyOfTab(selected); }

  std::vector<Tab> tabs;
  std::int32_t selected = 0;
  bool visible = false;
};

class ChartFixture : public ::testing::Test {
 protected:
  ChartFixture() {
    BindEnglishTexts();
    Reset();
  }
  ~ChartFixture() override { Reset(); }

  // Installs the model of these logfiles and commits the time alignment's
  // initial state, as the report driver does.
  void Report(std::vector<core::LogFileEntry> files) {
    gLogFiles = std::move(files);
    ASSERT_EQ(BuildIReportModel(), -1);
    charting::CommitTimeAlignmentUnseen();
  }

 private:
  static void Reset() {
    gLogFiles.clear();
    gReport = {};
    gTimeAlign = {};
    gDisplayInterval = {};
    gFileOverlay = 0;
    gIfUserLabels = 0;
    gCurChart = 0;
    gCurSeriesSlot = 0;
    gCurSeriesRef = 0;
    gChartRemoved = false;
    charting::ClearChartTabs();
  }
};

}  // namespace testing_support
