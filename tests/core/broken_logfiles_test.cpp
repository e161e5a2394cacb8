// The broken-file corpus of the logfile writer, read by the container
// reader: every file is accepted or refused as listed, without a crash, a
// hang or anything sized beyond what the file holds, and with exactly one
// message for a refusal.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "logwriter/example_logfiles.h"
#include "platform/ui_seam_scripted.h"
#include "core/logfile_container.h"
#include "support/open_logfile.h"

namespace {

using core::LogfileConfig;

// AcceptedOr403 is only a default. A "prefix-" file without its own table entry may then be either
// accepted or refused with reason 403.
enum class Outcome { Accepted, Damaged, Refused401, Refused403, AcceptedOr403 };

// A check runs only when the reader accepted the file, and an empty function skips it.
struct Expectation {
  Outcome outcome;
  std::function<void(const LogfileConfig&)> check;  // more checks on an accepted file
};

// Sections of the writer's WAN example: 4 is the vitals block, 5 the CIR block.
void VitalsBlockUnusable(const LogfileConfig& c) {
  // A first-record offset of 0 means the block has no record to start from. A nonzero offset
  // counts from 1, as CheckBounded reads it.
  EXPECT_EQ(c.BlockHeaders.at(4).RecordCount, 0);
  EXPECT_EQ(c.FirstRecordOffsets.at(4), 0);
  EXPECT_EQ(c.BlockHeaders.at(5).RecordCount, 3) << "the other block is untouched";
}

// This is for corpus files with a single block in section 3. A broken block header leaves that
// block with no records and no first record.
void OnlyBlockUnusable(const LogfileConfig& c) {
  EXPECT_EQ(c.BlockHeaders.at(3).RecordCount, 0);
  EXPECT_EQ(c.FirstRecordOffsets.at(3), 0);
}

// Broken record or sample lengths still leave the block's first record found, with a positive
// offset.
void OnlyBlockUsable(const LogfileConfig& c) { EXPECT_GT(c.FirstRecordOffsets.at(3), 0); }

// The table is built once, on the first call. Every corpus name must appear in it unless it starts
// with "prefix-".
const std::map<std::string, Expectation>& Expectations() {
  static const std::map<std::string, Expectation> table = {
      {"empty", {Outcome::Damaged, {}}},
      {"signature-cut", {Outcome::Damaged, {}}},
      {"header-cut", {Outcome::Damaged, {}}},
      {"no-directory", {Outcome::Damaged, {}}},
      {"directory-cut", {Outcome::Damaged, {}}},
      {"section-count-huge", {Outcome::Damaged, {}}},
      {"offset-past-end",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // The entry and the one before it (whose length it implies) are skipped.
          EXPECT_EQ(c.Sections[4].Id, 0);
          EXPECT_EQ(c.Sections[3].Id, 0);
          EXPECT_EQ(c.FilterCount, 0);
          // With the two bad entries skipped, the CIR block in section 5 still reads all three of
          // its records.
          EXPECT_EQ(c.BlockHeaders[5].RecordCount, 3);
        }}},
      {"offsets-out-of-order",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          EXPECT_EQ(c.Sections[4].Id, 0);  // negative implied length
          EXPECT_EQ(c.Sections[4].Length, 0);
          EXPECT_EQ(c.BlockHeaders[4].RecordCount, 0);
        }}},
      {"offsets-all-zero", {Outcome::Refused403, {}}},
      {"offset-beyond-2gb", {Outcome::Refused403, {}}},
      {"cut-in-data",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // The cut clears the entries for sections 5 and 6, while section 4, before the cut,
          // still reads its five records.
          EXPECT_EQ(c.Sections[5].Id, 0);
          EXPECT_EQ(c.Sections[6].Id, 0);
          EXPECT_EQ(c.SectionNames[4].Name, "Line Vitals") << "names by type without the names section";
          EXPECT_EQ(c.BlockHeaders[4].RecordCount, 5);
        }}},
      {"cut-in-names",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // The entries the cut leaves are read; those past it have Id 0 and no name.
          EXPECT_EQ(c.SectionNames.at(0).Id, c.Sections.at(0).Id);
          // The last names entry lies past the cut, so it stays empty rather than taking bytes
          // from beyond the file.
          EXPECT_EQ(c.SectionNames.back().Id, 0);
          EXPECT_EQ(c.SectionNames.back().Name, "");
        }}},
      {"cut-in-version-section", {Outcome::Refused403, {}}},
      {"record-count-huge", {Outcome::Accepted, VitalsBlockUnusable}},
      {"records-per-page-zero", {Outcome::Accepted, VitalsBlockUnusable}},
      {"records-per-page-negative", {Outcome::Accepted, VitalsBlockUnusable}},
      {"record-count-negative", {Outcome::Accepted, VitalsBlockUnusable}},
      {"page-entry-size-huge", {Outcome::Accepted, VitalsBlockUnusable}},
      {"block-times-overflow", {Outcome::Accepted, OnlyBlockUnusable}},
      {"block-header-cut", {Outcome::Accepted, OnlyBlockUnusable}},
      {"record-length-zero", {Outcome::Accepted, OnlyBlockUsable}},
      {"record-length-huge", {Outcome::Accepted, OnlyBlockUsable}},
      {"record-length-negative", {Outcome::Accepted, OnlyBlockUsable}},
      {"sub-record-length-zero", {Outcome::Accepted, OnlyBlockUsable}},
      {"sample-length-zero", {Outcome::Accepted, OnlyBlockUsable}},
      {"version-zero", {Outcome::Refused401, {}}},
      {"basic-config-cut", {Outcome::Refused403, {}}},
      {"class-name-at-section-start",
       {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.InterfaceType, 0) << "no framed object"; }}},
      {"false-occurrences", {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.InterfaceType, 4); }}},
      {"interface-skip-past-end",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // A skip that would pass the section's end leaves these fields at zero instead of
          // reading beyond it.
          EXPECT_EQ(c.TestMode, 0);
          EXPECT_EQ(c.Framing, 0);
        }}},
      {"log-config-cut", {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.IntervalCounters, 0); }}},
      {"lan-object-short", {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.LanMode, 5); }}},
      {"wan-object-short",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // Fields inside the short object are read as written, while the one lying past the
          // section's end keeps its zero.
          EXPECT_EQ(c.TestMode, 10);
          EXPECT_EQ(c.Framing, 3);
          EXPECT_EQ(c.CellMapping, 0) << "past the section's end";
        }}},
      {"log-config-short", {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.IntervalCounters, 1); }}},
      {"names-short",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // Only the first names entry fits in the short section. It carries data type 6's id and
          // its name, and every later entry is left empty.
          EXPECT_EQ(c.SectionNames.at(0).Id, static_cast<std::int32_t>(logwriter::DataId(6)));
          EXPECT_EQ(c.SectionNames.at(0).Name, "Line Vitals");
          for (std::size_t i = 1; i < c.SectionNames.size(); ++i) {
            EXPECT_EQ(c.SectionNames[i].Id, 0) << i;
            EXPECT_EQ(c.SectionNames[i].Name, "") << i;
          }
        }}},
      {"names-unterminated",
       {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.SectionNames.at(3).Name, "unterminated name"); }}},
      {"filter-name-past-end",
       {Outcome::Accepted,
        [](const LogfileConfig& c) {
          // ASSERT ends the check on a wrong count, so FilterNames.at(0) is never reached when
          // there are no filters.
          ASSERT_EQ(c.FilterCount, 1);
          EXPECT_TRUE(c.FilterNames.at(0).startsWith("short")) << "the characters inside the section";
        }}},
      {"filters-forty", {Outcome::Accepted, [](const LogfileConfig& c) { EXPECT_EQ(c.FilterCount, 16); }}},
      {"prefix-200", {Outcome::Refused403, {}}},
      {"prefix-400", {Outcome::Refused403, {}}},
  };
  return table;
}

