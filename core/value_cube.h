// The value cube of a measurement: cells indexed (direction, statistic,
// stream, group, sample), the first four 1-based and the sample 0-based
// (sample 0 exists and is not used). One flat allocation with the sample
// index fastest, then group, stream, statistic, direction, so that one
// statistic's time series is contiguous.
//
// Sizes come from logfiles: the allocation is overflow-checked and capped,
// and a cube that cannot be allocated, like a cell outside the cube, is a
// CubeError that fails the decoder, never the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/cube_memory.h"

namespace core {

class CubeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A cube (or the rows and sample times beside it) of an allowed size for
// which the memory could not be had.
class CubeMemoryError : public CubeError {
 public:
  using CubeError::CubeError;
};

// No cube may take more than this (the program's measurements are far smaller).
inline constexpr std::uint64_t kMaxCubeBytes = std::uint64_t{4} << 30;

template <typename T>
class ValueCube {
 public:
  ValueCube() = default;
  ValueCube(ValueCube&&) noexcept = default;
  ValueCube& operator=(ValueCube&&) noexcept = default;
  // Copies are for tests and tools; the import road only moves cubes.
  ValueCube(const ValueCube& other) { *this = other; }
  ValueCube& operator=(const ValueCube& other) {
    if (this == &other) return *this;
    Release();
    if (other.size_ != 0) {
      const std::size_t bytes = other.size_ * sizeof(T);
      T* memory = static_cast<T*>(AllocateZeroedCells(bytes));
      if (!memory) throw CubeMemoryError("a copy of the cube cannot be allocated");
      std::memcpy(memory, other.cells_.get(), bytes);
      cells_ = Cells(memory, Free{bytes});
      size_ = other.size_;
      dims_ = other.dims_;
    }
    return *this;
  }

  // directions x stats x streams x groups x (samples + 1) cells, all 0; any
  // previous contents are dropped.
  void Allocate(std::int32_t directions, std::int32_t stats, std::int32_t streams, std::int32_t groups,
                std::int32_t samples) {
    Release();
    if (directions < 0 || stats < 0 || streams < 0 || groups < 0 || samples < 0) {
      throw CubeError("negative cube dimension");
    }
    const std::array<std::uint64_t, 5> dims = {
        static_cast<std::uint64_t>(directions), static_cast<std::uint64_t>(stats),
        static_cast<std::uint64_t>(streams), static_cast<std::uint64_t>(groups),
        static_cast<std::uint64_t>(samples) + 1};
    std::uint64_t cells = 1;
    for (std::uint64_t d : dims) {
      if (__builtin_mul_overflow(cells, d, &cells)) throw CubeError("cube size overflows");
    }
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(cells, sizeof(T), &bytes) || bytes > kMaxCubeBytes) {
      throw CubeError("cube of " + std::to_string(cells) + " cells is too large");
    }
    static_assert(std::is_trivially_copyable_v<T>);
    // Zero pages until written (cube_memory.h): the cells a decoder never
    // writes (statistics a group does not have) cost nothing, and each cell
    // the decoder writes is written once.
    const auto length = static_cast<std::size_t>(bytes);
    void* memory = AllocateZeroedCells(length);
    if (cells != 0 && !memory) {
      throw CubeMemoryError("cube of " + std::to_string(cells) + " cells cannot be allocated");
    }
    cells_ = Cells(static_cast<T*>(memory), Free{length});
    size_ = static_cast<std::size_t>(cells);
    dims_ = {directions, stats, streams, groups, samples};
  }

  void Release() {
    cells_.reset();
    size_ = 0;
    dims_ = {};
  }

  bool allocated() const { return size_ != 0; }
  std::int32_t directions() const { return dims_[0]; }
  std::int32_t stats() const { return dims_[1]; }
  std::int32_t streams() const { return dims_[2]; }
  std::int32_t groups() const { return dims_[3]; }
  std::int32_t samples() const { return dims_[4]; }

  T& operator()(std::int32_t d, std::int32_t s, std::int32_t r, std::int32_t g, std::int32_t n) {
    return cells_[Index(d, s, r, g, n)];
  }
  const T& operator()(std::int32_t d, std::int32_t s, std::int32_t r, std::int32_t g, std::int32_t n) const {
    return cells_[Index(d, s, r, g, n)];
  }

  // Samples 0..samples() of one statistic of one stream, group and direction.
  std::span<T> Series(std::int32_t d, std::int32_t s, std::int32_t r, std::int32_t g) {
    return std::span<T>(cells_.get(), size_).subspan(Index(d, s, r, g, 0), static_cast<std::size_t>(dims_[4]) + 1);
  }
  std::span<const T> Series(std::int32_t d, std::int32_t s, std::int32_t r, std::int32_t g) const {
    return std::span<const T>(cells_.get(), size_)
        .subspan(Index(d, s, r, g, 0), static_cast<std::size_t>(dims_[4]) + 1);
  }

  // Every cell, sample index fastest.
  std::span<const T> data() const { return std::span<const T>(cells_.get(), size_); }

  // The same dimensions and the same bytes in every cell.
  friend bool operator==(const ValueCube& a, const ValueCube& b) {
    return a.dims_ == b.dims_ && a.size_ == b.size_ &&
           (a.size_ == 0 || std::memcmp(a.cells_.get(), b.cells_.get(), a.size_ * sizeof(T)) == 0);
  }

 private:
  std::size_t Index(std::int32_t d, std::int32_t s, std::int32_t r, std::int32_t g, std::int32_t n) const {
    if (d < 1 || d > dims_[0] || s < 1 || s > dims_[1] || r < 1 || r > dims_[2] || g < 1 || g > dims_[3] || n < 0 ||
        n > dims_[4]) {
      throw CubeError("cell (" + std::to_string(d) + ", " + std::to_string(s) + ", " + std::to_string(r) + ", " +
                      std::to_string(g) + ", " + std::to_string(n) + ") is outside the cube");
    }
    std::size_t index = static_cast<std::size_t>(d - 1);
    index = index * static_cast<std::size_t>(dims_[1]) + static_cast<std::size_t>(s - 1);
    index = index * static_cast<std::size_t>(dims_[2]) + static_cast<std::size_t>(r - 1);
    index = index * static_cast<std::size_t>(dims_[3]) + static_cast<std::size_t>(g - 1);
    return index * (static_cast<std::size_t>(dims_[4]) + 1) + static_cast<std::size_t>(n);
  }

  struct Free {
    std::size_t bytes = 0;
    void operator()(T* p) const noexcept { FreeZeroedCells(p, bytes); }
  };
  using Cells = std::unique_ptr<T[], Free>;
  Cells cells_;
  std::size_t size_ = 0;
  std::array<std::int32_t, 5> dims_{};
};

}  // namespace core
