/*
 * Turns the source's alpha into a height field and reads slopes from it. The constructor does the
 * whole build in a fixed order: distances to the alpha edge, a light blur, then, for a smoothing
 * radius above 1, an alpha weighting and a disc mean that goes through Run and ProcessItem into a
 * work plane and back. Probe reads both the field and the source's pixels at call time, so the
 * caller must keep both alive while it probes. If the inputs don't fit, mBuilt stays 0 and every
 * probe answers kOutside.
 */
#include "effects/engines/bomber.h"

#include <cmath>
#include <numbers>

#include "effects/engines/internal/edge_distance.h"
#include "effects/engines/internal/engine_pixels.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nRender8 {

cBomber::cBomber(cMask16Block* field, const cRGBABlock* source, double radius, double pixelAspect, int32_t smooth)
    : mRadius(radius), mField(field), mSource(source), mPixelAspect(pixelAspect > 0.0 ? pixelAspect : 1.0),
      mSmooth(smooth) {
    if (field == nullptr || source == nullptr || !field->HasSamples() || !source->HasPixels() ||
        field->mWidth != source->Width() || field->mHeight != source->Height())
        return;
    const int32_t width = source->Width();
    const int32_t height = source->Height();
    // The smoothing's reach stops at the picture's diagonal.
    const double diagonal = std::ceil(std::hypot(double(width), double(height)));
    mSmooth = mSmooth <= diagonal ? mSmooth : diagonal;
    // The distance to the nearest edge: 0 on the edge, 65535 at the radius or beyond.
    const cDistanceKernel kernel(mRadius, mPixelAspect, 65535, width, height);
    field->Fill(65535);
    // Alpha 9 is inside the shape and alpha 8 outside, while Probe tests coverage with IsZero
    // instead.
    StampEdges(*source, field->mSamples, kernel, [](cRGBAPixel p) { return p.a > 8; });
    // Beyond the image the field goes on as at its border, so that an image edge is no shape edge: a fully covered
    // image keeps its flat top everywhere.
    { nImage8::cFastGaussMask blur(field, 3.0, 3.0, nImage8::cFastGauss2::kBorderExtend); }
    if (mSmooth > 1.0) {
        mDisc = new cDisc(mSmooth, mPixelAspect);
        mWork = new cMask16Block(width, height, 1);
        if (mDisc->cells > 0 && mWork->HasSamples()) {
            // Far outside the shape the field is also 65535, which would lift the mean near the
            // rim. Weighting by alpha brings empty pixels to 0; alpha 128 turns 65535 into 32896.
            for (int32_t y = 0; y < height; ++y) {
                const cRGBAPixel* in = source->Row(y);
                uint16_t* row = field->Row(y);
                for (int32_t x = 0; x < width; ++x)
                    row[x] = uint16_t(ScalePlaneRounded255(row[x], in[x].a));
            }
            Run();
            // Rows are averaged from the unchanged field, so the result is copied back only after
            // all of them are done.
            cMask16Block::CopyRectTo(mWork, 0, 0, field, 0, 0, width, height);
        }
    }
    mBuilt = 1;
}

cBomber::~cBomber() {
    // Only the work plane and the disc are owned here; both are null when no smoothing ran.
    delete mWork;
    delete mDisc;
}

void cBomber::Run() {
    if (mField != nullptr)
        RunParallel(0, mField->mHeight - 1);
}

void cBomber::ProcessItem(int32_t row) {
    DiscMeanRow(*mDisc, mField->mSamples, mField->mWidth, mField->mHeight, row, mWork->Row(row));
}

int32_t cBomber::Probe(int32_t x, int32_t y, double* direction, double* verticalSlope, double* horizontalSlope,
                       double* level) const {
    auto flat = [level](int32_t status) {
        if (level)
            *level = 1.0;
        return status;
    };
    if (!mBuilt)
        return flat(kOutside);
    const int32_t width = mField->mWidth;
    const int32_t height = mField->mHeight;
    if (x < 0 || y < 0 || x >= width || y >= height || width < 2 || height < 2)
        return flat(kOutside);
    auto sample = [&](int32_t sx, int32_t sy) { return mField->Row(sy)[sx] / 65535.0; };
    auto covered = [&](int32_t sx, int32_t sy) { return !IsZero(mSource->At(sx, sy)); };
    // The 2 x 2 window has the probed pixel at its lower right, except in the first column or row:
    // with width 20, x = 19 takes columns 18 and 19, x = 0 takes 0 and 1.
    const int32_t x1 = x > 0 ? (x - 1 < width - 1 ? x - 1 : width - 2) : 0;
    const int32_t y1 = y > 0 ? (y - 1 < height - 1 ? y - 1 : height - 2) : 0;
    const int32_t x2 = x1 + 1;
    const int32_t y2 = y1 + 1;
    const double tl = sample(x1, y1);
    const double br = sample(x2, y2);
    double g, h;
    if (covered(x2, y1)) {
        g = sample(x2, y1);
        h = g;
    } else {
        // The upper neighbour is empty: the sample two rows down, with its sign reversed.
        if (y1 + 2 >= height || !covered(x2, y1 + 2))
            return flat(kOutside);
        g = sample(x2, y1 + 2);
        h = -g;
    }
    double l, m;
    if (covered(x1, y2)) {
        l = sample(x1, y2);
        m = l;
    } else {
        if (x1 + 2 >= width || !covered(x1 + 2, y2))
            return flat(kOutside);
        l = sample(x1 + 2, y2);
        m = -l;
    }
    const double height01 = (g + tl + l + br) / 4.0;
    // One corner near the top is enough for flat: samples from 64880 up count as 0.99.
    if (height01 >= 1.0 || tl >= 0.99 || g >= 0.99 || l >= 0.99 || br >= 0.99)
        return flat(kFlat);
    const double dv = br - h;
    const double dh = br - m;
    if (std::fabs(dv) < 1e-10 && std::fabs(dh) < 1e-10)
        return flat(kFlat);
    auto clampByte = [](double v) { return v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v; };
    if (verticalSlope)
        *verticalSlope = clampByte(dv * 0.2 + 128.0);
    if (horizontalSlope)
        *horizontalSlope = clampByte(dh * 0.2 + 128.0);
    // atan2 gives -pi to pi, so adding pi yields 0 to 2 pi; dv = 0 with dh < 0 gives pi / 2.
    if (direction)
        *direction = std::atan2(dh, dv) + std::numbers::pi;
    if (level)
        *level = height01;
    return kSlope;
}

} // namespace nRender8
