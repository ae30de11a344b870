// Perlin noise: its edge cases, then the colour mode against a reference that builds the classic tables from the
// same run-time random sequence and evaluates the noise in double precision (only the lattice coordinate is taken in
// single precision, as the noise space defines it).
#include "effects/engines/perlin_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace {

struct cPerlinReference {
    int32_t p[514];
    double g[514][3];

    explicit cPerlinReference(int32_t seed) {
        RuntimeSrand(uint32_t(seed));
        auto draw = [] { return double(float((RuntimeRand() % 20000) - 10000) * 0.0001f); };
        for (int32_t i = 0; i < 256; ++i) {
            p[i] = i;
            draw(), draw(), draw(); // the 1-D and 2-D gradients of the classic construction
            double v[3] = {draw(), draw(), draw()};
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int32_t c = 0; c < 3; ++c)
                g[i][c] = v[c] / length;
        }
        for (int32_t i = 255; i > 0; --i)
            std::swap(p[i], p[RuntimeRand() % 256]);
        for (int32_t i = 0; i < 258; ++i) {
            p[256 + i] = p[i];
            for (int32_t c = 0; c < 3; ++c)
                g[256 + i][c] = g[i][c];
        }
    }

    // Trilinear blend of the eight corner gradients with the smooth-step weights.
    double Noise(float x, float y, float z) const {
        const float in[3] = {x, y, z};
        int32_t cell[3];
        double frac[3];
        for (int32_t c = 0; c < 3; ++c) {
            const float t = in[c] + 4096.0f;
            cell[c] = int32_t(t) & 255;
            frac[c] = double(t - float(int32_t(t)));
        }
        double sum = 0.0;
        for (int32_t corner = 0; corner < 8; ++corner) {
            const int32_t o[3] = {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1};
            const int32_t index = p[p[(cell[0] + o[0]) & 255] + ((cell[1] + o[1]) & 255)] + ((cell[2] + o[2]) & 255);
            double dot = 0.0;
            double weight = 1.0;
            for (int32_t c = 0; c < 3; ++c) {
                const double d = frac[c] - o[c];
                dot += g[index][c] * d;
                const double s = frac[c] * frac[c] * (3.0 - 2.0 * frac[c]);
                weight *= o[c] ? s : 1.0 - s;
            }
            sum += weight * dot;
        }
        return sum;
    }
};

nRender8::cPerlinNoise::cSettings PerlinSettings(int32_t mode, int32_t octaves) {
    nRender8::cPerlinNoise::cSettings s;
    s.scaleX = 3.7;
    s.scaleY = 2.1;
    s.offsetX = 0.3;
    s.offsetY = 5.25;
    s.offsetZ = 0.77;
    s.octaves = octaves;
    s.mode = mode;
    s.colour = cRGBAPixel{40, 200, 255, 255};
    s.paintMode = 13; // copy
    return s;
}

void PerlinRender(cRGBABlock& destination, const cRGBABlock& source, const nRender8::cPerlinNoise::cSettings& s,
                  bool fast = false, int32_t field = 0) {
    cRGBABlock work(destination.Width(), destination.Height());
    nRender8::RenderPerlinNoise(&destination, &source, &work, &s, fast, field);
}

