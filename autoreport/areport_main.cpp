#include "autoreport/areport_main.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "autoreport/areport_definitions.h"
#include "charting/areport_state.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "preport/preport_state.h"
#include "settings/profiles.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"

namespace autoreport {
namespace {

constexpr std::int16_t kChartStyleKind = 7;
constexpr int kStatsTogether = 8;   // statistics in one chart when charted together
constexpr int kStreamsSeparately = 20;  // streams in one window when statistics are charted separately
constexpr int kVoiceQualityFirst = 24200;
constexpr int kVoiceQualityLast = 25099;

// "Selecting Stats" gains a dot per pass up to three, then starts over.
QString NextDots(const QString& shown, const QString& word) {
  for (int dots = 0; dots < 3; ++dots) {
    if (shown == word + (dots == 0 ? QString() : " " + QString(dots, QLatin1Char('.')))) {
      return word + " " + QString(dots + 1, QLatin1Char('.'));
    }
  }
  return word;
}

// What the status bar says as a run closes that left charts out of the
// printed report: how many, and why.
QString LeftOutStatusText(const QString& definition, const std::vector<preport::LeftOutChart>& leftOut) {
  // One pass over the pattern: a "%" in the definition's name stays as it is.
  return QStringLiteral("The AutoReport \"%1\" left %2 out of the printed report (%3)")
      .arg(definition, preport::LeftOutCount(leftOut), preport::LeftOutReasons(leftOut));
}

constexpr std::int32_t kNothingToChartText = 2760;
constexpr std::int32_t kCollectedKeptText = 2761;

// A slot the run plays: defined, included and with statistics.
bool Playable(const settings::AReportChart& slot) {
  return SlotDefined(slot) && slot.Include == -1 && slot.StatCount > 0 && !slot.StatIds.empty();
}

// The page's statistics that a slot charts, as (group, statistic), both
// 1-based, in page order, each once.
std::vector<std::pair<std::int32_t, std::int32_t>> PageStatistics(const core::MeasPage& page,
                                                                  const settings::AReportChart& slot) {
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(slot.StatCount, 0)),
                                           slot.StatIds.size());
  const auto wanted = [&](std::int32_t id) {
    return std::any_of(slot.StatIds.begin(), slot.StatIds.begin() + static_cast<std::ptrdiff_t>(count),
                       [id](const settings::AReportStat& s) { return s.StatId == id; });
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (std::size_t g = 0; g < page.StatGroups.size(); ++g) {
    const core::StatGroup& group = page.StatGroups[g];
    for (std::size_t s = 0; s < group.Statistics.size(); ++s) {
      const core::StatItem& stat = group.Statistics[s];
      if (stat.UnitCode > 0 && stat.StatisticId > 0 && wanted(stat.StatisticId)) {
        out.emplace_back(static_cast<std::int32_t>(g + 1), static_cast<std::int32_t>(s + 1));
      }
    }
  }
  return out;
}

// Whether a slot plays on some page of its chapter's type: the run charts it.
bool Charts(const settings::AReportChapter& chapter, const settings::AReportChart& slot,
            const std::vector<core::MeasPage>& pages) {
  return Playable(slot) && std::any_of(pages.begin(), pages.end(), [&](const core::MeasPage& page) {
           return page.Category == chapter.MeasType && !PageStatistics(page, slot).empty();
         });
}

// What a run that charted nothing says: that no report was made, and why:
// the charts it left out, with why, or that none applies to these logfiles.
QString NoChartText(const QString& definition, const std::vector<preport::LeftOutChart>& leftOut) {
  if (leftOut.empty()) return NoReportText(definition, NoReport::NothingApplies);
  return GetUIString(2681).arg(definition, preport::LeftOutCount(leftOut), preport::LeftOutReasons(leftOut));
}

// Puts the run's shared state back however the run ends.
class RunFlagsReset {
 public:
  RunFlagsReset() = default;
  ~RunFlagsReset() {
    gAReportChartActive = false;
    gAReportTrendWanted = false;
    gAReportTitleSuffix.clear();
    gClearingSelection = false;
    gAutoReportMode = 0;
  }
  RunFlagsReset(const RunFlagsReset&) = delete;
  RunFlagsReset& operator=(const RunFlagsReset&) = delete;
};

class Runner {
 public:
  // The charts the run leaves out of the printed report are added to `leftOut`.
  Runner(IReportDriver& window, std::vector<preport::LeftOutChart>& leftOut)
      : w_(window), def_(gRunAReport), leftOut_(leftOut) {}
  void Run();
  // The end of the run for the report collected on the window: back when the
  // run made none, gone when it made one; once, however the run ends. True
  // when the report that came back holds anything.
  bool Settle(bool made) {
    if (std::exchange(settled_, true)) return false;
    return w_.SettleCollectedReport(made);
  }

