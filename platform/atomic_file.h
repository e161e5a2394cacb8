// Replacing a file so that readers see either the old or the new contents,
// never a half-written file: write a temporary file beside it, flush it to
// disk, rename it over the old one, then flush the folder so that the rename
// itself survives a power failure.
//
// Temporary files are named "<file name>.tmp.<process id>.<6 letters or
// digits>". Those that a process which is no longer running left behind (it
// crashed or was killed in the middle of a save) are removed at the next save
// of the same file. An existing file keeps its permissions (and, where the
// system allows it, its owner); a new file gets the access asked for. Only a
// regular file is replaced: a pipe, device or folder in its place fails the
// save. A file reached through a symbolic link is replaced where the link
// points (SaveTarget), so the link stays.
// Every file call goes through platform/file_calls.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "file_calls.h"

namespace platform {

// What became of a save.
enum class WriteResult {
  Written,      // the new contents are in place and on disk
  Unconfirmed,  // in place, but the disk reported an error while the folder was
                // flushed: they may not survive a power failure
  Failed,       // not written; the file is as it was
};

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
  // The temporary file that holds the new contents until the commit.
  const std::filesystem::path& temporary() const { return temporary_; }

  // Renames the new contents over the file. The folder still has to be
  // flushed (SyncFolder) before the change is certain to last.
  bool Commit();
  // Renames the new contents into place only when no file has the name:
  // a file there (a backup, say) is never written over.
  bool CommitNew();

 private:
  bool CommitBy(int (*rename)(const char* from, const char* to));

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::error_code error_;
  bool created_ = false;
  bool ready_ = false;
  bool committed_ = false;
};

// Flushes a folder's entries (renames, new and removed files) to disk.
bool SyncFolder(const std::filesystem::path& folder, std::error_code& error);
// Flushes a regular file's contents to disk.
bool SyncFile(const std::filesystem::path& file, std::error_code& error);

// A file that already holds the contents a save wants (an earlier save, in
// this process or another, put them there) is not written again, but a save
// says it is done only once they are on disk: the file and its folder are
// flushed. Written when both flushes worked; otherwise Unconfirmed, with the
// reason, as a new file whose folder could not be flushed.
WriteResult ConfirmOnDisk(const std::filesystem::path& file, std::error_code& error);

// A temporary name beside `target` that no file has.
std::filesystem::path UnusedTemporaryName(const std::filesystem::path& target);
// Removes the temporary files of `target` left by processes that are no
// longer running. Failures are ignored: the files go at a later save.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// The file that a save of `path` replaces: `path` itself, or, when it is a
// symbolic link, the file at the end of its links (which need not exist
// yet), so that the link stays and what it points to gets the new contents.
// Resolved once, before the save. Empty, with ELOOP in `error`, for a chain
// of more than 40 links.
std::filesystem::path SaveTarget(const std::filesystem::path& path, std::error_code& error);

// "<file>.lock", the lock file of `file`.
std::filesystem::path LockFileOf(const std::filesystem::path& file);

// An exclusive lock on "<file>.lock" beside `file`, held for the life of the
// object. Every process that replaces the file takes it, around everything
// from its first look at the file to the last rename; a second copy of a
// program waits for the first. Locks are taken per open lock file, so two
// threads of one process exclude each other too. The lock file is created
// when missing (with its folder) and made readable by everyone, so that every
// user who may write the file can lock it; a pipe, device or socket in its
// place fails the lock (LockNotRegularFile) and is never waited on. Every
// error of the lock is a LockFileError, which says that the lock file, not
// the file, is at fault.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return held_; }
  // Why the lock could not be taken.
  const std::error_code& error() const { return error_; }

 private:
  files::Descriptor fd_;  // closing it releases the lock
  std::error_code error_;
  bool held_ = false;
};

// Why a save of `file` failed, for a person: the error's own text, or, when
// its lock file was at fault, that it is the lock file, named, and why.
std::string SaveFailureReason(const std::filesystem::path& file, const std::error_code& error);

// Creates the parent folder when missing and replaces the file (where a
// symbolic link points, see SaveTarget). Failed (with the reason in `error`
// when given) leaves any old file untouched; Unconfirmed (with the reason)
// means the new contents are in place, but the folder could not be flushed.
WriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, NewFileAccess access,
                                std::error_code* error = nullptr);

}  // namespace platform
