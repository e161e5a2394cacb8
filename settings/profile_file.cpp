// Profile files: a 208-byte header, the 16-bit kind and record count, then
// the records back to back. Records are written field by field in
// declaration order without gaps, little-endian: texts as a 16-bit byte
// length and the bytes in the code page of the locale (a longer text is
// refused, never cut); dynamic arrays as a
// 16-bit number of dimensions (0 empty, 1) then, for one dimension, a 32-bit
// element count, a 32-bit lower bound of 0 and the elements. Every read goes
// through a bounds-checked cursor; any overrun or impossible count ends the
// read at one place.
#include <bit>
#include <iterator>
#include <tuple>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/byte_cursor.h"
#include "core/code_page.h"
#include "core/conversions.h"
#include "profiles.h"

namespace settings {
namespace {

// A count in a message: "65,536".
QString Count(std::size_t count) { return core::CountText(static_cast<qint64>(count)); }

class BadProfileData : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The profile-file reader: the shared bounds-checked cursor plus the file's
// texts and dynamic arrays.
class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : cursor_(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {}

  std::size_t left() const { return static_cast<std::size_t>(cursor_.remaining()); }

  std::string_view Take(std::size_t n) {
    const auto b = cursor_.Bytes(n);
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::uint8_t U8() { return cursor_.U8(); }
  std::uint16_t U16() { return cursor_.U16(); }
  std::uint32_t U32() { return cursor_.U32(); }
  std::int16_t I16() { return cursor_.I16(); }
  std::int32_t I32() { return cursor_.I32(); }
  float F32() { return cursor_.F32(); }
  double F64() { return cursor_.F64(); }
  std::string RawText() {
    const std::uint16_t length = U16();
    return std::string(Take(length));
  }
  QString Text() { return core::FromAnsi(Take(U16())); }
  template <std::size_t N>
  void Block(std::array<std::uint8_t, N>& out) {
    const auto b = Take(N);
    std::memcpy(out.data(), b.data(), N);
  }

  // The header of a dynamic array: its element count, checked against the
  // bytes left for elements of at least minElementSize bytes.
  std::size_t ArrayCount(std::size_t minElementSize) {
    const std::int16_t dims = I16();
    if (dims == 0) return 0;
    if (dims != 1) throw BadProfileData("array with more than one dimension");
    const std::int32_t count = I32();
    const std::int32_t lowerBound = I32();
    if (lowerBound != 0) throw BadProfileData("array that does not start at 0");
    if (count < 0) throw BadProfileData("negative element count");
    const auto n = static_cast<std::size_t>(count);
    // Elements that cannot all be there run past the end of the file.
    if (n > left() / minElementSize) throw platform::ReadPastEnd("more elements than bytes");
    return n;
  }

 private:
  platform::ByteCursor cursor_;
};

// The profile-file writer. A text or an array the format cannot hold is
// never cut: the write stops with ProfileDoesNotFit, naming the field and
// the records it lies in.
class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v & 0xFFu));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
  }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Bytes(std::string_view b) { out_.append(b); }
  // A text field, `field` its name for a person.
  void RawText(std::string_view text, const char* field) {
    if (text.size() > kMaxProfileTextBytes) {
      throw ProfileDoesNotFit(QStringLiteral("the %1 of %2 takes %3 bytes in code page %4, more than the %5 a text "
                                             "of a profile file holds")
                                  .arg(QLatin1String(field), Where(), Count(text.size()),
                                       QString::number(core::AnsiCodePage()), Count(kMaxProfileTextBytes)));
    }
    U16(static_cast<std::uint16_t>(text.size()));
    Bytes(text);
  }
  void Text(const QString& text, const char* field) { RawText(core::ToAnsi(text), field); }
  template <std::size_t N>
  void Block(const std::array<std::uint8_t, N>& b) {
    out_.append(reinterpret_cast<const char*>(b.data()), N);
  }
  // A dynamic array; each element is written within `element` (its name for
  // a person) and its number.
  template <typename T, typename WriteOne>
  void Array(const std::vector<T>& items, const char* element, WriteOne writeOne) {
    if (items.empty()) {
      I16(0);
      return;
    }
    if (items.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw ProfileDoesNotFit(QStringLiteral("%1 holds %2 %3 entries, more than a profile file holds")
                                  .arg(Where(), Count(items.size()), QLatin1String(element)));
    }
    I16(1);
    I32(static_cast<std::int32_t>(items.size()));
    I32(0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Within within(*this, QStringLiteral("%1 %2").arg(QLatin1String(element)).arg(i + 1));
      writeOne(*this, items[i]);
    }
  }

  // Names the part of a record being written, for as long as it lives.
  class Within {
   public:
    Within(Writer& writer, QString part) : writer_(writer) { writer_.where_.push_back(std::move(part)); }
    ~Within() { writer_.where_.pop_back(); }
    Within(const Within&) = delete;
    Within& operator=(const Within&) = delete;

   private:
    Writer& writer_;
  };

  // The innermost part first: "chart 3 of chapter 2 of AutoReports profile 1 ("Weekly")".
  QString Where() const {
    QStringList parts;
    for (auto it = where_.rbegin(); it != where_.rend(); ++it) parts << *it;
    return parts.join(QStringLiteral(" of "));
  }

  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
  std::vector<QString> where_;
};

