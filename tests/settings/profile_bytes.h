// Hand-assembled profile files for the tests: little-endian fields appended
// in the order the file layouts give them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace profile_bytes {

class Bytes {
 public:
  Bytes& I16(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 2); }
  Bytes& I32(std::int64_t v) { return Le(static_cast<std::uint32_t>(v), 4); }
  Bytes& F32(float v) { return Le(std::bit_cast<std::uint32_t>(v), 4); }
  Bytes& F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Le(static_cast<std::uint32_t>(bits), 4);
    return Le(static_cast<std::uint32_t>(bits >> 32), 4);
  }
  Bytes& U8(unsigned v) {
    s_.push_back(static_cast<char>(v));
    return *this;
  }
  // A text: 16-bit length, then the bytes as given (already in the code page).
  Bytes& Text(std::string_view bytes) {
    I16(static_cast<std::int32_t>(bytes.size()));
    s_.append(bytes);
    return *this;
  }
  Bytes& Raw(std::string_view bytes) {
    s_.append(bytes);
    return *this;
  }
  Bytes& Fill(std::size_t n, unsigned char value = 0) {
    s_.append(n, static_cast<char>(value));
    return *this;
  }
  // Dynamic-array headers.
  Bytes& NoArray() { return I16(0); }
  Bytes& ArrayOf(std::int64_t count, std::int64_t lowerBound = 0) { return I16(1).I32(count).I32(lowerBound); }
  Bytes& Append(const Bytes& other) { return Raw(other.str()); }

  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }

 private:
  Bytes& Le(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s_.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
    return *this;
  }
  std::string s_;
};

// The 208-byte header: signature, banner (padded with blanks), 26, version.
inline Bytes Header(std::string_view banner, float version = 4.0f, std::string_view signature = "KTW") {
  Bytes b;
  b.Raw(signature).Raw(banner.substr(0, 200)).Fill(200 - std::min<std::size_t>(banner.size(), 200), ' ');
  return b.U8(26).F32(version);
}

}  // namespace profile_bytes
