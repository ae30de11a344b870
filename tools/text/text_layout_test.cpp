// The text tool's geometry and its coverage drawing, checked against the font file read straight with FreeType:
// advances, kerning and line height for the layout; the outline of a letter whose shape is a plain rectangle for the
// exact area each pixel's coverage must hold.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_BITMAP_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/custom_brush.h"
#include "image/mask_block.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/framework/connection.h"
#include "tools/text/text_font_settings.h"
#include "tools/text/text_tool.h"
#include "image/internal/freetype_face_test_support.h"

namespace {

constexpr char16_t kLayoutFamily[] = u"DejaVu Sans";
constexpr char kLayoutFamilyName[] = "DejaVu Sans";

using cFreeTypeFace = nFreeTypeTest::cFreeTypeFace;

cTextTool* NewLayoutTextTool(cToolKind*) {
    return static_cast<cTextTool*>(CreateTextTool());
}

class cTextLayoutTest : public nBrushTest::cBrushTest<cTextTool, NewLayoutTextTool> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        ASSERT_TRUE(mFace.Valid()) << "the test font is installed";
        const int32_t family = FindFontFamily(cWString(kLayoutFamily));
        ASSERT_GE(family, 0);
        SelectTextFont(family, mBrush);
        ASSERT_NE(mBrush->text.font, nullptr);
        cTextToolParams& p = mBrush->text;
        p.Size = 50;
        p.RotateOn = p.XScaleOn = p.SpaceOn = p.ItalicOn = p.TrackOn = 0;
        p.OpacityOn = 0;
        p.Vertical = 0;
        ResetTextFactors(mBrush);
        SetTextTransform(mBrush);
    }

    cTextToolParams& P() { return mBrush->text; }
    std::vector<int32_t> Glyphs(const std::u16string& text) {
        return mBrush->text.font->TextToGlyphs(cWString(text.c_str()));
    }
    uint16_t Cover(int32_t x, int32_t y) { return Context().coverage->Row(y)[x]; }

    cFreeTypeFace mFace{kLayoutFamilyName};
};

