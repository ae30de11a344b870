#include "image/rle_compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/color_operators.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/rle_test_support.h"
#include "image/rle_block.h"
#include "image/rle_compose_avx2.h"

namespace {

struct cTile {
    int32_t width, height;
    std::vector<cRGBAPixel> pixels;
    std::vector<uint8_t> coded;
};

// A tile with flat stretches, transparent stretches and noise, coded canonically row by row.
cTile MakeTile(std::mt19937& random, int32_t width, int32_t height) {
    cTile tile{width, height, RandomPremultiplied(random, width * height), {}};
    for (size_t i = 1; i < tile.pixels.size(); ++i)
        if (random() % 4 != 0)
            tile.pixels[i] = tile.pixels[i - 1];
    for (int32_t y = 0; y < height; ++y)
        EncodeRLEBlock32(tile.pixels.data() + y * width, width, tile.coded);
    return tile;
}

// The same pixels coded with literal runs only (a valid but non-canonical coding).
std::vector<uint8_t> LiteralCoding(const cTile& tile) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < tile.height; ++y)
        for (int32_t x = 0; x < tile.width; x += 100) {
            const int32_t n = std::min(100, tile.width - x);
            out.push_back(uint8_t(n - 1));
            const auto* p = reinterpret_cast<const uint8_t*>(tile.pixels.data() + y * tile.width + x);
            out.insert(out.end(), p, p + 4 * n);
        }
    return out;
}

std::vector<cRGBAPixel> ComposeRows(tBlendRunKernel kernel, const std::vector<uint8_t>& coded, int32_t width,
                                    int32_t height, std::vector<cRGBAPixel> frame, int32_t opacity) {
    const uint8_t* at = coded.data();
    for (int32_t y = 0; y < height; ++y)
        at = kernel(frame.data() + y * width, at, width, opacity);
    EXPECT_EQ(at, coded.data() + coded.size());
    return frame;
}

// Modes and opacities where the run kernel is meant to differ from the span kernel.
// With the switch on, the Color and Erase twins follow the vector span kernels.
bool DiffersFromSpan(int32_t mode, int32_t opacity, bool vector) {
    const bool partial = opacity < 255;
    if (mode == kBlendHue || mode == kBlendInside)
        return true;
    if (partial && !vector && (mode == kBlendErase || mode == kBlendColor || mode < 0 || mode > 29))
        return true;
    return !partial && mode == kBlendValue;
}

TEST(BlendRunRowTest, RunKernelsMatchSpanKernelsAndCodingDoesNotMatter) {
    cSwitchGuard guard;
    std::mt19937 random(11);
    const std::vector<int32_t> opacities = {0, 1, 77, 128, 254, 255};
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (int32_t mode = -1; mode <= 30; ++mode) {
            const cTile tile = MakeTile(random, 1 + random() % 64, 1 + random() % 64);
            const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, tile.width * tile.height);
            const tBlendRunKernel kernel = GetBlendingModeRunKernel(mode);
            const std::vector<uint8_t> literal = LiteralCoding(tile);
            for (int32_t opacity : opacities) {
                const std::string what = "mode " + std::to_string(mode) + " opacity " + std::to_string(opacity) +
                                         (vector ? " vector" : " plain");
                const auto run = ComposeRows(kernel, tile.coded, tile.width, tile.height, frame, opacity);
                // The vector Copy rounds differently in groups than in the lead-in, so its bytes follow the coding.
                const bool groupsRound = vector && (mode == kBlendMultiply ||
                                                    ((mode == kBlendCopy || mode == kBlendCopy2) && opacity < 255));
                if (!groupsRound) {
                    EXPECT_EQ(run, ComposeRows(kernel, literal, tile.width, tile.height, frame, opacity)) << what;
                }
                if (DiffersFromSpan(mode, opacity, vector))
                    continue;
                std::vector<cRGBAPixel> span = frame;
                if (opacity >= 255 && mode != kBlendValue && mode != kBlendInside)
                    ApplyBlendingModeSpan(tile.pixels.data(), span.data(), int32_t(span.size()), mode);
                else
                    ApplyBlendingModeSpanWithOpacity(tile.pixels.data(), span.data(), int32_t(span.size()), opacity,
                                                     mode);
                if (vector && (mode == kBlendMultiply || mode == kBlendCopy || mode == kBlendCopy2)) {
                    // The vector Multiply and Copy round their two products separately: at most 1 apart.
                    const auto* x = reinterpret_cast<const uint8_t*>(run.data());
                    const auto* y = reinterpret_cast<const uint8_t*>(span.data());
                    for (size_t i = 0; i < 4 * run.size(); ++i)
                        ASSERT_LE(std::abs(x[i] - y[i]), 1) << what;
                } else {
                    EXPECT_EQ(run, span) << what;
                }
            }
        }
    }
}

