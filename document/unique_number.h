#pragma once
#include <cstdint>

// The program-wide counter of unique numbers (image lists, image entries, temporary files). Returns the current value
// and moves the counter on; safe from any thread. The first value is 1, so 0 never names anything.
uint32_t NextUniqueNumber();
