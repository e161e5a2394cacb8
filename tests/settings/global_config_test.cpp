/*
 * Exercises the global configuration model and its helper functions against temporary data,
 * program and registry-hive directories. UI messages are answered by a scripted seam, and profile
 * editors are answered from ScriptedInput's queue. SetUp gives each test fresh settings and empty
 * profile globals. Tests that need stored profiles build them through SaveTwoOfEach, which drives
 * Add and AddDetail and commits with Ok. Tests then check a model's rows, the globals, or the
 * profile files on disk. A fresh GlobalConfigModel() is used to see what a commit or Cancel left
 * behind, since constructing a model is where a damaged file gets reported.
 */
#include "settings/global_config.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "core/report_road.h"
#include "platform/ui_seam_scripted.h"
#include "settings/registry_calls.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace settings;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Answers the model's editor calls from a queue: each answer either cancels
// or sets the texts / the entry it carries.
class ScriptedInput final : public ProfileInputRunner {
 public:
  // One scripted reply. When ok is false the editor call returns false. Otherwise the call that
  // consumes the answer takes only its own fields: name, description and action for EditNames,
  // channel or lineSpeed for the entry editors.
  struct Answer {
    bool ok = true;
    QString name;
    QString description;
    std::int16_t action = 0;
    ChannelEntry channel;
    LineSpeedEntry lineSpeed;
  };
  static Answer Cancelled() {
    Answer a;
    a.ok = false;
    return a;
  }
  // Consumed front first. Once it is empty, every further call behaves as a cancel, so a test that
  // queues too few answers sees cancels rather than stale data.
  std::deque<Answer> answers;
  // Records each editor call in order. EditNames passes the model's mode through, while the entry
  // editors log the fixed markers 2 and 4, so a test can tell which editor ran.
  std::vector<int> modes;

  // The mode is logged before the answer is taken, so a cancelled call is still recorded. A null
  // action pointer means the answer's action is ignored.
  bool EditNames(int mode, QString& name, QString& description, std::int16_t* action) override {
    modes.push_back(mode);
    const Answer a = Next();
    if (!a.ok) return false;
    name = a.name;
    description = a.description;
    if (action != nullptr) *action = a.action;
    return true;
  }
  // On cancel the entry is left untouched and false is returned.
  bool EditLineSpeedEntry(LineSpeedEntry& entry) override {
    modes.push_back(2);
    const Answer a = Next();
    if (a.ok) entry = a.lineSpeed;
    return a.ok;
  }
  // The list of existing entries is ignored here, so refusing duplicates is left to the model,
  // which the duplicate test relies on.
  bool EditChannelEntry(ChannelEntry& entry, const std::vector<ChannelEntry>&) override {
    modes.push_back(4);
    const Answer a = Next();
    if (a.ok) entry = a.channel;
    return a.ok;
  }

