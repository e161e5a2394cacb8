// Replacing a file so that readers see either the old or the new contents,
// never a half-written file: write a temporary file beside it, flush it to
// disk, rename it over the old one, then flush the folder so that the rename
// itself survives a power failure.
//
// Temporary files are named "<file name>.tmp.<process id>.<6 letters or
// digits>". Those that a process which is no longer running left behind (it
// crashed or was killed in the middle of a save) are removed at the next save
// of the same file. An existing file keeps its permissions (and, where the
// system allows it, its owner); a new file gets the access asked for.
// Every file call goes through platform/file_calls.h.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

enum class NewFileAccess {
  OwnerOnly,      // 0600: per-user data
  EveryoneReads,  // 0644: data other users' programs read
};

// New contents for one file, written and flushed to disk in a temporary file
// beside it; the file itself is untouched until Commit. The temporary file is
// removed when the object goes without a commit.
class ReplacementFile {
 public:
  // Removes the file's stale temporary files, then writes the new contents.
  ReplacementFile(std::filesystem::path target, std::string_view contents, NewFileAccess access);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // True when the new contents are on disk, ready to be committed.
  bool ok() const { return ready_; }
  // Why the write or the commit failed.
  const std::error_code& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }

  // Renames the new contents over the file. The folder still has to be
  // flushed (SyncFolder) before the change is certain to last.
  bool Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::error_code error_;
  bool created_ = false;
  bool ready_ = false;
  bool committed_ = false;
};

// Flushes a folder's entries (renames, new and removed files) to disk.
bool SyncFolder(const std::filesystem::path& folder, std::error_code& error);

// A temporary name beside `target` that no file has.
std::filesystem::path UnusedTemporaryName(const std::filesystem::path& target);
// Removes the temporary files of `target` left by processes that are no
// longer running. Failures are ignored: the files go at a later save.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// Creates the parent folder when missing. Returns false (with the reason in
// `error` when given) and leaves any old file untouched when the new contents
// could not be written completely; also false when the folder could not be
// flushed after the rename, in which case the new contents are in place but
// may not survive a power failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, NewFileAccess access,
                         std::error_code* error = nullptr);

}  // namespace platform
