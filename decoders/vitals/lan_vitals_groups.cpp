// The statistic catalogue of the LAN vitals measurements and the group step
// that fills it. Notation of the tables:
//   S<t> a/b   per-interval difference of 64-bit counters a and b of table t
//              of the interface block: a to direction 2, b to direction 1;
//   S<t> f     a single field, direction 1 only (one-sided groups);
//   P<b> a/b   the same of the port bodies of family b (1 line, 9
//              convergence sub-layer, 17 IMA, 25 ATM, 33 sub-record 33, 34
//              WAN): port p's body, or the sum over ports 1 to 8 for p = 0;
//   Gauge      a signal level in tenths (the mean of the non-zero port
//              levels for p = 0); Peak an absolute 32-bit value; PeakBits
//              eight times one (peak bytes as bits).
// A group's step runs some of its parts (columns of its table) in order; a
// later part overwrites what an earlier one wrote. Derived statistics (sums,
// ratios) follow their operands.
#include "decoders/vitals/lan_vitals_groups.h"

#include <array>
#include <initializer_list>
#include <string>

#include "decoders/data_block.h"
#include "decoders/decoder_frame.h"

namespace decoders::lan {
namespace {

// ---------------------------------------------------------------------------
// Where a value comes from.

enum class Origin : std::uint8_t { None, Interface, Ports };

struct Source {
  Origin origin;
  std::int8_t where;  // table of the interface block, or base id of a port body family
};

constexpr Source S0{Origin::Interface, 0};
constexpr Source S1{Origin::Interface, 1};
constexpr Source S2{Origin::Interface, 2};
constexpr Source S3{Origin::Interface, 3};
constexpr Source S4{Origin::Interface, 4};
constexpr Source S5{Origin::Interface, 5};
constexpr Source S6{Origin::Interface, 6};
constexpr Source S7{Origin::Interface, 7};
constexpr Source P1{Origin::Ports, kLineBase};
constexpr Source P9{Origin::Ports, kConvergenceBase};
constexpr Source P17{Origin::Ports, kImaBase};
constexpr Source P25{Origin::Ports, kAtmBase};
constexpr Source P33{Origin::Ports, kSubRecord33};
constexpr Source P34{Origin::Ports, kWanBase};

constexpr std::int8_t kNoField = -1;

// A getter call and the fields it writes to each direction.
struct Src {
  Source source{Origin::None, 0};
  CounterRead read = CounterRead::Delta;
  std::int8_t second = kNoField;  // field written to direction 2
  std::int8_t first = kNoField;   // field written to direction 1
  std::int8_t scale = 1;
};

constexpr std::int8_t F(int field) { return static_cast<std::int8_t>(field); }

constexpr Src Diff(Source s, int second, int first) { return {s, CounterRead::Delta, F(second), F(first)}; }
constexpr Src Diff(Source s, int first) { return {s, CounterRead::Delta, kNoField, F(first)}; }
constexpr Src Both(Source s, int field) { return Diff(s, field, field); }
constexpr Src Gauge(Source s, int second, int first) { return {s, CounterRead::Gauge, F(second), F(first)}; }
constexpr Src Peak(Source s, int second, int first) { return {s, CounterRead::Absolute, F(second), F(first)}; }
constexpr Src Peak(Source s, int first) { return {s, CounterRead::Absolute, kNoField, F(first)}; }
constexpr Src PeakBits(Source s, int second, int first) { return {s, CounterRead::Absolute, F(second), F(first), 8}; }
constexpr Src PeakBits(Source s, int first) { return {s, CounterRead::Absolute, kNoField, F(first), 8}; }
constexpr Src None{};  // this part writes nothing here

// ---------------------------------------------------------------------------
// Rows of the tables.

// The cell a row writes: a statistic of the group itself, or of the
// Throughput or Counts group.
enum Target : std::int8_t { kOwn = 0, kThroughput = kThroughputIndex, kCounts = kCountsIndex };

inline constexpr std::size_t kMaxParts = 7;
inline constexpr std::int16_t kSameUnit = -1;

struct Row {
  Target target;
  std::int8_t stat;
  std::int16_t unit;  // own statistics only
  std::array<Src, kMaxParts> parts{};
  // The unit under the group's alternative (OC3: line type 26; WAN: a link
  // protocol other than frame relay).
  std::int16_t otherUnit = kSameUnit;
  std::int32_t glossaryId = 0;  // 0: the statistic's own name
};

// Line status: Throughput 11, the same field to both directions.
constexpr Row kLineStatus = {kThroughput, 11, 0, {Both(S0, 0), Both(P1, 0)}};

// Parts of the physical-line groups: the single-interface data, the port
// line sub-records.
enum LinePart : std::size_t { kSingle = 0, kPort = 1 };

// GroupId 10, T1 and 8-Port T1.
constexpr Row kT1[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2), Diff(P1, 1, 2)}},        // Code Violations
    {kOwn, 2, 4, {Diff(S0, 3, 4), Diff(P1, 3, 4)}},        // LOF Event
    {kOwn, 3, 4, {Diff(S0, 5, 6), Diff(P1, 5, 6)}},        // Frm Bit Err
    {kOwn, 4, 4, {Diff(S0, 7, 8), Diff(P1, 7, 8)}},        // ESF CRC6
    {kOwn, 5, 4, {Diff(S0, 9, 10), Diff(P1, 9, 10)}},      // 1's Density
    {kOwn, 6, 4, {Diff(S0, 11, 12), Diff(P1, 11, 12)}},    // Excess 0's
    {kOwn, 7, 9, {Gauge(S0, 13, 14), Gauge(P1, 13, 14)}},  // Signal Amp (dBdsx)
    kLineStatus,
};