// Smallest file size of each array element, with all texts empty and all
// dynamic arrays absent.
constexpr std::size_t kMinChannelEntry = 2 + 4 + 4 + 2 + 4 + 4;
constexpr std::size_t kMinChartStyle = 593 + 5 * 2;
constexpr std::size_t kMinAReportStat = 8;
constexpr std::size_t kMinAReportChart = 5 * 2 + 6 + 12 + 2 + 268;
constexpr std::size_t kMinAReportChapter = 2 + 2 + 2 + 2 + kChartsPerChapter * kMinAReportChart;

// A count field says how many array elements are valid; it never claims
// more than the array holds.
std::int16_t ClampCount(std::int16_t count, std::size_t size) {
  if (count < 0) return 0;
  return static_cast<std::size_t>(count) > size ? static_cast<std::int16_t>(size) : count;
}

// ---- Reading ----

void Read(Reader& in, LineSpeedProfile& p) {
  p.ID = in.F64();
  p.Name = in.Text();
  p.Description = in.Text();
  for (auto& e : p.Entries) {
    e.InterfaceClass = in.I16();
    e.InterfaceType = in.I16();
    e.RateMode = in.I16();
    e.TypicalRate = in.I32();
    e.UserRate = in.I32();
  }
}

void Read(Reader& in, ChannelEntry& e) {
  e.ChannelType = in.I16();
  e.ChannelId = in.I32();
  e.Vci = in.I32();
  e.DisplayName = in.Text();
  e.Rate = in.I32();
  e.Reserved = in.I32();
}

template <typename T>
void ReadArray(Reader& in, std::vector<T>& items, std::size_t minElementSize) {
  items.clear();
  items.resize(in.ArrayCount(minElementSize));
  for (auto& item : items) Read(in, item);
}

void Read(Reader& in, ChannelProfile& p) {
  p.ID = in.F64();
  p.Name = in.Text();
  p.Description = in.Text();
  p.UndefinedAction = in.I16();
  p.EntryCount = in.I16();
  ReadArray(in, p.Entries, kMinChannelEntry);
  p.EntryCount = ClampCount(p.EntryCount, p.Entries.size());
}

void Read(Reader& in, LayoutProfile& p) {
  p.ID = in.F64();
  p.Name = in.Text();
  p.Description = in.Text();
  p.ChartsPerPage = in.I16();
  p.Title = in.Text();
  for (auto& header : p.Headers) header = in.Text();
  p.ShowFilename = in.I16();
  p.ShowDate = in.I16();
  p.ShowPageNumbers = in.I16();
  p.Logo = in.Text();
  p.IncludeGlossary = in.I16();
  p.IncludeContents = in.I16();
}

