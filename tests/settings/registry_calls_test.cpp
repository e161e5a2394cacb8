/*
 * Tests how settings are read from and written to the registry. LoadSettings takes each stored
 * preference only if the ConfigRevision value is new enough, and replaces values that are out of
 * range. ReadKeyValue and WriteKeyValue convert between stored registry types and RegistryVariant.
 * SaveSettings and LoadSettings round-trip through the hive files. Each test points
 * LUMIVAR_REGISTRY_DIR at an empty temporary folder, so no hive file exists at first. The globals
 * are zeroed before and after every test, so no test sees another test's values.
 */
#include "settings/registry_calls.h"

#include <gtest/gtest.h>

#include <optional>

#include "settings/settings_globals.h"
#include "support/temp_dir.h"

namespace {

namespace reg = platform::registry;
using namespace settings;
using testing_support::ScopedEnv;
using testing_support::TempDir;

class RegistrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  // Zeroing makes any preference that LoadSettings leaves untouched read back as 0, which the
  // "values missing" cases below depend on.
  static void ResetGlobals() {
    gRevision = gDateCode = gProgramDir = gExeRevision = {};
    gLCID = gPlotBy = gMaxChannels = gMaxNodes = gMaxProtocols = gMaxVoiceStreams = gMaxConnections = gMaxPrompt = 0;
    gDefaultLayoutID = gDefaultChartStyleID = 0;
  }

  static void SetConfig(std::string_view name, const reg::Value& value) {
    reg::SetValue(Hive::CurrentUser, kConfigKey, name, value);
  }

  // Members are built in declaration order, so hives_ exists before env_ reads its path. They are
  // destroyed in reverse order, so the variable is restored before the folder goes.
  TempDir hives_;
  ScopedEnv env_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
};

struct Preferences {
  std::int32_t plotBy, channels, nodes, protocols, prompt, voice, connections;
  double layout, style;
};

// Exact comparison of the doubles works because both sides come from the same decimal text.
void ExpectPreferences(const Preferences& want) {
  EXPECT_EQ(gPlotBy, want.plotBy);
  EXPECT_EQ(gMaxChannels, want.channels);
  EXPECT_EQ(gMaxNodes, want.nodes);
  EXPECT_EQ(gMaxProtocols, want.protocols);
  EXPECT_EQ(gMaxPrompt, want.prompt);
  EXPECT_EQ(gMaxVoiceStreams, want.voice);
  EXPECT_EQ(gMaxConnections, want.connections);
  EXPECT_EQ(gDefaultLayoutID, want.layout);
  EXPECT_EQ(gDefaultChartStyleID, want.style);
}

