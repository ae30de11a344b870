/*
 * Compares the compositing operations with reference formulas written here and with worked pixel
 * values. Operations that have a vector path run with the processor switch off and on, over
 * lengths that give the vector code lead pixels, whole groups of four, or both. The references do
 * not saturate, so they are fed premultiplied pixels, mostly from RandomPremultiplied and
 * GroupedTops. The random generators have fixed seeds, so a failing run can be repeated.
 */
#include "image/compositing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system_info.h"
#include "image/blend_span.h"
#include "image/internal/pixel_test_support.h"

namespace {

using tPixels = std::vector<cRGBAPixel>;

int32_t RefMul255(int32_t x, int32_t y) {
    // Adding 127 before the division rounds to nearest; 255 is odd, so there are no ties to
    // settle. For example 200 x 251 = 50200 gives 50327 / 255 = 197. Valid for non-negative
    // factors only.
    return (x * y + 127) / 255; // x * y / 255 rounded, the value mul255 gives
}

// Reference exact over, written independently of the library.
cRGBAPixel RefOver(cRGBAPixel s, cRGBAPixel d) {
    // The casts below would wrap a sum above 255 where the library saturates. A premultiplied
    // source prevents that: its bytes are at most s.a, and the added part is at most 255 - s.a.
    int32_t k = 255 - s.a;
    return {uint8_t(s.b + RefMul255(d.b, k)), uint8_t(s.g + RefMul255(d.g, k)), uint8_t(s.r + RefMul255(d.r, k)),
            uint8_t(s.a + RefMul255(d.a, k))};
}

// Reference fast over: a transparent top keeps the bottom.
cRGBAPixel RefFastOver(cRGBAPixel t, cRGBAPixel b) {
    if (t.a == 0)
        return b;
    // Dividing a non-negative product by 256 equals the library's shift by 8. With alpha 0 and a
    // bottom byte of 255 it would give 254, hence the early return above.
    int32_t k = 255 - t.a;
    return {uint8_t(t.b + b.b * k / 256), uint8_t(t.g + b.g * k / 256), uint8_t(t.r + b.r * k / 256),
            uint8_t(t.a + b.a * k / 256)};
}

// Top runs built from groups of four of one kind (all transparent, all opaque, mixed), so that the vector paths
// meet every kind of group whatever the lead-in length.
tPixels GroupedTops(std::mt19937& random, int32_t count) {
    tPixels pixels = RandomPremultiplied(random, count);
    // The start is count & 3, the lead length of the vector paths, so the groups made here are
    // exactly the groups those paths load. With any other start a vector group would straddle two
    // kinds and the shortcuts for uniform groups would seldom run.
    for (int32_t start = count & 3; start < count; start += 4) {
        // Kind 0 makes a transparent group, 1 an opaque one, and 2 fails the loop condition at
        // once and leaves the random pixels. Raising only the alpha to 255 keeps a pixel
        // premultiplied, since no colour byte can exceed it.
        int32_t kind = random() % 3;
        for (int32_t i = start; i < start + 4 && kind < 2; ++i) {
            if (kind == 0)
                pixels[i] = {0, 0, 0, 0};
            else
                pixels[i].a = 255;
        }
    }
    return pixels;
}

// Runs an operation with the processor switch off and on and expects the same bytes from both.
void ExpectPlainEqualsVector(const std::function<tPixels()>& run, const std::string& what) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    tPixels plain = run();
    nOS::SetUseSSE(true);
    tPixels vector = run();
    // Checked before the loop, which indexes both results by the size of the first.
    ASSERT_EQ(plain.size(), vector.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(plain[i], vector[i]) << what << " pixel " << i << " plain " << PixelText(plain[i]) << " vector "
                                       << PixelText(vector[i]);
}

} // namespace

