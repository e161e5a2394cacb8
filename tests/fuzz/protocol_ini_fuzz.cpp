// Fuzzes PROTOCOL.INI: any bytes as the per-user file must give a name for
// every keyed type without a crash, in either code page.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/machine_locale.h"
#include "per_user_file.h"
#include "protocol_names/protocol_ini.h"
#include "protocol_names/protocol_stack_names.h"
#include "settings/settings_globals.h"

namespace {

const std::filesystem::path& IniFile() {
  static const std::filesystem::path file = fuzzing::PerUserFile("PROTOCOL.INI");
  return file;
}

constexpr std::int16_t kTypes[] = {3, 4, 5, 16, 17, 18, 19, 20, 32, 33, 48, 49, 64, 80, 96, 97, 4099, 8192};
constexpr std::int16_t kKeys[] = {0, 6, 10, 20, 255, 2048, 6000, -1, -25536};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(IniFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const core::ScopedMachineLocale locale(size % 2 ? 1041 : 1033);
  protocol_names::ForgetProtocolIni();
  for (const auto type : kTypes)
    for (const auto key : kKeys) (void)protocol_names::LookupProtocolName(type, key, {});
  return 0;
}
