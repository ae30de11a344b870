#include "image/blend_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/system_info.h"
#include "image/blend_span_avx2.h"
#include "image/blending_modes.h"
#include "image/color_operators.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/pixel_test_support.h"

namespace {

enum ePath { kBoth, kPlainOnly, kVectorOnly };

struct cPixelCase {
    const char* what;
    int32_t mode;
    int32_t opacity; // 256: the full-opacity kernel as well
    ePath path;
    cRGBAPixel source;
    cRGBAPixel destination;
    cRGBAPixel expected;
};

bool Equal(cRGBAPixel a, cRGBAPixel b) {
    return std::memcmp(&a, &b, 4) == 0;
}

const cRGBAPixel kZero = {0, 0, 0, 0};
const cRGBAPixel kWhite = {255, 255, 255, 255};
const cRGBAPixel kSource = {30, 60, 90, 120};
const cRGBAPixel kDest = {200, 100, 50, 220};

const cPixelCase kCases[] = {
    {"colour: half red over white", 0, 256, kBoth, {0, 0, 128, 128}, kWhite, {127, 127, 255, 255}},
    {"colour: opaque source replaces", 0, 256, kBoth, {1, 2, 3, 255}, kDest, {1, 2, 3, 255}},
    {"colour: zero source leaves", 0, 256, kBoth, kZero, kDest, kDest},
    {"colour 128: plain scaling rounds", 0, 128, kPlainOnly, kWhite, kZero, {128, 128, 128, 128}},
    {"colour 128: vector scaling truncates", 0, 128, kVectorOnly, kWhite, kZero, {127, 127, 127, 127}},
    {"behind: opaque destination kept", 1, 256, kBoth, kSource, {1, 2, 3, 255}, {1, 2, 3, 255}},
    {"behind: transparent destination copies", 1, 256, kBoth, kSource, kZero, kSource},
    {"erase: opaque source clears", 2, 256, kBoth, {0, 0, 0, 255}, kDest, kZero},
    {"light: alpha 100 over transparent", 4, 256, kBoth, {0, 0, 0, 100}, kZero, {100, 100, 100, 100}},
    {"shade keeps alpha", 3, 256, kBoth, {0, 0, 0, 100}, kDest, {100, 0, 0, 220}},
    {"add clamps", 7, 256, kBoth, {100, 100, 100, 100}, {200, 100, 50, 220}, {255, 200, 150, 255}},
    {"sub", 8, 256, kBoth, {10, 20, 30, 40}, kDest, {170, 80, 40, 220}},
    {"multiply", 9, 256, kPlainOnly, kSource, kDest, {129, 76, 44, 220}},
    {"multiply 100", 9, 100, kPlainOnly, kSource, kDest, {173, 91, 48, 220}},
    {"multiply: plain mix rounds", 9, 256, kPlainOnly, {0, 0, 0, 128}, {1, 1, 1, 255}, {1, 1, 1, 255}},
    {"multiply: vector mix", 9, 256, kVectorOnly, {0, 0, 0, 128}, {1, 1, 1, 255}, {0, 0, 0, 255}},
    {"screen", 10, 256, kBoth, kSource, kDest, {201, 113, 78, 220}},
    {"screen 100", 10, 100, kBoth, kSource, kDest, {200, 102, 54, 220}},
    {"replace: weight S.A", 11, 256, kBoth, {0, 0, 128, 128}, {200, 100, 50, 255}, {100, 50, 153, 255}},
    {"replace 254: weight reduced", 11, 254, kBoth, {0, 0, 128, 128}, {200, 100, 50, 255}, {150, 75, 101, 255}},
    {"copy 128: mean rounded down", 12, 128, kBoth, {10, 20, 31, 255}, {1, 2, 4, 255}, {5, 11, 17, 255}},
    {"copy 0: unchanged", 12, 0, kBoth, kSource, kDest, kDest},
    {"copy: bytes regardless of alpha", 12, 256, kBoth, {9, 8, 7, 6}, kDest, {9, 8, 7, 6}},
    {"inside: zero source clears", 14, 256, kBoth, kZero, kDest, kZero},
    {"inside 0: zero source clears", 14, 0, kBoth, kZero, kDest, kZero},
    {"inside: transparent destination kept", 14, 256, kBoth, kSource, kZero, kZero},
    {"inside: scaled by destination alpha", 14, 256, kBoth, {255, 0, 100, 255}, {0, 0, 0, 128}, {128, 0, 50, 128}},
    {"difference", 15, 256, kBoth, kSource, kDest, {174, 58, 81, 220}},
    {"divide by black", 16, 256, kBoth, {0, 0, 0, 255}, {10, 1, 0, 255}, {255, 255, 0, 255}},
    {"overlay", 17, 256, kBoth, kSource, kDest, {195, 100, 58, 220}},
    {"overlay 100", 17, 100, kBoth, kSource, kDest, {198, 100, 53, 220}},
    {"light2 with white", 18, 256, kBoth, kWhite, {10, 0, 200, 255}, {255, 0, 255, 255}},
    {"shade2 with white keeps", 19, 256, kBoth, kWhite, {10, 100, 200, 255}, {10, 100, 200, 255}},
    {"shade2", 19, 256, kBoth, kSource, kDest, {170, 53, 26, 220}},
    {"hard light at 128 keeps", 20, 256, kBoth, {128, 128, 128, 255}, {10, 100, 200, 255}, {10, 100, 200, 255}},
    {"soft light", 21, 256, kBoth, kSource, kDest, {195, 99, 58, 220}},
    {"grain extract of itself", 22, 256, kBoth, {50, 60, 70, 255}, {50, 60, 70, 255}, {128, 128, 128, 255}},
    {"grain merge clamps", 23, 256, kBoth, {0, 255, 128, 255}, {100, 200, 7, 255}, {0, 255, 7, 255}},
    {"sub2", 24, 256, kBoth, kSource, kDest, {186, 72, 26, 220}},
    {"sub2 100", 24, 100, kBoth, kSource, kDest, {195, 89, 41, 220}},
    {"darken", 25, 256, kBoth, kSource, kDest, {131, 100, 50, 220}},
    {"lighten 128", 26, 128, kBoth, kSource, kDest, {200, 102, 77, 220}},
    {"overlay2 with black", 29, 256, kBoth, {0, 0, 0, 255}, {127, 128, 127, 255}, {0, 1, 0, 255}},
};

TEST(BlendSpanPixels, ChosenPixels) {
    for (bool sse : {false, true}) {
        cSwitchGuard guard;
        nOS::SetUseSSE(sse);
        for (const cPixelCase& c : kCases) {
            if ((c.path == kPlainOnly && sse) || (c.path == kVectorOnly && !sse))
                continue;
            // The pixel alone, and the same pixel as the fifth of a run, so that a vector path meets it in a group.
            std::vector<cRGBAPixel> source(5, c.source), destination(5, c.destination);
            ApplyBlendingModeSpanWithOpacity(source.data(), destination.data(), 1, c.opacity, c.mode);
            ApplyBlendingModeSpanWithOpacity(source.data() + 1, destination.data() + 1, 4, c.opacity, c.mode);
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_TRUE(Equal(destination[i], c.expected))
                    << c.what << " sse " << sse << " pixel " << i << " got " << PixelText(destination[i]);
            if (c.opacity == 256) {
                cRGBAPixel full = c.destination;
                GetBlendingModeFullKernel(c.mode)(&c.source, &full, 1);
                EXPECT_TRUE(Equal(full, c.expected)) << c.what << " full kernel, sse " << sse;
            }
        }
    }
}

// ---- random valid premultiplied pixels ----

int32_t Mul255(int32_t x, int32_t y) {
    int32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// What the vector Multiply gives for one pixel: a rounded mix clamped at 255.
cRGBAPixel VectorMultiply(cRGBAPixel s, cRGBAPixel d, int32_t opacity) {
    int32_t k = opacity >= 255 ? s.a : (opacity * s.a) >> 8;
    uint8_t* dc = reinterpret_cast<uint8_t*>(&d);
    const uint8_t* sc = reinterpret_cast<const uint8_t*>(&s);
    for (int32_t c = 0; c < 3; ++c) {
        int32_t u = s.a == 0 ? 0 : s.a == 255 ? sc[c] : sc[c] * 255 / s.a;
        int32_t m = Mul255(u, dc[c]);
        dc[c] = uint8_t(std::min(255, Mul255(m, k) + Mul255(dc[c], 255 - k)));
    }
    return d;
}

struct cTwinRun {
    std::vector<cRGBAPixel> source;
    std::vector<cRGBAPixel> start;
};

class BlendSpanTwins : public ::testing::Test {
protected:
    static constexpr int32_t kCount = 67; // a lead-in of three, then groups of four
    void SetUp() override {
        std::mt19937 random(2024);
        for (int32_t i = 0; i < 40; ++i)
            mRuns.push_back({RandomPremultiplied(random, kCount + 1), RandomPremultiplied(random, kCount + 1)});
    }

    // Runs the mode with the switch as given, from an offset so the runs are not 16-byte aligned.
    static std::vector<cRGBAPixel> Apply(const cTwinRun& run, int32_t mode, int32_t opacity, bool sse) {
        cSwitchGuard guard;
        nOS::SetUseSSE(sse);
        std::vector<cRGBAPixel> destination = run.start;
        ApplyBlendingModeSpanWithOpacity(run.source.data() + 1, destination.data() + 1, kCount, opacity, mode);
        return destination;
    }

    std::vector<cRGBAPixel> mScratch;
    std::vector<cTwinRun> mRuns;
    const int32_t kOpacities[9] = {0, 1, 64, 128, 200, 254, 255, 256, 300};
};

TEST_F(BlendSpanTwins, SameBytesAsPlainPath) {
    for (int32_t mode : {0, 1, 2, 3, 4, 7, 8, 10, 12, 24}) {
        for (int32_t opacity : kOpacities) {
            if (mode == 0 && opacity < 255)
                continue; // differs by design, checked below
            for (const cTwinRun& run : mRuns) {
                std::vector<cRGBAPixel> plain = Apply(run, mode, opacity, false);
                std::vector<cRGBAPixel> vector = Apply(run, mode, opacity, true);
                for (int32_t i = 0; i <= kCount; ++i)
                    ASSERT_TRUE(Equal(plain[i], vector[i]))
                        << "mode " << mode << " opacity " << opacity << " pixel " << i << " source "
                        << PixelText(run.source[i]) << " destination " << PixelText(run.start[i]) << " plain "
                        << PixelText(plain[i]) << " vector " << PixelText(vector[i]);
            }
        }
    }
}

// Color below full opacity: the vector path scales the source by (c x o) >> 8, then composes as at full strength.
TEST_F(BlendSpanTwins, ColorBelowFullScalesByTruncation) {
    for (int32_t opacity : {1, 64, 128, 200, 254}) {
        for (const cTwinRun& run : mRuns) {
            cTwinRun scaled = run;
            for (cRGBAPixel& p : scaled.source) {
                uint8_t* c = reinterpret_cast<uint8_t*>(&p);
                for (int32_t i = 0; i < 4; ++i)
                    c[i] = uint8_t((c[i] * opacity) >> 8);
            }
            std::vector<cRGBAPixel> expected = Apply(scaled, 0, 256, false);
            std::vector<cRGBAPixel> vector = Apply(run, 0, opacity, true);
            for (int32_t i = 0; i <= kCount; ++i)
                ASSERT_TRUE(Equal(expected[i], vector[i])) << "opacity " << opacity << " pixel " << i;
        }
    }
}

// Multiply: the vector path's mix differs from the plain blend by at most one, and is exactly the clamped mix.
TEST_F(BlendSpanTwins, MultiplyMixesDifferently) {
    int32_t differing = 0, total = 0;
    for (int32_t opacity : kOpacities) {
        for (const cTwinRun& run : mRuns) {
            std::vector<cRGBAPixel> plain = Apply(run, 9, opacity, false);
            std::vector<cRGBAPixel> vector = Apply(run, 9, opacity, true);
            for (int32_t i = 1; i <= kCount; ++i) {
                EXPECT_TRUE(Equal(vector[i], VectorMultiply(run.source[i], run.start[i], opacity)))
                    << "opacity " << opacity << " pixel " << i << " got " << PixelText(vector[i]);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&plain[i]);
                const uint8_t* v = reinterpret_cast<const uint8_t*>(&vector[i]);
                for (int32_t c = 0; c < 4; ++c) {
                    ASSERT_LE(std::abs(p[c] - v[c]), 1);
                    differing += p[c] != v[c];
                    ++total;
                }
            }
        }
    }
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, total / 2);
}

