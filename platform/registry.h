// The registry: two hives of keys holding typed values, each kept in a small
// text file. Both programs (Lumivar and Skylatch) read the same machine hive.
//
// The hives live in one folder: $LUMIVAR_REGISTRY_DIR when set, otherwise
// $XDG_CONFIG_HOME/lumivar/registry (~/.config/lumivar/registry). A missing
// hive file is an empty registry. Every write replaces the hive file
// atomically (a new file, then a rename).
//
// Key paths and value names compare without regard to ASCII case, as on the
// system the file layout comes from. Values keep their raw bytes and type
// number, so a text value carries its terminating NUL exactly as it was
// written and a value of a type nobody here reads is kept untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::registry {

enum class Hive { LocalMachine, CurrentUser };

// Value types as stored; only 1 (text) and 4 (32-bit number) are written by
// the programs, the others can appear in a hive written by someone else.
inline constexpr std::uint32_t kTypeString = 1;        // REG_SZ
inline constexpr std::uint32_t kTypeExpandString = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kTypeBinary = 3;        // REG_BINARY
inline constexpr std::uint32_t kTypeDword = 4;         // REG_DWORD

struct Value {
  std::uint32_t type = 0;
  std::string data;  // raw bytes
  bool operator==(const Value&) const = default;
};

// Status codes in the form the registry routines report them.
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kFileNotFound = 2;  // key or value missing
inline constexpr std::int32_t kWriteFailed = 1021;

// The folder that holds both hive files.
std::filesystem::path HiveDirectory();
std::filesystem::path HiveFile(Hive hive);

// Creates the key (and its parents) when missing.
std::int32_t CreateKey(Hive hive, std::string_view keyPath);
// True when the key exists.
bool KeyExists(Hive hive, std::string_view keyPath);
// Writes one value; the key is created when missing.
std::int32_t SetValue(Hive hive, std::string_view keyPath, std::string_view name, const Value& value);
// Reads one value; nullopt when the key or the value is missing.
std::optional<Value> QueryValue(Hive hive, std::string_view keyPath, std::string_view name);

// Convenience forms used by set-up and tools: a text stored with its
// terminating NUL, and a little-endian 32-bit number.
Value StringValue(std::string_view text);
Value DwordValue(std::uint32_t number);
// The number of a 32-bit value; nullopt for any other type or size.
std::optional<std::uint32_t> DwordOf(const Value& value);

}  // namespace platform::registry
