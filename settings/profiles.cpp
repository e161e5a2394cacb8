#include "profiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "platform/ui_seam.h"
#include "registry_calls.h"
#include "settings_globals.h"
#include "core/text_lookup.h"

settings::ProfileSet gProfiles;
settings::ProfileSet gImportProfiles;
settings::ProfileSet gExportProfiles;
settings::ProfileFileHeader gProfileFileHeader;
std::int16_t gProfileFileKind = 0;

namespace settings {
namespace fs = std::filesystem;

namespace {

constexpr int kBackupCount = 9;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kLatestDateValue = 2958465.0;  // 31 December 9999

// The list of `kind` in `set`, for operations that treat every kind alike.
template <typename Set, typename Fn>
void WithList(Set& set, std::int16_t kind, Fn&& fn) {
  switch (kind) {
    case kAutoReports: fn(set.AReports); break;
    case kLineSpeeds: fn(set.LineSpeedProfiles); break;
    case kChannels: fn(set.ChannelProfiles); break;
    case kLayouts: fn(set.LayoutProfiles); break;
    case kChartStyles: fn(set.ChartStyles); break;
    default: break;
  }
}

QString PathText(const fs::path& path) { return QString::fromStdString(path.string()); }

void ShowFileMessage(const QString& text) { platform::ui::MsgBox(text, platform::ui::kExclamation); }

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

QString ReasonText(const std::error_code& error) { return QString::fromStdString(error.message()); }

QString StemText(std::int16_t kind) {
  const std::string_view stem = ProfileStem(kind);
  return QString::fromLatin1(stem.data(), static_cast<qsizetype>(stem.size()));
}

// The program's own files that could not be read at their last load. Saving
// one of them would replace profiles nobody has seen with the few in memory,
// so it is refused until a load of its kind has read it.
std::set<fs::path>& HeldBackFiles() {
  static std::set<fs::path> files;
  return files;
}

// The save of each of these files (as replaced, links followed) put the
// new contents in place, but the disk reported an error while the folder
// was flushed. A later save of the same bytes writes and flushes them again
// instead of taking them as saved.
std::set<fs::path>& UnconfirmedFiles() {
  static std::set<fs::path> files;
  return files;
}

// Copies the list of `kind` from one set to another.
void CopyList(ProfileSet& to, const ProfileSet& from, std::int16_t kind) {
  switch (kind) {
    case kAutoReports: to.AReports = from.AReports; break;
    case kLineSpeeds: to.LineSpeedProfiles = from.LineSpeedProfiles; break;
    case kChannels: to.ChannelProfiles = from.ChannelProfiles; break;
    case kLayouts: to.LayoutProfiles = from.LayoutProfiles; break;
    case kChartStyles: to.ChartStyles = from.ChartStyles; break;
    default: break;
  }
}

bool SameList(const ProfileSet& a, const ProfileSet& b, std::int16_t kind) {
  switch (kind) {
    case kAutoReports: return a.AReports == b.AReports;
    case kLineSpeeds: return a.LineSpeedProfiles == b.LineSpeedProfiles;
    case kChannels: return a.ChannelProfiles == b.ChannelProfiles;
    case kLayouts: return a.LayoutProfiles == b.LayoutProfiles;
    case kChartStyles: return a.ChartStyles == b.ChartStyles;
    default: return false;
  }
}

// By kind, the live list as the last load of the own file left it, when
// that load did not read the whole file (only that kind's list is filled).
std::map<std::int16_t, ProfileSet>& ListsLeftAsLoaded() {
  static std::map<std::int16_t, ProfileSet> lists;
  return lists;
}

void LeaveAsLoaded(std::int16_t kind) { CopyList(ListsLeftAsLoaded()[kind], gProfiles, kind); }

// Where the backups of an own file are, the newest first, for a person who
// wants the profiles back.
QString BackupsText(std::int16_t kind) {
  QStringList names;
  for (int n = 1; n <= kBackupCount; ++n) {
    const fs::path backup = ProfileBackupFile(kind, n);
    struct stat st{};
    if (platform::files::Lstat(backup.c_str(), &st) == 0) names << QString::fromStdString(backup.filename().string());
  }
  const QString folder = PathText(FolderOf(OwnProfileFile(kind)));
  if (names.isEmpty()) return QStringLiteral(" There is no backup of it in ") + folder + QStringLiteral(".");
  return QStringLiteral(" Its backups, the newest first, are in ") + folder + QStringLiteral(": ") +
         names.join(QStringLiteral(", ")) + QStringLiteral(".");
}

// The end of a message about an own file whose profiles were not loaded
// (the list keeps what an earlier load put there, if anything).
QString NotLoadedText(std::int16_t kind) {
  return QStringLiteral(" Nothing was loaded from it, and it is not saved over unless the ") + StemText(kind) +
         QStringLiteral(" profiles are changed.") + BackupsText(kind);
}

// The bytes of a file that may be a profile file: the whole file when it
// begins with the signature and is no larger than kMaxProfileFileSize, else
// only its first bytes, which are enough to refuse it (so a large file of
// another kind, or one far larger than any profile file, is never read whole).
platform::files::ReadOutcome ReadProfileBytes(const fs::path& path, std::string& bytes, std::error_code& error) {
  using platform::files::ReadOutcome;
  const ReadOutcome start = platform::files::ReadFile(path, bytes, error, 3);
  if (start != ReadOutcome::Read || bytes != "KTW") return start;
  std::string whole;
  const ReadOutcome read = platform::files::ReadFile(path, whole, error, kMaxProfileFileSize + 1);
  if (read == ReadOutcome::Read && whole.size() > kMaxProfileFileSize) return start;
  bytes = std::move(whole);
  return read;
}

// A file that could not be loaded: said once, naming the file. For the
// kind's own profiles the own file is held back from saves.
void ReportUnreadable(const fs::path& file, const std::error_code& error, std::int16_t kind, bool own) {
  QString text = PathText(file) + QStringLiteral(" could not be read (") + ReasonText(error) + QStringLiteral(").");
  if (own) {
    HeldBackFiles().insert(OwnProfileFile(kind));
    text += QStringLiteral(" The ") + StemText(kind) +
            QStringLiteral(" profiles are not loaded, and are not saved until the file can be read.");
    if (file == OwnProfileFile(kind)) text += BackupsText(kind);
  }
  ShowFileMessage(text);
}

enum class OnDisk { Same, Differs, Unreadable };

// Whether the file holds exactly these bytes. A missing file differs; a file
// that exists but cannot be read is Unreadable.
OnDisk Compare(const fs::path& path, std::string_view bytes, std::error_code& error) {
  std::string onDisk;
  switch (platform::files::ReadFile(path, onDisk, error)) {
    case platform::files::ReadOutcome::Missing: return OnDisk::Differs;
    case platform::files::ReadOutcome::Failed: return OnDisk::Unreadable;
    case platform::files::ReadOutcome::Read: break;
  }
  return onDisk == bytes ? OnDisk::Same : OnDisk::Differs;
}

// A step of a save that failed: the file at fault (empty: the profile file
// itself), where a move was taking it, and why.
struct SaveFault {
  fs::path file;
  fs::path movedTo;
  std::error_code error;
};

// Moves backups one place up to make room for a new first backup: those
// below the first one missing (the gap a killed save left is closed, and no
// backup is dropped) or, when all nine exist, all of them, with the 9th (the
// oldest, which the save drops) moved aside under a temporary name. Every
// move is onto a free name and is remembered, so that a save that fails
// later can put the chain back.
class BackupRotation {
 public:
  explicit BackupRotation(std::int16_t kind) : kind_(kind) {}

