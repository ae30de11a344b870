#pragma once
// The block hash of the share services' file transfer: a 32-bit hash of each block sent (at most 1048576 bytes),
// which the receiver computes again over the bytes received and compares. It only detects damage. No state: any
// thread may call it.
#include <cstdint>

uint32_t RSHash(const uint8_t* bytes, uint32_t length);
