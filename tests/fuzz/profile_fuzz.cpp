// Fuzzes the profile file reader: any bytes must read without a crash or a
// large allocation, and a file that reads must write back to bytes that read
// again and write back the same (reserved bytes and stale elements kept).
// The store's list operations then run over whatever was read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/machine_locale.h"
#include "core/text_lookup.h"
#include "settings/profiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace settings;
  // Both code pages: odd sizes read as Japanese, even ones as Western.
  const core::ScopedMachineLocale locale(size % 2 ? 1041 : 1033);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ProfileFileContents contents;
  if (ReadProfileFile(bytes, contents) != ProfileReadResult::Ok) return 0;

  const std::string written = WriteProfileFile(contents.Header, contents.Kind, contents.Records);
  ProfileFileContents again;
  if (ReadProfileFile(written, again) != ProfileReadResult::Ok) std::abort();
  if (WriteProfileFile(again.Header, again.Kind, again.Records) != written) std::abort();

  gProfiles = std::move(contents.Records);
  MergeEmbeddedProfiles();
  FindProfileEntry(kChannels, 0, 0, 0, 0, 0);
  FindProfileByID(kLayouts, 0);
  DeleteProfileDetail(kChannels, 0, 0);
  DeleteProfileDetail(kAutoReports, 0, 0);
  DeleteProfile(kAutoReports, 0);
  gProfiles = {};
  return 0;
}
