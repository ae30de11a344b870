#include "panels/colour/mixer_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/line_walk.h"

namespace {

constexpr int32_t kDabSize = 2 * kMixerBrushRadius + 1;

struct cMixerBrush {
    // 16-bit weights of the dab, row by row: a linear fall-off to the rim at half strength.
    uint16_t weights[kDabSize * kDabSize] = {};
    // What the brush holds: the wiped-to or picked-up pixels under the dab.
    cRGBAPixel work[kDabSize * kDabSize] = {};
    // The loaded colour (not premultiplied).
    cRGBAPixel color{};
};
std::unique_ptr<cMixerBrush> gBrush;

uint8_t Toward(uint8_t value, uint8_t target, int32_t g) {
    return uint8_t(int32_t(value) + (int32_t(target) - int32_t(value)) * g / 255);
}

void ClearWork() {
    for (cRGBAPixel& p : gBrush->work)
        p = {};
}

// The target's pixels under the dab centred at (cx, cy) into the work image (transparent outside the image).
void PickUp(const cRGBABlock* image, int32_t cx, int32_t cy) {
    for (int32_t dy = 0; dy < kDabSize; ++dy)
        for (int32_t dx = 0; dx < kDabSize; ++dx) {
            const int32_t x = cx - kMixerBrushRadius + dx;
            const int32_t y = cy - kMixerBrushRadius + dy;
            const bool inside = x >= 0 && y >= 0 && x < image->Width() && y < image->Height();
            gBrush->work[dy * kDabSize + dx] = inside ? image->At(x, y) : cRGBAPixel{};
        }
}

void ApplyDab(cRGBABlock* image, int32_t cx, int32_t cy, int32_t kind) {
    // Weighted sums of the paint under the dab before painting, for the pick-up of a painting stroke.
    double sumWeight = 0;
    double sumAlpha = 0;
    double sumChannel[3] = {};
    const cRGBAPixel loaded = gBrush->color;
    const bool paints = kind != kMixerStrokeWipe && kind != kMixerStrokeSmudge;
    for (int32_t dy = 0; dy < kDabSize; ++dy) {
        const int32_t y = cy - kMixerBrushRadius + dy;
        if (y < 0 || y >= image->Height())
            continue;
        for (int32_t dx = 0; dx < kDabSize; ++dx) {
            const int32_t x = cx - kMixerBrushRadius + dx;
            if (x < 0 || x >= image->Width())
                continue;
            const int32_t g = gBrush->weights[dy * kDabSize + dx] / 256;
            if (g == 0)
                continue;
            cRGBAPixel& p = image->At(x, y);
            if (!paints) {
                const cRGBAPixel& w = gBrush->work[dy * kDabSize + dx];
                p = {Toward(p.b, w.b, g), Toward(p.g, w.g, g), Toward(p.r, w.r, g), Toward(p.a, w.a, g)};
                continue;
            }
            sumWeight += g;
            sumAlpha += double(g) * p.a;
            sumChannel[0] += double(g) * p.r;
            sumChannel[1] += double(g) * p.g;
            sumChannel[2] += double(g) * p.b;
            if (loaded == cRGBAPixel{})
                continue;
            // Premultiplied over, with the dab's coverage.
            const int32_t coverA = loaded.a * g / 255;
            auto over = [&](uint8_t source, uint8_t dest) {
                return uint8_t((int32_t(source) * coverA + int32_t(dest) * (255 - coverA)) / 255);
            };
            p = {over(loaded.b, p.b), over(loaded.g, p.g), over(loaded.r, p.r),
                 uint8_t(coverA + p.a * (255 - coverA) / 255)};
        }
    }
    if (kind == kMixerStrokeSmudge) {
        PickUp(image, cx, cy);
        return;
    }
    if (!paints || sumWeight == 0 || sumAlpha / sumWeight <= 10)
        return;
    // The brush takes a fifth of the paint it went through (the premultiplied sums divided by the alpha sum give the
    // weighted un-premultiplied average).
    uint8_t* channels[3] = {&gBrush->color.r, &gBrush->color.g, &gBrush->color.b};
    for (int32_t i = 0; i < 3; ++i) {
        const double average = std::min(255.0, sumChannel[i] * 255.0 / sumAlpha);
        *channels[i] = uint8_t(std::lround(0.2 * average + 0.8 * *channels[i]));
    }
    gBrush->color.a = 255;
}

} // namespace

void CreateMixerBrush() {
    if (gBrush)
        return;
    gBrush = std::make_unique<cMixerBrush>();
    for (int32_t dy = 0; dy < kDabSize; ++dy)
        for (int32_t dx = 0; dx < kDabSize; ++dx) {
            const double d = std::hypot(dx - kMixerBrushRadius, dy - kMixerBrushRadius) / (kMixerBrushRadius + 0.5);
            gBrush->weights[dy * kDabSize + dx] = d < 1.0 ? uint16_t(std::lround(32767.5 * (1.0 - d))) : 0;
        }
}

void FreeMixerBrush() {
    gBrush.reset();
}

bool HasMixerBrush() {
    return gBrush != nullptr;
}

cRGBAPixel GetMixerBrushColor() {
    return gBrush ? gBrush->color : cRGBAPixel{};
}

void PaintMixerLine(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, cRGBAPixel color,
                    int32_t strokeKind) {
    if (image == nullptr || !image->HasPixels())
        return;
    CreateMixerBrush();
    if (start) {
        gBrush->color = color;
        if (strokeKind == kMixerStrokeWipe || strokeKind == kMixerStrokeSmudge)
            ClearWork();
        if (strokeKind == kMixerStrokeSmudge)
            PickUp(image, x0, y0);
    }
    // A dab on every point of the line, both ends included.
    ForEachLinePoint(x0, y0, x1, y1, kLineWithEnd, [&](int32_t x, int32_t y) { ApplyDab(image, x, y, strokeKind); });
}
