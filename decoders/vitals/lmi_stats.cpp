// Frame Relay local management interface statistics (section type 73): one
// LMI measurement per block with, per interval, the asynchronous PVC status
// messages, CLLM frames and sequence number errors, the PVCs down, the
// DLCIs observed, the LMI version in use, and the minimum, average and
// maximum of the T391 (keep-alive) and T392 (full status enquiry) timers.
//
// Each sample is a SampleHeader and a 286-byte LMI record; the next sample
// starts SampleLength bytes after this one's start. Record offsets: 0 the
// LMI version (signed 32-bit), 6 the DLCIs observed (signed 16-bit), 8 the
// tick count (signed, milliseconds since the log's start), 44 six 32-bit
// counter words (0 async PVC messages, 1 CLLM frames, 3 sequence number
// errors: running counters; 4 PVCs down: a signed gauge), 122 the T391 and
// 162 the T392 timers (four doubles each, seconds: average, minimum,
// maximum, unused).
#include "decoders/vitals/lmi_stats.h"

#include <array>

#include "core/logfile_container.h"
#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"

namespace decoders {
namespace {

constexpr std::uint64_t kRecordSize = 286;
constexpr std::uint64_t kSampleSize = kSampleHeaderSize + kRecordSize;

constexpr std::uint64_t kVersionOffset = 0;
constexpr std::uint64_t kDlciOffset = 6;
constexpr std::uint64_t kTickOffset = 8;
constexpr std::uint64_t kCounterOffset = 44;
constexpr std::uint64_t kT391Offset = 122;
constexpr std::uint64_t kT392Offset = 162;

enum CounterWord : std::size_t { kAsyncPvcMessages = 0, kCllmFrames = 1, kSequenceErrors = 3, kPvcsDown = 4 };
enum TimerElement : std::size_t { kAverage = 0, kMinimum = 1, kMaximum = 2 };

// Group positions (equal to their ids) and statistics.
enum Group : std::int32_t { kGeneralGroup = 1, kT391Group = 2, kT392Group = 3 };
enum GeneralStat : std::int16_t {
  kAsyncPvcStat = 1,
  kCllmStat = 2,
  kSequenceErrorStat = 3,
  kPvcsDownStat = 4,
  kDlciStat = 5,
  kVersionStat = 6,
};

constexpr StatDef kGeneralStats[] = {{kAsyncPvcStat, 4, 21100},      {kCllmStat, 4, 21101},
                                     {kSequenceErrorStat, 4, 21102}, {kPvcsDownStat, 9, 21103},
                                     {kDlciStat, 9, 21104},          {kVersionStat, -1, 21105}};
// Each timer group: minimum, average, maximum, all explained by one glossary entry.
constexpr StatDef kT391Stats[] = {{1, 11, 21200, 21200}, {2, 11, 21201, 21200}, {3, 11, 21202, 21200}};
constexpr StatDef kT392Stats[] = {{1, 11, 21300, 21300}, {2, 11, 21301, 21300}, {3, 11, 21302, 21300}};
constexpr GroupDef kGeneral = {kGeneralGroup, 9100, 6, 1, kGeneralStats};
constexpr GroupDef kT391 = {kT391Group, 9121, 3, 1, kT391Stats};
constexpr GroupDef kT392 = {kT392Group, 9122, 3, 1, kT392Stats};
// The timer elements in the order of the timer groups' statistics.
constexpr TimerElement kTimerOrder[] = {kMinimum, kAverage, kMaximum};

// One LMI record as logged.
struct LmiRecord {
  std::int32_t version = 0;
  std::int16_t dlcis = 0;
  std::int32_t ticks = 0;
  std::array<std::uint32_t, 6> counters{};
  std::array<double, 4> t391{};
  std::array<double, 4> t392{};
};

LmiRecord ReadRecord(platform::ByteCursor bytes) {
  LmiRecord r;
  bytes.Seek(kVersionOffset);
  r.version = bytes.I32();
  bytes.Seek(kDlciOffset);
  r.dlcis = bytes.I16();
  r.ticks = bytes.I32();  // kTickOffset
  bytes.Seek(kCounterOffset);
  for (std::uint32_t& c : r.counters) c = bytes.U32();
  bytes.Seek(kT391Offset);
  for (double& t : r.t391) t = bytes.F64();
  bytes.Seek(kT392Offset);
  for (double& t : r.t392) t = bytes.F64();
  return r;
}
static_assert(kDlciOffset + 2 == kTickOffset);

}  // namespace

bool DecodeLMIStats(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    core::Measurement& m = BeginMeasurement(core::kCategoryLMI);
    m.SampleCount = SampleCountOf(block, kSampleSize);
    m.StreamCount = 1;
    SetGroups(m, {MakeGroup(kGeneral), MakeGroup(kT391), MakeGroup(kT392)});
    SizeMeasurement(m, 8);

    SampleHeaderWalk samples(block);
    LmiRecord previous;
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      ShowRecordProgress(n, m.SampleCount);
      // The record is read inside the sample's own bytes: a SampleLength too
      // short for it fails the decoder.
      const HeadedSample sample = samples.Next();
      const LmiRecord current = ReadRecord(sample.bytes.Window(kSampleHeaderSize, kRecordSize));
      const auto at = static_cast<std::size_t>(n);
      m.SampleTimes[at] = FixedSampleTime(gLogConfig.StartTime, current.ticks, Tick::Millisecond);
      SetInterval(m.SampleTimes, n);

      const bool difference = TakesDifference(n, gLogConfig.IntervalCounters);
      auto increase = [&](CounterWord w) {
        return IntervalValue32(previous.counters[w], current.counters[w], difference);
      };
      auto& v = m.Values;
      gCurrentDirection = 1;
      v(1, kAsyncPvcStat, 1, kGeneralGroup, n) = increase(kAsyncPvcMessages);
      v(1, kCllmStat, 1, kGeneralGroup, n) = increase(kCllmFrames);
      v(1, kSequenceErrorStat, 1, kGeneralGroup, n) = increase(kSequenceErrors);
      v(1, kPvcsDownStat, 1, kGeneralGroup, n) = static_cast<std::int32_t>(current.counters[kPvcsDown]);
      v(1, kDlciStat, 1, kGeneralGroup, n) = current.dlcis;
      v(1, kVersionStat, 1, kGeneralGroup, n) = current.version;
      for (std::int32_t k = 1; k <= 3; ++k) {
        const TimerElement e = kTimerOrder[k - 1];
        v(1, k, 1, kT391Group, n) = StoredValue(current.t391[e]);
        v(1, k, 1, kT392Group, n) = StoredValue(current.t392[e]);
      }
      previous = current;
    }
    return true;
  });
}

}  // namespace decoders
