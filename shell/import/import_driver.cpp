/*
 * Imports the report's logfiles into the measurement store. For one binary logfile, ImportLogfile
 * opens the file and has the container configuration read into gLogConfig. A line-speed profile
 * may then override the logged rates, the header is copied into the current entry, and Walk hands
 * each data section to its dispatch row's decoder, widening the entry's time span on each success.
 * ImportChosenLogfiles runs that, or the voice-quality importer, over every entry of gLogFiles. It
 * works either in place, one after another through gCurrentLogFile, or on worker threads whose
 * entries are moved out of gLogFiles and put back in list order as each worker's relay is
 * replayed.
 */
#include "shell/import/import_driver.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "decoders/decoder_frame.h"
#include "decoders/traffic/voice_quality_reader.h"
#include "platform/ui_seam.h"
#include "protocol_names/protocol_ini.h"
#include "settings/profiles.h"
#include "core/data_files.h"
#include "core/logfile_container.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "shell/import/import_relay.h"

namespace shell {
namespace {

using namespace core;

constexpr std::int16_t kLinkProtocolAtm = 200;
constexpr std::int16_t kRateModeUser = 1;

// These values are what ApplyLineSpeedProfile passes to FindProfileEntry as the profile class and
// what InterfaceClassOf returns.
enum InterfaceClass : std::int16_t { kNoClass = 0, kLanClass = 1, kWanClass = 2, kAtmClass = 3 };

bool IsEthernet(std::int16_t type) { return type >= 10 && type <= 12; }
bool IsTokenRingOrFddi(std::int16_t type) { return type == 13 || type == 15; }
// Types outside 1..25, and types 8, 20 and 23, get no directions or line rates in FillEntryHeader
// and no profile class.
bool HasNoLineRates(std::int16_t type) { return type == 8 || type == 20 || type == 23 || type < 1 || type > 25; }

// Step 3: a line-speed profile row with a user rate replaces both logged
// line rates.
void ApplyLineSpeedProfile(LogFileEntry& entry, LogfileConfig& config) {
  // A negative profile index means none was chosen; UserRateApplied then keeps whatever value it
  // had.
  if (entry.LineSpeedProfile < 0) return;
  // Cleared before the lookups, so every early return below leaves the row marked as not applied.
  entry.UserRateApplied = 0;
  const std::int16_t cls = InterfaceClassOf(config.InterfaceType, config.LinkProtocol);
  if (cls == kNoClass) return;
  const std::int16_t row =
      ::FindProfileEntry(settings::kLineSpeeds, entry.LineSpeedProfile, cls, config.InterfaceType, 0, 0);
  if (row < 0) return;
  const auto& profiles = gProfiles.LineSpeedProfiles;
  const auto profile = static_cast<std::size_t>(entry.LineSpeedProfile);
  // Checks the profile number and the row FindProfileEntry returned against the loaded profile
  // vectors; when either is out of range the override is skipped instead of indexing past them.
  if (profile >= profiles.size() || static_cast<std::size_t>(row) >= profiles[profile].Entries.size()) return;
  const settings::LineSpeedEntry& e = profiles[profile].Entries[static_cast<std::size_t>(row)];
  if (e.RateMode != kRateModeUser || e.UserRate <= 0) return;

  // Stays empty when an ATM row's signature has no conversion. Example: a WAN row with UserRate 64
  // sets both LineRateEQ and LineRateLN to 64,000; a LAN row with 100 sets them to 100,000,000.
  std::optional<std::int64_t> rate;
  switch (cls) {
    case kLanClass: rate = std::int64_t{e.UserRate} * 1'000'000; break;  // Mbit/s
    case kWanClass: rate = std::int64_t{e.UserRate} * 1'000; break;      // kbit/s
    case kAtmClass:
      if (config.IsAtmSignature()) {
        rate = e.UserRate;  // cells per second
      } else if (config.TechnologyCode() == kTechnology17) {
        rate = std::int64_t{e.UserRate} * 424;  // 53-byte cells in bits
      }
      // Other signatures have no rate of this form: the logged rates stay,
      // but the row still counts as applied.
      break;
    default: return;
  }
  if (rate) {
    config.LineRateEQ = *rate;
    config.LineRateLN = *rate;
  }
  entry.UserRateApplied = -1;
}

// Step 4: the entry's header, directions and line rates.
void FillEntryHeader(LogFileEntry& entry, const LogfileConfig& config) {
  entry.StartTime = config.StartTime;
  entry.TimeMode = config.TimeMode;
  entry.ZoneHours = config.ZoneHours;
  entry.FirstSecond = config.StartTime;
  // Example: StartTime 1000 with TimeOffset 400 gives a shift of 600; a zero offset means no shift
  // at all, not a shift of StartTime.
  entry.TimeShift = config.TimeOffset != 0 ? config.StartTime - config.TimeOffset : 0;
  entry.InterfaceType = config.InterfaceType;
  entry.LinkProtocol = config.LinkProtocol;

  const std::int16_t type = config.InterfaceType;
  if (IsEthernet(type)) {
    switch (config.LanMode) {
      case 0: case 1: case 2: case 3:
        entry.DirectionCount = 2;
        entry.DirectionLabel1 = 5004;  // Hub
        entry.DirectionLabel2 = 5003;  // Node
        break;
      case 4:
        entry.DirectionCount = 1;
        entry.DirectionLabel1 = 5004;
        break;
      case 5:
        entry.DirectionCount = 1;
        entry.DirectionLabel1 = 5003;
        break;
      default: break;
    }
    // Both directions take the LN rate, and LAN modes 0, 2, 4 and 5 double it, so 10,000,000
    // becomes 20,000,000 in each. Other LanMode values leave the direction count and labels as
    // they were but still set the rates.
    entry.LineRate1 = config.LineRateLN;
    entry.LineRate2 = config.LineRateLN;
    const std::int16_t mode = config.LanMode;
    if (mode == 0 || mode == 2 || mode == 4 || mode == 5) {
      entry.LineRate1 *= 2;
      entry.LineRate2 *= 2;
    }
  } else if (IsTokenRingOrFddi(type)) {
    entry.DirectionCount = 1;
    entry.DirectionLabel1 = 5000;  // Uni
    entry.LineRate1 = config.LineRateLN;
  } else if (!HasNoLineRates(type)) {
    entry.DirectionCount = 2;
    entry.DirectionLabel1 = 5001;  // EQ
    entry.DirectionLabel2 = 5002;  // LN
    entry.LineRate1 = config.LineRateEQ;
    entry.LineRate2 = config.LineRateLN;
  }
}

// A block that gave a measurement widens the entry's time span.
void KeepTimeSpan(LogFileEntry& entry, const BlockHeader& block) {
  // The span's end is the later of the block's LastTime and the last sample time of the entry's
  // newest measurement.
  std::int32_t lastTime = block.LastTime;
  if (block.FirstTime < entry.FirstSecond) entry.FirstSecond = block.FirstTime;
  if (!entry.Measurements.empty()) {
    const Measurement& last = entry.Measurements.back();
    if (!last.SampleTimes.empty() && lastTime < last.SampleTimes.back().Seconds) {
      lastTime = last.SampleTimes.back().Seconds;
    }
  }
  // LastSecond is one past the last second, so a last time of 59 stores 60; at the int32 maximum
  // the +1 is skipped so the sum cannot overflow.
  if (entry.LastSecond < lastTime) entry.LastSecond = lastTime == std::numeric_limits<std::int32_t>::max() ? lastTime : lastTime + 1;
}

QString NoStatisticsMessage(const QString& path) {
  return path + " does not contain any logged statistics that " +
         "can be used with Lumivar. Please make sure you save statistics " +
         "measurements with at least 3 samples and not just decode data when creating a log file.";
}

QString FileFailureMessage(const QString& path) {
  return path + " can't be read and can't be included in this report.";
}

// Sections are numbered from 1 to SectionCount. Configuration sections, blocks with fewer than two
// records and sections without a dispatch row, or without the name their row needs, are skipped.
// Each mode in a row runs the decoder once over the same section; a failed mode that left
// gMeasurementAdded at -1 has RemoveMeasurement called.
bool Walk(LogFileEntry& entry, std::span<const decoders::DispatchRow> table) {
  bool imported = false;
  const LogfileConfig& config = gLogConfig;
  for (std::int32_t h = 1; h <= config.SectionCount; ++h) {
    gMeasurementAdded = 0;
    const auto i = static_cast<std::size_t>(h - 1);
    // Stops when the name or block list is shorter than SectionCount rather than reading past it.
    if (i >= config.SectionNames.size() || i >= config.BlockHeaders.size()) break;
    const SectionName& name = config.SectionNames[i];
    if (IsConfigSection(name.Id)) continue;
    const BlockHeader& block = config.BlockHeaders[i];
    if (block.RecordCount < 2) continue;
    const decoders::DispatchRow* row = decoders::FindDispatchRow(table, GetSectionType(name.Id), block.Subtype);
    if (!row || (row->needsSectionName && name.Name.isEmpty())) continue;

    for (const std::int16_t mode : row->modes) {
      gMeasurementAdded = 0;
      if (row->decode(static_cast<std::int16_t>(h), mode)) {
        imported = true;
        KeepTimeSpan(entry, block);
      } else if (gMeasurementAdded == -1) {
        RemoveMeasurement();
      }
    }
  }
  return imported;
}

}  // namespace

// The LAN test comes first, so Ethernet, Token Ring and FDDI types are LAN whatever their link
// protocol; among the other types with line rates, only kLinkProtocolAtm gives ATM.
std::int16_t InterfaceClassOf(std::int16_t interfaceType, std::int16_t linkProtocol) {
  if (IsEthernet(interfaceType) || IsTokenRingOrFddi(interfaceType)) return kLanClass;
  if (HasNoLineRates(interfaceType)) return kNoClass;
  return linkProtocol == kLinkProtocolAtm ? kAtmClass : kWanClass;
}

LogFileEntry MakeLogFileEntry(const QString& path) {
  LogFileEntry entry;
  entry.Path = path;
  entry.FileName = QFileInfo(path).fileName();
  // The kind follows the file's name: a log in a folder named "x.dat" is no binary logfile.
  entry.Kind = entry.FileName.contains(".dat", Qt::CaseInsensitive) ? 0 : 1;
  return entry;
}

}  // namespace shell