 private:
  Answer Next() {
    if (answers.empty()) return Cancelled();
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

// An accepted EditNames answer; its action is 0 and its channel and line-speed fields stay
// default.
ScriptedInput::Answer Named(const char* name, const char* description = "") {
  ScriptedInput::Answer a;
  a.name = name;
  a.description = description;
  return a;
}
// An accepted channel answer. The display name is fixed, so only type, id and VCI tell entries
// apart.
ScriptedInput::Answer Channel(std::int16_t type, std::int32_t id, std::int32_t vci = 0) {
  ScriptedInput::Answer a;
  a.channel.ChannelType = type;
  a.channel.ChannelId = id;
  a.channel.Vci = vci;
  a.channel.DisplayName = "site";
  return a;
}

// Isolates each test from the machine: the temporary directories exist before the environment
// variables redirect data and registry lookups into them, and the scripted UI seam is installed
// for the fixture's whole life.
class GlobalConfigTest : public ::testing::Test {
 protected:
  // Sets the locale id before binding the string libraries, then applies fresh settings and points
  // gProgramDir at the temporary program directory. Profiles, chart style and the cancel flag
  // start empty, so no state carries over between tests.
  void SetUp() override {
    gLCID = 1033;
    BindStringLibraries();
    ApplyFreshSettings();
    gProgramDir = program_.path().string();
    gProfiles = {};
    gCurrentChartStyle = {};
    gCancelled = 0;
  }
  // Clears the shared globals so the next test does not inherit them.
  void TearDown() override {
    gProfiles = {};
    gCurrentChartStyle = {};
    gProgramDir.clear();
  }

  // Two profiles of every kind, saved as the program's own files.
  void SaveTwoOfEach() {
    // Each kind gets the profiles first and second, and the first channel profile then gets two
    // entries: type 0 with id 100, and type 1 with VCI 32.
    GlobalConfigModel model;
    ScriptedInput input;
    // The two answers are queued afresh for each kind, and each Add consumes one.
    for (std::int16_t kind : {kLineSpeeds, kChannels, kLayouts, kChartStyles}) {
      input.answers = {Named("first", "one"), Named("second", "two")};
      model.Add(kind, input);
      model.Add(kind, input);
    }
    input.answers = {Channel(0, 100), Channel(1, 0, 32)};
    // Profile 0 is selected first so that AddDetail adds to the first channel profile.
    model.SelectProfile(kChannels, 0);
    model.AddDetail(kChannels, input);
    model.AddDetail(kChannels, input);
    // A fatal assertion here leaves only this helper, not the calling test.
    ASSERT_TRUE(model.Ok({}));
  }

  // Snapshot of each kind's own file, with "(none)" for a missing file, so that whole before/after
  // states compare, including whether a file exists.
  std::map<std::int16_t, std::string> Files() const {
    std::map<std::int16_t, std::string> files;
    for (std::int16_t kind : {kAutoReports, kLineSpeeds, kChannels, kLayouts, kChartStyles}) {
      files[kind] = fs::exists(OwnProfileFile(kind)) ? ReadFile(OwnProfileFile(kind)) : std::string("(none)");
    }
    return files;
  }

  // Member order matters: each TempDir is built before the ScopedEnv that points at it, and the
  // seam object exists before ScopedSeam installs it.
  TempDir data_;
  TempDir program_;
  TempDir hives_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
  platform::ui::ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

// Each pair is text typed into a maximum box and the text shown afterwards. Decimals round half to
// even (12.5 gives 12, 13.5 gives 14), spaces are trimmed and leading zeros dropped. Values above
// 1023, negatives, exponents, hex, empty text and overlong digits all become 1024.
TEST_F(GlobalConfigTest, MaximumBoxesKeepZeroTo1023AndTurnEverythingElseInto1024) {
  const std::pair<const char*, const char*> cases[] = {
      {"5000", "1024"}, {"-3", "1024"}, {"abc", "1024"}, {"0", "0"},     {"1023", "1023"}, {"1024", "1024"},
      {"007", "7"},     {"12.5", "12"}, {"13.5", "14"},  {" 42 ", "42"}, {"1e3", "1024"},  {"0x10", "1024"},
      {"", "1024"},     {"99999999999999999999", "1024"},
  };
  for (const auto& [typed, shown] : cases) EXPECT_EQ(ValidateMaxText(typed), shown) << typed;
}

TEST_F(GlobalConfigTest, TypedNumbersFollowOneGrammar) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"17", 17},       {"+17", 17},         {"-17", -17},        {"2.5", 2},    {"3.5", 4},
      {"-2.5", -2},     {".4", 0},           {"2147483647", 2147483647},        {"2147483648", std::nullopt},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},               {"1e2", std::nullopt},
      {"&H10", std::nullopt}, {"1,000", std::nullopt}, {"1 000", std::nullopt}, {".", std::nullopt},
      {"", std::nullopt},     {"-", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseWholeNumber(text), value) << text;
  EXPECT_EQ(ParseOptionalLong(""), 0);
  EXPECT_EQ(ParseOptionalLong("64"), 64);
  EXPECT_EQ(FormatOptionalLong(0), "");
  EXPECT_EQ(FormatOptionalLong(64), "64");
}