// GroupId 11, E1 and 8-Port E1.
constexpr Row kE1[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2), Diff(P1, 1, 2)}},      // Code Violations
    {kOwn, 2, 4, {Diff(S0, 3, 4), Diff(P1, 3, 4)}},      // LOF Event
    {kOwn, 3, 4, {Diff(S0, 5, 6), Diff(P1, 5, 6)}},      // FAS Err
    {kOwn, 4, 4, {Diff(S0, 7, 8), Diff(P1, 7, 8)}},      // CRC4
    {kOwn, 5, 9, {Gauge(S0, 9, 10), Gauge(P1, 9, 10)}},  // Signal Amp (dBdsx)
    kLineStatus,
};

// GroupId 12, DS3 (single-interface data only).
constexpr Row kDs3[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2)}},      // Code Violations
    {kOwn, 2, 4, {Diff(S0, 3, 4)}},      // P1/P2 Parity
    {kOwn, 3, 4, {Diff(S0, 5, 6)}},      // C Bit Parity
    {kOwn, 4, 4, {Diff(S0, 7, 8)}},      // REI
    {kOwn, 6, 4, {Diff(S0, 9, 10)}},     // PLCP-OOF
    {kOwn, 7, 4, {Diff(S0, 11, 12)}},    // PLCP-BIP Err
    {kOwn, 8, 4, {Diff(S0, 13, 14)}},    // PLCP-FEBE
    {kOwn, 9, 4, {Diff(S0, 15, 16)}},    // PLCP-RAI
    {kOwn, 11, 9, {Gauge(S0, 17, 18)}},  // Signal Amp (mVp)
    kLineStatus,
};

// GroupId 13, E3 (single-interface data only).
constexpr Row kE3[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2)}},     // Code Violations
    {kOwn, 2, 4, {Diff(S0, 3, 4)}},     // OOF
    {kOwn, 3, 4, {Diff(S0, 5, 6)}},     // RDI
    {kOwn, 4, 4, {Diff(S0, 7, 8)}},     // BIP Err
    {kOwn, 5, 4, {Diff(S0, 9, 10)}},    // Mismatch
    {kOwn, 6, 9, {Gauge(S0, 11, 12)}},  // Signal Amp (mVp)
    kLineStatus,
};

// GroupId 14, OC3 (line type 7) and 4-Port OC3 (line type 26): the port
// sub-records lay their fields out differently, and each line type shows
// only the statistics its data carries (unit, then the unit for 26).
constexpr Row kOc3[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2), Diff(P1, 5, 6)}, 4},         // REI-L
    {kOwn, 2, 4, {Diff(S0, 3, 4), None}, 0},                   // REI-P
    {kOwn, 3, 4, {Diff(S0, 5, 6), None}, 0},                   // AIS-L
    {kOwn, 4, 4, {Diff(S0, 7, 8), Diff(P1, 9, 10)}, 4},        // AIS-P
    {kOwn, 5, 0, {None, Diff(P1, 3, 4)}, 4},                   // RDI-P
    {kOwn, 6, 4, {Diff(S0, 9, 10), Diff(P1, 11, 12)}, 4},      // B1 BIP Err
    {kOwn, 7, 4, {Diff(S0, 11, 12), None}, 0},                 // B2 BIP Err
    {kOwn, 8, 4, {Diff(S0, 13, 14), None}, 0},                 // B3 BIP Err
    {kOwn, 11, 9, {Gauge(S0, 15, 16), Gauge(P1, 13, 14)}, 9},  // Signal Amp (mV)
    kLineStatus,
};

// GroupId 15, STM-1e (single-interface data only).
constexpr Row kStm1e[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2)}},      // REI-L
    {kOwn, 2, 4, {Diff(S0, 3, 4)}},      // REI-P
    {kOwn, 3, 4, {Diff(S0, 5, 6)}},      // AIS-L
    {kOwn, 4, 4, {Diff(S0, 7, 8)}},      // AIS-P
    {kOwn, 6, 4, {Diff(S0, 9, 10)}},     // B1 BIP Err
    {kOwn, 7, 4, {Diff(S0, 11, 12)}},    // B2 BIP Err
    {kOwn, 8, 4, {Diff(S0, 13, 14)}},    // B3 BIP Err
    {kOwn, 11, 4, {Diff(S0, 15, 16)}},   // Code Violations
    {kOwn, 12, 9, {Gauge(S0, 17, 18)}},  // Signal Amp (mV)
    kLineStatus,
};

// GroupId 16, UTP (single-interface data only).
constexpr Row kUtp[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2)}},      // REI-L
    {kOwn, 2, 4, {Diff(S0, 3, 4)}},      // REI-P
    {kOwn, 3, 4, {Diff(S0, 5, 6)}},      // AIS-L
    {kOwn, 4, 4, {Diff(S0, 7, 8)}},      // AIS-P
    {kOwn, 6, 4, {Diff(S0, 9, 10)}},     // B1 BIP Err
    {kOwn, 7, 4, {Diff(S0, 11, 12)}},    // B2 BIP Err
    {kOwn, 8, 4, {Diff(S0, 13, 14)}},    // B3 BIP Err
    {kOwn, 11, 9, {Gauge(S0, 15, 16)}},  // Signal Amp (mVp)
    kLineStatus,
};

