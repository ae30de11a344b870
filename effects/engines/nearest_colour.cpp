/*
 * Recolours a shape image from a colour image, row by row. For each non-zero shape pixel,
 * ProcessItem gathers rings outwards, each into a fresh accumulator, until one alone holds enough
 * alpha, then turns that ring's premultiplied sums into the output colour. Rows read rings that
 * reach into other rows of the colour image, so it must not also be the destination.
 */
#include "effects/engines/nearest_colour.h"

#include <algorithm>

#include "effects/engines/internal/engine_pixels.h"

namespace nRender8 {

void cManhattanRender::Add(int32_t x, int32_t y, cAccumulator& sum) const {
    const cRGBAPixel p = mColour->At(x, y);
    if (mStrongestOnly) {
        // The strict comparison lets the first of equally strong pixels win, so the order of
        // visits affects the result.
        if (p.a > sum.a)
            sum = {p.b, p.g, p.r, p.a};
        return;
    }
    sum.b += p.b;
    sum.g += p.g;
    sum.r += p.r;
    sum.a += p.a;
}

void cManhattanRender::AccumulateSquareRing(int32_t x, int32_t y, int32_t k, cAccumulator& sum) const {
    // Clamping moves an outside edge onto the image's border instead of dropping it: at x = 0 with
    // k = 3, column 0 is the left side.
    const int32_t left = std::max(x - k, 0);
    const int32_t right = std::min(x + k, mColour->Width() - 1);
    const int32_t top = std::max(y - k, 0);
    const int32_t bottom = std::min(y + k, mColour->Height() - 1);
    if (left > right || top > bottom)
        return;
    for (int32_t i = left; i <= right; ++i) {
        Add(i, top, sum);
        Add(i, bottom, sum);
    }
    for (int32_t j = top + 1; j < bottom; ++j) {
        Add(left, j, sum);
        Add(right, j, sum);
    }
}

void cManhattanRender::AccumulateCircleRing(int32_t x, int32_t y, int32_t k, cAccumulator& sum) const {
    const int32_t w = mColour->Width();
    const int32_t h = mColour->Height();
    auto visit = [&](int32_t px, int32_t py) {
        if (px >= 0 && py >= 0 && px < w && py < h)
            Add(px, py, sum);
    };
    // Throughout the walk p = 2u - 2, q = 2u and hh = 2v, so a branch that moves u or v must
    // update them too. For k = 4 the octant is (0, 4), (1, 4), (2, 4), (3, 3).
    int32_t u = 0, v = k, d = k - 1, hh = 2 * k, p = -2, q = 0;
    while (u <= v) {
        visit(x + u, y + v);
        visit(x - u, y + v);
        visit(x + u, y - v);
        visit(x - u, y - v);
        visit(x + v, y + u);
        visit(x - v, y + u);
        visit(x + v, y - u);
        visit(x - v, y - u);
        if (d >= p) {
            d -= q;
            ++u;
            p += 2;
            q += 2;
        } else if (2 * (u - v) < d) {
            d += 2 * (v - u) - 2;
            hh -= 2;
            --v;
            ++u;
            p += 2;
            q += 2;
        } else {
            d += hh - 1;
            hh -= 2;
            --v;
        }
    }
}

void cManhattanRender::ProcessItem(int32_t row) {
    cRGBABlock* destination = Image();
    const int32_t width = destination->Width();
    for (int32_t x = 0; x < width; ++x) {
        const cRGBAPixel s = mShape->At(x, row);
        if (IsZero(s)) {
            destination->At(x, row) = cRGBAPixel{};
            continue;
        }
        cAccumulator sum;
        bool found = false;
        for (int32_t k = 0; k < mRadius; ++k) {
            sum = {};
            if (mMode == kManhattanCircle)
                AccumulateCircleRing(x, row, k, sum);
            else
                AccumulateSquareRing(x, row, k, sum);
            // Repeated visits count as coverage when summing: ring 0 adds its pixel twice as a
            // square and eight times as a circle, so colour alpha 64 or 16 satisfies a shape alpha
            // of 128.
            if (sum.a >= int64_t(s.a) - 1) {
                found = true;
                break;
            }
        }
        if (!found) {
            destination->At(x, row) = s;
            continue;
        }
        // A ring of no coverage qualifies only for a shape alpha of 1: such a pixel keeps its own colour.
        if (sum.a == 0) {
            destination->At(x, row) = s;
            continue;
        }
        // Dividing by the summed alpha undoes premultiplication and repeat visits together: an
        // opaque red of 32 visited twice gives 64 * 255 / 510 = 32, which shape alpha 128 then
        // scales to 16.
        const float f = 255.0f / float(sum.a);
        auto channel = [f](int64_t c) { return uint32_t(std::min(float(c) * f, 255.0f)); };
        const uint32_t r = channel(sum.r), g = channel(sum.g), b = channel(sum.b);
        if (s.a == 255)
            destination->At(x, row) = cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), 255};
        else
            destination->At(x, row) = cRGBAPixel{uint8_t(ScaleRounded255(b, s.a)), uint8_t(ScaleRounded255(g, s.a)),
                                                  uint8_t(ScaleRounded255(r, s.a)), s.a};
    }
}

void RenderNearestColour(const cRGBABlock* colour, const cRGBABlock* shape, cRGBABlock* destination, int32_t radius,
                         int32_t mode, bool strongestOnly) {
    if (colour == nullptr || shape == nullptr || destination == nullptr || !colour->HasPixels() ||
        !shape->HasPixels() || !destination->HasPixels() || colour->Width() != destination->Width() ||
        colour->Height() != destination->Height() || shape->Width() != destination->Width() ||
        shape->Height() != destination->Height())
        return;
    // With no coverage to find, every search would end by keeping the shape pixel, so a copy gives
    // the same result.
    if (colour->IsEmpty()) {
        if (shape != destination)
            cRGBABlock::CopyPixelsTo(shape, destination);
        return;
    }
    cManhattanRender engine(colour, shape, destination, radius, mode, strongestOnly);
    engine.Run();
}

} // namespace nRender8