// Each revision enables a larger set of stored values. At 30001 PlotBy through MaxPrompt come from
// the registry, while voice and connections keep the first-run 1024 and both IDs stay 0. At 30002
// voice, connections and layout are added, and from 30100 onward style is too. Revision 0 behaves
// like no key at all. From 30002 on, missing values read as 0 rather than first-run defaults.
TEST_F(RegistrySettingsTest, ConfigRevisionGatesTheStoredPreferences) {
  constexpr double kLayout = 38447.5123611111;
  constexpr double kStyle = 38448.25;
  const Preferences firstRun{0, 1024, 1024, 1024, 1, 1024, 1024, 0, 0};
  const Preferences stored{1, 10, 20, 30, 0, 40, 50, kLayout, kStyle};
  struct Case {
    const char* title;
    std::optional<std::uint32_t> revision;  // nullopt: no Config key at all
    bool valuesPresent;
    Preferences expected;
  } const cases[] = {
      {"no key", std::nullopt, false, firstRun},
      {"revision 0, values stored", 0, true, firstRun},
      {"30001, values stored", 30001, true, {1, 10, 20, 30, 0, 1024, 1024, 0, 0}},
      {"30002, values stored", 30002, true, {1, 10, 20, 30, 0, 40, 50, kLayout, 0}},
      {"30100, values stored", 30100, true, stored},
      {"40500, values stored", 40500, true, stored},
      {"revision 0, values missing", 0, false, firstRun},
      {"30001, values missing", 30001, false, {0, 0, 0, 0, 0, 1024, 1024, 0, 0}},
      {"30002, values missing", 30002, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"30100, values missing", 30100, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"40500, values missing", 40500, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir hives;
    // A fresh folder per case shadows the fixture's, so a case never sees the values of an earlier
    // one.
    ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
    if (c.revision) SetConfig("ConfigRevision", reg::DwordValue(*c.revision));
    if (c.valuesPresent) {
      SetConfig("PlotBy", reg::DwordValue(1));
      SetConfig("MaxChannels", reg::DwordValue(10));
      SetConfig("MaxNodes", reg::DwordValue(20));
      SetConfig("MaxProtocols", reg::DwordValue(30));
      SetConfig("MaxPrompt", reg::DwordValue(0));
      SetConfig("MaxVoiceStreams", reg::DwordValue(40));
      SetConfig("MaxConnections", reg::DwordValue(50));
      SetConfig("DefaultLayout", reg::StringValue("38447.5123611111"));
      SetConfig("DefaultChartStyle", reg::StringValue("38448.25"));
    }
    // The previous iteration's LoadSettings left its values in the globals.
    ResetGlobals();
    LoadSettings();
    ExpectPreferences(c.expected);
  }
}

// 0xFFFFFFFF reads as -1 in an int32, so, like 5000, it falls outside 0..1024 and becomes 1024.
// Text is parsed as a number, and text that is no number gives 0. PlotBy 7 becomes 0 and MaxPrompt
// -1 becomes 1.
TEST_F(RegistrySettingsTest, ValuesTheDialogCouldNeverStoreAreTakenAsTheDialogWould) {
  struct Case {
    const char* title;
    reg::Value value;
    std::int32_t* global;
    std::int32_t expected;
  } const cases[] = {
      {"negative limit", reg::DwordValue(0xFFFFFFFFu), &gMaxChannels, 1024},
      {"oversized limit", reg::DwordValue(5000), &gMaxNodes, 1024},
      {"largest storable limit", reg::DwordValue(1024), &gMaxProtocols, 1024},
      {"limit 0 leaves measurements out", reg::DwordValue(0), &gMaxVoiceStreams, 0},
      {"limit as decimal text", reg::StringValue("512"), &gMaxConnections, 512},
      {"limit as text that is no number", reg::StringValue("many"), &gMaxChannels, 0},
      {"PlotBy outside its list", reg::DwordValue(7), &gPlotBy, 0},
      {"MaxPrompt outside its list", reg::DwordValue(0xFFFFFFFFu), &gMaxPrompt, 1},
  };
  // Indexed in step with cases, so the two arrays must keep the same order and length.
  const char* names[] = {"MaxChannels", "MaxNodes", "MaxProtocols", "MaxVoiceStreams", "MaxConnections",
                         "MaxChannels", "PlotBy", "MaxPrompt"};
  std::size_t i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir hives;
    ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
    // 40500 is past every revision gate, so only the range rules decide the result.
    SetConfig("ConfigRevision", reg::DwordValue(40500));
    SetConfig(names[i++], c.value);
    LoadSettings();
    EXPECT_EQ(*c.global, c.expected);
  }
}

