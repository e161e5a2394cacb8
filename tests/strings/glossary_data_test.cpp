// Invariants that tie the three tables together: glossary ids are statistic
// name ids, unused ids are "---" in every table, name-only entries repeat the
// name, and references point at real explanations.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "string_data.h"

namespace {

using Table = std::map<std::uint16_t, std::string>;
using IdSet = std::set<std::uint16_t>;

// Ends in a slash so table names can be appended directly.
const std::string kData = std::string(LUMIVAR_SOURCE_DIR) + "/strings/data/";

// Reads in binary mode so CR bytes reach the parser unchanged; a file that cannot be opened yields
// an empty string, which Load reports as an empty table.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Parse errors and empty tables are recorded as failures naming the file, and the test goes on
// with whatever entries were parsed.
Table Load(const std::string& name) {
  const auto r = strings::ParseStringData(Read(kData + name));
  EXPECT_EQ(r.error, "") << name;
  EXPECT_FALSE(r.entries.empty()) << name;
  return r.entries;
}

// Both ends included: Range(18402, 18405) holds four ids.
IdSet Range(int first, int last) {
  IdSet s;
  for (int i = first; i <= last; ++i) s.insert(static_cast<std::uint16_t>(i));
  return s;
}

IdSet Union(std::initializer_list<IdSet> parts) {
  IdSet s;
  for (const auto& p : parts) s.insert(p.begin(), p.end());
  return s;
}

// Dashes mark unused ids and references, an asterisk a name-only entry: texts that are not
// explanations.
bool IsSpecial(const std::string& text) { return text.starts_with("---") || text.starts_with("*"); }

bool HasJapanese(const std::string& utf8) {
  // Hiragana, Katakana and CJK ideographs all start with lead byte E3..E9.
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes lie in 80..BF, so a byte in E3..E9 can only be a lead byte.
    if (c >= 0xE3 && c <= 0xE9) return true;
  }
  return false;
}

