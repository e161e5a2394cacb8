// ATM channel statistics (section types 88 and 89, decoded alike): one
// Channels measurement per block with one row per VPI.VCI channel, keyed
// VPI x 100000 + VCI and labelled "VPi.VCi 5.32" (or by the channel
// profile); groups "Throughput", "Counts" and "ATM". Rows are limited by
// gMaxChannels (the table of one record, with the pre-filter).
//
// Each record is one sample: a 16-byte header (tick count in units of
// 1.024 ms since the log's start at 0, table kind at 8, channel count at
// 12), then the channel table. Table kind 1 holds 60-byte entries: the
// channel's 4-byte cell header, then a 28-byte block per direction
// (counters of bytes, HEC-errored cells, CLP-marked cells and one unused,
// the interval's peak rate in kbit/s and an unused word, two unused 16-bit
// values). Table kind 0 holds wide entries of 92 bytes (logging software up
// to version 21) or 100 bytes: the cell header and a 44- or 48-byte block
// per direction (eight 32-bit words of which the first four are the
// counters, the peak pair at 32, two 16-bit values at 40). Up to version 20
// a record with channels occupies a fixed table area of 94208 bytes; from
// version 21 the next record follows the table.
#include "decoders/traffic/atm_channels.h"

#include <array>
#include <string>
#include <vector>

#include "core/logfile_container.h"
#include "core/text_lookup.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/channel_table.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

constexpr std::int16_t kSubKind = 3;
constexpr std::uint64_t kHeaderSize = 16;
constexpr std::uint64_t kFixedTableArea = 94208;
constexpr std::int16_t kLastFixedAreaVersion = 20;
constexpr std::int16_t kLastNarrowWideVersion = 21;

enum TableKind : std::int32_t { kWide = 0, kNarrow = 1 };

// Where each form keeps a direction block and its fields.
struct EntryForm {
  std::uint64_t size;
  std::uint64_t directionSize;
  std::uint64_t pairOffset;  // the peak rate and its companion word
};
constexpr EntryForm kNarrowForm = {60, 28, 16};
constexpr EntryForm kWideForm = {92, 44, 32};
constexpr EntryForm kWiderForm = {100, 48, 32};

constexpr std::int32_t kVpiVciTextId = 9110;
constexpr std::int32_t kDotTextId = 202;

enum ThroughputStat : std::int16_t {
  kUtilisation = 1, kPeakUtilisation = 2, kBitRate = 3, kPeakBitRate = 4, kCellRate = 9
};
enum CountStat : std::int16_t { kBytes = 1, kCells = 3 };
enum AtmStat : std::int16_t { kHecErrors = 1, kClpSet = 2 };
// The groups' places in the cube.
enum Group : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2, kAtmGroup = 3 };

constexpr StatDef kThroughputStats[] = {
    {kUtilisation, 5, 9200}, {kPeakUtilisation, 5, 9201}, {kBitRate, 6, 9203},
    {kPeakBitRate, 6, 9204}, {kCellRate, 7, 9221},
};
constexpr StatDef kCountStats[] = {{kBytes, 1, 9202}, {kCells, 2, 9220}};
constexpr StatDef kAtmStats[] = {{kHecErrors, 2, 18400}, {kClpSet, 2, 18401}};
constexpr GroupDef kThroughput = {1, 9101, 9, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 3, 2, kCountStats};
constexpr GroupDef kAtm = {4, 9106, 2, 2, kAtmStats};

struct Direction {
  double bytes = 0;      // counter 0
  double hecErrors = 0;  // counter 1
  double clpSet = 0;     // counter 2
  double peakKbps = 0;
};

struct Entry {
  std::uint32_t header = 0;  // the 4 cell-header bytes, first byte lowest
  std::array<Direction, 2> directions{};
  std::int64_t Key() const { return header; }
};

struct AtmRecord {
  std::int32_t ticks = 0;
  std::vector<Entry> entries;
};

// The records one after the other, each read in full (the next one's
// position follows from what this one holds).
class AtmRecords {
 public:
  AtmRecords(const DataBlock& block, std::int16_t softwareVersion)
      : records_(block.records()), version_(softwareVersion) {}

  void Rewind() { records_.Seek(0); }

  AtmRecord Next() {
    platform::ByteCursor header = records_.Take(kHeaderSize);
    AtmRecord record;
    record.ticks = header.I32();
    header.Skip(4);
    const std::int32_t kind = header.I32();
    const std::int32_t count = header.I32();
    if (count <= 0) return record;
    const EntryForm* form = FormOf(kind);
    if (!form) throw DecodeError("ATM channel table of kind " + std::to_string(kind));
    platform::ByteCursor table;
    if (version_ <= kLastFixedAreaVersion) {
      platform::ByteCursor area = records_.Take(kFixedTableArea);
      table = TakeTable(area, count, form->size);
    } else {
      table = TakeTable(records_, count, form->size);
    }
    // The bytes are there, so the count is bounded by the section.
    record.entries.reserve(static_cast<std::size_t>(count));
    while (!table.AtEnd()) record.entries.push_back(ReadEntry(table.Take(form->size), *form));
    return record;
  }

