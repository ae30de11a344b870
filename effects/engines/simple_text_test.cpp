// The simple text engine: its edge cases, the box against a per-pixel double-precision composition, and where the
// glyphs land (baseline and left margin) with a real installed font.
#include "effects/engines/simple_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"

namespace {

using nWindowingSystem::cVectorialFontInfo;

const cVectorialFontInfo kTextFont(cWString(u"DejaVu Sans"), 0, 0);

struct cTextRun {
    double size = 40.0;
    double x = 100.0;
    double y = 80.0;
    cRGBAPixel text{0, 0, 0, 255};
    cRGBAPixel background{255, 255, 255, 255};
    double aspect = 1.0;
    bool fixed = false;
};

void TextDraw(cRGBABlock& image, const char16_t* text, const cTextRun& run) {
    const cWString s(text);
    const double position[2] = {run.x, run.y};
    nRender8::RenderSimpleText(&image, &s, &kTextFont, run.size, position, &run.text, &run.background, run.aspect,
                               run.fixed);
}

double TextAdvance(nWindowingSystem::cVectorialFont& font, int32_t character) {
    double ox = 0, oy = 0, ax = 0, ay = 0, w = 0, h = 0;
    font.GetCharMetrics(character, 1.0, ox, oy, ax, ay, w, h);
    return ax;
}

TEST(SimpleTextEngine, EdgeCases) {
    std::unique_ptr<nWindowingSystem::cTTFont> font(kTextFont.CreateFont());
    ASSERT_NE(font, nullptr);
    font->SetTextTransform(40.0, 0.0, 0.0, 1.0, 1.0);
    // An empty text draws only the box, 0.2 x size wide: columns 96 .. 103 around the anchor at 100.
    {
        cRGBABlock image(200, 120);
        cTextRun run;
        TextDraw(image, u"", run);
        for (int32_t x = 90; x < 110; ++x)
            EXPECT_EQ(image.At(x, 70), (x >= 96 && x < 104 ? run.background : cRGBAPixel{})) << x;
        const nRender8::cSimpleText engine(&image, cWString(u""), kTextFont, 40.0, 100.0, 80.0, run.text,
                                           run.background, 1.0, false);
        EXPECT_DOUBLE_EQ(engine.Width(), 8.0);
        EXPECT_DOUBLE_EQ(engine.Height(), engine.Ascent() + engine.Descent() + 8.0);
        EXPECT_GT(engine.Ascent(), 20.0);
    }
    // Fixed digits: time codes of the same length give the same box, and the box is the length times the widest
    // advance of the digits and the colon; without fixed digits the narrow colons make it narrower.
    {
        cTextRun run;
        run.fixed = true;
        run.text = cRGBAPixel{}; // the box alone
        cRGBABlock a(200, 120), b(200, 120);
        TextDraw(a, u"12:34:56:07", run);
        TextDraw(b, u"00:11:88:99", run);
        EXPECT_EQ(std::memcmp(a.Pixels(), b.Pixels(), 200 * 120 * 4), 0);
        double widest = 0;
        for (char16_t c : std::u16string(u":0123456789"))
            widest = std::max(widest, TextAdvance(*font, c));
        const nRender8::cSimpleText fixed(&a, cWString(u"12:34:56:07"), kTextFont, 40.0, 100.0, 80.0, run.text,
                                          run.background, 1.0, true);
        EXPECT_NEAR(fixed.Width(), 11 * widest + 8.0, 1e-9);
        const nRender8::cSimpleText loose(&a, cWString(u"12:34:56:07"), kTextFont, 40.0, 100.0, 80.0, run.text,
                                          run.background, 1.0, false);
        EXPECT_LT(loose.Width(), fixed.Width() - 1.0);
    }
    // Kerning applies between characters and never after the last one.
    {
        cRGBABlock image(10, 10);
        const cRGBAPixel c{};
        const nRender8::cSimpleText one(&image, cWString(u"A"), kTextFont, 40.0, 0, 0, c, c, 1.0, false);
        const nRender8::cSimpleText two(&image, cWString(u"AV"), kTextFont, 40.0, 0, 0, c, c, 1.0, false);
        double kx = 0, ky = 0;
        font->GetCharKerning(u'A', u'V', 1.0, kx, ky);
        EXPECT_NEAR(one.Width(), TextAdvance(*font, u'A') + 8.0, 1e-9);
        EXPECT_NEAR(two.Width(), TextAdvance(*font, u'A') - kx + TextAdvance(*font, u'V') + 8.0, 1e-9);
    }
    // Pixel aspect 2 halves every vertical measure, the glyphs' heights too.
    {
        cRGBABlock image(200, 120);
        const cRGBAPixel c{};
        const nRender8::cSimpleText square(&image, cWString(u"H"), kTextFont, 40.0, 0, 0, c, c, 1.0, false);
        const nRender8::cSimpleText wide(&image, cWString(u"H"), kTextFont, 40.0, 0, 0, c, c, 2.0, false);
        EXPECT_NEAR(wide.Ascent(), square.Ascent() / 2, 1e-9);
        EXPECT_NEAR(wide.Descent(), square.Descent() / 2, 1e-9);
        EXPECT_NEAR(wide.Width(), square.Width(), 1e-9);
        auto inkRows = [&](double aspect) {
            cRGBABlock drawn(200, 120);
            cTextRun run;
            run.aspect = aspect;
            run.background = cRGBAPixel{};
            TextDraw(drawn, u"H", run);
            int32_t rows = 0;
            for (int32_t y = 0; y < 120; ++y) {
                bool ink = false;
                for (int32_t x = 0; x < 200; ++x)
                    ink = ink || drawn.At(x, y).a > 127;
                rows += ink;
            }
            return rows;
        };
        const int32_t full = inkRows(1.0);
        EXPECT_GT(full, 20);
        EXPECT_NEAR(inkRows(2.0), full / 2.0, 1.0);
    }
}

TEST(SimpleTextEngine, BoxMatchesReference) {
    const cRGBAPixel backgrounds[] = {{30, 60, 90, 255}, {40, 20, 100, 128}, {0, 0, 0, 0}};
    uint32_t seed = 5;
    for (const cRGBAPixel& bg : backgrounds) {
        cRGBABlock image(200, 120), before(200, 120);
        nEngineTest::FillRandom(image, seed++);
        cRGBABlock::CopyPixelsTo(&image, &before);
        cTextRun run;
        run.background = bg;
        run.text = cRGBAPixel{};
        run.x = 100.0;
        run.y = 90.0;
        TextDraw(image, u"Box", run);
        const nRender8::cSimpleText engine(&image, cWString(u"Box"), kTextFont, 40.0, 100.0, 90.0, run.text, bg, 1.0,
                                           false);
        const double left = 100.0 - engine.Width() / 2, right = 100.0 + engine.Width() / 2;
        const double top = 90.0 - engine.Height();
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                const bool inside =
                    x >= std::ceil(left) && x + 1 <= std::floor(right) && y >= std::ceil(top) && y + 1 <= 90;
                // The row just under the box may take the scan converter's sub-row on the edge itself.
                const bool outside =
                    x + 1 <= std::floor(left) || x >= std::ceil(right) || y + 1 <= std::floor(top) || y >= 91;
                const cRGBAPixel p = before.At(x, y);
                cRGBAPixel expected = p;
                if (inside) {
                    auto c = [&](uint8_t s, uint8_t d) {
                        return uint8_t(std::min(255.0, s + std::floor(d * (255.0 - bg.a) / 255.0 + 0.5)));
                    };
                    expected = cRGBAPixel{c(bg.b, p.b), c(bg.g, p.g), c(bg.r, p.r), c(bg.a, p.a)};
                } else if (!outside) {
                    continue; // the box's soft edge
                }
                ASSERT_EQ(nEngineTest::Describe(image.At(x, y)), nEngineTest::Describe(expected)) << x << ", " << y;
            }
    }
}

