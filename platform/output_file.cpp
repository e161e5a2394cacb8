/*
 * Decides, without changing the disk, whether a name may be written: an existing regular file
 * passes, a name that does not exist passes when its parent resolves to a directory, and every
 * other kind becomes an OutputRefusal code. RefusalCategory gives those codes their text, and with
 * make_error_code and the is_error_code_enum specialisation a bare OutputRefusal converts to a
 * std::error_code when returned.
 */
#include "output_file.h"

#include <string>

namespace platform {
namespace fs = std::filesystem;

namespace {

class RefusalCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "output file"; }
  std::string message(int value) const override {
    // Values outside the enum, such as 0, fall out of the switch to the generic text.
    switch (static_cast<OutputRefusal>(value)) {
      case OutputRefusal::MissingFolder: return "The folder does not exist, and no folder is made";
      case OutputRefusal::SymbolicLink: return "The name is a symbolic link; only a regular file or a new name is written";
      case OutputRefusal::Folder: return "The name is a folder";
      case OutputRefusal::NamedPipe: return "The name is a named pipe, not a regular file";
      case OutputRefusal::Device: return "The name is a device, not a regular file";
      case OutputRefusal::Socket: return "The name is a socket, not a regular file";
      case OutputRefusal::NotRegularFile: return "The name is not a regular file";
    }
    return "The name cannot be written";
  }
};

}  // namespace

const std::error_category& OutputRefusalCategory() {
  static const RefusalCategory category;
  return category;
}

std::error_code make_error_code(OutputRefusal refusal) {
  return {static_cast<int>(refusal), OutputRefusalCategory()};
}

std::error_code CheckOutputFile(const fs::path& path) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::error_code error;
  // The name itself, a symbolic link not followed.
  const fs::file_status status = fs::symlink_status(path, error);
  switch (status.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::not_found: break;
    case fs::file_type::symlink: return OutputRefusal::SymbolicLink;
    case fs::file_type::directory: return OutputRefusal::Folder;
    case fs::file_type::fifo: return OutputRefusal::NamedPipe;
    case fs::file_type::block:
    case fs::file_type::character: return OutputRefusal::Device;
    case fs::file_type::socket: return OutputRefusal::Socket;
    // none means the status could not be read at all; error then holds the system's reason.
    case fs::file_type::none: return error;
    default: return OutputRefusal::NotRegularFile;
  }
  // A new name: its folder (followed, a linked folder is a folder) must exist.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::file_status folderStatus = fs::status(folder, error);
  if (folderStatus.type() == fs::file_type::not_found) return OutputRefusal::MissingFolder;
  if (folderStatus.type() == fs::file_type::none) return error;
  // A parent that is some other kind of file, e.g. "notes.txt/out.pdf", is reported as
  // not_a_directory rather than as a refusal.
  if (folderStatus.type() != fs::file_type::directory) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

}  // namespace platform
