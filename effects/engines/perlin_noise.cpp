/*
 * Renders gradient noise summed over octaves and uses it to colour, gradient-map or modulate an
 * image. RenderPerlinNoise checks the images, finds a work buffer and runs Render. FillNoise first
 * computes the noise of the whole frame and its lowest and highest value; the colouring needs that
 * range, so it cannot start earlier. Then Render takes the rows one by one: two modes write to the
 * work image and blend it into the destination, while modulation writes the destination straight
 * from the source. The tables depend on the seed alone, so equal settings repeat the picture.
 */
#include "effects/engines/perlin_noise.h"

#include <cmath>
#include <memory>

#include "effects/engines/engine.h"
#include "effects/engines/internal/engine_pixels.h"
#include "foundation/random.h"
#include "image/blending_modes.h"

namespace nRender8 {

namespace {

// Steps of 0.0001 from -1 up to 0.9999: a draw of 12345 gives 0.2345.
float NoiseRandom() {
    return float((RuntimeRand() % 20000) - 10000) * 0.0001f;
}

// Runs from 0 to 1 with zero slope at both ends, so that neighbouring cells join without a crease;
// 0.25 gives 0.15625.
float NoiseCurve(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float NoiseLerp(float t, float a, float b) {
    return a + t * (b - a);
}

// Null or empty images count as different, which lets callers use this one test for a missing work
// image too.
bool SameSize(const cRGBABlock* a, const cRGBABlock* b) {
    return a != nullptr && b != nullptr && a->HasPixels() && b->HasPixels() && a->Width() == b->Width() &&
           a->Height() == b->Height();
}

} // namespace

// Doubles with each octave: 4 gives 8. The mask keeps the shift within 0 .. 31. For 0 octaves the
// shift is 31, which sets the sign bit; the frequency is then negative and the loops that run
// while f >= 1 add nothing.
float OctaveFrequency(int32_t octaves) {
    return float(int32_t(uint32_t(1) << ((octaves - 1) & 31)));
}

cPerlinNoise::cPerlinNoise(cRGBABlock* destination, const cRGBABlock* source, cRGBABlock* work,
                           const cSettings& settings, bool fast, int32_t field)
    : mDestination(destination), mSource(source), mWork(work), mSettings(settings), mFast(fast ? 1 : 0),
      mWidth(destination->Width()), mHeight(destination->Height()), mField(field) {
    // Rows outside the field are not computed later and keep this zero.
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
        // A braced list is evaluated from left to right, so the three draws have a fixed order.
        float g[3] = {NoiseRandom(), NoiseRandom(), NoiseRandom()};
        const float length2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        // A zero vector cannot be normalised; it stays zero instead of dividing by zero.
        const float s = length2 > 0.0f ? 1.0f / std::sqrt(length2) : 0.0f;
        for (int32_t c = 0; c < 3; ++c)
            mG3[i][c] = g[c] * s;
    }
    for (int32_t i = 255; i > 0; --i) {
        // The partner comes from all 256 entries, not just the first i + 1. Swapping keeps the
        // table a permutation either way, but another range would change the picture of every
        // seed.
        const int32_t j = RuntimeRand() % 256;
        const int32_t k = mP[i];
        mP[i] = mP[j];
        mP[j] = k;
    }
    // Repeats the tables past 256 so that a sum of two cell numbers, at most 255 + 255 = 510,
    // needs no wrap. The order must be upward: the last two steps read entries 256 and 257, which
    // the first two have written.
    for (int32_t i = 0; i < 258; ++i) {
        mP[256 + i] = mP[i];
        for (int32_t c = 0; c < 3; ++c)
            mG3[256 + i][c] = mG3[i][c];
    }
}

namespace {

// One coordinate's lattice cell and offsets, as the classic noise sets them up.
struct cNoiseAxis {
    int32_t b0;
    int32_t b1;
    float r0;
    float r1;
    float s; // the s-curve of r0
};

[[gnu::always_inline]] inline cNoiseAxis NoiseAxis(float c) {
    cNoiseAxis a;
    // The lattice repeats every 256 cells, and past 2^24 a float holds no fraction of a cell: a coordinate beyond
    // (or not a number) samples the lattice's origin instead of overflowing the cell number.
    const float t = std::fabs(c) < 16777216.0f ? c + 4096.0f : 4096.0f;
    // Adding 4096, a multiple of 256, keeps the cell number and makes truncation round down for
    // coordinates from -4096 up. 2.25 becomes 4098.25: cells 2 and 3, offsets 0.25 and -0.75.
    // -0.25 becomes 4095.75: cell 255, its neighbour wrapped to 0, offset 0.75.
    a.b0 = int32_t(t) & 255;
    a.b1 = (a.b0 + 1) & 255;
    a.r0 = t - float(int32_t(t));
    a.r1 = a.r0 - 1.0f;
    a.s = NoiseCurve(a.r0);
    return a;
}

inline float NoiseDot(const float* q, float x, float y, float z) {
    return x * q[0] + y * q[1] + z * q[2];
}

// The blend of the eight corner gradients of a cell; every operation in the classic order, so a row that sets up its
// y and z axes once gives the same bits as a point set up whole.
[[gnu::always_inline]] inline float NoiseCell(const int32_t* p, const float (*g3)[3], const cNoiseAxis& x,
                                              const cNoiseAxis& y, const cNoiseAxis& z) {
    // The permutation is chained to pick a gradient per corner: x first, then y added, then z
    // added in the gradient index. The first digit of b00 .. b11 is the x side, the second the y
    // side.
    const int32_t i = p[x.b0];
    const int32_t j = p[x.b1];
    const int32_t b00 = p[i + y.b0];
    const int32_t b10 = p[j + y.b0];
    const int32_t b01 = p[i + y.b1];
    const int32_t b11 = p[j + y.b1];
    // Each gradient is multiplied by the offset from its own corner, hence r1 = r0 - 1 on the far
    // side. On a lattice point the offsets r0 and the curves are 0, so the noise there is 0.
    float u = NoiseDot(g3[b00 + z.b0], x.r0, y.r0, z.r0);
    float v = NoiseDot(g3[b10 + z.b0], x.r1, y.r0, z.r0);
    float a = NoiseLerp(x.s, u, v);
    u = NoiseDot(g3[b01 + z.b0], x.r0, y.r1, z.r0);
    v = NoiseDot(g3[b11 + z.b0], x.r1, y.r1, z.r0);
    float b = NoiseLerp(x.s, u, v);
    const float c = NoiseLerp(y.s, a, b);
    u = NoiseDot(g3[b00 + z.b1], x.r0, y.r0, z.r1);
    v = NoiseDot(g3[b10 + z.b1], x.r1, y.r0, z.r1);
    a = NoiseLerp(x.s, u, v);
    u = NoiseDot(g3[b01 + z.b1], x.r0, y.r1, z.r1);
    v = NoiseDot(g3[b11 + z.b1], x.r1, y.r1, z.r1);
    b = NoiseLerp(x.s, u, v);
    const float d = NoiseLerp(y.s, a, b);
    // c is the blend of the near z face and d that of the far one.
    return NoiseLerp(z.s, c, d);
}

} // namespace

// Being const, it cannot build the tables, so BuildTables must have run before.
float cPerlinNoise::Noise3(const float* point) const {
    return NoiseCell(mP, mG3, NoiseAxis(point[0]), NoiseAxis(point[1]), NoiseAxis(point[2]));
}

// Halves the frequency down to 1 and weights each octave by 1 / f: 8 adds octaves 8, 4, 2 and 1
// with weights 1/8, 1/4, 1/2 and 1. A frequency below 1 gives 0.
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
    // Lattice cells per pixel: scaleX 4 over 400 columns steps by 0.01, so the frame spans four
    // cells at frequency 1.
    const float ax = float(mSettings.scaleX) / float(mWidth);
    const float ay = float(mSettings.scaleY) / float(mHeight);
    const float ox = float(mSettings.offsetX);
    const float oy = float(mSettings.offsetY);
    const float oz = float(mSettings.offsetZ);
    // The octaves' frequencies, as Turbulence walks them.
    float frequencies[32];
    int32_t octaves = 0;
    // The same order from high to low matters, since float sums depend on it; the bound of 32
    // protects the arrays.
    for (float f = OctaveFrequency(mSettings.octaves); f >= 1.0f && octaves < 32; f *= 0.5f)
        frequencies[octaves++] = f;
    cNoiseAxis rowY[32];
    cNoiseAxis rowZ[32];
    // z is the same for the whole frame, so its axes are set up once, outside the row loop.
    for (int32_t o = 0; o < octaves; ++o)
        rowZ[o] = NoiseAxis(frequencies[o] * oz);
    // With noise of 0 everywhere, highest keeps its tiny start value above lowest; the division in
    // Spread then overflows and Spread returns 0.
    float lowest = 3.4028235e38f;
    float highest = 1.1754944e-38f;
    const int32_t step = mFast ? 2 : 1;
    for (int32_t y = 0; y < mHeight; ++y) {
        if (!RowInField(y, mField))
            continue;
        // The sum of Turbulence with the y and z axes of each octave set up once for the row.
        const float py = float(y) * ay + oy;
        for (int32_t o = 0; o < octaves; ++o)
            rowY[o] = NoiseAxis(frequencies[o] * py);
        float* row = mNoise.data() + size_t(y) * size_t(mWidth);
        for (int32_t x = 0; x < mWidth; x += step) {
            const float px = float(x) * ax + ox;
            float v = 0.0f;
            for (int32_t o = 0; o < octaves; ++o) {
                const float f = frequencies[o];
                v += std::fabs(NoiseCell(mP, mG3, NoiseAxis(f * px), rowY[o], rowZ[o])) / f;
            }
            row[x] = v;
            // The fast mode computes even columns and copies each to its right neighbour; at an
            // odd width the last column has none.
            if (mFast && x + 1 < mWidth)
                row[x + 1] = v;
            lowest = v < lowest ? v : lowest;
            highest = v > highest ? v : highest;
        }
    }
    mMinimum = lowest;
    mMaximum = highest;
}

