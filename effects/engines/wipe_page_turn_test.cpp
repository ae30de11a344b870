// The page-turn wipe: its spans against per-pixel formulas, and the curl's geometry: the back of the page is the
// page reflected across the fold (each back pixel shows the source point mirrored across a line x + y = constant),
// and the four corners are mirrors of one another.
#include "effects/engines/wipe_page_turn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// An opaque page whose pixels name their own position: blue x, green y, red 200.
void FillCodedPage(cRGBABlock& page) {
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            page.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), 200, 255};
}

TEST(WipePageTurn, NothingHappensWithoutACurl) {
    cRGBABlock page(40, 30);
    nEngineTest::FillRandom(page, 5);
    cRGBABlock before(1, 1);
    before.Assign(page);
    std::array<cRGBAPixel, 256> table{};
    table.fill(cRGBAPixel{10, 20, 30, 255});
    // Progress 0 (s = 0) and a progress small enough that s <= 1: s = (int)(65 x progress), 65 from
    // (int)(sqrt(2 x 40 x 40) x 7 / 6).
    for (double progress : {0.0, 0.01, 0.0307}) {
        EXPECT_EQ(nRender8::PageTurn(&page, &before, progress, 0, table.data()), 0) << progress;
        EXPECT_TRUE(nEngineTest::ImagesWithin(page, before, 0)) << progress;
    }
    EXPECT_EQ(nRender8::PageTurn(&page, &before, 0.031, 0, table.data()), 1); // s = 2
    EXPECT_EQ(nRender8::PageTurn(nullptr, &before, 0.5, 0, table.data()), 0);
}

TEST(WipePageTurn, TransparentBackShowsTheReflectedPageUnmixed) {
    std::array<cRGBAPixel, 256> table{};
    for (double progress : {0.2, 0.45, 0.7}) {
        SCOPED_TRACE(progress);
        cRGBABlock source(48, 36);
        FillCodedPage(source);
        cRGBABlock page(1, 1);
        page.Assign(source);
        ASSERT_EQ(nRender8::PageTurn(&page, &source, progress, 0, table.data()), 1);
        int back = 0, cleared = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 48; ++x) {
                const cRGBAPixel p = page.At(x, y);
                if (p == cRGBAPixel{}) {
                    ++cleared;
                    continue;
                }
                if (p == source.At(x, y))
                    continue;
                ASSERT_EQ(p.a, 255) << x << "," << y;
                if (p.r != 200)
                    continue; // the bend band, darkened: checked by its span below
                // Unmixed: a source pixel, taken from the point mirrored across the fold, so that x - y is kept
                // (within the truncations of the line ends).
                ++back;
                EXPECT_LE(std::abs((int(p.b) - int(p.g)) - (x - y)), 2) << x << "," << y;
                // The back is the flap of the corner folded over: it shows the page nearer the corner.
                EXPECT_LT(int(p.b) + int(p.g), x + y) << x << "," << y;
            }
        EXPECT_GT(back, 0);
        EXPECT_GT(cleared, 0);
        if (progress < 0.5) {
            EXPECT_EQ(page.At(47, 35), source.At(47, 35)); // the far corner stays until the curl reaches it
        }
    }
}

TEST(WipePageTurn, CornersMirrorTheTopLeftCurl) {
    std::array<cRGBAPixel, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = cRGBAPixel{uint8_t(i / 2), uint8_t(i), uint8_t(255 - i), uint8_t(128 + i / 2)};
    const int w = 41, h = 29;
    cRGBABlock source(w, h);
    nEngineTest::FillRandom(source, 12);
    cRGBABlock reference(1, 1);
    reference.Assign(source);
    ASSERT_EQ(nRender8::PageTurn(&reference, &source, 0.4, 0, table.data()), 1);
    for (int corner = 1; corner <= 3; ++corner) {
        const bool flipX = corner == 2 || corner == 3;
        const bool flipY = corner == 1 || corner == 2;
        auto at = [&](const cRGBABlock& image, int x, int y) {
            return image.At(flipX ? w - 1 - x : x, flipY ? h - 1 - y : y);
        };
        cRGBABlock mirrored(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mirrored.At(x, y) = at(source, x, y);
        cRGBABlock page(1, 1);
        page.Assign(mirrored);
        ASSERT_EQ(nRender8::PageTurn(&page, &mirrored, 0.4, corner, table.data()), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(at(page, x, y), reference.At(x, y)) << "corner " << corner << " at " << x << "," << y;
    }
}

TEST(WipePageTurn, SpansAgainstTheirFormulas) {
    struct {
        cRGBAPixel source, colour, destination;
        cRGBAPixel bend, back;
    } cases[] = {
        // Colour alpha 0: the bend shows the source; a transparent table colour leaves the source unmixed.
        {{10, 20, 30, 255}, {0, 0, 0, 0}, {1, 2, 3, 4}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        // Full colour alpha: the bend is black with the source's alpha; the back is the table colour.
        {{10, 20, 30, 255}, {90, 80, 70, 255}, {1, 2, 3, 4}, {0, 0, 0, 255}, {90, 80, 70, 255}},
        // Half-transparent source over the destination: pixel + destination x (255 - 128) / 255.
        {{50, 60, 70, 128}, {200, 100, 0, 255}, {100, 100, 100, 200}, {0, 0, 0, 128}, {149, 99, 49, 227}},
        // Partial colour alpha 100: colour x 155 / 255; back with f = 255 x 100 / 255 = 100.
        {{200, 150, 100, 255}, {0, 255, 50, 100}, {0, 0, 0, 0}, {121, 91, 60, 255}, {121, 191, 80, 255}},
        // A transparent source changes nothing behind it on the back, and bends to transparent.
        {{0, 0, 0, 0}, {9, 9, 9, 255}, {5, 6, 7, 8}, {0, 0, 0, 0}, {5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        cRGBAPixel bend = c.destination;
        nRender8::PageTurnBendSpan(&bend, c.source, cRGBAPixel{0, 0, 0, c.colour.a});
        EXPECT_EQ(bend, c.bend) << nEngineTest::Describe(c.source) << " " << nEngineTest::Describe(c.colour);
        cRGBAPixel back = c.destination;
        nRender8::PageTurnBackSpan(&back, c.source, c.colour);
        EXPECT_EQ(back, c.back) << nEngineTest::Describe(c.source) << " " << nEngineTest::Describe(c.colour);
    }
}

} // namespace
