#pragma once
// The border engine: a border of one colour around the opaque parts of an image, composed behind the image or
// returned alone. The border's width is in pixels, corrected for the pixel aspect ratio so that it looks round.
#include <cstdint>

#include "image/rgba_block.h"

class cMask16Block;

namespace nRender8 {

// A serial engine: built, run once and destroyed by RenderAddBorder.
class cAddBorder {
public:
    cAddBorder(const cRGBABlock* source, cRGBABlock* destination, cMask16Block* coverage, bool borderOnly, double size,
               cRGBAPixel colour, int32_t field, double pixelAspect)
        : mSource(source), mDestination(destination), mCoverage(coverage), mBorderOnly(borderOnly ? 1 : 0), mSize(size),
          mColour(colour), mField(field), mPixelAspect(pixelAspect) {}
    virtual ~cAddBorder() = default;
    cAddBorder(const cAddBorder&) = delete;
    cAddBorder& operator=(const cAddBorder&) = delete;

    // Fills the coverage plane with the source alpha, grows it by the border into a plane of its own and writes
    // the selected rows of the destination.
    void Draw();

private:
    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    cMask16Block* mCoverage;
    uint8_t mBorderOnly;
    double mSize;
    cRGBAPixel mColour;
    int32_t mField;
    double mPixelAspect;
};

// The three images have the same size (otherwise nothing happens). The coverage plane is overwritten. With field 1
// or 2 only that field's rows of the destination are written. A pixel aspect ratio that is not positive counts as 1.
void RenderAddBorder(const cRGBABlock* source, cRGBABlock* destination, cMask16Block* coverage, bool borderOnly,
                     double size, const cRGBAPixel* colour, int32_t field, double pixelAspect);

} // namespace nRender8
