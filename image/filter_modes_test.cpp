#include "image/filter_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/color_space.h"
#include "image/box_sampling.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/tool_canvas_test_support.h"
#include "image/mask_block.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace {

// What a kernel leaves in pixels it must not touch.
constexpr cRGBAPixel kMark{1, 2, 3, 4};

int32_t D255(int32_t v) {
    const int32_t x = v + 128;
    return (x + (x >> 8)) >> 8;
}
int32_t B255(int32_t d, int32_t r, int32_t k) {
    const int32_t t = (r - d) * k + 128;
    return d + ((t + (t >> 8)) >> 8);
}
cRGBAPixel FilterModesPx(int32_t b, int32_t g, int32_t r, int32_t a) {
    return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}
cRGBAPixel Mix(cRGBAPixel s, cRGBAPixel n, int32_t w) {
    return FilterModesPx(B255(s.b, n.b, w), B255(s.g, n.g, w), B255(s.r, n.r, w), B255(s.a, n.a, w));
}
int32_t Unmul(int32_t c, int32_t a) {
    return a == 0 ? 0 : a == 255 ? c : c * 255 / a;
}
int32_t Remul(int32_t c, int32_t a) {
    return a == 255 ? c : D255(c * a);
}

// A small canvas with random valid premultiplied pixels, coverage (a quarter of it zero), a stencil and a table.
class FilterModesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPaintScript(); }
    void TearDown() override { SetDabRandomSource(nullptr); }

    void Make(int32_t width, int32_t height, uint32_t seed) {
        mWidth = width;
        mHeight = height;
        std::mt19937 random(seed);
        mSource = RandomImageOf(width, height, seed);
        mDestination = std::make_unique<cRGBABlock>(width, height);
        mCoverage = std::make_unique<cMask16Block>(width, height, 1);
        mStencil = std::make_unique<cMask8Block>(width, height, 1);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t pick = random() % 8;
                mCoverage->Row(y)[x] = pick < 2 ? 0 : pick == 2 ? 0xFFFF : uint16_t(random());
                mStencil->Row(y)[x] = pick == 3 ? 0 : pick == 4 ? 255 : uint8_t(random());
            }
        for (int32_t i = 0; i < 256; ++i)
            mTable[i] = uint8_t(i < 8 ? 0 : std::min(255, i + 40));
        Mark();
    }
    void Mark() {
        for (int32_t y = 0; y < mHeight; ++y)
            std::fill(mDestination->Row(y), mDestination->Row(y) + mWidth, kMark);
    }
    cToolSpanContext Context(bool stencil, int32_t fieldSkip = 0) {
        cToolSpanContext context = CanvasContext(mWidth, mHeight, mSource.get(), mDestination.get(), mCoverage.get(),
                                                 nullptr, stencil ? mStencil.get() : nullptr, &mColour);
        context.mFieldSkip = fieldSkip;
        return context;
    }
    void Run(tToolSpanKernel kernel, const cToolSpanContext& context, const uint8_t* table) {
        Mark();
        RunToolSpanKernel(*mCoverage, 0, 0, 0, 0, mWidth, mHeight, context, table, kernel);
    }
    // The weight of a pixel: table entry (or high byte), then the stencil byte.
    int32_t WeightAt(int32_t x, int32_t y, const uint8_t* table, bool stencil) const {
        const uint32_t c = mCoverage->Row(y)[x];
        const int32_t w = table ? table[c >> 8] : int32_t(c >> 8);
        return stencil ? D255(mStencil->Row(y)[x] * w) : w;
    }
    // Compares every pixel with expected(x, y); nullopt means untouched.
    void Expect(const std::function<std::optional<cRGBAPixel>(int32_t, int32_t)>& expected) {
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x) {
                const cRGBAPixel e = expected(x, y).value_or(kMark);
                ASSERT_EQ(PixelText(mDestination->At(x, y)), PixelText(e))
                    << "at " << x << "," << y << " source " << PixelText(mSource->At(x, y)) << " coverage "
                    << mCoverage->Row(y)[x];
            }
    }

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<cRGBABlock> mSource;
    std::unique_ptr<cRGBABlock> mDestination;
    std::unique_ptr<cMask16Block> mCoverage;
    std::unique_ptr<cMask8Block> mStencil;
    cRGBAPixel mColour{40, 160, 230, 255};
    uint8_t mTable[256];
};

