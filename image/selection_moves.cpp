// Moving selected pixels by an offset: the masked composition and mask pastes of the panning tool, and the whole-image
// translation of the panning script command.
#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

// x * a / 255, rounded: v = x * a + 128, then (v + (v >> 8)) >> 8.
inline uint8_t SelectionScale(uint32_t x, uint32_t a) {
    // An a of 255 gives x back unchanged and an a of 0 gives 0. For 128 by 128, v = 16512 and the
    // result is 64.
    const uint32_t v = x * a + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

// A position wrapped into 0 .. size (a position equal to the size stays).
inline int32_t SelectionWrap(int32_t v, int32_t size) {
    if (size <= 0)
        return v;
    // The v - 1 is what lets a multiple of the size end at the size and not at 0: with size 100,
    // 250 becomes 50 and 200 becomes 100.
    if (v > size)
        v -= (v - 1) / size * size;
    // The number of sizes added is rounded up, so -30 becomes 70 and -100 becomes 0.
    if (v < 0)
        v += (-v + size - 1) / size * size;
    return v;
}

} // namespace

void cMask8Block::ComposeMasked(int32_t mx, int32_t my, const cRGBABlock* source, int32_t sx, int32_t sy,
                                cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width, int32_t height) const {
    if (source == nullptr || destination == nullptr || !HasSamples() || !source->HasPixels() ||
        !destination->HasPixels())
        return;
    // Clips the left edge for mask, source and destination together: the most negative start
    // decides, and all three move by the same amount so that they stay aligned. With dx = -3 and
    // the others 0, each start gains 3 and the width loses 3.
    const int32_t shiftX = std::max({0, -mx, -sx, -dx});
    mx += shiftX;
    sx += shiftX;
    dx += shiftX;
    width -= shiftX;
    const int32_t shiftY = std::max({0, -my, -sy, -dy});
    my += shiftY;
    sy += shiftY;
    dy += shiftY;
    height -= shiftY;
    // The starts are no longer negative here, so what remains to the right in each block limits
    // the width.
    width = std::min({width, mWidth - mx, source->Width() - sx, destination->Width() - dx});
    height = std::min({height, mHeight - my, source->Height() - sy, destination->Height() - dy});
    if (width <= 0 || height <= 0)
        return;
    for (int32_t j = 0; j < height; ++j) {
        const uint8_t* m = Row(my + j) + mx;
        const cRGBAPixel* s = &source->At(sx, sy + j);
        cRGBAPixel* d = &destination->At(dx, dy + j);
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t b = m[i];
            if (b == 0)
                continue;
            // Colour and alpha are scaled alike, so a premultiplied pixel stays premultiplied.
            const cRGBAPixel p{SelectionScale(s[i].b, b), SelectionScale(s[i].g, b), SelectionScale(s[i].r, b),
                               SelectionScale(s[i].a, b)};
            const cRGBAPixel q = d[i];
            // Over an empty pixel, or with an opaque p, the blend below would give p itself.
            if ((q.b | q.g | q.r | q.a) == 0 || p.a == 255) {
                d[i] = p;
            } else if ((p.b | p.g | p.r | p.a) != 0) {
                // Source-over on premultiplied values. With p.a = 128 over an opaque pixel, rest
                // is 127 and the alpha is 128 + 127 = 255. The sums fit a byte as long as no
                // colour exceeds its alpha.
                const uint32_t rest = 255u - p.a;
                d[i] = cRGBAPixel{uint8_t(p.b + SelectionScale(q.b, rest)), uint8_t(p.g + SelectionScale(q.g, rest)),
                                  uint8_t(p.r + SelectionScale(q.r, rest)), uint8_t(p.a + SelectionScale(q.a, rest))};
            }
        }
    }
}

void cMask8Block::PasteAt(cMask8Block* target, int32_t x, int32_t y, bool tile) const {
    if (target == nullptr || !target->HasSamples() || !HasSamples())
        return;
    if (!tile) {
        // Clearing first empties what the pasted mask does not cover. The target has to be another
        // mask, or the clear would wipe the samples about to be copied.
        target->Clear();
        CopyRectTo(this, 0, 0, target, x, y, mWidth, mHeight);
        return;
    }
    // With the position in 0 .. size, the three by three copies below cover a target as large as
    // the mask without a gap.
    x = SelectionWrap(x, mWidth);
    y = SelectionWrap(y, mHeight);
    for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i)
            CopyRectTo(this, 0, 0, target, x + i * mWidth, y + j * mHeight, mWidth, mHeight);
}

// Copies the source to the destination, with the selection removed if cut is set, then composes
// the selected pixels at the offset. They are read from the source after the destination is
// written, so the two have to be different images, and moved has to be a mask other than this one.
void cMask8Block::MoveSelection(cMask8Block* moved, const cRGBABlock* source, cRGBABlock* destination, int32_t dx,
                                int32_t dy, bool cut, bool tile, bool moveMask) const {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    const int32_t w = source->Width();
    const int32_t h = source->Height();
    if (tile) {
        dx = SelectionWrap(dx, w);
        dy = SelectionWrap(dy, h);
    }
    const int32_t rows = std::min(h, destination->Height());
    const int32_t columns = std::min(w, destination->Width());
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            // Any non-zero mask value clears the pixel whole, and pixels outside the mask count as
            // unselected. The bounds tests come before Row is read.
            const bool selected = cut && HasSamples() && x < mWidth && y < mHeight && Row(y)[x] != 0;
            destination->At(x, y) = selected ? cRGBAPixel{} : source->At(x, y);
        }
    if (moveMask)
        PasteAt(moved, dx, dy, tile);
    ComposeMasked(0, 0, source, 0, 0, destination, dx, dy, w, h);
    if (!tile)
        return;
    for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i)
            if (i != 0 || j != 0)
                ComposeMasked(0, 0, source, 0, 0, destination, dx + i * w, dy + j * h, w, h);
}

void cRGBABlock::ShiftImage(cRGBABlock* destination, double dx, double dy, int32_t tile, int32_t quality) const {
    if (destination == nullptr || !destination->HasPixels() || !HasPixels() || !std::isfinite(dx) ||
        !std::isfinite(dy))
        return;
    // The fraction is measured from the floor, so -0.25 counts as 0.75. Offsets less than 0.01
    // above a whole number count as whole.
    const bool fractional = dx - std::floor(dx) >= 0.01 || dy - std::floor(dy) >= 0.01;
    const bool blackman = quality != 0 && fractional;
    if (!blackman) {
        // Drops the fraction downwards, not to the nearest pixel: 2.7 becomes 2.01 and -2.5
        // becomes -2.99.
        dx = std::floor(dx) + 0.01;
        dy = std::floor(dy) + 0.01;
    }
    nImage8::cPixelSourceRGBA* source = nImage8::CreatePixelSource(this, blackman ? 2 : 0, tile != 0 ? 1 : 0);
    if (source == nullptr)
        return;
    const double w = destination->Width();
    const double h = destination->Height();
    {
        // The corners go round the destination's rectangle moved by (dx, dy), so its sides keep
        // their length.
        nImage8::cPerspectiveWrappingPixelSource mapper(source, destination, cPoint2D{dx, dy}, cPoint2D{dx + w, dy},
                                                        cPoint2D{dx + w, dy + h}, cPoint2D{dx, dy + h},
                                                        blackman ? 1 : 0, 0, 12, 256, true, true);
        mapper.Run();
    }
    // The mapper was given this pointer, and the inner scope ends its life before the source is
    // deleted.
    delete source;
}