// The pen's final position and the text's length for settings that change the layout, against the steps FreeType
// gives: tracking scales the font's steps, spacing adds a tenth of the size per letter, the x scale widens both before
// the rotation turns them, the slant leaves the baseline alone.
TEST_F(cTextLayoutTest, ThePenEndsWhereTheFontsStepsAndTheSettingsPutIt) {
    struct cCase {
        const char* name;
        const char16_t* text;
        int32_t spaceOn;
        double space;
        int32_t trackOn;
        double track;
        int32_t xScaleOn;
        double xScale;
        int32_t rotateOn;
        double rotate;
        int32_t italicOn;
        double italic;
        // The end as multiples of the summed steps (sx) and of the spacing per letter (gx), in x and y.
        double sx, gx, sy, gy;
    };
    const cCase cases[] = {
        {"plain", u"Hello", 0, 0, 0, 100, 0, 100, 0, 0, 0, 0, 1, 0, 0, 0},
        {"kerned pair", u"AVATAR", 0, 0, 0, 100, 0, 100, 0, 0, 0, 0, 1, 0, 0, 0},
        {"spaced", u"Hello", 1, 10, 0, 100, 0, 100, 0, 0, 0, 0, 1, 1, 0, 0},
        {"tracked", u"Hello", 0, 0, 1, 150, 0, 100, 0, 0, 0, 0, 1.5, 0, 0, 0},
        {"tracked and spaced", u"AVATAR", 1, 20, 1, 50, 0, 100, 0, 0, 0, 0, 0.5, 1, 0, 0},
        {"wide", u"Hello", 1, 10, 0, 100, 1, 200, 0, 0, 0, 0, 2, 2, 0, 0},
        {"slanted", u"Hello", 0, 0, 0, 100, 0, 100, 0, 0, 1, 40, 1, 0, 0, 0},
        {"turned a quarter", u"Hello", 1, 10, 0, 100, 0, 100, 1, 90, 0, 0, 0, 0, -1, -1},
        {"wide and turned", u"Hello", 0, 0, 0, 100, 1, 200, 1, 90, 0, 0, 0, 0, -2, 0},
        {"turned a half", u"Hi", 0, 0, 0, 100, 0, 100, 1, 180, 0, 0, -1, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTextToolParams& p = P();
        p.SpaceOn = c.spaceOn, p.Space = c.space, p.TrackOn = c.trackOn, p.Track = c.track;
        p.XScaleOn = c.xScaleOn, p.XScale = c.xScale, p.RotateOn = c.rotateOn, p.Rotate = c.rotate;
        p.ItalicOn = c.italicOn, p.Italic = c.italic;
        ResetTextFactors(mBrush);
        SetTextTransform(mBrush);
        const std::u16string text(c.text);
        const std::vector<double> steps = mFace.Steps(text, p.Size);
        double sum = 0;
        for (double s : steps) {
            sum += s;
        }
        const double spacing = double(text.size()) * c.space * 0.01 * p.Size;
        const std::vector<int32_t> glyphs = Glyphs(text);
        ASSERT_EQ(glyphs.size(), text.size());
        double width = 0, height = 0, left = 0, top = 0, endX = 0, endY = 0;
        ASSERT_TRUE(MeasureTextGlyphs(mBrush, glyphs, width, height, left, top, endX, endY));
        EXPECT_NEAR(endX, c.sx * sum + c.gx * spacing, 1e-6);
        EXPECT_NEAR(endY, c.sy * sum + c.gy * spacing, 1e-6);
        // The length along the line counts the font's steps through the tracking and the transform, and the spacing
        // as plain tenths of the size.
        const double along = std::abs(c.sx) + std::abs(c.sy);
        EXPECT_NEAR(GetTextLength(mBrush, glyphs), along * sum + (c.spaceOn != 0 ? spacing : 0.0), 1e-6);
        // Letter by letter the advances add up to the same end, but the last letter moves the pen by the spacing only.
        double penX = 0, penY = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            double dx = 0, dy = 0;
            const double length =
                GetLetterAdvance(mBrush, glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, dx, dy);
            EXPECT_NEAR(length, std::hypot(dx, dy), 1e-9);
            penX += dx, penY += dy;
        }
        const double lastStep = steps.back() * (c.trackOn != 0 ? c.track * 0.01 : 1.0);
        EXPECT_NEAR(std::hypot(endX - penX, endY - penY), lastStep * (c.xScaleOn != 0 ? c.xScale * 0.01 : 1.0), 1e-6);
    }
}

// The box of a line holds the ink FreeType gives for it, padded by a few pixels at most, and its whole-pixel size
// covers the box.
TEST_F(cTextLayoutTest, TheMeasuredBoxHoldsTheInk) {
    const std::u16string text = u"Hxgly";
    std::vector<FT_Vector> points;
    bool onCurve = false;
    double inkLeft = 1e9, inkRight = -1e9, inkTop = 1e9, inkBottom = -1e9, pen = 0;
    const double scale = mFace.Scale(P().Size);
    const std::vector<double> steps = mFace.Steps(text, P().Size);
    for (size_t i = 0; i < text.size(); ++i) {
        ASSERT_TRUE(mFace.Outline(text[i], points, onCurve));
        for (const FT_Vector& v : points) {
            inkLeft = std::min(inkLeft, pen + double(v.x) * scale),
            inkRight = std::max(inkRight, pen + double(v.x) * scale);
            inkTop = std::min(inkTop, -double(v.y) * scale), inkBottom = std::max(inkBottom, -double(v.y) * scale);
        }
        pen += steps[i];
    }
    double width = 0, height = 0, left = 0, top = 0, endX = 0, endY = 0;
    ASSERT_TRUE(MeasureTextGlyphs(mBrush, Glyphs(text), width, height, left, top, endX, endY));
    EXPECT_LE(left, inkLeft);
    EXPECT_GE(left, inkLeft - 3);
    EXPECT_LE(top, inkTop);
    EXPECT_GE(top, inkTop - 3);
    EXPECT_GE(std::floor(left) + width, inkRight);
    EXPECT_LE(std::floor(left) + width, inkRight + 4);
    EXPECT_GE(std::floor(top) + height, inkBottom);
    EXPECT_LE(std::floor(top) + height, inkBottom + 4);
    EXPECT_EQ(width, std::ceil(width)) << "whole pixels";

    // An empty list measures nothing.
    EXPECT_FALSE(MeasureTextGlyphs(mBrush, {}, width, height, left, top, endX, endY));
    EXPECT_EQ(width + height + left + top + endX + endY, 0.0);
    // Code 0 is no letter.
    double x = 1, y = 1;
    GetGlyphCell(mBrush, 0, x, y);
    EXPECT_EQ(x + y, 0.0);
    EXPECT_EQ(GetLetterAdvance(mBrush, 0, 'H', x, y), 0.0);
}