// Every valid source pixel (all alphas, all colour values up to them) through the vector Multiply.
TEST(BlendSpanMultiply, VectorOverEverySourcePixel) {
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    std::vector<cRGBAPixel> source;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c <= a; ++c)
            source.push_back({uint8_t(c), uint8_t(a - c), uint8_t(c / 2), uint8_t(a)});
    for (cRGBAPixel start : {cRGBAPixel{255, 128, 1, 255}, cRGBAPixel{90, 3, 200, 200}}) {
        std::vector<cRGBAPixel> destination(source.size(), start);
        BlendSpanMultiplyFull(source.data(), destination.data(), int32_t(source.size()));
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_TRUE(Equal(destination[i], VectorMultiply(source[i], start, 256)))
                << "source " << PixelText(source[i]) << " got " << PixelText(destination[i]);
    }
}

// The division by a multiply gives the integer quotient over its whole range.
TEST(BlendArithmetic, DivideByAlphaIsTheQuotient) {
    for (int32_t a = 1; a < 256; ++a)
        for (int32_t n = 0; n <= 255 * 255; ++n)
            ASSERT_EQ(nBlendArithmetic::DivideByAlpha(n, a), n / a) << n << " / " << a;
}

// The colour-model kernels apply their one-pixel operator where both alphas are non-zero and skip the rest; Value
// weights by the opacity even at 255.
TEST_F(BlendSpanTwins, ColourModelModesApplyTheirOperator) {
    using tOperator = cRGBAPixel (*)(cRGBAPixel d, cRGBAPixel s, int32_t opacity);
    struct cCase {
        int32_t mode;
        int32_t opacity;
        tOperator op;
    };
    const cCase cases[] = {
        {5, 256, [](cRGBAPixel d, cRGBAPixel s, int32_t) { return ColorizePixel(d, s); }},
        {5, 100, ColorizePixelWithOpacity},
        {6, 255, [](cRGBAPixel d, cRGBAPixel s, int32_t) { return HuePixelWithOpacity(d, s, 256); }},
        {6, 100, HuePixelWithOpacity},
        {27, 256, [](cRGBAPixel d, cRGBAPixel s, int32_t) { return ValuePixel(d, s); }},
        {27, 255, ValuePixelWithOpacity},
        {28, 300, [](cRGBAPixel d, cRGBAPixel s, int32_t) { return SaturationPixel(d, s); }},
        {28, 100, SaturationPixelWithOpacity},
    };
    for (const cCase& c : cases) {
        for (const cTwinRun& run : mRuns) {
            std::vector<cRGBAPixel> out = Apply(run, c.mode, c.opacity, false);
            for (int32_t i = 1; i <= kCount; ++i) {
                cRGBAPixel s = run.source[i], d = run.start[i];
                cRGBAPixel expected = s.a != 0 && d.a != 0 ? c.op(d, s, c.opacity) : d;
                ASSERT_TRUE(Equal(out[i], expected)) << "mode " << c.mode << " opacity " << c.opacity;
            }
        }
    }
}

