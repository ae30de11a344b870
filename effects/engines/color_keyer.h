#pragma once
// The colour keyer engine: pixels whose straight colour lies within a tolerance sphere around the key colour become
// transparent, pixels in a soft shell around it fade, the rest stay; inverted, the pixels near the key colour stay
// and the rest go.
#include <cstdint>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

namespace nRender8 {

// A row-parallel engine over the destination rows; each band of rows is keyed by ProcessRange.
class cColorKeyer : public cRowEngine {
public:
    cColorKeyer(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel key, int32_t tolerance, int32_t softness,
                bool invert);

    void ProcessRange(int32_t first, int32_t last) override;

private:
    const cRGBABlock* mSource;
    int32_t mTolerance;
    int32_t mSoftness;
    int32_t mTolerance2;
    int32_t mSoftness2;
    cRGBAPixel mKey;
    uint8_t mInvert;
};

// Keys the source into the destination (same size; the same image may be passed as both). Tolerance and softness
// are 0 .. 255; the key colour's alpha is not used. Images of different sizes or without pixels are left alone.
void RenderColorKeyer(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel key, int32_t tolerance,
                      int32_t softness, bool invert);

} // namespace nRender8