 private:
  const EntryForm* FormOf(std::int32_t kind) const {
    if (kind == kNarrow) return &kNarrowForm;
    if (kind == kWide) return version_ <= kLastNarrowWideVersion ? &kWideForm : &kWiderForm;
    return nullptr;
  }

  static Entry ReadEntry(platform::ByteCursor entry, const EntryForm& form) {
    Entry e;
    e.header = entry.U32();
    for (Direction& d : e.directions) {
      platform::ByteCursor block = entry.Take(form.directionSize);
      d.bytes = block.U32();
      d.hecErrors = block.U32();
      d.clpSet = block.U32();
      d.peakKbps = block.U32At(form.pairOffset);
    }
    return e;
  }

  platform::ByteCursor records_;
  std::int16_t version_;
};

QString VpiVciText(const VpiVci& channel) {
  return QString::number(channel.vpi) + GetUIString(kDotTextId) + QString::number(channel.vci);
}

}  // namespace

VpiVci VpiVciFromHeader(std::uint32_t header, std::int16_t interfaceType, std::uint8_t uniNni) {
  const std::int64_t b0 = header & 0xFF;
  const std::int64_t b1 = header >> 8 & 0xFF;
  const std::int64_t b2 = header >> 16 & 0xFF;
  const std::int64_t b3 = header >> 24 & 0xFF;
  const bool uni = uniNni == 0;
  VpiVci channel;
  if (interfaceType == 3 || interfaceType == 4) {
    channel.vci = b0 + 256 * b1;
    channel.vpi = uni ? b2 : b2 + 256 * b3;
  } else {
    // The standard cell header: GFC (UNI) or the VPI's top bits, VPI, VCI, PT and CLP.
    channel.vci = (b1 % 16) * 4096 + b2 * 16 + b3 / 16;
    channel.vpi = uni ? (b0 % 16) * 16 + b1 / 16 : b0 * 16 + b1 / 16;
  }
  return channel;
}

bool DecodeATMChannels(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const std::int32_t limit = gMaxChannels;
    if (!LimitAllowsEntities(limit)) return false;
    const core::LogfileConfig& config = gLogConfig;
    const core::LogFileEntry& logfile = core::CurrentLogFile();
    const std::int32_t recordCount = SampleCountOf(block, kHeaderSize);

    AtmRecords records(block, config.SoftwareVersion);
    const std::vector<std::int64_t> channels =
        SelectChannelTable(limit, recordCount, TablesOf(records, config.StartTime, Tick::Atm));

    core::Measurement& m = BeginMeasurement(core::kCategoryChannels, kSubKind);
    m.SampleCount = recordCount;
    if (channels.empty()) return false;

    const bool hasProfile = logfile.ChannelProfile >= 0;
    std::vector<core::StreamEntry> rows;
    std::vector<ChannelRateRule> rules;
    rows.reserve(channels.size());
    rules.reserve(channels.size());
    for (const std::int64_t header : channels) {
      const VpiVci channel =
          VpiVciFromHeader(static_cast<std::uint32_t>(header), config.InterfaceType, config.UniNni);
      rules.push_back(ChannelRateRule::Find(logfile.ChannelProfile, ChannelType::VpiVci,
                                            static_cast<std::int32_t>(channel.vpi),
                                            static_cast<std::int32_t>(channel.vci)));
      core::StreamEntry row;
      // NNI keys of interface types 3 and 4 can leave 32 bits: the key word
      // keeps the low 32 bits, the label the whole channel.
      row.Keys[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(channel.Key()));
      row.Label = rules.back().Label(ChannelLabel(kVpiVciTextId, VpiVciText(channel)));
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    core::MeasurementGroup throughput = MakeGroup(kThroughput);
    DefineChannelUtilisation(throughput, hasProfile);
    SetGroups(m, {std::move(throughput), MakeGroup(kCounts), MakeGroup(kAtm)});
    SizeMeasurement(m, 4);

    // The logfile's line rates are in cells per second.
    const std::array<double, 2> lineRates = {static_cast<double>(logfile.LineRate1) * 424.0,
                                             static_cast<double>(logfile.LineRate2) * 424.0};
    auto visit = [&](const auto& v) {
      const double peak = v.Store(kPeakBitRate, kThroughputGroup, v.now.peakKbps * 1000.0);
      const double bytes = v.Store(kBytes, kCountsGroup, Counter32(v.now, v.last, &Direction::bytes));
      const double cells = v.Store(kCells, kCountsGroup, bytes / 53);
      v.Store(kHecErrors, kAtmGroup, Counter32(v.now, v.last, &Direction::hecErrors));
      v.Store(kClpSet, kAtmGroup, Counter32(v.now, v.last, &Direction::clpSet));

      AddToTotal(m.StreamTotals[v.row], bytes);
      v.Store(kCellRate, kThroughputGroup, PerSecond(cells, v.interval));
      const double lineRate = lineRates[static_cast<std::size_t>(v.direction - 1)];
      StoreChannelThroughput(v, ChannelThroughput(bytes, peak, v.interval, lineRate, &rules[v.row]), true);
    };
    ChannelSamplePass(m, records, ChannelIndex(channels), config.StartTime, Tick::Atm, visit,
                      [](const AtmRecord&) { return true; });
    return true;
  });
}

}  // namespace decoders
