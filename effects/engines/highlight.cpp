/*
 * Each covered pixel is lit from the shape around it: rays run out in opposite pairs until they
 * meet near-transparent pixels, their ends are summed into a 2D lean, and that lean becomes a 3D
 * normal which a colour ramp and a point light then shade. Prepare has to come first, because it
 * fills the height, falloff and direction tables that the rows only read, and then starts the
 * bands itself. Bands write separate rows of the destination and read the source freely, so the
 * two images must be distinct; the one changing state, the random sequence, belongs to a single
 * band.
 */
#include "effects/engines/internal/engine_pixels.h"
#include "effects/engines/highlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/values/profile.h"
#include "foundation/random.h"

namespace nRender8 {

namespace {

// The tables have one entry more than the span, because a value of exactly 1 indexes entry 4096.
constexpr int32_t kTableSpan = 4096;
// Pixels with less alpha than this end a ray.
constexpr uint8_t kEdgeAlpha = 11;

// x * a / 255, rounded.
inline uint32_t HighLightScale(uint32_t x, uint32_t a) {
    const uint32_t v = x * a + 128;
    return (v + (v >> 8)) >> 8;
}

// Premultiplied over: the upper pixel when it is opaque or the lower is empty, the lower when the upper is empty.
cRGBAPixel HighLightOver(cRGBAPixel upper, cRGBAPixel lower) {
    if (upper.a == 255 || IsZero(lower))
        return upper;
    if (IsZero(upper))
        return lower;
    const uint32_t k = 255u - upper.a;
    // The cap matters when a colour channel is larger than its alpha, as an unpremultiplied light
    // colour may be; without it the sum would wrap around in uint8_t.
    return {uint8_t(std::min(255u, upper.b + HighLightScale(lower.b, k))),
            uint8_t(std::min(255u, upper.g + HighLightScale(lower.g, k))),
            uint8_t(std::min(255u, upper.r + HighLightScale(lower.r, k))),
            uint8_t(std::min(255u, upper.a + HighLightScale(lower.a, k)))};
}

// The straight colour of a pixel given the alpha: colour x 255 / alpha, then scaled by the new alpha (rounded; 255
// keeps it, 0 gives 0).
cRGBAPixel WithAlpha(cRGBAPixel p, uint8_t alpha) {
    if (alpha == 0)
        return {};
    // The division truncates: colour 64 at alpha 128 becomes 127, and a new alpha of 200 then
    // turns that into 100. An empty pixel has no colour to recover and gives black.
    auto straight = [&p](uint8_t c) { return p.a == 0 ? 0u : std::min(255u, uint32_t(c) * 255u / p.a); };
    const uint32_t b = straight(p.b), g = straight(p.g), r = straight(p.r);
    if (alpha == 255)
        return {uint8_t(b), uint8_t(g), uint8_t(r), 255};
    return {uint8_t(HighLightScale(b, alpha)), uint8_t(HighLightScale(g, alpha)), uint8_t(HighLightScale(r, alpha)),
            alpha};
}

// The distribution is handed the address of the generator beside it, so the generator must stay
// declared first, and the object is meant to be used in place rather than copied. Draw has the
// plain function form that EstimateNormal takes.
struct cBandRandom {
    RNG::MLCG generator;
    RNG::Uniform uniform;
    cBandRandom(int32_t first, int32_t last) : generator(first, last), uniform(0, 256, &generator) {}
    static double Draw(void* state) { return static_cast<cBandRandom*>(state)->uniform.Sample(); }
};

} // namespace

cRenderHighLight::cRenderHighLight(const cRGBABlock* source, cRGBABlock* destination,
                                   const cHighLightSettings& settings)
    : cRowEngine(destination), mSource(source), mSettings(settings), mWidth(destination->Width()),
      mHeight(destination->Height()), mRays(settings.rays + (settings.rays & 1)) {
    // The count is already even here (7 became 8), as rays are traced in opposite pairs. At least
    // one pair must remain, because Prepare divides by half the count.
    if (mRays < 2)
        mRays = 2;
}

void cRenderHighLight::Prepare() {
    // The negated comparison also catches a NaN length. A gradient with an empty ramp ends here
    // even when the point light is on, since Light clamps its ramp index to count - 1 and needs at
    // least one entry.
    if (!(mSettings.rayLength > 0) || (!mSettings.pointLight && !mSettings.gradient) ||
        (mSettings.gradient && mSettings.ramp.empty())) {
        cRGBABlock::CopyPixelsTo(mSource, mImage);
        return;
    }
    mHeightTable.assign(kTableSpan + 1, 0.0f);
    mFalloffTable.assign(kTableSpan + 1, 0.0f);
    // One buffer serves both profiles, so the first table has to be derived before the second
    // profile is sampled.
    std::vector<float> curve(kTableSpan + 1, 0.0f);
    // A missing profile is the straight rising one: entry i holds 1 - i / span.
    auto sample = [&curve](const cProfile* profile) {
        if (profile != nullptr) {
            profile->EvaluateTableFloat(curve.data(), kTableSpan);
        } else {
            for (int32_t i = 0; i <= kTableSpan; ++i)
                curve[size_t(i)] = float(1.0 - double(i) / kTableSpan);
        }
    };
    // The curve is turned over, so a missing profile gives the identity: entry 1024 holds 0.25.
    sample(mSettings.heightProfile);
    for (int32_t i = 0; i <= kTableSpan; ++i)
        mHeightTable[size_t(i)] = std::clamp(1.0f - curve[size_t(i)], 0.0f, 1.0f);
    // Intensity scales before the clamp, so a strong light saturates early: with the straight
    // profile and intensity 1.5, entry 2048 holds 0.75 and entry 3072 already holds 1.
    sample(mSettings.falloffProfile);
    for (int32_t i = 0; i <= kTableSpan; ++i)
        mFalloffTable[size_t(i)] =
            float(std::clamp((1.0 - double(curve[size_t(i)])) * mSettings.intensity, 0.0, 1.0));
    // Only half a circle is stored, as each direction is also traced backwards. The extra entry at
    // the end closes the last sector, so that EstimateNormal can read entry i + 1 for every i; it
    // is set by hand to be exactly (-1, 0).
    const int32_t half = mRays / 2;
    mDirectionX.resize(size_t(half) + 1);
    mDirectionY.resize(size_t(half) + 1);
    for (int32_t i = 0; i < half; ++i) {
        const double angle = i * std::numbers::pi / half;
        mDirectionX[size_t(i)] = std::cos(angle);
        mDirectionY[size_t(i)] = std::sin(angle);
    }
    mDirectionX[size_t(half)] = -1;
    mDirectionY[size_t(half)] = 0;
    const double length = std::hypot(mSettings.gradientX, mSettings.gradientY);
    // A zero gradient vector is left alone; every pixel then takes the same middle entry of the
    // ramp.
    if (length != 0) {
        mSettings.gradientX /= length;
        mSettings.gradientY /= length;
    }
    Run();
}

void cRenderHighLight::Run() {
    // The last band may be short: 40 rows give (40 + 15) / 16 - 1 = 2, so bands 0 to 2, the last
    // with 8 rows.
    RunParallel(0, (mHeight + kBandRows - 1) / kBandRows - 1);
}

uint8_t cRenderHighLight::AlphaAt(int32_t x, int32_t y) const {
    return mSource->Pixels()[int64_t(y) * mWidth + x].a;
}

void cRenderHighLight::TraceRay(double cx, double cy, double dx, double dy, double& ex, double& ey) const {
    // The cap keeps the conversion to int32_t in range. A length below 1 gives no steps, and the
    // ray ends where it began.
    const int32_t n = int32_t(std::min(mSettings.rayLength, 1e6));
    const double tx = cx + n * dx, ty = cy + n * dy;
    ex = tx;
    ey = ty;
    // The image border does not count as an edge: a ray that leaves the image before meeting one
    // keeps its full length. This is why an opaque image gets flat normals. A straight ray cannot
    // come back in, so the walk stops at the first step outside.
    if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight) {
        for (int32_t j = 1; j < n; ++j) {
            const double px = cx + j * dx, py = cy + j * dy;
            if (px < 0 || py < 0 || px >= mWidth || py >= mHeight)
                return;
            if (AlphaAt(int32_t(px), int32_t(py)) < kEdgeAlpha) {
                ex = px;
                ey = py;
                return;
            }
        }
        return;
    }
    const float fx = float(cx), fy = float(cy), fdx = float(dx), fdy = float(dy);
    for (int32_t j = 1; j < n; ++j) {
        const float px = fx + float(j) * fdx, py = fy + float(j) * fdy;
        // The segment lies inside; the clamp only guards single-precision rounding at the border.
        const int32_t ix = std::clamp(int32_t(px), 0, mWidth - 1), iy = std::clamp(int32_t(py), 0, mHeight - 1);
        if (AlphaAt(ix, iy) < kEdgeAlpha) {
            ex = px;
            ey = py;
            return;
        }
    }
}