// The factor that stretches the frame's noise over 0 .. scale: a range of 0.2 to 1.0 with scale
// 256 gives 320, so noise 0.6 becomes 128.
float cPerlinNoise::Spread(float scale) const {
    // A frame of constant noise has no range to spread: it reads as the lowest value everywhere.
    // So does a range too narrow for a float to spread.
    const float spread = mMaximum > mMinimum ? scale / (mMaximum - mMinimum) : 0.0f;
    return std::isfinite(spread) ? spread : 0.0f;
}

void cPerlinNoise::Colour(int32_t y) {
    const float* noise = mNoise.data() + size_t(y) * size_t(mWidth);
    cRGBAPixel* out = mWork->Row(y);
    const cRGBAPixel colour = mSettings.colour;
    // Inversion without a branch per pixel: for a stretched value of 64, |0 - 64| is 64 and |256 -
    // 64| is 192.
    const int32_t top = mSettings.invert ? 256 : 0;
    const float spread = Spread(256.0f);
    const float lowest = mMinimum;
    const uint8_t alpha = mSettings.alpha;
    for (int32_t x = 0; x < mWidth; ++x) {
        const uint32_t k = uint32_t(std::abs(top - int32_t(spread * (noise[x] - lowest))));
        // k reaches 256, which leaves the colour whole. The alpha setting acts as a switch: if it
        // is not zero, alpha follows the noise like the colours (k = 128 gives 127); at zero the
        // pixel is opaque and the colour fades to black.
        out[x] = cRGBAPixel{uint8_t(colour.b * k / 256), uint8_t(colour.g * k / 256), uint8_t(colour.r * k / 256),
                            uint8_t(alpha ? k * 255 / 256 : 255)};
    }
}

