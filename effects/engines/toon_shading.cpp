/*
 * Turns the distance from each visible pixel to the shape's edge, measured along rays towards the
 * light, into a shade, and writes a tinted pixel or a flat colour with that shade as alpha.
 * RenderToonShading rejects unusable arguments, then Prepare fills the shade table, step count and
 * ray directions before it starts the row work. ProcessRange only reads that shared state and
 * writes its own rows, so the tables must be complete before Run.
 */
#include "effects/engines/toon_shading.h"

#include <algorithm>
#include <cmath>

#include "effects/engines/internal/engine_pixels.h"
#include "effects/values/profile.h"
#include "foundation/random.h"

namespace nRender8 {

// An aspect that isn't above 0 becomes 1 because step lengths are divided by it; a quality below 1
// becomes 1 so at least one ray is averaged.
cToonShading::cToonShading(const cRGBABlock* source, cRGBABlock* destination, double pixelAspect, double lightAngle,
                           cRGBAPixel colour, double distance, const cProfile* profile, double gain, double spread,
                           double quality, bool edge, bool alphaOnly, int32_t field)
    : cRowEngine(destination), mSource(source), mPixelAspect(pixelAspect > 0.0 ? pixelAspect : 1.0),
      mLightAngle(lightAngle), mColour(colour), mDistance(distance), mProfile(profile), mGain(gain), mSpread(spread),
      mQuality(quality < 1.0 ? 1.0 : quality), mEdge(edge ? 1 : 0), mAlphaOnly(alphaOnly ? 1 : 0), mField(field) {}

void cToonShading::Prepare() {
    // Must come first: the step and the table position below both depend on a distance other than
    // 0.
    if (mDistance == 0.0) {
        cRGBABlock::CopyPixelsTo(mSource, mImage);
        return;
    }
    mProfile->EvaluateTableFloat(mShade, 4096);
    // Gain can push entries past 1. The limit keeps the later alpha within a byte and the tint
    // weight within 0 .. 256.
    for (float& s : mShade)
        s = std::clamp(float(s * mGain), 0.0f, 1.0f);
    // Rounding up keeps a step from exceeding one pixel: 25.5 gives 26 steps of about 0.98.
    mSteps = int32_t(std::ceil(mDistance));
    if (mSteps < 1)
        mSteps = 1;
    const int32_t count = int32_t(mQuality * 256);
    // Sized for the highest index ProcessRange can form: with quality 2.5 its loop reaches j = 2,
    // index 767, and the table holds 3 x 256 = 768.
    mDirections.assign(size_t(int32_t(mQuality + 1)) * 256, cStep{0.0, 0.0});
    const double step = mDistance / mSteps;
    for (int32_t i = 0; i < count; ++i) {
        // The fan is centred on the light: with quality 1, entry 128 of 256 is exactly
        // mLightAngle.
        const double theta = i * mSpread / count + (mLightAngle - mSpread / 2);
        // The sine is negated because rows count downwards.
        mDirections[size_t(i)] = cStep{std::cos(theta) * step, -std::sin(theta) * step / mPixelAspect};
    }
    Run();
}

double cToonShading::RayDistance(int32_t x, int32_t y, double sx, double sy) const {
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    const double e = x + 0.5;
    const double f = y + 0.5;
    const double endX = e + mSteps * sx;
    const double endY = f + mSteps * sy;
    const bool inside = endX >= 0.0 && endX < width && endY >= 0.0 && endY < height;
    const float fsx = float(sx);
    const float fsy = float(sy);
    // Sampling starts one step out and takes at most mSteps - 1 samples, so with a single step the
    // result is mDistance.
    float px = float(e + sx);
    float py = float(f + sy);
    int32_t previous = 255;
    for (int32_t k = 1; k < mSteps; ++k, px += fsx, py += fsy) {
        int32_t ix = int32_t(px);
        int32_t iy = int32_t(py);
        if (inside) {
            // The far end is inside, so every sample is; the limits only guard against the last bit of rounding.
            ix = std::clamp(ix, 0, width - 1);
            iy = std::clamp(iy, 0, height - 1);
        } else if (ix < 0 || iy < 0 || ix >= width || iy >= height) {
            // Without mEdge the image border is no edge, and a ray that leaves counts as
            // unobstructed.
            if (!mEdge)
                return mDistance;
            const double dx = e - px;
            // Undoes the division by the aspect in the step, so both axes are measured in the same
            // unit.
            const double dy = (f - py) * mPixelAspect;
            return std::sqrt(dx * dx + dy * dy);
        }
        const int32_t alpha = mSource->At(ix, iy).a;
        if (alpha <= 10) {
            const double dx = e - px;
            const double dy = (f - py) * mPixelAspect;
            // A partly covered last sample shortens the distance by its missing share: a hit at 5
            // after alpha 128 gives about 4.5.
            return std::sqrt(dx * dx + dy * dy) - (1.0 - previous / 255.0);
        }
        previous = alpha;
    }
    return mDistance;
}

void cToonShading::ProcessRange(int32_t first, int32_t last) {
    RNG::MLCG generator(first, last);
    RNG::Uniform uniform(0.0, 256.0, &generator);
    const int32_t width = mSource->Width();
    const double hx = mDistance * std::cos(mLightAngle) / mSteps;
    const double hy = -mDistance * std::sin(mLightAngle) / mSteps / mPixelAspect;
    const cRGBAPixel colour = mColour;
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        const cRGBAPixel* in = mSource->Row(y);
        cRGBAPixel* out = mImage->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel s = in[x];
            if (s.a == 0) {
                out[x] = cRGBAPixel{};
                continue;
            }
            double g;
            if (mSpread <= 0.0) {
                g = RayDistance(x, y, hx, hy);
            } else {
                double sum = 0.0;
                for (int32_t j = 0; j < mQuality; ++j) {
                    // Keeps each draw inside its own block of 256 directions, even at the upper
                    // end of the range.
                    const int32_t u = std::clamp(int32_t(uniform()), 0, 255);
                    // Ray j draws from the j-th slice of the fan, which spreads the rays evenly.
                    const cStep& d = mDirections[size_t(u + 256 * j)];
                    sum += RayDistance(x, y, d.x, d.y);
                }
                g = sum / mQuality;
            }
            // A near edge lands high in the table: 2.5 of 10 gives entry 3072, and the full
            // distance gives entry 0.
            const double position = (1.0 - g / mDistance) * 4096.0;
            const int32_t index = position > 0.0 ? std::min(int32_t(position), 4096) : 0;
            const float shade = mShade[index];
            if (mAlphaOnly) {
                const uint32_t a = uint32_t(s.a * shade);
                out[x] = cRGBAPixel{uint8_t(ScaleRounded255(colour.b, a)), uint8_t(ScaleRounded255(colour.g, a)),
                                    uint8_t(ScaleRounded255(colour.r, a)), uint8_t(a)};
                continue;
            }
            const uint32_t w = uint32_t(shade * 256.0f);
            const cRGBAPixel tint{uint8_t(colour.b * w / 256), uint8_t(colour.g * w / 256), uint8_t(colour.r * w / 256),
                                  uint8_t(colour.a * w / 256)};
            const uint32_t keep = 255u - tint.a;
            auto over = [keep](uint8_t top, uint8_t under) {
                // The sum can pass 255 when a colour channel is larger than the colour's alpha.
                return uint8_t(std::min<uint32_t>(255u, top + ScaleRounded255(under, keep)));
            };
            const cRGBAPixel composed{over(tint.b, s.b), over(tint.g, s.g), over(tint.r, s.r), over(tint.a, s.a)};
            const cRGBAPixel straight = StraightColour(composed);
            const uint32_t a = s.a;
            // Scaling by the source alpha keeps the shape's outline: an opaque tint of 200 over
            // alpha 128 is stored as 100.
            auto back = [a](uint8_t c) { return uint8_t(a == 255 ? c : ScaleRounded255(c, a)); };
            out[x] = cRGBAPixel{back(straight.b), back(straight.g), back(straight.r), s.a};
        }
    }
}

void RenderToonShading(const cRGBABlock* source, cRGBABlock* destination, double pixelAspect, double lightAngle,
                       const cRGBAPixel* colour, double distance, const cProfile* profile, double gain, double spread,
                       double quality, bool edge, bool alphaOnly, int32_t field) {
    // Equal sizes matter because rows are written over the source's width. A NaN distance would
    // slip past the test for 0 and has no valid step count.
    if (source == nullptr || destination == nullptr || colour == nullptr || profile == nullptr ||
        !source->HasPixels() || !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height() || std::isnan(distance))
        return;
    cToonShading engine(source, destination, pixelAspect, lightAngle, *colour, distance, profile, gain, spread, quality,
                        edge, alphaOnly, field);
    engine.Prepare();
}

} // namespace nRender8