// Vertical text steps down by the font's line, which is the size: the spacing, which the font's upward axis turns
// against the canvas's downward one, shortens the cell, and the advance's own spacing term cancels it again; the
// measure adds both, and the length counts whole sizes and the spacing.
TEST_F(cTextLayoutTest, VerticalTextStepsByTheLine) {
    cTextToolParams& p = P();
    p.Vertical = 1;
    p.SpaceOn = 1;
    p.Space = 10;
    SetTextTransform(mBrush);
    const std::vector<int32_t> glyphs = Glyphs(u"HIW");
    double dx = 0, dy = 0;
    EXPECT_NEAR(GetLetterAdvance(mBrush, glyphs[0], glyphs[1], dx, dy), p.Size, 1e-6);
    EXPECT_NEAR(dx, 0.0, 1e-9);
    EXPECT_NEAR(dy, p.Size, 1e-6) << "downwards";
    GetVerticalCell(mBrush, glyphs[0], dx, dy);
    EXPECT_NEAR(dy, p.Size * 0.9, 1e-6);
    double width = 0, height = 0, left = 0, top = 0, endX = 0, endY = 0;
    ASSERT_TRUE(MeasureTextGlyphs(mBrush, glyphs, width, height, left, top, endX, endY));
    EXPECT_NEAR(endY, p.Size * 0.9, 1e-6) << "the first letter's cell";
    // Three letters two steps of 0.8 sizes apart, each about a size tall.
    EXPECT_GT(height, 2 * 0.8 * p.Size + 0.7 * p.Size);
    EXPECT_LT(height, 2 * 0.8 * p.Size + 1.2 * p.Size);
    EXPECT_NEAR(GetTextLength(mBrush, glyphs), 3 * p.Size * 1.1, 1e-9);
    // The font's advances play no part: a narrow and a wide letter step alike.
    double narrow = 0, wide = 0;
    GetLetterAdvance(mBrush, glyphs[1], glyphs[2], dx, narrow);
    GetLetterAdvance(mBrush, glyphs[2], glyphs[0], dx, wide);
    EXPECT_EQ(narrow, wide);
}

// The size connection decides whether a sample draws at all: a factor of 0.01 or less draws nothing.
TEST_F(cTextLayoutTest, ASizeFactorOfAHundredthOrLessDrawsNothing) {
    P().ConSize->SetChannel(kConnectionPressure);
    EXPECT_FALSE(EvaluateTextConnections(mBrush, nBrushTest::Sample(10, 10, 0.005)));
    EXPECT_FALSE(EvaluateTextConnections(mBrush, nBrushTest::Sample(10, 10, 0.008)));
    EXPECT_TRUE(EvaluateTextConnections(mBrush, nBrushTest::Sample(10, 10, 0.5)));
    // The transform follows the factor: half the size, half the advance.
    double full = 0, half = 0, y = 0;
    const std::vector<int32_t> glyphs = Glyphs(u"HH");
    GetLetterAdvance(mBrush, glyphs[0], glyphs[1], half, y);
    ResetTextFactors(mBrush);
    SetTextTransform(mBrush);
    GetLetterAdvance(mBrush, glyphs[0], glyphs[1], full, y);
    EXPECT_NEAR(half, full * 0.5, full * 0.01);
}

