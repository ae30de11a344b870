#pragma once
#include <cstdint>

#include "foundation/result_code.h"

// The result of the mask operations that could not get their working memory.
constexpr int32_t kOutOfMemory = FourCC("mem ");