// Works through clamping and the early exits with values that can be followed by hand. Half red
// over white leaves a factor of 127, so blue and green become 127 and red 128 + 127 = 255. At
// opacity 128 the source shrinks to {0, 0, 64, 64}, the factor rises to 191, and the result is
// {191, 191, 255, 255}.
TEST(ComposePixelOverWithOpacity, OpacityIsClampedAndShortcutsHold) {
    const cRGBAPixel white{255, 255, 255, 255};
    const cRGBAPixel halfRed{0, 0, 128, 128};
    struct tCase {
        const char* name;
        cRGBAPixel source;
        cRGBAPixel destination;
        int32_t opacity;
        cRGBAPixel expected;
    };
    const tCase cases[] = {
        {"full 255", halfRed, white, 255, {127, 127, 255, 255}},
        {"256 is full, not 0", halfRed, white, 256, {127, 127, 255, 255}},
        {"far above is full", halfRed, white, 100000, {127, 127, 255, 255}},
        {"half scales the source first", halfRed, white, 128, {191, 191, 255, 255}},
        {"opacity 0 keeps destination", halfRed, white, 0, white},
        {"negative keeps destination", halfRed, white, -7, white},
        {"source 0 keeps destination", {0, 0, 0, 0}, {10, 20, 30, 40}, 200, {10, 20, 30, 40}},
        {"over transparent gives scaled source", {40, 60, 80, 100}, {0, 0, 0, 0}, 255, {40, 60, 80, 100}},
    };
    for (const tCase& c : cases) {
        // Filled with a value that no case expects, so a call that fails to store its result is
        // noticed.
        cRGBAPixel result{1, 2, 3, 4};
        cRGBAPixel returned = ComposePixelOverWithOpacity(&result, c.source, c.destination, c.opacity);
        EXPECT_EQ(returned, c.expected) << c.name << ": " << PixelText(returned);
        EXPECT_EQ(result, returned) << c.name;
    }
    // A null result pointer is allowed; the pixel then comes back through the return value alone.
    EXPECT_EQ(ComposePixelOverWithOpacity(nullptr, halfRed, white, 256), (cRGBAPixel{127, 127, 255, 255}));
}

// Opacity 256 is clamped to 255, and scaling a byte by 255 / 255 leaves it as it is, so the
// function must reduce to the plain exact over.
TEST(ComposePixelOverWithOpacity, FullOpacityIsExactOverOnRandomPixels) {
    std::mt19937 random(11);
    tPixels s = RandomPremultiplied(random, 500);
    tPixels d = RandomPremultiplied(random, 500);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(ComposePixelOverWithOpacity(nullptr, s[i], d[i], 256), RefOver(s[i], d[i]))
            << PixelText(s[i]) << " over " << PixelText(d[i]);
}

TEST(ComposeSpansOver, ExactOverOnBothPathsAndPlainForm) {
    cSwitchGuard guard;
    std::mt19937 random(5);
    // Lengths 1 and 3 consist of lead pixels alone, 4 and 64 of groups alone, and 7 and 131 of
    // three lead pixels followed by groups.
    for (int32_t count : {1, 3, 4, 7, 64, 131}) {
        tPixels top = GroupedTops(random, count);
        tPixels bottom = RandomPremultiplied(random, count);
        for (bool sse : {false, true}) {
            nOS::SetUseSSE(sse);
            tPixels out(count, cRGBAPixel{9, 9, 9, 9});
            ComposeSpansOver(out.data(), top.data(), bottom.data(), count);
            tPixels plainForm(count);
            // This form ignores the switch, so it has to match in both rounds. Its output is the
            // third parameter, whereas ComposeSpansOver takes the output first.
            ComposeSpansOverPlain(top.data(), bottom.data(), plainForm.data(), count);
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], RefOver(top[i], bottom[i])) << "sse " << sse << " count " << count << " i " << i;
                ASSERT_EQ(plainForm[i], out[i]) << "count " << count << " i " << i;
            }
        }
    }
}