// A letter drawn into the coverage: the lowercase l of the test font is a plain rectangle, so each pixel must hold the
// share of its area the rectangle covers; the letter O has ink on its ring and none in its hole or outside.
TEST_F(cTextLayoutTest, CoverageIsTheShareOfEachPixelInsideTheOutline) {
    std::vector<FT_Vector> points;
    bool onCurve = false;
    ASSERT_TRUE(mFace.Outline(u'l', points, onCurve));
    ASSERT_EQ(points.size(), 4u);
    ASSERT_TRUE(onCurve) << "a rectangle";
    cTextToolParams& p = P();
    p.Size = 120;
    SetTextTransform(mBrush);
    const double scale = mFace.Scale(p.Size);
    double fx0 = 1e9, fx1 = -1e9, fy0 = 1e9, fy1 = -1e9;
    for (const FT_Vector& v : points) {
        fx0 = std::min(fx0, double(v.x)), fx1 = std::max(fx1, double(v.x));
        fy0 = std::min(fy0, double(v.y)), fy1 = std::max(fy1, double(v.y));
    }
    const double penX = 40.3, penY = 180.65;
    const double x0 = penX + fx0 * scale, x1 = penX + fx1 * scale;
    const double y0 = penY - fy1 * scale, y1 = penY - fy0 * scale;
    StampTextGlyph(&Context(), mBrush, penX, penY, 'l');
    double total = 0, worst = 0;
    for (int32_t y = int32_t(y0) - 3; y <= int32_t(y1) + 3; ++y) {
        for (int32_t x = int32_t(x0) - 3; x <= int32_t(x1) + 3; ++x) {
            const double ox = std::max(0.0, std::min(x1, x + 1.0) - std::max(x0, double(x)));
            const double oy = std::max(0.0, std::min(y1, y + 1.0) - std::max(y0, double(y)));
            const double got = Cover(x, y) / 65535.0;
            worst = std::max(worst, std::abs(got - ox * oy));
            total += got;
        }
    }
    EXPECT_LT(worst, 0.035) << "each edge pixel within a sub-row of its exact share";
    EXPECT_NEAR(total, (x1 - x0) * (y1 - y0), (x1 - x0 + y1 - y0) * 0.02);
    // The stroke box and the dirty rectangle hold exactly the pixels the letter touches.
    EXPECT_EQ(p.strokeBoxValid, 1u);
    EXPECT_EQ(p.strokeX0, int32_t(std::floor(x0)));
    EXPECT_EQ(p.strokeX1, int32_t(std::floor(x1)));
    EXPECT_EQ(p.strokeY0, int32_t(std::floor(y0)));
    EXPECT_EQ(p.strokeY1, int32_t(std::floor(y1)));

    Context().coverage->Clear();
    ASSERT_TRUE(mFace.Outline(u'O', points, onCurve));
    double ox0 = 1e9, ox1 = -1e9, oy0 = 1e9, oy1 = -1e9;
    for (const FT_Vector& v : points) {
        ox0 = std::min(ox0, penX + double(v.x) * scale), ox1 = std::max(ox1, penX + double(v.x) * scale);
        oy0 = std::min(oy0, penY - double(v.y) * scale), oy1 = std::max(oy1, penY - double(v.y) * scale);
    }
    StampTextGlyph(&Context(), mBrush, penX, penY, 'O');
    const int32_t midY = int32_t((oy0 + oy1) / 2);
    EXPECT_EQ(Cover(int32_t((ox0 + ox1) / 2), midY), 0) << "the hole";
    EXPECT_EQ(Cover(int32_t(ox0) + 4, midY), 65535) << "the ring's left side";
    EXPECT_EQ(Cover(int32_t(ox1) - 4, midY), 65535) << "the ring's right side";
    for (int32_t y = 0; y < Context().height; ++y) {
        for (int32_t x = 0; x < Context().width; ++x) {
            const bool outside =
                x < int32_t(ox0) - 1 || x > int32_t(ox1) + 1 || y < int32_t(oy0) - 1 || y > int32_t(oy1) + 1;
            if (outside && Cover(x, y) != 0) {
                ADD_FAILURE() << "ink outside the letter at " << x << "," << y;
                return;
            }
        }
    }
}

