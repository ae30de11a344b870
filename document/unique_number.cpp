/*
 * Hands out program-wide numbers from one atomic counter, which starts at 1 and steps over 0 when
 * it wraps.
 */
#include "document/unique_number.h"

#include <atomic>

namespace {
std::atomic<uint32_t> gNextUniqueNumber{1};
} // namespace

uint32_t NextUniqueNumber() {
    uint32_t value = gNextUniqueNumber.fetch_add(1, std::memory_order_relaxed);
    if (value == 0) {
        // Wrapped around: 0 stays reserved for "none".
        value = gNextUniqueNumber.fetch_add(1, std::memory_order_relaxed);
    }
    return value;
}
