// A lossless binary form of RichText, for the layout check's request and
// answer (layout_probe.h): every character (line breaks, separators and
// unpaired surrogates included) and every font name as it is, and the
// tables' cells, each number little-endian. The reading side trusts nothing: every count and length is
// checked against the bytes that are really there before anything is
// allocated, and every value against the range a text may have.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/rich_text.h"
#include "document/text_limits.h"

namespace doc::wire {

// The bytes of the form's records: a length, and the fewest bytes a run and
// a paragraph take (no count may ask for more of them than the bytes left
// could hold).
inline constexpr std::size_t kLengthBytes = 8;
inline constexpr std::size_t kFormatBytes = kLengthBytes + 8 + 3 + 8;
inline constexpr std::size_t kRunBytes = kLengthBytes + kFormatBytes;
inline constexpr std::size_t kParagraphBytes = 1 + 5 * 4 + kLengthBytes + kLengthBytes + 1;
inline constexpr std::size_t kTabStopBytes = 4;
// A table's cell: its paragraph's index, nine numbers and whether its width
// follows its text.
inline constexpr std::size_t kCellBytes = kLengthBytes + 9 * 4 + 1;

// The most bytes a text takes in this form that keeps within the limits of
// a text (text_limits.h), as TextWithin reads it: every paragraph with the
// most tab stops and in a table's cell, every run with the longest font
// name, two bytes a character. The one sum of the worst case: a record the form gains is
// added here.
inline constexpr std::size_t kLargestTextBytes =
    kLengthBytes + kMaxFileParagraphs * (kParagraphBytes + kMaxTabStops * kTabStopBytes) +
    kMaxFileRuns * (kRunBytes + 2 * static_cast<std::size_t>(kMaxFontNameLength)) + 2 * kMaxFileCharacters +
    kLengthBytes + kMaxFileParagraphs * kCellBytes;

class Writer {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void I32(std::int32_t v);
  void U64(std::uint64_t v);
  void F64(double v);
  // A length in UTF-16 units, then the units.
  void Str(const QString& s);
  // A length in bytes, then the bytes.
  void Bytes(std::string_view b);
  void Format(const CharFormat& f);
  void Paragraph(const RichParagraph& p);  // its runs too
  void Text(const RichText& t);
  // The places of the text's paragraphs that stand in tables (after its paragraphs).
  void Cells(const RichText& t);

  const std::string& bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Each read is false (and every later one too) once the bytes end early or
// hold a value out of range; the value read is then left as it was.
class Reader {
 public:
  // The cells of the form of version 1 (a box's copy from an earlier build)
  // do not say whether their widths follow their texts (none does), and a
  // text without tables may end before its cells' count.
  enum class Cells { WithWidth, Version1 };
  explicit Reader(std::string_view bytes, Cells cells = Cells::WithWidth) : bytes_(bytes), cells_(cells) {}
  bool U8(std::uint8_t& v);
  bool I32(std::int32_t& v);
  bool U64(std::uint64_t& v);
  bool F64(double& v);  // finite values only
  bool Str(QString& s);
  bool Bytes(std::string& b);
  bool Format(CharFormat& f);
  bool Paragraph(RichParagraph& p);
  bool Text(RichText& t);
  // A text that keeps within the limits of a text as a box holds it
  // (TextTally's paragraphs, runs, characters, fonts, font names, marks of
  // direction and the tables' paragraphs; a paragraph's end or a line break
  // within a run is a paragraph too): each count judged as it is read, before what it counts
  // is made, so that nothing past a limit is built. False when it passes
  // one (said in `exceeded`, when given) or does not read (`exceeded` left
  // None).
  bool TextWithin(RichText& t, TextLimit* exceeded = nullptr);

  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && pos_ == bytes_.size(); }
  std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  // The bytes read so far (however the reading ended).
  std::size_t position() const { return pos_; }

 private:
  bool Take(std::size_t n, const char*& at);
  bool Fail() { return ok_ = false; }
  // A text read within the limits (TextWithin): counted in `tally`, the
  // limit passed in `exceeded`.
  struct Within {
    TextTally tally;
    TextLimit exceeded = TextLimit::None;
  };
  bool Past(Within& within, TextLimit limit) {
    within.exceeded = limit;
    return Fail();
  }
  // The length that the next string says it has, when its bytes could hold
  // it; none when they could not (reading it fails then).
  std::optional<std::uint64_t> NextLength() const;
  bool ReadText(RichText& t, Within* within);
  bool ReadParagraph(RichParagraph& p, Within* within);
  // The cells of the text's paragraphs (Writer::Cells), which must keep to
  // the rules of a table (TablesWellFormed); within the limits, no more
  // than the tables of a text may hold.
  bool ReadCells(RichText& t, Within* within);

  std::string_view bytes_;
  Cells cells_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// A box's own copy of a text, as it puts it on the clipboard for a paste
// in any box: a header that names the form and its version, then the text.
// Outside input like any other (any program may put such bytes there):
// read within the limits of a text. A justified paragraph's alignment (3)
// came within version 2: no form an earlier build wrote holds it, and such
// a build finds it out of range and pastes the kinds beside the form
// instead, while every form without it reads there as before.
inline constexpr std::string_view kFormHeader = "Lumivar rich text 2\n";
// The form an earlier build put there (Reader::Cells::Version1).
inline constexpr std::string_view kFormHeaderVersion1 = "Lumivar rich text 1\n";
std::string WriteForm(const RichText& text);
// The text of a form, of this version or the one before: none when it
// passes a limit of a text (`exceeded` says which; nothing past it is
// built) or does not read (`exceeded` None): no header of either version,
// cut short, counts that lie, a value out of range, bytes after the text.
std::optional<RichText> ReadForm(std::string_view bytes, TextLimit& exceeded);

}  // namespace doc::wire
