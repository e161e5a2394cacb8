/*
 * Wraps the platform registry layer in small calls that catch its exceptions and turn them into
 * status codes or empty values, and loads and saves the settings through them. A read opens the
 * key, fills a variant with ReadKeyValue and converts it with RegistryText, RegistryNumber or
 * RegistryDouble. A single write opens the key and calls WriteKeyValue, while a batch converts
 * every value with StoredForm before one SetValues call. LoadSettings fills the settings globals,
 * applies defaults by the stored ConfigRevision and then clamps them; SaveSettings writes them
 * back with the current revision.
 */
#include "registry_calls.h"

#include <cstdio>
#include <exception>

#include "core/conversions.h"
#include "core/machine_locale.h"
#include "platform/atomic_file.h"
#include "platform/ui_seam.h"
#include "settings_globals.h"

namespace settings {
namespace reg = platform::registry;

namespace {

using core::ParseDecimalText;
using core::RoundToInt32;

std::int32_t ReadNumber(std::string_view key, Hive root, std::string_view name) {
  return RegistryNumber(GetRegistryValue(key, root, name));
}

// A limit that the configuration dialog could never have stored is what the
// dialog makes of it: anything outside 0 to 1024 becomes 1024.
std::int32_t StorableLimit(std::int32_t limit) {
  // 2000 and -5 become 1024; 0, 500 and 1024 stay as they are.
  return limit < 0 || limit > kDefaultEntityLimit ? kDefaultEntityLimit : limit;
}

}  // namespace

// The existence check runs for both kinds of access, so a missing key gives nullopt even for
// ReadWrite; an exception from the platform layer also gives nullopt.
std::optional<RegistryKey> RegistryKey::Open(Hive root, std::string_view subKey, KeyAccess access) {
  try {
    if (!reg::KeyExists(root, subKey)) return std::nullopt;
    return RegistryKey(root, std::string(subKey), access);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void CreateRegistryKey(std::string_view subKey, Hive root) {
  try {
    reg::CreateKey(root, subKey);
  } catch (const std::exception&) {
    // A key that cannot be created shows up as missing values later.
  }
}

// A key that cannot be opened writes nothing, and the status of the write is discarded.
void SetRegistryValue(std::string_view subKey, Hive root, std::string_view valueName, const RegistryVariant& value,
                      std::uint32_t valueType) {
  auto key = RegistryKey::Open(root, subKey, KeyAccess::ReadWrite);
  if (!key) return;
  WriteKeyValue(*key, valueName, valueType, value);
}

// ReadKeyValue's status is dropped; callers see only the variant, which stays nothing when the key
// cannot be opened.
RegistryVariant GetRegistryValue(std::string_view subKey, Hive root, std::string_view valueName) {
  RegistryVariant value;
  auto key = RegistryKey::Open(root, subKey, KeyAccess::Read);
  if (key) ReadKeyValue(*key, valueName, value);
  return value;
}

namespace {

// The stored form of a value of type 1 or 4; nullopt (with the status) for a
// number given as text that is no 32-bit number.
std::optional<reg::Value> StoredForm(std::uint32_t valueType, const RegistryVariant& value, std::int32_t& status) {
  // Text goes through RegistryText, so a number becomes its decimal text and nothing becomes the
  // empty text. Any other type is stored as a number, and callers only pass 1 or 4.
  if (valueType == kRegSz) return reg::StringValue(RegistryText(value));
  // As a number, nothing stores 0, and text must parse and round to a 32-bit value: "12" stores
  // 12, while "abc" fails with 87.
  std::int32_t number = 0;
  if (const auto* text = std::get_if<std::string>(&value)) {
    const auto parsed = ParseDecimalText(*text);
    const auto asInt = parsed ? RoundToInt32(*parsed) : std::nullopt;
    if (!asInt) {
      status = kInvalidParameter;
      return std::nullopt;
    }
    number = *asInt;
  } else if (const auto* n = std::get_if<std::int32_t>(&value)) {
    number = *n;
  }
  // The cast keeps the bits: -1 is stored as 4294967295, and the cast back to a signed 32-bit
  // number in ReadKeyValue gives -1.
  return reg::DwordValue(static_cast<std::uint32_t>(number));
}

}  // namespace

std::int32_t WriteKeyValue(const RegistryKey& key, std::string_view valueName, std::uint32_t valueType,
                           const RegistryVariant& value) {
  // Other types report success and write nothing; a key opened for reading is refused next, before
  // any conversion.
  if (valueType != kRegSz && valueType != kRegDword) return reg::kSuccess;
  if (!key.writable()) return kAccessDenied;
  try {
    std::int32_t status = reg::kSuccess;
    const auto stored = StoredForm(valueType, value, status);
    if (!stored) return status;
    return reg::SetValue(key.root(), key.path(), valueName, *stored);
  } catch (const std::exception&) {
    return reg::kWriteFailed;
  }
}

// Every value is converted before anything is written, so one text that is no number aborts the
// batch with 87 and nothing reaches the hive; entries of other types are skipped.
std::int32_t SetRegistryValues(std::string_view subKey, Hive root, const std::vector<RegistryWrite>& values,
                               std::error_code* error) {
  try {
    std::vector<reg::NamedValue> stored;
    for (const auto& v : values) {
      if (v.valueType != kRegSz && v.valueType != kRegDword) continue;
      std::int32_t status = reg::kSuccess;
      auto one = StoredForm(v.valueType, v.value, status);
      if (!one) return status;
      stored.push_back({std::string(v.name), std::move(*one)});
    }
    return reg::SetValues(root, subKey, stored, error);
  } catch (const std::exception&) {
    return reg::kWriteFailed;
  }
}

std::int32_t ReadKeyValue(const RegistryKey& key, std::string_view valueName, RegistryVariant& value) {
  // Cleared first, so every failing return leaves nothing in value.
  value = std::monostate{};
  try {
    const auto stored = reg::QueryValue(key.root(), key.path(), valueName);
    if (!stored) return reg::kFileNotFound;
    if (stored->type == kRegSz) {
      std::string text = stored->data;
      // Only a terminating NUL is dropped: a writer that left it out keeps
      // every character of its text.
      if (!text.empty() && text.back() == '\0') text.pop_back();
      value = std::move(text);
      return reg::kSuccess;
    }
    if (stored->type == kRegDword) {
      const auto number = reg::DwordOf(*stored);
      // DWORD data that the layer cannot read as a number gives kInvalidData.
      if (!number) return kInvalidData;
      value = static_cast<std::int32_t>(*number);
      return reg::kSuccess;
    }
    // Any other stored type gives -1, with value left empty.
    return -1;
  } catch (const std::exception&) {
    value = std::monostate{};
    return kInvalidData;
  }
}

std::string RegistryText(const RegistryVariant& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* n = std::get_if<std::int32_t>(&value)) return std::to_string(*n);
  return {};
}

std::int32_t RegistryNumber(const RegistryVariant& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  if (const auto* text = std::get_if<std::string>(&value)) {
    // Text that does not parse, or that parses but does not fit in 32 bits, gives 0.
    if (const auto parsed = ParseDecimalText(*text)) return RoundToInt32(*parsed).value_or(0);
  }
  return 0;
}

double RegistryDouble(const RegistryVariant& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  // Text goes through ParseIDText, the reader of FormatIDText's output; a number is widened
  // exactly.
  if (const auto* text = std::get_if<std::string>(&value)) return ParseIDText(*text);
  return 0;
}

std::string FormatIDText(double value) {
  if (value == 0) return "0";  // also for -0
  char buffer[32];
  // %.15G keeps 15 significant digits, drops trailing zeros and uses an exponent from 1E+15 up or
  // below 0.0001: 3 gives "3", 0.1 gives "0.1" and 1e20 gives "1E+20". The longest result, such as
  // -1.23456789012345E+308, is 22 characters.
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

double ParseIDText(std::string_view text) { return ParseDecimalText(text).value_or(0); }

// Both writes go to the machine hive, and SetRegistryValue drops failures, so a stamp that cannot
// be written is left as it was without notice.
void WriteVersionStamp() {
  SetRegistryValue(kProductKey, Hive::LocalMachine, "ExeRevision", std::string(kExeRevision), kRegSz);
  SetRegistryValue(kProductKey, Hive::LocalMachine, "DateCode", std::string(kDateCode), kRegSz);
}

// The order matters: all values are read first, then the revision defaults overwrite what older
// revisions did not store, then the clamps run, which a default of 1024 passes unchanged. A
// missing ConfigRevision reads as 0, below every threshold, so every value takes its default.
void LoadSettings() {
  // 1-2. The product key.
  gRevision = RegistryText(GetRegistryValue(kProductKey, Hive::LocalMachine, "Revision"));
  gDateCode = RegistryText(GetRegistryValue(kProductKey, Hive::LocalMachine, "DateCode"));
  gProgramDir = RegistryText(GetRegistryValue(kProductKey, Hive::LocalMachine, "ProgramDir"));
  gExeRevision = RegistryText(GetRegistryValue(kProductKey, Hive::LocalMachine, "ExeRevision"));
  gLCID = core::MachineLCID();  // the value LCID, or the locale a tool set for its run

  // 3. The string libraries of the locale (may set gLCID to 1033).
  BindStringLibraries();

  // 4-8. The Config key, with the defaults of older revisions.
  const std::int32_t revision = ReadNumber(kConfigKey, Hive::CurrentUser, "ConfigRevision");
  gPlotBy = ReadNumber(kConfigKey, Hive::CurrentUser, "PlotBy");
  gMaxChannels = ReadNumber(kConfigKey, Hive::CurrentUser, "MaxChannels");
  gMaxNodes = ReadNumber(kConfigKey, Hive::CurrentUser, "MaxNodes");
  gMaxProtocols = ReadNumber(kConfigKey, Hive::CurrentUser, "MaxProtocols");
  gMaxPrompt = ReadNumber(kConfigKey, Hive::CurrentUser, "MaxPrompt");
  // Revision 0 gets plot by 0, limits of 1024 and prompt 1.
  if (revision == 0) {
    gPlotBy = 0;
    gMaxChannels = gMaxNodes = gMaxProtocols = kDefaultEntityLimit;
    gMaxPrompt = 1;
  }
  gMaxVoiceStreams = ReadNumber(kConfigKey, Hive::CurrentUser, "MaxVoiceStreams");
  gMaxConnections = ReadNumber(kConfigKey, Hive::CurrentUser, "MaxConnections");
  gDefaultLayoutID = RegistryDouble(GetRegistryValue(kConfigKey, Hive::CurrentUser, "DefaultLayout"));
  // Revision 30002 keeps the voice-stream and connection limits and the default layout it read,
  // but since it is below 30100 its default chart style is reset to 0.
  if (revision < 30002) {
    gMaxVoiceStreams = gMaxConnections = kDefaultEntityLimit;
    gDefaultLayoutID = 0;
  }
  gDefaultChartStyleID = RegistryDouble(GetRegistryValue(kConfigKey, Hive::CurrentUser, "DefaultChartStyle"));
  if (revision < 30100) gDefaultChartStyleID = 0;

  // Values that only an edited registry can hold are taken as the
  // configuration dialog would take them.
  for (std::int32_t* limit : {&gMaxChannels, &gMaxNodes, &gMaxProtocols, &gMaxVoiceStreams, &gMaxConnections}) {
    *limit = StorableLimit(*limit);
  }
  // Only 0 and 1 are kept: PlotBy 5 becomes 0, and MaxPrompt 7 becomes 1.
  if (gPlotBy != 0 && gPlotBy != 1) gPlotBy = 0;
  if (gMaxPrompt != 0 && gMaxPrompt != 1) gMaxPrompt = 1;
}

bool SaveSettings() {
  // ConfigRevision goes out as 40500, at or above every threshold in LoadSettings, so the next
  // load keeps all these values. The IDs go out as text through FormatIDText, which RegistryDouble
  // reads back.
  const std::vector<RegistryWrite> values = {
      {"ConfigRevision", kConfigRevision, kRegDword},
      {"PlotBy", gPlotBy, kRegDword},
      {"MaxChannels", gMaxChannels, kRegDword},
      {"MaxNodes", gMaxNodes, kRegDword},
      {"MaxProtocols", gMaxProtocols, kRegDword},
      {"MaxPrompt", gMaxPrompt, kRegDword},
      {"MaxVoiceStreams", gMaxVoiceStreams, kRegDword},
      {"MaxConnections", gMaxConnections, kRegDword},
      {"DefaultLayout", FormatIDText(gDefaultLayoutID), kRegSz},
      {"DefaultChartStyle", FormatIDText(gDefaultChartStyleID), kRegSz},
  };
  std::error_code error;
  const std::int32_t status = SetRegistryValues(kConfigKey, Hive::CurrentUser, values, &error);
  if (status == reg::kSuccess) return true;
  const QString hive = QString::fromStdString(reg::HiveFile(Hive::CurrentUser).string());
  // A lock file at fault is named as such.
  const QString reason = error ? QString::fromStdString(platform::SaveFailureReason(reg::HiveFile(Hive::CurrentUser), error))
                               : QStringLiteral("unknown error");
  if (status == reg::kWrittenUnconfirmed) {
    // The settings are in place; only the flush of the folder failed.
    platform::ui::MsgBox(QStringLiteral("The settings were saved to ") + hive +
                             QStringLiteral(", but the disk reported an error while confirming it (") + reason +
                             QStringLiteral("); the save may not survive a power failure."),
                         platform::ui::kExclamation);
    return false;
  }
  platform::ui::MsgBox(QStringLiteral("The settings could not be saved to ") + hive + QStringLiteral(" (") + reason +
                           QStringLiteral(")."),
                       platform::ui::kExclamation);
  return false;
}

}  // namespace settings
