#pragma once
#include <cstdint>
#include <vector>

#include "platform/system_info.h"

namespace nOS::nInternal {

// Runs processor detection again with the current environment and recomputes the working count (tests only).
void RedetectProcessorCount();

// The n-th adapter (from 0) whose 8-byte address field is not all zero, in the list's order; null when none.
const nPlatform::cNetworkAdapter* SelectAdapter(const std::vector<nPlatform::cNetworkAdapter>& adapters, int32_t n);
// The first 6 address bytes, first byte most significant.
uint64_t AdapterAddress(const nPlatform::cNetworkAdapter& adapter);

// The English name of an ISO 639 language code; English for a code the table does not know.
const char16_t* LanguageNameFromCode(const char* code);

} // namespace nOS::nInternal
