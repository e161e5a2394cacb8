// The built-in name tables of protocol identifiers and ports, compiled in
// from the data files in data/ (one key and name a line) by lvnamegen. Each
// table is sorted by key and holds every key once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace protocol_names {

struct NameEntry {
  std::int32_t key;
  std::string_view name;
};

std::span<const NameEntry> SapPairNames();           // LLC DSAP/SSAP pairs
std::span<const NameEntry> NlpidNames();             // Frame Relay NLPIDs
std::span<const NameEntry> EthertypeNames();         // Ethertypes
std::span<const NameEntry> BridgedMediaNames();      // PIDs of bridged frames
std::span<const NameEntry> IPProtocolNames();        // IP protocol numbers
std::span<const NameEntry> WellKnownPortNames();     // TCP and UDP ports 0 to 1023
std::span<const NameEntry> LowRegisteredPortNames(); // TCP and UDP ports 1024 to 2500
std::span<const NameEntry> HighRegisteredPortNames();// TCP and UDP ports from 2501
std::span<const NameEntry> UdpWellKnownPortNames();  // UDP ports below 1024 named apart from TCP
std::span<const NameEntry> UdpRegisteredPortNames(); // UDP ports from 1024 named apart from TCP

// The name of key in a table; nullptr when the table does not list it.
const std::string_view* FindName(std::span<const NameEntry> table, std::int32_t key);

}  // namespace protocol_names
