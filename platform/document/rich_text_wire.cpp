/*
 * Writes RichText as one string of little-endian numbers and reads it back. Writer::Text puts the
 * paragraph count, then each paragraph (alignment, five indents, runs with their formats, tab
 * stops, direction), then the cells; Reader::Text and TextWithin read them in that same order.
 * Every read goes through Take, which refuses once an earlier read failed, so one failure makes
 * all later reads false. Before reserving anything, each count is checked against the bytes left
 * divided by the fewest bytes one item takes.
 */
#include "rich_text_wire.h"

#include <QColor>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/document/text_limits.h"

namespace platform::doc::wire {
namespace {

// The fewest bytes a run and a paragraph take: no count may ask for more
// of them than the bytes left could hold.
constexpr std::size_t kLengthBytes = 8;
// A format: its name's length, the point size, three flag bytes and the colour.
constexpr std::size_t kFormatBytes = kLengthBytes + 8 + 3 + 8;
// A run: its text's length, then its format.
constexpr std::size_t kRunBytes = kLengthBytes + kFormatBytes;
// A paragraph: the alignment byte, five indents, the run count, the stop count and the direction
// byte.
constexpr std::size_t kParagraphBytes = 1 + 5 * 4 + kLengthBytes + kLengthBytes + 1;
// A cell: its paragraph's index, then nine numbers.
constexpr std::size_t kCellBytes = kLengthBytes + 9 * 4;

// Both ends are included.
bool InRange(std::int32_t v, Twips lowest, Twips highest) { return v >= lowest && v <= highest; }

// The number in `size` bytes, the lowest first.
std::uint64_t LittleEndian(const char* at, int size) {
  std::uint64_t u = 0;
  // Goes from the last byte down, so `at[0]` lands lowest: bytes 0x34 0x12 give 0x1234.
  for (int i = size - 1; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(at[i]);
  return u;
}

}  // namespace

void Writer::I32(std::int32_t v) {
  // Shifted as unsigned so a negative value's bits are written as they are: -1 becomes FF FF FF
  // FF.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::U64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The double's bit pattern; Reader::F64 refuses one that is not finite.
void Writer::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

void Writer::Str(const QString& s) {
  // Each UTF-16 unit is written low byte first, one by one, so an unpaired surrogate is kept as it
  // is.
  U64(static_cast<std::uint64_t>(s.size()));
  for (const QChar c : s) {
    U8(static_cast<std::uint8_t>(c.unicode() & 0xFF));
    U8(static_cast<std::uint8_t>(c.unicode() >> 8));
  }
}

void Writer::Bytes(std::string_view b) {
  U64(b.size());
  bytes_.append(b);
}

void Writer::Format(const CharFormat& f) {
  Str(f.fontName);
  F64(f.pointSize);
  U8(f.bold ? 1 : 0);
  U8(f.italic ? 1 : 0);
  U8(f.underline ? 1 : 0);
  // Sixteen bits for each channel.
  U64(f.color.rgba64());
}

void Writer::Paragraph(const RichParagraph& p) {
  U8(static_cast<std::uint8_t>(p.align));
  I32(p.leftIndent);
  I32(p.rightIndent);
  I32(p.firstLineIndent);
  I32(p.spaceBefore);
  I32(p.spaceAfter);
  U64(p.runs.size());
  for (const TextRun& run : p.runs) {
    Str(run.text);
    Format(run.format);
  }
  // The stops as KeptTabStops keeps them, not as the paragraph holds them.
  const std::vector<Twips> stops = KeptTabStops(p.tabStops);
  U64(stops.size());
  for (const Twips stop : stops) I32(stop);
  U8(static_cast<std::uint8_t>(p.direction));
}

void Writer::Text(const RichText& t) {
  U64(t.paragraphs.size());
  for (const RichParagraph& p : t.paragraphs) Paragraph(p);
  Cells(t);
}

void Writer::Cells(const RichText& t) {
  const auto inTable = [](const RichParagraph& p) { return p.cell.has_value(); };
  // The count comes first so the reader can weigh it against the bytes left; the indices follow in
  // ascending order, as the loop runs forward.
  U64(static_cast<std::uint64_t>(std::count_if(t.paragraphs.begin(), t.paragraphs.end(), inTable)));
  for (std::size_t i = 0; i < t.paragraphs.size(); ++i) {
    const std::optional<TableCell>& cell = t.paragraphs[i].cell;
    if (!cell) continue;
    U64(i);
    for (const std::int32_t v : {cell->row, cell->column, cell->left, cell->right, cell->gap, cell->borders.left,
                                 cell->borders.top, cell->borders.right, cell->borders.bottom}) {
      I32(v);
    }
  }
}

bool Reader::Take(std::size_t n, const char*& at) {
  // Written as `n > size - pos_` so that `pos_ + n` cannot overflow; `pos_` never passes the size,
  // so the subtraction cannot wrap.
  if (!ok_ || n > bytes_.size() - pos_) return Fail();
  at = bytes_.data() + pos_;
  pos_ += n;
  return true;
}

bool Reader::U8(std::uint8_t& v) {
  const char* at = nullptr;
  if (!Take(1, at)) return false;
  v = static_cast<std::uint8_t>(*at);
  return true;
}

bool Reader::I32(std::int32_t& v) {
  const char* at = nullptr;
  if (!Take(4, at)) return false;
  // The unsigned bits read as a signed number: 0xFFFFFFFF gives -1.
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(at, 4)));
  return true;
}

bool Reader::U64(std::uint64_t& v) {
  const char* at = nullptr;
  if (!Take(8, at)) return false;
  v = LittleEndian(at, 8);
  return true;
}

bool Reader::F64(double& v) {
  std::uint64_t u = 0;
  if (!U64(u)) return false;
  const double d = std::bit_cast<double>(u);
  if (!std::isfinite(d)) return Fail();
  v = d;
  return true;
}

bool Reader::Str(QString& s) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  // Checked before the doubling so `n * 2` cannot overflow and no string is made longer than the
  // bytes present.
  if (n > remaining() / 2) return Fail();
  const char* at = nullptr;
  if (!Take(static_cast<std::size_t>(n) * 2, at)) return false;
  // Left uninitialized because the loop sets every unit.
  QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
  for (std::size_t i = 0; i < n; ++i) {
    out[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(static_cast<std::uint8_t>(at[2 * i]) |
                                                                 (static_cast<std::uint8_t>(at[2 * i + 1]) << 8)));
  }
  s = std::move(out);
  return true;
}

