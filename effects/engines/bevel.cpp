/*
 * Renders a bevel by turning the distance to the nearest shape edge into a surface slope, lighting
 * that slope from one direction and tinting each pixel by the result. The constructor does the
 * whole job: Build fills the distance planes, optionally smooths them, then shades the
 * destination. Rows are handed to ProcessItem by Run, and mPass selects whether a row is averaged
 * (0) or shaded (1). The planes, disc and slope table are shared by all rows and must be complete
 * before the shading pass starts.
 */
#include "effects/engines/bevel.h"

#include <cmath>
#include <new>

#include "effects/engines/internal/edge_distance.h"
#include "effects/engines/internal/engine_pixels.h"

namespace nRender8 {

namespace {

// A fraction as a weight 0 .. 256 (out-of-range and non-number values clamped).
int32_t BevelIntensity(double fraction) {
    // 1.0 gives 256. NaN fails the first comparison and becomes 0; the cap of 1000000 keeps the
    // cast defined and lets a later product with 256 fit in 32 bits.
    const double w = fraction * 256.0;
    return w >= 0.0 ? (w < 1e6 ? int32_t(w) : 1000000) : 0;
}

// The normal's gradient over the 2 x 2 window of columns x - 1, x and rows y - 1, y (columns 0, 1 at x = 0 and rows
// 0, 1 at y = 0): the distance index g (0 .. 1024) and the direction phi of the slope, turned by the azimuth.
void BevelGradient(const int32_t* plane, int32_t width, int32_t height, int32_t x, int32_t y, float azimuth, int32_t& g,
                   float& phi) {
    // In a one-pixel-wide or one-pixel-high image both indices collapse to 0, so the slope in that
    // direction is 0.
    const int32_t c0 = x > 0 ? x - 1 : 0;
    const int32_t c1 = c0 + 1 < width ? c0 + 1 : width - 1;
    const int32_t r0 = y > 0 ? y - 1 : 0;
    const int32_t r1 = r0 + 1 < height ? r0 + 1 : height - 1;
    const int32_t q00 = plane[int64_t(r0) * width + c0];
    const int32_t q10 = plane[int64_t(r0) * width + c1];
    const int32_t q01 = plane[int64_t(r1) * width + c0];
    const int32_t q11 = plane[int64_t(r1) * width + c1];
    // A mean of 32768, half the bevel width, gives 512. The fourth sample q11 counts here but not
    // in the direction below.
    g = ((q00 + q10 + q01 + q11) >> 2) * 1024 / 65536;
    if (g >= 1024) {
        g = 1024;
        phi = 0.0f;
    } else if (q01 == q00 && q10 == q00) {
        phi = -azimuth;
    } else {
        phi = std::atan2(float(q01 - q00), float(q10 - q00)) - azimuth;
    }
}

} // namespace

// Builds the angle for each distance index: a blend of a straight ramp (profile 1) and a 45 degree
// plateau with steep ends (profile 0).
void cBevel::BuildSlopeTable(float profile, float table[1025]) {
    for (int32_t i = 0; i <= 1024; ++i)
        table[i] = 0.5f;
    table[0] = 0.0f;
    table[1] = 0.125f;
    table[2] = 0.25f;
    table[3] = 0.375f;
    table[1024] = 1.0f;
    const float steps[7] = {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f};
    // Reads entries 1 to 7, so the low end must be set first. Entry 1023 becomes 0.875 x 0.875 +
    // 0.125 = 0.890625, and entry 1017 becomes 0.5625, close to the plateau.
    for (int32_t k = 0; k < 7; ++k)
        table[1023 - k] = (1.0f - table[k + 1]) * steps[k] + table[k + 1];
    for (int32_t i = 0; i <= 1024; ++i)
        table[i] = (float(i) / 1024.0f) * profile + (1.0f - profile) * table[i];
    // Scales 0 .. 1 to 0 .. pi / 2 radians.
    for (int32_t i = 0; i <= 1024; ++i)
        table[i] *= 1.5707964f;
}

cBevel::cBevel(cRGBABlock* destination, const cRGBABlock* source, double azimuth, double elevation, double width,
               int32_t smooth, double intensity1, double intensity2, double profile, const cRGBAPixel* colour1,
               const cRGBAPixel* colour2, double pixelAspect, bool inner, bool outer)
    : cRowEngine(destination), mInner(inner ? 1 : 0), mOuter(outer ? 1 : 0), mAzimuth(float(azimuth)),
      mElevation(float(elevation)), mWidth(float(width)), mSmooth(float(smooth)), mProfile(float(profile)),
      mSource(source), mPixelAspect(pixelAspect > 0.0 ? float(pixelAspect) : 1.0f), mK1(BevelIntensity(intensity1)),
      mK2(BevelIntensity(intensity2)), mColour1(colour1 ? *colour1 : cRGBAPixel{}),
      mColour2(colour2 ? *colour2 : cRGBAPixel{}), mSinElevation(std::sin(mElevation)),
      mCosElevation(std::cos(mElevation)) {
    if ((!mInner && !mOuter) || destination == nullptr || source == nullptr || destination == source ||
        !destination->HasPixels() || !source->HasPixels() || destination->Width() != source->Width() ||
        destination->Height() != source->Height())
        return;
    // The planes are image-sized: without the memory for them the destination is left as it was.
    try {
        // The planes are allocated before the shading pass writes its first pixel, which is why a
        // failed allocation can be caught here without a half-drawn result.
        Build();
    } catch (const std::bad_alloc&) {
        mInnerPlane = {};
        mOuterPlane = {};
        mScratch = {};
    }
}

void cBevel::Build() {
    const cRGBABlock* source = mSource;
    const int32_t w = source->Width();
    const int32_t h = source->Height();
    const size_t count = size_t(w) * size_t(h);
    BuildSlopeTable(mProfile, mSlope);

    // The distance to the nearest edge, 65536 at the bevel width or beyond.
    const cDistanceKernel kernel(mWidth, mPixelAspect, 65536, w, h);
    // The distances are stamped once, into whichever plane is in use; 65536 stands for no edge
    // within reach.
    std::vector<int32_t>& first = mInner ? mInnerPlane : mOuterPlane;
    first.assign(count, 65536);
    StampEdges(*source, first.data(), kernel,
               [](cRGBAPixel p) { return !(p.a == 0 && p.r == 0 && p.g == 0 && p.b <= 8); });

    mDisc = new cDisc(mSmooth, mPixelAspect);
    const bool smoothing = mSmooth > 1.0f && mDisc->cells > 1;
    if (smoothing)
        mScratch.resize(count);
    // Copy before the alpha weighting below, because the outer plane needs the raw distances,
    // weighted by the complement of alpha.
    if (mInner && mOuter)
        mOuterPlane = mInnerPlane;
    if (mInner) {
        for (int32_t y = 0; y < h; ++y) {
            const cRGBAPixel* in = source->Row(y);
            int32_t* row = mInnerPlane.data() + int64_t(y) * w;
            for (int32_t x = 0; x < w; ++x)
                row[x] = int32_t(ScalePlaneRounded255(uint32_t(row[x]), in[x].a));
        }
        if (smoothing)
            Smooth(mInnerPlane);
    }
    if (mOuter) {
        for (int32_t y = 0; y < h; ++y) {
            const cRGBAPixel* in = source->Row(y);
            int32_t* row = mOuterPlane.data() + int64_t(y) * w;
            for (int32_t x = 0; x < w; ++x)
                row[x] = int32_t(ScalePlaneRounded255(uint32_t(row[x]), 255u - in[x].a));
        }
        if (smoothing)
            Smooth(mOuterPlane);
    }
    // Smooth leaves mPass at 0, so it has to be set again before shading.
    mPass = 1;
    Run();
}

cBevel::~cBevel() {
    delete mDisc;
}

// Needs mScratch already sized like the plane. Rows read the old plane and write to mScratch, so
// no row sees averaged neighbours; the swap then exchanges the buffers without copying.
void cBevel::Smooth(std::vector<int32_t>& plane) {
    mCurrent = &plane;
    mPass = 0;
    Run();
    plane.swap(mScratch);
    mScratch.resize(plane.size());
}

void cBevel::ProcessItem(int32_t row) {
    if (mPass == 0) {
        const int32_t w = mSource->Width();
        DiscMeanRow(*mDisc, mCurrent->data(), w, mSource->Height(), row, mScratch.data() + int64_t(row) * w);
    } else {
        ShadeRow(row);
    }
}

void cBevel::ShadeRow(int32_t y) {
    const int32_t w = mSource->Width();
    const int32_t h = mSource->Height();
    const cRGBAPixel* in = mSource->Row(y);
    cRGBAPixel* out = mImage->Row(y);
    // The light term of the surface at distance index g facing phi: q its sign, r and u = (1 - r) x 256 its strength.
    auto light = [&](int32_t g, float phi, float& q, float& r, float& u) {
        const float elevation = mSlope[g];
        const float nx = std::sin(phi) * std::cos(elevation);
        const float ny = std::cos(phi) * std::cos(elevation);
        const float nz = std::sin(elevation);
        // The normal has unit length and is only rotated here, so r equals 1 - q x q and u is 256
        // x q x q. A flat interior (g = 1024) is still lit: at 30 degrees elevation q is -0.5 and
        // u about 64.
        q = nx * mCosElevation - nz * mSinElevation;
        const float lifted = nx * mSinElevation + nz * mCosElevation;
        r = lifted * lifted + ny * ny;
        u = (1.0f - r) * 256.0f;
    };
    for (int32_t x = 0; x < w; ++x) {
        const cRGBAPixel s = in[x];
        cRGBAPixel p = s;
        // A partly transparent pixel passes through both blocks, and the inner tint is then mixed
        // over the outer result.
        if (mOuter && s.a < 255) {
            int32_t g;
            float phi, q, r, u;
            BevelGradient(mOuterPlane.data(), w, h, x, y, mAzimuth, g, phi);
            light(g, phi, q, r, u);
            // Fades to 0 at g = 1024, so nothing is drawn beyond the bevel width.
            int32_t v = int32_t((1.0f - float(g) / 1024.0f) * (1.0f - r) * 256.0f);
            if (v > 256)
                v = 256;
            if (q < 0.0f)
                v = -v;
            if (v != 0) {
                const cRGBAPixel colour = v > 0 ? mColour2 : mColour1;
                // The second colour rounds down, the first up: with intensity 128 and a strength
                // of 1 they give 0 and 1.
                int32_t weight = v > 0 ? mK2 * v / 256 : (mK1 * -v + 255) / 256;
                if (weight > 255)
                    weight = 255;
                // Limited to the uncovered part of the pixel, so the sums below stay within a
                // byte.
                const uint32_t c = ScaleRounded255(uint32_t(weight), 255u - s.a);
                p = cRGBAPixel{uint8_t(s.b + (colour.b * c >> 8)), uint8_t(s.g + (colour.g * c >> 8)),
                               uint8_t(s.r + (colour.r * c >> 8)), uint8_t(s.a + (colour.a * c >> 8))};
            }
        }
        if (mInner && s.a != 0) {
            int32_t g;
            float phi, q, r, u;
            BevelGradient(mInnerPlane.data(), w, h, x, y, mAzimuth, g, phi);
            light(g, phi, q, r, u);
            int32_t k;
            if (q >= 0.0f) {
                // The second colour gets double strength, full from u = 128 on: u = 100 gives k =
                // -200.
                const int32_t twice = 2 * int32_t(u);
                k = -(twice < 256 ? twice : 256);
            } else {
                k = int32_t(u);
            }
            if (k != 0) {
                const cRGBAPixel colour = k < 0 ? mColour2 : mColour1;
                // The 64-bit product is needed because a large intensity times k times alpha
                // exceeds 32 bits.
                int32_t weight = k < 0 ? mK2 * -k / 256 : int32_t(int64_t(mK1) * k * s.a / 65536);
                if (weight > 255)
                    weight = 255;
                auto mix = [&](int32_t channel, int32_t target) {
                    // Toward the colour by weight / 256, rounding toward minus infinity, within the pixel's alpha.
                    int32_t m = channel + ((target - channel) * weight >> 8);
                    // Keeps channels premultiplied, never above alpha. Channel 10 towards 7 at
                    // weight 128 moves by -2 and gives 8.
                    return uint8_t(m < 0 ? 0 : m > p.a ? p.a : m);
                };
                p = cRGBAPixel{mix(p.b, colour.b), mix(p.g, colour.g), mix(p.r, colour.r), p.a};
            }
        }
        out[x] = p;
    }
}

} // namespace nRender8