// Pixel by pixel and as a run give the same bytes: the grouping never shows.
TEST_F(BlendSpanTwins, RunEqualsSinglePixels) {
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    for (int32_t mode : {0, 1, 2, 3, 4, 7, 8, 9, 10, 12, 24}) {
        for (int32_t opacity : {100, 256}) {
            const cTwinRun& run = mRuns[0];
            std::vector<cRGBAPixel> whole = Apply(run, mode, opacity, true);
            std::vector<cRGBAPixel> single = run.start;
            for (int32_t i = 1; i <= kCount; ++i)
                ApplyBlendingModeSpanWithOpacity(&run.source[i], &single[i], 1, opacity, mode);
            for (int32_t i = 0; i <= kCount; ++i)
                ASSERT_TRUE(Equal(whole[i], single[i])) << "mode " << mode << " pixel " << i;
        }
    }
}

// Modes that only recolour: a transparent destination stays, and destination alpha never changes.
TEST_F(BlendSpanTwins, RecolouringModesKeepAlpha) {
    for (int32_t mode : {3, 5, 6, 8, 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
        for (bool sse : {false, true}) {
            for (int32_t opacity : {77, 256}) {
                for (const cTwinRun& run : mRuns) {
                    std::vector<cRGBAPixel> out = Apply(run, mode, opacity, sse);
                    for (int32_t i = 0; i <= kCount; ++i) {
                        ASSERT_EQ(out[i].a, run.start[i].a) << "mode " << mode << " pixel " << i;
                        if (run.start[i].a == 0) {
                            ASSERT_TRUE(Equal(out[i], run.start[i])) << "mode " << mode;
                        }
                        ASSERT_LE(std::max({out[i].b, out[i].g, out[i].r}), out[i].a)
                            << "mode " << mode << " leaves premultiplied range";
                    }
                }
            }
        }
    }
}

// ---- the vector paths' group shortcuts and their widths ----

// Valid premultiplied pixels in stretches of 1 to 20 that are all 0, all opaque or random, so that whole groups of
// four or eight take the shortcuts for transparent and opaque sources, and some destinations are all 0.
std::vector<cRGBAPixel> Stretches(std::mt19937& random, int32_t count) {
    std::vector<cRGBAPixel> pixels;
    while (int32_t(pixels.size()) < count) {
        const int32_t kind = int32_t(random() % 3);
        std::vector<cRGBAPixel> stretch = RandomPremultiplied(random, 1 + int32_t(random() % 20));
        for (cRGBAPixel& p : stretch) {
            if (kind == 0)
                p = kZero;
            else if (kind == 1)
                p.a = 255;
        }
        pixels.insert(pixels.end(), stretch.begin(), stretch.end());
    }
    pixels.resize(size_t(count));
    return pixels;
}

using tTwin = void (*)(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);

struct cTwinCase {
    const char* what;
    tTwin twin;
    bool avx2;
    int32_t mode;    // the plain kernel to match
    tTwin reference; // or, where set, this twin to match (Color below full opacity)
    bool belowFull;  // compared below full opacity as well
};

// Each twin against the plain kernel (or its SSE2 twin) over runs of every remainder, from unaligned starts, and in
// place (source and destination the same run). Twins take an opacity already brought to 0-256.
TEST(BlendSpanVectorPaths, SameBytesAsTheirReference) {
    const cTwinCase cases[] = {
        {"sse2 colour", nBlendVector::Color, false, 0, nullptr, false},
        {"sse2 add", nBlendVector::Add, false, 7, nullptr, true},
        {"avx2 colour", nBlendVectorAvx2::Color, true, 0, nullptr, false},
        {"avx2 colour below full", nBlendVectorAvx2::Color, true, 0, nBlendVector::Color, true},
        {"avx2 add", nBlendVectorAvx2::Add, true, 7, nullptr, true},
        {"avx2 darken", nBlendVectorAvx2::Darken, true, 25, nullptr, true},
        {"avx2 lighten", nBlendVectorAvx2::Lighten, true, 26, nullptr, true},
        {"avx2 difference", nBlendVectorAvx2::Difference, true, 15, nullptr, true},
    };
    std::mt19937 random(77);
    for (const cTwinCase& c : cases) {
        if (c.avx2 && !HasBlendSpanAvx2())
            continue;
        for (int32_t count : {1, 3, 7, 8, 9, 15, 16, 17, 31, 203}) {
            for (int32_t opacity : {256, 0, 1, 64, 128, 200, 254}) {
                if (opacity < 256 && !c.belowFull)
                    continue;
                for (int32_t trial = 0; trial < 6; ++trial) {
                    const std::vector<cRGBAPixel> source = Stretches(random, count + 1);
                    const std::vector<cRGBAPixel> start = Stretches(random, count + 1);
                    const bool inPlace = trial == 0;
                    std::vector<cRGBAPixel> expected = inPlace ? source : start;
                    std::vector<cRGBAPixel> got = expected;
                    if (c.reference != nullptr) {
                        c.reference(inPlace ? expected.data() + 1 : source.data() + 1, expected.data() + 1, count,
                                    opacity);
                    } else {
                        cSwitchGuard guard;
                        nOS::SetUseSSE(false);
                        ApplyBlendingModeSpanWithOpacity(inPlace ? expected.data() + 1 : source.data() + 1,
                                                         expected.data() + 1, count, opacity, c.mode);
                    }
                    c.twin(inPlace ? got.data() + 1 : source.data() + 1, got.data() + 1, count, opacity);
                    for (int32_t i = 0; i <= count; ++i)
                        ASSERT_TRUE(Equal(got[i], expected[i]))
                            << c.what << " count " << count << " opacity " << opacity << " in place " << inPlace
                            << " pixel " << i << " source " << PixelText(inPlace ? start[i] : source[i]) << " got "
                            << PixelText(got[i]) << " expected " << PixelText(expected[i]);
                }
            }
        }
    }
}

// The separable kernels take their vector form while the switch is on: the same bytes as the plain frame over every
// valid source pixel, on destinations of every kind of alpha.
TEST(BlendSpanVectorPaths, SeparableModesOverEverySourcePixel) {
    std::vector<cRGBAPixel> source;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c <= a; ++c)
            source.push_back({uint8_t(c), uint8_t(a - c), uint8_t(c / 3), uint8_t(a)});
    std::mt19937 random(5);
    const std::vector<cRGBAPixel> start = Stretches(random, int32_t(source.size()));
    for (int32_t mode : {15, 25, 26}) {
        for (int32_t opacity : {256, 255, 100}) {
            std::vector<cRGBAPixel> plain = start, vector = start;
            {
                cSwitchGuard guard;
                nOS::SetUseSSE(false);
                ApplyBlendingModeSpanWithOpacity(source.data(), plain.data(), int32_t(source.size()), opacity, mode);
                nOS::SetUseSSE(true);
                ApplyBlendingModeSpanWithOpacity(source.data(), vector.data(), int32_t(source.size()), opacity, mode);
            }
            for (size_t i = 0; i < source.size(); ++i)
                ASSERT_TRUE(Equal(plain[i], vector[i]))
                    << "mode " << mode << " opacity " << opacity << " source " << PixelText(source[i])
                    << " destination " << PixelText(start[i]) << " plain " << PixelText(plain[i]) << " vector "
                    << PixelText(vector[i]);
        }
    }
}