// The label depends on the channel type. Type 0 shows the id alone, type 1 joins id and VCI with a
// point, and type 2 shows the id while ignoring the VCI. The rate's unit also comes from the type.
// Any other type, and a rate of 0, give empty text.
TEST_F(GlobalConfigTest, ChannelEntriesAsTexts) {
  auto entry = [](std::int16_t type, std::int32_t id, std::int32_t vci) {
    ChannelEntry e;
    e.ChannelType = type;
    e.ChannelId = id;
    e.Vci = vci;
    return e;
  };
  const std::pair<QString, QString> cases[] = {
      {FormatChannelId(entry(0, 100, 0)), "DLCI 100"},
      {FormatChannelId(entry(1, 0, 32)), "VPi.VCi 0.32"},
      {FormatChannelId(entry(2, 12, 5)), "VLAN ID 12"},
      {FormatChannelId(entry(3, 12, 5)), ""},
      {FormatChannelRate(entry(0, 1, 0), 64), "64 kbps"},
      {FormatChannelRate(entry(1, 1, 0), 1000), "1000 cps"},
      {FormatChannelRate(entry(2, 1, 0), 100), "100 Mbps"},
      {FormatChannelRate(entry(0, 1, 0), 0), ""},
      {FormatChannelRate(entry(7, 1, 0), 64), ""},
      {FormatChannelType(1), "VPi.VCi"},
      {FormatChannelType(-1), ""},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

// Validators return a text id, with 0 meaning accepted. An empty name is refused but a blank one
// is not, and an empty user rate is refused only when the second argument is 1.
// ValidateChannelEntry takes type, id, VCI and rate texts and reports the refusing text id and the
// box in error: 1 for the id, 2 for the VCI.
TEST_F(GlobalConfigTest, ProfileInputRefusals) {
  EXPECT_EQ(ValidateProfileName(""), 2314);
  EXPECT_EQ(ValidateProfileName("  "), 0);
  EXPECT_EQ(ValidateLineSpeedUserRate("", 0), 0);
  EXPECT_EQ(ValidateLineSpeedUserRate("", 1), 2315);
  EXPECT_EQ(ValidateLineSpeedUserRate("-5", 0), 2315);
  EXPECT_EQ(ValidateLineSpeedUserRate("64", 1), 0);
  EXPECT_EQ(ValidateChannelEntry({0, "16", "", ""}).textId, 2315);  // an empty rate does not convert
  EXPECT_EQ(ValidateChannelEntry({0, "x", "", "0"}).box, 1);
  EXPECT_EQ(ValidateChannelEntry({0, "16", "x", "0"}).textId, 0);  // the VCI box is hidden for DLCI
  EXPECT_EQ(ValidateChannelEntry({1, "16", "x", "0"}).box, 2);
}

// A new line-speed profile is seeded with all 24 entries of DefaultLineSpeedTable, every one with
// RateMode 0. A row shows interface, typical rate, an empty user rate and the mode's label.
TEST_F(GlobalConfigTest, NewLineSpeedProfilesHoldThe24DefaultInterfaces) {
  GlobalConfigModel model;
  ScriptedInput input;
  input.answers = {Named("lab")};
  model.Add(kLineSpeeds, input);
  ASSERT_EQ(gProfiles.LineSpeedProfiles.size(), 1u);
  const auto& entries = gProfiles.LineSpeedProfiles[0].Entries;
  EXPECT_EQ(entries, DefaultLineSpeedTable());
  EXPECT_EQ(model.DetailRows(kLineSpeeds).size(), 24u);
  const ListRow first{"Ethernet", "10 Mbps", "", "Use Observed Rate"};
  EXPECT_EQ(model.DetailRows(kLineSpeeds)[0], first);
  EXPECT_EQ(model.DetailRows(kLineSpeeds)[21][0], "ATM OC3");
  EXPECT_EQ(entries[21].TypicalRate, 353211);
  EXPECT_EQ(entries[16].InterfaceType, 22);
  for (const auto& e : entries) EXPECT_EQ(e.RateMode, 0);
}

// Commits layouts, chart styles, the five maximum texts, the prompt flag and plot-by. It then
// clears the globals and reloads them, to show that Ok wrote each one. The palette callback must
// run exactly once, with the stored style's palette index.
TEST_F(GlobalConfigTest, OkWritesTheRegistryTheFiveFilesAndThePalette) {
  GlobalConfigModel model;
  ScriptedInput input;
  input.answers = {Named("print"), Named("bright")};
  model.Add(kLayouts, input);
  model.Add(kChartStyles, input);
  model.SetAsDefault(kLayouts);
  model.SetAsDefault(kChartStyles);
  // StoreChartStyle writes the current style into the selected profile, so the palette change is
  // made on gCurrentChartStyle before it.
  gCurrentChartStyle.PaletteIndex = 1;
  model.StoreChartStyle();
  model.maxTexts = {"10", "20", "30", "40", "50"};
  model.maxPrompt = 0;
  model.plotBy = 1;
  std::vector<int> palettes;
  ASSERT_TRUE(model.Ok([&](int palette) { palettes.push_back(palette); }));
  EXPECT_EQ(palettes, std::vector<int>{1});
  const double layoutId = gProfiles.LayoutProfiles[0].ID;
  const double styleId = gProfiles.ChartStyles[0].ID;

  // Zeroing first means the values checked below can only have come from LoadSettings.
  gMaxChannels = gMaxConnections = gPlotBy = gMaxPrompt = 0;
  gDefaultLayoutID = gDefaultChartStyleID = 0;
  LoadSettings();
  // Set again so that OwnProfileFile below looks in the temporary program directory, whatever
  // LoadSettings left there.
  gProgramDir = program_.path().string();
  // The first box feeds gMaxChannels and the fifth feeds gMaxConnections.
  EXPECT_EQ(gMaxChannels, 10);
  EXPECT_EQ(gMaxConnections, 50);
  EXPECT_EQ(gMaxPrompt, 0);
  EXPECT_EQ(gPlotBy, 1);
  EXPECT_EQ(FormatIDText(gDefaultLayoutID), FormatIDText(layoutId));
  EXPECT_EQ(FormatIDText(gDefaultChartStyleID), FormatIDText(styleId));
  for (std::int16_t kind : {kAutoReports, kLineSpeeds, kChannels, kLayouts, kChartStyles})
    EXPECT_TRUE(fs::exists(OwnProfileFile(kind))) << kind;

  // Emptying gProfiles before reloading shows the style came back from its file, not from memory.
  gProfiles = {};
  LoadAllProfiles();
  ASSERT_EQ(gProfiles.ChartStyles.size(), 1u);
  EXPECT_EQ(gProfiles.ChartStyles[0].Name, "bright");
  EXPECT_EQ(gProfiles.ChartStyles[0].PaletteIndex, 1);
}

// A damaged layouts file while an AutoReport embeds a layout: OK merges
// that layout back into the list, which is no change of the person's, so
// the file stays as it is; the merged layout is there in memory.
TEST_F(GlobalConfigTest, OkLeavesADamagedFileWhoseListOnlyGotMergedLayouts) {
  AReportDefinition definition;
  definition.ID = 41000;
  definition.Name = "Weekly";
  definition.Layout = MakeDefaultLayout(-1);
  definition.Layout.ID = 41001;
  definition.Layout.Name = "embedded";
  gProfiles.AReports = {definition};
  gProfiles.LayoutProfiles = {MakeDefaultLayout(-1)};
  // Both kinds are saved so that a valid layouts file exists before its first byte is overwritten.
  ASSERT_TRUE(SaveProfiles(kAutoReports, false));
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  gProfiles = {};
  const fs::path layouts = OwnProfileFile(kLayouts);
  std::string damaged = ReadFile(layouts);
  damaged[0] = 'X';
  testing_support::WriteFile(layouts, damaged);

  // The one warning about the damaged file is answered in advance. It appears when the model is
  // constructed, and the count check after Ok shows that no second message appeared.
  seam_.AnswerMessage(platform::ui::kOk);
  GlobalConfigModel model;
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_TRUE(seam_.messageTexts()[0].startsWith(QString::fromStdString(layouts.string()) + " is not a valid"));
  EXPECT_TRUE(model.ProfileRows(kLayouts).empty());
  EXPECT_TRUE(model.Ok({}));
  EXPECT_EQ(seam_.messageTexts().size(), 1);
  // Byte for byte the damaged content: Ok did not rewrite the file.
  EXPECT_EQ(ReadFile(layouts), damaged);
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, "embedded");
}

// Every kind gets an add, an edit and a delete, and then a default change and a layout title
// change. Cancel must still restore the files, the style in effect and the default layout id, and
// it sets gCancelled to -1.
TEST_F(GlobalConfigTest, CancelAfterAddEditAndDeleteLeavesEveryFileAndTheStyleInEffect) {
  SaveTwoOfEach();
  const auto before = Files();
  // The renamed style in effect matches no stored profile, so the check after Cancel shows this
  // exact style was restored.
  ChartStyle inEffect = gCurrentChartStyle;
  inEffect.Name = "in effect";
  gCurrentChartStyle = inEffect;
  const double layoutDefault = gDefaultLayoutID;

  GlobalConfigModel model;
  ScriptedInput input;
  for (std::int16_t kind : {kLineSpeeds, kChannels, kLayouts, kChartStyles}) {
    // Add consumes the first answer and Edit of row 0 the second; Delete then removes the selected
    // row.
    input.answers = {Named("added"), Named("renamed")};
    model.Add(kind, input);
    model.SelectProfile(kind, 0);
    model.Edit(kind, input);
    model.Delete(kind);
  }
  model.SelectProfile(kLayouts, 1);
  model.SetAsDefault(kLayouts);
  model.selectedLayout()->Title = "typed";
  model.Cancel();

  EXPECT_EQ(Files(), before);
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(gCurrentChartStyle, inEffect);
  EXPECT_EQ(gDefaultLayoutID, layoutDefault);
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 2u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, "first");
  // A fresh model reads the restored state, so the second layout shows its saved name.
  EXPECT_EQ(GlobalConfigModel().ProfileRows(kLayouts)[1][0], "second");
}

