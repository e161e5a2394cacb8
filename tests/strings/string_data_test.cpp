#include "string_data.h"

#include <gtest/gtest.h>

namespace {

using strings::ParseStringData;

TEST(StringDataTest, EscapesGiveExactTexts) {
  // \s stands for a blank, so a text may end in one, which a raw trailing blank would break; an
  // empty text after the TAB is allowed.
  const auto r = ParseStringData(
      "# comment\n"
      "\n"
      "201\t\\s\n"
      "205\t <>\\s\n"
      "403\tinformation.\\s\\r\\nPlease\n"
      "9300\tfirst\\n\\rsecond\n"
      "9301\tsingle\\nbreak\n"
      "9302\tback\\\\slash and \\t tab\n"
      "9303\t日本語\n"
      "9304\t\n");
  ASSERT_EQ(r.error, "");
  const std::map<std::uint16_t, std::string> expected = {
      {201, " "},
      {205, " <> "},
      {403, "information. \r\nPlease"},
      {9300, "first\n\rsecond"},
      {9301, "single\nbreak"},
      {9302, "back\\slash and \t tab"},
      {9303, "日本語"},
      {9304, ""},
  };
  EXPECT_EQ(r.entries, expected);
}

TEST(StringDataTest, BadFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* contents;
    const char* error;
  } const cases[] = {
      {"100\tA\n100\tB\n", "line 2: id 100 appears twice"},
      {"100\ttrailing blank \n", "line 1: the text ends in a raw blank or TAB (write \\s)"},
      {"100\tbad \\q escape\n", "line 1: unknown escape \\q"},
      {"100\tends in \\\n", "line 1: a backslash ends the line"},
      {"65536\ttoo big\n", "line 1: the id is above 65535"},
      {"-5\tnegative\n", "line 1: the id is not a decimal number"},
      {"no tab here\n", "line 1: expected: id TAB text"},
      {"\tno id\n", "line 1: expected: id TAB text"},
      {"100\traw CR\r\n", "line 1: raw CR in a line (write \\r)"},
      {"100\t\xff\xfe\n", "line 0: the file is not valid UTF-8"},
      {"100\t\xed\xa0\x80 surrogate\n", "line 0: the file is not valid UTF-8"},
      {"100\t\xc0\xaf overlong\n", "line 0: the file is not valid UTF-8"},
      {"100\ttruncated \xe6\x97\n", "line 0: the file is not valid UTF-8"},
  };
  // Every case also expects no entries: the valid first line of the duplicate case is discarded
  // with the rest.
  for (const auto& c : cases) {
    const auto r = ParseStringData(c.contents);
    EXPECT_EQ(r.error, c.error) << c.contents;
    EXPECT_TRUE(r.entries.empty()) << c.contents;
  }
}

}  // namespace
