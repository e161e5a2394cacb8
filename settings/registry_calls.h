// The program's settings in the registry: the machine-wide product key that
// the installer fills and the program stamps with its version, and the
// per-user Config key with the user's preferences. The small registry
// routines below are the only road to the registry for the whole program;
// none of them reports an error to the user (SaveSettings does).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <system_error>
#include <vector>

#include "platform/registry.h"

namespace settings {

using platform::registry::Hive;

inline constexpr std::string_view kProductKey = "Software\\Velmora\\Lumivar";
inline constexpr std::string_view kConfigKey = "Software\\Velmora\\Lumivar\\Config";

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

inline constexpr std::int32_t kConfigRevision = 40500;
inline constexpr std::string_view kExeRevision = "4.6.4";
inline constexpr std::string_view kDateCode = "2005-03-31";

// What a registry value reads as: nothing, a text, or a 32-bit number.
using RegistryVariant = std::variant<std::monostate, std::string, std::int32_t>;

// Status codes beyond those of the registry itself.
inline constexpr std::int32_t kAccessDenied = 5;
inline constexpr std::int32_t kInvalidData = 13;
inline constexpr std::int32_t kInvalidParameter = 87;

// Access wanted when opening a key. Reading never needs more than query.
enum class KeyAccess { Read, ReadWrite };

// An open key. Opening for reading fails when the key is missing; opening
// for writing does not need the key to exist (a write creates it). A key
// opened for reading refuses writes.
class RegistryKey {
 public:
  static std::optional<RegistryKey> Open(Hive root, std::string_view subKey, KeyAccess access);

  Hive root() const { return root_; }
  const std::string& path() const { return path_; }
  bool writable() const { return access_ == KeyAccess::ReadWrite; }

 private:
  RegistryKey(Hive root, std::string path, KeyAccess access) : root_(root), path_(std::move(path)), access_(access) {}
  Hive root_;
  std::string path_;
  KeyAccess access_;
};

// Creates the key when missing. The result is ignored by callers.
void CreateRegistryKey(std::string_view subKey, Hive root);
// Writes one value (valueType 1 text, 4 number); failures are dropped.
void SetRegistryValue(std::string_view subKey, Hive root, std::string_view valueName, const RegistryVariant& value,
                      std::uint32_t valueType);
// Writes several values (each a type 1 text or type 4 number) into one key,
// created when missing, in one replacement of the hive: all of them or, on
// failure, none. The status of the write; `error` says why it failed.
struct RegistryWrite {
  std::string_view name;
  RegistryVariant value;
  std::uint32_t valueType;
};
std::int32_t SetRegistryValues(std::string_view subKey, Hive root, const std::vector<RegistryWrite>& values,
                               std::error_code* error = nullptr);
// Reads one value: text for a text value, a number for a 32-bit value,
// nothing when the key or value is missing, unreadable or of another type.
RegistryVariant GetRegistryValue(std::string_view subKey, Hive root, std::string_view valueName);

// The status of the write; 0 and nothing written for a type other than 1 or 4.
std::int32_t WriteKeyValue(const RegistryKey& key, std::string_view valueName, std::uint32_t valueType,
                           const RegistryVariant& value);
// The status of the read; value holds what was read (nothing on failure).
// A text value loses its terminating NUL, and only that.
std::int32_t ReadKeyValue(const RegistryKey& key, std::string_view valueName, RegistryVariant& value);

// Conversions of a read value: nothing gives the empty text or 0. A text
// that is not a decimal number (or does not fit) converts to 0.
std::string RegistryText(const RegistryVariant& value);
std::int32_t RegistryNumber(const RegistryVariant& value);
double RegistryDouble(const RegistryVariant& value);

// A 64-bit float as the registry stores it: C-locale decimal text with at
// most 15 significant digits and no trailing zeros. Profile IDs are compared
// by this text.
std::string FormatIDText(double value);
// The inverse; text that is not a finite number gives 0.
double ParseIDText(std::string_view text);

// Settings operations.
void WriteVersionStamp();
void LoadSettings();
// Writes the whole Config key in one replacement of the user's hive, so that
// an interrupted save leaves the settings as they were or as saved, never a
// mix. A failure is shown to the person and returned as false; so is a save
// whose hive is in place but whose folder could not be flushed, which the
// message calls saved.
bool SaveSettings();

}  // namespace settings