// Hue, pixel by pixel: a transparent source or destination, a weight of 0 and a grey source (its straight channels all
// equal) leave the destination; any other goes through the one-pixel operator, colour bytes held at the alpha.
cRGBAPixel HueReference(cRGBAPixel d, cRGBAPixel s, int32_t opacity) {
    auto held = [](cRGBAPixel p) {
        return cRGBAPixel{std::min(p.b, p.a), std::min(p.g, p.a), std::min(p.r, p.a), p.a};
    };
    const int32_t o = opacity >= 255 ? 256 : std::max(opacity, 0); // 256: weight S.A
    if (s.a == 0 || d.a == 0 || (o * s.a) >> 8 == 0)
        return d;
    s = held(s);
    const int32_t b = s.b * 255 / s.a, g = s.g * 255 / s.a, r = s.r * 255 / s.a;
    if (std::max({b, g, r}) == std::min({b, g, r}))
        return d;
    return HuePixelWithOpacity(held(d), s, o);
}

// The Hue kernel reuses what it worked out for a destination pixel equal to the one before: sources of one hue at
// many alphas, of a few hues and of many, repeat and literal runs, over flat, striped and noisy destinations (colour
// above alpha and transparent pixels among them) give the bytes of the pixel-by-pixel operator.
TEST(BlendRunRowTest, HueGivesTheOnePixelOperator) {
    std::mt19937 random(57);
    const int32_t width = 37, height = 12, count = width * height;
    // Runs of equal pixels: each pixel repeats the one before with chance 3 in 4.
    auto withRuns = [&random](std::vector<cRGBAPixel> pixels) {
        for (size_t i = 1; i < pixels.size(); ++i)
            if (random() % 4 != 0)
                pixels[i] = pixels[i - 1];
        return pixels;
    };
    auto anyBytes = [&random](int32_t n) {
        std::vector<cRGBAPixel> pixels(n);
        for (cRGBAPixel& p : pixels)
            p = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random() % 3 == 0 ? 0 : random())};
        return pixels;
    };
    // One straight colour at many alphas: one hue (or a few, where premultiplying rounds) under changing weights.
    std::vector<cRGBAPixel> oneHue(count);
    for (cRGBAPixel& p : oneHue) {
        const int32_t a = int32_t(random() % 256);
        p = {uint8_t(200 * a / 255), uint8_t(40 * a / 255), uint8_t(90 * a / 255), uint8_t(a)};
    }
    // Hues 0, 8, 16 (one slot of the kernel's targets) and 100 degrees, mixed pixel by pixel.
    const cRGBAPixel fewHues[] = {{0, 0, 255, 255}, {0, 34, 255, 255}, {0, 68, 255, 255}, {0, 255, 170, 255}};
    std::vector<cRGBAPixel> mixed(count);
    for (cRGBAPixel& p : mixed)
        p = fewHues[random() % 4];
    const std::vector<std::vector<cRGBAPixel>> sources = {withRuns(RandomPremultiplied(random, count)),
                                                          RandomPremultiplied(random, count),
                                                          withRuns(oneHue),
                                                          oneHue,
                                                          mixed,
                                                          withRuns(anyBytes(count))};
    const std::vector<std::vector<cRGBAPixel>> frames = {std::vector<cRGBAPixel>(count, cRGBAPixel{30, 60, 90, 200}),
                                                         withRuns(RandomPremultiplied(random, count)),
                                                         RandomPremultiplied(random, count), withRuns(anyBytes(count))};
    for (size_t si = 0; si < sources.size(); ++si) {
        cTile tile{width, height, sources[si], {}};
        for (int32_t y = 0; y < height; ++y)
            EncodeRLEBlock32(tile.pixels.data() + y * width, width, tile.coded);
        const std::vector<uint8_t> literal = LiteralCoding(tile);
        for (size_t fi = 0; fi < frames.size(); ++fi) {
            for (int32_t opacity : {0, 1, 77, 128, 254, 255, 300}) {
                std::vector<cRGBAPixel> expected = frames[fi];
                for (int32_t i = 0; i < count; ++i)
                    expected[i] = HueReference(expected[i], tile.pixels[i], opacity);
                const std::string what = "source " + std::to_string(si) + " frame " + std::to_string(fi) + " opacity " +
                                         std::to_string(opacity);
                EXPECT_EQ(ComposeRows(BlendRunRowHue, tile.coded, width, height, frames[fi], opacity), expected)
                    << what;
                EXPECT_EQ(ComposeRows(BlendRunRowHue, literal, width, height, frames[fi], opacity), expected) << what;
            }
        }
    }
}

