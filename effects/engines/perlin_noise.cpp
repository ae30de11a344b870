#include "effects/engines/perlin_noise.h"

#include <cmath>
#include <memory>

#include "effects/engines/engine.h"
#include "effects/engines/internal/engine_pixels.h"
#include "foundation/random.h"
#include "image/blending_modes.h"

namespace nRender8 {

namespace {

float NoiseRandom() {
    return float((RuntimeRand() % 20000) - 10000) * 0.0001f;
}

float NoiseCurve(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float NoiseLerp(float t, float a, float b) {
    return a + t * (b - a);
}

bool SameSize(const cRGBABlock* a, const cRGBABlock* b) {
    return a != nullptr && b != nullptr && a->HasPixels() && b->HasPixels() && a->Width() == b->Width() &&
           a->Height() == b->Height();
}

} // namespace

float OctaveFrequency(int32_t octaves) {
    return float(int32_t(uint32_t(1) << ((octaves - 1) & 31)));
}

cPerlinNoise::cPerlinNoise(cRGBABlock* destination, const cRGBABlock* source, cRGBABlock* work,
                           const cSettings& settings, bool fast, int32_t field)
    : mDestination(destination), mSource(source), mWork(work), mSettings(settings), mFast(fast ? 1 : 0),
      mWidth(destination->Width()), mHeight(destination->Height()), mField(field) {
    mNoise.assign(size_t(mWidth) * size_t(mHeight), 0.0f);
}

void cPerlinNoise::BuildTables() {
    mTablesPending = 0;
    RuntimeSrand(uint32_t(mSettings.seed));
    // The one- and two-dimensional gradients are drawn too (and thrown away) so that the sequence of draws, and so
    // the 3-D gradients and the permutation, stay those of the classic construction.
    for (int32_t i = 0; i < 256; ++i) {
        mP[i] = i;
        (void)NoiseRandom();
        const float a = NoiseRandom();
        const float b = NoiseRandom();
        (void)a;
        (void)b;
        float g[3] = {NoiseRandom(), NoiseRandom(), NoiseRandom()};
        const float length2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        const float s = length2 > 0.0f ? 1.0f / std::sqrt(length2) : 0.0f;
        for (int32_t c = 0; c < 3; ++c)
            mG3[i][c] = g[c] * s;
    }
    for (int32_t i = 255; i > 0; --i) {
        const int32_t j = RuntimeRand() % 256;
        const int32_t k = mP[i];
        mP[i] = mP[j];
        mP[j] = k;
    }
    for (int32_t i = 0; i < 258; ++i) {
        mP[256 + i] = mP[i];
        for (int32_t c = 0; c < 3; ++c)
            mG3[256 + i][c] = mG3[i][c];
    }
}

float cPerlinNoise::Noise3(const float* point) const {
    int32_t b0[3];
    int32_t b1[3];
    float r0[3];
    float r1[3];
    for (int32_t c = 0; c < 3; ++c) {
        const float t = point[c] + 4096.0f;
        b0[c] = int32_t(t) & 255;
        b1[c] = (b0[c] + 1) & 255;
        r0[c] = t - float(int32_t(t));
        r1[c] = r0[c] - 1.0f;
    }
    const int32_t i = mP[b0[0]];
    const int32_t j = mP[b1[0]];
    const int32_t b00 = mP[i + b0[1]];
    const int32_t b10 = mP[j + b0[1]];
    const int32_t b01 = mP[i + b1[1]];
    const int32_t b11 = mP[j + b1[1]];
    const float sx = NoiseCurve(r0[0]);
    const float sy = NoiseCurve(r0[1]);
    const float sz = NoiseCurve(r0[2]);
    auto at = [this](int32_t index, float x, float y, float z) {
        const float* q = mG3[index];
        return x * q[0] + y * q[1] + z * q[2];
    };
    float u = at(b00 + b0[2], r0[0], r0[1], r0[2]);
    float v = at(b10 + b0[2], r1[0], r0[1], r0[2]);
    float a = NoiseLerp(sx, u, v);
    u = at(b01 + b0[2], r0[0], r1[1], r0[2]);
    v = at(b11 + b0[2], r1[0], r1[1], r0[2]);
    float b = NoiseLerp(sx, u, v);
    const float c = NoiseLerp(sy, a, b);
    u = at(b00 + b1[2], r0[0], r0[1], r1[2]);
    v = at(b10 + b1[2], r1[0], r0[1], r1[2]);
    a = NoiseLerp(sx, u, v);
    u = at(b01 + b1[2], r0[0], r1[1], r1[2]);
    v = at(b11 + b1[2], r1[0], r1[1], r1[2]);
    b = NoiseLerp(sx, u, v);
    const float d = NoiseLerp(sy, a, b);
    return NoiseLerp(sz, c, d);
}

float Turbulence(cPerlinNoise& engine, const float* point, float frequency) {
    float t = 0.0f;
    for (float f = frequency; f >= 1.0f; f *= 0.5f) {
        const float scaled[3] = {f * point[0], f * point[1], f * point[2]};
        t += std::fabs(engine.Noise3(scaled)) / f;
    }
    return t;
}

void cPerlinNoise::FillNoise() {
    if (mTablesPending)
        BuildTables();
    const float ax = float(mSettings.scaleX) / float(mWidth);
    const float ay = float(mSettings.scaleY) / float(mHeight);
    const float ox = float(mSettings.offsetX);
    const float oy = float(mSettings.offsetY);
    const float oz = float(mSettings.offsetZ);
    const float frequency = OctaveFrequency(mSettings.octaves);
    mMinimum = 3.4028235e38f;
    mMaximum = 1.1754944e-38f;
    const int32_t step = mFast ? 2 : 1;
    for (int32_t y = 0; y < mHeight; ++y) {
        if (!RowInField(y, mField))
            continue;
        float* row = mNoise.data() + size_t(y) * size_t(mWidth);
        for (int32_t x = 0; x < mWidth; x += step) {
            const float point[3] = {float(x) * ax + ox, float(y) * ay + oy, oz};
            const float v = Turbulence(*this, point, frequency);
            row[x] = v;
            if (mFast && x + 1 < mWidth)
                row[x + 1] = v;
            if (v < mMinimum)
                mMinimum = v;
            if (v > mMaximum)
                mMaximum = v;
        }
    }
}

float cPerlinNoise::Normalised(float v, float scale) const {
    // A frame of constant noise has no range to spread: it reads as the lowest value everywhere.
    if (!(mMaximum > mMinimum))
        return 0.0f;
    return scale / (mMaximum - mMinimum) * (v - mMinimum);
}

void cPerlinNoise::Colour(int32_t y) {
    const float* noise = mNoise.data() + size_t(y) * size_t(mWidth);
    cRGBAPixel* out = mWork->Row(y);
    const cRGBAPixel colour = mSettings.colour;
    const int32_t top = mSettings.invert ? 256 : 0;
    for (int32_t x = 0; x < mWidth; ++x) {
        const uint32_t k = uint32_t(std::abs(top - int32_t(Normalised(noise[x], 256.0f))));
        out[x] = cRGBAPixel{uint8_t(colour.b * k / 256), uint8_t(colour.g * k / 256), uint8_t(colour.r * k / 256),
                            uint8_t(mSettings.alpha ? k * 255 / 256 : 255)};
    }
}

void cPerlinNoise::ColourGradient(int32_t y, const cRGBAPixel* entries) {
    const float* noise = mNoise.data() + size_t(y) * size_t(mWidth);
    cRGBAPixel* out = mWork->Row(y);
    for (int32_t x = 0; x < mWidth; ++x) {
        int32_t n = int32_t(Normalised(noise[x], 255.0f));
        n = n < 0 ? 0 : n > 255 ? 255 : n;
        if (mSettings.invert)
            n = 255 - n;
        const cRGBAPixel e = entries[n];
        if (mSettings.alpha) {
            const uint32_t a = uint32_t(n);
            out[x] = cRGBAPixel{uint8_t(ScaleRounded255(e.b, a)), uint8_t(ScaleRounded255(e.g, a)),
                                uint8_t(ScaleRounded255(e.r, a)), uint8_t(n)};
        } else {
            out[x] = cRGBAPixel{e.b, e.g, e.r, 255};
        }
    }
}

void cPerlinNoise::Modulate(int32_t y) {
    const float* noise = mNoise.data() + size_t(y) * size_t(mWidth);
    const cRGBAPixel* in = mSource->Row(y);
    cRGBAPixel* out = mDestination->Row(y);
    const int32_t top = mSettings.invert ? 256 : 0;
    for (int32_t x = 0; x < mWidth; ++x) {
        const uint32_t k = uint32_t(std::abs(top - int32_t(Normalised(noise[x], 256.0f))));
        const cRGBAPixel s = in[x];
        out[x] = cRGBAPixel{uint8_t(s.b * k / 256), uint8_t(s.g * k / 256), uint8_t(s.r * k / 256),
                            uint8_t(s.a * k / 256)};
    }
}

void cPerlinNoise::Render() {
    FillNoise();
    cRGBAPixel entries[256];
    if (mSettings.mode == kModeGradient) {
        uint32_t colours[256] = {};
        mSettings.gradient.EvaluateTable(colours, nullptr, 256);
        for (int32_t i = 0; i < 256; ++i)
            entries[i] = ArgbPixel(colours[i]);
    }
    for (int32_t y = 0; y < mHeight; ++y) {
        if (!RowInField(y, mField))
            continue;
        if (mSettings.mode == kModeColour)
            Colour(y);
        else if (mSettings.mode == kModeGradient)
            ColourGradient(y, entries);
        else if (mSettings.mode == kModeModulate)
            Modulate(y);
    }
    if (mSettings.mode == kModeModulate)
        return;
    for (int32_t y = 0; y < mHeight; ++y)
        if (RowInField(y, mField))
            ApplyBlendingModeSpan(mWork->Row(y), mDestination->Row(y), mWidth, mSettings.paintMode);
}

void RenderPerlinNoise(cRGBABlock* destination, const cRGBABlock* source, cRGBABlock* work,
                       const cPerlinNoise::cSettings* settings, bool fast, int32_t field) {
    if (settings == nullptr || !SameSize(destination, source))
        return;
    std::unique_ptr<cRGBABlock> own;
    if (!SameSize(destination, work)) {
        own = std::make_unique<cRGBABlock>(destination->Width(), destination->Height());
        if (!own->HasPixels())
            return;
        work = own.get();
    }
    cPerlinNoise engine(destination, source, work, *settings, fast, field);
    engine.Render();
}

} // namespace nRender8
