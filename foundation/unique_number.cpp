#include "foundation/unique_number.h"

#include <atomic>

namespace {
std::atomic<uint32_t> gNextUniqueNumber{1024};
} // namespace

uint32_t NextUniqueNumber() {
    uint32_t value = gNextUniqueNumber.fetch_add(1, std::memory_order_relaxed);
    if (value == 0) {
        value = gNextUniqueNumber.fetch_add(1, std::memory_order_relaxed);
    }
    return value;
}