TEST(PerlinNoiseEngine, EdgeCases) {
    cRGBABlock source(48, 32);
    nEngineTest::FillRandom(source, 9, true);
    // The same seed, scales and offsets give the same image every time; another seed another image.
    {
        const auto s = PerlinSettings(0, 3);
        cRGBABlock a(48, 32), b(48, 32);
        PerlinRender(a, source, s);
        RuntimeSrand(999); // whatever the thread's sequence was doing before
        PerlinRender(b, source, s);
        EXPECT_EQ(std::memcmp(a.Pixels(), b.Pixels(), 48 * 32 * 4), 0);
        auto other = s;
        other.seed = 7;
        PerlinRender(b, source, other);
        EXPECT_NE(std::memcmp(a.Pixels(), b.Pixels(), 48 * 32 * 4), 0);
    }
    // Octaves 1 gives one term; octaves 3 sums the terms at frequencies 4, 2 and 1 with weights 1/4, 1/2, 1; octaves
    // 0 and 32 give none.
    {
        cRGBABlock destination(4, 4), work(4, 4);
        nRender8::cPerlinNoise engine(&destination, &source, &work, PerlinSettings(0, 1), false, 0);
        engine.BuildTables();
        const float points[][3] = {{0.3f, 0.7f, 0.1f}, {12.25f, -3.5f, 2.0f}, {-0.9f, 100.1f, 7.3f}};
        for (const auto& q : points) {
            auto at = [&](float f) {
                const float scaled[3] = {q[0] * f, q[1] * f, q[2] * f};
                return std::fabs(engine.Noise3(scaled)) / f;
            };
            EXPECT_EQ(nRender8::Turbulence(engine, q, nRender8::OctaveFrequency(1)), at(1.0f));
            EXPECT_FLOAT_EQ(nRender8::Turbulence(engine, q, nRender8::OctaveFrequency(3)),
                            at(4.0f) + at(2.0f) + at(1.0f));
            EXPECT_EQ(nRender8::Turbulence(engine, q, nRender8::OctaveFrequency(0)), 0.0f);
            EXPECT_EQ(nRender8::Turbulence(engine, q, nRender8::OctaveFrequency(32)), 0.0f);
        }
        EXPECT_EQ(nRender8::OctaveFrequency(3), 4.0f);
    }
    // Fast mode: each odd column equals its left neighbour, in the noise and in the image.
    {
        cRGBABlock destination(47, 9), work(47, 9), fastSource(47, 9);
        nRender8::cPerlinNoise engine(&destination, &fastSource, &work, PerlinSettings(0, 4), true, 0);
        engine.Render();
        const auto& noise = engine.NoiseBuffer();
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 1; x < 47; x += 2) {
                ASSERT_EQ(noise[size_t(y * 47 + x)], noise[size_t(y * 47 + x - 1)]) << x << ", " << y;
                ASSERT_EQ(destination.At(x, y), destination.At(x - 1, y)) << x << ", " << y;
            }
        EXPECT_NE(noise[2], noise[0]);
    }
    // Invert in mode 0 turns the highest noise into zero intensity; mode 2 at the lowest noise gives transparent
    // black unless inverted, when it keeps the source.
    for (int32_t mode : {0, 2})
        for (uint8_t invert : {0, 1}) {
            auto s = PerlinSettings(mode, 2);
            s.invert = invert;
            s.alpha = 1;
            cRGBABlock destination(48, 32), work(48, 32);
            cRGBABlock::CopyPixelsTo(&source, &destination);
            nRender8::cPerlinNoise engine(&destination, &source, &work, s, false, 0);
            engine.Render();
            const auto& noise = engine.NoiseBuffer();
            for (int32_t i = 0; i < 48 * 32; ++i) {
                const cRGBAPixel out = destination.Pixels()[i];
                if (noise[size_t(i)] == engine.Maximum() && mode == 0 && invert) {
                    EXPECT_EQ(out, cRGBAPixel{}) << "inverted maximum";
                }
                if (noise[size_t(i)] == engine.Minimum() && mode == 2) {
                    EXPECT_EQ(out, invert ? source.Pixels()[i] : cRGBAPixel{}) << "minimum, invert " << int(invert);
                }
                if (noise[size_t(i)] == engine.Minimum() && mode == 0 && !invert) {
                    EXPECT_EQ(out, cRGBAPixel{}) << "minimum";
                }
            }
        }
    // A frame of constant noise (zero scale) has no range: it renders as the lowest value, not as garbage.
    {
        auto s = PerlinSettings(0, 2);
        s.scaleX = s.scaleY = 0.0;
        s.alpha = 1;
        cRGBABlock destination(8, 8);
        PerlinRender(destination, source, s);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(destination.Pixels()[i], cRGBAPixel{});
    }
    // Fields: the rows of the other field are left alone.
    {
        const cRGBAPixel marker{1, 2, 3, 4};
        cRGBABlock destination(6, 6);
        for (int32_t i = 0; i < 36; ++i)
            destination.Pixels()[i] = marker;
        PerlinRender(destination, source.Width() == 6 ? source : destination, PerlinSettings(0, 2), false, 1);
        for (int32_t y = 0; y < 6; ++y)
            EXPECT_EQ(destination.At(3, y) == marker, y % 2 == 0) << y;
    }
}

