// The Perlin noise engine over a 1920 x 1080 frame beside the textbook form of classic gradient noise written out
// here: the reference implementation's noise3 (its setup, s-curve, lerp and at3 macros) and its turbulence, summing
// the same octaves over the same plane of the noise space for every pixel, with tables built from the same seed so
// that both sides compute the same values (checked once). Both produce the noise of the frame and normalise it to
// the frame's range into the same colour; the engine is serial by design (the filters run it on the rendering
// thread), so both sides run on one thread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "effects/engines/perlin_noise.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace {

// The textbook noise, as published: B = 0x100, N = 0x1000, tables of B + B + 2 entries.
constexpr int32_t kPerlinBenchB = 0x100;
constexpr int32_t kPerlinBenchBM = 0xff;
constexpr int32_t kPerlinBenchN = 0x1000;

struct cPerlinBenchTextbook {
    int p[kPerlinBenchB + kPerlinBenchB + 2];
    float g3[kPerlinBenchB + kPerlinBenchB + 2][3];
    float g2[kPerlinBenchB + kPerlinBenchB + 2][2];
    float g1[kPerlinBenchB + kPerlinBenchB + 2];

    static void Normalize2(float v[2]) {
        const float s = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        v[0] = v[0] / s;
        v[1] = v[1] / s;
    }
    static void Normalize3(float v[3]) {
        const float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        v[0] = v[0] / s;
        v[1] = v[1] / s;
        v[2] = v[2] / s;
    }

    // The program's draw: the published init's draws in its order, each ((rand() mod 20000) - 10000) / 10000.
    static float Draw() { return float((RuntimeRand() % 20000) - 10000) * 0.0001f; }

    // The published init, drawing from the program's run-time sequence (the same rand()).
    void Init(int32_t seed) {
        RuntimeSrand(uint32_t(seed));
        int i, j, k;
        for (i = 0; i < kPerlinBenchB; i++) {
            p[i] = i;
            g1[i] = Draw();
            for (j = 0; j < 2; j++)
                g2[i][j] = Draw();
            Normalize2(g2[i]);
            for (j = 0; j < 3; j++)
                g3[i][j] = Draw();
            Normalize3(g3[i]);
        }
        while (--i) {
            k = p[i];
            p[i] = p[j = RuntimeRand() % kPerlinBenchB];
            p[j] = k;
        }
        for (i = 0; i < kPerlinBenchB + 2; i++) {
            p[kPerlinBenchB + i] = p[i];
            g1[kPerlinBenchB + i] = g1[i];
            for (j = 0; j < 2; j++)
                g2[kPerlinBenchB + i][j] = g2[i][j];
            for (j = 0; j < 3; j++)
                g3[kPerlinBenchB + i][j] = g3[i][j];
        }
    }

    float Noise3(const float vec[3]) const {
        int bx0, bx1, by0, by1, bz0, bz1, b00, b10, b01, b11;
        float rx0, rx1, ry0, ry1, rz0, rz1, sy, sz, a, b, c, d, t, u, v;
        int i, j;
        const float* q;
#define PERLIN_BENCH_SETUP(i, b0, b1, r0, r1)                                                                          \
    t = vec[i] + kPerlinBenchN;                                                                                        \
    b0 = ((int)t) & kPerlinBenchBM;                                                                                    \
    b1 = (b0 + 1) & kPerlinBenchBM;                                                                                    \
    r0 = t - (int)t;                                                                                                   \
    r1 = r0 - 1.0f;
#define PERLIN_BENCH_S_CURVE(t) (t * t * (3.0f - 2.0f * t))
#define PERLIN_BENCH_LERP(t, a, b) (a + t * (b - a))
#define PERLIN_BENCH_AT3(rx, ry, rz) (rx * q[0] + ry * q[1] + rz * q[2])
        PERLIN_BENCH_SETUP(0, bx0, bx1, rx0, rx1);
        PERLIN_BENCH_SETUP(1, by0, by1, ry0, ry1);
        PERLIN_BENCH_SETUP(2, bz0, bz1, rz0, rz1);
        i = p[bx0];
        j = p[bx1];
        b00 = p[i + by0];
        b10 = p[j + by0];
        b01 = p[i + by1];
        b11 = p[j + by1];
        t = PERLIN_BENCH_S_CURVE(rx0);
        sy = PERLIN_BENCH_S_CURVE(ry0);
        sz = PERLIN_BENCH_S_CURVE(rz0);
        q = g3[b00 + bz0];
        u = PERLIN_BENCH_AT3(rx0, ry0, rz0);
        q = g3[b10 + bz0];
        v = PERLIN_BENCH_AT3(rx1, ry0, rz0);
        a = PERLIN_BENCH_LERP(t, u, v);
        q = g3[b01 + bz0];
        u = PERLIN_BENCH_AT3(rx0, ry1, rz0);
        q = g3[b11 + bz0];
        v = PERLIN_BENCH_AT3(rx1, ry1, rz0);
        b = PERLIN_BENCH_LERP(t, u, v);
        c = PERLIN_BENCH_LERP(sy, a, b);
        q = g3[b00 + bz1];
        u = PERLIN_BENCH_AT3(rx0, ry0, rz1);
        q = g3[b10 + bz1];
        v = PERLIN_BENCH_AT3(rx1, ry0, rz1);
        a = PERLIN_BENCH_LERP(t, u, v);
        q = g3[b01 + bz1];
        u = PERLIN_BENCH_AT3(rx0, ry1, rz1);
        q = g3[b11 + bz1];
        v = PERLIN_BENCH_AT3(rx1, ry1, rz1);
        b = PERLIN_BENCH_LERP(t, u, v);
        d = PERLIN_BENCH_LERP(sy, a, b);
        return PERLIN_BENCH_LERP(sz, c, d);
#undef PERLIN_BENCH_SETUP
#undef PERLIN_BENCH_S_CURVE
#undef PERLIN_BENCH_LERP
#undef PERLIN_BENCH_AT3
    }