// Over an empty source (every word 0) the modes that say they keep leave every destination as it was, at every
// opacity on both paths; each mode that says otherwise changes some destination, so it must not skip.
TEST(BlendSpanPaintedRuns, ModesThatKeepUnderAnEmptySource) {
    std::mt19937 random(41);
    std::vector<cRGBAPixel> start = RandomPremultiplied(random, 64);
    start[3] = {7, 9, 11, 0}; // colour bytes under alpha 0
    start[4] = kZero;
    const std::vector<cRGBAPixel> empty(start.size(), kZero);
    cSwitchGuard guard;
    for (int32_t mode = 0; mode <= 31; ++mode) {
        bool changed = false;
        for (const bool sse : {false, true}) {
            nOS::SetUseSSE(sse);
            for (const int32_t opacity : {256, 255, 128, 1, 0}) {
                std::vector<cRGBAPixel> destination = start;
                GetBlendingModeSpanKernel(mode)(empty.data(), destination.data(), int32_t(empty.size()), opacity);
                const bool same = std::memcmp(destination.data(), start.data(), start.size() * 4) == 0;
                changed = changed || !same;
                if (BlendingModeKeepsUnderEmptySource(mode)) {
                    EXPECT_TRUE(same) << "mode " << mode << " sse " << sse << " opacity " << opacity;
                }
            }
        }
        if (!BlendingModeKeepsUnderEmptySource(mode)) {
            EXPECT_TRUE(changed) << "mode " << mode << " keeps after all";
        }
    }
}