TEST(PerlinNoiseEngine, MatchesReference) {
    struct {
        const char* name;
        int32_t octaves;
        uint8_t invert;
        uint8_t alpha;
        int32_t seed;
    } cases[] = {
        {"one octave", 1, 0, 0, 123456},
        {"four octaves, inverted", 4, 1, 0, 99},
        {"three octaves, alpha", 3, 0, 1, -5},
        {"six octaves, inverted alpha", 6, 1, 1, 1},
    };
    const int32_t w = 61, h = 37;
    cRGBABlock source(w, h);
    for (const auto& c : cases) {
        auto s = PerlinSettings(0, c.octaves);
        s.invert = c.invert;
        s.alpha = c.alpha;
        s.seed = c.seed;
        const cPerlinReference reference(c.seed);
        std::vector<double> values(size_t(w * h));
        double lo = 1e300, hi = -1e300;
        const float ax = float(s.scaleX) / float(w), ay = float(s.scaleY) / float(h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const float px = float(x) * ax + float(s.offsetX), py = float(y) * ay + float(s.offsetY);
                const float pz = float(s.offsetZ);
                double t = 0.0;
                for (int32_t o = c.octaves - 1; o >= 0; --o) {
                    const float f = float(1 << o);
                    t += std::fabs(reference.Noise(px * f, py * f, pz * f)) / f;
                }
                values[size_t(y * w + x)] = t;
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        cRGBABlock expected(w, h);
        for (int32_t i = 0; i < w * h; ++i) {
            const double m = std::floor(256.0 * (values[size_t(i)] - lo) / (hi - lo));
            const double k = c.invert ? 256.0 - m : m;
            auto channel = [k](uint8_t v) { return uint8_t(std::floor(v * k / 256.0)); };
            expected.Pixels()[i] = cRGBAPixel{channel(s.colour.b), channel(s.colour.g), channel(s.colour.r),
                                              c.alpha ? channel(255) : uint8_t(255)};
        }
        cRGBABlock destination(w, h);
        PerlinRender(destination, source, s);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1)) << c.name;
    }
}

TEST(PerlinNoiseEngine, GradientModeComposes) {
    // A red-to-blue gradient without the alpha: each pixel is the opaque gradient colour of its level (the table's
    // colours are packed ARGB), copied over the source by the paint mode.
    cGradient gradient(4);
    auto s = PerlinSettings(1, 3);
    s.gradient = gradient;
    uint32_t colours[256];
    cGradient copy(gradient);
    copy.EvaluateTable(colours, nullptr, 256);
    s.alpha = 0;
    cRGBABlock source(30, 20);
    nEngineTest::FillRandom(source, 12, true);
    cRGBABlock destination(30, 20), work(30, 20);
    nRender8::cPerlinNoise engine(&destination, &source, &work, s, false, 0);
    engine.Render();
    const auto& noise = engine.NoiseBuffer();
    for (int32_t i = 0; i < 600; ++i) {
        const int32_t n =
            int32_t(255.0f / (engine.Maximum() - engine.Minimum()) * (noise[size_t(i)] - engine.Minimum()));
        const cRGBAPixel e = ArgbPixel(colours[n]);
        ASSERT_EQ(destination.Pixels()[i], (cRGBAPixel{e.b, e.g, e.r, 255})) << i;
    }
}

} // namespace