// The per-pixel modes: each pixel of the canvas against the formula written out here, with and without a table and a
// stencil, and with a field skip mode (skipped rows untouched). A pixel of zero coverage or weight shows the source.
TEST_F(FilterModesTest, PointModesMatchTheirFormulas) {
    struct cMode {
        const char* name;
        int32_t mode;
        // The new pixel for source s and weight w (w > 0).
        std::function<cRGBAPixel(cRGBAPixel s, int32_t w, cRGBAPixel k)> rule;
    };
    auto solar = [](int32_t v) { return v < 128 ? v : 256 - v; };
    const std::vector<cMode> modes = {
        {"tint", 7,
         [](cRGBAPixel s, int32_t w, cRGBAPixel k) {
             if (s.a == 0)
                 return FilterModesPx(0, 0, 0, 0);
             double h, sat, l;
             RGBToHSL(k.r / 255.0, k.g / 255.0, k.b / 255.0, &h, &sat, &l);
             const double v = h * 6 + 1000;
             const int32_t sector = int32_t(v) - 1000;
             const int32_t fraction = int32_t((v - std::trunc(v)) * 65536 + 0.5);
             const int32_t r = Unmul(s.r, s.a), g = Unmul(s.g, s.a), b = Unmul(s.b, s.a);
             const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
             int32_t n = (fraction * (hi - lo)) >> 16;
             n = sector % 2 ? hi - n : lo + n;
             const int32_t rgb[6][3] = {{hi, n, lo}, {n, hi, lo}, {lo, hi, n}, {lo, n, hi}, {n, lo, hi}, {hi, lo, n}};
             const int32_t* c = rgb[sector];
             return Mix(s, FilterModesPx(Remul(c[2], s.a), Remul(c[1], s.a), Remul(c[0], s.a), s.a), w);
         }},
        {"colorize", 8,
         [](cRGBAPixel s, int32_t w, cRGBAPixel k) {
             cRGBAPixel table[256];
             BuildColorizeTable(table, k);
             const int32_t a = s.a;
             if (a == 0)
                 return FilterModesPx(0, 0, 0, 0);
             const float fa = float(a);
             const float l = a == 255 ? s.r * 0.3f + s.g * 0.59f + s.b * 0.11f
                                      : 76.5f / fa * s.r + 150.45f / fa * s.g + 28.05f / fa * s.b;
             const cRGBAPixel e = table[int32_t(l)];
             const cRGBAPixel p = a == 255 ? FilterModesPx(e.b, e.g, e.r, 255)
                                           : FilterModesPx(D255(e.b * a), D255(e.g * a), D255(e.r * a), a);
             return w == 255 ? p : Mix(s, p, w);
         }},
        {"solarize", 17,
         [&](cRGBAPixel s, int32_t w, cRGBAPixel) {
             const int32_t t = s.a;
             if (t == 0)
                 return FilterModesPx(0, 0, 0, 0);
             auto f = [&](int32_t v) { return t == 255 ? solar(v) : D255(solar(v * 255 / t) * t); };
             auto c = [&](int32_t v) { return w == 255 ? f(v) : B255(v, f(v), w); };
             return FilterModesPx(c(s.b), c(s.g), c(s.r), t);
         }},
        {"saturate", 19,
         [](cRGBAPixel s, int32_t w, cRGBAPixel) {
             if (s.r == s.g && s.g == s.b)
                 return s;
             const int32_t hi = std::max({s.r, s.g, s.b}), lo = std::min({s.r, s.g, s.b});
             const int32_t mid = (hi + lo) >> 1, v = hi - mid;
             const int32_t lim = std::min(s.a - hi, int32_t(lo));
             const double e = w == 255 ? std::min(lim, v) : std::min(lim, v) * w * (1.0 / 255);
             const double k = (e + v) / v;
             auto c = [&](int32_t x) { return mid + int32_t((x - mid) * k); };
             return FilterModesPx(c(s.b), c(s.g), c(s.r), s.a);
         }},
        {"unsaturate", 20,
         [](cRGBAPixel s, int32_t w, cRGBAPixel) {
             const int32_t hi = std::max({s.r, s.g, s.b}), lo = std::min({s.r, s.g, s.b});
             if (s.a == 0 || hi == lo)
                 return s;
             const int32_t mid = (hi + lo) >> 1;
             auto c = [&](int32_t x) { return w == 255 ? mid : x + int32_t((mid - x) * w * (1.0 / 255)); };
             return FilterModesPx(c(s.b), c(s.g), c(s.r), s.a);
         }},
    };
    for (const cMode& m : modes)
        for (const cRGBAPixel colour :
             {cRGBAPixel{40, 160, 230, 255}, cRGBAPixel{200, 10, 90, 255}, cRGBAPixel{0, 255, 255, 255}})
            for (int32_t variant = 0; variant < 4; ++variant) {
                const bool stencil = variant & 1;
                const uint8_t* table = variant & 2 ? mTable : nullptr;
                const int32_t skip = variant == 3 ? 1 : variant == 1 ? 2 : 0;
                SCOPED_TRACE(testing::Message() << m.name << " colour " << PixelText(colour) << " variant " << variant);
                Make(9, 7, 100 + variant);
                mColour = colour;
                const cToolSpanContext context = Context(stencil, skip);
                Run(GetToolSpanKernel(m.mode), context, table);
                Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
                    if (context.IsRowSkipped(y))
                        return std::nullopt;
                    const cRGBAPixel s = mSource->At(x, y);
                    const int32_t w = mCoverage->Row(y)[x] ? WeightAt(x, y, table, stencil) : 0;
                    return w ? m.rule(s, w, colour) : s;
                });
            }
}

