#pragma once
// The colour replacer engines. cColorReplacerBasic replaces one colour by another: pixels whose straight colour lies
// within a tolerance sphere around the match colour take the replacement colour, blended softly near the sphere's
// surface. cColorReplacer shifts hue, saturation and lightness of the pixels whose hue lies in a hue band (or
// outside it), weighted by the band's hue table.
#include <cstdint>

#include "effects/engines/engine.h"
#include "effects/params/color_channel_range.h"
#include "image/rgba_block.h"

namespace nRender8 {

// Row-parallel over the destination rows; ProcessRange replaces a band of rows.
class cColorReplacerBasic : public cRowEngine {
public:
    cColorReplacerBasic(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel replacement, cRGBAPixel match,
                        int32_t tolerance, int32_t softness);

    void ProcessRange(int32_t first, int32_t last) override;

private:
    const cRGBABlock* mSource;
    int32_t mTolerance;
    int32_t mSoftness;
    int32_t mTolerance2;
    cRGBAPixel mMatch;
    cRGBAPixel mReplacement;
};

// Row-parallel over the destination rows. Expects straight colour (callers un-premultiply first).
class cColorReplacer : public cRowEngine {
public:
    // hueShift is in hue-table steps (359 make the turn), the saturation and lightness shifts in 1/255 units. With
    // outside false the shifts apply inside the band, with outside true outside it.
    cColorReplacer(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band, bool outside,
                   double hueShift, double saturationShift, double lightnessShift);

    void ProcessRange(int32_t first, int32_t last) override;

private:
    const cRGBABlock* mSource;
    cColorChannelRange mBand;
    uint8_t mOutside;
    double mHueShift;
    double mSaturationShift;
    double mLightnessShift;
    int32_t mTable[360];
};

// Same-size images (one image may be passed as both); mismatched sizes or missing pixels leave the destination.
void RenderColorReplacerBasic(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel replacement,
                              cRGBAPixel match, int32_t tolerance, int32_t softness);
void RenderColorReplacer(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band,
                         bool outside, double hueShift, double saturationShift, double lightnessShift);

} // namespace nRender8