void cRenderHighLight::EstimateNormal(double cx, double cy, double (*random)(void*), void* state, double& nx,
                                      double& ny) const {
    double sx = 0, sy = 0, total = 0;
    const int32_t half = mRays / 2;
    for (int32_t i = 0; i < half; ++i) {
        // The whole part of the draw, 0 to 255, picks a point between two neighbouring directions,
        // which varies the rays from pixel to pixel. Each lit pixel takes exactly half the ray
        // count in draws, so changing the number or order of draws changes all later pixels of the
        // band.
        const double u = double(int32_t(random(state))) / 256.0;
        double dx = mDirectionX[size_t(i)] + (mDirectionX[size_t(i) + 1] - mDirectionX[size_t(i)]) * u;
        double dy = mDirectionY[size_t(i)] + (mDirectionY[size_t(i) + 1] - mDirectionY[size_t(i)]) * u;
        const double length = std::hypot(dx, dy);
        // With a single pair the two stored directions are opposite, and u = 0.5 gives a zero
        // vector; it must not be divided by its length.
        if (length != 0) {
            dx /= length;
            dy /= length;
        }
        for (double sign : {1.0, -1.0}) {
            double ex, ey;
            TraceRay(cx, cy, sign * dx, sign * dy, ex, ey);
            // Opposite rays of equal length cancel. If the left ray stops after 5 pixels and the
            // right one runs 50, the sum is 45 and the total 55, so nx is about -0.82, towards the
            // near edge.
            sx += ex - cx;
            sy += ey - cy;
            total += std::hypot(ex - cx, ey - cy);
        }
    }
    // Rays shorter than a pixel never leave the centre: such a surface is flat.
    nx = total != 0 ? -sx / total : 0.0;
    ny = total != 0 ? -sy / total : 0.0;
}