 private:
  const settings::AReportChart& Slot() const {
    return def_.Chapters[static_cast<std::size_t>(gAReportChapter)].Charts[static_cast<std::size_t>(gAReportChart)];
  }
  core::MeasPage& Page() const { return gMeasPages.at(static_cast<std::size_t>(page_ - 1)); }

  void FindAReportChartStyle();
  void SetAReportTrendFlag();
  void ApplyAReportChartStyle();
  void ApplyAReportChartSort();
  void MakeAReportCharts();
  void SelectNextStats();
  void SelectNextStreams(std::int32_t streamGroup);
  void ClearStatSelection();
  void ClearStreamSelection();
  void AddAReportCharts();
  // Stream groups played for the slot: 0 alone on a page without streams.
  std::pair<std::int32_t, std::int32_t> StreamGroupRange(bool voiceRule) const;

  IReportDriver& w_;
  const settings::AReportDefinition def_;
  std::int32_t page_ = 0;
  int styleIndex_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> stats_;
  std::size_t statResume_ = 0;
  bool moreStats_ = false;
  bool moreStreams_ = false;
  bool window_ = false;  // the last stream step checked a window of streams
  std::int32_t topNStart_ = 1;
  std::vector<preport::LeftOutChart>& leftOut_;
  bool settled_ = false;
};

void Runner::Run() {
  const std::size_t chapters = ValidChapterCount(def_);
  // A definition that would make no report says so before anything changes:
  // the report collected on the window stays as it is, cover and all.
  if (const NoReport why = WhyNoReport(def_, gMeasPages); why != NoReport::None) {
    ClearStatusBar1(0);
    Settle(false);
    platform::ui::MsgBox(NoReportText(def_.Name, why), platform::ui::kOkOnly | platform::ui::kInformation);
    return;
  }
  w_.PressClearReport();
  // The definition's layout stays in force: the report manager leaves it alone.
  gPReportLayout = def_.Layout;
  gPReportLayoutSet = -1;
  settings::SetBackgroundLogo(gPReportLayout.Logo);
  FindAReportChartStyle();
  ClearStatusBar1(-1);
  std::int32_t lastPage = 0;
  const auto pages = static_cast<std::int32_t>(gMeasPages.size());
  for (std::size_t c = 0; c < chapters; ++c) {
    const settings::AReportChapter& chapter = def_.Chapters[c];
    if (chapter.Include != -1) continue;
    gAReportChapter = static_cast<std::int32_t>(c);
    for (std::int32_t p = 1; p <= pages; ++p) {
      if (gMeasPages[static_cast<std::size_t>(p - 1)].Category != chapter.MeasType) continue;
      page_ = p;
      gSelPage = p;
      gAReportChart = 0;
      w_.ShowPage(p);
      ClearStatSelection();
      ClearStreamSelection();
      gAReportChartActive = true;
      for (std::size_t k = 0; k < settings::kChartsPerChapter; ++k) {
        if (!Playable(chapter.Charts[k])) continue;
        gAReportChart = static_cast<std::int32_t>(k);
        ClearStatusBar1(-1);
        StatusBar1().SetText(core::StatusPanel::Text1, QStringLiteral("%1 : Chapter %2 : Chart %3")
                                                           .arg(def_.Name, QString::number(c + 1),
                                                                QString::number(k + 1)));
        StatusBar1().SetText(core::StatusPanel::Text2, chapter.Name + " : " + Slot().Name);
        RefreshStatusBar1();
        SetAReportTrendFlag();
        ApplyAReportChartStyle();
        ApplyAReportChartSort();
        MakeAReportCharts();
      }
      gAReportChartActive = false;
      lastPage = p;
    }
  }
  if (gPReportElementCount == 0) {
    // Not a single chart: no report is made (an empty one would be a
    // contents page and a blank page), the report collected comes back, and
    // the run says why.
    ClearStatusBar1(0);
    QString said = NoChartText(def_.Name, leftOut_);
    if (Settle(false)) said += QStringLiteral("\r\n\r\n") + GetUIString(kCollectedKeptText);
    platform::ui::MsgBox(said, platform::ui::kOkOnly | platform::ui::kInformation);
  } else {
    Settle(true);
    // The bar closes empty, unless charts were left out: then it says how many.
    if (leftOut_.empty()) {
      ClearStatusBar1(0);
    } else {
      SayInStatusBar1(LeftOutStatusText(def_.Name, leftOut_));
    }
    w_.PressReportManager();
    w_.PressPrintPreview();
  }
  gSelPage = lastPage;
  if (pages > 0) w_.ShowFirstPage();
}

void Runner::FindAReportChartStyle() {
  const double id = def_.ChartStyleID != 0 ? def_.ChartStyleID : gDefaultChartStyleID;
  styleIndex_ = FindProfileByID(kChartStyleKind, id) + 1;
}

void Runner::SetAReportTrendFlag() {
  const int what = Slot().ChartsToAdd + 1;
  gAReportTrendWanted = what == 1 || what == 4 || what == 5 || what == 7;
}

void Runner::ApplyAReportChartStyle() {
  const settings::AReportChart& slot = Slot();
  w_.SetChartStyle(slot.ChartStyleID != 0 ? FindProfileByID(kChartStyleKind, slot.ChartStyleID) + 1 : styleIndex_);
}

void Runner::ApplyAReportChartSort() { w_.SetSortMode(Slot().Sort); }

void Runner::AddAReportCharts() {
  gPReportAddAllMeas = 0;
  gPReportAddWhat = static_cast<std::int16_t>(Slot().ChartsToAdd + 1);
  for (preport::LeftOutChart& chart : w_.PressAddToReport()) leftOut_.push_back(std::move(chart));
}

std::pair<std::int32_t, std::int32_t> Runner::StreamGroupRange(bool voiceRule) const {
  const core::MeasPage& page = Page();
  const auto groups = static_cast<std::int32_t>(page.StreamGroups.size());
  std::int32_t first = page.Tree == core::TreeMode::None ? 0 : 1;
  // The voice-quality tests are charted on the page's last stream group only.
  const std::int32_t id = Slot().StatIds.front().StatId;
  if (voiceRule && id >= kVoiceQualityFirst && id <= kVoiceQualityLast) first = groups;
  return {first, std::max(first, groups)};
}

void Runner::MakeAReportCharts() {
  stats_ = PageStatistics(Page(), Slot());
  // Statistics the page does not offer are skipped; with none, the slot is.
  if (stats_.empty()) return;
  statResume_ = 0;
  topNStart_ = 1;
  const settings::AReportChart& slot = Slot();
  // Stream groups that check no window (no streams, a disabled tab, the
  // user's own streams) all chart the same: their charts are added once.
  bool addedWithoutWindow = false;
  if (slot.Sort == 0) {
    const auto [first, last] = StreamGroupRange(true);
    for (std::int32_t g = first; g <= last; ++g) {
      do {
        SelectNextStreams(g);
        if (!window_ && std::exchange(addedWithoutWindow, true)) break;
        statResume_ = 0;
        do {
          SelectNextStats();
          AddAReportCharts();
          ClearStatSelection();
        } while (moreStats_);
      } while (moreStreams_);
      ClearStreamSelection();
    }
  } else if (slot.Sort == 1) {
    do {
      SelectNextStats();
      addedWithoutWindow = false;
      const auto [first, last] = StreamGroupRange(false);
      for (std::int32_t g = first; g <= last; ++g) {
        topNStart_ = 1;
        do {
          SelectNextStreams(g);
          if (!window_ && std::exchange(addedWithoutWindow, true)) break;
          AddAReportCharts();
        } while (moreStreams_);
        ClearStreamSelection();
      }
      ClearStatSelection();
    } while (moreStats_);
  }
}

void Runner::SelectNextStats() {
  StatusBar1().SetText(core::StatusPanel::Text3,
                       NextDots(StatusBar1().Text(core::StatusPanel::Text3), QStringLiteral("Selecting Stats")));
  RefreshStatusBar1();
  const int most = Slot().Sort == 0 ? kStatsTogether : 1;
  std::int32_t shownGroup = 0;
  for (int pressed = 0; pressed < most && statResume_ < stats_.size(); ++pressed) {
    const auto [g, s] = stats_[statResume_++];
    if (g != shownGroup) {
      gSelStatGroup = g;
      w_.ShowStatTab(g);
      shownGroup = g;
    }
    gSelStat = s;
    w_.PressStat(s, true);
  }
  moreStats_ = statResume_ < stats_.size();
}

void Runner::SelectNextStreams(std::int32_t streamGroup) {
  const core::MeasPage& page = Page();
  const settings::AReportChart& slot = Slot();
  gSelStreamGroup = streamGroup;
  const bool hasGroup = streamGroup >= 1 && static_cast<std::size_t>(streamGroup) <= page.StreamGroups.size();
  if (page.Tree == core::TreeMode::None || !hasGroup || !w_.StreamTabEnabled(streamGroup) ||
      def_.StreamsOption == 1 || page.StreamGroups[static_cast<std::size_t>(streamGroup - 1)].StreamCount() == 0) {
    window_ = false;
    moreStreams_ = false;
    gAReportTitleSuffix.clear();
    return;
  }
  StatusBar1().SetText(core::StatusPanel::Text3,
                       NextDots(StatusBar1().Text(core::StatusPanel::Text3), QStringLiteral("Selecting Streams")));
  RefreshStatusBar1();
  const core::StreamGroup& group = page.StreamGroups[static_cast<std::size_t>(streamGroup - 1)];
  const std::int32_t count = group.StreamCount();
  const std::int32_t limit = std::min<std::int32_t>(count, slot.TopNCount);
  window_ = true;
  moreStreams_ = true;
  w_.ShowStreamTab(streamGroup);
  const std::int32_t start = topNStart_;
  std::int32_t n = 1;
  if (slot.Sort == 1) {
    n = kStreamsSeparately;
    if (slot.StreamSelect == 1 && limit - start + 1 < kStreamsSeparately) n = limit - start + 1;
  }
  if (slot.Sort == 1) {
    // The window named as far as streams exist.
    QString suffix = QStringLiteral(" (Top %1 - %2").arg(start).arg(std::min(start + n - 1, count));
    const bool named = page.Tree == core::TreeMode::Shared ||
                       (page.Tree == core::TreeMode::PerInterface &&
                        (page.StreamGroups.size() > 1 || gReportInterfaces.size() > 1));
    if (named) suffix += " " + group.Name;
    gAReportTitleSuffix = suffix + " " + page.Name + ")";
  } else {
    gAReportTitleSuffix =
        QStringLiteral(" (Top %1 of %2)").arg(start).arg(slot.StreamSelect == 0 ? count : limit);
  }
  w_.SetTopN(n);
  w_.StepTopN(start == 1 ? 0 : 2);
  topNStart_ = start + n;
  if ((slot.StreamSelect == 0 && topNStart_ > count) || (slot.StreamSelect == 1 && topNStart_ > limit) ||
      (slot.StreamSelect != 0 && slot.StreamSelect != 1)) {
    moreStreams_ = false;
  }
}

void Runner::ClearStatSelection() {
  gClearingSelection = true;
  const core::MeasPage& page = Page();
  for (std::size_t g = 0; g < page.StatGroups.size(); ++g) {
    if (page.StatGroups[g].SelectedCount <= 0) continue;
    gSelStatGroup = static_cast<std::int32_t>(g + 1);
    w_.ShowStatTab(gSelStatGroup);
    const core::StatGroup& group = page.StatGroups[g];
    for (std::size_t s = 0; s < group.Statistics.size(); ++s) {
      if (!group.Statistics[s].Selected) continue;
      gSelStat = static_cast<std::int32_t>(s + 1);
      w_.PressStat(gSelStat, false);
    }
  }
  gClearingSelection = false;
}

void Runner::ClearStreamSelection() {
  gClearingSelection = true;
  topNStart_ = 1;
  if (def_.StreamsOption == 0) {
    const core::MeasPage& page = Page();
    for (std::size_t g = 0; g < page.StreamGroups.size(); ++g) {
      const auto group = static_cast<std::int32_t>(g + 1);
      if (!w_.StreamTabEnabled(group) || page.StreamGroups[g].SelectedCount <= 0) continue;
      gSelStreamGroup = group;
      w_.ShowStreamTab(group);
      w_.ClearTree();
    }
  }
  gAReportTitleSuffix.clear();
  gClearingSelection = false;
}

}  // namespace