bool Reader::Bytes(std::string& b) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  if (n > remaining()) return Fail();
  const char* at = nullptr;
  if (!Take(static_cast<std::size_t>(n), at)) return false;
  b.assign(at, static_cast<std::size_t>(n));
  return true;
}

bool Reader::Format(CharFormat& f) {
  CharFormat read;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint64_t color = 0;
  // Read into a local, so `f` changes only when every part is read and in range.
  if (!Str(read.fontName) || !F64(read.pointSize) || !U8(bold) || !U8(italic) || !U8(underline) || !U64(color)) {
    return false;
  }
  // A point size out of range is refused here, not clamped as PointSize does; a flag byte may be
  // only 0 or 1.
  if (read.pointSize < kMinPointSize || read.pointSize > kMaxPointSize || bold > 1 || italic > 1 || underline > 1) {
    return Fail();
  }
  read.bold = bold != 0;
  read.italic = italic != 0;
  read.underline = underline != 0;
  read.color = QColor::fromRgba64(QRgba64::fromRgba64(color));
  f = std::move(read);
  return true;
}

bool Reader::Paragraph(RichParagraph& p) { return ReadParagraph(p, nullptr); }

bool Reader::ReadParagraph(RichParagraph& p, Within* within) {
  RichParagraph read;
  std::uint8_t align = 0;
  std::uint64_t runs = 0;
  if (!U8(align) || !I32(read.leftIndent) || !I32(read.rightIndent) || !I32(read.firstLineIndent) ||
      !I32(read.spaceBefore) || !I32(read.spaceAfter) || !U64(runs)) {
    return false;
  }
  // With 350 bytes left, at most 350 / 35 = 10 runs may be claimed; spacing may not be negative,
  // while indents may.
  if (align > static_cast<std::uint8_t>(Align::Right) || !InRange(read.leftIndent, -kMaxIndent, kMaxIndent) ||
      !InRange(read.rightIndent, -kMaxIndent, kMaxIndent) || !InRange(read.firstLineIndent, -kMaxIndent, kMaxIndent) ||
      !InRange(read.spaceBefore, 0, kMaxIndent) || !InRange(read.spaceAfter, 0, kMaxIndent) ||
      runs > remaining() / kRunBytes) {
    return Fail();
  }
  read.align = static_cast<Align>(align);
  read.runs.reserve(static_cast<std::size_t>(runs));
  for (std::uint64_t i = 0; i < runs; ++i) {
    TextRun run;
    if (within) {
      // The run's length before its characters are made, then its
      // paragraphs' ends.
      std::uint64_t n = 0;
      // A copy of the reader looks at the run's length without moving `pos_`, so a run that would
      // pass the characters still allowed is refused before its string is built.
      if (!Reader(*this).U64(n) || n > within->characters - within->tally.characters()) return Fail();
    }
    if (!Str(run.text)) return false;
    if (within) {
      within->tally.AddCharacters(run.text);
      // A line break within a run counts as a paragraph, so the paragraph limit is checked after
      // every run, not only at the paragraph's end.
      if (within->tally.paragraphs() > within->paragraphs) return Fail();
    }
    if (!Format(run.format)) return false;
    read.runs.push_back(std::move(run));
  }
  // Tab stops as a paragraph keeps them: ascending, within range, a few.
  std::uint64_t stops = 0;
  if (!U64(stops)) return false;
  // Besides the limit, each stop needs four bytes.
  if (stops > kMaxTabStops || stops > remaining() / 4) return Fail();
  read.tabStops.reserve(static_cast<std::size_t>(stops));
  for (std::uint64_t i = 0; i < stops; ++i) {
    std::int32_t stop = 0;
    if (!I32(stop)) return false;
    // Each stop must be at least one past the one before it and the first at least 1: stops of 720
    // then 720 fail.
    if (!InRange(stop, read.tabStops.empty() ? 1 : read.tabStops.back() + 1, kMaxIndent)) return Fail();
    read.tabStops.push_back(stop);
  }
  std::uint8_t direction = 0;
  if (!U8(direction)) return false;
  if (direction > static_cast<std::uint8_t>(Direction::RightToLeft)) return Fail();
  read.direction = static_cast<Direction>(direction);
  if (within) {
    // The paragraph's own end is counted last.
    within->tally.AddParagraph();
    if (within->tally.paragraphs() > within->paragraphs) return Fail();
  }
  p = std::move(read);
  return true;
}