// Negative weighs the stencil by truncation (not the rounded stencil-after weight); checked on every pixel, then on
// the hand-worked pixels.
TEST_F(FilterModesTest, NegativeFormula) {
    for (bool stencil : {false, true}) {
        Make(8, 6, 7);
        Run(GetToolSpanKernel(11), Context(stencil), mTable);
        Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
            const cRGBAPixel s = mSource->At(x, y);
            const uint32_t c = mCoverage->Row(y)[x];
            if (c == 0)
                return s;
            const int32_t t = mTable[c >> 8];
            const int32_t u = stencil ? int32_t(t * mStencil->Row(y)[x] / 255.0) : t;
            auto f = [&](int32_t v) {
                const int32_t d = u * (s.a - 2 * v) + 128;
                return u == 255 ? s.a - v : v + ((d + (d >> 8)) >> 8);
            };
            return u == 0 ? s : FilterModesPx(f(s.b), f(s.g), f(s.r), s.a);
        });
    }
    struct cCase {
        cRGBAPixel source;
        uint16_t coverage;
        cRGBAPixel expected;
    };
    const cCase cases[] = {
        {{255, 255, 255, 255}, 0xFFFF, {0, 0, 0, 255}},      // opaque white turns opaque black
        {{10, 100, 200, 200}, 0xFFFF, {190, 100, 0, 200}},   // inversion within alpha
        {{10, 100, 200, 200}, 0x8000, {100, 100, 100, 200}}, // half way, the red step rounding down
        {{10, 100, 200, 200}, 0x00FF, {10, 100, 200, 200}},  // weight 0
    };
    Make(1, 1, 1);
    for (const cCase& c : cases) {
        mSource->At(0, 0) = c.source;
        mCoverage->Row(0)[0] = c.coverage;
        Run(GetToolSpanKernel(11), Context(false), nullptr);
        EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText(c.expected)) << PixelText(c.source);
    }
}