// A single terminating NUL is stripped but not required. A DWORD stored with the wrong byte count
// gives kInvalidData. Types other than text and DWORD give -1. On each failure the variant is
// reset to empty.
TEST_F(RegistrySettingsTest, TextValuesLoseOnlyTheirTerminatingNul) {
  struct Case {
    const char* title;
    reg::Value stored;
    std::int32_t status;
    RegistryVariant expected;
  } const cases[] = {
      {"written with its NUL", reg::StringValue("2005-03-31"), reg::kSuccess, std::string("2005-03-31")},
      {"written without a NUL", {reg::kTypeString, "4.6.4"}, reg::kSuccess, std::string("4.6.4")},
      {"only a NUL", {reg::kTypeString, std::string(1, '\0')}, reg::kSuccess, std::string()},
      {"zero length", {reg::kTypeString, ""}, reg::kSuccess, std::string()},
      {"number", reg::DwordValue(1041), reg::kSuccess, std::int32_t{1041}},
      {"number of the wrong size", {reg::kTypeDword, "\x11\x04"}, kInvalidData, std::monostate{}},
      {"expandable text", {reg::kTypeExpandString, std::string("C:\\x\0", 5)}, -1, std::monostate{}},
      {"binary", {reg::kTypeBinary, "\x01\x02"}, -1, std::monostate{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Every case overwrites the same "Value" in the fixture's hive, so no per-case folder is
    // needed.
    reg::SetValue(Hive::LocalMachine, kProductKey, "Value", c.stored);
    auto key = RegistryKey::Open(Hive::LocalMachine, kProductKey, KeyAccess::Read);
    ASSERT_TRUE(key);
    // The "stale" text shows that each outcome overwrites the variant and does not leave it as
    // passed in.
    RegistryVariant value = std::string("stale");
    EXPECT_EQ(ReadKeyValue(*key, "Value", value), c.status);
    EXPECT_EQ(value, c.expected);
  }
  auto key = RegistryKey::Open(Hive::LocalMachine, kProductKey, KeyAccess::Read);
  RegistryVariant value;
  EXPECT_EQ(ReadKeyValue(*key, "Missing", value), reg::kFileNotFound);
  EXPECT_EQ(value, RegistryVariant{});
}

TEST_F(RegistrySettingsTest, ReadingNeverWritesTheRegistry) {
  // With no hives present, loading must not create either hive file.
  LoadSettings();
  EXPECT_FALSE(std::filesystem::exists(reg::HiveFile(Hive::LocalMachine)));
  EXPECT_FALSE(std::filesystem::exists(reg::HiveFile(Hive::CurrentUser)));

  // The key must exist before it can be opened. A write through a read-only handle is refused with
  // kAccessDenied and stores nothing.
  reg::CreateKey(Hive::CurrentUser, kConfigKey);
  auto readOnly = RegistryKey::Open(Hive::CurrentUser, kConfigKey, KeyAccess::Read);
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(WriteKeyValue(*readOnly, "PlotBy", kRegDword, std::int32_t{1}), kAccessDenied);
  EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kConfigKey, "PlotBy"));
}

// The requested type decides how a value is stored. "300" is parsed into a DWORD, and -5 is
// written as the text "-5". Text that is no number is refused with kInvalidParameter. Type code 3
// reports success, yet nothing is stored.
TEST_F(RegistrySettingsTest, WritesStoreTextWithOneNulAndNumbersAsFourBytes) {
  reg::CreateKey(Hive::CurrentUser, kConfigKey);
  auto key = RegistryKey::Open(Hive::CurrentUser, kConfigKey, KeyAccess::ReadWrite);
  ASSERT_TRUE(key);
  EXPECT_EQ(WriteKeyValue(*key, "Text", kRegSz, std::string("abc")), reg::kSuccess);
  EXPECT_EQ(WriteKeyValue(*key, "Number", kRegDword, std::string("300")), reg::kSuccess);
  EXPECT_EQ(WriteKeyValue(*key, "NumberAsText", kRegSz, std::int32_t{-5}), reg::kSuccess);
  EXPECT_EQ(WriteKeyValue(*key, "NotANumber", kRegDword, std::string("x")), kInvalidParameter);
  EXPECT_EQ(WriteKeyValue(*key, "Binary", 3, std::string("x")), reg::kSuccess);

  // "abc" is stored as four bytes, with exactly one NUL.
  EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kConfigKey, "Text"), (reg::Value{reg::kTypeString, std::string("abc\0", 4)}));
  EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kConfigKey, "Number"), reg::DwordValue(300));
  EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kConfigKey, "NumberAsText"), reg::StringValue("-5"));
  EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kConfigKey, "NotANumber"));
  EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kConfigKey, "Binary"));
}