// Acceptance wins over any reason, and a refusal with reason 0 counts as Damaged. Any reason other
// than 0, 401 or 403 fails the test and is then treated as Damaged.
Outcome OutcomeOf(const core::ContainerVerdict& v) {
  if (v.accepted) return Outcome::Accepted;
  if (v.reason == 0) return Outcome::Damaged;
  if (v.reason == 401) return Outcome::Refused401;
  if (v.reason == 403) return Outcome::Refused403;
  ADD_FAILURE() << "unexpected reason " << v.reason;
  return Outcome::Damaged;
}

// Nothing is sized beyond what the file holds; an accepted file's sections
// and first records lie inside it.
void CheckBounded(const std::vector<std::uint8_t>& bytes, const LogfileConfig& c, bool accepted) {
  // This bound also holds for refused files. A 100-byte file may list at most 12 sections, since
  // 12 * 8 = 96 and 13 * 8 = 104.
  EXPECT_LE(c.Sections.size() * 8, bytes.size());
  // At most 16 filter names are kept, which is why "filters-forty" reads a count of 16.
  EXPECT_LE(c.FilterNames.size(), 16u);
  if (!accepted) return;
  // On acceptance each section has one name entry and one block header, so the indexed checks in
  // the table stay in range.
  EXPECT_EQ(c.SectionNames.size(), c.Sections.size());
  EXPECT_EQ(c.BlockHeaders.size(), c.Sections.size());
  for (std::size_t i = 0; i < c.Sections.size(); ++i) {
    const auto& s = c.Sections[i];
    // Cleared sections have length 0 and skip this check. Offsets are 64-bit, so the sum cannot
    // overflow.
    if (s.Length > 0) {
      EXPECT_LE(s.Offset + s.Length, static_cast<std::int64_t>(bytes.size())) << i;
    }
    const std::int64_t first = c.FirstRecordOffsets.at(i);
    if (first != 0) {
      // For a section at offset 100 with length 200, a first record may sit at stored values 129
      // through 301, since the value minus 1 must lie at least 28 bytes into the section and not
      // past its end.
      EXPECT_GE(first - 1, s.Offset + 28) << i;
      EXPECT_LE(first - 1, s.Offset + s.Length) << i;
    }
  }
}

