// The traffic decoders' frame: entity selection in its two styles with the
// pre-filter exchange, the pre-filter's proposal and choice, sub-records read
// back to back, and the value rules (running counters, logged times, channel
// rates from the channel profile).
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "decoders/traffic/prefilter.h"
#include "decoders/traffic/stream_frame.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "support/open_logfile.h"
#include "support/qt_printers.h"
#include "support/scripted_chooser.h"

namespace {

using namespace decoders;

using testing_support::Choose;
using testing_support::ScriptedChooser;

// Installs one log file named office.dat as current file 1 and clears the pre-filter state. The
// destructor undoes these global changes and restores gMaxPrompt, so cases cannot leak into each
// other.
class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    testing_support::BindEnglishTexts();
    gLogFiles.assign(1, core::LogFileEntry{});
    gLogFiles[0].FileName = "office.dat";
    gCurrentLogFile = 1;
    gPrefilter = PrefilterState{};
  }
  ~FrameTest() override {
    gLogFiles.clear();
    gPrefilter = PrefilterState{};
    gMaxPrompt = savedPrompt_;
    gProfiles = settings::ProfileSet{};
  }

 private:
  // Initialised before the constructor body runs, so it captures gMaxPrompt before any test
  // changes it.
  std::int32_t savedPrompt_ = gMaxPrompt;
};

// A section of records, each carrying the entity keys it mentions.
using Records = std::vector<std::vector<int>>;

// Gives one candidate time per record, 60 seconds apart from 1,000,000 s, with no fraction, zone
// or shift.
std::vector<PrefilterTime> TimesOf(const Records& records) {
  std::vector<PrefilterTime> times;
  for (std::size_t r = 0; r < records.size(); ++r) {
    times.push_back(MakePrefilterTime(1'000'000 + static_cast<std::int32_t>(r) * 60, 0, 0, 0));
  }
  return times;
}

// The collected style over records: every record from StartRecord on adds
// each unknown key; the scan stops as the rule says.
std::vector<int> Collect(const Records& records, std::int32_t limit, std::vector<std::int32_t>* starts = nullptr) {
  // SelectEntities may call the scan more than once, first from record 1 and again from a chosen
  // record. That is why each pass starts by clearing the list.
  EntityList<int, int> found;
  SelectEntities(
      {limit, 5207},
      [&](const EntityScanRule& rule) -> std::size_t {
        if (starts) starts->push_back(rule.StartRecord());
        found.clear();
        // StartRecord counts records from 1, so record 1 is index 0.
        for (std::size_t r = static_cast<std::size_t>(rule.StartRecord()) - 1; r < records.size(); ++r) {
          for (int key : records[r]) {
            // Each key is counted once, however many records mention it.
            if (found.IndexOf(key)) continue;
            found.Add(key, 0);
            // The rule decides when the count is enough to stop. The pass then ends early and
            // reports the size it reached.
            if (rule.StopsAt(found.size())) return found.size();
          }
        }
        return found.size();
      },
      [&] { return TimesOf(records); });
  std::vector<int> keys;
  for (const auto& e : found) keys.push_back(e.key);
  return keys;
}

