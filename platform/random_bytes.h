#pragma once
#include <cstddef>

namespace nPlatform {

// Fills the buffer with bytes from the operating system's random source (getrandom, else /dev/urandom).
// Returns false only when neither source can deliver.
bool FillRandomBytes(void* buffer, size_t size);

} // namespace nPlatform