    // The published turbulence: |noise| / f summed from the first frequency down to 1.
    float Turbulence(const float v[3], float freq) const {
        float t = 0.0f;
        float vec[3];
        for (; freq >= 1.0f; freq *= 0.5f) {
            vec[0] = freq * v[0];
            vec[1] = freq * v[1];
            vec[2] = freq * v[2];
            t += std::fabs(Noise3(vec)) / freq;
        }
        return t;
    }
};

// Args: octaves.
void BM_PerlinNoiseEngine(benchmark::State& state) {
    const int32_t octaves = int32_t(state.range(0));
    nRender8::cPerlinNoise::cSettings settings;
    settings.scaleX = 6.0;
    settings.scaleY = 3.4;
    settings.offsetX = 0.25;
    settings.offsetY = 1.5;
    settings.offsetZ = 0.7;
    settings.octaves = octaves;
    settings.colour = cRGBAPixel{40, 160, 250, 255};
    settings.paintMode = 12; // copy
    cRGBABlock source(kFrameWidth, kFrameHeight);
    cRGBABlock work(kFrameWidth, kFrameHeight);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    std::vector<float> noise(size_t(kFrameWidth) * kFrameHeight);
    cRGBABlock peer(kFrameWidth, kFrameHeight);
    cPerlinBenchTextbook textbook;

    auto ours = [&] { nRender8::RenderPerlinNoise(&destination, &source, &work, &settings, false, 0); };
    auto theirs = [&] {
        textbook.Init(settings.seed);
        const float ax = float(settings.scaleX) / kFrameWidth, ay = float(settings.scaleY) / kFrameHeight;
        const float frequency = float(1 << (octaves - 1));
        float lo = 3.4e38f, hi = 0.0f;
        for (int32_t y = 0; y < kFrameHeight; ++y)
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                const float point[3] = {x * ax + float(settings.offsetX), y * ay + float(settings.offsetY),
                                        float(settings.offsetZ)};
                const float v = textbook.Turbulence(point, frequency);
                noise[size_t(y) * kFrameWidth + x] = v;
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
        const cRGBAPixel c = settings.colour;
        for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
            const uint32_t k = uint32_t(256.0f / (hi - lo) * (noise[size_t(i)] - lo));
            peer.Pixels()[i] = cRGBAPixel{uint8_t(c.b * k / 256), uint8_t(c.g * k / 256), uint8_t(c.r * k / 256), 255};
        }
    };
    ours();
    theirs();
    int32_t worst = 0;
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
        const cRGBAPixel a = destination.Pixels()[i], b = peer.Pixels()[i];
        worst = std::max({worst, std::abs(a.b - b.b), std::abs(a.g - b.g), std::abs(a.r - b.r)});
    }
    if (worst > 1)
        state.SkipWithError("the textbook noise differs from the engine's");

    const double ratio = TimeInTurns(
        state,
        [&] {
            ours();
            benchmark::ClobberMemory();
        },
        [&] {
            theirs();
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_textbook"] = ratio;
}

} // namespace

BENCHMARK(BM_PerlinNoiseEngine)->Arg(1)->Arg(4)->ArgName("octaves")->UseManualTime()->Unit(benchmark::kMillisecond);