// The glossary's id list: one id or "first-last" per line.
IdSet LoadGlossaryIds() {
  IdSet ids;
  std::istringstream in(Read(kData + "glossary-ids.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto dash = line.find('-');
    const int first = std::stoi(line.substr(0, dash));
    // A line without a dash is one id; "18500-18507" gives eight.
    const int last = dash == std::string::npos ? first : std::stoi(line.substr(dash + 1));
    EXPECT_LE(first, last) << line;
    // insert fails on a repeated id, including overlapping ranges, and the failure names that id.
    for (int i = first; i <= last; ++i) EXPECT_TRUE(ids.insert(static_cast<std::uint16_t>(i)).second) << i;
  }
  return ids;
}

// Statistics without a glossary entry, and the statistics the Japanese
// glossary does not explain.
const IdSet kNoGlossary = Union({Range(18402, 18405), Range(19400, 19404)});
const IdSet kNotInJapanese = Union({Range(10700, 10713), Range(13000, 13002), Range(13100, 13102),
                                    Range(13200, 13209), Range(13300, 13302), {17308}, Range(23200, 23208),
                                    {24109, 24110}, Range(25100, 25103)});
// Entries that hold only the statistic's name behind an asterisk.
const IdSet kNameOnly = Union({Range(18500, 18507), {19205, 20103, 20104}});
// Interface ids below this are not statistics and are skipped when matching statistics to glossary
// ids.
constexpr std::uint16_t kFirstStatistic = 9200;

class GlossaryDataTest : public ::testing::Test {
 protected:
  // The tables load once per test; japaneseIds is declared after ids, so ids is filled before its
  // filter reads it.
  Table ui = Load("LV1033.txt");
  Table english = Load("LV1033G.txt");
  Table japanese = Load("LV1041G.txt");
  IdSet ids = LoadGlossaryIds();
  IdSet japaneseIds = [this] {
    IdSet s;
    for (auto id : ids) {
      if (!kNotInJapanese.count(id)) s.insert(id);
    }
    return s;
  }();
};

TEST_F(GlossaryDataTest, UserInterfaceIdsLieInTheirRange) {
  for (const auto& [id, text] : ui) {
    EXPECT_GE(id, 100) << id;
    EXPECT_LE(id, 25103) << id;
  }
  EXPECT_LE(ui.size(), 1047u);
}

TEST_F(GlossaryDataTest, GlossaryIdsAreTheStatisticNameIds) {
  for (const auto& [id, text] : ui) {
    if (id < kFirstStatistic) continue;
    // Every interface id from kFirstStatistic on must be a glossary id, except those in
    // kNoGlossary, which must not be.
    EXPECT_EQ(ids.count(id), kNoGlossary.count(id) ? 0u : 1u) << "statistic " << id;
  }
  for (auto id : ids) {
    // Every glossary id names a statistic; the name-only entries 18500-18507
    // are the only ones whose names the interface table does not carry.
    EXPECT_TRUE(ui.count(id) || (kNameOnly.count(id) && id >= 18500 && id <= 18507)) << id;
  }
  EXPECT_LE(ids.size(), 578u);
  // japaneseIds is a subset of ids, so the difference counts the kNotInJapanese ids that are
  // glossary ids; it equals the set's size only if all of them are.
  EXPECT_EQ(ids.size() - japaneseIds.size(), kNotInJapanese.size());
  for (auto id : kNotInJapanese) EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(GlossaryDataTest, EntriesOnlyForGlossaryIds) {
  for (const auto& [id, text] : english) EXPECT_TRUE(ids.count(id)) << "LV1033G " << id;
  for (const auto& [id, text] : japanese) EXPECT_TRUE(japaneseIds.count(id)) << "LV1041G " << id;
}

TEST_F(GlossaryDataTest, UnusedIdsAreDashesEverywhere) {
  std::size_t englishDashes = 0, japaneseDashes = 0;
  for (auto id : ids) {
    // Unused means the interface text is exactly "---"; references start with "---" but are
    // longer.
    const bool unused = ui.count(id) && ui.at(id) == "---";
    if (unused) {
      // "<missing>" makes an absent entry fail with a readable value instead of throwing from
      // at().
      EXPECT_EQ(english.count(id) ? english.at(id) : "<missing>", "---") << id;
      if (japaneseIds.count(id)) {
        EXPECT_EQ(japanese.count(id) ? japanese.at(id) : "<missing>", "---") << id;
      }
    }
    englishDashes += english.count(id) && english.at(id) == "---";
    japaneseDashes += japanese.count(id) && japanese.at(id) == "---";
    // The converse: an English "---" may stand only for an unused id.
    if (english.count(id) && english.at(id) == "---") {
      EXPECT_TRUE(unused) << id;
    }
  }
  EXPECT_LE(englishDashes, 54u);
  EXPECT_LE(japaneseDashes, 53u);
}

TEST_F(GlossaryDataTest, NameOnlyEntriesRepeatTheName) {
  for (const Table* table : {&english, &japanese}) {
    for (const auto& [id, text] : *table) {
      // Every asterisk entry must belong to kNameOnly and read "*" followed by the interface name.
      if (text.empty() || text[0] != '*') continue;
      EXPECT_TRUE(kNameOnly.count(id)) << id;
      ASSERT_TRUE(ui.count(id)) << id;
      EXPECT_EQ(text, "*" + ui.at(id)) << id;
    }
  }
  // The reverse check covers English only, and only ids whose name the interface table carries.
  for (auto id : kNameOnly) {
    if (ui.count(id)) {
      EXPECT_EQ(english.at(id), "*" + ui.at(id)) << id;
    }
  }
}

TEST_F(GlossaryDataTest, ReferencesPointAtExplainedStatistics) {
  // Every reference: the direction twin, a member of a family of rates or
  // counts, or the same test figure of another voice-quality test.
  const std::map<std::uint16_t, std::uint16_t> required = {
      {9206, 9205},   {9211, 9210},   {9229, 9228},   {9232, 9231},   {16301, 16300}, {16302, 16300},
      {16303, 16300}, {16304, 16300}, {16305, 16300}, {16306, 16300}, {16307, 16300}, {16308, 16300},
      {16309, 16300}, {17303, 17302}, {17404, 17403}, {20106, 20105}, {20107, 20105}, {20108, 20105},
      {20111, 20110}, {20112, 20110}, {20113, 20110}, {20201, 20200}, {20202, 20200}, {20203, 20200},
      {20206, 20205}, {20207, 20205}, {20208, 20205}, {21201, 21200}, {21202, 21200}, {21301, 21300},
      {21302, 21300}, {24304, 24206}, {24305, 24208}, {24407, 24208}};
  struct Form {
    const Table* table;
    const IdSet* idSet;
    std::string prefix, suffix;
  } const forms[] = {{&english, &ids, "--- Uses ", ""}, {&japanese, &japaneseIds, "--- ", " を使用"}};

  for (const auto& form : forms) {
    auto isReference = [&](const std::string& text) {
      return text.starts_with(form.prefix) && text.ends_with(form.suffix) && text != "---";
    };
    std::size_t references = 0;
    for (const auto& [id, text] : *form.table) {
      if (!isReference(text)) continue;
      ++references;
      // The number between prefix and suffix: "--- Uses 9205" gives "9205".
      const std::string number =
          text.substr(form.prefix.size(), text.size() - form.prefix.size() - form.suffix.size());
      const int target = std::stoi(number);
      // The round trip rejects leading zeros, signs and trailing text: stoi reads "9205x" as 9205,
      // which prints back differently.
      EXPECT_EQ(std::to_string(target), number) << id;
      EXPECT_NE(target, id) << id;
      ASSERT_TRUE(form.idSet->count(static_cast<std::uint16_t>(target))) << id << " -> " << target;
      ASSERT_TRUE(form.table->count(static_cast<std::uint16_t>(target))) << id << " -> " << target;
      const std::string& explained = form.table->at(static_cast<std::uint16_t>(target));
      // The target must be a real explanation, so references never chain through another reference
      // or a name-only entry.
      EXPECT_FALSE(IsSpecial(explained)) << id << " -> " << target << " is not an explanation";
    }
    // Exactly 34 references per table, as many as the required map holds, so the map lists every
    // reference.
    EXPECT_EQ(references, 34u);
    for (const auto& [id, target] : required) {
      ASSERT_TRUE(form.table->count(id)) << id;
      EXPECT_EQ(form.table->at(id), form.prefix + std::to_string(target) + form.suffix) << id;
    }
  }
}

TEST_F(GlossaryDataTest, EveryStatisticIsExplained) {
  // The name-only entries of the frame-length buckets need names that the
  // interface table does not carry; they read as their numbers.
  for (auto id : ids) {
    // Name-only ids the interface table lacks have no entry in either glossary.
    const bool nameUnknown = kNameOnly.count(id) && !ui.count(id);
    EXPECT_EQ(english.count(id), nameUnknown ? 0u : 1u) << "LV1033G " << id;
    if (japaneseIds.count(id)) {
      EXPECT_EQ(japanese.count(id), nameUnknown ? 0u : 1u) << "LV1041G " << id;
    }
  }
}

TEST_F(GlossaryDataTest, ExplanationsAreProse) {
  for (const auto& [id, text] : english) {
    if (IsSpecial(text)) continue;
    // At least 150 bytes, counted in bytes rather than characters.
    EXPECT_GE(text.size(), 150u) << id;
    // No explanation names a statistic by its bare number.
    const std::string number = std::to_string(id);
    // Each occurrence of the id's digits must belong to a longer number: 9205 inside "19205"
    // passes.
    for (auto pos = text.find(number); pos != std::string::npos; pos = text.find(number, pos + 1)) {
      const bool digitBefore = pos > 0 && std::isdigit(static_cast<unsigned char>(text[pos - 1]));
      const bool digitAfter = pos + number.size() < text.size() &&
                              std::isdigit(static_cast<unsigned char>(text[pos + number.size()]));
      EXPECT_TRUE(digitBefore || digitAfter) << id << " mentions its own number";
    }
    // Paragraphs are separated by LF CR, and by nothing else.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        // A LF must be followed by a CR, and a CR preceded by a LF, so a text ending in LF fails.
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\r') << id;
      }
      if (text[i] == '\r') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\n') << id;
      }
    }
  }
  for (const auto& [id, text] : japanese) {
    if (IsSpecial(text)) continue;
    EXPECT_TRUE(HasJapanese(text)) << id;
    // The minimum is in bytes; a Japanese character takes three bytes in UTF-8.
    EXPECT_GE(text.size(), 100u) << id;
  }
}

}  // namespace
