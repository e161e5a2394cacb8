// Appends little-endian values to a growing byte buffer: the building block
// of every logfile the tests and the sample generator write.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace logwriter {

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  ByteWriter& U8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  ByteWriter& I8(std::int8_t v) { return U8(static_cast<std::uint8_t>(v)); }
  ByteWriter& U16(std::uint16_t v) { return Little(v, 2); }
  ByteWriter& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
  ByteWriter& U32(std::uint32_t v) { return Little(v, 4); }
  ByteWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  ByteWriter& U64(std::uint64_t v) { return Little(v, 8); }
  ByteWriter& I64(std::int64_t v) { return U64(static_cast<std::uint64_t>(v)); }
  ByteWriter& F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
  ByteWriter& F64(double v) { return U64(std::bit_cast<std::uint64_t>(v)); }
  // A 64-bit counter as the logfiles store it: low word first.
  ByteWriter& Counter64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32)); }
  // The same, high word first (the LAN interface blocks).
  ByteWriter& Counter64HighFirst(std::uint64_t v) {
    return U32(static_cast<std::uint32_t>(v >> 32)).U32(static_cast<std::uint32_t>(v));
  }

  // Characters as single bytes, without a terminator.
  ByteWriter& Chars(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // Characters and a zero byte.
  ByteWriter& CString(std::string_view text) { return Chars(text).U8(0); }
  // Characters padded with blanks (or cut) to a fixed width.
  ByteWriter& Padded(std::string_view text, std::size_t width, char pad = ' ') {
    for (std::size_t i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
    return *this;
  }
  ByteWriter& Fill(std::size_t count, std::uint8_t value = 0) {
    bytes_.insert(bytes_.end(), count, value);
    return *this;
  }
  ByteWriter& Bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  ByteWriter& Append(const ByteWriter& other) { return Bytes(other.bytes_); }

  // Overwrites bytes already written.
  void PatchU8(std::size_t at, std::uint8_t v) { bytes_.at(at) = v; }
  void PatchU16(std::size_t at, std::uint16_t v) { Patch(at, v, 2); }
  void PatchU32(std::size_t at, std::uint32_t v) { Patch(at, v, 4); }

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  ByteWriter& Little(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  void Patch(std::size_t at, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace logwriter