// A span of mostly empty source with painted stretches on and across the 16-pixel chunk edges, a lone pixel, a pixel
// of alpha 0 with colour bytes, a stretch across the 1024-pixel piece edge and a short last chunk: the painted runs
// give the bytes of one call over the whole span, for every keeping mode, opacity and path, from unaligned starts.
TEST(BlendSpanPaintedRuns, SameBytesAsOneCallOverTheSpan) {
    constexpr int32_t kCount = 1100;
    std::mt19937 random(7);
    const std::vector<cRGBAPixel> paint = RandomPremultiplied(random, kCount + 1);
    std::vector<cRGBAPixel> source(kCount + 1, kZero);
    const auto fill = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
            source[size_t(i)] = paint[size_t(i)].a != 0 ? paint[size_t(i)] : cRGBAPixel{1, 0, 0, 1};
    };
    fill(1 + 14, 1 + 18);     // across the first chunk edge
    fill(1 + 40, 1 + 41);     // one pixel inside a chunk
    fill(1 + 64, 1 + 112);    // three whole chunks
    fill(1 + 1000, 1 + 1040); // across the piece edge
    fill(1 + 1090, 1 + 1100); // the short last chunk
    source[1 + 200] = {3, 4, 5, 0};
    const std::vector<cRGBAPixel> start = RandomPremultiplied(random, kCount + 1);
    cSwitchGuard guard;
    for (const bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (int32_t mode = 0; mode <= 29; ++mode) {
            if (!BlendingModeKeepsUnderEmptySource(mode))
                continue;
            const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mode);
            for (const int32_t opacity : {256, 255, 100}) {
                for (const int32_t offset : {1, 0}) {
                    const int32_t count = kCount + 1 - offset - (offset == 0 ? 3 : 0);
                    std::vector<cRGBAPixel> whole = start, runs = start;
                    kernel(source.data() + offset, whole.data() + offset, count, opacity);
                    BlendSpanPaintedRuns(kernel, source.data() + offset, runs.data() + offset, count, opacity);
                    ASSERT_EQ(std::memcmp(whole.data(), runs.data(), whole.size() * 4), 0)
                        << "mode " << mode << " sse " << sse << " opacity " << opacity << " offset " << offset;
                }
            }
        }
    }
}