TEST(BlendRunRowTest, NamedPixelCases) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false); // the plain kernels' bytes
    const cRGBAPixel s{200, 100, 50, 255};
    const cRGBAPixel d{10, 20, 30, 40};
    const cRGBAPixel zero{0, 0, 0, 0};
    struct cCase {
        const char* what;
        int32_t mode, opacity;
        cRGBAPixel source, destination, expected;
    };
    auto colorAt254 = [&](int32_t sx, int32_t dx) {
        return uint8_t(((254 * sx) >> 8) + ((dx * 2 + 128 + ((dx * 2 + 128) >> 8)) >> 8));
    };
    const std::vector<cCase> cases = {
        {"Color full opaque gives the source", kBlendColor, 255, s, d, s},
        {"Color 254 opaque over non-empty",
         kBlendColor,
         254,
         s,
         d,
         {colorAt254(200, 10), colorAt254(100, 20), colorAt254(50, 30), colorAt254(255, 40)}},
        {"Behind over opaque changes nothing", kBlendBehind, 255, {9, 9, 9, 99}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        {"Behind partial over opaque", kBlendBehind, 100, {9, 9, 9, 99}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        {"Erase 128 under alpha 1 leaves it", kBlendErase, 128, {0, 0, 0, 1}, d, d},
        {"Erase full opaque clears", kBlendErase, 255, s, d, zero},
        {"Inside transparent source clears", kBlendInside, 77, zero, d, zero},
        {"Inside partial below 256 leaves", kBlendInside, 3, s, d, d},
        {"Inside full masks by destination alpha", kBlendInside, 255, {255, 0, 255, 255}, d, {40, 0, 40, 40}},
        {"Copy transparent full clears", kBlendCopy2, 255, zero, d, zero},
        {"Copy transparent partial fades", kBlendCopy, 128, zero, d, {5, 10, 15, 20}},
        {"Hue grey source leaves", kBlendHue, 255, {80, 80, 80, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
    };
    for (const cCase& c : cases) {
        for (bool repeat : {false, true}) {
            std::vector<uint8_t> coded;
            if (repeat) {
                coded = {0xFF};
            } else {
                coded = {0x01};
                coded.insert(coded.end(), reinterpret_cast<const uint8_t*>(&c.source),
                             reinterpret_cast<const uint8_t*>(&c.source) + 4);
            }
            coded.insert(coded.end(), reinterpret_cast<const uint8_t*>(&c.source),
                         reinterpret_cast<const uint8_t*>(&c.source) + 4);
            std::vector<cRGBAPixel> row(2, c.destination);
            GetBlendingModeRunKernel(c.mode)(row.data(), coded.data(), 2, c.opacity);
            EXPECT_EQ(row[0], c.expected) << c.what << (repeat ? " repeat" : " literal");
            EXPECT_EQ(row[1], c.expected) << c.what << (repeat ? " repeat" : " literal");
        }
    }
}

// The normal mode's plain bytes, one pixel at a time: an invisible source (alpha 0, or faded to 0) leaves the
// destination, a destination of alpha 0 takes the (faded) source, otherwise each channel is the faded source plus the
// destination times 255 - alpha / 255 rounded to nearest, kept to a byte.
cRGBAPixel NormalReference(cRGBAPixel d, cRGBAPixel s, int32_t opacity) {
    const int32_t a = opacity >= 255 ? 256 : std::max(opacity, 0);
    auto fade = [a](int32_t c) { return a == 256 ? c : (a * c) >> 8; };
    const cRGBAPixel p{uint8_t(fade(s.b)), uint8_t(fade(s.g)), uint8_t(fade(s.r)), uint8_t(fade(s.a))};
    if (p.a == 0)
        return d;
    if (d.a == 0 || p.a == 255)
        return p;
    auto over = [&](int32_t sc, int32_t dc) {
        const int32_t t = dc * (255 - p.a) + 128;
        return uint8_t(sc + ((t + (t >> 8)) >> 8));
    };
    return {over(p.b, d.b), over(p.g, d.g), over(p.r, d.r), over(p.a, d.a)};
}

// The plain normal walk against the pixel rule: every source alpha under colour bytes at, below and above it, over
// destinations of alpha 0, 1, half, 254 and 255 (colour under alpha 0 included), at the opacities where the fading
// rounds to 0 or 1 and at the edges of the partial and full paths, in literal runs and in repeat runs.
TEST(BlendRunRowTest, PlainNormalWalkGivesThePixelRule) {
    const std::vector<cRGBAPixel> destinations = {
        {0, 0, 0, 0}, {9, 200, 255, 0}, {1, 0, 1, 1}, {255, 255, 255, 1}, {64, 100, 127, 128},
        {200, 10, 254, 254}, {255, 255, 255, 255}, {0, 128, 255, 255}, {127, 129, 1, 200}};
    std::vector<cRGBAPixel> sources;
    for (int32_t alpha = 0; alpha <= 255; ++alpha)
        for (int32_t colour : {0, alpha / 2, alpha, std::min(255, alpha + 1), 255})
            sources.push_back({uint8_t(colour), uint8_t(alpha - alpha / 3), uint8_t(255 - colour), uint8_t(alpha)});
    const int32_t width = int32_t(sources.size());
    std::vector<uint8_t> literal;
    std::vector<uint8_t> repeat;
    for (int32_t x = 0; x < width; x += 128) {
        const int32_t n = std::min(128, width - x);
        literal.push_back(uint8_t(n - 1));
        const auto* at = reinterpret_cast<const uint8_t*>(sources.data() + x);
        literal.insert(literal.end(), at, at + 4 * n);
    }
    for (const cRGBAPixel& source : sources) {
        repeat.push_back(uint8_t(-1)); // two pixels, so each source goes over two destinations
        const auto* at = reinterpret_cast<const uint8_t*>(&source);
        repeat.insert(repeat.end(), at, at + 4);
    }
    for (int32_t opacity : {-3, 0, 1, 2, 127, 128, 129, 253, 254, 255, 256}) {
        for (const cRGBAPixel& d : destinations) {
            std::vector<cRGBAPixel> row(width, d);
            BlendRunRowColor(row.data(), literal.data(), width, opacity);
            std::vector<cRGBAPixel> pairs(2 * width, d);
            BlendRunRowColor(pairs.data(), repeat.data(), 2 * width, opacity);
            for (int32_t i = 0; i < width; ++i) {
                const cRGBAPixel expected = NormalReference(d, sources[i], opacity);
                const cRGBAPixel& s = sources[i];
                const std::string what = "opacity " + std::to_string(opacity) + " source " + std::to_string(s.b) +
                                         "," + std::to_string(s.g) + "," + std::to_string(s.r) + "," +
                                         std::to_string(s.a) + " destination alpha " + std::to_string(d.a);
                ASSERT_EQ(row[i], expected) << "literal " << what;
                ASSERT_EQ(pairs[2 * i], expected) << "repeat " << what;
                ASSERT_EQ(pairs[2 * i + 1], expected) << "repeat " << what;
            }
        }
    }
}

TEST(BlendRunRowTest, RowWalkBoundaries) {
    // count 0 reads nothing and returns the position as it is.
    EXPECT_EQ(BlendRunRowColor(nullptr, nullptr, 0, 255), nullptr);
    // 64 transparent pixels: the destination stays in every mode but Copy and mode 14.
    const std::vector<uint8_t> clear = {0xC1, 0, 0, 0, 0};
    const std::vector<cRGBAPixel> frame(64, cRGBAPixel{10, 20, 30, 40});
    for (int32_t mode = 0; mode <= 29; ++mode) {
        std::vector<cRGBAPixel> row = frame;
        EXPECT_EQ(GetBlendingModeRunKernel(mode)(row.data(), clear.data(), 64, 200), clear.data() + 5);
        if (mode != kBlendCopy && mode != kBlendCopy2 && mode != kBlendInside) {
            EXPECT_EQ(row, frame) << mode;
        }
    }
    EXPECT_EQ(GetBlendingModeRunKernel(30), GetBlendingModeRunKernel(kBlendColor));
    EXPECT_EQ(GetBlendingModeRunKernel(-1), GetBlendingModeRunKernel(kBlendColor));
    // A run reaching past count writes count pixels only (the guard pixel stays).
    for (const std::vector<uint8_t>& coded :
         {std::vector<uint8_t>{0xF0, 1, 2, 3, 255},
          std::vector<uint8_t>{0x04, 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255}}) {
        std::vector<cRGBAPixel> row(4, cRGBAPixel{9, 9, 9, 9});
        BlendRunRowCopy(row.data(), coded.data(), 3, 255);
        EXPECT_EQ(row[3], (cRGBAPixel{9, 9, 9, 9}));
        EXPECT_NE(row[2], (cRGBAPixel{9, 9, 9, 9}));
    }
}

TEST(BlendRunRowTest, VectorTwinsAndTheSwitch) {
    cSwitchGuard guard;
    struct cTwin {
        int32_t mode;
        tBlendRunKernel plain, twin;
        bool sameBytes;
    };
    const std::vector<cTwin> twins = {
        {kBlendColor, BlendRunRowColor, BlendRunRowColorSSE, true},
        {31, BlendRunRowColor, BlendRunRowColorSSE, true},
        {kBlendBehind, BlendRunRowBehind, BlendRunRowBehindSSE, true},
        {kBlendErase, BlendRunRowErase, BlendRunRowEraseSSE, false},
        {kBlendShade, BlendRunRowShade, BlendRunRowShadeSSE, true},
        {kBlendLight, BlendRunRowLight, BlendRunRowLightSSE, true},
        {kBlendAdd, BlendRunRowAdd, BlendRunRowAddSSE, true},
        {kBlendSub, BlendRunRowSub, BlendRunRowSubSSE, true},
        {kBlendMultiply, BlendRunRowMultiply, BlendRunRowMultiplySSE, false},
        {kBlendScreen, BlendRunRowScreen, BlendRunRowScreenSSE, true},
        {kBlendCopy, BlendRunRowCopy, BlendRunRowCopySSE, false},
        {kBlendCopy2, BlendRunRowCopy, BlendRunRowCopySSE, false},
        {kBlendSub2, BlendRunRowSub2, BlendRunRowSub2SSE, true},
    };
    std::mt19937 random(5);
    for (const cTwin& t : twins) {
        nOS::SetUseSSE(false);
        EXPECT_EQ(GetBlendingModeRunKernel(t.mode), t.plain) << t.mode;
        nOS::SetUseSSE(true);
        EXPECT_EQ(GetBlendingModeRunKernel(t.mode), t.twin) << t.mode;
        const cTile tile = MakeTile(random, 64, 64);
        const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, 64 * 64);
        for (int32_t opacity : {0, 90, 128, 254, 255}) {
            const auto plain = ComposeRows(t.plain, tile.coded, 64, 64, frame, opacity);
            const auto twin = ComposeRows(t.twin, tile.coded, 64, 64, frame, opacity);
            // The named differences are of 1 at most.
            int32_t largest = 0;
            const auto* x = reinterpret_cast<const uint8_t*>(plain.data());
            const auto* y = reinterpret_cast<const uint8_t*>(twin.data());
            for (size_t i = 0; i < 4 * plain.size(); ++i)
                largest = std::max(largest, std::abs(x[i] - y[i]));
            EXPECT_LE(largest, t.sameBytes ? 0 : 1) << t.mode << " " << opacity;
            if (t.mode == kBlendCopy && opacity == 255) {
                EXPECT_EQ(largest, 0);
            }
        }
    }
    // A run of 1 to 3 pixels is all lead-in: plain bytes in every twin.
    for (const cTwin& t : twins) {
        const cTile tile = MakeTile(random, 3, 8);
        const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, 3 * 8);
        EXPECT_EQ(ComposeRows(t.plain, tile.coded, 3, 8, frame, 200), ComposeRows(t.twin, tile.coded, 3, 8, frame, 200))
            << t.mode;
    }
    // Opaque repeat runs at full opacity are filled: every run length (lead-in and groups) gives the source pixel.
    for (int32_t n = 1; n <= 9; ++n) {
        const cRGBAPixel opaque{9, 120, 250, 255};
        std::vector<uint8_t> coded;
        const std::vector<cRGBAPixel> source(n, opaque);
        EncodeRLEBlock32(source.data(), n, coded);
        const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, n);
        for (tBlendRunKernel kernel : {BlendRunRowColor, BlendRunRowColorSSE, BlendRunRowCopy, BlendRunRowCopySSE})
            EXPECT_EQ(ComposeRows(kernel, coded, n, 1, frame, 255), source) << n;
    }
    // Erase at 128 under alpha 1: the twin lowers each non-zero byte by 1, the plain kernel leaves it.
    const std::vector<uint8_t> faint = {0xFF, 0, 0, 0, 1};
    std::vector<cRGBAPixel> row(2, cRGBAPixel{0, 5, 6, 7});
    BlendRunRowEraseSSE(row.data(), faint.data(), 2, 128);
    EXPECT_EQ(row[1], (cRGBAPixel{0, 4, 5, 6}));
    // Copy at 128: in a group of four, D = 1 under S = 1 gives 0 and D = 3 gives 1; a run of 3 stays plain.
    for (int32_t n : {3, 4}) {
        std::vector<uint8_t> coded = {uint8_t(n - 1)};
        for (int32_t i = 0; i < n; ++i)
            coded.insert(coded.end(), {1, 1, 1, 1});
        std::vector<cRGBAPixel> pixels(n, cRGBAPixel{1, 3, 1, 3});
        BlendRunRowCopySSE(pixels.data(), coded.data(), n, 128);
        const cRGBAPixel expected = n == 4 ? cRGBAPixel{0, 1, 0, 1} : cRGBAPixel{1, 2, 1, 2};
        for (const cRGBAPixel& p : pixels)
            EXPECT_EQ(p, expected) << n;
    }
}

