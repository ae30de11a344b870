#pragma once
// The luma range engine: recolours an image through a 256-entry colour table indexed by one channel of each pixel
// (its luma, alpha, red, green or blue). The Luma range filter fills the table from its gradient.
#include <cstdint>

#include "image/rgba_block.h"

namespace nRender8 {

// A serial engine: built, run once on the calling thread and destroyed by RenderLumaRange.
class cLumaRange {
public:
    enum eChannel : int32_t { kLuma = 1, kAlpha = 2, kRed = 3, kGreen = 4, kBlue = 5 };

    cLumaRange(const cRGBABlock* source, cRGBABlock* destination, int32_t channel, bool keepTableAlpha,
               const cRGBAPixel* table)
        : mSource(source), mDestination(destination), mChannel(channel), mKeepTableAlpha(keepTableAlpha),
          mTable(table) {}
    virtual ~cLumaRange() = default;
    cLumaRange(const cLumaRange&) = delete;
    cLumaRange& operator=(const cLumaRange&) = delete;

    // Every destination pixel, in memory order. With the table's alpha kept, a transparent pixel takes table[0] and
    // any other table[index] of its premultiplied bytes; otherwise transparent stays 0, opaque takes table[index]
    // and a partly transparent pixel is indexed by its straight colour and takes the entry's colour scaled to its
    // own alpha.
    void Render();

    // (R x 19584 + G x 38464 + B x 7488) >> 16: the weights 0.299, 0.587 and 0.114 in 16-bit fixed point.
    static uint32_t Luma(uint32_t r, uint32_t g, uint32_t b) { return (r * 19584u + g * 38464u + b * 7488u) >> 16; }

private:
    uint32_t Index(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    int32_t mChannel;
    bool mKeepTableAlpha;
    const cRGBAPixel* mTable;
};

// A channel outside 1 .. 5, a null argument or images of different sizes leave the destination as it was.
void RenderLumaRange(const cRGBABlock* source, cRGBABlock* destination, int32_t channel, bool keepTableAlpha,
                     const cRGBAPixel* table);

} // namespace nRender8