cRGBAPixel cRenderHighLight::Light(int32_t x, int32_t y, cRGBAPixel s, double gx, double gy) const {
    // The height is (1 - g²) to the power 2.5: a lean of 0.6 gives 0.64, then 0.328, which reads
    // table entry 1342. Rounding can push 1 - g² just below zero; the root is then NaN, the test
    // below fails and the lowest entry is used.
    double l = 1 - gx * gx - gy * gy;
    l = std::sqrt(l) * l * l;
    double z;
    if (l >= 0) {
        z = std::min(l, 1.0);
        // A flat normal bypasses the table and points straight up whatever the height profile
        // says.
        if (z < 0.9999999999)
            z = mHeightTable[size_t(z * kTableSpan)];
    } else {
        z = mHeightTable[0];
    }
    const double length = std::sqrt(gx * gx + gy * gy + z * z);
    if (length != 0) {
        gx /= length;
        gy /= length;
        z /= length;
    }
    cRGBAPixel t = s;
    if (mSettings.gradient) {
        const int32_t count = int32_t(mSettings.ramp.size());
        // The dot product maps -1..1 onto the ramp: with 256 entries 0 gives 127, 1 gives 255, and
        // -1 gives -1, which is clamped to 0.
        const double at = (mSettings.gradientX * gx + mSettings.gradientY * gy + 1) * count * 0.5 - 1;
        const cRGBAPixel c = mSettings.ramp[size_t(std::clamp(int32_t(std::clamp(at, -1.0, double(count))), 0,
                                                              count - 1))];
        if (mSettings.replaceColour)
            t = {uint8_t(HighLightScale(c.b, s.a)), uint8_t(HighLightScale(c.g, s.a)), uint8_t(HighLightScale(c.r, s.a)),
                 uint8_t(HighLightScale(c.a, s.a))};
        else
            t = WithAlpha(HighLightOver(c, s), s.a);
    }
    if (mSettings.pointLight) {
        double vx = mSettings.lightX - (x + 0.5), vy = mSettings.lightY - (y + 0.5), vz = mSettings.lightZ;
        const double vl = std::sqrt(vx * vx + vy * vy + vz * vz);
        if (vl != 0) {
            vx /= vl;
            vy /= vl;
            vz /= vl;
        } else {
            // A light exactly at the pixel centre with no height has no direction; w becomes 0,
            // which takes the unlit branches.
            vx = vy = vz = 0;
        }
        const double w = std::clamp(vx * gx + vy * gy + vz * z, -1.0, 1.0);
        const float falloff =
            w > 0 ? std::clamp(mFalloffTable[size_t(std::min(int32_t(w * kTableSpan), kTableSpan))], 0.0f, 1.0f) : 0;
        const cRGBAPixel light = mSettings.lightColour;
        // With a gradient the colour has already been replaced above, so the light is composed
        // over that result instead of replacing it again.
        if (!mSettings.replaceColour || mSettings.gradient) {
            cRGBAPixel lit;
            if (w > 0) {
                const uint32_t q = uint32_t(falloff * 256.0f);
                const cRGBAPixel i = {uint8_t(light.b * q / 256), uint8_t(light.g * q / 256),
                                      uint8_t(light.r * q / 256), uint8_t(light.a * q / 256)};
                lit = HighLightOver(i, t);
            } else {
                // A surface turned away is darkened by black in proportion: w = -0.5 gives alpha
                // 127, w = -1 gives 255, and w = 0 changes nothing.
                const uint8_t a = uint8_t(int32_t(-w * 256) * 255 / 256);
                lit = HighLightOver({0, 0, 0, a}, t);
            }
            // Composing may have raised the alpha; the pixel's own is put back so that light does
            // not fill in soft edges.
            t = WithAlpha(lit, t.a);
        } else if (w > 0) {
            // Here the light decides the coverage: alpha 200 at falloff 0.5 becomes 100 for an
            // opaque light.
            const uint32_t d = uint32_t(t.a * falloff);
            t = {uint8_t(HighLightScale(light.b, d)), uint8_t(HighLightScale(light.g, d)),
                 uint8_t(HighLightScale(light.r, d)), uint8_t(HighLightScale(light.a, d))};
        } else {
            t = {0, 0, 0, uint8_t(std::clamp(int32_t(-(t.a * w)), 0, 255))};
        }
    }
    return t;
}

