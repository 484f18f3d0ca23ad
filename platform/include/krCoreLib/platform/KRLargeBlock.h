// Blocks of heap memory for arrays of plain entries that grow large, such
// as the nodes and the index of an object list.
//
// A block below 4 MiB grows in place where the allocator can extend it. A
// block of 4 MiB or more is made anew, offered to the kernel for
// transparent huge pages before the former contents are copied in (pages
// already backed stay small): a large hash index is read at random, and
// with 4 KiB pages nearly every read of a million-entry index also misses
// the address translation cache.
//
// Blocks come from the C heap: any block made here may be passed to
// std::free, and SKRLargeBlock::Free is std::free. Thread-safe.
#pragma once

#include <krCoreLib/core/KRExport.h>

#include <cstddef>

struct SKRLargeBlock {
  // `block` (null for a new one) resized to `bytes`, its contents kept up
  // to the smaller size. Null when the memory is not available or `bytes`
  // is 0 or above PTRDIFF_MAX; `block` is then left as it was.
  KRCORELIB_API static void* Resize(void* block, std::size_t bytes) noexcept;
  // Releases a block; null is ignored.
  KRCORELIB_API static void Free(void* block) noexcept;
};
