/*
 * Tests ChooseUpdate, which picks from an update list the record for the installed version. It
 * also tests the helpers that turn a package address into a local file name and check that name.
 * Each list case gives the list text, the installed version and the record expected, or none.
 */
#include "update_wizard/update_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using skylatch::ChooseUpdate;
using skylatch::UpdateRecord;

// The name becomes the suffix of the test's name, so it must be a valid identifier.
struct ListCase {
  const char* name;
  std::string list;
  const char* installed;
  std::optional<UpdateRecord> expected;  // nullopt: no update
};

UpdateRecord Record(const char* version, const char* description, const char* package, const char* command) {
  UpdateRecord r;
  r.version = version;
  r.description = description;
  r.packageUrl = package;
  r.commandLine = command;
  return r;
}

class ChooseUpdateTest : public ::testing::TestWithParam<ListCase> {};

// Fields are compared only when both sides agree that an update was found.
TEST_P(ChooseUpdateTest, ChoosesTheUpdate) {
  const ListCase& c = GetParam();
  const auto chosen = ChooseUpdate(c.list, c.installed);
  ASSERT_EQ(chosen.has_value(), c.expected.has_value());
  if (!chosen) return;
  EXPECT_EQ(chosen->version, c.expected->version);
  EXPECT_EQ(chosen->description, c.expected->description);
  EXPECT_EQ(chosen->packageUrl, c.expected->packageUrl);
  EXPECT_EQ(chosen->commandLine, c.expected->commandLine);
}

// A line reads installed;new;description;package;command and matches only when its first field
// equals the installed version exactly. New versions compare as text: "9.0" beats "10.0" because
// '9' > '1', and "2.1.3" beats "2.1.29" because '3' > '2'. Among equal versions the first line
// wins. Lines may end in \r\n, \n or \r, and lines starting with # after blanks are skipped.
INSTANTIATE_TEST_SUITE_P(
    Lists, ChooseUpdateTest,
    ::testing::Values(
        ListCase{"GreatestNewVersionWins",
                 "1.0;1.1;first;https://s/a.exe;a.exe /q\r\n1.0;1.2;second;https://s/b.exe;b.exe /q\r\n", "1.0",
                 Record("1.2", "second", "https://s/b.exe", "b.exe /q")},
        ListCase{"VersionsCompareAsText", "1.0;10.0;ten;https://s/10.exe;x\n1.0;9.0;nine;https://s/9.exe;y\n", "1.0",
                 Record("9.0", "nine", "https://s/9.exe", "y")},
        ListCase{"LongerPartLosesAsText", "2.0;2.1.29;a;p29;c29\r2.0;2.1.3;b;p3;c3\r", "2.0",
                 Record("2.1.3", "b", "p3", "c3")},
        ListCase{"FirstOfEqualVersionsWins", "1.0;1.5;first;p1;c1\n1.0;1.5;second;p2;c2\n", "1.0",
                 Record("1.5", "first", "p1", "c1")},
        ListCase{"BlankBeforeSeparatorDoesNotMatch", "1.0 ;1.1;d;p;c\n", "1.0", std::nullopt},
        ListCase{"MatchIsCaseSensitive", "V1;V2;d;p;c\n", "v1", std::nullopt},
        ListCase{"CommentsWithLeadingBlanks", "   # 1.0;9.9;no;no;no\n#1.0;9.8;no;no;no\n\t1.0;1.1;yes;p;c\n", "1.0",
                 Record("1.1", "yes", "p", "c")},
        ListCase{"TwoFieldLine", "1.0;1.1\n", "1.0", Record("1.1", "", "", "")},
        ListCase{"EmptyNewVersionStillFound", "1.0;;desc;pkg;cmd\n", "1.0", Record("", "", "", "")},
        ListCase{"TrailingBlanksStayInLastField", "1.0;1.1;d;p;run it  \n", "1.0", Record("1.1", "d", "p", "run it  ")},
        ListCase{"TextAfterFifthSeparatorIgnored", "1.0;1.1;d;p;c;extra;more\n", "1.0", Record("1.1", "d", "p", "c")},
        ListCase{"LastLineWithoutEnd", "0.9;1.0;a;b;c\n1.0;1.1;d;p;c", "1.0", Record("1.1", "d", "p", "c")},
        ListCase{"CommentsAndBlankLinesOnly", "# nothing yet\n\n   \r\n\t# still nothing\n", "1.0", std::nullopt},
        ListCase{"EmptyList", "", "1.0", std::nullopt},
        ListCase{"OtherVersionsOnly", "0.9;1.0;a;b;c\n", "1.0", std::nullopt}),
    [](const ::testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// A trailing slash leaves an empty name.
TEST(LocalFileNameTest, PartAfterLastSlashOrWholeAddress) {
  EXPECT_EQ(skylatch::LocalFileNameOf("https://site/updates/b.exe"), "b.exe");
  EXPECT_EQ(skylatch::LocalFileNameOf("package.exe"), "package.exe");
  EXPECT_EQ(skylatch::LocalFileNameOf("https://site/dir/"), "");
  EXPECT_EQ(skylatch::LocalFileNameOf(""), "");
}

// Empty names, . and .., and names holding a slash, a backslash or an embedded NUL are refused.
// Two dots at the start of a longer name are allowed.
TEST(LocalFileNameTest, OnlyPlainNamesStayInTheFolder) {
  for (const char* good : {"b.exe", "pkg-1.2.run", "setup.exe?x=1", "..pkg"}) {
    EXPECT_TRUE(skylatch::IsPlainFileName(good)) << good;
  }
  for (std::string bad : {std::string(), std::string("."), std::string(".."), std::string("a\\..\\b"),
                          std::string("dir/b"), std::string("b\0c", 3)}) {
    EXPECT_FALSE(skylatch::IsPlainFileName(bad)) << bad;
  }
}

}  // namespace
