/*
 * Blends a dab into an image at each point of a stroke segment, to paint, smudge or wipe.
 * MixerStroke makes the brush on demand, sets its colour and mode when a stroke starts, then runs
 * ApplyDab along the line. The state stays in gMixer between calls, so a later segment goes on
 * with the mode, colour and held paint that earlier dabs left.
 */
#include "panels/colour/mixer_brush.h"

#include <algorithm>
#include <memory>

#include "effects/values/profile.h"
#include "foundation/line_walk.h"
#include "image/mask_block.h"
#include "tools/framework/dab_mask.h"

namespace {

struct cMixerBrush {
    std::unique_ptr<cMask16Block> dab;
    std::unique_ptr<cRGBABlock> buffer; // picked up while smudging, transparent while wiping
    double r = 0, g = 0, b = 0, a = 0;
    bool erase = false;
    bool smudge = false;
};
// Null or complete: the dab has samples and the buffer has pixels, both of one size. The helpers
// below rely on this without checking.
std::unique_ptr<cMixerBrush> gMixer;

// Divides by 255, rounding to nearest, for negative x too: -12800 gives -50, so a smudge from 200
// towards 100 at h = 128 lands on 150.
int32_t Div255(int32_t x) {
    const int32_t y = x + 128;
    return (y + (y >> 8)) >> 8;
}

// The dab's rectangle at (x, y) clipped to the image: image columns x0 .. x1 - 1 (rows alike) and the dab offset of
// the first.
struct cDabSpan {
    int32_t x0, y0, x1, y1, dx, dy;
};

cDabSpan Clip(const cRGBABlock& image, int32_t x, int32_t y) {
    const int32_t w = gMixer->dab->mWidth, h = gMixer->dab->mHeight;
    const int32_t left = x - w / 2, top = y - h / 2;
    // For a dab 25 wide at x = 5, left is -7, so x0 is 0 and dx is 7. A dab wholly off the image
    // gives an empty range, and the loops do nothing.
    cDabSpan s{std::max(left, 0),
               std::max(top, 0),
               std::min(left + w, image.Width()),
               std::min(top + h, image.Height()),
               0,
               0};
    s.dx = s.x0 - left;
    s.dy = s.y0 - top;
    return s;
}

void PickUp(const cRGBABlock& image, int32_t x, int32_t y) {
    // Dab cells off the image stay transparent, so smudging inwards from an edge drags
    // transparency in.
    gMixer->buffer->Clear();
    const cDabSpan s = Clip(image, x, y);
    for (int32_t row = s.y0; row < s.y1; ++row)
        for (int32_t col = s.x0; col < s.x1; ++col)
            gMixer->buffer->Row(s.dy + row - s.y0)[s.dx + col - s.x0] = image.Row(row)[col];
}

uint8_t ByteOf(double v) {
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

void ApplyDab(cRGBABlock& image, int32_t x, int32_t y) {
    cMixerBrush& brush = *gMixer;
    const cDabSpan s = Clip(image, x, y);
    const bool paints = !brush.erase && !brush.smudge;
    const cRGBAPixel colour{ByteOf(brush.b), ByteOf(brush.g), ByteOf(brush.r), ByteOf(brush.a)};
    // An all-zero brush lays nothing down but still gathers the sums, so it can take up colour.
    const bool none = colour == cRGBAPixel{};
    double sumM = 0, sumA = 0, sumR = 0, sumG = 0, sumB = 0;
    for (int32_t row = s.y0; row < s.y1; ++row) {
        const uint16_t* dab = brush.dab->Row(s.dy + row - s.y0) + s.dx;
        const cRGBAPixel* held = brush.buffer->Row(s.dy + row - s.y0) + s.dx;
        cRGBAPixel* pixels = image.Row(row);
        for (int32_t col = s.x0; col < s.x1; ++col) {
            const int32_t m = dab[col - s.x0];
            if (m == 0)
                continue;
            const int32_t h = m >> 8;
            cRGBAPixel& p = pixels[col];
            if (!paints) {
                const cRGBAPixel q = held[col - s.x0];
                auto toward = [h](uint8_t v, uint8_t target) {
                    return uint8_t(int32_t(v) + Div255((int32_t(target) - int32_t(v)) * h));
                };
                p = {toward(p.b, q.b), toward(p.g, q.g), toward(p.r, q.r), toward(p.a, q.a)};
                continue;
            }
            // Summed before the pixel changes, so the brush takes up what lay there and not what
            // this dab adds.
            sumM += m;
            sumA += double(m) * p.a;
            sumR += double(m) * p.r;
            sumG += double(m) * p.g;
            sumB += double(m) * p.b;
            if (none)
                continue;
            // The brush channels count as premultiplied and scale by h alone. Opaque red at h =
            // 128 over opaque black gives red 128 and alpha 128 + 127 = 255.
            const int32_t w = Div255(h * colour.a);
            p = {uint8_t(Div255(colour.b * h) + Div255(p.b * (255 - w))),
                 uint8_t(Div255(colour.g * h) + Div255(p.g * (255 - w))),
                 uint8_t(Div255(colour.r * h) + Div255(p.r * (255 - w))), uint8_t(w + Div255(p.a * (255 - w)))};
        }
    }
    if (brush.smudge) {
        // Picked up after the blend, so the next dab carries a mix of held paint and image.
        PickUp(image, x, y);
        return;
    }
    if (!paints || sumM == 0 || sumA <= 10)
        return;
    // The colour takes up a fifth of the mean un-premultiplied colour under the dab.
    brush.r = 0.2 * 255 * (sumR / sumA) + 0.8 * brush.r;
    brush.g = 0.2 * 255 * (sumG / sumA) + 0.8 * brush.g;
    brush.b = 0.2 * 255 * (sumB / sumA) + 0.8 * brush.b;
    brush.a = 255;
}

} // namespace

int32_t InitMixerBrush() {
    if (gMixer && gMixer->dab)
        return 1;
    auto brush = std::make_unique<cMixerBrush>();
    brush->dab.reset(MakeRotatedDabMask(cProfile(), 0.5, 12, 1, 0, 1.0));
    if (!brush->dab || brush->dab->mSamples == nullptr)
        return 1;
    brush->buffer = std::make_unique<cRGBABlock>(brush->dab->mWidth, brush->dab->mHeight);
    if (!brush->buffer->HasPixels())
        return 1;
    // Handed over only when both parts exist; the answer is 1 either way, so MixerStroke tests
    // gMixer instead.
    gMixer = std::move(brush);
    return 1;
}

void FreeMixerBrush() {
    gMixer.reset();
}

bool HasMixerBrush() {
    return gMixer != nullptr;
}

cRGBAPixel GetMixerBrushColor() {
    if (!gMixer)
        return {};
    return {ByteOf(gMixer->b), ByteOf(gMixer->g), ByteOf(gMixer->r), ByteOf(gMixer->a)};
}

void MixerStroke(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, cRGBAPixel color,
                 int32_t kind) {
    if (image == nullptr || !image->HasPixels())
        return;
    InitMixerBrush();
    if (!gMixer)
        return;
    // Without start, color and kind are ignored. The kind is compared whole, so 5 (both bits)
    // paints.
    if (start) {
        gMixer->erase = gMixer->smudge = false;
        if (kind == kMixerStrokeWipe) {
            gMixer->buffer->Clear();
            gMixer->erase = true;
        } else if (kind == kMixerStrokeSmudge) {
            PickUp(*image, x0, y0);
            gMixer->smudge = true;
        }
        gMixer->r = color.r;
        gMixer->g = color.g;
        gMixer->b = color.b;
        gMixer->a = color.a;
    }
    ForEachLinePoint(x0, y0, x1, y1, kLineWithEnd, [&](int32_t x, int32_t y) { ApplyDab(*image, x, y); });
}