  bool Run(SaveFault& fault) {
    int gap = 0;
    for (int n = 1; n <= kBackupCount && gap == 0; ++n) {
      struct stat st{};
      if (platform::files::Lstat(Backup(n).c_str(), &st) == 0) continue;
      if (errno != ENOENT) {
        fault = {Backup(n), {}, platform::files::LastError()};
        return false;
      }
      gap = n;
    }
    if (gap == 0) {
      aside_ = platform::UnusedTemporaryName(Backup(kBackupCount));
      if (!Move(Backup(kBackupCount), aside_, fault)) return false;
      gap = kBackupCount;
    }
    for (int n = gap - 1; n >= 1; --n) {
      if (!Move(Backup(n), Backup(n + 1), fault)) return false;
    }
    return true;
  }

  // Puts the moves back, the last first, each only onto a free name, and
  // stops at the first one that cannot be made: a backup is never written
  // over. True when every move was put back.
  bool Undo() {
    while (!moves_.empty()) {
      const auto& [from, to] = moves_.back();
      if (platform::files::RenameNoReplace(to.c_str(), from.c_str()) != 0) return false;
      moves_.pop_back();
    }
    return true;
  }

  void DropOldest() {
    if (!moves_.empty() && moves_.front().second == aside_) platform::files::Unlink(aside_.c_str());
  }

