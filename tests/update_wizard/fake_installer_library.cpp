// Stands in for the Windows Installer library in tests: answers version
// 1.20 to a version record of the right size, and an error otherwise.
#include <cstdint>

namespace {
struct VersionRecord {
  std::uint32_t size;
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t build;
  std::uint32_t platformId;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t DllGetVersion(VersionRecord* record) {
  if (record == nullptr || record->size != sizeof(VersionRecord)) return -2147024809;  // invalid argument
  record->major = 1;
  record->minor = 20;
  record->build = 4000;
  record->platformId = 1;
  return 0;
}