// The vector Multiply's groups of four, byte for byte: min(255, mul255(mul255(U, D), k) + mul255(D, 255 - k)) on each
// colour byte (U the straight colour, truncated; k the weight), the alpha kept. Literal runs of four and repeat runs
// of eight put every pixel in a group; every valid source pixel goes over fixed and random destinations.
TEST(BlendRunRowTest, VectorMultiplyGroupsRoundTheirProductsSeparately) {
    auto mul255 = [](int32_t x, int32_t y) {
        const int32_t t = x * y + 128;
        return (t + (t >> 8)) >> 8;
    };
    auto group = [&](cRGBAPixel s, cRGBAPixel d, int32_t opacity) {
        const int32_t k = opacity >= 255 ? s.a : (opacity * s.a) >> 8;
        auto channel = [&](int32_t sc, int32_t dc) {
            const int32_t u = s.a == 0 ? 0 : sc * 255 / s.a;
            return uint8_t(std::min(255, mul255(mul255(u, dc), k) + mul255(dc, 255 - k)));
        };
        return cRGBAPixel{channel(s.b, d.b), channel(s.g, d.g), channel(s.r, d.r), d.a};
    };
    std::vector<cRGBAPixel> sources;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c <= a; ++c)
            sources.push_back({uint8_t(c), uint8_t(a - c), uint8_t(c / 2), uint8_t(a)});
    while (sources.size() % 4 != 0)
        sources.push_back({1, 2, 3, 4});
    const int32_t count = int32_t(sources.size());
    std::vector<uint8_t> literal, repeat;
    for (int32_t i = 0; i < count; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&sources[size_t(i)]);
        if (i % 4 == 0)
            literal.push_back(3);
        literal.insert(literal.end(), bytes, bytes + 4);
        repeat.push_back(uint8_t(int8_t(-7)));
        repeat.insert(repeat.end(), bytes, bytes + 4);
    }
    std::mt19937 random(61);
    const std::vector<cRGBAPixel> noisy = RandomPremultiplied(random, 8 * count);
    for (int32_t opacity : {77, 128, 255}) {
        for (const std::vector<cRGBAPixel>& start :
             {std::vector<cRGBAPixel>(8 * count, cRGBAPixel{255, 128, 1, 255}),
              std::vector<cRGBAPixel>(8 * count, cRGBAPixel{90, 3, 200, 200}), noisy}) {
            std::vector<cRGBAPixel> frame = start;
            BlendRunRowMultiplySSE(frame.data(), literal.data(), count, opacity);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(frame[i], group(sources[i], start[i], opacity))
                    << "literal, pixel " << i << " opacity " << opacity;
            frame = start;
            BlendRunRowMultiplySSE(frame.data(), repeat.data(), 8 * count, opacity);
            for (int32_t i = 0; i < 8 * count; ++i)
                ASSERT_EQ(frame[i], group(sources[i / 8], start[i], opacity))
                    << "repeat, pixel " << i << " opacity " << opacity;
        }
    }
}