// GroupId 17, OC12 (single-interface data only). The tributaries' line
// status has one field, written to both directions.
constexpr Row kOc12[] = {
    {kOwn, 1, 4, {Diff(S0, 1, 2)}},     // REI-L
    {kOwn, 2, 4, {Diff(S0, 3, 4)}},     // AIS-L
    {kOwn, 3, 4, {Diff(S0, 5, 6)}},     // AIS-P
    {kOwn, 4, 4, {Diff(S0, 7, 8)}},     // B1 BIP Err
    {kOwn, 5, 9, {Gauge(S0, 9, 10)}},   // Signal Amp (dBm)
    {kOwn, 6, 9, {Both(S0, 11)}},       // DS3/E3 Line Status
    {kOwn, 7, 4, {Diff(S0, 12, 13)}},   // DS3/E3 LOF
    {kOwn, 8, 4, {Diff(S0, 14, 15)}},   // DS3/E3 AIS
    {kOwn, 9, 4, {Diff(S0, 16, 17)}},   // DS3/E3 RDI
    {kOwn, 11, 9, {Both(S0, 18)}},      // DS1/E1 Line Status
    {kOwn, 12, 4, {Diff(S0, 19, 20)}},  // DS1/E1 LOF
    {kOwn, 13, 4, {Diff(S0, 21, 22)}},  // DS1/E1 AIS
    {kOwn, 14, 4, {Diff(S0, 23, 24)}},  // DS1/E1 RDI
    kLineStatus,
};

// GroupId 20, Ethernet PreFilter (one side, table 1). Table 1 interleaves
// local and late collisions: 2 local, 3 late local, 4 remote, 5 late remote.
enum EthernetPreFilterStat : std::int8_t {
  kPreFrames = 2,
  kCollisionsPct = 6, kLocalCollisions = 7, kRemoteCollisions = 8,
  kLateCollisionsPct = 11, kLateLocal = 12, kLateRemote = 13,
  kBadFcsPct = 16, kBadFcs = 17,
};
constexpr Row kEthernetPreFilter[] = {
    {kOwn, 1, 1, {Diff(S1, 0)}},                  // Bytes
    {kOwn, kPreFrames, 2, {Diff(S1, 1)}},         // Frames
    {kOwn, kCollisionsPct, 8, {}},                // Collisions %
    {kOwn, kLocalCollisions, 4, {Diff(S1, 2)}},   // Local Collisions
    {kOwn, kRemoteCollisions, 4, {Diff(S1, 4)}},  // Remote Collisions
    {kOwn, kLateCollisionsPct, 8, {}},            // Late Collisions %
    {kOwn, kLateLocal, 4, {Diff(S1, 3)}},         // Late Local Collisions
    {kOwn, kLateRemote, 4, {Diff(S1, 5)}},        // Late Remote Collisions
    {kOwn, kBadFcsPct, 8, {}},                    // Bad FCS %
    {kOwn, kBadFcs, 2, {Diff(S1, 6)}},            // Bad FCS
    {kOwn, 18, 2, {Diff(S1, 7)}},                 // Runts
    {kOwn, 19, 2, {Diff(S1, 8)}},                 // Misaligns
};

// GroupId 21, Ethernet (one side, table 1).
constexpr Row kEthernet[] = {
    {kThroughput, 4, 0, {PeakBits(S1, 9)}},  // peak bit rate
    {kThroughput, 7, 0, {Peak(S1, 10)}},     // peak frame rate
    {kCounts, 1, 0, {Diff(S1, 9)}},          // bytes
    {kCounts, 2, 0, {Diff(S1, 10)}},         // frames
    {kCounts, 3, 0, {Diff(S1, 15)}},         // broadcast frames
    {kCounts, 4, 0, {Diff(S1, 16)}},         // multicast frames
    {kOwn, 1, 2, {Diff(S1, 11)}},            // Runts (Good FCS)
    {kOwn, 2, 2, {Diff(S1, 12)}},            // Jabbers
    {kOwn, 3, 2, {Diff(S1, 13)}},            // Jabbers (Bad FCS)
    {kOwn, 4, 2, {Diff(S1, 14)}},            // Dribbles
};

// GroupId 22, Token Ring PreFilter (one side, table 1).
constexpr Row kTokenRingPreFilter[] = {
    {kOwn, 1, 1, {Diff(S1, 0)}},  // Bytes
    {kOwn, 2, 2, {Diff(S1, 1)}},  // Frames
    {kOwn, 6, 2, {Diff(S1, 2)}},  // Bad FCS
    {kOwn, 7, 4, {Diff(S1, 3)}},  // Code Violations
    {kOwn, 8, 4, {Diff(S1, 4)}},  // Aborts
    {kOwn, 9, 4, {Diff(S1, 5)}},  // Tokens
};

// GroupId 23, Token Ring (one side, table 1).
enum TokenRingStat : std::int8_t { kTrSoftPct = 1, kTrSoft = 2, kTrHardPct = 11, kTrHard = 12, kTrBeacons = 13,
                                    kTrClaims = 14, kTrPurges = 15 };
constexpr Row kTokenRing[] = {
    {kThroughput, 4, 0, {PeakBits(S1, 6)}},
    {kThroughput, 7, 0, {Peak(S1, 7)}},
    {kCounts, 1, 0, {Diff(S1, 6)}},
    {kCounts, 2, 0, {Diff(S1, 7)}},
    {kCounts, 3, 0, {Diff(S1, 17)}},
    {kCounts, 4, 0, {Diff(S1, 18)}},
    {kOwn, kTrSoftPct, 8, {}},              // Soft Errors %
    {kOwn, kTrSoft, 2, {Diff(S1, 13)}},     // Soft Errors
    {kOwn, 3, 2, {Diff(S1, 8)}},            // Code Violations
    {kOwn, 4, 2, {Diff(S1, 9)}},            // Aborts
    {kOwn, 5, 2, {Diff(S1, 10)}},           // Rcv Congestion
    {kOwn, 6, 2, {Diff(S1, 11)}},           // Burst Errors
    {kOwn, 7, 2, {Diff(S1, 12)}},           // Line Errors
    {kOwn, kTrHardPct, 8, {}},              // Hard Errors %
    {kOwn, kTrHard, 2, {}},                 // Hard Errors: beacons + claim tokens + ring purges
    {kOwn, kTrBeacons, 2, {Diff(S1, 14)}},  // Beacons
    {kOwn, kTrClaims, 2, {Diff(S1, 15)}},   // Claim Tokens
    {kOwn, kTrPurges, 2, {Diff(S1, 16)}},   // Ring Purges
};

