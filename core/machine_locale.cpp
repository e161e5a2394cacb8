#include "core/machine_locale.h"

#include <atomic>
#include <exception>
#include <limits>
#include <string>

#include "core/conversions.h"
#include "platform/registry.h"

namespace core {
namespace {

namespace reg = platform::registry;

// The locale a run set for itself; kNone while the registry decides. One
// value for the whole process: logfiles are imported on threads of their
// own, and their texts are read in the same code page.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> gOverride{kNone};

std::int32_t RegistryLCID() {
  try {
    const auto stored = reg::QueryValue(reg::Hive::LocalMachine, kMachineLocaleKey, "LCID");
    if (!stored) return 0;
    if (const auto number = reg::DwordOf(*stored)) return static_cast<std::int32_t>(*number);
    if (stored->type == reg::kTypeString) {
      std::string_view text = stored->data;
      if (!text.empty() && text.back() == '\0') text.remove_suffix(1);  // only the terminating NUL
      if (const auto value = ParseDecimalText(text)) return RoundToInt32(*value).value_or(0);
      return 0;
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