// A kind with no file yet (line speeds on a fresh machine): Cancel takes
// a profile added to it away again, as it does where a file holds the kind.
TEST_F(GlobalConfigTest, CancelTakesBackWhatWasAddedToAKindWithoutAFile) {
  for (std::int16_t kind : {kLineSpeeds, kChannels, kLayouts, kChartStyles}) {
    SCOPED_TRACE(kind);
    // Counted from a fresh model for each kind, so the baseline is whatever exists, with or
    // without a file.
    const std::size_t before = GlobalConfigModel().ProfileRows(kind).size();
    GlobalConfigModel model;
    ScriptedInput input;
    input.answers = {Named("added")};
    model.Add(kind, input);
    ASSERT_EQ(model.ProfileRows(kind).size(), before + 1);
    model.Cancel();
    EXPECT_EQ(GlobalConfigModel().ProfileRows(kind).size(), before);
  }
}

TEST_F(GlobalConfigTest, SelectionRulesOfAddEditAndDelete) {
  SaveTwoOfEach();
  GlobalConfigModel model;
  ScriptedInput input;
  // Nothing selected: Edit and Delete do nothing.
  EXPECT_EQ(model.selectedProfile(kLayouts), -1);
  input.answers = {Named("never")};
  model.Edit(kLayouts, input);
  model.Delete(kLayouts);
  // No editor ran, so the queued answer was never consumed.
  EXPECT_TRUE(input.modes.empty());
  EXPECT_EQ(gProfiles.LayoutProfiles.size(), 2u);
  // A cancelled Add changes nothing and selects the last row.
  input.answers = {ScriptedInput::Cancelled()};
  model.Add(kLayouts, input);
  EXPECT_EQ(gProfiles.LayoutProfiles.size(), 2u);
  EXPECT_EQ(model.selectedProfile(kLayouts), 1);
  // Deleting the first row selects the new last row.
  model.SelectProfile(kLayouts, 0);
  model.Delete(kLayouts);
  EXPECT_EQ(model.selectedProfile(kLayouts), 0);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, "second");
  // Channel rows show count, action and description; the edit modes are right.
  input.modes.clear();
  input.answers = {Named("frame relay", "hq")};
  // Action 1 shows as "Use Line Rate". The row's count column is 0 because only the first channel
  // profile got entries.
  input.answers.back().action = 1;
  model.SelectProfile(kChannels, 1);
  model.Edit(kChannels, input);
  const ListRow row{"frame relay", "0", "Use Line Rate", "hq"};
  EXPECT_EQ(model.ProfileRows(kChannels)[1], row);
  // Editing a channel profile calls EditNames with mode 3, and no other editor runs.
  EXPECT_EQ(input.modes, std::vector<int>{3});
}