// The emptiness tests of the three paths agree on every place of one painted byte in a region (rows of counts
// around the vector widths), and none looks past the region: a painted word just after a row's count, in the stride
// between rows or in the row after the last leaves it empty.
TEST(BlendRowsPaintedRuns, EmptinessTestsAgreeAndStayInTheRegion) {
    using tEmpty = bool (*)(const cRGBAPixel*, int64_t, int32_t, int32_t);
    struct cPath {
        const char* what;
        tEmpty empty;
        bool avx2;
    };
    // The plain test is reached through BlendRowsPaintedRuns with the processor switch off: a call that blends
    // nothing where the region is empty.
    const cPath paths[] = {{"sse2", nBlendVector::RowsEmpty, false}, {"avx2", nBlendVectorAvx2::RowsEmpty, true}};
    constexpr int32_t kStride = 80;
    constexpr int32_t kRows = 3;
    for (const int32_t count : {1, 3, 4, 7, 8, 15, 16, 31, 32, 33, 63, 64, 65, 70}) {
        std::vector<cRGBAPixel> region(size_t(kStride) * (kRows + 1), kZero);
        const auto plainEmpty = [&] {
            cSwitchGuard guard;
            nOS::SetUseSSE(false);
            std::vector<cRGBAPixel> destination(region.size(), kDest);
            BlendRowsPaintedRuns(GetBlendingModeSpanKernel(0), region.data(), kStride, destination.data(), kStride,
                                 count, kRows, 256);
            return std::all_of(destination.begin(), destination.end(), [](cRGBAPixel p) { return Equal(p, kDest); });
        };
        const auto check = [&](bool expected, const std::string& where) {
            for (const cPath& path : paths) {
                if (path.avx2 && !HasBlendSpanAvx2())
                    continue;
                EXPECT_EQ(path.empty(region.data(), kStride, count, kRows), expected)
                    << path.what << " count " << count << " " << where;
            }
        };
        check(true, "all zero");
        EXPECT_TRUE(plainEmpty()) << "count " << count;
        for (const int32_t row : {0, 1, kRows - 1}) {
            for (int32_t x = 0; x < count; ++x) {
                for (const int32_t byte : {0, 3}) {
                    reinterpret_cast<uint8_t*>(&region[size_t(row) * kStride + x])[byte] = 1;
                    check(false, "row " + std::to_string(row) + " x " + std::to_string(x));
                    region[size_t(row) * kStride + x] = kZero;
                }
            }
        }
        for (const int32_t outside : {count, kStride - 1, kRows * kStride}) {
            region[size_t(outside)] = kWhite;
            check(true, "painted outside at " + std::to_string(outside));
            EXPECT_TRUE(plainEmpty()) << "count " << count << " outside " << outside;
            region[size_t(outside)] = kZero;
        }
    }
}

