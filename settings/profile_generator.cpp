/*
 * Runs one profile-file generator from its command line. It binds the string library's texts and
 * lets the caller's fill callback populate a profile set. It then encodes that set under a header
 * built from three UI texts and writes the bytes atomically to the output path.
 */
#include "settings/profile_generator.h"

#include <cstdio>

#include "platform/atomic_file.h"

namespace settings {

int GenerateProfileFile(int argc, char** argv, const char* tool, std::int16_t kind,
                        const std::function<bool(ProfileSet&, const core::TextLookup&)>& fill) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <string library folder> <output file>\n", tool);
    return 2;
  }
  core::TextLookup texts{std::filesystem::path(argv[1])};
  std::int32_t lcid = 1033;
  texts.Bind(lcid);
  ProfileSet set;
  if (!fill(set, texts)) return 1;
  const auto header = BuildProfileFileHeader(texts.GetUIString(1000), texts.GetUIString(1005), texts.GetUIString(1006));
  std::string bytes;
  try {
    // When a record does not fit, WriteProfileFile throws ProfileDoesNotFit; its what() text is
    // printed and the output path is never touched.
    bytes = WriteProfileFile(header, kind, set);
  } catch (const ProfileDoesNotFit& tooLong) {
    std::fprintf(stderr, "%s: %s\n", tool, tooLong.what());
    return 1;
  }
  // A build step: a file in place whose folder could not be flushed will do.
  if (platform::WriteFileAtomically(argv[2], bytes, platform::NewFileAccess::EveryoneReads) ==
      platform::WriteResult::Failed) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace settings