// GroupId 24, FDDI (one side, table 1).
enum FddiStat : std::int8_t { kFdHardPct = 6, kFdHard = 7, kFdClaims = 8, kFdBeacons = 9, kFdSoftPct = 11,
                              kFdSoft = 12, kFdBadFcs = 14, kFdViolations = 15, kFdEBit = 16, kFdLongPdu = 17 };
constexpr Row kFddi[] = {
    {kThroughput, 4, 0, {PeakBits(S1, 0)}},
    {kThroughput, 7, 0, {Peak(S1, 1)}},
    {kCounts, 1, 0, {Diff(S1, 0)}},
    {kCounts, 2, 0, {Diff(S1, 1)}},
    {kCounts, 3, 0, {Diff(S1, 14)}},
    {kCounts, 4, 0, {Diff(S1, 15)}},
    {kOwn, 1, 4, {Diff(S1, 2)}},               // Tokens
    {kOwn, 2, 2, {Diff(S1, 3)}},               // LLC Frames
    {kOwn, 3, 2, {Diff(S1, 4)}},               // Stripped Frames
    {kOwn, 4, 2, {Diff(S1, 5)}},               // Other Frames
    {kOwn, kFdHardPct, 8, {}},                 // Hard Errors %
    {kOwn, kFdHard, 2, {}},                    // Hard Errors: claims + beacons
    {kOwn, kFdClaims, 2, {Diff(S1, 6)}},       // Claims
    {kOwn, kFdBeacons, 2, {Diff(S1, 7)}},      // Beacons
    {kOwn, kFdSoftPct, 8, {}},                 // Soft Errors %
    {kOwn, kFdSoft, 2, {}},                    // Soft Errors: bad FCS + violations + E bit + long PDU
    {kOwn, 13, 2, {Diff(S1, 8)}},              // Void Frames
    {kOwn, kFdBadFcs, 2, {Diff(S1, 9)}},       // Bad FCS
    {kOwn, kFdViolations, 4, {Diff(S1, 10)}},  // Violations
    {kOwn, kFdEBit, 2, {Diff(S1, 11)}},        // E Bit Set
    {kOwn, kFdLongPdu, 2, {Diff(S1, 12)}},     // Long PDU
    {kOwn, 18, 9, {Diff(S1, 13)}},             // Token Rotation Time (a difference like the counts)
};

// GroupId 25, WAN: the single-interface part, its frame relay statistics
// (link protocol 400 only), and the WAN port sub-records 34-41.
enum WanPart : std::size_t { kWanSingle = 0, kWanFrameRelay = 1, kWanPorts = 2 };
constexpr Row kWan[] = {
    // Parts: single, frame relay, ports.
    {kThroughput, 4, 0, {PeakBits(S1, 1, 2), None, None}},
    {kThroughput, 7, 0, {Peak(S1, 3, 4), None, None}},
    {kCounts, 1, 0, {Diff(S1, 1, 2), None, Diff(P34, 0, 1)}},
    {kCounts, 2, 0, {Diff(S1, 3, 4), None, Diff(P34, 2, 3)}},
    {kCounts, 3, 0, {Diff(S1, 7, 8), None, None}},
    {kCounts, 4, 0, {Diff(S1, 9, 10), None, None}},
    {kOwn, 1, 2, {Diff(S1, 5, 6), None, None}},                 // Bridged Frames
    {kOwn, 2, 2, {Diff(S1, 15, 16), None, Diff(P34, 8, 9)}},    // Abort Frames
    {kOwn, 3, 2, {Diff(S1, 17, 18), None, Diff(P34, 10, 11)}},  // Short Frames
    {kOwn, 4, 2, {Diff(S1, 19, 20), None, Diff(P34, 12, 13)}},  // FCS Errors
    {kOwn, 6, 2, {None, Diff(S1, 21, 22), None}, 0},            // FECN
    {kOwn, 7, 2, {None, Diff(S1, 23, 24), None}, 0},            // BECN
    {kOwn, 8, 2, {None, Diff(S1, 26, 25), None}, 0},            // DE: field 26 to direction 2
};

