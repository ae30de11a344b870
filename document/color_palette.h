#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The colours of the palette panel: a named list of up to kMaxColors 32-bit colours, the current one, and the size
// of the swatches (a swatch measures 9 x mSwatchSize interface units).
class cColorPalette {
public:
    static constexpr int32_t kMaxColors = 1024;

    // Empty: no colours, the first current, swatch size 2, every slot 0.
    explicit cColorPalette(const cWString& name);

    cWString mName;
    int32_t mCount = 0;
    int32_t mCurrent = 0;
    int32_t mSwatchSize = 2;
    uint32_t mColors[kMaxColors] = {};
};
