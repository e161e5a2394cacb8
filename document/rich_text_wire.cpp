/*
 * Writes RichText as little-endian bytes and reads it back. Writer appends each value to one
 * growing string; Reader takes bytes through Take, and the first short read or out-of-range value
 * fails that read and every later one. A text is its paragraph count, each paragraph (alignment,
 * five numbers, runs, tab stops, direction), then one cell record per paragraph in a table, keyed
 * by that paragraph's index. ReadText and ReadParagraph take an optional Within that counts
 * against a text's limits before each thing is built. WriteForm and ReadForm wrap the text in a
 * header, and ReadForm picks the cell layout by which header it finds.
 */
#include "rich_text_wire.h"

#include <QColor>

#include <algorithm>
#include <bit>
#include <cmath>

#include "document/text_limits.h"

namespace doc::wire {
namespace {

// Both bounds are inclusive.
bool InRange(std::int32_t v, Twips lowest, Twips highest) { return v >= lowest && v <= highest; }

// The number in `size` bytes, the lowest first.
std::uint64_t LittleEndian(const char* at, int size) {
  std::uint64_t u = 0;
  // Walks from the last byte down, shifting left, so at[0] lands in the low byte: the bytes 0x34
  // 0x12 give 0x1234.
  for (int i = size - 1; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(at[i]);
  return u;
}

}  // namespace

void Writer::I32(std::int32_t v) {
  // Shifting the unsigned copy keeps every shift defined for a negative value: -1 is written FF FF
  // FF FF.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::U64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The bit pattern is written as is; Reader::F64 refuses it again if it is not finite.
void Writer::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

void Writer::Str(const QString& s) {
  // The count is of UTF-16 units, not bytes: each unit follows as two bytes, low first, as
  // Reader::Str reads them.
  U64(static_cast<std::uint64_t>(s.size()));
  // Into room made at once (a byte at a time, 16 million letters took half a second).
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 2 * static_cast<std::size_t>(s.size()));
  char* out = bytes_.data() + at;
  for (const QChar c : s) {
    *out++ = static_cast<char>(c.unicode() & 0xFF);
    *out++ = static_cast<char>(c.unicode() >> 8);
  }
}

void Writer::Bytes(std::string_view b) {
  // Unlike Str, this length counts bytes.
  U64(b.size());
  bytes_.append(b);
}

void Writer::Format(const CharFormat& f) {
  Str(f.fontName);
  F64(f.pointSize);
  U8(f.bold ? 1 : 0);
  U8(f.italic ? 1 : 0);
  U8(f.underline ? 1 : 0);
  // All 64 bits of the colour, read back by QColor::fromRgba64.
  U64(f.color.rgba64());
}

void Writer::Paragraph(const RichParagraph& p) {
  // One byte; the reader refuses any value past Align::Justify.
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
  // The reader refuses stops that do not rise strictly from 1, stay within kMaxIndent or exceed
  // kMaxTabStops in number.
  const std::vector<Twips> stops = KeptTabStops(p.tabStops);
  U64(stops.size());
  for (const Twips stop : stops) I32(stop);
  U8(static_cast<std::uint8_t>(p.direction));
}

void Writer::Text(const RichText& t) {
  U64(t.paragraphs.size());
  for (const RichParagraph& p : t.paragraphs) Paragraph(p);
  // The cells follow all the paragraphs, so a paragraph's record holds nothing of its table.
  Cells(t);
}

void Writer::Cells(const RichText& t) {
  const auto inTable = [](const RichParagraph& p) { return p.cell.has_value(); };
  // The count first, then each cell's paragraph index in ascending order, which ReadCells
  // requires.
  U64(static_cast<std::uint64_t>(std::count_if(t.paragraphs.begin(), t.paragraphs.end(), inTable)));
  for (std::size_t i = 0; i < t.paragraphs.size(); ++i) {
    const std::optional<TableCell>& cell = t.paragraphs[i].cell;
    if (!cell) continue;
    U64(i);
    // These nine numbers must stay in the order ReadCells reads them.
    for (const std::int32_t v : {cell->row, cell->column, cell->left, cell->right, cell->gap, cell->borders.left,
                                 cell->borders.top, cell->borders.right, cell->borders.bottom}) {
      I32(v);
    }
    U8(cell->autoWidth ? 1 : 0);
  }
}

bool Reader::Take(std::size_t n, const char*& at) {
  // Comparing n with what is left, rather than pos_ + n with the size, cannot overflow; once ok_
  // is false every Take fails.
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
  // Through uint32 so the sign comes back: FF FF FF FF reads as -1.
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
  // NaN and infinities are refused, so a size or length read never holds one.
  if (!std::isfinite(d)) return Fail();
  v = d;
  return true;
}

bool Reader::Str(QString& s) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  // Each unit needs two bytes, so a count past half of what is left is refused before anything is
  // allocated, and n * 2 below cannot overflow: a count of 2^63 with ten bytes left fails here.
  if (n > remaining() / 2) return Fail();
  const char* at = nullptr;
  if (!Take(static_cast<std::size_t>(n) * 2, at)) return false;
  // Uninitialized is safe to leave unfilled only because the loop writes every one of the n units.
  QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
  QChar* to = out.data();
  for (std::size_t i = 0; i < n; ++i) {
    to[i] = QChar(static_cast<char16_t>(static_cast<std::uint8_t>(at[2 * i]) |
                                        (static_cast<std::uint8_t>(at[2 * i + 1]) << 8)));
  }
  // Assigned only on success, so a failed read leaves `s` as it was.
  s = std::move(out);
  return true;
}

bool Reader::Bytes(std::string& b) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  // The same check as Str's, one byte a unit.
  if (n > remaining()) return Fail();
  const char* at = nullptr;
  if (!Take(static_cast<std::size_t>(n), at)) return false;
  b.assign(at, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::uint64_t> Reader::NextLength() const {
  // A copy reads ahead, so this reader's position and state stay as they were.
  Reader ahead(*this);
  std::uint64_t n = 0;
  if (!ahead.U64(n) || n > ahead.remaining() / 2) return std::nullopt;
  return n;
}

bool Reader::Format(CharFormat& f) {
  // Read into a local so `f` is untouched when any part fails.
  CharFormat read;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint64_t color = 0;
  if (!Str(read.fontName) || !F64(read.pointSize) || !U8(bold) || !U8(italic) || !U8(underline) || !U64(color)) {
    return false;
  }
  // Each flag must be exactly 0 or 1, and the size within what a text may have.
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

// With `within` null, only the form's own ranges are checked, no limits of a text.
bool Reader::ReadParagraph(RichParagraph& p, Within* within) {
  RichParagraph read;
  std::uint8_t align = 0;
  std::uint64_t runs = 0;
  if (!U8(align) || !I32(read.leftIndent) || !I32(read.rightIndent) || !I32(read.firstLineIndent) ||
      !I32(read.spaceBefore) || !I32(read.spaceAfter) || !U64(runs)) {
    return false;
  }
  // Every run takes at least kRunBytes, so a run count the bytes left could not hold is refused
  // before reserve.
  if (align > static_cast<std::uint8_t>(Align::Justify) || !InRange(read.leftIndent, -kMaxIndent, kMaxIndent) ||
      !InRange(read.rightIndent, -kMaxIndent, kMaxIndent) || !InRange(read.firstLineIndent, -kMaxIndent, kMaxIndent) ||
      !InRange(read.spaceBefore, 0, kMaxIndent) || !InRange(read.spaceAfter, 0, kMaxIndent) ||
      runs > remaining() / kRunBytes) {
    return Fail();
  }
  // Compared with the runs still allowed, before any of this paragraph's runs is made.
  if (within && runs > kMaxFileRuns - within->tally.runs()) return Past(*within, TextLimit::Runs);
  read.align = static_cast<Align>(align);
  read.runs.reserve(static_cast<std::size_t>(runs));
  for (std::uint64_t i = 0; i < runs; ++i) {
    TextRun run;
    // Within the limits: the run's length before its characters are made,
    // then its paragraphs' ends and marks; its font name's length before
    // the name is made, then the run and its font.
    const std::optional<std::uint64_t> length = within ? NextLength() : std::nullopt;
    if (length && *length > kMaxFileCharacters - within->tally.characters()) {
      return Past(*within, TextLimit::Characters);
    }
    if (!Str(run.text)) return false;
    if (within) {
      if (const TextLimit passed = within->tally.AddCharacters(run.text); passed != TextLimit::None) {
        return Past(*within, passed);
      }
      const std::optional<std::uint64_t> name = NextLength();
      if (name && *name > static_cast<std::uint64_t>(kMaxFontNameLength)) return Past(*within, TextLimit::FontName);
    }
    if (!Format(run.format)) return false;
    if (within) {
      if (const TextLimit passed = within->tally.AddRun(run.format); passed != TextLimit::None) {
        return Past(*within, passed);
      }
    }
    read.runs.push_back(std::move(run));
  }
  // Tab stops as a paragraph keeps them: ascending, within range, a few.
  std::uint64_t stops = 0;
  if (!U64(stops)) return false;
  if (stops > kMaxTabStops || stops > remaining() / kTabStopBytes) return Fail();
  read.tabStops.reserve(static_cast<std::size_t>(stops));
  for (std::uint64_t i = 0; i < stops; ++i) {
    std::int32_t stop = 0;
    if (!I32(stop)) return false;
    // Each stop must be greater than the one before (the first at least 1): 720 followed by 720
    // fails.
    if (!InRange(stop, read.tabStops.empty() ? 1 : read.tabStops.back() + 1, kMaxIndent)) return Fail();
    read.tabStops.push_back(stop);
  }
  std::uint8_t direction = 0;
  if (!U8(direction)) return false;
  if (direction > static_cast<std::uint8_t>(Direction::RightToLeft)) return Fail();
  read.direction = static_cast<Direction>(direction);
  if (within) {
    // The paragraph is counted only after its runs and stops have read.
    if (const TextLimit passed = within->tally.AddParagraph(); passed != TextLimit::None) return Past(*within, passed);
  }
  p = std::move(read);
  return true;
}

bool Reader::Text(RichText& t) { return ReadText(t, nullptr); }

bool Reader::TextWithin(RichText& t, TextLimit* exceeded) {
  Within within;
  const bool read = ReadText(t, &within);
  if (exceeded) *exceeded = within.exceeded;
  return read;
}

bool Reader::ReadText(RichText& t, Within* within) {
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  // Every paragraph takes at least kParagraphBytes, so the count is bounded before reserve.
  if (n > remaining() / kParagraphBytes) return Fail();
  if (within && n > kMaxFileParagraphs) return Past(*within, TextLimit::Paragraphs);
  RichText read;
  read.paragraphs.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) {
    RichParagraph p;
    if (!ReadParagraph(p, within)) return false;
    read.paragraphs.push_back(std::move(p));
  }
  // Cells read only after all paragraphs, since each names a paragraph by index.
  if (!ReadCells(read, within)) return false;
  if (within) {
    // What it holds costs at least this much together (its glyphs, letters
    // of shaped scripts and the like are not known here): past what a text
    // may cost, it is refused at once, as the box would refuse it.
    TextCost least = within->tally.cost();
    // The tally's cost does not count table paragraphs; they are taken from the cells just read.
    least.tableParagraphs = static_cast<std::size_t>(
        std::count_if(read.paragraphs.begin(), read.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }));
    if (least.Seconds() > kMaxTextSeconds) return Past(*within, TextLimit::Cost);
  }
  t = std::move(read);
  return true;
}

std::string WriteForm(const RichText& text) {
  Writer out;
  out.Text(text);
  // The header of the current version, then the text's bytes.
  return std::string(kFormHeader) + out.Take();
}

std::optional<RichText> ReadForm(std::string_view bytes, TextLimit& exceeded) {
  exceeded = TextLimit::None;
  // Either header is accepted; the version-1 one selects Reader::Cells::Version1.
  const bool version1 = bytes.starts_with(kFormHeaderVersion1);
  if (!version1 && !bytes.starts_with(kFormHeader)) return std::nullopt;
  Reader in(bytes.substr(version1 ? kFormHeaderVersion1.size() : kFormHeader.size()),
            version1 ? Reader::Cells::Version1 : Reader::Cells::WithWidth);
  RichText text;
  // AtEnd also fails on bytes left after the text, so trailing data refuses the whole form.
  if (!in.TextWithin(text, &exceeded) || !in.AtEnd()) return std::nullopt;
  return text;
}

bool Reader::ReadCells(RichText& t, Within* within) {
  const bool version1 = cells_ == Cells::Version1;
  if (version1 && AtEnd()) return true;  // written before texts had tables
  std::uint64_t n = 0;
  if (!U64(n)) return false;
  // Each cell names a distinct paragraph, so there cannot be more cells than paragraphs; a
  // version-1 record is one byte shorter, with no width flag.
  if (n > t.paragraphs.size() || n > remaining() / (version1 ? kCellBytes - 1 : kCellBytes)) return Fail();
  // Within the limits: the tables' paragraphs before a cell is made.
  if (within && n > kMaxTableParagraphs) return Past(*within, TextLimit::TableParagraphs);
  std::uint64_t next = 0;  // the least index the next cell may have
  for (std::uint64_t k = 0; k < n; ++k) {
    std::uint64_t index = 0;
    TableCell cell;
    if (!U64(index) || !I32(cell.row) || !I32(cell.column) || !I32(cell.left) || !I32(cell.right) ||
        !I32(cell.gap) || !I32(cell.borders.left) || !I32(cell.borders.top) || !I32(cell.borders.right) ||
        !I32(cell.borders.bottom)) {
      return false;
    }
    std::uint8_t autoWidth = 0;
    if (!version1 && !U8(autoWidth)) return false;
    // In version 1 the flag is never read and stays 0, so no cell's width follows its text.
    if (autoWidth > 1) return Fail();
    cell.autoWidth = autoWidth == 1;
    // Indices must rise strictly and stay within the paragraphs, so no paragraph is given two
    // cells.
    if (index < next || index >= t.paragraphs.size()) return Fail();
    t.paragraphs[static_cast<std::size_t>(index)].cell = cell;
    next = index + 1;
  }
  // Each cell is read on its own; the table's rules are checked once over all of them.
  if (!TablesWellFormed(t)) return Fail();
  return true;
}

}  // namespace doc::wire