TEST(ComposeSpansOver, OutputMayBeAnInput) {
    cSwitchGuard guard;
    std::mt19937 random(6);
    // 23 pixels make three lead pixels and five groups, so writing over an input is tried in both
    // parts of the vector path.
    const int32_t count = 23;
    tPixels top = GroupedTops(random, count);
    tPixels bottom = RandomPremultiplied(random, count);
    tPixels expected(count);
    for (int32_t i = 0; i < count; ++i)
        expected[i] = RefOver(top[i], bottom[i]);
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        tPixels onBottom = bottom;
        // The exact form writes over its bottom run and the fast form below over its top run.
        // Either way a pixel or group must be read in full before it is stored.
        ComposeSpansOver(onBottom.data(), top.data(), onBottom.data(), count);
        EXPECT_EQ(onBottom, expected) << "sse " << sse;
        tPixels onTop = top;
        ComposeSpansOverFast(bottom.data(), onTop.data(), onTop.data(), count);
        tPixels fast(count);
        ComposeSpansOverFast(bottom.data(), top.data(), fast.data(), count);
        EXPECT_EQ(onTop, fast) << "sse " << sse;
    }
}

// Checks the two-input and in-place fast forms against one reference. They test transparency
// differently, one by alpha and one by the whole pixel, but agree here because a premultiplied
// pixel of alpha 0 is all zeros.
TEST(ComposeSpansOverFast, FormulaWithTransparentTopKeepingBottom) {
    cSwitchGuard guard;
    std::mt19937 random(7);
    // 2 stays within the lead pixels, 4 and 64 have no lead, and 9 is one lead pixel followed by
    // two groups.
    for (int32_t count : {2, 4, 9, 64}) {
        tPixels top = GroupedTops(random, count);
        tPixels bottom = RandomPremultiplied(random, count);
        for (bool sse : {false, true}) {
            nOS::SetUseSSE(sse);
            tPixels out(count);
            ComposeSpansOverFast(bottom.data(), top.data(), out.data(), count);
            tPixels inPlace = bottom;
            ComposeSpanOverFast(top.data(), inPlace.data(), count);
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], RefFastOver(top[i], bottom[i])) << "sse " << sse << " i " << i;
                ASSERT_EQ(inPlace[i], out[i]) << "sse " << sse << " i " << i;
            }
        }
    }
}

// The screen must not darken where the top is transparent, also inside a group of four mixing transparent and
// covered pixels.
TEST(ComposeSpanOverFast, TransparentTopLeavesDestinationInMixedGroups) {
    cSwitchGuard guard;
    // Four pixels leave no lead, so with the switch on they form one vector group that is neither
    // all transparent nor all opaque. It must therefore go through the masked blend. Without the
    // mask the first screen byte of 200 would drop to 51000 >> 8 = 199.
    const tPixels top = {{0, 0, 0, 0}, {50, 60, 70, 128}, {0, 0, 0, 0}, {1, 2, 3, 255}};
    const tPixels screen = {{200, 150, 100, 255}, {200, 150, 100, 255}, {99, 98, 97, 255}, {5, 5, 5, 255}};
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        tPixels inPlace = screen;
        ComposeSpanOverFast(top.data(), inPlace.data(), 4);
        tPixels out(4);
        ComposeSpansOverFast(screen.data(), top.data(), out.data(), 4);
        for (const tPixels* result : {&inPlace, &out}) {
            EXPECT_EQ((*result)[0], screen[0]) << "sse " << sse;
            EXPECT_EQ((*result)[2], screen[2]) << "sse " << sse;
            EXPECT_EQ((*result)[3], top[3]) << "sse " << sse;
            EXPECT_EQ((*result)[1], RefFastOver(top[1], screen[1])) << "sse " << sse;
        }
    }
}