TEST_F(GlobalConfigTest, ChannelEntriesAreAddedAfterAllWereDeletedAndNeverDuplicated) {
  SaveTwoOfEach();
  GlobalConfigModel model;
  ScriptedInput input;
  model.SelectProfile(kChannels, 0);
  ASSERT_EQ(model.DetailRows(kChannels).size(), 2u);
  for (int i = 0; i < 2; ++i) {
    model.SelectDetail(kChannels, 0);
    model.DeleteDetail(kChannels);
  }
  EXPECT_TRUE(model.DetailRows(kChannels).empty());
  EXPECT_FALSE(model.CanEditDetail(kChannels));

  // The second Channel(2, 12) duplicates the first and is refused. That leaves three entries, an
  // EntryCount kept equal to the vector size, rows in the order added, and the last accepted entry
  // selected.
  input.answers = {Channel(2, 12), Channel(2, 12), Channel(1, 0, 32), Channel(1, 0, 33)};
  for (int i = 0; i < 4; ++i) model.AddDetail(kChannels, input);
  const auto& profile = gProfiles.ChannelProfiles[0];
  EXPECT_EQ(profile.EntryCount, 3);
  EXPECT_EQ(profile.Entries.size(), 3u);
  EXPECT_EQ(model.DetailRows(kChannels)[1][0], "VPi.VCi 0.32");
  EXPECT_EQ(model.selectedDetail(kChannels), 2);

  // Editing an entry into another one's channel is refused too.
  input.answers = {Channel(2, 12)};
  // The edit targets the selected row 2 and would duplicate row 0's channel, so row 2 keeps its
  // text.
  model.EditDetail(kChannels, input);
  EXPECT_EQ(model.DetailRows(kChannels)[2][0], "VPi.VCi 0.33");
  // Line-speed entries can be edited but not added or deleted.
  EXPECT_FALSE(model.CanAddDetail(kLineSpeeds));
  model.SelectProfile(kLineSpeeds, 0);
  model.SelectDetail(kLineSpeeds, 7);
  ScriptedInput::Answer rate;
  rate.lineSpeed = gProfiles.LineSpeedProfiles[0].Entries[7];
  // A user rate of 1536 with RateMode 1 on row 7 must appear in the user-rate column as kbps.
  rate.lineSpeed.UserRate = 1536;
  rate.lineSpeed.RateMode = 1;
  input.answers = {rate};
  model.EditDetail(kLineSpeeds, input);
  EXPECT_EQ(model.DetailRows(kLineSpeeds)[7][2], "1536 kbps");
  EXPECT_FALSE(model.CanDeleteDetail(kLineSpeeds));
}

