// The profile store: the five profile lists in memory, their profile files
// (one per kind, with nine rotating backups, plus export and import files
// of the same format), and the lookups, deletions and ID generation the
// dialogs, the import driver and the decoders use.
//
// The program's own files and their backups live in the per-user data
// folder; the default files that ship with the program (AutoReportsDefault,
// ChartStylesDefault) lie read-only in the program folder. A missing own
// file counts as an empty one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "areport_records.h"
#include "profile_records.h"
#include "profiles_cs.h"

namespace settings {

enum ProfileKind : std::int16_t {
  kAutoReports = 2,
  kLineSpeeds = 4,
  kChannels = 5,
  kLayouts = 6,
  kChartStyles = 7,
};

// The five lists together. A list's size is its count; files hold at most
// 32767 records of a kind.
struct ProfileSet {
  std::vector<LineSpeedProfile> LineSpeedProfiles;
  std::vector<ChannelProfile> ChannelProfiles;
  std::vector<LayoutProfile> LayoutProfiles;
  std::vector<ChartStyle> ChartStyles;
  std::vector<AReportDefinition> AReports;
  bool operator==(const ProfileSet&) const = default;
};

// Number of records of a kind; 0 for a kind that is not one of the five.
std::int16_t ProfileCount(const ProfileSet& set, std::int16_t kind);
// Empties the list of one kind.
void ClearProfiles(ProfileSet& set, std::int16_t kind);

// The file header: "KTW", a 200-byte banner, the end-of-file marker 26 and
// the format version 4.0; then the 16-bit kind and the 16-bit record count.
struct ProfileFileHeader {
  std::string Signature;  // 3 bytes
  std::string Banner;     // 200 bytes, in the code page of the locale
  std::uint8_t EofMarker = 0;
  float FormatVersion = 0;
};

inline constexpr std::size_t kProfileHeaderSize = 208;
inline constexpr std::size_t kBannerSize = 200;

// A header with the banner made of three lines (cut or padded to 200 bytes).
ProfileFileHeader BuildProfileFileHeader(const QString& line1, const QString& line2, const QString& line3);

// "AutoReports", "LineSpeeds", "Channels", "Layouts", "ChartStyles"; empty
// for any other kind.
std::string_view ProfileStem(std::int16_t kind);
// The program's own file of a kind, its backups (1 to 9) and its default file.
std::filesystem::path OwnProfileFile(std::int16_t kind);
std::filesystem::path ProfileBackupFile(std::int16_t kind, int number);
// Empty for the kinds that have no default file.
std::filesystem::path DefaultProfileFile(std::int16_t kind);

// Far beyond any real profile file (a hundred AutoReport definitions of ten
// chapters take about 6 MB). A larger file is refused as no profile file
// without being read whole, and the store never writes one.
inline constexpr std::size_t kMaxProfileFileSize = std::size_t{32} << 20;

// Reading and writing a whole profile file in memory.
enum class ProfileReadResult {
  Ok,
  NotProfileFile,  // wrong signature, or bytes that do not hold what they promise
  OldRelease,      // format version outside 3.0 to 4.0
  OtherKind,       // the kind field is not the one asked for (header and kind read, no record)
};

struct ProfileFileContents {
  ProfileFileHeader Header;
  std::int16_t Kind = 0;
  ProfileSet Records;  // only the list of Kind is filled
  // The record count the file gives; more than the records read when the
  // file ends before them.
  std::int16_t Announced = 0;
};

// The most a profile file holds: bytes of one text (its length is a 16-bit
// number), in the code page of the locale, and records of one kind (their
// count is a signed 16-bit number).
inline constexpr std::size_t kMaxProfileTextBytes = 65535;
inline constexpr std::size_t kMaxProfileRecords = 32767;

// A write of records that a profile file cannot hold: a text longer than
// kMaxProfileTextBytes, a list of more than kMaxProfileRecords. text() names
// what does not fit and where, for a person ("the Description of
// AutoReports profile 1 ("Weekly") takes 70000 bytes in code page 1252, ...").
class ProfileDoesNotFit : public std::length_error {
 public:
  explicit ProfileDoesNotFit(const QString& text) : std::length_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// Reads the header, kind, count and records, checking each length, count and
// array bound against the bytes that are there. Bytes after the last record
// are ignored. A file of another kind than the five reads nothing after the
// kind; with onlyKind, a file of any other kind reads nothing after it either
// (OtherKind). A count of 0 or below reads no record; a count larger than the
// records the file holds keeps the whole records read before its end.
ProfileReadResult ReadProfileFile(std::string_view bytes, ProfileFileContents& out,
                                  std::optional<std::int16_t> onlyKind = std::nullopt);
// The file for the list of `kind` in `source`. Nothing is cut to fit: a
// text or list the format cannot hold throws ProfileDoesNotFit.
std::string WriteProfileFile(const ProfileFileHeader& header, std::int16_t kind, const ProfileSet& source);

// The ID of a record made now: days since 30 December 1899 plus the time of
// day as a fraction, in whole seconds, local time.
double DateValueNow();
// `candidate`, or the first whole second after it, that no record of `set`
// (embedded layouts and styles included) uses as its ID.
double UnusedProfileID(double candidate, const ProfileSet& set);

// What a load read: the file whose records were read (the own file, the
// default file in its place, or the user's file; empty when none was), how
// many records it announces and how many were read whole.
struct ProfileLoadResult {
  std::filesystem::path File;
  std::int16_t Kind = 0;
  bool Own = false;  // File is the program's own file of Kind
  int Announced = 0;
  int Read = 0;
  bool CutShort() const { return Read < Announced; }
};

// For a file that ended before the records it announces, the text that says
// so: the file, the records announced and read, and for an own file that it
// is kept as it is and where its backups are. Empty for any other load.
QString CutShortText(const ProfileLoadResult& result);
// Shows CutShortText in a message box, when there is one. The dialogs that
// load profiles for a person to see say it, once per load; loads that only
// use the profiles keep the records read quietly.
void ReportCutShort(const ProfileLoadResult& result);

// True when the last load of the kind's own file did not read all of it (it
// could not be read, was no profile file of the kind, or ended before the
// records it announces) and the live list is still exactly as that load
// left it. Such a list is not saved over the file: it would replace what
// the file holds with what little was read, and the person changed nothing.
bool OwnProfilesLeftAsLoaded(std::int16_t kind);

}  // namespace settings

// The live lists, the lists of an import file (and the import dialog's
// working copy), and the records chosen for export.
extern settings::ProfileSet gProfiles;
extern settings::ProfileSet gImportProfiles;
extern settings::ProfileSet gExportProfiles;
// The header written or read last, and the kind that followed it.
extern settings::ProfileFileHeader gProfileFileHeader;
extern std::int16_t gProfileFileKind;

// Fills gProfileFileHeader for a write.
void InitProfileFileHeader();

// Reads one file. fromUserFile false: the program's own file of `kind` (or
// its default file when the own file is empty or missing) into the live
// list. fromUserFile true: the file at `path` into gImportProfiles, into the
// list of the kind the file declares, which is returned in `kind`. A file
// that is missing reads nothing; a bad file gets a message naming it. The
// list is replaced only when the file was read as a profile file of its kind. A file that exists but
// cannot be read (no permission, an I/O error part-way) gets a message
// naming it; for the program's own profiles the own file of the kind is then
// not saved over until a later load of the kind has read it. A file that
// ends before the records it announces keeps the records read whole; the
// result says how many of how many (ReportCutShort says it to a person).
// A message about an own file says where its backups are.
settings::ProfileLoadResult LoadProfiles(std::int16_t& kind, bool fromUserFile, const std::filesystem::path& path = {});
// Writes the live list of `kind` to the program's own file and rotates the
// backups (toUserFile false), or the gExportProfiles list to `path`. A save
// of an own file holds "<file>.lock" throughout, so two copies of the
// program saving the same kind take turns. The new file and the new first
// backup are written to temporary files before any backup moves; backups
// move only onto free names, up to the first one missing (a gap a killed
// save left is closed; only a full chain drops its oldest). A failure on the
// way is reported naming the file and leaves the file and all nine backups
// as they were; should a second fault stop the backups from being put back,
// the message says where each one is now. An own file that exists but
// cannot be read (a pipe or device among them) is never saved over, nor is
// a list left as a load that did not read the whole own file left it
// (OwnProfilesLeftAsLoaded; nothing is written, and that is no failure).
// When the bytes equal the file on disk, nothing is written or rotated, but
// the save is true only once the file and its folder are flushed (another
// copy of the program may have put them there without the disk's word); if
// the last save of the file in this run was not confirmed by the disk, they
// are written and flushed again. A failure names the file at fault (a
// backup, a temporary file or the lock file where one of them is; for a
// move, where it was going), and every message is shown after the lock is
// released, so another copy of the program never waits on a message box of
// this one. A text or list the file cannot hold fails the save, naming it;
// nothing is cut to fit. A file that
// is a symbolic link stays one: the file it points to is replaced. A new own
// file is readable by its owner only, an export file by everyone; an
// existing file keeps its permissions. True when the file now holds the list
// and the save is on disk; a save in place whose folder could not be flushed
// says so and is false.
bool SaveProfiles(std::int16_t kind, bool toUserFile, const std::filesystem::path& path = {});
// Loads kinds 2, 4, 5, 6, 7 from the program's own files, then merges the
// embedded profiles. The results of the five loads, in that order.
std::vector<settings::ProfileLoadResult> LoadAllProfiles();
// Adds every layout and chart style embedded in an AutoReport definition to
// the live lists unless a profile with the same ID (as a float) is there.
void MergeEmbeddedProfiles();
// A new record's ID: now, moved on by whole seconds past every ID in use.
double NewProfileID();
void DeleteProfile(std::int16_t kind, std::int16_t index);
void DeleteProfileDetail(std::int16_t kind, std::int16_t index, std::int16_t detailIndex);
// Kind 4: the line-speed entry of class a and type b; kind 5: the channel
// entry of type a, id and vci. -1 when none matches.
std::int16_t FindProfileEntry(std::int16_t kind, std::int16_t profileIndex, std::int16_t a, std::int16_t b,
                              std::int32_t id, std::int32_t vci);
// Kind 6 or 7: the first profile whose ID text equals the text of id; -1 when
// none does.
std::int16_t FindProfileByID(std::int16_t kind, double id);