TEST(CompositingVectorTwins, SameBytesAsPlainOnRandomSpans) {
    std::mt19937 random(2024);
    for (int32_t round = 0; round < 40; ++round) {
        // The first twenty rounds use the lengths 0 to 19, which pairs each remainder by four with
        // zero to four groups and includes the empty run. Later rounds use 32 to 231 pixels.
        int32_t count = round < 20 ? round : 32 + int32_t(random() % 200);
        tPixels top = GroupedTops(random, count);
        tPixels bottom = RandomPremultiplied(random, count);
        // The modulus 257 makes both end weights, 0 and 256, possible.
        int32_t weight = int32_t(random() % 257);
        std::string label = "count " + std::to_string(count);
        ExpectPlainEqualsVector(
            [&] {
                tPixels out(count);
                ComposeSpansOver(out.data(), top.data(), bottom.data(), count);
                return out;
            },
            "ComposeSpansOver " + label);
        ExpectPlainEqualsVector(
            [&] {
                tPixels out(count);
                ComposeSpansOverFast(bottom.data(), top.data(), out.data(), count);
                return out;
            },
            "ComposeSpansOverFast " + label);
        ExpectPlainEqualsVector(
            [&] {
                // The in-place form gets a copy of the bottom run, so the plain and the vector
                // pass start from the same destination.
                tPixels out = bottom;
                ComposeSpanOverFast(top.data(), out.data(), count);
                return out;
            },
            "ComposeSpanOverFast " + label);
        ExpectPlainEqualsVector(
            [&] {
                tPixels out(count);
                MixSpans(top.data(), bottom.data(), out.data(), count, weight);
                return out;
            },
            "MixSpans weight " + std::to_string(weight) + " " + label);
    }
}

// Weight 256 must return the first run and weight 0 the second, byte for byte. 1000 and -5 have to
// behave like those ends, since the weight is clamped before either path is chosen.
TEST(MixSpans, WeightsAtTheEndsAndBeyond) {
    cSwitchGuard guard;
    std::mt19937 random(8);
    const int32_t count = 13;
    tPixels first = RandomPremultiplied(random, count);
    tPixels second = RandomPremultiplied(random, count);
    tPixels half(count);
    for (int32_t i = 0; i < count; ++i)
        half[i] = {uint8_t((first[i].b + second[i].b) >> 1), uint8_t((first[i].g + second[i].g) >> 1),
                   uint8_t((first[i].r + second[i].r) >> 1), uint8_t((first[i].a + second[i].a) >> 1)};
    struct tCase {
        int32_t weight;
        const tPixels* expected;
    };
    const tCase cases[] = {{256, &first}, {0, &second}, {128, &half}, {1000, &first}, {-5, &second}};
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const tCase& c : cases) {
            tPixels out(count);
            MixSpans(first.data(), second.data(), out.data(), count, c.weight);
            EXPECT_EQ(out, *c.expected) << "weight " << c.weight << " sse " << sse;
        }
    }
}

TEST(ScaleByOpacity, ScalesEveryRow) {
    const uint32_t value = 0xC8643200; // A 200, R 100, G 50, B 0
    struct tCase {
        int32_t factor;
        cRGBAPixel expected;
    };
    const tCase cases[] = {{128, {0, 25, 50, 100}}, {256, {0, 50, 100, 200}}, {0, {0, 0, 0, 0}}};
    for (const tCase& c : cases) {
        // Scaling works in place, so each factor gets a new block; reusing one would scale pixels
        // that were already scaled.
        cRGBABlock image = cRGBABlock::ConstructFilled(5, 3, &value);
        image.ScaleByOpacity(c.factor);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(image.At(x, y), c.expected) << "factor " << c.factor << " at " << x << "," << y;
    }
    // There is no pixel to compare here; the call just has to return without touching a row.
    cRGBABlock empty(0, 0);
    empty.ScaleByOpacity(128);
}

