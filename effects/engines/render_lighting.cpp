/*
 * Shades an image by a list of lights as soon as the object is built: the constructor stores its
 * arguments and calls Run, which checks the images and hands the rows to RunParallel, and
 * ProcessRange works through one range of them. Each pixel is made straight, multiplied by the
 * light sums that Weight scales, rounded against random draws and premultiplied again. Ranges
 * share the members, which they read without changing, and the destination, where each writes its
 * own rows.
 */
#include "effects/engines/render_lighting.h"

#include <algorithm>
#include <cmath>

#include "foundation/random.h"
#include "image/pixel_conversion.h"

cRenderLighting::cRenderLighting(cRGBABlock* destination, const cRGBABlock* source, const cRGBABlock* rows,
                                 const std::vector<cLightSource>& lights, int32_t field, double pixelAspect)
    : mDestination(destination), mSource(source), mRows(rows), mWidth(source != nullptr ? source->Width() : 0),
      mHeight(source != nullptr ? source->Height() : 0), mLights(lights), mField(field), mPixelAspect(pixelAspect) {
    // Every member is set by now, and virtual calls made during construction resolve to this
    // class, so an override of ProcessRange in a derived class would not be reached from here.
    Run();
}

cRenderLighting::~cRenderLighting() = default;

void cRenderLighting::Run() {
    if (mDestination == nullptr || mSource == nullptr || mRows == nullptr || !mSource->HasPixels() ||
        !mDestination->HasPixels() || mDestination->Width() != mWidth || mDestination->Height() != mHeight)
        return;
    // The last row is inclusive. The pixels of mRows are not read; its height merely caps the
    // rows, and the minimum keeps a taller block from running past the images.
    RunParallel(0, std::min(mRows->Height(), mHeight) - 1);
}

float cRenderLighting::Weight(const cLightSource& light, int32_t j, int32_t r, double pixelAspect) {
    if (light.mKind == cLightSource::kAmbient)
        return light.mIntensity;
    double v[3] = {j - light.mPosition[0], (r - light.mPosition[1]) * pixelAspect, -light.mPosition[2]};
    const double squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A light exactly at the pixel has no direction; the vector then stays zero instead of being
    // divided by zero.
    if (squared != 0.0) {
        const double length = std::sqrt(squared);
        for (double& c : v)
            c /= length;
    }
    const double* d = light.mDirection;
    double cosine = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    // A spot light on the image plane has no axis: every pixel lies at the far side of it.
    if (light.mKind == cLightSource::kVertical && d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0)
        cosine = -1.0;
    cosine = std::clamp(cosine, -1.0, 1.0);
    // The ratio is 0 on the axis and 1 from the rim outwards. With an inverse half-angle of 2, an
    // angle of 0.25 radians gives 0.5 and entry 2048. Index 4096 is reachable, so the fall-off
    // needs 4097 entries.
    const double ratio = std::clamp(std::acos(cosine) * double(light.mInverseHalfAngle), 0.0, 1.0);
    // A cone of angle 0 (an infinite inverse): the exact axis reads the first entry, every other pixel the last.
    const int32_t k = std::isnan(ratio) ? 0 : int32_t(float(ratio) * 4096.0f);
    return light.mFalloff[k] * light.mIntensity;
}

void cRenderLighting::ProcessRange(int32_t first, int32_t last) {
    // Each range has its own buffer, so parallel ranges do not overwrite each other's straight
    // colours.
    std::vector<cRGBAPixel> scratch(size_t(mWidth) + 16);
    for (int32_t r = first; r <= last; ++r) {
        if ((mField == 1 && r % 2 == 0) || (mField == 2 && r % 2 == 1))
            continue;
        UnpremultiplySpan(mSource->Row(r), scratch.data(), mWidth);
        cRGBAPixel* out = mDestination->Row(r);
        for (int32_t j = 0; j < mWidth; ++j) {
            const cRGBAPixel s = scratch[size_t(j)];
            if (s.a == 0) {
                out[j] = cRGBAPixel{0, 0, 0, 0};
                continue;
            }
            float sum[3] = {0.0f, 0.0f, 0.0f}; // R, G, B
            for (const cLightSource& light : mLights) {
                if (light.mKind != cLightSource::kTargeted && light.mKind != cLightSource::kVertical &&
                    light.mKind != cLightSource::kAmbient)
                    continue;
                const float w = Weight(light, j, r, mPixelAspect);
                sum[0] += float(int32_t(light.mColour.r) * s.r) * w;
                sum[1] += float(int32_t(light.mColour.g) * s.g) * w;
                sum[2] += float(int32_t(light.mColour.b) * s.b) * w;
            }
            RNG::MLCG random(j, r);
            int32_t c[3];
            for (int32_t i = 0; i < 3; ++i) {
                const float floor = std::floor(sum[i]);
                const float fraction = sum[i] - floor;
                // A sum of 199.25 becomes 200 when the draw is below 0.25 and 199 otherwise. The
                // channels draw in the order R, G, B, so changing the order changes the picture.
                const float value = fraction > random.AsFloat() ? floor + 1.0f : floor;
                c[i] = int32_t(std::clamp(value, 0.0f, 255.0f));
            }
            auto premultiplied = [&](int32_t v) {
                if (s.a == 255)
                    return uint8_t(v);
                // Rounded division by 255 without dividing: v 200 at alpha 128 gives t = 25728,
                // then (25728 + 100) >> 8 = 100.
                const int32_t t = v * s.a + 128;
                return uint8_t((t + (t >> 8)) >> 8);
            };
            out[j] = cRGBAPixel{premultiplied(c[2]), premultiplied(c[1]), premultiplied(c[0]), s.a};
        }
    }
}
