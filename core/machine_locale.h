// The locale of the machine: the locale id the installation keeps in the
// registry (value "LCID" of the product key in the machine hive). It decides
// the code page of the texts in profile and INI files, and the fonts of the
// windows and graphs. It is not gLCID, the language of the user-interface
// texts: that one falls back to 1033 when the locale's string library is
// missing, while the machine stays Japanese.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// The product key of the machine hive, where the installer writes "LCID".
inline constexpr std::string_view kMachineLocaleKey = "Software\\Velmora\\Lumivar";

// The machine's locale id, read afresh at every call: the registry value as
// a number (a text value is read as a decimal number; 0 when the value is
// missing or no 32-bit number), unless a run set its own locale
// (ScopedMachineLocale).
std::int32_t MachineLCID();

// The locale a run set for itself, if any.
std::optional<std::int32_t> MachineLocaleOverride();

// Sets the machine's locale for the whole process while this object lives,
// in place of the registry value, then restores what was in force before:
// a tool's run in another locale than the installation's (lvreport
// --locale), or a test. Nothing is written to the registry.
class ScopedMachineLocale {
 public:
  explicit ScopedMachineLocale(std::int32_t lcid);
  ~ScopedMachineLocale();
  ScopedMachineLocale(const ScopedMachineLocale&) = delete;
  ScopedMachineLocale& operator=(const ScopedMachineLocale&) = delete;

 private:
  std::optional<std::int32_t> previous_;
};

}  // namespace core