// GroupId 26, ATM: A the single-interface data (with the cell totals by
// software version: A>102 reads the idle cells, A<=102 the total cells),
// B sub-record 33, C the ATM port sub-records (C26 for 4-Port OC3 only),
// D the convergence sub-layer port sub-records.
enum AtmPart : std::size_t { kA = 0, kANew = 1, kAOld = 2, kB = 3, kC = 4, kC26 = 5, kD = 6 };
enum AtmStat : std::int8_t { kTotalCells = 1, kBusyCells = 2, kIdleCells = 3 };
constexpr Row kAtm[] = {
    // Parts: A, A>102, A<=102, B, C, C26, D.
    {kThroughput, 4, 0, {PeakBits(S1, 1, 2), None, None, None, PeakBits(P25, 1, 2), None, None}},
    {kThroughput, 7, 0, {Peak(S1, 7, 8), None, None, Peak(P33, 0, 1), None, Peak(P25, 17, 18), None}},
    {kCounts, 1, 0, {Diff(S1, 1, 2), None, None, None, Diff(P25, 1, 2), None, None}},
    {kCounts, 2, 0, {Diff(S1, 7, 8), None, None, Diff(P33, 0, 1), None, Diff(P25, 17, 18), None}},
    {kCounts, 3, 0, {Diff(S1, 11, 12), None, None, Diff(P33, 4, 5), None, None, None}},
    {kCounts, 4, 0, {Diff(S1, 13, 14), None, None, Diff(P33, 6, 7), None, None, None}},
    // Total Cells: read by older software, else idle + busy.
    {kOwn, kTotalCells, 2, {None, None, Diff(S1, 3, 4), None, None, None, None}},
    {kOwn, kBusyCells, 2, {Diff(S1, 5, 6), None, None, None, Diff(P25, 5, 6), None, None}},
    // Idle/UA Cells: read by newer software, else total - busy.
    {kOwn, kIdleCells, 2, {None, Diff(S1, 3, 4), None, None, Diff(P25, 3, 4), None, None}},
    // Bridged Frames
    {kOwn, 4, 2, {Diff(S1, 9, 10), None, None, Diff(P33, 2, 3), None, None, None}},
    // Single-bit HEC Frms, Multi-bit HEC Frms (statistic 6's glossary entry), LCD
    {kOwn, 6, 2, {Diff(S1, 15, 16), None, None, None, None, None, Diff(P9, 0, 1)}},
    {kOwn, 7, 2, {Diff(S1, 17, 18), None, None, None, None, None, Diff(P9, 2, 3)}, kSameUnit, 12605},
    {kOwn, 8, 2, {Diff(S1, 19, 20), None, None, None, None, None, Diff(P9, 4, 5)}},
    // AALx Bad CRC
    {kOwn, 9, 2, {Diff(S1, 21, 22), None, None, Diff(P33, 8, 9), None, Diff(P25, 19, 20), None}},
    // Congestion Exp, CLP (low priority)
    {kOwn, 10, 2, {Diff(S1, 23, 24), None, None, None, Diff(P25, 7, 8), None, None}},
    {kOwn, 11, 2, {Diff(S1, 25, 26), None, None, None, Diff(P25, 9, 10), None, None}},
};

// Protocol groups 30-35: statistic k reads field k - 1 of the group's table.
template <std::size_t N>
constexpr std::array<Row, N> ProtocolRows(Source table, const std::int16_t (&units)[N]) {
  std::array<Row, N> rows{};
  for (std::size_t k = 0; k < N; ++k) {
    rows[k] = Row{kOwn, static_cast<std::int8_t>(k + 1), units[k], {Diff(table, static_cast<int>(k))}};
  }
  return rows;
}
template <std::size_t N>
constexpr std::array<Row, N> WithGlossary(std::array<Row, N> rows, std::size_t stat, std::int32_t glossaryId) {
  rows[stat - 1].glossaryId = glossaryId;
  return rows;
}

