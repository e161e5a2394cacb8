// Zeroed memory for value cubes. A small block comes from calloc; a block of
// at least kHugePageBytes is mapped anonymously, aligned to 2 MB and marked
// for transparent huge pages, so that the kernel backs it with 2 MB pages
// (one fault and one page-table entry per 2 MB instead of per 4 KB) and
// releases it in one step. Either way the memory starts as zero pages the
// kernel only backs when they are first written, so cells a decoder never
// writes cost nothing.
#pragma once

#include <cstddef>

namespace core {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// bytes zeroed bytes, or nullptr when they cannot be had. bytes 0 gives
// nullptr.
void* AllocateZeroedCells(std::size_t bytes);
// Frees what AllocateZeroedCells(bytes) returned; nullptr does nothing.
void FreeZeroedCells(void* memory, std::size_t bytes) noexcept;

}  // namespace core