// Hand-worked pixels of the other point modes, the edge cases that matter most.
TEST_F(FilterModesTest, PointModeEdgeCases) {
    struct cCase {
        const char* name;
        int32_t mode;
        cRGBAPixel colour;
        cRGBAPixel source;
        uint16_t coverage;
        std::optional<cRGBAPixel> expected; // nullopt: destination untouched
    };
    const cRGBAPixel kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kYellow{0, 255, 255, 255};
    const cRGBAPixel kGrey{128, 128, 128, 255};
    const cRGBAPixel kS{40, 60, 80, 255}; // R 80, G 60, B 40
    const std::vector<cCase> cases = {
        {"tint red keeps the largest and smallest", 7, kRed, kS, 0xFFFF, cRGBAPixel{40, 40, 80, 255}},
        {"tint green", 7, kGreen, kS, 0xFFFF, cRGBAPixel{40, 80, 40, 255}},
        {"tint yellow (odd sector)", 7, kYellow, kS, 0xFFFF, cRGBAPixel{40, 80, 80, 255}},
        {"tint with a grey colour writes nothing", 7, kGrey, kS, 0xFFFF, std::nullopt},
        {"tint transparent", 7, kRed, {0, 0, 0, 0}, 0xFFFF, cRGBAPixel{0, 0, 0, 0}},
        {"colorize transparent stays transparent", 8, kRed, {0, 0, 0, 0}, 0xFFFF, cRGBAPixel{0, 0, 0, 0}},
        {"colorize opaque black gives the table's bottom", 8, kRed, {0, 0, 0, 255}, 0xFFFF, cRGBAPixel{0, 0, 0, 255}},
        {"solarize folds 255 to 1", 17, kRed, {255, 0, 128, 255}, 0xFFFF, cRGBAPixel{1, 0, 128, 255}},
        {"solarize transparent", 17, kRed, {0, 0, 0, 0}, 0xFFFF, cRGBAPixel{0, 0, 0, 0}},
        {"saturate leaves grey", 19, kRed, {90, 90, 90, 200}, 0xFFFF, cRGBAPixel{90, 90, 90, 200}},
        // mid 60, v 20, room min(255 - 80, 40) = 40 -> e 20, k 2: 60 -/+ 40.
        {"saturate spreads", 19, kRed, kS, 0xFFFF, cRGBAPixel{20, 60, 100, 255}},
        // Alpha 90 bounds the spread: room min(90 - 80, 40) = 10, k 1.5.
        {"saturate stays within alpha", 19, kRed, {40, 60, 80, 90}, 0xFFFF, cRGBAPixel{30, 60, 90, 90}},
        {"unsaturate full makes grey", 20, kRed, {10, 100, 200, 200}, 0xFFFF, cRGBAPixel{105, 105, 105, 200}},
        {"unsaturate zero weight", 20, kRed, {10, 100, 200, 200}, 0x00FF, cRGBAPixel{10, 100, 200, 200}},
        {"zero coverage shows the source", 20, kRed, {10, 100, 200, 200}, 0, cRGBAPixel{10, 100, 200, 200}},
    };
    Make(1, 1, 1);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mColour = c.colour;
        mSource->At(0, 0) = c.source;
        mCoverage->Row(0)[0] = c.coverage;
        Run(GetToolSpanKernel(c.mode), Context(false), nullptr);
        EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText(c.expected.value_or(kMark)));
    }
}

// The colorize ramp of pure red: black, up to red at its luminance 76, then on to white.
TEST(FilterModes, ColorizeTable) {
    cRGBAPixel table[256];
    BuildColorizeTable(table, cRGBAPixel{0, 0, 255, 255});
    struct cEntry {
        int32_t index;
        cRGBAPixel expected;
    };
    // Low ramp: R grows by 255 * 65536 / 76 from 0x8000; high ramp: G and B by 255 * 65536 / 179.
    const cEntry entries[] = {{0, {0, 0, 0, 255}},         {1, {0, 0, 3, 255}},        {38, {0, 0, 127, 255}},
                              {75, {0, 0, 252, 255}},      {76, {0, 0, 255, 255}},     {77, {1, 1, 255, 255}},
                              {166, {128, 128, 255, 255}}, {255, {255, 255, 255, 255}}};
    for (const cEntry& e : entries)
        EXPECT_EQ(PixelText(table[e.index]), PixelText(e.expected)) << e.index;

    // A dark colour: the middle holds the darkest colour plus the index above its luminance.
    BuildColorizeTable(table, cRGBAPixel{10, 20, 60, 255}); // R 60, G 20, B 10: darkest (50, 10, 0), f = 20
    EXPECT_EQ(PixelText(table[20]), PixelText({0, 10, 50, 255}));
    EXPECT_EQ(PixelText(table[30]), PixelText({10, 20, 60, 255}));
    for (int32_t i = 1; i < 256; ++i) {
        EXPECT_GE(table[i].r, table[i - 1].r) << i;
        EXPECT_GE(table[i].g, table[i - 1].g) << i;
    }
}

