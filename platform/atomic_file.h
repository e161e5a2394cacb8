// Replacing a file so that readers see either the old or the new contents,
// never a half-written file: write a temporary file beside it, flush it to
// disk, then rename it over the old one.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Creates the parent folder when missing. Returns false (and leaves any old
// file untouched) when the new contents could not be written completely.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace platform