// Units: 1 Bytes, 2 Frames, 7 Frames per second, 8 Percentage of Frames, 10 Bytes per Frame.
constexpr auto kTcpIp = ProtocolRows(S2, {1, 2, 2, 2, 2, 2, 2, 10, 2, 2, 2, 2, 2, 2, 2});
constexpr auto kNovell = WithGlossary(ProtocolRows(S3, {1, 2, 10, 7, 7, 2, 2, 2, 2, 2, 8}), 10, 14108);
constexpr auto kAppleTalk = ProtocolRows(S4, {1, 2, 2, 10, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
constexpr auto kVines = ProtocolRows(S5, {1, 2, 10, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
constexpr auto kOsi = ProtocolRows(S6, {1, 2, 10, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
constexpr auto kDecNet = ProtocolRows(S7, {1, 1, 1, 1, 10, 2, 2, 2, 2, 2, 2, 1, 10, 2, 2, 2, 2, 2, 2});

// Multiport link groups 80-83, of port p (parts: every line type, then
// 4-Port OC3 only).
enum PortLinkPart : std::size_t { kAllLines = 0, kOc3Ports = 1 };
constexpr Row kPortConvergence[] = {
    {kOwn, 1, 2, {Diff(P9, 0, 1)}},  // Single-bit HEC Errors
    {kOwn, 2, 2, {Diff(P9, 2, 3)}},  // Multi-bit HEC Errors
    {kOwn, 3, 2, {Diff(P9, 4, 5)}},  // LCD
};
constexpr Row kPortIma[] = {
    {kOwn, 1, 2, {Diff(P17, 0, 1)}},  // All ICP Cells
    {kOwn, 2, 2, {Diff(P17, 2, 3)}},  // Changed ICP Cells
    {kOwn, 3, 2, {Diff(P17, 4, 5)}},  // Filler Cells
};
constexpr Row kPortAtm[] = {
    {kThroughput, 4, 0, {PeakBits(P25, 1, 2), None}},
    {kCounts, 1, 0, {Diff(P25, 1, 2), None}},
    {kOwn, kTotalCells, 2, {}},                      // Total Cells: idle + busy
    {kOwn, kBusyCells, 2, {Diff(P25, 5, 6), None}},
    {kOwn, kIdleCells, 2, {Diff(P25, 3, 4), None}},
    {kOwn, 4, 2, {Diff(P25, 7, 8), None}},           // Congestion Exp
    {kOwn, 5, 2, {Diff(P25, 9, 10), None}},          // CLP (low priority)
    {kOwn, 6, 2, {Diff(P25, 11, 12), None}},         // OAM F1
    {kOwn, 7, 2, {Diff(P25, 13, 14), None}},         // OAM F3
    {kOwn, 8, 2, {Diff(P25, 15, 16), None}},         // Resource Mgmt
    {kThroughput, 7, 0, {None, Peak(P25, 17, 18)}},
    {kCounts, 2, 0, {None, Diff(P25, 17, 18)}},
    {kOwn, 9, 2, {None, Diff(P25, 17, 18)}},         // Frames
    {kOwn, 10, 2, {None, Diff(P25, 19, 20)}},        // AALx Bad CRC
};
constexpr Row kPortWan[] = {
    {kCounts, 1, 0, {Diff(P34, 0, 1)}},
    {kCounts, 2, 0, {Diff(P34, 2, 3)}},
    {kOwn, 1, 2, {Diff(P34, 8, 9)}},    // Abort Frames
    {kOwn, 2, 2, {Diff(P34, 10, 11)}},  // Short Frames
    {kOwn, 3, 2, {Diff(P34, 12, 13)}},  // FCS Errors
};

// ---------------------------------------------------------------------------
// The step.

double Read(const GroupStep& step, const Src& src, std::int8_t field) {
  const double value = src.source.origin == Origin::Interface
                           ? step.section.GetVitalsCounter(field, src.source.where, src.read)
                           : step.section.GetMultiportCounter(field, src.source.where, step.port, src.read);
  return value * src.scale;
}

std::int32_t TargetGroup(const GroupStep& step, Target target) { return target == kOwn ? step.g : target; }

// Writes the cells of one part of a group's table.
void Apply(const GroupStep& step, std::span<const Row> rows, std::size_t part) {
  for (const Row& row : rows) {
    const Src& src = row.parts[part];
    if (src.source.origin == Origin::None) continue;
    const std::int32_t g = TargetGroup(step, row.target);
    if (src.second != kNoField) step.cells.Set(g, row.stat, 2, step.row, step.n, Read(step, src, src.second));
    if (src.first != kNoField) step.cells.Set(g, row.stat, 1, step.row, step.n, Read(step, src, src.first));
  }
}

double Own(const GroupStep& step, std::int32_t stat, std::int32_t d) {
  return step.cells.Get(step.g, stat, d, step.row, step.n);
}
void SetOwn(const GroupStep& step, std::int32_t stat, std::int32_t d, double value) {
  step.cells.Set(step.g, stat, d, step.row, step.n, value);
}

// Each direction of the group: stat = the sum of the operands.
void Sum(const GroupStep& step, std::int32_t stat, std::initializer_list<std::int32_t> operands) {
  for (std::int32_t d = 1; d <= step.cells.Directions(step.g); ++d) {
    double sum = 0;
    for (const std::int32_t s : operands) sum += Own(step, s, d);
    SetOwn(step, stat, d, sum);
  }
}

// The percentages of the LAN groups: plain ratios of two counts, written
// only when the frame count is above 1 (they stay 0 otherwise).
void Share(const GroupStep& step, std::int32_t stat, double part, double frames) {
  if (frames > 1) SetOwn(step, stat, 1, part / frames);
}

// The WAN port bodies carry no peak values. Where the WAN port part writes a
// row's byte and frame counts and no other part of the row logged a peak,
// the peak bit rate and peak frame rate have no value: a mean rate shown as
// a peak would claim a peak nobody measured.
void NoPeakLogged(const GroupStep& step, bool bitRate, bool frameRate) {
  for (std::int32_t d = 1; d <= step.cells.Directions(kThroughputIndex); ++d) {
    if (bitRate) step.cells.Set(kThroughputIndex, 4, d, step.row, step.n, core::kNoValue);
    if (frameRate) step.cells.Set(kThroughputIndex, 7, d, step.row, step.n, core::kNoValue);
  }
}

bool IsMultiportLine(std::int16_t type) {
  return type == kLineType8PortT1 || type == kLineType8PortE1 || type == kLineType4PortOC3;
}

// Groups 10, 11 and 14, which also occur in multiport measurements: a port
// row reads its own line sub-record; the single interface reads its own data
// and then, when the section carries port lines, their sums over it.
void FillBranchedLine(const GroupStep& step, std::span<const Row> rows) {
  if (step.port >= 1) {
    if (step.section.SubRecordSeen(step.port)) Apply(step, rows, kPort);
    return;
  }
  if (step.section.SubRecordSeen(0)) Apply(step, rows, kSingle);
  if (step.section.AnyPortPresent(kLineBase)) Apply(step, rows, kPort);
}

// Groups 12, 13, 15, 16 and 17 and the LAN groups without derived values:
// the single-interface data, always.
void FillSingle(const GroupStep& step, std::span<const Row> rows) { Apply(step, rows, kSingle); }

void FillEthernetPreFilter(const GroupStep& step, std::span<const Row> rows) {
  Apply(step, rows, kSingle);
  const double frames = Own(step, kPreFrames, 1);
  Share(step, kCollisionsPct, Own(step, kLocalCollisions, 1) + Own(step, kRemoteCollisions, 1), frames);
  Share(step, kLateCollisionsPct, Own(step, kLateLocal, 1) + Own(step, kLateRemote, 1), frames);
  Share(step, kBadFcsPct, Own(step, kBadFcs, 1), frames);
}

void FillTokenRing(const GroupStep& step, std::span<const Row> rows) {
  Apply(step, rows, kSingle);
  Sum(step, kTrHard, {kTrBeacons, kTrClaims, kTrPurges});
  const double frames = step.cells.Get(kCountsIndex, 2, 1, step.row, step.n);
  Share(step, kTrSoftPct, Own(step, kTrSoft, 1), frames);
  Share(step, kTrHardPct, Own(step, kTrHard, 1), frames);
}

void FillFddi(const GroupStep& step, std::span<const Row> rows) {
  Apply(step, rows, kSingle);
  Sum(step, kFdHard, {kFdClaims, kFdBeacons});
  Sum(step, kFdSoft, {kFdBadFcs, kFdViolations, kFdEBit, kFdLongPdu});
  const double frames = step.cells.Get(kCountsIndex, 2, 1, step.row, step.n);
  Share(step, kFdHardPct, Own(step, kFdHard, 1), frames);
  Share(step, kFdSoftPct, Own(step, kFdSoft, 1), frames);
}

constexpr std::int16_t kLinkProtocolFrameRelay = 400;

void FillWan(const GroupStep& step, std::span<const Row> rows) {
  if (step.section.SubRecordSeen(0)) {
    Apply(step, rows, kWanSingle);
    if (step.settings.logfileLinkProtocol == kLinkProtocolFrameRelay) Apply(step, rows, kWanFrameRelay);
  }
  if (step.section.AnyPortPresent(kWanBase)) {
    Apply(step, rows, kWanPorts);
    // The interface's own sub-record logs the card's peaks; the port sums
    // bring none.
    if (!step.section.SubRecordSeen(0)) NoPeakLogged(step, true, true);
  }
}

constexpr std::int16_t kLastVersionWithTotalCells = 102;

void FillAtm(const GroupStep& step, std::span<const Row> rows) {
  if (step.section.SubRecordSeen(0)) {
    Apply(step, rows, kA);
    if (step.settings.softwareVersion > kLastVersionWithTotalCells) {
      Apply(step, rows, kANew);
      Sum(step, kTotalCells, {kIdleCells, kBusyCells});
    } else {
      // Older software logs the total; idle cells are what the busy ones
      // leave of it, or 0.
      Apply(step, rows, kAOld);
      for (std::int32_t d = 1; d <= step.cells.Directions(step.g); ++d) {
        const double total = Own(step, kTotalCells, d);
        const double busy = Own(step, kBusyCells, d);
        SetOwn(step, kIdleCells, d, total > busy ? total - busy : 0);
      }
    }
  }
  if (step.section.SubRecordSeen(kSubRecord33)) Apply(step, rows, kB);
  if (step.section.AnyPortPresent(kAtmBase) && IsMultiportLine(step.settings.lineType)) {
    Apply(step, rows, kC);
    if (step.settings.lineType == kLineType4PortOC3) Apply(step, rows, kC26);
    Sum(step, kTotalCells, {kIdleCells, kBusyCells});
  }
  if (step.section.AnyPortPresent(kConvergenceBase)) Apply(step, rows, kD);
}

// The protocol groups: differences of their table's fields; the packet-size
// statistics are then divided by the interval.
template <std::int8_t... PerSecond>
void FillProtocol(const GroupStep& step, std::span<const Row> rows) {
  Apply(step, rows, kSingle);
  if (step.interval <= 0) return;
  for (const std::int8_t stat : {PerSecond...}) SetOwn(step, stat, 1, Own(step, stat, 1) / step.interval);
}

// Multiport link groups, for port p >= 1: nothing unless the port's
// sub-record of the family was in the first record.
template <std::int16_t Base>
bool PortCarried(const GroupStep& step) {
  return step.port >= 1 && step.section.SubRecordSeen(Base + step.port - 1);
}

template <std::int16_t Base>
void FillPortLink(const GroupStep& step, std::span<const Row> rows) {
  if (PortCarried<Base>(step)) Apply(step, rows, kAllLines);
}

void FillPortAtm(const GroupStep& step, std::span<const Row> rows) {
  if (!PortCarried<kAtmBase>(step) || !IsMultiportLine(step.settings.lineType)) return;
  Apply(step, rows, kAllLines);
  Sum(step, kTotalCells, {kIdleCells, kBusyCells});
  if (step.settings.lineType == kLineType4PortOC3) Apply(step, rows, kOc3Ports);
}

void FillPortWan(const GroupStep& step, std::span<const Row> rows) {
  if (!PortCarried<kWanBase>(step)) return;
  Apply(step, rows, kAllLines);
  // Only the port's ATM sub-record logs peaks: bits on every card, frames on
  // a 4-Port OC3 one.
  const bool atmPeaks = PortCarried<kAtmBase>(step) && IsMultiportLine(step.settings.lineType);
  NoPeakLogged(step, !atmPeaks, !atmPeaks || step.settings.lineType != kLineType4PortOC3);
}

// ---------------------------------------------------------------------------
// The catalogue: one row per group.

using Fill = void (*)(const GroupStep&, std::span<const Row>);
using Alternative = bool (*)(const VitalsSettings&);

bool IsFourPortOc3(const VitalsSettings& s) { return s.lineType == kLineType4PortOC3; }
bool IsNotFrameRelay(const VitalsSettings& s) { return s.logfileLinkProtocol != kLinkProtocolFrameRelay; }

struct CatalogueGroup {
  std::int16_t groupId;
  std::int32_t firstStatId;
  std::int16_t statCount;
  std::span<const Row> rows;
  Fill fill;
  Alternative alternative = nullptr;  // when a row's otherUnit applies
};

constexpr CatalogueGroup kCatalogue[] = {
    {10, 10000, 7, kT1, &FillBranchedLine},
    {11, 10100, 5, kE1, &FillBranchedLine},
    {12, 10200, 11, kDs3, &FillSingle},
    {13, 10300, 6, kE3, &FillSingle},
    {14, 10400, 11, kOc3, &FillBranchedLine, &IsFourPortOc3},
    {15, 10500, 12, kStm1e, &FillSingle},
    {16, 10600, 11, kUtp, &FillSingle},
    {17, 10700, 14, kOc12, &FillSingle},
    {20, 12000, 19, kEthernetPreFilter, &FillEthernetPreFilter},
    {21, 12100, 4, kEthernet, &FillSingle},
    {22, 12200, 9, kTokenRingPreFilter, &FillSingle},
    {23, 12300, 15, kTokenRing, &FillTokenRing},
    {24, 12400, 18, kFddi, &FillFddi},
    {25, 12500, 8, kWan, &FillWan, &IsNotFrameRelay},
    {26, 12600, 11, kAtm, &FillAtm},
    {30, 14000, 15, kTcpIp, &FillProtocol<8>},
    {31, 14100, 11, kNovell, &FillProtocol<3>},
    {32, 14200, 15, kAppleTalk, &FillProtocol<4>},
    {33, 14300, 14, kVines, &FillProtocol<3>},
    {34, 14400, 14, kOsi, &FillProtocol<3>},
    {35, 14500, 19, kDecNet, &FillProtocol<13, 5>},
    {80, 13000, 3, kPortConvergence, &FillPortLink<kConvergenceBase>},
    {81, 13100, 3, kPortIma, &FillPortLink<kImaBase>},
    {82, 13200, 10, kPortAtm, &FillPortAtm},
    {83, 13300, 3, kPortWan, &FillPortWan},
};

// Every row names a statistic of its group (or of Throughput and Counts),
// every field one the getters hold, every part one the step knows.
constexpr bool CatalogueIsConsistent() {
  for (const CatalogueGroup& group : kCatalogue) {
    for (const Row& row : group.rows) {
      const int count = row.target == kOwn ? group.statCount : row.target == kThroughput ? 11 : 4;
      if (row.stat < 1 || row.stat > count) return false;
      for (const Src& src : row.parts) {
        if (src.source.origin == Origin::Interface && (src.second > 26 || src.first > 26)) return false;
      }
    }
  }
  return true;
}
static_assert(CatalogueIsConsistent(), "the vitals catalogue names only cells and fields that exist");

const CatalogueGroup* FindGroup(std::int16_t groupId) {
  for (const CatalogueGroup& group : kCatalogue) {
    if (group.groupId == groupId) return &group;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

VitalsCells::VitalsCells(core::Measurement& m)
    : groups_(m.GroupCount), stats_(m.MaxStatCount), directions_(m.MaxDirectionCount), rows_(m.StreamCount) {
  const auto seriesCount = static_cast<std::size_t>(groups_) * static_cast<std::size_t>(stats_) *
                     static_cast<std::size_t>(directions_) * static_cast<std::size_t>(rows_);
  series_.resize(seriesCount);
  for (std::int32_t g = 1; g <= groups_; ++g) {
    const core::MeasurementGroup& group = m.Groups.at(static_cast<std::size_t>(g - 1));
    groupStats_.push_back(group.StatCount);
    groupDirections_.push_back(group.DirectionCount);
    for (std::int32_t s = 1; s <= group.StatCount; ++s) {
      for (std::int32_t d = 1; d <= group.DirectionCount; ++d) {
        for (std::int32_t r = 1; r <= rows_; ++r) {
          const auto at = ((static_cast<std::size_t>(g - 1) * static_cast<std::size_t>(stats_) +
                            static_cast<std::size_t>(s - 1)) * static_cast<std::size_t>(directions_) +
                           static_cast<std::size_t>(d - 1)) * static_cast<std::size_t>(rows_) +
                          static_cast<std::size_t>(r - 1);
          series_[at] = m.Values.Series(d, s, r, g);
        }
      }
    }
  }
}

std::int16_t VitalsCells::Directions(std::int32_t g) const {
  if (g < 1 || g > groups_) throw DecodeError("no group " + std::to_string(g));
  return groupDirections_[static_cast<std::size_t>(g - 1)];
}

std::span<double> VitalsCells::Series(std::int32_t g, std::int32_t s, std::int32_t d, std::int32_t r) const {
  if (g < 1 || g > groups_ || s < 1 || s > groupStats_[static_cast<std::size_t>(g - 1)] || r < 1 || r > rows_) {
    throw DecodeError("no cell for group " + std::to_string(g) + ", statistic " + std::to_string(s) + ", row " +
                      std::to_string(r));
  }
  if (d < 1 || d > groupDirections_[static_cast<std::size_t>(g - 1)]) return {};
  const auto at = ((static_cast<std::size_t>(g - 1) * static_cast<std::size_t>(stats_) +
                    static_cast<std::size_t>(s - 1)) * static_cast<std::size_t>(directions_) +
                   static_cast<std::size_t>(d - 1)) * static_cast<std::size_t>(rows_) +
                  static_cast<std::size_t>(r - 1);
  return series_[at];
}

void VitalsCells::Set(std::int32_t g, std::int32_t s, std::int32_t d, std::int32_t r, std::int32_t n, double value) {
  const std::span<double> series = Series(g, s, d, r);
  if (series.empty()) return;  // a direction the group does not have
  if (n < 0 || static_cast<std::size_t>(n) >= series.size()) throw DecodeError("no sample " + std::to_string(n));
  series[static_cast<std::size_t>(n)] = value;
}

double VitalsCells::Get(std::int32_t g, std::int32_t s, std::int32_t d, std::int32_t r, std::int32_t n) const {
  const std::span<double> series = Series(g, s, d, r);
  if (series.empty()) return 0;
  if (n < 0 || static_cast<std::size_t>(n) >= series.size()) throw DecodeError("no sample " + std::to_string(n));
  return series[static_cast<std::size_t>(n)];
}

bool IsCatalogueGroup(std::int16_t groupId) { return FindGroup(groupId) != nullptr; }

core::MeasurementGroup MakeVitalsGroup(std::int16_t groupId, std::int32_t nameId, std::int16_t directions,
                                        const VitalsSettings& settings) {
  const CatalogueGroup* group = FindGroup(groupId);
  if (!group) throw DecodeError("no vitals group " + std::to_string(groupId));
  const bool alternative = group->alternative && group->alternative(settings);
  std::vector<StatDef> stats;
  for (std::int16_t k = 1; k <= group->statCount; ++k) {
    StatDef def{k, 0, group->firstStatId + k - 1};
    for (const Row& row : group->rows) {
      if (row.target != kOwn || row.stat != k) continue;
      def.unit = alternative && row.otherUnit != kSameUnit ? row.otherUnit : row.unit;
      def.glossaryId = row.glossaryId;
    }
    stats.push_back(def);
  }
  return MakeGroup(GroupDef{groupId, nameId, group->statCount, directions, stats});
}

void FillVitalsGroup(const GroupStep& step) {
  const CatalogueGroup* group = FindGroup(step.groupId);
  if (group) group->fill(step, group->rows);
}

}  // namespace decoders::lan