  // The moves still in effect, for a person: "Layouts.lvf.003 is now
  // Layouts.lvf.004", the lowest backup first.
  QStringList Remaining() const {
    QStringList out;
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) {
      out << QString::fromStdString(it->first.filename().string()) + QStringLiteral(" is now ") +
                 QString::fromStdString(it->second.filename().string());
    }
    return out;
  }

 private:
  fs::path Backup(int n) const { return ProfileBackupFile(kind_, n); }

  bool Move(const fs::path& from, const fs::path& to, SaveFault& fault) {
    if (platform::files::RenameNoReplace(from.c_str(), to.c_str()) != 0) {
      fault = {from, to, platform::files::LastError()};
      return false;
    }
    moves_.emplace_back(from, to);
    return true;
  }

  std::int16_t kind_;
  fs::path aside_;
  std::vector<std::pair<fs::path, fs::path>> moves_;
};

// What a save came to: true when the file now holds the list and is on
// disk, and the message for the person, which is shown only once the lock
// is released.
struct SaveOutcome {
  bool saved = false;
  bool inPlace = false;  // the file holds the list now, confirmed or not
  QString message;
};

SaveOutcome Saved() { return {true, true, {}}; }
SaveOutcome NotSaved(QString message) { return {false, false, std::move(message)}; }

// The reason a save failed, naming the file at fault when it is not the
// profile file itself (a backup, a temporary file, or the lock file beside
// it), and for a move where it was to go.
QString FailureReason(const fs::path& file, const SaveFault& fault) {
  // The lock's own wording says "its lock file"; here the lock file is named.
  const QString reason = ReasonText(platform::files::LockFileCause(fault.error));
  if (!fault.movedTo.empty()) {
    return PathText(fault.file) + QStringLiteral(" could not be moved to ") + PathText(fault.movedTo) +
           QStringLiteral(": ") + reason;
  }
  if (fault.file.empty() || fault.file == file) return reason;
  return PathText(fault.file) + QStringLiteral(": ") + reason;
}

QString SaveFailureText(const fs::path& file, const SaveFault& fault, bool withBackups) {
  return PathText(file) + QStringLiteral(" could not be saved (") + FailureReason(file, fault) +
         (withBackups ? QStringLiteral("). The file and its backups are left as they were.")
                      : QStringLiteral("). The file is left as it was."));
}

// A failed save that could not put every backup back says where they are.
QString BackupsLeftMovedText(const fs::path& file, const SaveFault& fault, const QStringList& where) {
  return PathText(file) + QStringLiteral(" could not be saved (") + FailureReason(file, fault) +
         QStringLiteral("). The file is left as it was, but its backups could not all be moved back: ") +
         where.join(QStringLiteral("; ")) + QStringLiteral(".");
}

// Flushes the folder of the file replaced and, when the file is reached
// through a link from elsewhere, the folder of the link and the backups.
bool SyncFolders(const fs::path& file, const fs::path& target, std::error_code& error) {
  if (!platform::SyncFolder(FolderOf(target), error)) return false;
  return FolderOf(file) == FolderOf(target) || platform::SyncFolder(FolderOf(file), error);
}

// The contents are in place, but the disk did not confirm them. This is
// remembered, so that the next save of the same bytes in this program
// writes them again rather than only flushing them.
SaveOutcome Unconfirmed(const fs::path& file, const fs::path& target, const std::error_code& error) {
  UnconfirmedFiles().insert(target);
  return {false, true, platform::ui::UnconfirmedSaveText(PathText(file), error)};
}

// The new contents are in place: confirmed once the folders are flushed.
SaveOutcome Confirm(const fs::path& file, const fs::path& target) {
  std::error_code error;
  if (!SyncFolders(file, target, error)) return Unconfirmed(file, target, error);
  UnconfirmedFiles().erase(target);
  return Saved();
}

// The file already holds the bytes, so nothing is written; but an earlier
// save (of another copy of the program, say) may have put them there
// without the disk's word. The save is done once the file and its folders
// are flushed; a flush that fails is reported as a save whose flush failed.
SaveOutcome ConfirmInPlace(const fs::path& file, const fs::path& target) {
  std::error_code error;
  if (!platform::SyncFile(target, error)) return Unconfirmed(file, target, error);
  return Confirm(file, target);
}

// The program's own file (replaced at `target`, where a link at `file`
// points) and its nine backups. The new file and the new first backup are
// written to temporary files first; only then are the backups moved up, the
// new first backup and the file renamed into place and the folder flushed.
// A failure before the file's rename puts back every move it can.
SaveOutcome SaveWithBackups(std::int16_t kind, const fs::path& file, const fs::path& target, const std::string& bytes) {
  const fs::path first = ProfileBackupFile(kind, 1);
  platform::ReplacementFile newFile(target, bytes, platform::NewFileAccess::OwnerOnly);
  if (!newFile.ok()) return NotSaved(SaveFailureText(file, {target, {}, newFile.error()}, true));
  // A save killed between its two renames left the new first backup in
  // place: the backups are not moved, nor the first one made, again.
  std::error_code error;
  const bool firstInPlace = Compare(first, bytes, error) == OnDisk::Same;
  std::optional<platform::ReplacementFile> newFirst;
  if (!firstInPlace) {
    newFirst.emplace(first, bytes, platform::NewFileAccess::OwnerOnly);
    if (!newFirst->ok()) return NotSaved(SaveFailureText(file, {first, {}, newFirst->error()}, true));
  }
  BackupRotation rotation(kind);
  SaveFault fault;
  bool done = firstInPlace || rotation.Run(fault);
  if (done && newFirst && !newFirst->CommitNew()) {
    fault = {newFirst->temporary(), first, newFirst->error()};
    done = false;
  }
  bool firstLeft = false;
  if (done && !newFile.Commit()) {
    fault = {newFile.temporary(), target, newFile.error()};
    done = false;
    // The new first backup goes before the old ones move back.
    firstLeft = newFirst && platform::files::Unlink(first.c_str()) != 0;
  }
  if (!done) {
    const bool undone = rotation.Undo();
    if (undone && !firstLeft) return NotSaved(SaveFailureText(file, fault, true));
    QStringList where;
    if (firstLeft) {
      where << QString::fromStdString(first.filename().string()) + QStringLiteral(" holds the profiles not saved");
    }
    return NotSaved(BackupsLeftMovedText(file, fault, where + rotation.Remaining()));
  }
  rotation.DropOldest();
  return Confirm(file, target);
}

// Hands the list of `kind` over from one set to another.
void MoveList(ProfileSet& to, ProfileSet& from, std::int16_t kind) {
  switch (kind) {
    case kAutoReports: to.AReports = std::move(from.AReports); break;
    case kLineSpeeds: to.LineSpeedProfiles = std::move(from.LineSpeedProfiles); break;
    case kChannels: to.ChannelProfiles = std::move(from.ChannelProfiles); break;
    case kLayouts: to.LayoutProfiles = std::move(from.LayoutProfiles); break;
    case kChartStyles: to.ChartStyles = std::move(from.ChartStyles); break;
    default: break;
  }
}

std::size_t ValidCount(std::int16_t count, std::size_t size) {
  return std::min(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)), size);
}