// Grain draws three numbers per covered pixel (R, G, B noise in that order) before anything else, also where the
// source is transparent; such a pixel is left as it was.
TEST_F(FilterModesTest, GrainFormulaAndDraws) {
    for (bool stencil : {false, true}) {
        Make(8, 6, 21);
        gPaintScript.clear();
        for (int32_t i = 0; i < 97; ++i)
            gPaintScript.push_back(i * 37 + 5);
        gPaintDraws = 0;
        Run(GetToolSpanKernel(13), Context(stencil), mTable);
        size_t draw = 0;
        int32_t covered = 0;
        Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
            const cRGBAPixel s = mSource->At(x, y);
            if (mCoverage->Row(y)[x] == 0)
                return s;
            ++covered;
            int32_t n[3];
            for (int32_t& v : n)
                v = (gPaintScript[draw++ % gPaintScript.size()] & 31) - 15;
            if (s.a == 0)
                return std::nullopt;
            const int32_t w = WeightAt(x, y, mTable, stencil);
            if (w == 0)
                return s;
            auto c = [&](int32_t v, int32_t noise) {
                const float noisy = s.a == 255
                                        ? float(std::clamp(v + noise, 0, 255))
                                        : std::clamp(v * (255.0f / s.a) + noise, 0.0f, 255.0f) * (s.a * (1.0f / 255));
                return w == 255 ? int32_t(noisy) : int32_t((noisy - v) * (w * (1.0f / 255)) + v);
            };
            return FilterModesPx(c(s.b, n[2]), c(s.g, n[1]), c(s.r, n[0]), s.a);
        });
        EXPECT_EQ(gPaintDraws, size_t(3 * covered));
    }
}

// Custom matrix: stored and compared exactly; the row operation on premultiplied and straight values; the kernel mixes
// it in by the weight.
TEST_F(FilterModesTest, CustomMatrix) {
    float swap[20] = {0, 0, 1, 0, 0, /**/ 0, 1, 0, 0, 0, /**/ 1, 0, 0, 0, 0, /**/ 0, 0, 0, 1, 0}; // R <-> B
    SetCustomMatrix(swap, 1);
    float back[20];
    uint8_t flag = 7;
    GetCustomMatrix(back, &flag);
    EXPECT_TRUE(std::equal(back, back + 20, swap));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(IsCustomMatrix(swap, 1));
    EXPECT_FALSE(IsCustomMatrix(swap, 0));
    swap[19] = 1e-7f;
    EXPECT_FALSE(IsCustomMatrix(swap, 1));
    swap[19] = 0;

    struct cCase {
        const char* name;
        float matrix[20];
        int32_t flag;
        cRGBAPixel source;
        cRGBAPixel expected;
    };
    const cCase cases[] = {
        {"swap premultiplied",
         {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         1,
         {10, 20, 30, 40},
         {30, 20, 10, 40}},
        // Premultiplied: colour clamped to the new alpha (half of 200), truncation of 0.5 * 150 + 0.7 -> 75.
        {"premultiplied clamps to alpha",
         {2, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0},
         1,
         {190, 150, 60, 200},
         {0, 75, 100, 100}},
        // Straight: R, G, B = (76, 191, 242); R doubled to 152, B - 300 clamps to 0; premultiplied at 200.
        {"straight",
         {2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -300, 0, 0, 0, 1, 0},
         0,
         {190, 150, 60, 200},
         {0, 150, 119, 200}},
        {"straight alpha to zero",
         {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         0,
         {10, 20, 30, 40},
         {0, 0, 0, 0}},
        {"constant fills transparent",
         {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128},
         0,
         {0, 0, 0, 0},
         {0, 0, 128, 128}},
    };
    for (const cCase& c : cases) {
        cRGBAPixel out{};
        ApplyPixelMatrixRow(&c.source, &out, 1, c.flag, c.matrix);
        EXPECT_EQ(PixelText(out), PixelText(c.expected)) << c.name;
    }

    for (bool stencil : {false, true}) {
        Make(7, 5, 31);
        SetCustomMatrix(cases[1].matrix, 1);
        Run(GetToolSpanKernel(40), Context(stencil), mTable);
        Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
            const cRGBAPixel s = mSource->At(x, y);
            const int32_t w = mCoverage->Row(y)[x] ? WeightAt(x, y, mTable, stencil) : 0;
            cRGBAPixel n;
            ApplyPixelMatrixRow(&s, &n, 1, 1, cases[1].matrix);
            return w == 0 ? s : w == 255 ? n : Mix(s, n, w);
        });
    }
    const float zero[20] = {};
    SetCustomMatrix(zero, 0);
}

