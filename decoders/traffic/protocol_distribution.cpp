// Protocol distribution (section type 71): the protocols seen on a WAN line,
// per protocol layer. Each sample carries three protocol lists (network,
// transport, application); the import calls the decoder once per layer
// (modes 13, 14, 15) and each call builds one Protocols measurement from
// its layer's list, with the mode as its SubKind. Rows are protocols keyed
// by the logged (Kind, Id) and labelled by GetProtocolIdLabel; they come
// from the list of one sample under gMaxProtocols, with the pre-filter
// (Text2 "Protocols", Text3 the layer's name).
//
// Each sample is a SampleHeader (not used; samples follow one another
// directly), a 36-byte header (the three list counts at 8, 12 and 16, the
// tick count in milliseconds since the log's start at 28, the line rate in
// bit/s at 32), then the three lists of 48-byte entries: the Kind (the
// identifier kind in its low byte), the Id, then a 20-byte block for
// direction 2 and one for direction 1 (a 32-bit frame count, a double byte
// count, 8 bytes not used). A list whose count is 0 or less logs nothing.
#include "decoders/traffic/protocol_distribution.h"

#include <array>
#include <string>
#include <vector>

#include "core/logfile_container.h"
#include "decoders/decoder_frame.h"
#include "decoders/record_headers.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/channel_table.h"
#include "protocol_names/protocol_id_labels.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

constexpr std::uint64_t kHeaderSize = 36;
constexpr std::uint64_t kEntrySize = 48;
constexpr std::uint64_t kDirectionSize = 20;
constexpr std::size_t kLayers = 3;

constexpr std::int32_t kProtocolsTextId = 5201;
// The layer's name: UI text 9000 + mode ("Network", "Transport", "Application").
constexpr std::int32_t kLayerTextBase = 9000;

enum ThroughputStat : std::int16_t { kUtilisation = 1, kBitRate = 2, kFrameRate = 3, kFrameLength = 4 };
enum CountStat : std::int16_t { kBytes = 1, kFrames = 2 };
enum Group : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2 };

constexpr StatDef kThroughputStats[] = {
    {kUtilisation, 5, 9200}, {kBitRate, 6, 9203}, {kFrameRate, 7, 9208}, {kFrameLength, 10, 9212}};
constexpr StatDef kCountStats[] = {{kBytes, 1, 9202}, {kFrames, 2, 9207}};
constexpr GroupDef kThroughput = {1, 9101, 4, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 2, 2, kCountStats};

struct Direction {
  double frames = 0;  // a 32-bit counter
  double bytes = 0;   // a double total
};

// An entry's identity: Kind and Id, each as a whole 32-bit value.
std::int64_t ProtocolKey(std::int32_t kind, std::int32_t id) {
  const std::uint64_t high = static_cast<std::uint32_t>(kind);
  return static_cast<std::int64_t>(high << 32 | static_cast<std::uint32_t>(id));
}
std::int32_t KindOf(std::int64_t key) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(key) >> 32));
}
std::int32_t IdOf(std::int64_t key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key)); }

struct Entry {
  std::int32_t kind = 0;
  std::int32_t id = 0;
  std::array<Direction, 2> directions{};  // direction 1 first
  std::int64_t Key() const { return ProtocolKey(kind, id); }
};

// One sample as one layer sees it: its time, line rate and that layer's list.
struct LayerSample {
  std::int32_t ticks = 0;
  std::int32_t lineRate = 0;  // bit/s
  std::vector<Entry> entries;
};

Direction ReadDirection(platform::ByteCursor block) {
  Direction d;
  d.frames = ReadCounter32(block);
  d.bytes = block.F64();
  return d;
}

// The samples one after the other, each read from where the previous ended.
// Every list is bounded by the section before anything is sized from its
// count; only the layer's own list is kept, and a sample whose count is 0
// or less has an empty list.
class LayerSamples {
 public:
  LayerSamples(const DataBlock& block, std::size_t layer) : records_(block.records()), layer_(layer) {}

  void Rewind() { records_.Seek(0); }

