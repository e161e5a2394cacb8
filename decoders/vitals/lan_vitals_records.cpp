#include "decoders/vitals/lan_vitals_records.h"

#include <string>

#include "decoders/counters.h"
#include "decoders/record_headers.h"

namespace decoders::lan {
namespace {

using platform::ByteCursor;

// Record offsets.
constexpr std::uint64_t kLeadSubtypeOffset = 18;  // Subtype of the lead SubRecordHeader at 12
constexpr std::uint64_t kFormatOffset = 20;
constexpr std::uint64_t kTimeOffset = 28;  // seconds, then nanoseconds (formats 3 and 4)
constexpr std::uint64_t kShortBlockOffset = 152;
constexpr std::uint64_t kLongBlockOffset = 184;
constexpr std::uint64_t kFirstSubRecordOffset = 116;
// Sub-record offsets.
constexpr std::uint64_t kSubRecordTimeOffset = 16;
constexpr std::uint64_t kSubRecordBlockOffset = 172;
constexpr std::uint64_t kBodyOffset = 32;

constexpr std::int16_t kFormatShort = 3;
constexpr std::int16_t kFormatLong = 4;
constexpr std::int16_t kFormatSubRecords = 8;

// Where the tables of an interface block lie. Counter f of table t is at
// (t - firstTable) x counterStride + 8 f, high word first; gauges and
// absolute values at their area + (t - firstTable) x stride + 4 f.
struct InterfaceLayoutDef {
  std::uint64_t size;
  std::int32_t firstTable;
  std::int32_t lastTable;
  std::int32_t fields;
  std::uint64_t counterStride;
  bool hasGauges;
  std::uint64_t gaugeAt;
  std::uint64_t absoluteAt;
  std::uint64_t valueStride;  // of the gauge and absolute areas

  bool Holds(std::int32_t table, std::int32_t field) const {
    return table >= firstTable && table <= lastTable && field >= 0 && field < fields;
  }
  std::uint64_t Table(std::int32_t table) const { return static_cast<std::uint64_t>(table - firstTable); }
  double Counter(const ByteCursor& block, std::int32_t table, std::int32_t field) const {
    const std::uint64_t at = Table(table) * counterStride + 8 * static_cast<std::uint64_t>(field);
    const std::uint64_t high = block.U32At(at);
    const std::uint64_t low = block.U32At(at + 4);
    return static_cast<double>(high << 32 | low);
  }
  double Gauge(const ByteCursor& block, std::int32_t table, std::int32_t field) const {
    const std::uint64_t at = gaugeAt + Table(table) * valueStride + 4 * static_cast<std::uint64_t>(field);
    return static_cast<std::int32_t>(block.U32At(at)) / 10.0;
  }
  double Absolute(const ByteCursor& block, std::int32_t table, std::int32_t field) const {
    const std::uint64_t at = absoluteAt + Table(table) * valueStride + 4 * static_cast<std::uint64_t>(field);
    return block.U32At(at);
  }
};

constexpr InterfaceLayoutDef kShortLayout = {3360, 1, 7, 20, 160, false, 0, 2240, 80};
constexpr InterfaceLayoutDef kLongLayout = {5184, 0, 7, 27, 216, true, 1728, 3456, 108};
// Every table and field the statistic groups may ask for.
constexpr std::int32_t kLastTable = 7;
constexpr std::int32_t kFieldsPerTable = 27;

const InterfaceLayoutDef* DefOf(InterfaceLayout layout) {
  switch (layout) {
    case InterfaceLayout::Short3360: return &kShortLayout;
    case InterfaceLayout::Long5184: return &kLongLayout;
    case InterfaceLayout::None: break;
  }
  return nullptr;
}

// The lists of a body: 64-bit counters (low word first) from offset 0,
// 32-bit gauges in tenths and 32-bit absolute values at their offsets.
struct BodyLayout {
  BodyKind kind;
  std::uint64_t size;
  std::int32_t counters;
  std::uint64_t gaugeAt;
  std::int32_t gauges;
  std::uint64_t absoluteAt;
  std::int32_t absolutes;
};

constexpr BodyLayout kBodyLayouts[] = {
    {BodyKind::Line24, 360, 15, 120, 15, 0, 0},        // 8-Port T1 line
    {BodyKind::Line25, 264, 11, 88, 11, 0, 0},         // 8-Port E1 line
    {BodyKind::Line26, 360, 15, 120, 15, 0, 0},        // 4-Port OC3 line
    {BodyKind::Convergence, 144, 6, 0, 0, 96, 6},      // convergence sub-layer
    {BodyKind::Ima, 144, 6, 0, 0, 0, 0},               // IMA
    {BodyKind::Atm2425, 408, 17, 0, 0, 272, 17},       // ATM of 8-Port T1 and E1
    {BodyKind::Atm26, 504, 21, 0, 0, 336, 21},         // ATM of 4-Port OC3
    {BodyKind::Wan, 336, 14, 0, 0, 0, 0},              // WAN
    {BodyKind::SubRecord33, 240, 10, 0, 0, 160, 10},  // sub-record 33
};

constexpr bool BodyListsFit() {
  for (const BodyLayout& b : kBodyLayouts) {
    const auto counters = 8 * static_cast<std::uint64_t>(b.counters);
    const auto gauges = b.gaugeAt + 4 * static_cast<std::uint64_t>(b.gauges);
    const auto absolutes = b.absoluteAt + 4 * static_cast<std::uint64_t>(b.absolutes);
    if (counters > b.size || gauges > b.size || absolutes > b.size) return false;
    if (b.gauges > 0 && b.gaugeAt < counters) return false;
    if (b.absolutes > 0 && b.absoluteAt < counters) return false;
  }
  return true;
}
static_assert(BodyListsFit(), "every list of a body lies inside it");

const BodyLayout& LayoutOf(BodyKind kind) {
  for (const BodyLayout& b : kBodyLayouts) {
    if (b.kind == kind) return b;
  }
  throw DecodeError("a body without a layout");
}

// A sub-record of a format-8 record: its id and all its bytes.
struct VitalsSubRecord {
  std::uint16_t id = 0;
  ByteCursor bytes;
};

// Steps the sub-records of a format-8 record from offset 116 to the
// record's end. A sub-record whose length is below its header's size (0
// included) or runs past the record, or a gap too short for a header, ends
// the record's walk: the walk always moves forward and never leaves the
// record.
class SubRecordSteps {
 public:
  explicit SubRecordSteps(const ByteCursor& record) : record_(record.Window(0, record.size())) {}