// The image with a transparent margin of 5 pixels on every side: the blur's copy of a whole canvas.
std::unique_ptr<cRGBABlock> WithMargin(const cRGBABlock& image) {
    auto padded = std::make_unique<cRGBABlock>(image.mWidth + 10, image.mHeight + 10);
    for (int32_t y = 0; y < image.mHeight; ++y)
        std::copy(image.Row(y), image.Row(y) + image.mWidth, padded->Row(y + 5) + 5);
    return padded;
}

// Blur: each covered pixel is the box average of the source (transparent outside the canvas) around it, the box as
// wide as the weight / 32; without coverage the source, or, with a stencil, the destination as it was.
TEST_F(FilterModesTest, BlurReadsTheSourceAroundEachPixel) {
    ForPlainAndVector([&](bool) {
        for (bool stencil : {false, true}) {
            Make(12, 10, 41);
            const auto padded = WithMargin(*mSource);
            Run(GetToolSpanKernel(9), Context(stencil), mTable);
            Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
                const uint32_t c = mCoverage->Row(y)[x];
                if (c == 0)
                    return stencil ? std::nullopt : std::optional<cRGBAPixel>(mSource->At(x, y));
                const int32_t m = WeightAt(x, y, mTable, stencil);
                if (stencil && m == 0)
                    return mSource->At(x, y);
                return SampleBoxAverage(padded.get(), x + 5.5, y + 5.5, m / 32.0, m / 32.0);
            });
        }
    });
    // A flat opaque canvas stays flat inside and darkens toward transparent at the border.
    Make(12, 10, 41);
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x) {
            mSource->At(x, y) = {50, 100, 150, 255};
            mCoverage->Row(y)[x] = 0xFFFF;
        }
    Run(GetToolSpanKernel(9), Context(false), nullptr);
    EXPECT_EQ(PixelText(mDestination->At(6, 5)), PixelText({50, 100, 150, 255}));
    EXPECT_LT(mDestination->At(0, 0).a, 100);
    EXPECT_GT(mDestination->At(0, 0).a, 40);
}

// With a field kept, the blur reads a deinterlaced copy: the skipped field is rebuilt from the kept one.
TEST_F(FilterModesTest, BlurOnOneField) {
    Make(10, 8, 43);
    const cToolSpanContext context = Context(false, 1); // odd rows skipped, even rows kept
    Run(GetToolSpanKernel(9), context, nullptr);
    cRGBABlock deinterlaced(mWidth, mHeight);
    mSource->DeinterlaceTo(2, &deinterlaced, 0);
    const auto padded = WithMargin(deinterlaced);
    Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
        if (y & 1)
            return std::nullopt;
        const uint32_t c = mCoverage->Row(y)[x];
        const double size = (c >> 8) / 32.0;
        return c ? SampleBoxAverage(padded.get(), x + 5.5, y + 5.5, size, size) : mSource->At(x, y);
    });
}

// One pixel of the unsharp mask, written from its definition.
cRGBAPixel SharpenReference(const cRGBABlock& image, int32_t x, int32_t y, int32_t strength) {
    const cRGBAPixel v = image.At(x, y);
    const double a = strength * 0.01953125;
    if (a <= 1)
        return v;
    const cRGBAPixel e = SampleBoxAverage(&image, x + 0.5, y + 0.5, a, a);
    const double q = a * a;
    auto f = [&](int32_t vv, int32_t ee) { return std::clamp(int32_t((vv * (q + 4) - ee * q) * 0.25), 0, 255); };
    const int32_t na = f(v.a, e.a);
    auto c = [&](int32_t vv, int32_t ee) {
        const int32_t straight = f(Unmul(vv, v.a), Unmul(ee, e.a));
        return na == 0 ? 0 : Remul(straight, na);
    };
    return FilterModesPx(c(v.b, e.b), c(v.g, e.g), c(v.r, e.r), na);
}