void cRenderHighLight::ProcessItem(int32_t band) {
    const int32_t first = band * kBandRows;
    const int32_t last = std::min(first + kBandRows, mHeight) - 1;
    cBandRandom random(first, last);
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mSettings.field))
            continue;
        cRGBAPixel* out = mImage->Pixels() + int64_t(y) * mWidth;
        const cRGBAPixel* in = mSource->Pixels() + int64_t(y) * mWidth;
        for (int32_t x = 0; x < mWidth; ++x) {
            // Empty pixels take no draws, so the source's coverage also shapes the random sequence
            // of the band.
            if (in[x].a == 0) {
                out[x] = {};
                continue;
            }
            double gx, gy;
            EstimateNormal(x + 0.5, y + 0.5, &cBandRandom::Draw, &random, gx, gy);
            out[x] = Light(x, y, in[x], gx, gy);
        }
    }
}

void RenderHighLight(const cRGBABlock* source, cRGBABlock* destination, const cHighLightSettings& settings) {
    // Unusable input returns with the destination untouched. Equal sizes are essential, because
    // the engine indexes the source with the destination's width. The profiles are borrowed and
    // must outlive the call.
    if (source == nullptr || destination == nullptr || source == destination || !source->HasPixels() ||
        !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height() || !std::isfinite(settings.rayLength))
        return;
    cRenderHighLight engine(source, destination, settings);
    engine.Prepare();
}

} // namespace nRender8