// The normal mode's two vector walks give the plain bytes for every run length (groups of eight and four, then one to
// three pixels), canonical and literal-only codings, rows shorter than their last run, and every opacity path.
TEST(BlendRunRowTest, ColorWalksGiveThePlainBytes) {
    struct cWalk {
        const char* name;
        tBlendRunKernel kernel;
        bool available;
    };
    const std::vector<cWalk> walks = {
        {"SSE2", BlendRunRowColorSSE2, true},
        {"AVX2", BlendRunRowColorAVX2, HasRunKernelAvx2()},
        {"switch", BlendRunRowColorSSE, true},
    };
    std::mt19937 random(23);
    for (int32_t width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 64, 67}) {
        const cTile tile = MakeTile(random, width, 6);
        const std::vector<uint8_t> literal = LiteralCoding(tile);
        const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, width * 6);
        for (int32_t opacity : {-5, 0, 1, 90, 128, 254, 255, 300}) {
            for (const std::vector<uint8_t>* coded : {&tile.coded, &literal}) {
                const auto plain = ComposeRows(BlendRunRowColor, *coded, width, 6, frame, opacity);
                for (const cWalk& walk : walks) {
                    if (!walk.available)
                        continue;
                    EXPECT_EQ(ComposeRows(walk.kernel, *coded, width, 6, frame, opacity), plain)
                        << walk.name << " width " << width << " opacity " << opacity;
                }
            }
        }
    }
    // A row cut short inside a run: count pixels written, the guard pixel after them untouched.
    const cTile tile = MakeTile(random, 40, 1);
    const std::vector<uint8_t> literal = LiteralCoding(tile);
    for (int32_t count : {1, 3, 9, 13, 21}) {
        for (const cWalk& walk : walks) {
            if (!walk.available)
                continue;
            for (int32_t opacity : {128, 255}) {
                std::vector<cRGBAPixel> expected(count + 1, cRGBAPixel{7, 8, 9, 10});
                std::vector<cRGBAPixel> row = expected;
                BlendRunRowColor(expected.data(), literal.data(), count, opacity);
                walk.kernel(row.data(), literal.data(), count, opacity);
                EXPECT_EQ(row, expected) << walk.name << " count " << count;
            }
        }
    }
}

