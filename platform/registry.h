// The registry: two hives of keys holding typed values, each kept in a small
// text file. Both programs (Lumivar and Skylatch) read the same machine hive.
//
// The hives live in one folder: $LUMIVAR_REGISTRY_DIR when set, otherwise
// $XDG_CONFIG_HOME/lumivar/registry (~/.config/lumivar/registry). A missing
// hive file is an empty registry; a hive file that exists but cannot be read
// reads as missing and refuses every write, so that what it holds is never
// replaced by what little could be read; so does a pipe or device in its
// place, which is never waited on. Every write is one read-modify-write
// of the whole hive under a lock on "<hive file>.lock" (taken by every
// writer, in every process; a lock that cannot be taken fails the write) and
// replaces the hive file atomically (a new file, then a rename, see
// atomic_file.h); a hive that is a symbolic link stays one, and the file it
// points to is replaced. The machine hive is created readable by every user,
// the user's hive for its owner only; an existing hive keeps its permissions.
// Key paths and value names hold no control characters: a write of one that
// does is refused (EINVAL), as it could forge lines of the hive file.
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
#include <system_error>
#include <vector>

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
// In place (written now, or found there by a write that had nothing to
// change), but the disk reported an error while the hive or its folder was
// flushed: it may not survive a power failure.
inline constexpr std::int32_t kWrittenUnconfirmed = 1117;

// The folder that holds both hive files.
std::filesystem::path HiveDirectory();
std::filesystem::path HiveFile(Hive hive);

// Writes report kSuccess, kWrittenUnconfirmed (with the reason in `error`)
// or kWriteFailed; on failure nothing was written and `error`, when given,
// says why (the hive could not be read, locked or replaced, or a key path or
// value name holds a control character; a lock that could not be taken is a
// LockFileError, see platform::SaveFailureReason). A write that finds the
// hive already holding what it asks for writes nothing, but reports
// kSuccess only once the hive and its folder are flushed.

// A key path or value name may be written: it holds no control character.
// A line break would start a line of its own in the hive file, and with it a
// key or value nobody asked for.
bool WritableName(std::string_view text);

// Creates the key (and its parents) when missing.
std::int32_t CreateKey(Hive hive, std::string_view keyPath, std::error_code* error = nullptr);
// True when the key exists.
bool KeyExists(Hive hive, std::string_view keyPath);
// Writes one value; the key is created when missing.
std::int32_t SetValue(Hive hive, std::string_view keyPath, std::string_view name, const Value& value,
                      std::error_code* error = nullptr);
// Writes one value unless the key already holds a value of that name; the
// look and the write are one step under the hive's lock. `written` tells
// which happened (true for kWrittenUnconfirmed too).
std::int32_t SetValueIfMissing(Hive hive, std::string_view keyPath, std::string_view name, const Value& value,
                               bool* written = nullptr, std::error_code* error = nullptr);

struct NamedValue {
  std::string name;
  Value value;
  bool operator==(const NamedValue&) const = default;
};
// Writes several values of one key (created when missing) in one replacement
// of the hive: whatever happens, the hive holds all of them or none.
std::int32_t SetValues(Hive hive, std::string_view keyPath, const std::vector<NamedValue>& values,
                       std::error_code* error = nullptr);

// Reads one value; nullopt when the key or the value is missing, and when the
// hive could not be read (then `error`, when given, says why).
std::optional<Value> QueryValue(Hive hive, std::string_view keyPath, std::string_view name,
                                std::error_code* error = nullptr);

// Convenience forms used by set-up and tools: a text stored with its
// terminating NUL, and a little-endian 32-bit number.
Value StringValue(std::string_view text);
Value DwordValue(std::uint32_t number);
// The number of a 32-bit value; nullopt for any other type or size.
std::optional<std::uint32_t> DwordOf(const Value& value);

}  // namespace platform::registry
