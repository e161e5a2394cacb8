// WAN line status (section type 7, subtype 32): one Vitals measurement per
// block with the physical-layer counters of the line (loss of signal and
// frame, AIS, remote alarms, code and parity violations, framing errors, a
// level reading) per direction and logging interval, in one statistic group
// chosen by the interface type and, for OC3, UTP and STM-1e, the framing.
//
// The block holds fixed samples whose layout follows the logger's software
// version: up to 20, 1176 bytes carrying counters 0-64 of each direction;
// 21, a SampleHeader and 1480 bytes carrying counters 0-83; from 22, a
// SampleHeader and 1600 bytes carrying counters 0-89. The SampleHeader's
// length is not used. The first counter block of a sample is direction 2's,
// the second direction 1's; the time is a signed tick count in milliseconds
// since the log's start. Every statistic is a per-interval count under the
// common counter rule (IntervalCounters honoured); a statistic fed from a
// counter the version does not carry reads 0.
#include <cstdint>
#include <limits>

#include "decoders/decoder_frame.h"
#include "decoders/vitals/line_status.h"
#include "decoders/vitals/line_status_frame.h"

namespace decoders {
namespace {

using namespace line_status;

// The framing codes under which the T1, E1 and DDS frame statistics apply.
constexpr UnitRule kT1Framed = WithFraming(2, 8, 9, 10);
constexpr UnitRule kT1Esf = WithFraming(2);
constexpr UnitRule kE1Framed = WithFraming(3, 4);
constexpr UnitRule kE1Crc4 = WithFraming(3);
constexpr UnitRule kDs3Rei = WithFraming(0);
constexpr UnitRule kDdsFramed = WithFraming(12, 13);

// Statistic k of each group, with its unit rule and source counter.
constexpr LineStat kT1[] = {
    {kCount, 0},     {kT1Framed, 1},  {kCount, 2},     {kT1Framed, 3}, {kCount, 4},
    {kT1Esf, 5},     {kT1Framed, 6},  {kT1Framed, 7},  {kCount, 8},    {kCount, 9},
    {kNoButton},     {kNoButton, 65},  // LCD; power meter
};
constexpr LineStat kE1[] = {
    {kCount, 0},    {kE1Framed, 1}, {kCount, 2},    {kCount, 3}, {kCount, 4},
    {kE1Crc4, 5},   {kE1Framed, 6}, {kE1Framed, 7}, {kNoButton}, {kNoButton, 65},
};
constexpr LineStat kDs3[] = {
    {kCount, 0},  {kCount, 1},  {kCount, 2},  {kCount, 3},  {kCount, 4},  {kCount, 7},
    {kDs3Rei, 11}, {kCount, 34}, {kCount, 35}, {kCount, 36},  // C-bit parity: offered with every framing
    {kNoButton},  {kNoButton},  {kNoButton},  {kNoButton},  {kNoButton},  {kNoButton, 47},
};
constexpr LineStat kE3[] = {
    {kCount, 0}, {kCount, 1}, {kCount, 3}, {kNoButton}, {kCount, 37}, {kCount, 4}, {kNoButton}, {kNoButton},
    {kNoButton}, {kNoButton}, {kNoButton}, {kNoButton}, {kNoButton},  {kNoButton}, {kNoButton}, {kNoButton, 47},
};
// SONET (framing 7) and SDH (framing 16): the same counters but for
// statistic 6, which only SDH has.
constexpr LineStat kSonet[] = {
    {kCount, 0},  {kCount, 1},  {kCount, 3},  {kCount, 2},  {kCount, 68}, {kNoButton},  {kCount, 72},
    {kCount, 73}, {kCount, 74}, {kCount, 67}, {kCount, 79}, {kCount},     {kCount, 81}, {kNoButton},
    {kNoButton},  {kCount, 11}, {kCount, 76}, {kCount, 77}, {kCount, 78},
};
constexpr LineStat kSdh[] = {
    {kCount, 0},  {kCount, 1},  {kCount, 3},  {kCount, 2},  {kCount, 68}, {kCount, 4},   {kCount, 72},
    {kCount, 73}, {kCount, 74}, {kCount, 67}, {kCount, 79}, {kCount},     {kCount, 81}, {kNoButton},
    {kNoButton},  {kCount, 11}, {kCount, 76}, {kCount, 77}, {kCount, 78},
};
constexpr LineStat kDds[] = {
    {kCount, 0}, {kDdsFramed, 1}, {kCount, 4}, {kDdsFramed, 7}, {kNoButton, 65},
};

constexpr LineGroup kGroups[] = {
    {40, kT1}, {41, kE1}, {42, kDs3}, {43, kE3}, {44, kSonet}, {45, kSdh}, {47, kDds},
};
static_assert(CountersFit(kGroups, kMaxCounters));

// The sample layouts by software version.
struct VersionLayout {
  std::int16_t upToVersion;
  SampleLayout layout;
};
constexpr std::uint64_t kHeader = 22;  // SampleHeader
constexpr VersionLayout kLayouts[] = {
    {20, {1176, 0, 520, 65, 1172}},
    {21, {kHeader + 1480, kHeader + 0, kHeader + 672, 84, kHeader + 1476}},
    {std::numeric_limits<std::int16_t>::max(), {kHeader + 1600, kHeader + 24, kHeader + 744, 90, kHeader + 1596}},
};

const SampleLayout& LayoutOf(std::int16_t version) {
  for (const VersionLayout& v : kLayouts) {
    if (version <= v.upToVersion) return v.layout;
  }
  return kLayouts[std::size(kLayouts) - 1].layout;
}

}  // namespace

bool DecodeWANLineStatus(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    // A line without a statistic set gives no measurement.
    const LineGroup* group = FindLineGroup(kGroups, SelectGroupId(config.InterfaceType, config.Framing));
    if (!group) return false;
    return FillLineStatus(block, *group, LayoutOf(config.SoftwareVersion), Tick::Millisecond,
                          DifferenceRule::kCommon);
  });
}

}  // namespace decoders