// Sharp and emboss: every inner pixel against the formula; the outermost canvas rows and columns are never written.
TEST_F(FilterModesTest, SharpAndEmbossLeaveTheCanvasBorder) {
    for (bool stencil : {false, true}) {
        Make(9, 7, 51);
        auto border = [&](int32_t x, int32_t y) { return x == 0 || y == 0 || x == mWidth - 1 || y == mHeight - 1; };
        ForPlainAndVector([&](bool) {
            Run(GetToolSpanKernel(12), Context(stencil), mTable);
            Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
                if (border(x, y))
                    return std::nullopt;
                const int32_t w = mCoverage->Row(y)[x] ? WeightAt(x, y, mTable, stencil) : 0;
                return w ? SharpenReference(*mSource, x, y, w) : mSource->At(x, y);
            });
        });
        Run(GetToolSpanKernel(14), Context(stencil), mTable);
        Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
            if (border(x, y))
                return std::nullopt;
            const cRGBAPixel s = mSource->At(x, y), ul = mSource->At(x - 1, y - 1), dr = mSource->At(x + 1, y + 1);
            const int32_t w = mCoverage->Row(y)[x] ? WeightAt(x, y, mTable, stencil) : 0;
            if (w == 0)
                return s;
            auto c = [&](int32_t v, int32_t a, int32_t b) {
                const int32_t t = 4 * (b - a), m = w * t + 128;
                return std::clamp(w == 255 ? v + t : v + ((m + (m >> 8)) >> 8), 0, int32_t(s.a));
            };
            return FilterModesPx(c(s.b, ul.b, dr.b), c(s.g, ul.g, dr.g), c(s.r, ul.r, dr.r), s.a);
        });
    }
    // Rectangles touching the border lose that side; one too narrow to lose it is left alone.
    Make(4, 4, 52);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            mCoverage->Row(y)[x] = 0xFFFF;
    for (int32_t mode : {12, 14}) {
        Mark();
        RunToolSpanKernel(*mCoverage, 0, 0, 0, 1, 1, 2, Context(false), nullptr, GetToolSpanKernel(mode));
        EXPECT_TRUE(mDestination->At(0, 1) == kMark && mDestination->At(0, 2) == kMark) << mode;
        Mark();
        RunToolSpanKernel(*mCoverage, 0, 0, 2, 1, 1, 2, Context(false), nullptr, GetToolSpanKernel(mode));
        EXPECT_FALSE(mDestination->At(2, 1) == kMark) << mode;
        EXPECT_FALSE(mDestination->At(2, 2) == kMark) << mode;
    }
}

TEST(FilterModes, SharpenPixelEdgeCases) {
    auto flat = MakeImageFrom(6, 6, [](int32_t, int32_t) { return cRGBAPixel{30, 60, 90, 255}; });
    // A weak strength (box of at most one pixel) and a flat image both return the pixel.
    EXPECT_EQ(PixelText(SharpenPixel(flat.get(), 3, 3, 51)), PixelText({30, 60, 90, 255}));
    EXPECT_EQ(PixelText(SharpenPixel(flat.get(), 3, 3, 200)), PixelText({30, 60, 90, 255}));
    EXPECT_EQ(PixelText(SharpenPixel(flat.get(), -1, 3, 200)), PixelText({0, 0, 0, 0}));
    EXPECT_EQ(PixelText(SharpenPixel(nullptr, 0, 0, 200)), PixelText({0, 0, 0, 0}));
    // A bright dot on dark stands out more.
    auto dot = MakeImageFrom(7, 7, [](int32_t x, int32_t y) {
        return x == 3 && y == 3 ? cRGBAPixel{120, 120, 120, 255} : cRGBAPixel{20, 20, 20, 255};
    });
    const cRGBAPixel sharp = SharpenPixel(dot.get(), 3, 3, 128);
    EXPECT_GT(sharp.g, 120);
    EXPECT_EQ(PixelText(sharp), PixelText(SharpenReference(*dot, 3, 3, 128)));
}