TEST(FillColorThroughWeights, ColourSeenThroughTransparentParts) {
    const cRGBAPixel blue{255, 0, 0, 255};
    const cRGBAPixel grey{100, 100, 100, 255};
    struct tCase {
        const char* name;
        cRGBAPixel colour;
        cRGBAPixel pixel;
        cRGBAPixel expected;
    };
    // The order of the cases matters. The table survives between calls on a thread, so going from
    // blue to grey and back to blue forces a rebuild each time, and a stale table would show the
    // previous colour. In the half covered case, entry 128 adds 127 to blue and to alpha, giving
    // {127, 0, 100, 255}. In the last one, 200 + 245 = 445 must stop at 255 and not carry into
    // green.
    const tCase cases[] = {
        {"opaque pixel unchanged", blue, {1, 2, 3, 255}, {1, 2, 3, 255}},
        {"transparent gives the colour", blue, {0, 0, 0, 0}, blue},
        {"half covered", blue, {0, 0, 100, 128}, {127, 0, 100, 255}},
        {"table rebuilt for a new colour", grey, {0, 0, 0, 0}, grey},
        {"and again for the first", blue, {0, 0, 0, 0}, blue},
        {"colour 0 leaves the pixel", {0, 0, 0, 0}, {7, 8, 9, 100}, {7, 8, 9, 100}},
        {"translucent colour", {0, 0, 100, 100}, {0, 0, 0, 0}, {0, 0, 100, 100}},
        {"colour above alpha saturates, no carry", blue, {200, 0, 0, 10}, {255, 0, 0, 255}},
    };
    for (const tCase& c : cases) {
        cRGBAPixel out{};
        FillColorThroughWeights(c.colour, &c.pixel, &out, 1, 1, 0, 0);
        EXPECT_EQ(out, c.expected) << c.name << ": " << PixelText(out);
    }
}

TEST(FillColorThroughWeights, RowStepsSeparateAndInPlace) {
    const cRGBAPixel colour{0, 200, 0, 255};
    const cRGBAPixel sentinel{1, 1, 1, 1};
    // Two rows of two pixels; the source has one extra pixel per row, the destination two.
    tPixels source = {{0, 0, 0, 0}, {0, 0, 0, 0}, sentinel, {0, 0, 0, 0}, {0, 0, 0, 0}, sentinel};
    tPixels destination(8, sentinel);
    FillColorThroughWeights(colour, source.data(), destination.data(), 2, 2, 1, 2);
    EXPECT_EQ(destination, (tPixels{colour, colour, sentinel, sentinel, colour, colour, sentinel, sentinel}));
    // In place both buffers step by width plus the source extra; the destination extra does not count.
    tPixels image = source;
    // The extra of 5 is there to be ignored. If it counted, the second row would be written from
    // index 7, beyond the six pixels of the image.
    FillColorThroughWeights(colour, image.data(), image.data(), 2, 2, 1, 5);
    EXPECT_EQ(image, (tPixels{colour, colour, sentinel, colour, colour, sentinel}));
}

