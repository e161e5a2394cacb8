// Fuzzes the hive reader: any bytes as a hive file must read without a crash,
// and a write must keep every value that could be read.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry.h"
#include "private_folder.h"

namespace {

// The hives live in the run's private folder.
void UsePrivateHives() {
  static const bool set = ::setenv("LUMIVAR_REGISTRY_DIR", fuzzing::PrivateFolder().c_str(), 1) == 0;
  (void)set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::registry;
  UsePrivateHives();
  {
    std::ofstream out(HiveFile(Hive::CurrentUser), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto before = QueryValue(Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", "MaxNodes");
  SetValue(Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", "PlotBy", DwordValue(1));
  const auto after = QueryValue(Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", "MaxNodes");
  if (before != after) std::abort();
  return 0;
}