NoReport WhyNoReport(const settings::AReportDefinition& definition) {
  const std::size_t chapters = ValidChapterCount(definition);
  bool chapterIn = false;
  bool chartIn = false;
  for (std::size_t c = 0; c < chapters; ++c) {
    const settings::AReportChapter& chapter = definition.Chapters[c];
    if (chapter.Include != -1) continue;
    chapterIn = true;
    for (const settings::AReportChart& slot : chapter.Charts) {
      if (Playable(slot)) return NoReport::None;
      chartIn = chartIn || (SlotDefined(slot) && slot.Include == -1);
    }
  }
  if (chapters == 0 || chartIn) return NoReport::NothingToChart;
  return chapterIn ? NoReport::EveryChartLeftOut : NoReport::EveryChapterLeftOut;
}

NoReport WhyNoReport(const settings::AReportDefinition& definition, const std::vector<core::MeasPage>& pages) {
  if (const NoReport why = WhyNoReport(definition); why != NoReport::None) return why;
  const std::size_t chapters = ValidChapterCount(definition);
  for (std::size_t c = 0; c < chapters; ++c) {
    const settings::AReportChapter& chapter = definition.Chapters[c];
    if (chapter.Include != -1) continue;
    for (const settings::AReportChart& slot : chapter.Charts) {
      if (Charts(chapter, slot, pages)) return NoReport::None;
    }
  }
  return NoReport::NothingApplies;
}