// A tile's rows run in one call give the bytes and the end position of one kernel call per row: the normal mode's
// vector walks (which pass over rows that are one transparent run) against their own row calls, for rows wholly
// transparent (opaque colour bytes under alpha 0 included), partly painted or cut short of their last run, every
// opacity path, destination rows with gaps between them; any other kernel is called row by row.
TEST(BlendRunRowTest, TileRowsInOneCallGiveThePlainBytes) {
    cSwitchGuard guard;
    std::mt19937 random(41);
    const std::vector<tBlendRunKernel> walks = {BlendRunRowColorSSE, BlendRunRowColorSSE2};
    for (int32_t width : {1, 3, 8, 13, 64}) {
        const int32_t height = 9;
        cTile tile = MakeTile(random, width, height);
        for (int32_t y : {0, 2, 3, 7}) {
            // Transparent rows; row 3 keeps colour bytes under its zero alpha.
            for (int32_t x = 0; x < width; ++x)
                tile.pixels[size_t(y * width + x)] = y == 3 ? cRGBAPixel{9, 8, 7, 0} : cRGBAPixel{0, 0, 0, 0};
        }
        tile.coded.clear();
        for (int32_t y = 0; y < height; ++y)
            EncodeRLEBlock32(tile.pixels.data() + y * width, width, tile.coded);
        const int64_t stride = width + 5;
        const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, int32_t(stride) * height);
        for (int32_t count : {width}) {
            for (int32_t opacity : {0, 77, 254, 255, 300}) {
                for (const tBlendRunKernel walk : walks) {
                    std::vector<cRGBAPixel> expected = frame;
                    const uint8_t* end = tile.coded.data();
                    for (int32_t y = 0; y < height; ++y)
                        end = walk(expected.data() + y * stride, end, count, opacity);
                    std::vector<cRGBAPixel> got = frame;
                    EXPECT_EQ(BlendRunRows(walk, got.data(), stride, tile.coded.data(), count, height, opacity), end);
                    EXPECT_EQ(got, expected) << "width " << width << " count " << count << " opacity " << opacity;
                }
                // Another kernel, row by row.
                std::vector<cRGBAPixel> screened = frame;
                const uint8_t* at = tile.coded.data();
                for (int32_t y = 0; y < height; ++y)
                    at = BlendRunRowScreen(screened.data() + y * stride, at, count, opacity);
                std::vector<cRGBAPixel> got = frame;
                EXPECT_EQ(
                    BlendRunRows(BlendRunRowScreen, got.data(), stride, tile.coded.data(), count, height, opacity), at);
                EXPECT_EQ(got, screened);
            }
        }
    }
}