// Rows of a live image as the layer stack blends them: two groups of rows (the second short), three pieces across
// (the last short), painted stretches on block and piece edges, a painted block in one row only, a row painted only
// in the second group, a pixel of alpha 0 with colour bytes, and whole empty blocks and pieces. Over the whole width
// and over narrow windows of it (the spans whose groups of rows are tested at once), each window holding a single
// painted place or none, every row gets the bytes of one call over it, on both paths, for each keeping mode tried.
TEST(BlendRowsPaintedRuns, SameBytesAsOneCallPerRow) {
    constexpr int32_t kCount = 2200;
    constexpr int32_t kStride = 2210;
    constexpr int32_t kRows = 70;
    std::mt19937 random(41);
    const std::vector<cRGBAPixel> paint = RandomPremultiplied(random, kStride * kRows);
    std::vector<cRGBAPixel> source(size_t(kStride) * kRows, kZero);
    const auto fill = [&](int32_t row, int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            const size_t at = size_t(row) * kStride + size_t(i);
            source[at] = paint[at].a != 0 ? paint[at] : cRGBAPixel{1, 0, 0, 1};
        }
    };
    fill(0, 250, 262);    // across the first block edge
    fill(5, 1020, 1030);  // across the piece edge
    fill(5, 255, 256);    // a block's last pixel
    fill(9, 512, 768);    // one whole block, one row
    fill(30, 2190, 2200); // the short last block of the short last piece
    fill(66, 0, 3);       // the second group of rows only
    fill(69, 1500, 1501); // the last row
    source[size_t(40) * kStride + 700] = {3, 4, 5, 0};
    // Painted words in the stride past each row's count, which no call may blend.
    for (int32_t row = 0; row < kRows; ++row)
        source[size_t(row) * kStride + kCount] = kWhite;
    const std::vector<cRGBAPixel> start = RandomPremultiplied(random, kStride * kRows);
    struct cWindow {
        int32_t from;
        int32_t count;
    };
    const cWindow windows[] = {{0, kCount}, {240, 64},  {0, 16},     {700, 1},
                               {1490, 256}, {2136, 64}, {1100, 200}, {800, 257}};
    cSwitchGuard guard;
    for (const bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const int32_t mode : {0, 7, 25}) {
            ASSERT_TRUE(BlendingModeKeepsUnderEmptySource(mode)) << mode;
            const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mode);
            for (const int32_t opacity : {256, 100}) {
                for (const cWindow& window : windows) {
                    std::vector<cRGBAPixel> whole = start, runs = start;
                    for (int32_t row = 0; row < kRows; ++row) {
                        const size_t at = size_t(row) * kStride + size_t(window.from);
                        kernel(source.data() + at, whole.data() + at, window.count, opacity);
                    }
                    BlendRowsPaintedRuns(kernel, source.data() + window.from, kStride, runs.data() + window.from,
                                         kStride, window.count, kRows, opacity);
                    ASSERT_EQ(std::memcmp(whole.data(), runs.data(), whole.size() * 4), 0)
                        << "mode " << mode << " sse " << sse << " opacity " << opacity << " window " << window.from
                        << " + " << window.count;
                }
            }
        }
    }
}