template <typename T>
bool HasID(const std::vector<T>& list, double id) {
  for (const auto& record : list) {
    if (record.ID == id) return true;
  }
  return false;
}

// Shifts the valid elements after `index` down by one. The array is shrunk
// to the new count while it stays above 0; at 0 the last element stays as a
// stale one, as files written by every release show.
template <typename T>
void RemoveDetail(std::int16_t& count, std::vector<T>& items, std::int16_t index) {
  const std::size_t valid = ValidCount(count, items.size());
  if (index < 0 || static_cast<std::size_t>(index) >= valid) return;
  for (std::size_t k = static_cast<std::size_t>(index) + 1; k < valid; ++k) {
    items[k - 1] = items[k];
  }
  count = static_cast<std::int16_t>(valid - 1);
  if (count > 0) items.resize(static_cast<std::size_t>(count));
}

}  // namespace

std::int16_t ProfileCount(const ProfileSet& set, std::int16_t kind) {
  std::size_t n = 0;
  WithList(set, kind, [&](auto& list) { n = list.size(); });
  return static_cast<std::int16_t>(std::min<std::size_t>(n, std::numeric_limits<std::int16_t>::max()));
}

void ClearProfiles(ProfileSet& set, std::int16_t kind) {
  WithList(set, kind, [](auto& list) { list.clear(); });
}