void Read(Reader& in, ChartStyle& s) {
  s.ID = in.F64();
  s.Name = in.Text();
  s.Description = in.Text();
  s.PlotStyleIndex = in.I16();
  s.FontSizeIndex = in.I16();
  s.PaletteIndex = in.I16();
  s.LegendIndex = in.I16();
  in.Block(s.Reserved1);
  s.FontConstant = in.I16();
  in.Block(s.Reserved2);
  s.ReservedText1 = in.RawText();
  in.Block(s.Reserved3);
  s.ReservedText2 = in.RawText();
  in.Block(s.Reserved4);
  s.ReservedText3 = in.RawText();
  in.Block(s.Reserved5);
  in.Block(s.Reserved6);
  s.PlotConstant = in.I16();
  in.Block(s.Reserved7);
}

void Read(Reader& in, AReportStat& s) {
  s.StatId = in.I32();
  s.Unused = in.I32();
}

void Read(Reader& in, AReportChart& c) {
  c.Name = in.Text();
  c.Description = in.Text();
  c.Defined = in.I16();
  c.Include = in.I16();
  c.ChartsToAdd = in.I16();
  c.MainTitle = in.Text();
  c.SubTitle = in.Text();
  c.ExtraTitle = in.Text();
  c.ChartStyleID = in.F64();
  c.PlotStyle = in.I16();
  c.StatCount = in.I16();
  ReadArray(in, c.StatIds, kMinAReportStat);
  c.StatCount = ClampCount(c.StatCount, c.StatIds.size());
  c.StreamSelect = in.I16();
  c.Spare = in.I16();
  c.TopNBy = in.I16();
  c.TopNCount = in.I16();
  c.TopNSignificance = in.I16();
  c.Sort = in.I16();
  in.Block(c.Reserved);
}

void Read(Reader& in, AReportChapter& c) {
  c.Name = in.Text();
  c.Description = in.Text();
  c.MeasType = in.I16();
  c.Include = in.I16();
  for (auto& chart : c.Charts) Read(in, chart);
}

void Read(Reader& in, AReportDefinition& d) {
  d.ID = in.F64();
  d.Name = in.Text();
  d.Description = in.Text();
  Read(in, d.Layout);
  d.ChartStyleID = in.F64();
  d.ChartStyleCount = in.I16();
  ReadArray(in, d.EmbeddedChartStyles, kMinChartStyle);
  d.ChartStyleCount = ClampCount(d.ChartStyleCount, d.EmbeddedChartStyles.size());
  d.StreamsOption = in.I16();
  d.ChapterCount = in.I16();
  ReadArray(in, d.Chapters, kMinAReportChapter);
  d.ChapterCount = ClampCount(d.ChapterCount, d.Chapters.size());
}

// The records of a list follow its count directly, without an array header.
// A count of 0 or below reads no record. The file may end before the count
// is reached (a list written over a longer one and then cut, say): the
// records read whole before its end are kept, the one it cuts is dropped.
template <typename T>
void ReadList(Reader& in, std::int16_t count, std::vector<T>& list) {
  list.clear();
  for (std::int16_t i = 0; i < count && in.left() > 0; ++i) {
    T record;
    try {
      Read(in, record);
    } catch (const platform::ReadPastEnd&) {
      break;
    }
    list.push_back(std::move(record));
  }
}

// ---- Writing ----

void Write(Writer& out, const LineSpeedProfile& p) {
  out.F64(p.ID);
  out.Text(p.Name, "Name");
  out.Text(p.Description, "Description");
  for (const auto& e : p.Entries) {
    out.I16(e.InterfaceClass);
    out.I16(e.InterfaceType);
    out.I16(e.RateMode);
    out.I32(e.TypicalRate);
    out.I32(e.UserRate);
  }
}

void Write(Writer& out, const ChannelEntry& e) {
  out.I16(e.ChannelType);
  out.I32(e.ChannelId);
  out.I32(e.Vci);
  out.Text(e.DisplayName, "Display Name");
  out.I32(e.Rate);
  out.I32(e.Reserved);
}

