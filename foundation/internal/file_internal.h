#pragma once
#include <cstddef>

namespace nInternal {

// Replaces the allocator of the memory file's pages and flattened blocks (tests only; blocks are released with
// std::free, so a replacement hands out std::malloc memory or null). Null restores std::malloc. Returns the
// previous allocator.
using tFileBlockAllocator = void* (*)(size_t size);
tFileBlockAllocator SetFileMemoryAllocatorForTesting(tFileBlockAllocator allocator);

} // namespace nInternal
