// The compiled-in name tables against the figures of the written-out lists
// they were made from: how many keys, under how many names, in which range.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "protocol_names/name_tables.h"

namespace {

using namespace protocol_names;
using TableFn = std::span<const NameEntry> (*)();

struct TableFigures {
  const char* table;
  TableFn entries;
  std::size_t keys;
  std::size_t names;
  std::int32_t first;  // the lowest and the highest key
  std::int32_t last;
};

const TableFigures kFigures[] = {
    {"well-known ports", WellKnownPortNames, 632, 625, 0, 1023},
    {"registered ports 1024-2500", LowRegisteredPortNames, 876, 872, 1024, 2500},
    {"registered ports from 2501", HighRegisteredPortNames, 785, 778, 2501, 48003},
    {"UDP well-known ports", UdpWellKnownPortNames, 10, 10, 512, 999},
    {"UDP registered ports", UdpRegisteredPortNames, 21, 21, 1110, 2025},
    {"IP protocols", IPProtocolNames, 123, 118, 0, 255},
    {"Ethertypes", EthertypeNames, 54, 40, 0x0600, 0x9000},
    {"SAP pairs", SapPairNames, 8, 7, 0x0404, 0xFFFF},
    {"NLPIDs", NlpidNames, 11, 11, 0x03, 0xCF},
    {"bridged media", BridgedMediaNames, 8, 8, 0x01, 0x0B},
};

TEST(NameTables, HoldTheListedKeysAndNames) {
  for (const auto& f : kFigures) {
    SCOPED_TRACE(f.table);
    const auto table = f.entries();
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
      names.insert(table[i].name);
      if (i > 0) {
        EXPECT_LT(table[i - 1].key, table[i].key) << "sorted, each key once";
      }
    }
    EXPECT_EQ(table.size(), f.keys);
    EXPECT_EQ(names.size(), f.names);
    EXPECT_EQ(table.front().key, f.first);
    EXPECT_EQ(table.back().key, f.last);
  }
}

// The UDP tables name only ports at which UDP differs from TCP: each of
// them is in the TCP/UDP table too, under another name.
TEST(NameTables, UdpNamesDifferFromTheTcpNamesOfTheSamePorts) {
  for (const auto udp : {UdpWellKnownPortNames(), UdpRegisteredPortNames()}) {
    for (const auto& e : udp) {
      SCOPED_TRACE(e.key);
      const auto* tcp = FindName(WellKnownPortNames(), e.key);
      if (!tcp) tcp = FindName(LowRegisteredPortNames(), e.key);
      if (!tcp) tcp = FindName(HighRegisteredPortNames(), e.key);
      ASSERT_NE(tcp, nullptr);
      EXPECT_NE(*tcp, e.name);
    }
  }
}

TEST(NameTables, KeepNamesExactly) {
  // A trailing blank, inner blanks and punctuation survive the data files.
  EXPECT_EQ(*FindName(EthertypeNames(), 0x0802), "NBS Internet ");
  EXPECT_EQ(*FindName(WellKnownPortNames(), 24), "private mail");
  EXPECT_EQ(*FindName(WellKnownPortNames(), 66), "sql*net");
  EXPECT_EQ(*FindName(IPProtocolNames(), 39), "TP++");
  EXPECT_EQ(*FindName(UdpWellKnownPortNames(), 750), "loadav/kerberos-iv");
  EXPECT_EQ(FindName(BridgedMediaNames(), 0x09), nullptr);
}

}  // namespace
