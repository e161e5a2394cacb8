// A lossless binary form of RichText, for the layout check's request and
// answer (layout_probe.h): every character (line breaks, separators and
// unpaired surrogates included) and every font name as it is, and the
// tables' cells, each number little-endian. The reading side trusts nothing: every count and length is
// checked against the bytes that are really there before anything is
// allocated, and every value against the range a text may have.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/document/rich_text.h"

namespace platform::doc {
class TextTally;
}

namespace platform::doc::wire {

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
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U8(std::uint8_t& v);
  bool I32(std::int32_t& v);
  bool U64(std::uint64_t& v);
  bool F64(double& v);  // finite values only
  bool Str(QString& s);
  bool Bytes(std::string& b);
  bool Format(CharFormat& f);
  bool Paragraph(RichParagraph& p);
  bool Text(RichText& t);
  // A text that holds no more than `paragraphs` paragraphs and
  // `characters` characters as a box holds it (a paragraph's end or a line
  // break within a run is a paragraph too, as TextTally counts them): each
  // counted as it is read, so that nothing past them is built. False when
  // it holds more.
  bool TextWithin(RichText& t, std::size_t paragraphs, std::size_t characters);

  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && pos_ == bytes_.size(); }
  std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

 private:
  bool Take(std::size_t n, const char*& at);
  bool Fail() { return ok_ = false; }
  // What a text read may still hold (TextWithin), counted in `tally`.
  struct Within {
    TextTally& tally;
    std::size_t paragraphs;
    std::size_t characters;
  };
  bool ReadParagraph(RichParagraph& p, Within* within);
  // The cells of the text's paragraphs (Writer::Cells), which must keep to
  // the rules of a table (TablesWellFormed).
  bool ReadCells(RichText& t);

  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace platform::doc::wire
