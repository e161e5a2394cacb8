// The string table compiled into one string library: entries sorted by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace strings {

struct StringEntry {
  std::uint16_t id;
  std::size_t length;
  const char* text;  // UTF-8, may hold line breaks
};

// Generated for each library from its data file.
std::span<const StringEntry> Table();

// The text stored under id, if the table has it.
std::optional<std::string_view> FindString(std::int64_t id);

}  // namespace strings