TEST_F(GlobalConfigTest, ChartStyleEditsKeepTheConstantsAndDefaultsResetThem) {
  SaveTwoOfEach();
  GlobalConfigModel model;
  // Selecting a chart-style profile makes it the current style. StoreChartStyle then stores the
  // indexes along with the constants mapped from them, and ProfileDefaults resets the indexes,
  // keeps the name and updates the current style to match.
  model.SelectProfile(kChartStyles, 1);
  EXPECT_EQ(gCurrentChartStyle.Name, "second");
  gCurrentChartStyle.FontSizeIndex = 2;  // "Large"
  gCurrentChartStyle.PlotStyleIndex = 5;
  model.StoreChartStyle();
  const auto& stored = gProfiles.ChartStyles[1];
  EXPECT_EQ(stored.FontConstant, MapChartStyleConstant(kMapFontSize, 2, kIndexToConstant));
  EXPECT_EQ(stored.PlotConstant, MapChartStyleConstant(kMapPlotStyle, 5, kIndexToConstant));
  EXPECT_EQ(stored.FontSizeIndex, 2);
  model.ProfileDefaults(kChartStyles);
  EXPECT_EQ(gProfiles.ChartStyles[1].FontSizeIndex, 0);
  EXPECT_EQ(gProfiles.ChartStyles[1].Name, "second");
  EXPECT_EQ(gCurrentChartStyle, gProfiles.ChartStyles[1]);

  model.SetAsDefault(kChartStyles);
  const auto rows = model.ProfileRows(kChartStyles);
  // Only the style set as default reads True in the second column.
  EXPECT_EQ(rows[0][1], "False");
  EXPECT_EQ(rows[1][1], "True");
}