  LayerSample Next() {
    ReadSampleHeader(records_);
    platform::ByteCursor header = records_.Take(kHeaderSize);
    header.Skip(8);
    std::array<std::int32_t, kLayers> counts{};
    for (std::int32_t& count : counts) count = header.I32();
    header.Skip(8);
    LayerSample sample;
    sample.ticks = header.I32();
    sample.lineRate = header.I32();
    for (std::size_t layer = 0; layer < kLayers; ++layer) {
      if (counts[layer] <= 0) continue;
      platform::ByteCursor list = TakeTable(records_, counts[layer], kEntrySize);
      if (layer != layer_) continue;
      sample.entries.reserve(static_cast<std::size_t>(counts[layer]));
      while (!list.AtEnd()) {
        platform::ByteCursor entry = list.Take(kEntrySize);
        Entry e;
        e.kind = entry.I32();
        e.id = entry.I32();
        e.directions[1] = ReadDirection(entry.Take(kDirectionSize));
        e.directions[0] = ReadDirection(entry.Take(kDirectionSize));
        sample.entries.push_back(e);
      }
    }
    return sample;
  }

 private:
  platform::ByteCursor records_;
  std::size_t layer_;
};

}  // namespace

bool DecodeProtocolDistribution(std::int16_t h, std::int16_t mode) {
  return RunDecoder([&] {
    const std::int32_t limit = gMaxProtocols;
    if (!LimitAllowsEntities(limit)) return false;
    if (mode < kNetworkLayer || mode > kApplicationLayer) throw DecodeError("layer " + std::to_string(mode));
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    const core::LogFileEntry& logfile = core::CurrentLogFile();
    const std::int32_t recordCount = SampleCountOf(block, kSampleHeaderSize + kHeaderSize);

    LayerSamples samples(block, static_cast<std::size_t>(mode - kNetworkLayer));
    const EntityLimit entityLimit{limit, kProtocolsTextId, true, kLayerTextBase + mode};
    const std::vector<std::int64_t> protocols =
        SelectRecordTable(entityLimit, recordCount, TablesOf(samples, config.StartTime, Tick::Millisecond));

    core::Measurement& m = BeginMeasurement(core::kCategoryProtocols, mode);
    m.SampleCount = recordCount;
    if (protocols.empty()) return false;

    std::vector<core::StreamEntry> rows;
    rows.reserve(protocols.size());
    for (const std::int64_t key : protocols) {
      core::StreamEntry row;
      row.Keys[0] = KindOf(key);
      row.Keys[1] = IdOf(key);
      row.Label = protocol_names::GetProtocolIdLabel(row.Keys[0], row.Keys[1]);
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    SetGroups(m, {MakeGroup(kThroughput), MakeGroup(kCounts)});
    SizeMeasurement(m, 4);

    // With a user line rate the logfile's rate replaces the one each sample logs.
    const bool userRate = logfile.UserRateApplied == -1;
    auto visit = [&](const auto& v) {
      const double lineRate = userRate ? static_cast<double>(config.LineRateLN) : v.record.lineRate;
      const double bytes = v.Store(kBytes, kCountsGroup, Total64(v.now, v.last, &Direction::bytes));
      const double frames = v.Store(kFrames, kCountsGroup, Counter32(v.now, v.last, &Direction::frames));
      AddToTotal(m.StreamTotals[v.row], bytes);
      const double bitRate = v.Store(kBitRate, kThroughputGroup, BitRate(bytes, v.interval));
      v.Store(kFrameRate, kThroughputGroup, PerSecond(frames, v.interval));
      v.Store(kUtilisation, kThroughputGroup, v.interval > 0 ? Utilisation(bitRate, lineRate) : 0);
      v.Store(kFrameLength, kThroughputGroup, frames > 0 ? bytes / frames : 0);
    };
    // Counters logged per interval are never differenced; otherwise every
    // sample, also one with an empty list, becomes the previous one.
    const bool differences = config.IntervalCounters == 0;
    ChannelSamplePass(m, samples, ChannelIndex(protocols), config.StartTime, Tick::Millisecond, visit,
                      [&](const LayerSample&) { return differences; });
    return true;
  });
}

}  // namespace decoders
