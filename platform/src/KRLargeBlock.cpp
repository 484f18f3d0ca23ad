#include <krCoreLib/platform/KRLargeBlock.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/mman.h>

namespace {

// The huge page size of x86-64 and of arm64 with 4 KiB pages (one page
// table's reach); only whole, aligned huge pages of a block are offered.
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// Two huge pages: a block this large always holds at least one whole one.
constexpr std::size_t kOfferFrom = 2 * kHugePage;

}  // namespace

void* SKRLargeBlock::Resize(void* block, std::size_t bytes) noexcept {
  // No object may be larger than PTRDIFF_MAX bytes (pointer differences
  // within it must be representable).
  if (bytes == 0 || bytes > std::size_t(PTRDIFF_MAX))
    return nullptr;
  if (bytes < kOfferFrom)
    return std::realloc(block, bytes);
  void* resized = std::malloc(bytes);
  if (resized == nullptr)
    return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(resized);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  // Only a hint: where huge pages are off or the call is refused, the
  // block works the same with small pages.
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  // The usable size is at least what was asked for the block.
  if (block != nullptr) {
    std::memcpy(resized, block, std::min(bytes, malloc_usable_size(block)));
    std::free(block);
  }
  return resized;
}

void SKRLargeBlock::Free(void* block) noexcept {
  std::free(block);
}
