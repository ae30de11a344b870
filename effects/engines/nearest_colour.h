#pragma once
// The nearest colour fill engine: gives every covered pixel of a shape image the colour found nearest to it in a
// colour image, searching rings of growing radius (squares or digital circles) around the same position until they
// hold enough coverage, and keeps the shape pixel's alpha. The Expand and Line colorize filters use it.
#include <cstdint>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

namespace nRender8 {

enum eManhattanRenderMode : int32_t { kManhattanSquare = 0, kManhattanCircle = 1 };

// A row-parallel engine over the destination's rows. The shape image may be the destination: a row reads its own
// shape pixel before writing it and no other row reads it.
class cManhattanRender final : public cRowEngine {
public:
    // Sums of the colour image's premultiplied bytes over a ring, or (strongest only) the ring pixel of the largest
    // alpha met so far.
    struct cAccumulator {
        int64_t b = 0;
        int64_t g = 0;
        int64_t r = 0;
        int64_t a = 0;
    };

    cManhattanRender(const cRGBABlock* colour, const cRGBABlock* shape, cRGBABlock* destination, int32_t radius,
                     int32_t mode, bool strongestOnly)
        : cRowEngine(destination), mColour(colour), mShape(shape), mRadius(radius), mMode(mode),
          mStrongestOnly(strongestOnly) {}

    void ProcessItem(int32_t row) override;

    // The border of the square (x - k, y - k) .. (x + k, y + k) clipped to the image: its top and bottom rows, then
    // its left and right columns for the rows between (radius 0 visits its pixel twice).
    void AccumulateSquareRing(int32_t x, int32_t y, int32_t k, cAccumulator& sum) const;
    // The digital circle of radius k, all eight octant points at every step (duplicates included).
    void AccumulateCircleRing(int32_t x, int32_t y, int32_t k, cAccumulator& sum) const;

private:
    void Add(int32_t x, int32_t y, cAccumulator& sum) const;

    const cRGBABlock* mColour;
    const cRGBABlock* mShape;
    int32_t mRadius;
    int32_t mMode;
    bool mStrongestOnly;
};

// Rings of radius 0 .. radius - 1 are searched; mode 1 uses circles, any other squares. A colour image that is
// entirely transparent only copies the shape into the destination. Null images or different sizes do nothing.
void RenderNearestColour(const cRGBABlock* colour, const cRGBABlock* shape, cRGBABlock* destination, int32_t radius,
                         int32_t mode, bool strongestOnly);

} // namespace nRender8
