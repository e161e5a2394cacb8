// LAN vitals (section type 35): one record per logging interval with the
// cumulative counters of a LAN interface or of a multiport WAN/ATM line card,
// of its ports and of the protocol families seen on it. Each section gives
// two measurements, decoded by two independent calls:
//   category 0, "Vitals": one row; Throughput, Counts, the interface group of
//     the line type, its link group and (but for 4-Port OC3) the six protocol
//     groups;
//   category 12, "Multiport Vitals": one row per port of an 8-Port T1, 8-Port
//     E1 or 4-Port OC3 card; Throughput, Counts, the port line group and the
//     link groups of the port sub-records the section carries. Each port's
//     total is the bytes it carried, so the report ranks ports by traffic.
// The records and the counter getters are in lan_vitals_records.*, the
// statistic groups in lan_vitals_groups.*; this file builds the measurement,
// runs the sample loop and derives the rates of each sample.
#include "decoders/vitals/lan_vitals.h"

#include <QString>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "decoders/vitals/lan_vitals_groups.h"
#include "decoders/vitals/lan_vitals_records.h"

namespace decoders {
namespace {

using lan::VitalsSettings;

// Throughput (GroupId 1) and Counts (GroupId 2).
enum ThroughputStat : std::int16_t { kUtilisation = 1, kPeakUtilisation = 2, kBitRate = 3, kPeakBitRate = 4,
                                     kFrameRate = 6, kFrameLength = 8, kBroadcastPct = 9, kMulticastPct = 10,
                                     kLineStatus = 11 };
enum CountStat : std::int16_t { kBytes = 1, kFrames = 2, kBroadcasts = 3, kMulticasts = 4 };

constexpr StatDef kThroughputStats[] = {
    {kUtilisation, 5, 9200}, {kPeakUtilisation, 5, 9201}, {kBitRate, 6, 9203},     {kPeakBitRate, 6, 9204},
    {5, 0, 0},               {kFrameRate, 7, 9208},       {7, 7, 9209},            {kFrameLength, 10, 9212},
    {kBroadcastPct, 8, 9222}, {kMulticastPct, 8, 9223},   {kLineStatus, 9, 9213},
};
constexpr StatDef kCountStats[] = {
    {kBytes, 1, 9202}, {kFrames, 2, 9207}, {kBroadcasts, 2, 9214}, {kMulticasts, 2, 9215}};

// The groups of a single-interface measurement by line type.
enum class Link : std::uint8_t { None, WanOrAtm, Ethernet, TokenRing };
struct LineTypeGroups {
  std::int16_t lineType;
  std::int16_t interfaceGroup;  // 0: none
  std::int32_t interfaceName;
  Link link;
  bool lineStatus;  // whether Throughput's "Line Status" is shown
};
constexpr LineTypeGroups kLineTypes[] = {
    {1, 12, 5100, Link::WanOrAtm, true},     // DS3
    {2, 13, 5101, Link::WanOrAtm, true},     // E3
    {3, 10, 5102, Link::WanOrAtm, true},     // T1
    {4, 11, 5103, Link::WanOrAtm, true},     // E1
    {5, 0, 0, Link::WanOrAtm, true},
    {7, 14, 5106, Link::WanOrAtm, true},     // OC3
    {9, 16, 5108, Link::WanOrAtm, true},     // UTP
    {10, 20, 9111, Link::Ethernet, false},   // Ethernet PreFilter
    {11, 20, 9111, Link::Ethernet, false},
    {13, 22, 9112, Link::TokenRing, false},  // Token Ring PreFilter
    {15, 24, 5114, Link::None, false},       // FDDI
    {18, 0, 0, Link::WanOrAtm, true},
    {19, 17, 5118, Link::WanOrAtm, true},    // OC12
    {21, 15, 5120, Link::WanOrAtm, true},    // STM-1e
    {22, 0, 0, Link::WanOrAtm, true},
    {24, 10, 5123, Link::WanOrAtm, true},    // 8-Port T1
    {25, 11, 5124, Link::WanOrAtm, true},    // 8-Port E1
    {26, 14, 5125, Link::WanOrAtm, false},   // 4-Port OC3
};

struct GroupName {
  std::int16_t groupId;
  std::int32_t nameId;
};
constexpr GroupName kEthernetGroup = {21, 5109};
constexpr GroupName kTokenRingGroup = {23, 5112};
constexpr GroupName kWanGroup = {25, 9107};
constexpr GroupName kAtmGroup = {26, 9106};
constexpr GroupName kProtocolGroups[] = {{30, 9113}, {31, 9114}, {32, 9115}, {33, 9116}, {34, 9117}, {35, 9118}};

// The line cards of a multiport measurement: ports and port line group.
struct MultiportLine {
  std::int16_t lineType;
  std::int16_t ports;
  GroupName lineGroup;
};
constexpr MultiportLine kMultiportLines[] = {
    {lan::kLineType8PortT1, 8, {10, 5102}},
    {lan::kLineType8PortE1, 8, {11, 5103}},
    {lan::kLineType4PortOC3, 4, {14, 5106}},
};

// The multiport link groups, present when some port carries their family.
struct PortLinkGroup {
  GroupName group;
  std::int16_t base;
};
constexpr PortLinkGroup kPortLinkGroups[] = {
    {{80, 9135}, lan::kConvergenceBase},
    {{81, 9136}, lan::kImaBase},
    {{82, 9106}, lan::kAtmBase},
    {{83, 9107}, lan::kWanBase},
};

template <typename T, std::size_t N>
const T* FindLine(const T (&table)[N], std::int16_t lineType) {
  for (const T& row : table) {
    if (row.lineType == lineType) return &row;
  }
  return nullptr;
}

core::MeasurementGroup Throughput(std::int16_t sides, bool lineStatus) {
  std::array<StatDef, std::size(kThroughputStats)> stats;
  std::copy(std::begin(kThroughputStats), std::end(kThroughputStats), stats.begin());
  if (!lineStatus) stats[kLineStatus - 1].unit = 0;
  return MakeGroup(GroupDef{1, 9101, 11, sides, stats});
}

core::MeasurementGroup Counts(std::int16_t sides) { return MakeGroup(GroupDef{2, 9102, 4, sides, kCountStats}); }

std::vector<core::MeasurementGroup> SingleInterfaceGroups(const VitalsSettings& settings, std::int16_t sides) {
  const LineTypeGroups* line = FindLine(kLineTypes, settings.lineType);
  std::vector<core::MeasurementGroup> groups = {Throughput(sides, line && line->lineStatus), Counts(sides)};
  if (line && line->interfaceGroup != 0) {
    groups.push_back(lan::MakeVitalsGroup(line->interfaceGroup, line->interfaceName, sides, settings));
  }
  const Link link = line ? line->link : Link::None;
  const GroupName* linkGroup = nullptr;
  switch (link) {
    case Link::WanOrAtm: linkGroup = settings.linkProtocol == lan::kLinkProtocolAtm ? &kAtmGroup : &kWanGroup; break;
    case Link::Ethernet: linkGroup = &kEthernetGroup; break;
    case Link::TokenRing: linkGroup = &kTokenRingGroup; break;
    case Link::None: break;
  }
  if (linkGroup) groups.push_back(lan::MakeVitalsGroup(linkGroup->groupId, linkGroup->nameId, sides, settings));
  if (settings.lineType != lan::kLineType4PortOC3) {
    for (const GroupName& protocol : kProtocolGroups) {
      groups.push_back(lan::MakeVitalsGroup(protocol.groupId, protocol.nameId, 1, settings));
    }
  }
  return groups;
}

std::vector<core::MeasurementGroup> MultiportGroups(const VitalsSettings& settings, const MultiportLine& line,
                                                     const lan::VitalsSection& section, std::int16_t sides) {
  std::vector<core::MeasurementGroup> groups = {Throughput(sides, FindLine(kLineTypes, line.lineType)->lineStatus),
                                                 Counts(sides)};
  groups.push_back(lan::MakeVitalsGroup(line.lineGroup.groupId, line.lineGroup.nameId, sides, settings));
  for (const PortLinkGroup& link : kPortLinkGroups) {
    if (section.AnyPortPresent(link.base)) {
      groups.push_back(lan::MakeVitalsGroup(link.group.groupId, link.group.nameId, sides, settings));
    }
  }
  return groups;
}

// After the groups of sample n: the rates, utilisations, frame length and
// broadcast and multicast percentages of every row, from the byte, frame and
// peak cells the groups wrote. Every row uses the logfile's line rates; a
// peak without a value gives a peak utilisation without one.
void DeriveRates(lan::VitalsCells& cells, std::int32_t n, double interval, std::int32_t rows,
                 const core::LogFileEntry& logfile) {
  const auto throughput = lan::kThroughputIndex;
  const auto counts = lan::kCountsIndex;
  for (std::int32_t d = 1; d <= cells.Directions(throughput); ++d) {
    const auto lineRate = static_cast<double>(d == 1 ? logfile.LineRate1 : logfile.LineRate2);
    for (std::int32_t r = 1; r <= rows; ++r) {
      auto set = [&](std::int32_t s, double v) { cells.Set(throughput, s, d, r, n, v); };
      const double bytes = cells.Get(counts, kBytes, d, r, n);
      const double frames = cells.Get(counts, kFrames, d, r, n);
      if (interval > 0) {
        const double bitRate = bytes * 8 / interval;
        set(kBitRate, bitRate);
        set(kFrameRate, frames / interval);
        const double peak = cells.Get(throughput, kPeakBitRate, d, r, n);
        set(kUtilisation, lineRate > 0 ? bitRate / lineRate * 100 : 0);
        set(kPeakUtilisation, peak == core::kNoValue ? core::kNoValue : lineRate > 0 ? peak / lineRate * 100 : 0);
      } else {
        for (const std::int32_t s : {kBitRate, kFrameRate, kUtilisation}) set(s, 0);
        const bool peakLogged = cells.Get(throughput, kPeakBitRate, d, r, n) != core::kNoValue;
        set(kPeakUtilisation, peakLogged ? 0 : core::kNoValue);
      }
      const bool anyFrames = frames > 0;
      set(kFrameLength, anyFrames ? bytes / frames : 0);
      set(kBroadcastPct, anyFrames ? cells.Get(counts, kBroadcasts, d, r, n) / frames * 100 : 0);
      set(kMulticastPct, anyFrames ? cells.Get(counts, kMulticasts, d, r, n) / frames * 100 : 0);
    }
  }
}

// A port's total, by which the report ranks the ports: the bytes it carried
// in both directions over the measurement.
void AddPortBytes(core::Measurement& m, const lan::VitalsCells& cells, std::int32_t n) {
  for (std::int32_t r = 1; r <= m.StreamCount; ++r) {
    double& total = m.StreamTotals[static_cast<std::size_t>(r - 1)];
    for (std::int32_t d = 1; d <= cells.Directions(lan::kCountsIndex); ++d) {
      total += cells.Get(lan::kCountsIndex, kBytes, d, r, n);
    }
  }
}

}  // namespace

std::int16_t VitalsSideCount(std::int16_t lineType, const core::LogFileEntry& logfile) {
  switch (lineType) {
    case 10:
    case 11:
    case 13:
    case 15: return 1;
    default: return logfile.DirectionCount;
  }
}

bool DecodeVitals(std::int16_t h, std::int16_t category) {
  return RunDecoder([&] { return DecodeVitals(gLogConfig, core::LogfileBytes(), h, category); });
}

bool DecodeVitals(core::LogfileConfig& config, std::span<const std::uint8_t> file, std::int16_t h,
                  std::int16_t category) {
  return RunDecoder([&] {
    const bool multiport = category == core::kCategoryMultiportVitals;
    if (!multiport && category != core::kCategoryVitals) {
      throw DecodeError("no vitals category " + std::to_string(category));
    }
    const DataBlock block = DataBlock::Open(config, file, h);
    core::LogFileEntry& logfile = core::CurrentLogFile();

    // Which sub-records the section carries; an OC12 logfile may become a
    // 4-Port OC3 one here.
    lan::VitalsSection section = lan::VitalsSection::Scan(block, config, logfile);
    if (multiport && !section.HasPortData()) return false;
    const std::optional<lan::VitalsConfig> vitalsConfig =
        lan::ReadVitalsConfig(config, file, block.Instance(), section.FirstRecordFormat());
    if (!vitalsConfig) return false;

    VitalsSettings settings;
    settings.lineType =
        logfile.InterfaceType == lan::kLineType4PortOC3 ? lan::kLineType4PortOC3 : vitalsConfig->LineType;
    settings.linkProtocol = vitalsConfig->LinkProtocol;
    settings.logfileLinkProtocol = logfile.LinkProtocol;
    settings.softwareVersion = config.SoftwareVersion;
    section.SetLineType(settings.lineType);
    // Only the multiport line cards have ports to give rows.
    const MultiportLine* card = multiport ? FindLine(kMultiportLines, settings.lineType) : nullptr;
    if (multiport && !card) return false;
    block.CheckRecordCount(lan::kMinimumRecordSize);

    core::Measurement& m = BeginMeasurement(category);
    m.SampleCount = block.RecordCount();
    const std::int16_t sides = VitalsSideCount(settings.lineType, logfile);
    if (card) {
      m.StreamCount = card->ports;
      for (std::int32_t r = 1; r <= card->ports; ++r) {
        core::StreamEntry row;
        row.Keys[0] = r - 1;
        row.Label = QStringLiteral("Port %1").arg(r);
        m.Streams.push_back(row);
      }
      SetGroups(m, MultiportGroups(settings, *card, section, sides));
    } else {
      m.StreamCount = 1;
      SetGroups(m, SingleInterfaceGroups(settings, sides));
    }
    SizeMeasurement(m, 8);
    if (card) m.StreamTotals.assign(static_cast<std::size_t>(m.StreamCount), 0.0);
    lan::VitalsCells cells(m);

    // Port loop: port 0 (the sums) into row 1, or port p into row p.
    const std::int16_t firstPort = card ? 1 : 0;
    const std::int16_t lastPort = card ? card->ports : 0;
    RecordWalk records(block);
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      const auto at = static_cast<std::size_t>(n);
      ShowRecordProgress(n, m.SampleCount);
      const Record record = records.Next();
      m.SampleTimes[at] = section.ReadRecord(record);
      SetInterval(m.SampleTimes, n);
      const double interval = m.SampleTimes[at].Interval;

      for (gCurrentGroup = 1; gCurrentGroup <= m.GroupCount; ++gCurrentGroup) {
        const std::int16_t groupId = m.Groups[static_cast<std::size_t>(gCurrentGroup - 1)].GroupId;
        for (std::int16_t p = firstPort; p <= lastPort; ++p) {
          lan::FillVitalsGroup({section, cells, settings, n, interval, gCurrentGroup, groupId, p, card ? p : 1});
        }
      }
      DeriveRates(cells, n, interval, m.StreamCount, logfile);
      if (card) AddPortBytes(m, cells, n);
    }
    return true;
  });
}

}  // namespace decoders