std::string_view ProfileStem(std::int16_t kind) {
  switch (kind) {
    case kAutoReports: return "AutoReports";
    case kLineSpeeds: return "LineSpeeds";
    case kChannels: return "Channels";
    case kLayouts: return "Layouts";
    case kChartStyles: return "ChartStyles";
    default: return {};
  }
}

fs::path OwnProfileFile(std::int16_t kind) {
  return UserDataFolder() / (std::string(ProfileStem(kind)) + ".lvf");
}

fs::path ProfileBackupFile(std::int16_t kind, int number) {
  fs::path path = OwnProfileFile(kind);
  path += ".00" + std::to_string(number);
  return path;
}

fs::path DefaultProfileFile(std::int16_t kind) {
  if (kind != kAutoReports && kind != kChartStyles) return {};
  return ProgramFolder() / (std::string(ProfileStem(kind)) + "Default.lvf");
}

double DateValueNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Days from 1899-12-30 to 1970-01-01 are 25569; timegm of the local
  // broken-down time gives the local date and time as if it were UTC.
  const std::time_t asUtc = timegm(&local);
  const auto seconds = static_cast<std::int64_t>(asUtc);
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t secondOfDay = seconds - days * 86400;
  return static_cast<double>(days + 25569) + static_cast<double>(secondOfDay) / kSecondsPerDay;
}

double UnusedProfileID(double candidate, const ProfileSet& set) {
  auto inUse = [&](double id) {
    const std::string text = FormatIDText(id);
    auto same = [&](double other) { return other == id || FormatIDText(other) == text; };
    for (const auto& p : set.LineSpeedProfiles) if (same(p.ID)) return true;
    for (const auto& p : set.ChannelProfiles) if (same(p.ID)) return true;
    for (const auto& p : set.LayoutProfiles) if (same(p.ID)) return true;
    for (const auto& p : set.ChartStyles) if (same(p.ID)) return true;
    for (const auto& d : set.AReports) {
      if (same(d.ID) || same(d.Layout.ID)) return true;
      for (const auto& s : d.EmbeddedChartStyles) if (same(s.ID)) return true;
    }
    return false;
  };
  // Only a date value moves on by seconds; anything else starts from now.
  if (!std::isfinite(candidate) || std::abs(candidate) > kLatestDateValue) candidate = DateValueNow();
  // Whole seconds from the candidate's day, so every step lands on a second.
  const double day = std::floor(candidate);
  auto second = static_cast<std::int64_t>(std::llround((candidate - day) * kSecondsPerDay));
  double id = candidate;
  while (inUse(id)) {
    ++second;
    id = day + static_cast<double>(second) / kSecondsPerDay;
  }
  return id;
}

}  // namespace settings