// Coded rows kept in pieces (as the disk map keeps a tile in blocks): the rows that lie in one piece, or in pieces
// that follow one another in memory, are read there, a row that runs from one piece into one elsewhere is joined
// first. Whatever the piece size (rows cut at a header, in a run's pixels, at a piece's end exactly, a row over more
// than two pieces), however the pieces lie (each apart, in runs of three next to each other, all in one) and with
// fillers anywhere, the frame is the one BlendRunRows gives on the joined bytes; bytes that end before the last row
// give false.
TEST(BlendRunRowTest, RowsInPiecesGiveTheJoinedBytes) {
    cSwitchGuard guard;
    std::mt19937 random(53);
    const int32_t width = 64, height = 21;
    const cTile tile = MakeTile(random, width, height);
    struct cCoding {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const cCoding codings[] = {
        {"canonical", tile.coded},
        {"literal", LiteralCoding(tile)},
        {"fillers", InsertRLEFillers(tile.coded, width, height, kFillerRowStart | kFillerBetweenRuns | kFillerRowEnd,
                                     3)},
    };
    const int64_t stride = width + 3;
    const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, int32_t(stride) * height);
    const std::vector<std::pair<const char*, tBlendRunKernel>> kernels = {
        {"Color", BlendRunRowColorSSE}, {"Color SSE2", BlendRunRowColorSSE2}, {"Multiply", BlendRunRowMultiply}};
    for (const cCoding& coding : codings) {
        const int32_t size = int32_t(coding.bytes.size());
        for (const auto& [pieceBytes, together] : std::vector<std::pair<int32_t, int32_t>>{
                 {1, 1}, {5, 1}, {7, 1}, {64, 1}, {100, 1}, {257, 1}, {2048, 1}, {size, 1}, {1, 3}, {7, 3},
                 {64, 3}, {100, 3}, {257, 3}, {5, 1 << 20}, {64, 1 << 20}, {257, 1 << 20}}) {
            // Each run of `together` pieces in an allocation of its own, with bytes after it that a read past its
            // end would take in.
            std::vector<std::vector<uint8_t>> storage;
            std::vector<const uint8_t*> pieces;
            for (int32_t at = 0; at < size;) {
                const int32_t n = int32_t(std::min<int64_t>(int64_t(pieceBytes) * together, size - at));
                storage.emplace_back(coding.bytes.begin() + at, coding.bytes.begin() + at + n);
                storage.back().resize(size_t(n) + 64, 0x00);
                for (int32_t inside = 0; inside < n; inside += pieceBytes)
                    pieces.push_back(storage.back().data() + inside);
                at += n;
            }
            std::vector<uint8_t> stitch(static_cast<size_t>(size));
            for (const auto& [name, kernel] : kernels) {
                for (int32_t opacity : {100, 255}) {
                    SCOPED_TRACE(testing::Message() << coding.name << ", pieces of " << pieceBytes << " ("
                                                    << std::min(together, size) << " together), " << name
                                                    << ", opacity " << opacity);
                    std::vector<cRGBAPixel> expected = frame;
                    BlendRunRows(kernel, expected.data(), stride, coding.bytes.data(), width, height, opacity);
                    std::vector<cRGBAPixel> got = frame;
                    EXPECT_TRUE(BlendRunRowsInPieces(kernel, got.data(), stride, pieces.data(), pieceBytes, size, width,
                                                     height, opacity, stitch.data()));
                    EXPECT_EQ(got, expected);
                    // A row more than the bytes hold: false, after the rows that are there.
                    std::vector<cRGBAPixel> longer = frame;
                    longer.resize(longer.size() + size_t(stride));
                    EXPECT_FALSE(BlendRunRowsInPieces(kernel, longer.data(), stride, pieces.data(), pieceBytes, size,
                                                      width, height + 1, opacity, stitch.data()));
                    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), longer.begin()));
                }
            }
        }
    }
}

