// ATM line status (section type 7, subtypes 2, 5 and 18): one Vitals
// measurement per block with the physical-layer counters of an ATM line and
// its ATM transmission statistics (loss of cell delineation; for DS3 and E3
// lines the PLCP statistics, or the E3 label and BIP statistics, as the
// line's CellMapping says) per direction and logging interval, in one
// statistic group chosen by the interface type and, for OC3, UTP and
// STM-1e, the framing. DDS lines have no statistic set here.
//
// The block holds fixed samples without a SampleHeader whose layout follows
// the block subtype: 5, 334 bytes with counters 0-11 of each direction (T1
// and E1 lines); 2 and 18, 224 bytes with counters 0-25 (every other line).
// A block whose subtype does not match its line's family gives no
// measurement. The first counter block of a sample is direction 2's, the
// second direction 1's; the time, taken from direction 2's block, is a
// signed tick count in units of 1.024 ms since the log's start.
//
// Counters are per-interval counts from sample 2 on, whatever the logfile's
// IntervalCounters says; the optical power of SONET and SDH lines is the
// logged value divided by 100 in every sample.
#include <cstdint>
#include <span>

#include "decoders/decoder_frame.h"
#include "decoders/vitals/line_status.h"
#include "decoders/vitals/line_status_frame.h"

namespace decoders {
namespace {

using namespace line_status;

constexpr UnitRule kE1Crc4 = WithFraming(3);
constexpr UnitRule kCells = WithCellMapping(0);  // cell delineation (E3: with label and BIP)
constexpr UnitRule kPlcp = WithCellMapping(1);

// T1 and E1 lines: samples of subtype 5.
constexpr LineStat kT1[] = {
    {kCount, 0}, {kCount, 1}, {kCount, 2}, {kCount, 3}, {kCount, 4},  {kCount, 5},
    {kCount, 6}, {kCount, 7}, {kCount, 8}, {kCount, 9}, {kCount, 10}, {kNoButton},
};
constexpr LineStat kE1[] = {
    {kCount, 0}, {kCount, 1}, {kCount, 2}, {kCount, 3},  {kCount, 4},
    {kE1Crc4, 5}, {kCount, 6}, {kNoButton}, {kCount, 10}, {kNoButton},
};
constexpr LineGroup kT1E1Groups[] = {{40, kT1}, {41, kE1}};
constexpr std::size_t kT1E1Counters = 12;
static_assert(CountersFit(kT1E1Groups, kT1E1Counters));

// Every other line: samples of subtypes 2 and 18. On DS3 and E3 lines LCD
// and PLCP out of frame share counter 12; CellMapping offers one of them.
constexpr LineStat kDs3[] = {
    {kCount, 0}, {kCount, 1}, {kCount, 3}, {kCount, 2}, {kCount, 4}, {kNoButton}, {kCount, 5}, {kCount, 6},
    {kCount, 7}, {kCount, 8}, {kCells, 12}, {kPlcp, 12}, {kPlcp, 13}, {kPlcp, 14}, {kPlcp, 15}, {kNoButton},
};
constexpr LineStat kE3[] = {
    {kCount, 0},  {kCount, 1},  {kCount, 3}, {kNoButton, 2}, {kCount, 9},  {kCount, 4},  {kCount, 5}, {kCells, 10},
    {kCells, 11}, {kCells, 12}, {kNoButton}, {kPlcp, 12},    {kPlcp, 13},  {kPlcp, 14},  {kPlcp, 15}, {kNoButton},
};
constexpr LineStat kOpticalPower = {kCount, 25, Reading::kLoggedHundredths};
// SONET (framing 7) and SDH (framing 16): the same counters but for
// statistic 6, which only SDH has.
constexpr LineStat kSonet[] = {
    {kCount, 0},   {kCount, 1},  {kCount, 2},  {kCount, 3},  {kCount, 7},   {kNoButton}, {kCount, 11},
    {kCount, 12},  {kCount, 13}, {kCount, 6},  {kCount, 18}, {kCount},      kOpticalPower, {kNoButton},
    {kNoButton},   {kCount, 5},  {kCount, 15}, {kCount, 16}, {kCount, 17},
};
constexpr LineStat kSdh[] = {
    {kCount, 0},   {kCount, 1},  {kCount, 2},  {kCount, 3},  {kCount, 7},   {kCount, 4}, {kCount, 11},
    {kCount, 12},  {kCount, 13}, {kCount, 6},  {kCount, 18}, {kCount},      kOpticalPower, {kNoButton},
    {kNoButton},   {kCount, 5},  {kCount, 15}, {kCount, 16}, {kCount, 17},
};
constexpr LineGroup kHighSpeedGroups[] = {{42, kDs3}, {43, kE3}, {44, kSonet}, {45, kSdh}};
constexpr std::size_t kHighSpeedCounters = 26;
static_assert(CountersFit(kHighSpeedGroups, kHighSpeedCounters));

// The sample layout of each subtype, and the lines it serves.
struct SubtypeLayout {
  std::int16_t subtype;
  SampleLayout layout;
  std::span<const LineGroup> groups;
};
constexpr SubtypeLayout kLayouts[] = {
    {5, {334, 2, 102, kT1E1Counters, 50}, kT1E1Groups},
    {2, {224, 4, 116, kHighSpeedCounters, 108}, kHighSpeedGroups},
    {18, {224, 4, 116, kHighSpeedCounters, 108}, kHighSpeedGroups},
};

const SubtypeLayout* LayoutOf(std::int16_t subtype) {
  for (const SubtypeLayout& s : kLayouts) {
    if (s.subtype == subtype) return &s;
  }
  return nullptr;
}

}  // namespace

bool DecodeATMLineStatus(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    // A line without a statistic set, or a block of another line family,
    // gives no measurement.
    const SubtypeLayout* format = LayoutOf(block.Subtype());
    if (!format) return false;
    const LineGroup* group = FindLineGroup(format->groups, SelectGroupId(config.InterfaceType, config.Framing));
    if (!group) return false;
    return FillLineStatus(block, *group, format->layout, Tick::Atm, DifferenceRule::kAfterSample1);
  });
}

}  // namespace decoders
