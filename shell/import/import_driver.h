// Importing logfiles into the measurement store: ImportLogfile for one
// binary logfile, and the report's import of every chosen logfile.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "decoders/dispatch.h"
#include "core/measurement_store.h"

// Imports the binary logfile gLogFiles[gCurrentLogFile]: opens it, lets the
// container reader check it, applies its line-speed profile, fills the
// entry's header, hands every data block to its decoder and keeps the time
// span. It first drops the parsed PROTOCOL.INI, so that the logfile's stream
// names see the file as it is now. True when at least one decoder added a measurement; False after the
// container's refusal, after the "does not contain any logged statistics"
// message, or after a failure that gets a message naming the file. The file
// stays open either way (the report's import closes all files).
bool ImportLogfile();
// The same over another dispatch table (tests).
bool ImportLogfile(std::span<const decoders::DispatchRow> table);

namespace shell {

// Interface class of a line-speed profile: 1 LAN, 2 WAN, 3 ATM; 0 for
// interface types no profile covers.
std::int16_t InterfaceClassOf(std::int16_t interfaceType, std::int16_t linkProtocol);

// A new entry for a chosen file: Kind 0 when the name contains ".dat" (any
// case), else 1; no profiles.
core::LogFileEntry MakeLogFileEntry(const QString& path);

// At most this many logfiles are imported side by side (a report has at
// most eight).
inline constexpr std::size_t kMaxImportWorkers = 8;
// kMaxImportWorkers, or the machine's core count when that is lower.
std::size_t DefaultImportWorkers();

using AfterImport = std::function<void(const core::LogFileEntry&, bool)>;

// The report's import: every entry of gLogFiles in list order, each with
// "Processing Log File - " and its file name in the status bar, binary
// logfiles through ImportLogfile and the others through the voice-quality
// importer. An entry whose import fails is removed and the later ones move
// up. afterEach, when given, sees each entry as its import left it, with
// the result, before a failed one is removed. False when no entry remains.
//
// With more than one entry and more than one worker, up to `workers`
// logfiles are imported side by side, each on a thread of its own into an
// entry of its own (it shares no decoder state with the others). The
// calling thread replays each logfile's status-bar paints, messages and
// pre-filter questions in list order (ImportRelay), calls afterEach and
// places the entries in list order, so that everything comes out as from
// the import one after the other on the calling thread (one entry, or
// workers 1).
bool ImportChosenLogfiles(const AfterImport& afterEach = {}, std::size_t workers = DefaultImportWorkers());

}  // namespace shell