// Filler bytes at row starts, between runs and after a row's last run are passed over by every kernel, plain and
// vector: the frame is the one the block without fillers gives, and each row ends where the next row's bytes begin.
TEST(BlendRunRowTest, KernelsSkipFillerBytes) {
    cSwitchGuard guard;
    std::mt19937 random(31);
    const int32_t width = 37, height = 4;
    const cTile tile = MakeTile(random, width, height);
    const std::vector<uint8_t> filled =
        InsertRLEFillers(tile.coded, width, height, kFillerRowStart | kFillerBetweenRuns | kFillerRowEnd, 2);
    const std::vector<cRGBAPixel> frame = RandomPremultiplied(random, width * height);
    std::vector<std::pair<std::string, tBlendRunKernel>> kernels;
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (int32_t mode = 0; mode <= 29; ++mode)
            kernels.emplace_back("mode " + std::to_string(mode) + (vector ? " vector" : " plain"),
                                 GetBlendingModeRunKernel(mode));
    }
    kernels.emplace_back("Color SSE2", BlendRunRowColorSSE2);
    if (HasRunKernelAvx2())
        kernels.emplace_back("Color AVX2", BlendRunRowColorAVX2);
    for (const auto& [name, kernel] : kernels) {
        for (int32_t opacity : {128, 255}) {
            const auto expected = ComposeRows(kernel, tile.coded, width, height, frame, opacity);
            std::vector<cRGBAPixel> composed = frame;
            const uint8_t* at = filled.data();
            for (int32_t y = 0; y < height; ++y)
                at = kernel(composed.data() + y * width, at, width, opacity);
            EXPECT_EQ(composed, expected) << name << " opacity " << opacity;
            // The last row's position is its last run's end: only its trailing fillers are left.
            EXPECT_EQ(filled.data() + filled.size() - at, 2) << name;
        }
    }
}

// The image store keeps pixels as they were given, colour above alpha included, and the compositor runs its tiles
// through the kernels: any pixel bytes compose in every mode without touching pixels past the row (and, under the
// sanitizers, without undefined arithmetic).
TEST(BlendRunRowTest, KernelsTakePixelsThatAreNotPremultiplied) {
    cSwitchGuard guard;
    std::mt19937 random(41);
    const int32_t width = 64, height = 16;
    cTile tile{width, height, std::vector<cRGBAPixel>(width * height), {}};
    // Random bytes, with low alphas under high colour bytes well represented.
    auto pixel = [&random]() {
        const int32_t pick = random() % 3;
        const uint8_t a = uint8_t(pick == 0 ? 0 : pick == 1 ? 1 + random() % 8 : random());
        return cRGBAPixel{uint8_t(random()), uint8_t(random()), uint8_t(random()), a};
    };
    for (size_t i = 0; i < tile.pixels.size(); ++i)
        tile.pixels[i] = i > 0 && random() % 3 == 0 ? tile.pixels[i - 1] : pixel();
    // Straight colour 313, 101, 410: its lightest and darkest channels add up to 511, where the HSL saturation divides
    // by zero.
    tile.pixels[5] = {192, 62, 251, 156};
    tile.pixels[6] = {0, 0, 9, 1};
    for (int32_t y = 0; y < height; ++y)
        EncodeRLEBlock32(tile.pixels.data() + y * width, width, tile.coded);
    const cRGBAPixel guardPixel{7, 7, 7, 7};
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (int32_t mode = 0; mode <= 29; ++mode) {
            for (int32_t opacity : {77, 255}) {
                std::vector<cRGBAPixel> frame(size_t(width * height) + 1, guardPixel);
                for (size_t i = 0; i + 1 < frame.size(); ++i)
                    frame[i] = pixel();
                const uint8_t* at = tile.coded.data();
                for (int32_t y = 0; y < height; ++y)
                    at = GetBlendingModeRunKernel(mode)(frame.data() + y * width, at, width, opacity);
                EXPECT_EQ(at, tile.coded.data() + tile.coded.size()) << "mode " << mode;
                EXPECT_EQ(frame.back(), guardPixel) << "mode " << mode;
            }
        }
    }
}

} // namespace