// The letters of a text drawn into the coverage against FreeType's own rendering of the same outlines at the same
// places: pixels wholly inside a letter are full, the pixels its edge crosses within 8/255 of FreeType's, and the ink
// of every letter within 1 % of FreeType's.
TEST_F(cTextLayoutTest, LettersCoverWhatFreeTypeRendersOfTheSameOutlines) {
    struct cCase {
        const char* name;
        const char16_t* text;
        double size;
        double penX, penY;
    };
    const cCase cases[] = {
        {"Hello at 48 px on whole pixels", u"Hello", 48, 20, 100},
        {"Hello at 48 px between pixels", u"Hello", 48, 20.37, 100.71},
        {"small letters", u"agesv", 13, 11.5, 60.25},
        {"big round letters", u"SO&", 150, 5.2, 170.9},
        {"straight", u"AVNZxkvw", 48, 7.3, 120.6},
    };
    cTextToolParams& p = P();
    const int32_t width = Context().width, height = Context().height;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        p.Size = c.size;
        SetTextTransform(mBrush);
        const std::u16string text(c.text);
        const std::vector<int32_t> glyphs = Glyphs(text);
        ASSERT_EQ(glyphs.size(), text.size());
        double penX = c.penX;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(std::string(1, char(text[i])));
            Context().coverage->Clear();
            StampTextGlyph(&Context(), mBrush, penX, c.penY, glyphs[i]);
            const std::vector<double> expected = mFace.Render(text[i], c.size, penX, c.penY, width, height);
            ASSERT_EQ(expected.size(), size_t(width) * size_t(height));
            // FreeType's coverage of a pixel in 255ths.
            const auto ft = [&](int32_t x, int32_t y) {
                return x < 0 || y < 0 || x >= width || y >= height
                           ? 0
                           : int32_t(std::lround(expected[size_t(y * width + x)] * 255.0));
            };
            double ours = 0, theirs = 0;
            int32_t inside = 0, worst = 0;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t got = Cover(x, y);
                    ours += got / 65535.0;
                    theirs += expected[size_t(y * width + x)];
                    bool wholly = true;
                    for (int32_t dy = -1; dy <= 1 && wholly; ++dy) {
                        for (int32_t dx = -1; dx <= 1 && wholly; ++dx) {
                            wholly = ft(x + dx, y + dy) == 255;
                        }
                    }
                    if (wholly) {
                        ++inside;
                        EXPECT_EQ(got, 65535) << "inside at " << x << "," << y;
                    } else {
                        const int32_t e = std::abs(int32_t(std::lround(got * 255.0 / 65535.0)) - ft(x, y));
                        worst = std::max(worst, e);
                    }
                }
            }
            EXPECT_LE(worst, 8) << "edge pixels in 255ths";
            ASSERT_GT(theirs, 1.0);
            EXPECT_NEAR(ours, theirs, theirs * 0.01);
            if (c.size >= 48 && text[i] != u'l') {
                EXPECT_GT(inside, 0) << "the letter has an inside";
            }
            double dx = 0, dy = 0;
            GetLetterAdvance(mBrush, glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, dx, dy);
            penX += dx;
        }
    }
}

