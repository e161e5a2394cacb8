// A bounds-checked little-endian reader over bytes that come from outside
// (logfiles, profile files). Every read checks that the bytes exist and
// throws ReadPastEnd when they do not: a read never yields zeros, and one
// catch at the top of a reader turns any overrun into one failure.
//
// A cursor sees a window of a larger buffer: offsets passed to and returned
// by it are 0-based within the window; base() is the window's offset in the
// whole buffer (for a logfile: the file offset of the window's first byte).
// Cursors do not own their bytes; the buffer must outlive them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class ReadPastEnd : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteCursor {
 public:
  ByteCursor() = default;
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::uint64_t base = 0) : bytes_(bytes), base_(base) {}

  // Size of the window, current offset within it, bytes left after the offset.
  std::uint64_t size() const { return bytes_.size(); }
  std::uint64_t offset() const { return pos_; }
  std::uint64_t remaining() const { return bytes_.size() - pos_; }
  // Offset of the window's first byte in the whole buffer.
  std::uint64_t base() const { return base_; }
  // Offset of the current position in the whole buffer.
  std::uint64_t absolute() const { return base_ + pos_; }

  bool Has(std::uint64_t count) const { return count <= remaining(); }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  // Moves to an offset within the window; the end itself is allowed.
  void Seek(std::uint64_t offset) {
    if (offset > bytes_.size()) Fail("seek", offset);
    pos_ = static_cast<std::size_t>(offset);
  }
  void Skip(std::uint64_t count) {
    Need(count);
    pos_ += static_cast<std::size_t>(count);
  }

  std::uint8_t U8() { return Read<std::uint8_t>(); }
  std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
  std::uint16_t U16() { return Read<std::uint16_t>(); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() { return Read<std::uint32_t>(); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64() { return Read<std::uint64_t>(); }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  float F32() { return std::bit_cast<float>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }

  // Values at an offset of the window, without moving.
  std::uint32_t U32At(std::uint64_t offset) const { return ReadAt<std::uint32_t>(offset); }
  std::uint64_t U64At(std::uint64_t offset) const { return ReadAt<std::uint64_t>(offset); }

  // The next count bytes, and the position moved past them.
  std::span<const std::uint8_t> Bytes(std::uint64_t count) {
    Need(count);
    auto out = bytes_.subspan(pos_, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return out;
  }
  // The next count bytes as single-byte characters, unconverted.
  std::string Chars(std::uint64_t count) {
    const auto raw = Bytes(count);
    return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
  }

  // A cursor over [offset, offset + length) of this window, positioned at its
  // start; this cursor does not move.
  ByteCursor Window(std::uint64_t offset, std::uint64_t length) const {
    if (offset > bytes_.size() || length > bytes_.size() - offset) Fail("window", offset, length);
    return ByteCursor(bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)),
                      base_ + offset);
  }
  // A cursor over the next length bytes; this cursor moves past them.
  ByteCursor Take(std::uint64_t length) {
    ByteCursor out = Window(pos_, length);
    pos_ += static_cast<std::size_t>(length);
    return out;
  }
  // The window from the current position to its end.
  ByteCursor Rest() const { return Window(pos_, remaining()); }

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::string_view chars() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  }

 private:
  template <typename T>
  T ReadAt(std::uint64_t offset) const {
    if (offset > bytes_.size() || sizeof(T) > bytes_.size() - offset) Fail("read", offset, sizeof(T));
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) value = ByteSwap(value);
    return value;
  }

  template <typename T>
  static T ByteSwap(T value) {
    T out = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      out = static_cast<T>(out << 8 | (value & 0xFF));
      value = static_cast<T>(value >> 8);
    }
    return out;
  }

  template <typename T>
  T Read() {
    Need(sizeof(T));
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value = static_cast<T>(value | static_cast<T>(static_cast<T>(bytes_[pos_ + i]) << (8 * i)));
    }
    pos_ += sizeof(T);
    return value;
  }

  void Need(std::uint64_t count) const {
    if (count > remaining()) Fail("read", pos_, count);
  }

  [[noreturn]] void Fail(const char* what, std::uint64_t offset, std::uint64_t count = 0) const {
    throw ReadPastEnd(std::string(what) + " of " + std::to_string(count) + " bytes at offset " +
                      std::to_string(base_ + offset) + " past the end of " + std::to_string(bytes_.size()) +
                      " bytes at offset " + std::to_string(base_));
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::uint64_t base_ = 0;
};

// Overflow-checked size arithmetic for sizes read from outside.
inline bool CheckedAdd(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  return !__builtin_add_overflow(a, b, &out);
}
inline bool CheckedMul(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

}  // namespace platform