  std::optional<VitalsSubRecord> Next() {
    if (next_ >= record_.size() || record_.size() - next_ < kSubRecordHeaderSize) return std::nullopt;
    ByteCursor header = record_.Window(next_, kSubRecordHeaderSize);
    const std::int64_t bytes = std::int64_t{header.I32()} * 4;
    header.Skip(2);  // tag
    const std::uint16_t id = header.U16();
    if (bytes < static_cast<std::int64_t>(kSubRecordHeaderSize) ||
        static_cast<std::uint64_t>(bytes) > record_.size() - next_) {
      next_ = record_.size();
      return std::nullopt;
    }
    VitalsSubRecord sub{id, record_.Window(next_, static_cast<std::uint64_t>(bytes))};
    next_ += static_cast<std::uint64_t>(bytes);
    return sub;
  }

 private:
  ByteCursor record_;
  std::uint64_t next_ = kFirstSubRecordOffset;
};

// size bytes at offset of a sub-record; nullopt when the sub-record is too
// short to hold them.
std::optional<ByteCursor> Part(const VitalsSubRecord& sub, std::uint64_t offset, std::uint64_t size) {
  if (offset > sub.bytes.size() || size > sub.bytes.size() - offset) return std::nullopt;
  return sub.bytes.Window(offset, size);
}

core::SampleTime ReadTime(const ByteCursor& bytes, std::uint64_t offset) {
  ByteCursor at = bytes.Window(offset, 8);
  core::SampleTime time;
  time.Seconds = at.I32();
  time.Nanoseconds = at.I32();
  return time;
}

struct RecordLead {
  std::uint16_t subtype;
  std::int16_t format;
};

RecordLead ReadLead(const Record& record) {
  ByteCursor at = record.bytes.Window(kLeadSubtypeOffset, 4);
  RecordLead lead{};
  lead.subtype = at.U16();
  lead.format = at.I16();
  return lead;
}

// The body family of a baseId (1-8, 9-16, 17-24, 25-32, 34-41).
enum class BaseFamily : std::uint8_t { None, Line, Convergence, Ima, Atm, SubRecord33, Wan };

BaseFamily FamilyOfId(std::int32_t id) {
  if (id >= kLineBase && id < kConvergenceBase) return BaseFamily::Line;
  if (id >= kConvergenceBase && id < kImaBase) return BaseFamily::Convergence;
  if (id >= kImaBase && id < kAtmBase) return BaseFamily::Ima;
  if (id >= kAtmBase && id < kSubRecord33) return BaseFamily::Atm;
  if (id == kSubRecord33) return BaseFamily::SubRecord33;
  if (id >= kWanBase && id <= kLastSubRecordId) return BaseFamily::Wan;
  return BaseFamily::None;
}

std::int32_t BaseOf(BaseFamily family) {
  switch (family) {
    case BaseFamily::Line: return kLineBase;
    case BaseFamily::Convergence: return kConvergenceBase;
    case BaseFamily::Ima: return kImaBase;
    case BaseFamily::Atm: return kAtmBase;
    case BaseFamily::SubRecord33: return kSubRecord33;
    case BaseFamily::Wan: return kWanBase;
    case BaseFamily::None: break;
  }
  return 0;
}

// The layout a family's body has for a line (or interface) type; None when
// bodies of that family are not taken for it.
BodyKind KindFor(BaseFamily family, std::int16_t type) {
  switch (family) {
    case BaseFamily::Line:
      if (type == kLineType8PortT1) return BodyKind::Line24;
      if (type == kLineType8PortE1) return BodyKind::Line25;
      if (type == kLineType4PortOC3) return BodyKind::Line26;
      return BodyKind::None;
    case BaseFamily::Atm:
      if (type == kLineType8PortT1 || type == kLineType8PortE1) return BodyKind::Atm2425;
      if (type == kLineType4PortOC3) return BodyKind::Atm26;
      return BodyKind::None;
    case BaseFamily::Convergence: return BodyKind::Convergence;
    case BaseFamily::Ima: return BodyKind::Ima;
    case BaseFamily::Wan: return BodyKind::Wan;
    case BaseFamily::SubRecord33: return BodyKind::SubRecord33;
    case BaseFamily::None: break;
  }
  return BodyKind::None;
}

// The slot of a port family in the port stores.
std::size_t SlotOf(BaseFamily family) {
  switch (family) {
    case BaseFamily::Line: return 0;
    case BaseFamily::Convergence: return 1;
    case BaseFamily::Ima: return 2;
    case BaseFamily::Atm: return 3;
    case BaseFamily::Wan: return 4;
    case BaseFamily::SubRecord33:
    case BaseFamily::None: break;
  }
  throw DecodeError("not a port family");
}

double BodyCounter(const Body& body, BodyKind expected, std::int32_t field) {
  if (body.kind != expected) return 0;  // nothing taken, or taken in another layout
  return static_cast<double>(body.bytes.U64At(8 * static_cast<std::uint64_t>(field)));
}
double BodyGauge(const Body& body, BodyKind expected, std::int32_t field) {
  if (body.kind != expected) return 0;
  const std::uint64_t at = LayoutOf(expected).gaugeAt + 4 * static_cast<std::uint64_t>(field);
  return static_cast<std::int32_t>(body.bytes.U32At(at)) / 10.0;
}
double BodyAbsolute(const Body& body, BodyKind expected, std::int32_t field) {
  if (body.kind != expected) return 0;
  return body.bytes.U32At(LayoutOf(expected).absoluteAt + 4 * static_cast<std::uint64_t>(field));
}

void CheckField(std::int32_t field, std::int32_t count, std::int32_t baseId) {
  if (field < 0 || field >= count) {
    throw DecodeError("field " + std::to_string(field) + " beyond the list of sub-record " + std::to_string(baseId));
  }
}

}  // namespace

std::int16_t PortOfSubRecord(std::uint32_t id) {
  if (id > kLastSubRecordId) return 0;
  const BaseFamily family = FamilyOfId(static_cast<std::int32_t>(id));
  if (family == BaseFamily::None || family == BaseFamily::SubRecord33) return 0;
  return static_cast<std::int16_t>(static_cast<std::int32_t>(id) - BaseOf(family) + 1);
}

std::optional<VitalsConfig> ReadVitalsConfig(const core::LogfileConfig& config, std::span<const std::uint8_t> file,
                                             std::uint16_t instance, std::int16_t recordFormat) {
  constexpr std::int32_t kConfigType = 47;
  const std::int32_t k = core::FindLogSection(config, 1, kConfigType, instance);
  if (k == 0) return std::nullopt;
  gSectionOffset = config.Sections.at(static_cast<std::size_t>(k - 1)).Offset;
  gReadPosition = core::FindConfigObject(config, file, k, "LanVitalsConfig");
  if (gReadPosition <= 0) return std::nullopt;
  if (recordFormat != kFormatShort && recordFormat != kFormatLong && recordFormat != kFormatSubRecords) {
    return std::nullopt;
  }
  const ByteCursor section = core::SectionBytes(config, file, k);
  const auto at = static_cast<std::uint64_t>(gReadPosition - 1);
  if (at < section.base() || at - section.base() > section.size()) {
    throw DecodeError("LanVitalsConfig outside its section");
  }
  ByteCursor object = section.Window(at - section.base(), section.size() - (at - section.base()));

  VitalsConfig out;
  out.LineType = object.I16();
  if (recordFormat == kFormatShort) {
    // The format-3 object names no link protocol: the logfile's is taken.
    out.LinkProtocol = config.LinkProtocol;
    return out;
  }
  object.Skip(6);
  const std::int16_t listCount = object.I16();
  if (listCount <= 0) throw DecodeError("LanVitalsConfig list count " + std::to_string(listCount));
  object.Skip(2 + 4 * static_cast<std::uint64_t>(listCount));
  out.LinkProtocol = object.I16();
  if (out.LinkProtocol == 0) out.LinkProtocol = config.LinkProtocol;
  return out;
}

VitalsSection VitalsSection::Scan(const DataBlock& block, core::LogfileConfig& config, core::LogFileEntry& entry) {
  VitalsSection section;
  RecordWalk records(block);
  const Record first = records.Next();
  const RecordLead lead = ReadLead(first);
  section.firstFormat_ = lead.format;
  if (lead.subtype == 0) section.seen_[0] = true;
  if (lead.format >= kFormatSubRecords) {
    FirstRecordScan scan{config, entry};
    section.TakeSubRecords(first, &scan);
  }
  section.interfaceType_ = entry.InterfaceType;
  return section;
}

bool VitalsSection::SubRecordSeen(std::int32_t id) const {
  return id >= 0 && id <= static_cast<std::int32_t>(kLastSubRecordId) && seen_[static_cast<std::size_t>(id)];
}

bool VitalsSection::AnyPortPresent(std::int32_t base) const {
  for (std::int32_t k = 0; k < kPortCount; ++k) {
    if (SubRecordSeen(base + k)) return true;
  }
  return false;
}

std::optional<core::SampleTime> VitalsSection::TakeSubRecords(const Record& record, FirstRecordScan* scan) {
  std::optional<core::SampleTime> time;
  SubRecordSteps steps(record.bytes);
  while (const std::optional<VitalsSubRecord> sub = steps.Next()) {
    const std::uint16_t id = sub->id;
    if (id > kLastSubRecordId) continue;  // not a sub-record of this decoder

    // The OC12 rule: a port sub-record in the first record of an OC12
    // logfile makes it a 4-Port OC3 logfile.
    const bool becomesOC3 = scan && id >= 1 && id <= 40 && scan->config.InterfaceType == kInterfaceTypeOC12;
    std::int16_t logfileType = scan ? scan->config.InterfaceType : interfaceType_;
    if (becomesOC3) logfileType = kLineType4PortOC3;
    // The scan sizes the line and ATM bodies by the logfile's interface
    // type, the record read by the line type.
    const std::int16_t sizing = scan ? logfileType : lineType_;
    const BaseFamily family = FamilyOfId(id);
    const bool imaBlocked = family == BaseFamily::Ima && logfileType == kLineType4PortOC3;

    // What this sub-record gives, checked to be whole before anything is
    // marked: a body that does not fit its sub-record ends the walk.
    std::optional<ByteCursor> interfaceBlock;
    std::optional<core::SampleTime> subTime;
    Body body;
    if (id == 0) {
      interfaceBlock = Part(*sub, kSubRecordBlockOffset, kLongLayout.size);
      if (!interfaceBlock) break;
      subTime = ReadTime(sub->bytes, kSubRecordTimeOffset);
    } else if (!imaBlocked) {
      const BodyKind kind = KindFor(family, sizing);
      if (kind != BodyKind::None) {
        const std::optional<ByteCursor> bytes = Part(*sub, kBodyOffset, LayoutOf(kind).size);
        if (!bytes) break;
        body = Body{kind, *bytes};
      }
    }

    if (scan) {
      seen_[id] = !imaBlocked;
      if (becomesOC3) {
        scan->config.InterfaceType = kLineType4PortOC3;
        scan->entry.InterfaceType = kLineType4PortOC3;
      }
      if (id >= 1 && !imaBlocked) portData_ = true;
    }

    // The scan only fills the latest copies; the record read moves them on.
    auto store = [scan](auto& copies, const auto& fresh) {
      if (scan) {
        copies.latest = fresh;
      } else {
        copies.Renew(fresh);
      }
    };
    if (interfaceBlock) {
      store(interface_, InterfaceBlock{InterfaceLayout::Long5184, *interfaceBlock});
      time = subTime;
    } else if (body.kind == BodyKind::SubRecord33) {
      store(subRecord33_, body);
    } else if (body.kind != BodyKind::None) {
      const auto port = static_cast<std::size_t>(PortOfSubRecord(id) - 1);
      store(ports_[port][SlotOf(family)], body);
    }
  }
  return time;
}

core::SampleTime VitalsSection::ReadRecord(const Record& record) {
  const RecordLead lead = ReadLead(record);
  switch (lead.format) {
    case kFormatShort:
      interface_.Renew({InterfaceLayout::Short3360, record.bytes.Window(kShortBlockOffset, kShortLayout.size)});
      return ReadTime(record.bytes, kTimeOffset);
    case kFormatLong:
      interface_.Renew({InterfaceLayout::Long5184, record.bytes.Window(kLongBlockOffset, kLongLayout.size)});
      return ReadTime(record.bytes, kTimeOffset);
    default:
      if (lead.format >= kFormatSubRecords)
        return TakeSubRecords(record, nullptr).value_or(core::SampleTime{});
      return core::SampleTime{};  // a format this decoder does not know: nothing read
  }
}

double VitalsSection::GetVitalsCounter(std::int32_t field, std::int32_t table, CounterRead read) const {
  if (table < 0 || table > kLastTable || field < 0 || field >= kFieldsPerTable) {
    throw DecodeError("interface field " + std::to_string(field) + " of table " + std::to_string(table));
  }
  const InterfaceBlock& now = interface_.latest;
  const InterfaceLayoutDef* layout = DefOf(now.layout);
  if (!layout || !layout->Holds(table, field)) return 0;
  if (read == CounterRead::Absolute) return layout->Absolute(now.bytes, table, field);
  // A block without gauges answers a gauge request like a counter request.
  if (read == CounterRead::Gauge && layout->hasGauges) return layout->Gauge(now.bytes, table, field);

  const double current = layout->Counter(now.bytes, table, field);
  if (read == CounterRead::Current) return current;
  const InterfaceBlock& before = interface_.previous;
  const InterfaceLayoutDef* previousLayout = DefOf(before.layout);
  const double previous =
      previousLayout && previousLayout->Holds(table, field) ? previousLayout->Counter(before.bytes, table, field) : 0;
  return CounterDelta64(previous, current);
}

double VitalsSection::GetMultiportCounter(std::int32_t field, std::int32_t baseId, std::int32_t port,
                                          CounterRead read) const {
  const BaseFamily family = FamilyOfId(baseId);
  if (family == BaseFamily::None) return 0;
  const BodyKind expected = KindFor(family, lineType_);
  if (expected == BodyKind::None) return 0;  // no bodies of this family for the line type
  const BodyLayout& layout = LayoutOf(expected);

  // The copies the call adds up: one port's, ports 1 to 8, or sub-record 33.
  std::array<const StoreCopies<Body>*, kPortCount> bodies{};
  std::size_t count = 0;
  if (family == BaseFamily::SubRecord33) {
    bodies[count++] = &subRecord33_;
  } else {
    const std::size_t index = SlotOf(family);
    const bool onePort = port >= 1 && port <= kPortCount;
    const std::int32_t first = onePort ? port : 1;
    const std::int32_t last = onePort ? port : kPortCount;
    for (std::int32_t p = first; p <= last; ++p) bodies[count++] = &ports_[static_cast<std::size_t>(p - 1)][index];
  }
  const std::span<const StoreCopies<Body>* const> copies(bodies.data(), count);

  switch (read) {
    case CounterRead::Absolute: {
      if (family != BaseFamily::Convergence && family != BaseFamily::Atm && family != BaseFamily::SubRecord33) return 0;
      CheckField(field, layout.absolutes, baseId);
      double sum = 0;
      for (const auto* c : copies) sum += BodyAbsolute(c->latest, expected, field);
      return sum;
    }
    case CounterRead::Gauge: {
      if (family != BaseFamily::Line) return 0;
      CheckField(field, layout.gauges, baseId);
      double sum = 0;
      int readings = 0;
      for (const auto* c : copies) {
        const double level = BodyGauge(c->latest, expected, field);
        if (level != 0) {
          sum += level;
          ++readings;
        }
      }
      return readings > 0 ? sum / readings : 0;
    }
    case CounterRead::Delta:
    case CounterRead::Current: break;
  }
  CheckField(field, layout.counters, baseId);
  double current = 0;
  double previous = 0;
  for (const auto* c : copies) {
    current += BodyCounter(c->latest, expected, field);
    previous += BodyCounter(c->previous, expected, field);
  }
  return read == CounterRead::Current ? current : CounterDelta64(previous, current);
}

}  // namespace decoders::lan