bool Reader::Text(RichText& t) {
  return TextWithin(t, std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max());
}

bool Reader::TextWithin(RichText& t, std::size_t paragraphs, std::size_t characters) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  // The count may not exceed the paragraph limit either.
  if (n > remaining() / kParagraphBytes || n > paragraphs) return Fail();
  // Text passes the largest values for both limits, so then no tally is kept for each paragraph.
  const bool bounded = paragraphs != std::numeric_limits<std::size_t>::max() ||
                       characters != std::numeric_limits<std::size_t>::max();
  TextTally tally;
  Within within{tally, paragraphs, characters};
  RichText read;
  read.paragraphs.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) {
    RichParagraph p;
    if (!ReadParagraph(p, bounded ? &within : nullptr)) return false;
    read.paragraphs.push_back(std::move(p));
  }
  // Cells come after every paragraph, so their indices can be checked against the whole text.
  if (!ReadCells(read)) return false;
  t = std::move(read);
  return true;
}

bool Reader::ReadCells(RichText& t) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  if (n > t.paragraphs.size() || n > remaining() / kCellBytes) return Fail();
  // Indices must rise strictly and stay inside the text: 3 followed by 3 fails, as does an index
  // equal to the paragraph count.
  std::uint64_t next = 0;  // the least index the next cell may have
  for (std::uint64_t k = 0; k < n; ++k) {
    std::uint64_t index = 0;
    TableCell cell;
    if (!U64(index) || !I32(cell.row) || !I32(cell.column) || !I32(cell.left) || !I32(cell.right) ||
        !I32(cell.gap) || !I32(cell.borders.left) || !I32(cell.borders.top) || !I32(cell.borders.right) ||
        !I32(cell.borders.bottom)) {
      return false;
    }
    if (index < next || index >= t.paragraphs.size()) return Fail();
    t.paragraphs[static_cast<std::size_t>(index)].cell = cell;
    next = index + 1;
  }
  // The cells are judged as whole tables only once all of them are placed.
  if (!TablesWellFormed(t)) return Fail();
  return true;
}

}  // namespace platform::doc::wire
