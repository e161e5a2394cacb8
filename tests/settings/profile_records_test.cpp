/*
 * Checks that coded profile fields turn into display texts, and that the default layout is built
 * from fixed values. When a stored profile is asked for by index, only its identity fields are
 * carried over. The fixture sets the locale global and binds the string libraries before each
 * test, and the expected texts are the English ones. The layout test fills the global profile
 * store and empties it again at its end.
 */
#include "settings/profile_records.h"

#include <gtest/gtest.h>

#include "settings/profiles.h"
#include "core/text_lookup.h"

namespace {

using namespace settings;

class ProfileRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLCID = 1033;
    BindStringLibraries();
  }
};

// Each formatter returns an empty text for a code outside its table: unit 4 gives "" even with
// value 64. FormatLineRate also gives "" for a known unit with a zero value, as in (1, 0).
TEST_F(ProfileRecordsTest, CodedFieldsAsTexts) {
  struct Case {
    QString got;
    QString expected;
  } const cases[] = {
      {FormatLineRate(2, 64), "64 kbps"},
      {FormatLineRate(1, 100), "100 Mbps"},
      {FormatLineRate(3, 353207), "353207 cps"},
      {FormatLineRate(1, 0), ""},
      {FormatLineRate(4, 0), ""},
      {FormatLineRate(4, 64), ""},
      {FormatInterfaceType(2, 3), "WAN T1"},
      {FormatInterfaceType(3, 4), "ATM E1"},
      {FormatInterfaceType(1, 11), "Fast Ethernet"},
      {FormatInterfaceType(4, 3), ""},
      {FormatChannelAction(0), "Disable"},
      {FormatChannelAction(1), "Use Line Rate"},
      {FormatChannelAction(2), "Prompt for Rate"},
      {FormatChannelAction(3), ""},
      {FormatRateMode(0), "Use Observed Rate"},
      {FormatRateMode(1), "Use User Rate"},
      {FormatRateMode(2), "Prompt for Rate"},
      {FormatRateMode(-1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(ProfileRecordsTest, DefaultLayoutKeepsOnlyTheIdentity) {
  const LayoutProfile builtIn = MakeDefaultLayout(-1);
  EXPECT_EQ(builtIn.ID, 0);
  EXPECT_EQ(builtIn.Name, "");
  EXPECT_EQ(builtIn.ChartsPerPage, 2);
  EXPECT_EQ(builtIn.Title, "Network Analysis Report");
  EXPECT_EQ(builtIn.Headers, (std::array<QString, 3>{}));
  EXPECT_EQ(builtIn.ShowFilename, -1);
  EXPECT_EQ(builtIn.ShowDate, -1);
  EXPECT_EQ(builtIn.ShowPageNumbers, -1);
  EXPECT_EQ(builtIn.Logo, "0");
  EXPECT_EQ(builtIn.IncludeGlossary, -1);
  EXPECT_EQ(builtIn.IncludeContents, -1);

  LayoutProfile mine;
  mine.ID = 38447.25;
  mine.Name = "Mine";
  mine.Description = "for the board";
  mine.ChartsPerPage = 1;
  mine.Title = "Q3";
  mine.Headers = {"a", "b", "c"};
  mine.Logo = "/tmp/logo.gif";
  gProfiles.LayoutProfiles = {mine};
  LayoutProfile expected = builtIn;
  expected.ID = mine.ID;
  expected.Name = mine.Name;
  expected.Description = mine.Description;
  // Index 0 picks the stored profile. ID 38447.25, Name and Description carry over, while
  // ChartsPerPage 1, Title "Q3", the three headers and the logo path fall back to the built-in 2,
  // "Network Analysis Report", empty headers and "0".
  EXPECT_EQ(MakeDefaultLayout(0), expected);
  // Empties the global store so later tests start with no profiles.
  gProfiles = {};
}

}  // namespace