// Callers on several threads with different colours each get their own colour behind their pixels.
TEST(FillColorThroughWeights, ThreadsWithDifferentColoursDoNotMix) {
    std::vector<std::thread> threads;
    // One counter per thread, in a vector that never changes size, so the threads write to
    // separate elements and need no lock.
    std::vector<int32_t> wrong(4, 0);
    for (int32_t t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([t, &wrong] {
            const cRGBAPixel colour{uint8_t(40 * t + 10), 0, 0, 255};
            // Over transparent pixels the output is the colour itself, so any pixel that differs
            // comes from a wrong table. The four blue values are 10, 50, 90 and 130.
            tPixels pixels(64, cRGBAPixel{0, 0, 0, 0});
            tPixels out(64);
            for (int32_t round = 0; round < 300; ++round) {
                FillColorThroughWeights(colour, pixels.data(), out.data(), 64, 1, 0, 0);
                wrong[t] += int32_t(std::count_if(out.begin(), out.end(), [&](cRGBAPixel p) { return p != colour; }));
            }
        });
    }
    // The counters may be read only after all threads have been joined.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(FlattenOntoOpaqueColor, ThresholdCopyAndMix) {
    const cRGBAPixel colour{200, 100, 50, 7}; // its alpha does not count
    struct tCase {
        const char* name;
        cRGBAPixel pixel;
        cRGBAPixel expected;
    };
    // The cases sit on both sides of the threshold: alpha 3 yields 0, while alpha 4 yields an
    // opaque mix of {201, 98, 49, 255}. In the half case the factor is 127, so the colour adds
    // 100, 50 and 25. Its alpha of 7 must not appear in any result.
    const tCase cases[] = {
        {"transparent gives 0", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"alpha 3 gives 0, not the colour", {3, 3, 3, 3}, {0, 0, 0, 0}},
        {"alpha 4 mixes to opaque",
         {4, 0, 0, 4},
         {uint8_t(4 + RefMul255(200, 251)), uint8_t(RefMul255(100, 251)), uint8_t(RefMul255(50, 251)), 255}},
        {"half", {0, 128, 0, 128}, {100, 128 + 50, 25, 255}},
        {"opaque copied", {9, 8, 7, 255}, {9, 8, 7, 255}},
    };
    for (const tCase& c : cases) {
        cRGBAPixel out{5, 5, 5, 5};
        FlattenOntoOpaqueColor(colour, &c.pixel, &out, 1, 1, 0, 0);
        EXPECT_EQ(out, c.expected) << c.name << ": " << PixelText(out);
    }
    // Row extras per buffer.
    const cRGBAPixel s{1, 1, 1, 1};
    // One pixel per row: the source steps by 2, so it reads indexes 0 and 2, and the destination
    // steps by 3, so it writes 0 and 3. The filler between them has to stay, and the transparent
    // second row must overwrite its own.
    tPixels source = {{9, 8, 7, 255}, s, {0, 0, 0, 0}, s};
    tPixels destination(4, s);
    FlattenOntoOpaqueColor(colour, source.data(), destination.data(), 1, 2, 1, 2);
    EXPECT_EQ(destination, (tPixels{{9, 8, 7, 255}, s, s, {0, 0, 0, 0}}));
}

TEST(ComposeRectOver, ColorKernelOnEachRowWithExtras) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    const cRGBAPixel gap{3, 3, 3, 3};
    const cRGBAPixel red{0, 0, 255, 255};
    const cRGBAPixel back{0, 100, 0, 255};
    // Destination rows of 2 + 1 extra, source rows of 2 + 2 extra.
    tPixels destination = {back, back, gap, back, back, gap};
    tPixels source = {red, {0, 0, 0, 0}, gap, gap, {0, 0, 0, 0}, red, gap, gap};
    // The extras come destination first, then source, unlike in the fill and flatten functions.
    // Swapping 1 and 2 here would move the second row in both buffers and fail the comparison.
    ComposeRectOver(destination.data(), source.data(), 2, 2, 256, 1, 2);
    EXPECT_EQ(destination, (tPixels{red, back, gap, back, red, gap}));
    // Below full opacity the result is the Color kernel's.
    tPixels half = {back};
    ComposeRectOver(half.data(), &red, 1, 1, 128, 0, 0);
    tPixels expected = {back};
    // Calling the kernel directly checks which kernel is used and that the opacity reaches it,
    // without fixing its arithmetic here. The last expectation rules out that both calls simply
    // left the pixel unchanged.
    BlendSpanColor(&red, expected.data(), 1, 128);
    EXPECT_EQ(half, expected);
    EXPECT_NE(half[0], back);
}

