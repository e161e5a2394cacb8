/*
 * Makes, in a test's folder, names that a write should refuse (links, a pipe, a device, a folder,
 * a name with a missing or non-folder parent), each with its kind and the words of the refusal,
 * and describes what lies at a name without following links. A test describes a target before and
 * after a refused write and compares the two. DescribeOutputTarget adds the folder's sorted
 * listing, so a file left beside the name shows as well.
 */
#include "output_targets.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testing_support {
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The pipe and device entries are added only where the system lets them be made, so the list's
// length varies between machines.
std::vector<OutputTarget> MakeRefusedOutputTargets(const fs::path& folder) {
  std::vector<OutputTarget> targets;
  auto add = [&](std::string kind, fs::path path, std::string reason) {
    targets.push_back({std::move(kind), std::move(path), std::move(reason), folder});
  };
  Write(folder / "linked.txt", "linked");
  // The link's target is relative, so it resolves against the link's own folder, "linked.txt"
  // there.
  fs::create_symlink("linked.txt", folder / "link.out");
  add("symbolic link", folder / "link.out", "is a symbolic link");
  fs::create_symlink("nowhere.txt", folder / "dangling.out");
  add("symbolic link", folder / "dangling.out", "is a symbolic link");
  if (::mkfifo((folder / "pipe.out").c_str(), 0600) == 0) add("named pipe", folder / "pipe.out", "is a named pipe");
  const dev_t full = makedev(1, 7);
  // mknod of a character device usually needs privilege. When it fails for a non-root process, the
  // real /dev/full is used instead, since it can only be refused, never replaced.
  if (::mknod((folder / "device.out").c_str(), S_IFCHR | 0600, full) == 0) {
    add("device", folder / "device.out", "is a device");
  } else if (::geteuid() != 0) {
    // Not root: the system's own node cannot be replaced, only refused.
    add("device", "/dev/full", "is a device");
  }
  fs::create_directory(folder / "folder.out");
  add("folder", folder / "folder.out", "is a folder");
  add("missing folder", folder / "missing" / "report.out", "folder does not exist");
  Write(folder / "plain", "plain");
  add("file as folder", folder / "plain" / "report.out", "Not a directory");
  return targets;
}

std::string DescribeOutputTarget(const OutputTarget& target) {
  return DescribeFile(target.path) + " in " + DescribeFile(target.folder);
}

std::string DescribeFile(const fs::path& path) {
  struct stat st{};
  // lstat does not follow a link, so a dangling link reads as a link and not as "nothing".
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  switch (st.st_mode & S_IFMT) {
    case S_IFREG: return "file holding \"" + Contents(path) + "\"";
    case S_IFLNK: {
      std::error_code error;
      const fs::path target = fs::read_symlink(path, error);
      // A relative target is joined to the link's folder, as the system resolves it, before being
      // described in turn.
      const fs::path at = target.is_absolute() ? target : path.parent_path() / target;
      return "link to " + target.string() + " (" + DescribeFile(at) + ")";
    }
    case S_IFIFO: return "named pipe";
    case S_IFCHR:
      return "character device " + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    case S_IFBLK: return "block device";
    case S_IFSOCK: return "socket";
    case S_IFDIR: {
      std::vector<std::string> names;
      // Entries are sorted because directory_iterator gives no set order, and the text must
      // compare equal across calls.
      for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      std::string text = "folder of";
      for (const std::string& name : names) text += " " + name;
      return text;
    }
    default: return "other";
  }
}

}  // namespace testing_support