bool ImportLogfile() { return ImportLogfile(decoders::DispatchTable()); }

bool ImportLogfile(std::span<const decoders::DispatchRow> table) {
  using namespace shell;
  using namespace core;
  // Declared outside the try so that the outer handlers can name the file; it stays empty if
  // CurrentLogFile itself throws.
  QString path;
  try {
    LogFileEntry& entry = CurrentLogFile();
    path = entry.Path;
    gLogErrorCode = 0;
    // Each logfile's stream names see PROTOCOL.INI as it is now.
    protocol_names::ForgetProtocolIni();
    try {
      gLogFileNumber = OpenDataFile(entry.Path, kOpenBinaryRead);
    } catch (const FileError&) {
      platform::ui::MsgBox(FileFailureMessage(path), platform::ui::kOkOnly | platform::ui::kExclamation,
                           GetUIString(101));
      return false;
    }
    if (!ReadLogfileConfig()) return false;

    // The profile must run before FillEntryHeader, because it rewrites the gLogConfig line rates
    // that the header copies.
    ApplyLineSpeedProfile(entry, gLogConfig);
    FillEntryHeader(entry, gLogConfig);
    // Reset for each file, so a flag left by an earlier logfile cannot turn this one's empty
    // result into the out-of-memory message.
    decoders::gDecoderOutOfMemory = false;
    const bool imported = Walk(CurrentLogFile(), table);
    // Checked before the result, so a damaged file is refused even when decoders had already added
    // measurements.
    if (GetDataFile(gLogFileNumber).damaged()) {
      // Another program shortened or rewrote it while it was read: nothing
      // read from it is kept.
      CurrentLogFile().Measurements.clear();
      platform::ui::MsgBox(DamagedLogfileMessage(path), platform::ui::kOkOnly | platform::ui::kExclamation,
                           GetUIString(101));
      return false;
    }
    // Only when nothing was imported do the out-of-memory flag and then the no-statistics text
    // decide which message is shown.
    if (imported) return true;
    if (decoders::gDecoderOutOfMemory) {
      platform::ui::MsgBox(TooLargeForMemoryMessage(path), platform::ui::kOkOnly | platform::ui::kExclamation,
                           GetUIString(101));
      return false;
    }
    platform::ui::MsgBox(NoStatisticsMessage(path), platform::ui::kOkOnly | platform::ui::kInformation,
                         GetUIString(101));
    return false;
  } catch (const std::bad_alloc&) {
    platform::ui::MsgBox(TooLargeForMemoryMessage(path), platform::ui::kOkOnly | platform::ui::kExclamation,
                         GetUIString(101));
    return false;
  } catch (const std::exception&) {
    // Something the reader and the decoders did not trap: say which file.
    platform::ui::MsgBox(FileFailureMessage(path), platform::ui::kOkOnly | platform::ui::kExclamation,
                         GetUIString(101));
    return false;
  }
}

