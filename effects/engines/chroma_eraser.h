#pragma once
// The chroma eraser engine: takes the colour out of pixels whose hue lies in a hue band (or outside it, inverted),
// lowering their HSL saturation by the band's hue weight and keeping hue, lightness and alpha. Works on straight
// colour: callers un-premultiply before and premultiply after.
#include <cstdint>

#include "effects/params/color_channel_range.h"

class cRGBABlock;

namespace nRender8 {

// A serial engine: built, run once and destroyed by RenderChromaEraser.
class cChromaEraser {
public:
    cChromaEraser(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band, bool invert)
        : mDestination(destination), mSource(source), mBand(band), mInvert(invert ? 1 : 0) {}
    virtual ~cChromaEraser() = default;
    cChromaEraser(const cChromaEraser&) = delete;
    cChromaEraser& operator=(const cChromaEraser&) = delete;

    // Builds the hue table and converts every pixel of the source into the destination, in memory order.
    void Erase();

private:
    cRGBABlock* mDestination;
    const cRGBABlock* mSource;
    cColorChannelRange mBand;
    uint8_t mInvert;
};

// Same-size images (callers pass one image as both); mismatched sizes or missing pixels leave the destination.
void RenderChromaEraser(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band, bool invert);

} // namespace nRender8