// Trace of the third case: all 7 keys exceed a limit of 6, so the user is asked and picks record
// 3. A second pass from there finds 4, 5, 6 and 7. In the fourth case the pass from record 2 still
// exceeds a limit of 2, but only the first 2 keys are kept and the user is not asked again.
TEST_F(FrameTest, CollectedEntitiesAndWhenTheUserIsAsked) {
  const Records records = {{1, 2}, {2, 3}, {4, 5}, {5, 6, 7}};
  struct Case {
    const char* title;
    std::int32_t prompt;  // gMaxPrompt: 0 on, 1 off
    std::int32_t limit;
    std::int32_t choice;  // candidate the user picks
    bool asked;
    std::vector<int> entities;
    std::vector<std::int32_t> starts;  // StartRecord of each scan pass
  } const cases[] = {
      {"prompt off: the first ones of the whole section", 1, 3, 0, false, {1, 2, 3}, {1}},
      {"prompt on, exactly the limit", 0, 7, 0, false, {1, 2, 3, 4, 5, 6, 7}, {1}},
      {"prompt on, one more than the limit", 0, 6, 3, true, {4, 5, 6, 7}, {1, 3}},
      {"the chosen record still holds more than the limit", 0, 2, 2, true, {2, 3}, {1, 2}},
      {"the last record", 0, 3, 4, true, {5, 6, 7}, {1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gMaxPrompt = c.prompt;
    ScriptedChooser chooser(Choose(c.choice));
    ScopedStartRecordChooser installed(chooser);
    std::vector<std::int32_t> starts;
    EXPECT_EQ(Collect(records, c.limit, &starts), c.entities);
    EXPECT_EQ(starts, c.starts);
    // ASSERT so that seen[0] is only read when a prompt happened.
    ASSERT_EQ(chooser.seen.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      // Shows what the chooser was given: the log file's name, the measurement text twice, nothing
      // applied yet, and one candidate time per record.
      const PrefilterState& shown = chooser.seen[0];
      EXPECT_EQ(shown.Text1, "office.dat");
      EXPECT_EQ(shown.Text2, "Voice");
      EXPECT_EQ(shown.Text3, "Voice");
      EXPECT_EQ(shown.Applied, 0);
      EXPECT_EQ(shown.TimeCount, 4);
      EXPECT_EQ(shown.Times, TimesOf(records));
    }
    // The call's part of the state is cleared for the next decoder.
    EXPECT_EQ(gPrefilter.Applied, 0);
    EXPECT_EQ(gPrefilter.StartRecord, 1);
  }
}

// In this style, TableRecord picks one record and KeptTableEntries cuts its table to the limit.
// Without a choice the last record, 3, is used.
TEST_F(FrameTest, TableOfOneRecord) {
  // Each record carries a table; the entities are those of one table.
  const Records tables = {{1, 2, 3, 4, 5}, {6, 7}, {8, 9, 10}};
  auto select = [&](std::int32_t limit, bool atLimit, std::vector<std::int32_t>* from) {
    std::vector<int> kept;
    SelectEntities(
        {limit, 5201, atLimit},
        [&](const EntityScanRule& rule) -> std::size_t {
          const std::int32_t record = rule.TableRecord(static_cast<std::int32_t>(tables.size()));
          from->push_back(record);
          const auto& table = tables[static_cast<std::size_t>(record) - 1];
          kept.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(rule.KeptTableEntries(table.size())));
          return kept.size();
        },
        [&] { return TimesOf(tables); });
    return kept;
  };
  struct Case {
    const char* title;
    std::int32_t prompt;
    std::int32_t limit;
    std::int32_t choice;
    bool atLimit;  // the user is asked when a table reaches the limit
    std::vector<int> kept;
    std::vector<std::int32_t> from;
  } const cases[] = {
      {"prompt off: the last table, cut", 1, 2, 0, false, {8, 9}, {3}},
      {"prompt on, the last table fits", 0, 3, 0, false, {8, 9, 10}, {3}},
      {"prompt on, too long: the chosen table, cut", 0, 2, 1, false, {1, 2}, {3, 1}},
      {"reaching the limit asks", 0, 3, 2, true, {6, 7}, {3, 2}},
      {"reaching the limit, the chosen table cut", 0, 3, 1, true, {1, 2, 3}, {3, 1}},
      {"below the limit does not ask", 0, 4, 0, true, {8, 9, 10}, {3}},
      {"reaching the limit with the prompt off does not ask", 1, 3, 0, true, {8, 9, 10}, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gMaxPrompt = c.prompt;
    ScriptedChooser chooser(Choose(c.choice));
    ScopedStartRecordChooser installed(chooser);
    std::vector<std::int32_t> from;
    EXPECT_EQ(select(c.limit, c.atLimit, &from), c.kept);
    EXPECT_EQ(from, c.from);
    // Every record after the first in from is a pass that follows a choice, so the user was asked
    // once for each such pass.
    EXPECT_EQ(chooser.seen.size(), c.from.size() - 1);
  }
}

// A bad answer still ends after one prompt. No choice keeps record 1, 99 is clamped to the last
// record (2), and -4 falls back to record 1.
TEST_F(FrameTest, AChooserThatChoosesBadlyStillEndsTheSelection) {
  gMaxPrompt = 0;
  const Records records = {{1, 2, 3}, {4, 5, 6}};
  struct Case {
    const char* title;
    std::function<void(PrefilterState&)> answer;
    std::vector<int> entities;
  } const cases[] = {
      {"returns without a choice", [](PrefilterState&) {}, {1, 2}},
      {"a record past the last", [](PrefilterState& s) { s.StartRecord = 99; }, {4, 5}},
      {"a negative record", [](PrefilterState& s) { s.StartRecord = -4; }, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ScriptedChooser chooser(c.answer);
    ScopedStartRecordChooser installed(chooser);
    EXPECT_EQ(Collect(records, 2), c.entities);
    EXPECT_EQ(chooser.seen.size(), 1u);
  }
}

// No chooser is installed here. A kept time equal to record 2's time makes record 2 the proposal,
// the selection starts there, and KeepTime is left as it was.
TEST_F(FrameTest, WithoutAChooserTheProposalIsTaken) {
  gMaxPrompt = 0;
  gPrefilter.KeepTime = -1;
  gPrefilter.KeptTime = TimesOf({{}, {}, {}})[1].Date;  // the time of record 2
  EXPECT_EQ(Collect({{1, 2, 3}, {4, 5}, {6}}, 2), (std::vector<int>{4, 5}));
  EXPECT_EQ(gPrefilter.KeepTime, -1);
}

TEST_F(FrameTest, ALimitOfZeroSelectsNothing) {
  EXPECT_FALSE(LimitAllowsEntities(0));
  EXPECT_FALSE(LimitAllowsEntities(-1));
  EXPECT_TRUE(LimitAllowsEntities(1));
  // A limit that allows no entities makes the selection throw rather than return an empty list.
  EXPECT_THROW(Collect({{1}}, 0), DecodeError);
}

// With KeepTime 0 the proposal is candidate 1. With -1 it is the first candidate at or after
// KeptTime, or the last one when KeptTime is later than all of them.
TEST_F(FrameTest, ProposalAndChoiceOfThePrefilter) {
  PrefilterState state;
  for (std::int32_t s : {100, 200, 300}) state.Times.push_back(MakePrefilterTime(s, 0, 0, 0));
  state.TimeCount = 3;
  const double at200 = state.Times[1].Date;
  struct Case {
    const char* title;
    std::int16_t keepTime;
    double keptTime;
    std::int32_t proposed;
  } const cases[] = {
      {"nothing kept: the first", 0, at200, 1},
      {"kept, equal to a candidate", -1, at200, 2},
      {"kept, between two candidates", -1, at200 + 1e-6, 3},
      {"kept, before every candidate", -1, 0, 1},
      {"kept, after every candidate: the last", -1, at200 + 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    state.KeepTime = c.keepTime;
    state.KeptTime = c.keptTime;
    EXPECT_EQ(ProposedCandidate(state), c.proposed);
    EXPECT_EQ(ProposesKeptTime(state), c.keepTime == -1);
  }

  // OK with the box ticked keeps the chosen time; without it the kept time stays.
  CommitPrefilterChoice(state, 3, true);
  EXPECT_EQ(state.StartRecord, 3);
  EXPECT_EQ(state.Applied, -1);
  EXPECT_EQ(state.KeepTime, -1);
  EXPECT_EQ(state.KeptTime, state.Times[2].Date);
  // Unticked: KeepTime is cleared, but the earlier KeptTime is left in place.
  CommitPrefilterChoice(state, 1, false);
  EXPECT_EQ(state.StartRecord, 1);
  EXPECT_EQ(state.KeepTime, 0);
  EXPECT_EQ(state.KeptTime, state.Times[2].Date);
  // A record past TimeCount is clamped to the last candidate, 3.
  CommitPrefilterChoice(state, 40, false);
  EXPECT_EQ(state.StartRecord, 3);

  PrefilterState empty;
  empty.KeepTime = -1;
  // With no candidates the proposal is still record 1.
  EXPECT_EQ(ProposedCandidate(empty), 1);
}

// The date is a day count where 25,569 is 1970-01-01. The seconds, the shift of 60 s and the 0.5 s
// fraction are added as a fraction of a day, and the zone adds 2/24 of a day. The raw seconds and
// fraction are kept unchanged.
TEST_F(FrameTest, CandidateDatesFollowTheLogfilesZoneAndShift) {
  // 1970-01-02 00:00:00.5 UTC, two hours east, shifted by a minute.
  gLogFiles[0].ZoneHours = 2;
  gLogFiles[0].TimeShift = 60;
  const PrefilterTime t = LogfileCandidate(86'400, 500'000'000);
  EXPECT_EQ(t, MakePrefilterTime(86'400, 500'000'000, 2, 60));
  EXPECT_EQ(t.Seconds, 86'400);
  EXPECT_EQ(t.Fraction, 500'000'000);
  EXPECT_DOUBLE_EQ(t.Date, 25'569 + (86'400 + 60 + 0.5) / 86'400 + 2.0 / 24);
  EXPECT_FALSE(PrefilterDateText(t.Date).isEmpty());
  // The text must change when the date moves by an hour, so it cannot be just the day.
  EXPECT_NE(PrefilterDateText(t.Date), PrefilterDateText(t.Date + 1.0 / 24));
}

TEST_F(FrameTest, EntitiesKeepTheirFirstAppearance) {
  EntityList<int, QString> list;
  // Add returns the entry's index, which reflects its order of first appearance.
  EXPECT_EQ(list.Add(30, "a"), 0u);
  EXPECT_EQ(list.Add(10, "b"), 1u);
  EXPECT_EQ(list.Add(30, "c"), 0u) << "a known key keeps its place and its info";
  EXPECT_EQ(list[0].info, "a");
  EXPECT_EQ(list.IndexOf(10), 1u);
  EXPECT_FALSE(list.IndexOf(20));
  EXPECT_EQ(list.size(), 2u);
}

// The 32-bit rule adds 2^32 whenever the value falls, even from a previous value beyond 32 bits.
// So the last case gives 2^32 - 3*2^32 + 7. The 64-bit rule takes a fall as a reset and returns
// the current value.
TEST_F(FrameTest, RunningCountersAndLoggedTimes) {
  constexpr double k2To32 = 4294967296.0;
  struct Case {
    const char* title;
    std::optional<double> previous;
    double current;
    double delta32;
    double delta64;
  } const cases[] = {
      {"no previous value: as read", std::nullopt, 500, 500, 500},
      {"growth", 100, 350, 250, 250},
      {"a 32-bit counter wraps once", 4294967000.0, 200, 496, 200},
      {"a 64-bit counter that fell was reset", 3 * k2To32, 7, k2To32 - 3 * k2To32 + 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(RunningDelta32(c.previous, c.current), c.delta32);
    EXPECT_EQ(RunningDelta64(c.previous, c.current), c.delta64);
  }
  // BitRate is bytes times 8 over seconds: 1000*8/2 = 4000. A zero duration gives 0.
  EXPECT_EQ(BitRate(1000, 2), 4000);
  EXPECT_EQ(BitRate(1000, 0), 0);

  std::vector<core::SampleTime> times(4);
  // The first logged time gets interval 0. The next gets 1002.25 - 1000.75 = 1.5 s, and a repeated
  // time gets 0.
  SetLoggedTime(times, 1, 1000, 750'000'000);
  SetLoggedTime(times, 2, 1002, 250'000'000);
  SetLoggedTime(times, 3, 1002, 250'000'000);
  EXPECT_EQ(times[1], (core::SampleTime{1000, 750'000'000, 0}));
  EXPECT_EQ(times[2], (core::SampleTime{1002, 250'000'000, 1.5}));
  EXPECT_EQ(times[3].Interval, 0);
  // Index 4 is past the end of a 4-slot vector, so it throws.
  EXPECT_THROW(SetLoggedTime(times, 4, 0, 0), DecodeError);
}

TEST_F(FrameTest, ChannelRatesFromTheChannelProfile) {
  using settings::ChannelEntry;
  constexpr double kLine = 2'048'000;
  // Entry type 0 is a DLCI in kbit/s, 1 is a VPI.VCI in cells per second, and 2 is a VLAN in
  // Mbit/s. The expected rates scale these by 1000, 424 and 1,000,000; for example 1000 cells give
  // 424,000.
  settings::ChannelProfile profile;
  profile.Entries = {
      ChannelEntry{0, 16, 0, "Head office", 64, 0},     // DLCI 16, 64 kbit/s
      ChannelEntry{1, 1, 32, "", 1000, 0},              // VPI.VCI 1.32, 1000 cells/s
      ChannelEntry{2, 100, 0, "Voice VLAN", 10, 0},     // VLAN 100, 10 Mbit/s
      ChannelEntry{0, 17, 0, "", 0, 0},                 // DLCI 17 without a rate
      ChannelEntry{0, 20, 0, "", 3'000'000, 0},         // past 32 bits in bit/s
      ChannelEntry{1, 2, 40, "", 5'064'820, 0},
      ChannelEntry{2, 200, 0, "", 2148, 0},
  };
  // EntryCount is set to match the entries so that lookups cover all seven.
  profile.EntryCount = static_cast<std::int16_t>(profile.Entries.size());
  struct Case {
    const char* title;
    std::int16_t action;
    ChannelType type;
    std::int32_t id;
    std::int32_t vci;
    double rate;
    QString label;
  } const cases[] = {
      {"DLCI in kbit/s", 0, ChannelType::Dlci, 16, 0, 64'000, "Head office"},
      {"VPI.VCI in cells per second", 0, ChannelType::VpiVci, 1, 32, 424'000, "own"},
      {"VLAN in Mbit/s", 0, ChannelType::Vlan, 100, 0, 10'000'000, "Voice VLAN"},
      {"DLCI rate in 64 bits", 0, ChannelType::Dlci, 20, 0, 3'000'000'000.0, "own"},
      {"VPI.VCI rate in 64 bits", 0, ChannelType::VpiVci, 2, 40, 5'064'820.0 * 424, "own"},
      {"VLAN rate in 64 bits", 0, ChannelType::Vlan, 200, 0, 2'148'000'000.0, "own"},
      {"another type's id does not match", 1, ChannelType::Dlci, 1, 32, kLine, "own"},
      {"no rate, Disable", 0, ChannelType::Dlci, 17, 0, 0, "own"},
      {"no rate, Use Line Rate", 1, ChannelType::Dlci, 17, 0, kLine, "own"},
      {"no rate, Prompt for Rate", 2, ChannelType::Dlci, 17, 0, 0, "own"},
      {"no entry, Disable", 0, ChannelType::Vlan, 7, 0, 0, "own"},
      {"no entry, Use Line Rate", 1, ChannelType::Vlan, 7, 0, kLine, "own"},
      {"no entry, Prompt for Rate", 2, ChannelType::Vlan, 7, 0, 0, "own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The undefined action applies both to a missing entry and to an entry whose rate is 0: 0
    // gives no rate, 1 uses the line rate, and 2 gives 0 here. The label falls back to the
    // argument when the entry has none.
    profile.UndefinedAction = c.action;
    gProfiles.ChannelProfiles = {profile};
    const ChannelRateRule rule = ChannelRateRule::Find(0, c.type, c.id, c.vci);
    EXPECT_EQ(rule.Rate(kLine), c.rate);
    EXPECT_EQ(rule.Label("own"), c.label);
  }
  // Without a channel profile there is no channel rate at all.
  profile.UndefinedAction = 1;
  gProfiles.ChannelProfiles = {profile};
  // Profile -1, and profile 1 when only profile 0 exists, both find no profile. There is then no
  // rate even with action 1, and the fallback label is used.
  for (std::int16_t none : {std::int16_t{-1}, std::int16_t{1}}) {
    const ChannelRateRule rule = ChannelRateRule::Find(none, ChannelType::Dlci, 16, 0);
    EXPECT_FALSE(rule.hasProfile());
    EXPECT_EQ(rule.Rate(kLine), 0);
    EXPECT_EQ(rule.Label("own"), "own");
  }
  // Utilisation of a channel: no value below a rate of 1.
  EXPECT_EQ(ChannelUtilisation(32'000, 64'000), 50);
  // Like Utilisation, a rate of 1 gives an uncapped percentage: 32,000/1*100.
  EXPECT_EQ(ChannelUtilisation(32'000, 1), 3'200'000);
  EXPECT_EQ(ChannelUtilisation(32'000, 0.5), -9999);
  EXPECT_EQ(ChannelUtilisation(32'000, 0), -9999);
  EXPECT_EQ(Utilisation(32'000, 0.5), 0) << "line utilisation gives 0 instead";
}

}  // namespace