// The colour mode over a background of one word in one pass, against the fill and then the painted runs of
// BlendSpanColor, on both paths: rows holding empty stretches (on and off the groups of eight), opaque groups, alpha 0
// with colour bytes and colour bytes above alpha (where the sum saturates), windows starting anywhere and counts with
// every tail length, background words empty, opaque, translucent and out of range, opacities from below 0 to above
// 256. The pixels around each window are left as they were.
TEST(BlendRowsColorOverWord, SameBytesAsFillThenColor) {
    constexpr int32_t kStride = 150;
    constexpr int32_t kRows = 9;
    std::mt19937 random(77);
    std::vector<cRGBAPixel> source = RandomPremultiplied(random, kStride * kRows);
    for (int32_t row = 0; row < kRows; ++row) {
        cRGBAPixel* p = source.data() + size_t(row) * kStride;
        const int32_t shift = row * 3;
        std::fill(p + 16, p + 40 + shift, kZero);                               // empty groups and a ragged edge
        std::fill(p + 56 + shift, p + 72 + shift, cRGBAPixel{9, 80, 200, 255}); // opaque
        p[90] = {3, 4, 5, 0};                                                   // alpha 0 with colour bytes
        p[91] = {250, 30, 240, 60};                                             // colour above alpha
        if (row == 4)
            std::fill(p, p + kStride, kZero); // an empty row
    }
    const std::vector<cRGBAPixel> start = RandomPremultiplied(random, kStride * kRows);
    struct cWindow {
        int32_t from;
        int32_t count;
    };
    const cWindow windows[] = {{0, kStride}, {3, 1}, {10, 7}, {17, 8}, {30, 9}, {50, 31}, {61, 45}, {88, 5}, {1, 148}};
    const uint32_t words[] = {0u, 0xFFFFFFFFu, 0xFF2040C0u, 0x80402010u, 0x40FF80C0u};
    cSwitchGuard guard;
    for (const bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const uint32_t word : words) {
            for (const int32_t opacity : {-5, 0, 1, 100, 254, 255, 256, 400}) {
                for (const cWindow& window : windows) {
                    std::vector<cRGBAPixel> twoPasses = start, onePass = start;
                    for (int32_t row = 0; row < kRows; ++row) {
                        const size_t at = size_t(row) * kStride + size_t(window.from);
                        FillPixels32(twoPasses.data() + at, window.count, &word);
                    }
                    BlendRowsPaintedRuns(BlendSpanColor, source.data() + window.from, kStride,
                                         twoPasses.data() + window.from, kStride, window.count, kRows, opacity);
                    BlendRowsColorOverWord(source.data() + window.from, kStride, onePass.data() + window.from, kStride,
                                           window.count, kRows, opacity, word);
                    ASSERT_EQ(std::memcmp(twoPasses.data(), onePass.data(), twoPasses.size() * 4), 0)
                        << "sse " << sse << " word " << std::hex << word << std::dec << " opacity " << opacity
                        << " window " << window.from << " + " << window.count;
                }
            }
        }
    }
}

} // namespace
