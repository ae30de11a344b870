#pragma once
// The LUT engine: per-channel lookup tables applied to an image, or one 65536-entry table applied to a 16-bit mask,
// in place. Tone and keying filters build the tables; the engine does no colour arithmetic of its own.
#include <cstdint>

#include "effects/engines/engine.h"

class cRGBABlock;
class cMask16Block;

namespace nRender8 {

// A row engine: built, run once and destroyed by ApplyLUT. The tables belong to the caller and are only read while
// the engine runs. An image of many pixels has its rows spread over the worker pool; a small one is done on the
// calling thread, where waking the workers would cost more than the lookups.
class cLUT : public cRowEngine {
public:
    cLUT(cRGBABlock* image, const int32_t* red, const int32_t* green, const int32_t* blue, const int32_t* alpha)
        : cRowEngine(image), mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}

    // Every pixel of the width x height area becomes alpha[A] << 24 | red[R] << 16 | green[G] << 8 | blue[B].
    // Entries must lie in 0 .. 255: they are packed without masking.
    void Apply();
    // One row of the image.
    void ProcessItem(int32_t row) override;

private:
    const int32_t* mRed;
    const int32_t* mGreen;
    const int32_t* mBlue;
    const int32_t* mAlpha;
};

// Four 256-entry tables over the image in place. A null image or table, or an image without pixels, is left alone.
void ApplyLUT(cRGBABlock* image, const int32_t* red, const int32_t* green, const int32_t* blue, const int32_t* alpha);

// Every sample v of the mask becomes the low 16 bits of table[v] (65536 entries). Null arguments are ignored.
void ApplyLUTMask16(cMask16Block* mask, const int32_t* table);

} // namespace nRender8