void Write(Writer& out, const ChannelProfile& p) {
  out.F64(p.ID);
  out.Text(p.Name, "Name");
  out.Text(p.Description, "Description");
  out.I16(p.UndefinedAction);
  out.I16(p.EntryCount);
  out.Array(p.Entries, "channel entry", [](Writer& w, const ChannelEntry& e) { Write(w, e); });
}

void Write(Writer& out, const LayoutProfile& p) {
  constexpr const char* kHeaders[] = {"Left Header", "Center Header", "Right Header"};
  static_assert(std::size(kHeaders) == std::tuple_size_v<decltype(p.Headers)>);
  out.F64(p.ID);
  out.Text(p.Name, "Name");
  out.Text(p.Description, "Description");
  out.I16(p.ChartsPerPage);
  out.Text(p.Title, "Report Title");
  for (std::size_t i = 0; i < p.Headers.size(); ++i) out.Text(p.Headers[i], kHeaders[i]);
  out.I16(p.ShowFilename);
  out.I16(p.ShowDate);
  out.I16(p.ShowPageNumbers);
  out.Text(p.Logo, "Logo");
  out.I16(p.IncludeGlossary);
  out.I16(p.IncludeContents);
}

void Write(Writer& out, const ChartStyle& s) {
  out.F64(s.ID);
  out.Text(s.Name, "Name");
  out.Text(s.Description, "Description");
  out.I16(s.PlotStyleIndex);
  out.I16(s.FontSizeIndex);
  out.I16(s.PaletteIndex);
  out.I16(s.LegendIndex);
  out.Block(s.Reserved1);
  out.I16(s.FontConstant);
  out.Block(s.Reserved2);
  out.RawText(s.ReservedText1, "first reserved text");
  out.Block(s.Reserved3);
  out.RawText(s.ReservedText2, "second reserved text");
  out.Block(s.Reserved4);
  out.RawText(s.ReservedText3, "third reserved text");
  out.Block(s.Reserved5);
  out.Block(s.Reserved6);
  out.I16(s.PlotConstant);
  out.Block(s.Reserved7);
}

void Write(Writer& out, const AReportChart& c) {
  out.Text(c.Name, "Chart Name");
  out.Text(c.Description, "Description");
  out.I16(c.Defined);
  out.I16(c.Include);
  out.I16(c.ChartsToAdd);
  out.Text(c.MainTitle, "Main Title");
  out.Text(c.SubTitle, "Sub Title");
  out.Text(c.ExtraTitle, "Extra Title");
  out.F64(c.ChartStyleID);
  out.I16(c.PlotStyle);
  out.I16(c.StatCount);
  out.Array(c.StatIds, "statistic", [](Writer& w, const AReportStat& s) {
    w.I32(s.StatId);
    w.I32(s.Unused);
  });
  out.I16(c.StreamSelect);
  out.I16(c.Spare);
  out.I16(c.TopNBy);
  out.I16(c.TopNCount);
  out.I16(c.TopNSignificance);
  out.I16(c.Sort);
  out.Block(c.Reserved);
}

void Write(Writer& out, const AReportChapter& c) {
  out.Text(c.Name, "Chapter Name");
  out.Text(c.Description, "Description");
  out.I16(c.MeasType);
  out.I16(c.Include);
  for (std::size_t i = 0; i < c.Charts.size(); ++i) {
    const Writer::Within within(out, QStringLiteral("chart %1").arg(i + 1));
    Write(out, c.Charts[i]);
  }
}

void Write(Writer& out, const AReportDefinition& d) {
  out.F64(d.ID);
  out.Text(d.Name, "Name");
  out.Text(d.Description, "Description");
  {
    const Writer::Within within(out, QStringLiteral("its layout"));
    Write(out, d.Layout);
  }
  out.F64(d.ChartStyleID);
  out.I16(d.ChartStyleCount);
  out.Array(d.EmbeddedChartStyles, "chart style", [](Writer& w, const ChartStyle& s) { Write(w, s); });
  out.I16(d.StreamsOption);
  out.I16(d.ChapterCount);
  out.Array(d.Chapters, "chapter", [](Writer& w, const AReportChapter& c) { Write(w, c); });
}

// At most this many characters of a record's name are shown where it is
// named; the name itself may be the text that does not fit.
constexpr qsizetype kNameShown = 40;

