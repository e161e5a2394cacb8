// Names a person could give for a file to be written that are neither a
// regular file nor a new name in an existing folder, made in a test's
// folder, and a description of what is at a name, to show that a refused
// write left it as it was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct OutputTarget {
  std::string kind;  // "symbolic link", "named pipe", ...
  std::filesystem::path path;
  std::string reason;  // words of the message that refuses it
  std::filesystem::path folder;  // where the targets were made
};

// In `folder`: a symbolic link to a file that holds "linked", a symbolic
// link to nothing, a named pipe, a device (a node of the system's full
// device made here, or where that is not allowed and the process is not
// root, /dev/full itself), a folder, a name in a folder that does not exist
// and a name below a regular file.
std::vector<OutputTarget> MakeRefusedOutputTargets(const std::filesystem::path& folder);

// What is at `path`, a symbolic link not followed: its kind, and a link's
// target with what is there, a file's contents, a device's numbers, a
// folder's entries, or "nothing".
std::string DescribeFile(const std::filesystem::path& path);

// What is at the target's name and which names its folder holds, so that a
// file left beside the name, or a folder made for it, shows as well.
std::string DescribeOutputTarget(const OutputTarget& target);

}  // namespace testing_support