TEST(SimpleTextEngine, GlyphsSitOnTheBaseline) {
    // "00" in opaque black on a clear box: the ink's lowest row is the baseline's row (the origin's y), its leftmost
    // column just after the margin of 0.1 x size inside the box.
    cRGBABlock image(200, 120);
    cTextRun run;
    run.background = cRGBAPixel{};
    TextDraw(image, u"00", run);
    const nRender8::cSimpleText engine(&image, cWString(u"00"), kTextFont, 40.0, 100.0, 80.0, run.text, run.background,
                                       1.0, false);
    nRender8::cSimpleText placed(&image, cWString(u"00"), kTextFont, 40.0, 100.0, 80.0, run.text, run.background, 1.0,
                                 false);
    placed.PlaceOrigin();
    int32_t lowest = -1, leftmost = 1000, rightmost = -1;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (image.At(x, y).a > 127) {
                lowest = std::max(lowest, y);
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    ASSERT_GE(lowest, 0) << "no ink";
    EXPECT_NEAR(lowest + 0.5, placed.OriginY(), 1.5);
    EXPECT_GE(leftmost, int32_t(placed.OriginX()));
    EXPECT_LE(leftmost, int32_t(placed.OriginX()) + 6);
    // Both glyphs are drawn: the ink spans about two advances.
    EXPECT_GT(rightmost - leftmost, int32_t(engine.Width() - 8.0) - 8);
}

} // namespace
