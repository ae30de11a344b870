#pragma once
#include <cstdint>

namespace nImageAllocation {

// The largest byte count an image or mask may take: memory accounting counts sizes in 32 bits.
constexpr int64_t kMaxBytes = INT32_MAX;

// Allocates byteCount bytes (zero-filled when zero is set). On failure calls ReleaseMemory once and retries once.
// Null for a negative count, a count above kMaxBytes, or a second failure. A count of 0 gives a valid pointer.
void* Allocate(int64_t byteCount, bool zero);
void Free(void* block);

// Test seam: makes the next count allocations fail as if memory were exhausted.
void ForceFailuresForTesting(int32_t count);

} // namespace nImageAllocation
