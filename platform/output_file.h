// The files a person names for the programs to write: a PDF, a text saved
// from the report manager, an exported chart. Such a name is written only
// when it is an existing regular file, which is replaced, or a new name in a
// folder that exists. Anything else is refused before a byte is written: a
// named pipe or a device would be replaced by a regular file, a symbolic
// link by a file of its own while the file it names stays as it was, and a
// missing folder would be made although nobody asked for one.
#pragma once

#include <filesystem>
#include <system_error>
#include <type_traits>

namespace platform {

enum class OutputRefusal {
  MissingFolder = 1,  // the folder the new name would lie in does not exist
  SymbolicLink,
  Folder,
  NamedPipe,
  Device,
  Socket,
  NotRegularFile,  // any other kind of file
};

const std::error_category& OutputRefusalCategory();
std::error_code make_error_code(OutputRefusal refusal);

// Empty when `path` may be written; otherwise why not: an OutputRefusal, or
// the system's error when the name or its folder could not be looked at.
// Nothing on disk is changed.
std::error_code CheckOutputFile(const std::filesystem::path& path);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::OutputRefusal> : std::true_type {};