template <typename T>
void WriteList(Writer& out, std::int16_t kind, const std::vector<T>& list) {
  const auto stem = QLatin1String(ProfileStem(kind));
  if (list.size() > kMaxProfileRecords) {
    throw ProfileDoesNotFit(QStringLiteral("the %1 profiles number %2, more than the %3 a profile file holds")
                                .arg(stem, Count(list.size()), Count(kMaxProfileRecords)));
  }
  out.I16(static_cast<std::int16_t>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    QString name = list[i].Name;
    if (name.size() > kNameShown) name = name.left(kNameShown) + QStringLiteral("...");
    const Writer::Within within(out, QStringLiteral("%1 profile %2 (\"%3\")").arg(stem).arg(i + 1).arg(name));
    Write(out, list[i]);
  }
}

}  // namespace

ProfileFileHeader BuildProfileFileHeader(const QString& line1, const QString& line2, const QString& line3) {
  ProfileFileHeader header;
  header.Signature = "KTW";
  header.Banner = core::ToAnsi(line1 + QChar(10) + line2 + QChar(10) + line3, kBannerSize);
  header.Banner.resize(kBannerSize, ' ');
  header.EofMarker = 26;
  header.FormatVersion = 4.0f;
  return header;
}

ProfileReadResult ReadProfileFile(std::string_view bytes, ProfileFileContents& out,
                                  std::optional<std::int16_t> onlyKind) {
  try {
    Reader in(bytes);
    ProfileFileHeader header;
    header.Signature = std::string(in.Take(3));
    if (header.Signature != "KTW") return ProfileReadResult::NotProfileFile;
    header.Banner = std::string(in.Take(kBannerSize));
    header.EofMarker = in.U8();
    header.FormatVersion = in.F32();
    if (!(header.FormatVersion >= 3.0f && header.FormatVersion <= 4.0f)) return ProfileReadResult::OldRelease;

    ProfileFileContents read;
    read.Header = std::move(header);
    read.Kind = in.I16();
    if (onlyKind && read.Kind != *onlyKind) {
      out = std::move(read);
      return ProfileReadResult::OtherKind;
    }
    auto readList = [&](auto& list) {
      read.Announced = in.I16();
      ReadList(in, read.Announced, list);
    };
    switch (read.Kind) {
      case kAutoReports: readList(read.Records.AReports); break;
      case kLineSpeeds: readList(read.Records.LineSpeedProfiles); break;
      case kChannels: readList(read.Records.ChannelProfiles); break;
      case kLayouts: readList(read.Records.LayoutProfiles); break;
      case kChartStyles: readList(read.Records.ChartStyles); break;
      default: break;  // a kind nobody knows: nothing more is read
    }
    out = std::move(read);
    return ProfileReadResult::Ok;
  } catch (const BadProfileData&) {
    return ProfileReadResult::NotProfileFile;
  } catch (const platform::ReadPastEnd&) {
    return ProfileReadResult::NotProfileFile;
  } catch (const std::bad_alloc&) {
    return ProfileReadResult::NotProfileFile;
  }
}

std::string WriteProfileFile(const ProfileFileHeader& header, std::int16_t kind, const ProfileSet& source) {
  Writer out;
  std::string signature = header.Signature;
  signature.resize(3, ' ');
  std::string banner = header.Banner;
  banner.resize(kBannerSize, ' ');
  out.Bytes(signature);
  out.Bytes(banner);
  out.U8(header.EofMarker);
  out.F32(header.FormatVersion);
  out.I16(kind);
  switch (kind) {
    case kAutoReports: WriteList(out, kind, source.AReports); break;
    case kLineSpeeds: WriteList(out, kind, source.LineSpeedProfiles); break;
    case kChannels: WriteList(out, kind, source.ChannelProfiles); break;
    case kLayouts: WriteList(out, kind, source.LayoutProfiles); break;
    case kChartStyles: WriteList(out, kind, source.ChartStyles); break;
    default: out.I16(0); break;
  }
  return out.Take();
}

}  // namespace settings