// Warps: displacement from the coverage slope, against it for "Warp In", along it for "Warp Out".
TEST_F(FilterModesTest, WarpSamplesAlongTheSlope) {
    Make(16, 6, 61);
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x)
            mSource->At(x, y) = FilterModesPx(x * 15, 100, 240 - x * 15, 255);
    // Uniform coverage: no slope, the source itself.
    for (int32_t y = 0; y < mHeight; ++y)
        std::fill(mCoverage->Row(y), mCoverage->Row(y) + mWidth, uint16_t(0x9000));
    for (tToolSpanKernel kernel : {&WarpInKernel, &WarpOutKernel}) {
        Run(kernel, Context(false), nullptr);
        Expect([&](int32_t x, int32_t y) { return std::optional<cRGBAPixel>(mSource->At(x, y)); });
    }
    // A ramp of coverage to the right and down.
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x)
            mCoverage->Row(y)[x] = uint16_t(x * 40 + y * 20);
    const double g = 512.0 / 65535.0;
    for (int32_t direction : {-1, 1})
        for (int32_t variant = 0; variant < 3; ++variant) {
            const bool stencil = variant == 1;
            const int32_t skip = variant == 2 ? 2 : 0;
            SCOPED_TRACE(testing::Message() << direction << " variant " << variant);
            const cToolSpanContext context = Context(stencil, skip);
            Run(direction < 0 ? &WarpInKernel : &WarpOutKernel, context, mTable);
            Expect([&](int32_t x, int32_t y) -> std::optional<cRGBAPixel> {
                if (context.IsRowSkipped(y))
                    return std::nullopt;
                const double dx = x > 0 ? 40 * g * direction : 0.0;
                const double dy = y > 0 ? 20 * g * direction : 0.0;
                const cRGBAPixel s = mSource->At(x, y);
                if (dx == 0 && dy == 0)
                    return s;
                const double sx = x + 0.5 + dx, sy = y + 0.5 + dy;
                const cRGBAPixel v =
                    skip ? SampleBilinearField(mSource.get(), sx, sy, 1) : SampleBilinear(mSource.get(), sx, sy);
                return stencil ? Mix(s, v, mStencil->Row(y)[x]) : v;
            });
            // Warping out moves content from the right (brighter blue) into the pixel.
            if (!stencil && !skip) {
                EXPECT_EQ(mDestination->At(8, 3).b > mSource->At(8, 3).b, direction > 0);
            }
        }
    // A mask one sample wide does nothing.
    cMask16Block narrow(1, mHeight, 1);
    Mark();
    WarpSpan(narrow, 0, 0, 0, 0, 1, mHeight, Context(false), nullptr, 1);
    EXPECT_TRUE(mDestination->At(0, 0) == kMark);
}

// Direct calls with rectangles overrunning the canvas and the mask read and write nothing outside (the sanitizers
// watch), and pixels outside the clipped rectangle keep their bytes.
TEST_F(FilterModesTest, KernelsStayInsideTheCanvas) {
    Make(5, 4, 71);
    struct cRect {
        int32_t maskX, maskY, x, y, width, height;
    };
    const cRect rects[] = {{0, 0, -3, -2, 12, 12}, {2, 1, 0, 0, 9, 9}, {-1, -1, 3, 2, 8, 8}, {0, 0, 4, 3, 1, 1}};
    const std::vector<tToolSpanKernel> kernels = {
        &TintKernel,         &ColorizeKernel, &BlurKernel,     &NegativeKernel, &SharpKernel,
        &GrainKernel,        &EmbossKernel,   &SolarizeKernel, &SaturateKernel, &UnsaturateKernel,
        &CustomMatrixKernel, &WarpInKernel,   &WarpOutKernel};
    for (tToolSpanKernel kernel : kernels)
        for (const cRect& r : rects)
            for (int32_t skip : {0, 1}) {
                Mark();
                kernel(*mCoverage, r.maskX, r.maskY, r.x, r.y, r.width, r.height, Context(true, skip), mTable);
            }
    // The last rectangle reaches only the bottom-right pixel.
    Mark();
    NegativeKernel(*mCoverage, 0, 0, 4, 3, 1, 1, Context(false), nullptr);
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x)
            if (x != 4 || y != 3) {
                EXPECT_TRUE(mDestination->At(x, y) == kMark) << x << "," << y;
            }
}

} // namespace