using namespace settings;

void InitProfileFileHeader() {
  gProfileFileHeader = BuildProfileFileHeader(GetUIString(1000), GetUIString(1005), GetUIString(1006));
}

namespace settings {

QString CutShortText(const ProfileLoadResult& result) {
  if (!result.CutShort()) return {};
  QString text = PathText(result.File) + QStringLiteral(" ends before the records it announces: ") +
                 QString::number(result.Announced) + QStringLiteral(" ") + StemText(result.Kind) +
                 QStringLiteral(" profiles announced, ") + QString::number(result.Read) + QStringLiteral(" read.");
  const bool none = result.Read == 0;
  if (!result.Own) {
    return text + (none ? QStringLiteral(" None could be loaded.") : QStringLiteral(" Only the profiles read are loaded."));
  }
  return text +
         (none ? QStringLiteral(" None could be loaded, and the file is not saved over unless the ")
               : QStringLiteral(" The profiles read are loaded, and the file is not saved over unless the ")) +
         StemText(result.Kind) + QStringLiteral(" profiles are changed.") + BackupsText(result.Kind);
}

void ReportCutShort(const ProfileLoadResult& result) {
  if (result.CutShort()) ShowFileMessage(CutShortText(result));
}

bool OwnProfilesLeftAsLoaded(std::int16_t kind) {
  const auto it = ListsLeftAsLoaded().find(kind);
  return it != ListsLeftAsLoaded().end() && SameList(it->second, gProfiles, kind);
}

}  // namespace settings

ProfileLoadResult LoadProfiles(std::int16_t& kind, bool fromUserFile, const fs::path& path) {
  using platform::files::ReadOutcome;
  ProfileLoadResult result;
  if (!fromUserFile && ProfileStem(kind).empty()) return result;
  fs::path file = fromUserFile ? path : OwnProfileFile(kind);
  std::string bytes;
  std::error_code error;
  ReadOutcome read = ReadProfileBytes(file, bytes, error);
  if (read == ReadOutcome::Failed) {
    ReportUnreadable(file, error, kind, !fromUserFile);
    if (!fromUserFile) LeaveAsLoaded(kind);
    return result;
  }
  if (read == ReadOutcome::Missing && fromUserFile) return result;

  // Whether the file read is the program's own file (not the default file
  // in its place, nor a user's file).
  bool own = !fromUserFile;
  if (own) {
    HeldBackFiles().erase(file);
    ListsLeftAsLoaded().erase(kind);
  }
  // An empty (or missing) own file hands over to the kind's default file.
  if (bytes.empty() && own) {
    own = false;
    file = DefaultProfileFile(kind);
    read = file.empty() ? ReadOutcome::Missing : ReadProfileBytes(file, bytes, error);
    if (read == ReadOutcome::Failed) {
      ReportUnreadable(file, error, kind, true);
      return result;
    }
    if (read == ReadOutcome::Missing) return result;
  }
  if (bytes.empty()) return result;

  // A fault of the own file leaves the list as it is, and the file too until
  // the list is changed.
  auto refuse = [&](const QString& text) {
    ShowFileMessage(own ? text + NotLoadedText(kind) : text);
    if (own) LeaveAsLoaded(kind);
    return result;
  };
  // The program's own file must hold the kind asked for; its records are
  // not read otherwise.
  ProfileFileContents contents;
  const ProfileReadResult outcome =
      ReadProfileFile(bytes, contents, fromUserFile ? std::nullopt : std::optional<std::int16_t>(kind));
  if (outcome == ProfileReadResult::NotProfileFile) {
    return refuse(PathText(file) + QStringLiteral(" is not a valid Lumivar Config file."));
  }
  if (outcome == ProfileReadResult::OldRelease) {
    return refuse(PathText(file) +
                  QStringLiteral(" was created by an earlier release of Lumivar software that cannot be imported."));
  }
  gProfileFileHeader = contents.Header;
  gProfileFileKind = contents.Kind;
  if (outcome == ProfileReadResult::OtherKind) {
    return refuse(PathText(file) + QStringLiteral(" does not contain any ") + StemText(kind) +
                  QStringLiteral(" configurations."));
  }
  result.File = file;
  result.Kind = contents.Kind;
  result.Own = own;
  result.Announced = std::max<int>(contents.Announced, 0);
  result.Read = ProfileCount(contents.Records, contents.Kind);
  if (fromUserFile) {
    kind = contents.Kind;
    MoveList(gImportProfiles, contents.Records, contents.Kind);
    return result;
  }
  MoveList(gProfiles, contents.Records, kind);
  if (own && result.CutShort()) LeaveAsLoaded(kind);
  return result;
}

