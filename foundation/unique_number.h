#pragma once
#include <cstdint>

// The program-wide counter that names image lists, layer images, clips and temporary files. Returns the current
// value and moves the counter on, atomically, so any thread may ask. The first value after start is 1024; the
// counter is never reset or stored, and 0 is skipped should it ever wrap, so that 0 never names anything.
uint32_t NextUniqueNumber();
