#include "core/cube_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace core {
namespace {

bool IsMapped(std::size_t bytes) { return bytes >= kHugePageBytes; }

// The mapped length: whole huge pages, so that the block's tail can be a
// huge page too.
std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

}  // namespace

void* AllocateZeroedCells(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (!IsMapped(bytes)) return std::calloc(bytes, 1);
  if (bytes > SIZE_MAX - 2 * kHugePageBytes) return nullptr;
  // Map one huge page more than needed and trim both ends so that the block
  // starts on a 2 MB boundary.
  const std::size_t length = MappedLength(bytes);
  const std::size_t reserved = length + kHugePageBytes;
  void* map = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(std::uintptr_t{kHugePageBytes} - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = reserved - head - length;
  if (head != 0) ::munmap(map, head);
  if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: without transparent huge pages the block is plain pages.
  ::madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void FreeZeroedCells(void* memory, std::size_t bytes) noexcept {
  if (!memory) return;
  if (IsMapped(bytes)) {
    ::munmap(memory, MappedLength(bytes));
  } else {
    std::free(memory);
  }
}

}  // namespace core