TEST_F(GlobalConfigTest, PrefilterDefaultsLeaveTheArrangement) {
  GlobalConfigModel model;
  model.plotBy = 1;
  model.maxTexts = {"1", "2", "3", "4", "5"};
  model.maxPrompt = 0;
  // Resets the five boxes to 1024 and the prompt to 1, but leaves plotBy as it was.
  model.PrefilterDefaults();
  for (const QString& text : model.maxTexts) EXPECT_EQ(text, "1024");
  EXPECT_EQ(model.maxPrompt, 1);
  EXPECT_EQ(model.plotBy, 1);
}

TEST_F(GlobalConfigTest, LogoPreviewFitsTheFrame) {
  struct Case {
    QSize picture;
    int frameWidth;
    std::optional<QRect> expected;
  } const cases[] = {
      {{1100, 132}, 400, QRect(25, 0, 350, 44)},  // wide: clamped to the frame less the margin
      {{100, 100}, 400, QRect(178, 0, 44, 44)},  // narrow: keeps its proportions, centred
      {{100, 0}, 400, std::nullopt},             // no height: hidden, no division
      {{0, 50}, 400, std::nullopt},
      {{100, 100}, 40, std::nullopt},            // no room left in the frame
  };
  // The third argument is the preview height and the fourth the margin. Scaled to height 44, a
  // 1100x132 picture would be about 367 wide, more than 400 - 50 = 350, so it is clamped to 350
  // and centred at x = 25. A 100x100 picture becomes 44x44 at (400 - 44) / 2 = 178. A frame of 40
  // is under the margin, so nothing fits.
  for (const auto& c : cases) EXPECT_EQ(FitLogoPreview(c.picture, c.frameWidth, 44, 50), c.expected);
}

TEST_F(GlobalConfigTest, LayoutsWhoseLogoIsMissingShowNoLogo) {
  // A missing file and an empty path both give a null picture rather than an error.
  EXPECT_TRUE(LogoPicture(QString::fromStdString((data_ / "gone.gif").string())).isNull());
  EXPECT_TRUE(LogoPicture("").isNull());
}

}  // namespace