void cPerlinNoise::ColourGradient(int32_t y, const cRGBAPixel* entries) {
    const float* noise = mNoise.data() + size_t(y) * size_t(mWidth);
    cRGBAPixel* out = mWork->Row(y);
    const float spread = Spread(255.0f);
    const float lowest = mMinimum;
    for (int32_t x = 0; x < mWidth; ++x) {
        int32_t n = int32_t(spread * (noise[x] - lowest));
        // Keeps the table index in range should float rounding carry it past an end.
        n = n < 0 ? 0 : n > 255 ? 255 : n;
        if (mSettings.invert)
            n = 255 - n;
        const cRGBAPixel e = entries[n];
        // With alpha on, the noise value itself, after any inversion, becomes the alpha, and the
        // colours are scaled by it to match. The table entry's own alpha is not read in either
        // branch.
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
    const float spread = Spread(256.0f);
    const float lowest = mMinimum;
    for (int32_t x = 0; x < mWidth; ++x) {
        // Alpha is scaled with the colours, so they keep their proportion: k = 128 halves all
        // four, 200 becoming 100.
        const uint32_t k = uint32_t(std::abs(top - int32_t(spread * (noise[x] - lowest))));
        const cRGBAPixel s = in[x];
        out[x] =
            cRGBAPixel{uint8_t(s.b * k / 256), uint8_t(s.g * k / 256), uint8_t(s.r * k / 256), uint8_t(s.a * k / 256)};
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
    // Each row is coloured and composed while it is still in the cache.
    for (int32_t y = 0; y < mHeight; ++y) {
        // The same test as in FillNoise: a skipped row has no noise, and its destination pixels
        // stay as they were.
        if (!RowInField(y, mField))
            continue;
        if (mSettings.mode == kModeColour)
            Colour(y);
        else if (mSettings.mode == kModeGradient)
            ColourGradient(y, entries);
        else if (mSettings.mode == kModeModulate)
            Modulate(y);
        // Modulate has already written the destination, so blending is left to the modes that
        // filled the work row.
        if (mSettings.mode != kModeModulate)
            ApplyBlendingModeSpan(mWork->Row(y), mDestination->Row(y), mWidth, mSettings.paintMode);
    }
}

void RenderPerlinNoise(cRGBABlock* destination, const cRGBABlock* source, cRGBABlock* work,
                       const cPerlinNoise::cSettings* settings, bool fast, int32_t field) {
    if (settings == nullptr || !SameSize(destination, source))
        return;
    std::unique_ptr<cRGBABlock> own;
    // A matching work image is reused and overwritten. Otherwise a temporary one is made, which
    // must outlive the engine; if it gets no pixels, the destination stays untouched.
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
