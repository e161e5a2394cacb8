// Fuzzes MOS.INI: any bytes, as text and as the per-user file, must read
// as entries or as none without a crash, in either code page.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/machine_locale.h"
#include "decoders/traffic/mos_ini.h"
#include "per_user_file.h"
#include "settings/settings_globals.h"

namespace {

const std::filesystem::path& IniFile() {
  static const std::filesystem::path file = fuzzing::PerUserFile("MOS.INI");
  return file;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const int codePage : {1252, 932}) {
    const decoders::MosIni ini = decoders::MosIni::Parse(text, codePage);
    Check(ini.entries().size() <= decoders::MosIni::kMaxEntries);
    for (const auto& entry : ini.entries()) Check(ini.Find(entry.parameterFile) != nullptr);
  }
  {
    std::ofstream out(IniFile(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(size));
  }
  const core::ScopedMachineLocale locale(size % 2 ? 1041 : 1033);
  Check(decoders::ReadMosIni().entries().size() <= decoders::MosIni::kMaxEntries);
  return 0;
}