TEST(PaintColorThroughMask, CoverageFromMaskAndOpacity) {
    const cRGBAPixel colour{40, 80, 120, 200};
    const cRGBAPixel opaqueColour{40, 80, 120, 255};
    const cRGBAPixel white{255, 255, 255, 255};
    // Does by the reference formula what the function does to the colour before composing, with g
    // as the combined coverage.
    auto scaled = [](cRGBAPixel c, int32_t g) {
        return cRGBAPixel{uint8_t(RefMul255(c.b, g)), uint8_t(RefMul255(c.g, g)), uint8_t(RefMul255(c.r, g)),
                          uint8_t(RefMul255(c.a, g))};
    };
    struct tCase {
        const char* name;
        cRGBAPixel colour;
        cRGBAPixel destination;
        uint8_t mask;
        int32_t opacity;
        cRGBAPixel expected;
    };
    // In the partial case mask 128 at opacity 255 gives coverage 128, and in the last case mask
    // 255 at opacity 100 gives 100. Both leave the scaled alpha below 255 over a white pixel, so
    // neither replacement shortcut applies and the real over is computed.
    const tCase cases[] = {
        {"full coverage on transparent writes the colour", colour, {0, 0, 0, 0}, 255, 255, colour},
        {"opacity above 255 is clamped", colour, {0, 0, 0, 0}, 255, 256, colour},
        {"mask 0 leaves the pixel", colour, white, 0, 255, white},
        {"opacity 0 leaves the pixel", colour, white, 200, 0, white},
        {"opaque colour replaces", opaqueColour, white, 255, 255, opaqueColour},
        {"partial coverage goes over", colour, white, 128, 255, RefOver(scaled(colour, 128), white)},
        {"coverage is mask times opacity", colour, white, 255, 100, RefOver(scaled(colour, 100), white)},
    };
    for (const tCase& c : cases) {
        cRGBAPixel pixel = c.destination;
        PaintColorThroughMask(&pixel, c.colour, &c.mask, 1, c.opacity, 1, 0, 0);
        EXPECT_EQ(pixel, c.expected) << c.name << ": " << PixelText(pixel);
    }
}

TEST(PaintColorThroughMask, FurtherRowsByPitch) {
    const cRGBAPixel colour{0, 0, 255, 255};
    const cRGBAPixel empty{0, 0, 0, 0};
    // Two rows of two pixels: destination pitch 3 pixels, mask pitch 4 bytes.
    tPixels destination(6, empty);
    // The nines lie between the mask rows and must not be read. Stepping the mask by its width of
    // 2 would take them as the second row and paint faint pixels.
    const uint8_t mask[] = {255, 0, 9, 9, 0, 255, 9, 9};
    PaintColorThroughMask(destination.data(), colour, mask, 2, 255, 2, 3, 4);
    EXPECT_EQ(destination, (tPixels{colour, empty, empty, empty, colour, empty}));
    // Pitch 0 means tightly packed rows.
    tPixels packed(4, empty);
    // The pattern differs from row to row, so a second row that started in the wrong place would
    // show.
    const uint8_t packedMask[] = {0, 255, 255, 0};
    PaintColorThroughMask(packed.data(), colour, packedMask, 2, 255, 2, 0, 0);
    EXPECT_EQ(packed, (tPixels{empty, colour, colour, empty}));
}

namespace {
// The hook is a plain function pointer and cannot carry captured state, so the recorder writes to
// a variable at namespace scope.
std::vector<std::vector<int32_t>> gDirtyRects;
void RecordDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    gDirtyRects.push_back({x0, y0, x1, y1});
}
} // namespace

TEST(AddMainDirtyRect, GoesThroughTheInstalledHook) {
    // The list is shared state, so it is emptied first to keep the test valid when it is run
    // repeatedly.
    gDirtyRects.clear();
    AddMainDirtyRect(0, 0, 5, 5); // no hook: nothing happens
    SetAddMainDirtyRectHook(RecordDirtyRect);
    AddMainDirtyRect(1, 2, 3, 4);
    // Null switches the call off again, so the rectangle after it must not be recorded, and no
    // later test in the process is left with the recorder installed.
    SetAddMainDirtyRectHook(nullptr);
    AddMainDirtyRect(7, 7, 8, 8);
    EXPECT_EQ(gDirtyRects, (std::vector<std::vector<int32_t>>{{1, 2, 3, 4}}));
}
