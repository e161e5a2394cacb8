#include "core/machine_locale.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/registry.h"

namespace core {
namespace {

namespace reg = platform::registry;

// The locale a run set for itself; kNone while the registry decides. One
// value for the whole process: logfiles are imported on threads of their
// own, and their texts are read in the same code page.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> gOverride{kNone};

// A decimal number as text (blanks around it allowed, fractions rounded to
// even), as the registry settings read a number stored as text.
std::int32_t NumberOfText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
    return 0;
  }
  return static_cast<std::int32_t>(rounded);
}

std::int32_t RegistryLCID() {
  try {
    const auto stored = reg::QueryValue(reg::Hive::LocalMachine, kMachineLocaleKey, "LCID");
    if (!stored) return 0;
    if (const auto number = reg::DwordOf(*stored)) return static_cast<std::int32_t>(*number);
    if (stored->type == reg::kTypeString) {
      std::string_view text = stored->data;
      if (!text.empty() && text.back() == '\0') text.remove_suffix(1);  // only the terminating NUL
      return NumberOfText(text);
    }
  } catch (const std::exception&) {
    // An unreadable hive reads as a missing value.
  }
  return 0;
}

}  // namespace

std::int32_t MachineLCID() {
  if (const auto set = MachineLocaleOverride()) return *set;
  return RegistryLCID();
}

std::optional<std::int32_t> MachineLocaleOverride() {
  const std::int64_t set = gOverride.load();
  if (set == kNone) return std::nullopt;
  return static_cast<std::int32_t>(set);
}

ScopedMachineLocale::ScopedMachineLocale(std::int32_t lcid) : previous_(MachineLocaleOverride()) {
  gOverride.store(lcid);
}

ScopedMachineLocale::~ScopedMachineLocale() { gOverride.store(previous_ ? *previous_ : kNone); }

}  // namespace core
