// Small complete logfiles of each instrument family, and a corpus of
// deliberately broken ones. Tests check what the reader makes of each; the
// fuzz target starts from them and runs them all under the sanitizers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

struct NamedLogfile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// A Frame Relay (WAN) logfile: the three configuration sections, three
// logical filters, a names section, a fixed-sample block (type 6, subtype
// 31, 264-byte samples) and a record-list block (type 75) whose records hold
// stepped sub-records. TimeMode 1 (block times in milliseconds).
LogfileBuilder WanExample();
// The record-list block's records: count records, one second apart, each
// with two sub-records.
ByteWriter ExampleRecords(std::int32_t count, std::int32_t startSeconds);

// One good file per family: WAN, ATM, LAN, Gigabit, and a file of
// technology 17.
std::vector<NamedLogfile> ExampleLogfiles();

// Broken files: cut short at every structure, counts and offsets that point
// past the end, out of order or wrap, lengths of zero, objects cut off by
// their section's end, and so on. Names are stable (tests key on them).
std::vector<NamedLogfile> BrokenLogfiles();

}  // namespace logwriter