namespace {

// The body of SaveProfiles, which shows its message once this has returned
// and the lock it took is released.
SaveOutcome SaveFile(std::int16_t kind, bool toUserFile, const fs::path& path) {
  if (ProfileStem(kind).empty()) return {};
  const fs::path file = toUserFile ? path : OwnProfileFile(kind);
  // The person changed nothing of what a load that could not read the whole
  // file left: the file stays as it is.
  if (!toUserFile && OwnProfilesLeftAsLoaded(kind)) return {true, false, {}};
  if (!toUserFile && HeldBackFiles().contains(file)) {
    return NotSaved(PathText(file) + QStringLiteral(" was not saved: the ") + StemText(kind) +
                    QStringLiteral(" profiles could not be read when they were loaded, and saving now would replace them."));
  }
  InitProfileFileHeader();
  gProfileFileKind = kind;
  std::string bytes;
  try {
    bytes = WriteProfileFile(gProfileFileHeader, kind, toUserFile ? gExportProfiles : gProfiles);
  } catch (const ProfileDoesNotFit& tooLong) {
    // Nothing is cut to fit: the file stays as it is.
    return NotSaved(PathText(file) + QStringLiteral(" was not saved: ") + tooLong.text() + QStringLiteral("."));
  }
  if (bytes.size() > kMaxProfileFileSize) {
    return NotSaved(PathText(file) + QStringLiteral(" was not saved: the ") + StemText(kind) +
                    QStringLiteral(" profiles would make a file larger than can be read back."));
  }

  // A file reached through a symbolic link is replaced where the link points.
  std::error_code error;
  const fs::path target = platform::SaveTarget(file, error);
  if (error) return NotSaved(SaveFailureText(file, {{}, {}, error}, !toUserFile));
  // What interrupted saves left behind goes first, even when nothing changed
  // (only files of processes that no longer run, so no lock is needed).
  platform::RemoveStaleTemporaries(target);
  if (!toUserFile) {
    platform::RemoveStaleTemporaries(ProfileBackupFile(kind, 1));
    platform::RemoveStaleTemporaries(ProfileBackupFile(kind, kBackupCount));
  }
  // Another copy of the program saving the same kind waits until this save
  // is done, from the first look at the file to the last rename.
  std::optional<platform::FileLock> lock;
  if (!toUserFile) {
    lock.emplace(file);
    if (!lock->held()) return NotSaved(SaveFailureText(file, {platform::LockFileOf(file), {}, lock->error()}, true));
  }
  switch (Compare(target, bytes, error)) {
    case OnDisk::Same:
      // Bytes that a save of this program put in place without the disk's
      // word are written and flushed again; any others are flushed.
      if (!UnconfirmedFiles().contains(target)) return ConfirmInPlace(file, target);
      break;
    case OnDisk::Differs: break;
    case OnDisk::Unreadable:
      // The user chose to replace an export file; the own file is kept.
      if (toUserFile) break;
      return NotSaved(PathText(file) + QStringLiteral(" could not be read (") + ReasonText(error) +
                      QStringLiteral("), so it was not saved over."));
  }
  if (!toUserFile) return SaveWithBackups(kind, file, target, bytes);

  platform::ReplacementFile newFile(target, bytes, platform::NewFileAccess::EveryoneReads);
  if (!newFile.ok()) return NotSaved(SaveFailureText(file, {target, {}, newFile.error()}, false));
  if (!newFile.Commit()) return NotSaved(SaveFailureText(file, {newFile.temporary(), target, newFile.error()}, false));
  return Confirm(file, target);
}

}  // namespace