// The strength of a letter: the opacity and its factor scale the coverage, overlapping letters add up and saturate,
// the stencil weighs each pixel, the pixel aspect squeezes the letter's height, and a letter off the canvas changes
// nothing.
TEST_F(cTextLayoutTest, LettersAddUpToFullCoverageThroughOpacityAndStencil) {
    cTextToolParams& p = P();
    p.Size = 80;
    SetTextTransform(mBrush);
    const double penX = 100, penY = 150;
    // The middle of the I's stem.
    std::vector<FT_Vector> points;
    bool onCurve = false;
    ASSERT_TRUE(mFace.Outline(u'I', points, onCurve));
    double sx0 = 1e9, sx1 = -1e9, sy0 = 1e9, sy1 = -1e9;
    const double scale = mFace.Scale(p.Size);
    for (const FT_Vector& v : points) {
        sx0 = std::min(sx0, double(v.x)), sx1 = std::max(sx1, double(v.x));
        sy0 = std::min(sy0, double(v.y)), sy1 = std::max(sy1, double(v.y));
    }
    const int32_t cx = int32_t(penX + (sx0 + sx1) / 2 * scale), cy = int32_t(penY - (sy0 + sy1) / 2 * scale);

    struct cCase {
        const char* name;
        double opacityFactor;
        int32_t stamps;
        int32_t stencil; // -1 none
        uint16_t middle;
    };
    const cCase cases[] = {
        {"full", 1.0, 1, -1, 65535},
        {"half", 0.5, 1, -1, 32767},
        {"half twice", 0.5, 2, -1, 65534},
        {"sixty percent twice saturates", 0.6, 2, -1, 65535},
        {"blocked by the stencil", 1.0, 1, 0, 0},
        {"through half the stencil", 1.0, 1, 128, 32896},
    };
    cMask8Block stencil(Context().width, Context().height, 1);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Context().coverage->Clear();
        p.OpacityOn = 1;
        p.Opacity = 100;
        p.opacityFactor = c.opacityFactor;
        Context().stencilMask = nullptr;
        if (c.stencil >= 0) {
            for (int32_t y = 0; y < Context().height; ++y) {
                std::fill(stencil.Row(y), stencil.Row(y) + Context().width, uint8_t(c.stencil));
            }
            Context().stencilMask = &stencil;
        }
        for (int32_t i = 0; i < c.stamps; ++i) {
            StampTextGlyph(&Context(), mBrush, penX, penY, 'I');
        }
        EXPECT_EQ(Cover(cx, cy), c.middle);
    }
    Context().stencilMask = nullptr;
    p.opacityFactor = 1.0;

    // Twice as tall pixels: the letter half as many rows high.
    Context().coverage->Clear();
    p.strokeBoxValid = 0;
    Context().pixelAspect = 2.0;
    StampTextGlyph(&Context(), mBrush, penX, penY, 'I');
    const double squeezed = (sy1 - sy0) * scale / 2;
    EXPECT_GE(p.strokeY1 - p.strokeY0 + 1, squeezed);
    EXPECT_LE(p.strokeY1 - p.strokeY0 + 1, squeezed + 2);
    Context().pixelAspect = 1.0;

    // Wholly off the canvas: no coverage, no box, no dirty rectangle; partly off: clipped to the canvas.
    Context().coverage->Clear();
    p.strokeBoxValid = 0;
    const cPaintContext dirtyBefore = Context();
    StampTextGlyph(&Context(), mBrush, -400, -300, 'I');
    EXPECT_EQ(p.strokeBoxValid, 0u);
    EXPECT_EQ(Context().dirtyPending, dirtyBefore.dirtyPending);
    EXPECT_EQ(Context().dirtyX, dirtyBefore.dirtyX);
    EXPECT_EQ(Context().dirtyY, dirtyBefore.dirtyY);
    EXPECT_EQ(Context().dirtyWidth, dirtyBefore.dirtyWidth);
    EXPECT_EQ(Context().dirtyHeight, dirtyBefore.dirtyHeight);
    StampTextGlyph(&Context(), mBrush, Context().width - 10.0, penY, 'I');
    EXPECT_EQ(p.strokeBoxValid, 1u);
    EXPECT_EQ(p.strokeX1, Context().width - 1);
    // An effect switched on by a script setter, the stamp mode not yet brought up to date: the letter is rendered
    // with its effect straight onto the layer, and the coverage stays empty.
    Context().coverage->Clear();
    p.strokeBoxValid = 0;
    ASSERT_EQ(p.Stamp, 1u);
    p.BorderOn = 1;
    p.Border = 2;
    const cRGBAPixel paperBefore = Context().currentImage->Row(cy)[cx];
    StampTextGlyph(&Context(), mBrush, penX, penY, 'I');
    EXPECT_EQ(p.strokeBoxValid, 0u);
    EXPECT_EQ(Cover(cx, cy), 0);
    EXPECT_FALSE(Context().currentImage->Row(cy)[cx] == paperBefore) << "the letter is on the layer";
    p.BorderOn = 0;
    // A space has no outline: nothing drawn.
    Context().coverage->Clear();
    p.strokeBoxValid = 0;
    StampTextGlyph(&Context(), mBrush, penX, penY, ' ');
    EXPECT_EQ(p.strokeBoxValid, 0u);
}