QString NoReportText(const QString& definition, NoReport why) {
  switch (why) {
    case NoReport::None: return {};
    case NoReport::EveryChapterLeftOut: return GetUIString(2682).arg(definition);
    case NoReport::EveryChartLeftOut: return GetUIString(2683).arg(definition);
    case NoReport::NothingToChart: return GetUIString(kNothingToChartText).arg(definition);
    case NoReport::NothingApplies: return GetUIString(2680).arg(definition);
  }
  return {};
}

std::vector<preport::LeftOutChart> RunAReport(IReportDriver& window) {
  // The run sets the chart sort and N slot by slot; the person's own come
  // back afterwards, however the run ends.
  const int sortMode = window.SortMode();
  const int topN = window.TopN();
  std::vector<preport::LeftOutChart> leftOut;
  {
    RunFlagsReset reset;
    Runner runner(window, leftOut);
    try {
      runner.Run();
    } catch (const std::exception& error) {
      ClearStatusBar1(0);
      // Its charts so far are its report; without one, the report collected comes back.
      runner.Settle(gPReportElementCount > 0);
      platform::ui::MsgBox(QStringLiteral("The AutoReport \"%1\" stopped before it was complete: %2")
                               .arg(gRunAReport.Name, QString::fromLocal8Bit(error.what())),
                           platform::ui::kOkOnly | platform::ui::kExclamation);
    }
  }
  try {
    window.SetSortMode(sortMode);
    window.SetTopN(topN);
  } catch (const std::exception& error) {
    platform::ui::MsgBox(QStringLiteral("The chart sort and N could not be put back after the AutoReport: %1")
                             .arg(QString::fromLocal8Bit(error.what())),
                         platform::ui::kOkOnly | platform::ui::kExclamation);
  }
  return leftOut;
}

}  // namespace autoreport