// The layout ID has 16 significant digits and its text keeps 15, so it is stored as
// "38447.5123611111". 45000.0 is stored as "45000". Saving also stamps ConfigRevision 40500.
TEST_F(RegistrySettingsTest, SettingsSurviveASaveAndALoadThroughTheHiveFiles) {
  gPlotBy = 1;
  gMaxChannels = 7;
  gMaxNodes = 0;
  gMaxProtocols = 1024;
  gMaxPrompt = 0;
  gMaxVoiceStreams = 12;
  gMaxConnections = 99;
  gDefaultLayoutID = 38447.51236111111;  // more digits than the registry keeps
  gDefaultChartStyleID = 45000.0;
  SaveSettings();

  EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kConfigKey, "ConfigRevision"), reg::DwordValue(40500));
  EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kConfigKey, "DefaultLayout"), reg::StringValue("38447.5123611111"));
  EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kConfigKey, "DefaultChartStyle"), reg::StringValue("45000"));

  // The unrounded value is kept so its text form can be compared after the reload.
  const double layoutID = gDefaultLayoutID;
  ResetGlobals();
  LoadSettings();
  ExpectPreferences({1, 7, 0, 1024, 0, 12, 99, 38447.5123611111, 45000.0});
  // The ID came back through its text, which is what profile lookups compare.
  EXPECT_EQ(FormatIDText(gDefaultLayoutID), FormatIDText(layoutID));
}

// WriteVersionStamp creates nothing until the product key exists. Once it does, the loaded
// revision equals the stored Revision, and LoadSettings reads ProgramDir and LCID from the same
// key.
TEST_F(RegistrySettingsTest, VersionStampAndProductValues) {
  // Without the installer's key the stamp silently does nothing.
  WriteVersionStamp();
  EXPECT_FALSE(reg::KeyExists(Hive::LocalMachine, kProductKey));

  reg::SetValue(Hive::LocalMachine, kProductKey, "Revision", reg::StringValue("4.6.4"));
  reg::SetValue(Hive::LocalMachine, kProductKey, "ProgramDir", reg::StringValue("/opt/lumivar"));
  reg::SetValue(Hive::LocalMachine, kProductKey, "LCID", reg::DwordValue(1041));
  WriteVersionStamp();
  LoadSettings();
  EXPECT_EQ(gRevision, "4.6.4");
  EXPECT_EQ(gExeRevision, "4.6.4");
  EXPECT_EQ(gDateCode, "2005-03-31");
  EXPECT_EQ(gProgramDir, "/opt/lumivar");
  // No Japanese user-interface library is delivered: the binding falls back.
  EXPECT_EQ(gLCID, 1033);
  EXPECT_EQ(ProgramFolder(), std::filesystem::path("/opt/lumivar"));
}

// FormatIDText prints 15 significant digits and drops trailing zeros. -0.0 prints as "0", and
// 1234567.123456789 prints as "1234567.12345679". ParseIDText accepts surrounding spaces and
// exponents. A comma, "inf" or empty text all give 0.
TEST(IDTextTest, FifteenSignificantDigitsInTheCLocale) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {2, "2"},
      {0.5, "0.5"},
      {38447.5123611111, "38447.5123611111"},
      {38447.51236111111, "38447.5123611111"},
      {1234567.123456789, "1234567.12345679"},
      {-12.25, "-12.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatIDText(c.value), c.text) << c.value;

  struct Parse {
    const char* text;
    double value;
  } const parses[] = {
      {"38447.5123611111", 38447.5123611111}, {" 12 ", 12}, {"1,5", 0}, {"abc", 0}, {"", 0}, {"inf", 0}, {"1e3", 1000},
  };
  for (const auto& p : parses) EXPECT_EQ(ParseIDText(p.text), p.value) << p.text;
}

// RegistryNumber gives 0 for text outside the int32 range, text with trailing characters, and an
// empty variant. RegistryText gives an empty string for an empty variant.
TEST(RegistryNumberTest, TextOrNumber) {
  EXPECT_EQ(RegistryNumber(std::int32_t{-1}), -1);
  EXPECT_EQ(RegistryNumber(std::string("1041")), 1041);
  EXPECT_EQ(RegistryNumber(std::string("2.5")), 2);  // rounds to even
  EXPECT_EQ(RegistryNumber(std::string("3.5")), 4);
  EXPECT_EQ(RegistryNumber(std::string("99999999999")), 0);
  EXPECT_EQ(RegistryNumber(std::string("1041x")), 0);
  EXPECT_EQ(RegistryNumber(RegistryVariant{}), 0);
  EXPECT_EQ(RegistryText(std::int32_t{42}), "42");
  EXPECT_EQ(RegistryText(RegistryVariant{}), "");
}

}  // namespace