namespace shell {
namespace {

using namespace core;

// The current entry's import with its status-bar texts.
bool ImportCurrentLogfile() {
  ClearStatusBar1(-1);
  StatusBar1().SetText(StatusPanel::Text1, "Processing Log File - " + CurrentLogFile().FileName);
  RefreshStatusBar1();
  return CurrentLogFile().Kind == 0 ? ImportLogfile() : ImportVoiceQualityLog();
}

// The pass count is fixed at the start. A success advances gCurrentLogFile; a failure erases that
// entry, so the next one moves into the same slot. Example with three entries where the second
// fails: pass 1 imports slot 1 and moves to 2, pass 2 erases slot 2, and pass 3 imports the former
// third entry in slot 2, leaving gCurrentLogFile at 3.
bool ImportOneAfterAnother(const AfterImport& afterEach) {
  const auto n = gLogFiles.size();
  gCurrentLogFile = 1;
  for (std::size_t pass = 0; pass < n; ++pass) {
    const bool imported = ImportCurrentLogfile();
    if (afterEach) afterEach(CurrentLogFile(), imported);
    if (imported) {
      ++gCurrentLogFile;
    } else {
      gLogFiles.erase(gLogFiles.begin() + (gCurrentLogFile - 1));
      if (gLogFiles.empty()) return false;
    }
  }
  return !gLogFiles.empty();
}

// One logfile imported on a thread of its own.
struct WorkerImport {
  LogFileEntry entry;
  // Set as gCurrentLogFile on the worker, and compared with the entry's final place to decide
  // whether its filter groups are renumbered.
  std::int16_t number = 0;  // its number in the report when the import began
  bool imported = false;
  // Whatever RunWorker caught; it is rethrown on the calling thread when this import's turn comes.
  std::exception_ptr failure;
  ImportRelay relay;
  std::thread thread;
};

// Installs the relayed status sink, message seam, start-record chooser and current entry as scoped
// objects for the whole import, so every paint and question goes through work.relay. Closing the
// files and calling Finish sit outside the try, so both also happen after an exception; without
// Finish, Replay on the calling thread would wait forever.
void RunWorker(WorkerImport& work) {
  try {
    RelayedStatusSink sink(work.relay);
    const ScopedStatusSink paints(sink);
    RelayedSeam seam(work.relay);
    const platform::ui::ScopedSeam messages(seam);
    RelayedChooser chooser(work.relay);
    const decoders::ScopedStartRecordChooser questions(chooser);
    const ScopedImportEntry current(work.entry);
    gCurrentLogFile = work.number;
    work.imported = ImportCurrentLogfile();
    // Texts written without a paint stay in the bar until the next one.
    work.relay.Post([state = StatusBar1().state()] { StatusBar1().SetState(state); });
  } catch (...) {
    work.failure = std::current_exception();
  }
  CloseAllDataFiles();
  work.relay.Finish();
}

// The workers of one import. Leaving early (an exception on the calling
// thread) abandons their questions and waits for every thread.
class Workers {
 public:
  explicit Workers(std::vector<LogFileEntry> entries) : imports_(entries.size()) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      imports_[i].entry = std::move(entries[i]);
      imports_[i].number = static_cast<std::int16_t>(i + 1);
    }
  }
  // Abandon comes before any join: a worker blocked in Ask gets ImportAbandoned and can end,
  // whereas joining first could wait on a question nobody replays.
  ~Workers() {
    for (WorkerImport& work : imports_) work.relay.Abandon();
    for (WorkerImport& work : imports_) {
      if (work.thread.joinable()) work.thread.join();
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  std::size_t size() const { return imports_.size(); }
  WorkerImport& operator[](std::size_t i) { return imports_[i]; }

  // Starts the workers of every import before `end` not yet started.
  void StartBefore(std::size_t end) {
    // started_ only grows, so a repeated or smaller end starts nothing twice; end is clamped to
    // the number of imports.
    for (; started_ < std::min(end, imports_.size()); ++started_) {
      imports_[started_].thread = std::thread(RunWorker, std::ref(imports_[started_]));
    }
  }

 private:
  std::vector<WorkerImport> imports_;
  std::size_t started_ = 0;
};

// gLogFiles is emptied, then refilled with the successes only, in list order. After import i is
// replayed and joined, imports up to i + workerCount are started, so at most workerCount run at
// once. Example with three workers and five files: imports 0 to 2 start at once, 3 starts after 0
// ends, and 4 after 1 ends.
bool ImportSideBySide(const AfterImport& afterEach, std::size_t workerCount) {
  Workers workers(std::exchange(gLogFiles, {}));
  // The earliest import still running always has its thread, so the replay
  // below never waits for one that has not started.
  workers.StartBefore(workerCount);
  std::int16_t placed = 0;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    WorkerImport& work = workers[i];
    // Replay returns only after the worker called Finish, so the join that follows does not wait
    // on a running import.
    work.relay.Replay();
    work.thread.join();
    workers.StartBefore(i + 1 + workerCount);
    // Leaving here runs the Workers destructor, which abandons and joins the imports still
    // running.
    if (work.failure) std::rethrow_exception(work.failure);
    const auto number = static_cast<std::int16_t>(placed + 1);
    // Example: when logfile 2 failed, logfile 3 is placed as number 2, and its filter groups are
    // renumbered from 3 to 2.
    if (work.imported && number != work.number) decoders::RenumberFilterGroups(work.entry, work.number, number);
    if (afterEach) afterEach(work.entry, work.imported);
    if (work.imported) {
      gLogFiles.push_back(std::move(work.entry));
      ++placed;
    }
  }
  // This is the same end state as the sequential import, where each success advanced
  // gCurrentLogFile once from 1.
  gCurrentLogFile = static_cast<std::int16_t>(placed + 1);
  return !gLogFiles.empty();
}

}  // namespace

std::size_t DefaultImportWorkers() {
  // hardware_concurrency may report 0 when the count is unknown; the clamp turns that into 1,
  // which selects the sequential import.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxImportWorkers);
}

bool ImportChosenLogfiles(const AfterImport& afterEach, std::size_t workers) {
  // What PROTOCOL.INI has to say, it says once for the whole report.
  protocol_names::ResetProtocolIniNotice();
  // One entry or one worker takes the sequential path on the calling thread; otherwise the worker
  // count is capped at kMaxImportWorkers.
  if (workers <= 1 || gLogFiles.size() <= 1) return ImportOneAfterAnother(afterEach);
  return ImportSideBySide(afterEach, std::min(workers, kMaxImportWorkers));
}

}  // namespace shell