TEST(BrokenLogfilesTest, EachIsReadOrRefusedAsListed) {
  testing_support::BindEnglishTexts();
  for (const auto& file : logwriter::BrokenLogfiles()) {
    SCOPED_TRACE(file.name);
    // rfind with position 0 matches only at the start, so this tests the name's prefix.
    const bool prefix = file.name.rfind("prefix-", 0) == 0;
    const auto it = Expectations().find(file.name);
    ASSERT_TRUE(it != Expectations().end() || prefix) << "no expectation for " << file.name;
    // A prefix file without its own entry takes the either-outcome default with no further check.
    const Expectation expected = it != Expectations().end() ? it->second : Expectation{Outcome::AcceptedOr403, {}};

    LogfileConfig config;
    const core::ContainerVerdict verdict = core::ReadContainer(file.bytes, config);
    const Outcome outcome = OutcomeOf(verdict);
    if (expected.outcome == Outcome::AcceptedOr403) {
      EXPECT_TRUE(outcome == Outcome::Accepted || outcome == Outcome::Refused403);
    } else {
      EXPECT_EQ(outcome, expected.outcome) << verdict.detail;
    }
    // Bounds are checked for refused files too, since a refusal may come after parts of the config
    // were filled.
    CheckBounded(file.bytes, config, verdict.accepted);
    if (verdict.accepted && expected.check) expected.check(config);

    // The same through the open file: one message for a refusal, none otherwise.
    testing_support::OpenLogfile open(file.bytes);
    platform::ui::ScriptedSeam script;
    platform::ui::ScopedSeam installed(script);
    // A refusal gets exactly one scripted OK, and pendingSteps() == 0 below shows that answer was
    // used. An accepted file gets no scripted answer.
    if (!verdict.accepted) script.AnswerMessage(platform::ui::kOk);
    EXPECT_EQ(ReadLogfileConfig(), verdict.accepted);
    EXPECT_EQ(script.pendingSteps(), 0u);
    // The global error code carries the same reason the container reader gave.
    EXPECT_EQ(gLogErrorCode, verdict.reason);
    // The logfile stays open only when it was accepted.
    EXPECT_EQ(core::IsDataFileOpen(gLogFileNumber), verdict.accepted);
  }
}

// Every intact example the writer produces must be accepted and must also satisfy the size bounds.
TEST(BrokenLogfilesTest, TheExamplesAreAccepted) {
  for (const auto& file : logwriter::ExampleLogfiles()) {
    LogfileConfig config;
    const auto verdict = core::ReadContainer(file.bytes, config);
    EXPECT_TRUE(verdict.accepted) << file.name << ": " << verdict.reason << " " << verdict.detail;
    CheckBounded(file.bytes, config, verdict.accepted);
  }
}

}  // namespace