// A rendered image of big letters, whose rows the worker pool accumulates, holds as much ink as the same letters
// drawn row by row into the coverage, the hole of the O empty and its ring opaque.
TEST_F(cTextLayoutTest, TheRenderedImageHoldsTheSameInkAsTheCoverage) {
    cTextToolParams& p = P();
    p.Size = 150;
    SetTextTransform(mBrush);
    const std::vector<int32_t> glyphs = Glyphs(u"Og");
    double x = 0, y = 0;
    cRGBABlock* image = RenderTextImage(mBrush, cRGBAPixel{0, 0, 0, 255}, glyphs, x, y, 1, 1.0);
    ASSERT_NE(image, nullptr);
    double inImage = 0;
    for (int32_t r = 0; r < image->Height(); ++r) {
        for (int32_t c = 0; c < image->Width(); ++c) {
            inImage += image->Row(r)[c].a / 255.0;
        }
    }
    // The O's hole and its left side on the line through its middle, from the handle on the baseline.
    std::vector<FT_Vector> points;
    bool onCurve = false;
    ASSERT_TRUE(mFace.Outline(u'O', points, onCurve));
    double ox0 = 1e9, ox1 = -1e9, oy0 = 1e9, oy1 = -1e9;
    const double scale = mFace.Scale(p.Size);
    for (const FT_Vector& v : points) {
        ox0 = std::min(ox0, double(v.x) * scale), ox1 = std::max(ox1, double(v.x) * scale);
        oy0 = std::min(oy0, -double(v.y) * scale), oy1 = std::max(oy1, -double(v.y) * scale);
    }
    double w = 0, h = 0, left = 0, top = 0, endX = 0, endY = 0;
    ASSERT_TRUE(MeasureTextGlyphs(mBrush, glyphs, w, h, left, top, endX, endY));
    const double u = std::ceil(-left), v = std::ceil(-top);
    const int32_t midY = int32_t(v + (oy0 + oy1) / 2);
    EXPECT_EQ(image->Row(midY)[int32_t(u + (ox0 + ox1) / 2)].a, 0) << "the hole";
    EXPECT_EQ(image->Row(midY)[int32_t(u + ox0) + 5].a, 255) << "the ring";
    delete image;

    double penX = 20, penY = 180;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        StampTextGlyph(&Context(), mBrush, penX, penY, glyphs[i]);
        double dx = 0, dy = 0;
        GetLetterAdvance(mBrush, glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, dx, dy);
        penX += dx, penY += dy;
    }
    double inCoverage = 0;
    for (int32_t r = 0; r < Context().height; ++r) {
        for (int32_t c = 0; c < Context().width; ++c) {
            inCoverage += Cover(c, r) / 65535.0;
        }
    }
    EXPECT_GT(inCoverage, 1000.0);
    EXPECT_NEAR(inImage, inCoverage, inCoverage * 0.005);
}

// A text made into the custom brush: rendered with every factor back at 1, in the pen colour, the letters at the
// image's top left.
TEST_F(cTextLayoutTest, ATextBecomesTheCustomBrush) {
    cTextToolParams& p = P();
    p.Size = 40;
    p.sizeFactor = 0.1; // a stroke's factor left over: the brush takes the full size
    const cRGBAPixel red{0, 0, 255, 255};
    Context().aPenColour = &red;
    ASSERT_TRUE(TextToCustomBrush(mBrush, &Context(), Glyphs(u"HI")));
    EXPECT_EQ(p.sizeFactor, 1.0);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    double w = 0, h = 0, left = 0, top = 0, endX = 0, endY = 0;
    ASSERT_TRUE(MeasureTextGlyphs(mBrush, Glyphs(u"HI"), w, h, left, top, endX, endY));
    EXPECT_EQ(width, int32_t(w));
    EXPECT_EQ(height, int32_t(h));
    cRGBABlock* image = GetCustomBrushFrame(FindCustomBrushImage(), -1);
    ASSERT_NE(image, nullptr);
    // The H's left stem, a quarter of the way down the letters: the pen colour, fully covering.
    const double scale = mFace.Scale(p.Size);
    std::vector<FT_Vector> points;
    bool onCurve = false;
    ASSERT_TRUE(mFace.Outline(u'H', points, onCurve));
    double hx0 = 1e9, hy1 = -1e9;
    for (const FT_Vector& v : points) {
        hx0 = std::min(hx0, double(v.x)), hy1 = std::max(hy1, double(v.y));
    }
    const int32_t stemX = int32_t(std::ceil(-left) + hx0 * scale) + 2;
    const int32_t stemY = int32_t(std::ceil(-top) - hy1 * scale / 2);
    EXPECT_EQ(image->Row(stemY)[stemX], red);
    EXPECT_EQ(image->Row(0)[0].a, 0) << "transparent round the letters";
    // Nothing to render: no brush made.
    EXPECT_FALSE(TextToCustomBrush(mBrush, &Context(), {}));
    ReleaseCustomBrush();
    Context().aPenColour = nullptr;
}

} // namespace
