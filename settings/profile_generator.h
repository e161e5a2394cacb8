// The frame of the build-time generators of the profile files that ship in
// the program folder ("<kind>Default.lvf"):
//   <generator> <string library folder> <output file>
// The generator fills a profile set with the English texts bound; the file
// is written whole or not at all.
#pragma once

#include <functional>

#include "core/text_lookup.h"
#include "settings/profiles.h"

namespace settings {

// The generator's exit status: 0 written, 1 not written, 2 wrong arguments.
// `fill` returns false (having said why on stderr) to write nothing.
int GenerateProfileFile(int argc, char** argv, const char* tool, std::int16_t kind,
                        const std::function<bool(ProfileSet&, const core::TextLookup&)>& fill);

}  // namespace settings