bool SaveProfiles(std::int16_t kind, bool toUserFile, const fs::path& path) {
  const SaveOutcome outcome = SaveFile(kind, toUserFile, path);
  // What the file holds now is what a later load reads whole.
  if (outcome.inPlace && !toUserFile) ListsLeftAsLoaded().erase(kind);
  if (!outcome.message.isEmpty()) ShowFileMessage(outcome.message);
  return outcome.saved;
}

std::vector<ProfileLoadResult> LoadAllProfiles() {
  std::vector<ProfileLoadResult> results;
  for (std::int16_t kind : {kAutoReports, kLineSpeeds, kChannels, kLayouts, kChartStyles}) {
    results.push_back(LoadProfiles(kind, false));
  }
  MergeEmbeddedProfiles();
  return results;
}

void MergeEmbeddedProfiles() {
  for (const auto& definition : gProfiles.AReports) {
    if (!HasID(gProfiles.LayoutProfiles, definition.Layout.ID)) gProfiles.LayoutProfiles.push_back(definition.Layout);
    const std::size_t styles = ValidCount(definition.ChartStyleCount, definition.EmbeddedChartStyles.size());
    for (std::size_t i = 0; i < styles; ++i) {
      const ChartStyle& style = definition.EmbeddedChartStyles[i];
      if (!HasID(gProfiles.ChartStyles, style.ID)) gProfiles.ChartStyles.push_back(style);
    }
  }
}

double NewProfileID() { return UnusedProfileID(DateValueNow(), gProfiles); }

void DeleteProfile(std::int16_t kind, std::int16_t index) {
  WithList(gProfiles, kind, [&](auto& list) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) list.erase(list.begin() + index);
  });
}

void DeleteProfileDetail(std::int16_t kind, std::int16_t index, std::int16_t detailIndex) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (kind == kAutoReports && i < gProfiles.AReports.size()) {
    auto& definition = gProfiles.AReports[i];
    RemoveDetail(definition.ChapterCount, definition.Chapters, detailIndex);
  } else if (kind == kChannels && i < gProfiles.ChannelProfiles.size()) {
    auto& profile = gProfiles.ChannelProfiles[i];
    RemoveDetail(profile.EntryCount, profile.Entries, detailIndex);
  }
}

std::int16_t FindProfileEntry(std::int16_t kind, std::int16_t profileIndex, std::int16_t a, std::int16_t b,
                              std::int32_t id, std::int32_t vci) {
  if (profileIndex < 0) return -1;
  const auto p = static_cast<std::size_t>(profileIndex);
  if (kind == kLineSpeeds && p < gProfiles.LineSpeedProfiles.size()) {
    const auto& entries = gProfiles.LineSpeedProfiles[p].Entries;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].InterfaceClass == a && entries[k].InterfaceType == b) return static_cast<std::int16_t>(k);
    }
  } else if (kind == kChannels && p < gProfiles.ChannelProfiles.size()) {
    const auto& profile = gProfiles.ChannelProfiles[p];
    const std::size_t valid = ValidCount(profile.EntryCount, profile.Entries.size());
    for (std::size_t k = 0; k < valid; ++k) {
      const auto& e = profile.Entries[k];
      if (e.ChannelType == a && e.ChannelId == id && e.Vci == vci) return static_cast<std::int16_t>(k);
    }
  }
  return -1;
}

std::int16_t FindProfileByID(std::int16_t kind, double id) {
  const std::string text = FormatIDText(id);
  auto find = [&](const auto& list) -> std::int16_t {
    const auto n = std::min<std::size_t>(list.size(), std::numeric_limits<std::int16_t>::max());
    for (std::size_t i = 0; i < n; ++i) {
      if (FormatIDText(list[i].ID) == text) return static_cast<std::int16_t>(i);
    }
    return -1;
  };
  if (kind == kLayouts) return find(gProfiles.LayoutProfiles);
  if (kind == kChartStyles) return find(gProfiles.ChartStyles);
  return -1;
}
