// Caption text in an installed outline font: where it lands for each alignment, what it covers, and what it refuses.
#include "image/enhanced_text.h"

#include <gtest/gtest.h>

#include "image/rgba_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "image/mask_block.h"
#include "image/outline_font.h"

namespace {

using nRender8::cEnhancedText;

// Every pixel the text changed lies in its measured box; some do; the colour is the text's where the text covers a
// pixel fully (the stem of an "H").
TEST(EnhancedText, DrawsItsTextInsideItsBoxForEitherAlignment) {
    // The two anchors leave the text room to grow inward: from x = 20 towards the right, or from x
    // = 180 towards the left, in an image 200 pixels wide.
    struct cCase {
        int32_t alignment;
        double x;
    };
    for (const cCase& c : {cCase{cEnhancedText::kAlignLeft, 20.0}, cCase{cEnhancedText::kAlignRight, 180.0}}) {
        SCOPED_TRACE(c.alignment);
        cRGBABlock image(200, 80);
        // The pixel loop below tells text from background by alpha, so the image has to start at
        // alpha 0; a leftover pixel would count as changed.
        image.Clear();
        cEnhancedText text(cWString(u"HHH"), cWString(u"DejaVu Sans"), 48.0, 0xFF20C040, c.x, 60.0, c.alignment,
                           1.0);
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(text.GetBounds(200, 80, x0, y0, x1, y1));
        if (c.alignment == cEnhancedText::kAlignLeft) {
            // The ink of an "H" starts a little inside its advance, so a gap of up to 6 pixels
            // from the anchor is accepted here, and up to 8 at the right end below.
            EXPECT_GE(x0, 20);
            EXPECT_LE(x0, 26);
            EXPECT_GT(x1, 60);
        } else {
            EXPECT_LE(x1, 180);
            EXPECT_GE(x1, 172);
            EXPECT_LT(x0, 140);
        }
        // Capitals stand on the baseline and reach about three quarters of the size above it.
        EXPECT_GE(y1, 57);
        EXPECT_LE(y1, 60);
        // With size 48 and the baseline at 60, a capital is about 36 pixels high, so its top
        // should lie near row 24.
        EXPECT_LT(y0, 30);
        ASSERT_TRUE(text.Draw(image));
        int32_t changed = 0;
        int32_t full = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                const cRGBAPixel p = image.At(x, y);
                if (p.a == 0)
                    continue;
                ++changed;
                // The box is inclusive on all four sides: a pixel in column x1 or row y1 still
                // belongs to it.
                EXPECT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << x << "," << y;
                // Pixels are premultiplied, so a colour byte above the alpha would mean that the
                // coverage was applied to the alpha but not to the colour.
                EXPECT_LE(p.r, p.a);
                EXPECT_LE(p.g, p.a);
                if (p.a == 255) {
                    ++full;
                    EXPECT_EQ(p, ArgbPixel(0xFF20C040));
                }
            }
        EXPECT_GT(full, 100);
        // At least one changed pixel must be partly covered, so a rasteriser without soft edges
        // would fail here.
        EXPECT_GT(changed, full);
    }
}

// An empty text, a size of 0 and a box outside the image draw nothing.
TEST(EnhancedText, NothingToDrawIsRefused) {
    cRGBABlock image(50, 20);
    image.Clear();
    // Nothing reads these four after the call that receives them, because that call is expected to
    // return false.
    int32_t x0, y0, x1, y1;
    cEnhancedText empty(cWString(u""), cWString(u"DejaVu Sans"), 12.0, 0xFFFFFFFF, 1, 15, 1, 1.0);
    EXPECT_FALSE(empty.GetBounds(50, 20, x0, y0, x1, y1));
    EXPECT_FALSE(empty.Draw(image));
    cEnhancedText flat(cWString(u"A"), cWString(u"DejaVu Sans"), 0.0, 0xFFFFFFFF, 1, 15, 1, 1.0);
    EXPECT_FALSE(flat.Draw(image));
    // The anchor lies 10 pixels past the right edge, which is more than an "A" of size 12 is wide,
    // so the glyph misses the image whichever way it is aligned.
    cEnhancedText outside(cWString(u"A"), cWString(u"DejaVu Sans"), 12.0, 0xFFFFFFFF, 60, 15, 1, 1.0);
    EXPECT_FALSE(outside.Draw(image));
    // The refused draws share one image, so a single scan at the end catches a pixel written by
    // any of them.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 50; ++x)
            EXPECT_EQ(image.At(x, y).a, 0);
}

} // namespace

// The full text engine: layout (origin, advance, bounds, positions) and the layers drawn from its glyph coverage.
namespace {

using nRender8::cTextLayer;
using nWindowingSystem::cVectorialFontInfo;

constexpr double kTextPi = 3.14159265358979323846;

cVectorialFontInfo TextSans() {
    return cVectorialFontInfo(cWString(u"DejaVu Sans"), nWindowingSystem::kFontCharsetAnsi, 0);
}

// Fields other than the colour keep their defaults. The value is taken as premultiplied, so a
// translucent colour needs bytes no larger than its alpha, as in 0x80402010.
cTextLayer TextSolid(uint32_t argb) {
    cTextLayer layer;
    layer.colour = ArgbPixel(argb);
    return layer;
}

// The destination, work image and the two mattes of one render, the destination painted with a varied background.
struct cTextTargets {
    // The background depends on nothing but the position and the salt. Two targets built with the
    // same size and salt therefore start out identical and can be compared after different
    // renders.
    cTextTargets(int32_t width, int32_t height, uint32_t salt)
        : destination(width, height), work(width, height), coverage(width, height, 1), second(width, height, 1) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u + salt);
                const uint8_t a = uint8_t(h >> 24);
                // The modulo keeps each colour byte at or below the alpha, as premultiplied pixels
                // require. With a = 100, a hash byte of 250 becomes 250 % 101 = 48; with a = 0 all
                // three become 0. The order is blue, green, red, alpha.
                destination.Pixels()[int64_t(y) * width + x] = {uint8_t((h & 0xFF) % (a + 1u)),
                                                                uint8_t(((h >> 8) & 0xFF) % (a + 1u)),
                                                                uint8_t(((h >> 16) & 0xFF) % (a + 1u)), a};
            }
    }
    // The text draws into blocks that this struct owns. Afterwards the destination holds the
    // composed picture, and the tests read the face's coverage from the first matte.
    void Render(nRender8::cEnhancedText& text) { text.Render(&destination, &work, &coverage, &second); }
    cRGBAPixel At(int32_t x, int32_t y) const { return destination.Pixels()[int64_t(y) * destination.Width() + x]; }

    cRGBABlock destination;
    cRGBABlock work;
    cMask16Block coverage;
    cMask16Block second;
};

// Horizontal scale is fixed at 1 and shear at 0, and there is no outline or shadow, so a test
// varies just the size, the angle and the placement.
std::unique_ptr<nRender8::cEnhancedText> FaceText(const cWString& text, double size, double angle,
                                                  int32_t justification, cPoint2D position, double aspect,
                                                  int32_t field, const cTextLayer& face) {
    return std::make_unique<nRender8::cEnhancedText>(text, TextSans(), size, 1.0, 0.0, 0.0, angle, 1.0, justification,
                                                     position, aspect, field, face);
}

// The text is unturned, of size 40 and start-justified, so the position is the left end of the
// baseline. The outline and shadow arguments are passed on even when their flags are false;
// callers then hand in zeros and a default layer.
std::unique_ptr<nRender8::cEnhancedText> LayeredText(const cWString& text, cPoint2D position, const cTextLayer& face,
                                                     bool outline, double outlineWidth, const cTextLayer& outlineLayer,
                                                     bool shadow, double distance, double shadowAngle,
                                                     const cTextLayer& shadowLayer, int32_t field = 0) {
    return std::make_unique<nRender8::cEnhancedText>(text, TextSans(), 40.0, 1.0, 0.0, 0.0, 0.0, 1.0,
                                                     nRender8::cEnhancedText::kStart, position, 1.0, field, face,
                                                     outline, outlineWidth, outlineLayer, shadow, distance,
                                                     shadowAngle, shadowLayer);
}

// The size comes from the first block alone, so both must have the same dimensions. The comparison
// is bytewise, with no tolerance.
bool SameTextPixels(const cRGBABlock& a, const cRGBABlock& b) {
    return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * a.Height() * 4) == 0;
}

TEST(EnhancedTextLayout, EdgeCases) {
    const cPoint2D position(100, 60);
    // Empty text: nothing measured, the origin is the position, nothing drawn.
    {
        auto text = FaceText(cWString(u""), 40, 0, 0, position, 1, 0, TextSolid(0xFFFF0000));
        double l, t, w, h;
        text->GetTextBox(l, t, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(text->TotalAdvance(), cPoint2D(0, 0));
        EXPECT_EQ(text->Origin(), position);
        cTextTargets targets(200, 100, 1);
        // Rendering changes the destination in place, so the comparison needs a copy taken
        // beforehand.
        const cRGBABlock before = cRGBABlock::CopyConstruct(targets.destination);
        targets.Render(*text);
        EXPECT_TRUE(SameTextPixels(targets.destination, before));
    }
    // Justification along a turned baseline: 0 puts the middle of the advance on the position, 2 its end, 1 its start.
    const double angle = 30 * kTextPi / 180;
    for (int32_t justification : {0, 1, 2}) {
        auto text = FaceText(cWString(u"Tilted"), 40, angle, justification, position, 1, 0, TextSolid(0xFFFF0000));
        const cPoint2D a = text->TotalAdvance();
        // The check is origin + share x advance = position. If the advance were 100 wide, the
        // origin would have to be at x = 50 for 0, at 0 for 2 and at 100 for 1, since the position
        // is at x = 100.
        const double share = justification == 0 ? 0.5 : (justification == 2 ? 1.0 : 0.0);
        EXPECT_NEAR(text->Origin().x + a.x * share, position.x, 1e-9) << justification;
        EXPECT_NEAR(text->Origin().y + a.y * share, position.y, 1e-9) << justification;
        // The baseline runs up to the right on the screen.
        EXPECT_NEAR(std::atan2(-a.y, a.x), angle, 1e-9);
    }
    // A tab advances like a space.
    {
        auto tab = FaceText(cWString(u"A\tB"), 40, 0, 1, position, 1, 0, TextSolid(0xFFFF0000));
        auto space = FaceText(cWString(u"A B"), 40, 0, 1, position, 1, 0, TextSolid(0xFFFF0000));
        EXPECT_NEAR(tab->TotalAdvance().x, space->TotalAdvance().x, 1e-9);
    }
    // Pixel aspect 2 halves the glyphs' height in pixels.
    {
        int32_t rows[2] = {0, 0};
        for (int32_t i = 0; i < 2; ++i) {
            auto text = FaceText(cWString(u"H"), 60, 0, 1, cPoint2D(20, 80), i == 0 ? 1.0 : 2.0, 0,
                                 TextSolid(0xFFFFFFFF));
            cTextTargets targets(120, 100, 2);
            targets.Render(*text);
            for (int32_t y = 0; y < 100; ++y)
                for (int32_t x = 0; x < 120; ++x)
                    if (targets.coverage.Row(y)[x] != 0) {
                        // Leaving the row at its first covered pixel makes this a count of rows,
                        // not of pixels.
                        ++rows[i];
                        break;
                    }
        }
        // Without a lower limit, two renders that drew nothing would pass the ratio check with 0
        // and 0. The tolerance of one row allows for partly covered rows at the top and bottom.
        EXPECT_GT(rows[0], 30);
        EXPECT_NEAR(double(rows[1]), rows[0] / 2.0, 1.0);
    }
}

TEST(EnhancedTextLayout, ConfigureKeepsAnEqualFont) {
    auto text = FaceText(cWString(u"Aa"), 30, 0, 1, cPoint2D(10, 40), 1, 0, TextSolid(0xFFFF0000));
    const nWindowingSystem::cVectorialFont* font = text->Font();
    ASSERT_NE(font, nullptr);
    const cWString sameName(u"DejaVu Sans");
    // The text changes and the font description is built anew with an equal name. The pointer must
    // stay the same, so the font has to be compared by value and kept.
    text->Configure(cWString(u"Bb"), cVectorialFontInfo(sameName, 0, 0), 30, 1, 0, 0, 0, 1, 1, cPoint2D(10, 40), 1, 0,
                    TextSolid(0xFFFF0000), false, 0, cTextLayer(), false, 0, 0, cTextLayer());
    EXPECT_EQ(text->Font(), font);
    text->Configure(cWString(u"Bb"), cVectorialFontInfo(cWString(u"DejaVu Serif"), 0, 0), 30, 1, 0, 0, 0, 1, 1,
                    cPoint2D(10, 40), 1, 0, TextSolid(0xFFFF0000), false, 0, cTextLayer(), false, 0, 0, cTextLayer());
    // The family name is checked and not the pointer: a new font may be allocated at the address
    // of the one just released, so an equal address would prove nothing.
    const auto* serif = dynamic_cast<const nWindowingSystem::cTTFont*>(text->Font());
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif->GetFamilyName().Compare(cWString(u"DejaVu Serif")), 0);
}

TEST(EnhancedTextLayout, BoundsReachIntoTheImageUpToItsEdges) {
    const int32_t width = 150, height = 90;
    auto text = FaceText(cWString(u"Edge"), 30, 0, 1, cPoint2D(40, 50), 1, 0, TextSolid(0xFFFF0000));
    cPoint2D topLeft, bottomRight;
    // These bounds, measured at (40, 50), are the base from which the moves below are computed.
    ASSERT_TRUE(text->GetBounds(width, height, &topLeft, &bottomRight));
    // Whole-pixel moves shift the bounds by the same amount.
    struct {
        const char* name;
        // Both limits count as inside. If the right edge were at 100, a dx of -100 would put it on
        // column 0 and be accepted, while -101 would put it on -1 and be refused. On the other
        // side, a left edge at 150, equal to the width, is accepted and 151 is not.
        double dx, dy;
        bool inside;
    } cases[] = {
        {"wholly left", -(bottomRight.x + 1), 0, false},
        {"touches column 0", -bottomRight.x, 0, true},
        {"wholly above", 0, -(bottomRight.y + 1), false},
        {"touches row 0", 0, -bottomRight.y, true},
        {"left edge on the image width", width - topLeft.x, 0, true},
        {"left edge past the image width", width - topLeft.x + 1, 0, false},
        {"top edge on the image height", 0, height - topLeft.y, true},
    };
    for (const auto& c : cases) {
        // The position is set from the starting point each time, so the moves do not add up from
        // case to case.
        text->SetPosition(cPoint2D(40 + c.dx, 50 + c.dy));
        EXPECT_EQ(text->GetBounds(width, height), c.inside) << c.name;
    }
}

TEST(EnhancedTextLayout, GlyphPositionsFollowThePen) {
    auto text = FaceText(cWString(u"Wave"), 36, 0.2, 0, cPoint2D(80, 50), 1, 0, TextSolid(0xFFFF0000));
    cPoint2D origin, advance, ascent;
    std::vector<cPoint2D> points;
    text->GetGlyphPositions(origin, advance, ascent, &points);
    // Four letters give five points: the pen before each glyph and once more after the last, which
    // is why the last point minus the origin equals the advance.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.front(), origin);
    EXPECT_NEAR(points.back().x - origin.x, advance.x, 1e-9);
    EXPECT_NEAR(advance.x, text->TotalAdvance().x, 1e-9);
    EXPECT_NEAR(advance.y, text->TotalAdvance().y, 1e-9);
    // The ascent points up the turned glyphs: perpendicular to the baseline.
    EXPECT_NEAR(ascent.x * advance.x + ascent.y * advance.y, 0, 1e-6 * std::abs(advance.x * ascent.y));
    // Two directions are perpendicular to the baseline; the negative y selects the one that points
    // up on the screen.
    EXPECT_LT(ascent.y, 0);
}

// Sum of the glyph outlines' areas (signed shoelace over the flattened contours, the font's own emission).
struct cAreaSink {
    // The area gathers twice the signed area of the contours; OutlineArea halves it. The first
    // point is kept so that a contour can be closed, the last one so that the next edge has a
    // start.
    double area = 0, firstX = 0, firstY = 0, lastX = 0, lastY = 0, penX = 0, penY = 0;
};

// Starting a contour adds no area. It sets both the point the next edge leaves from and the one
// the closing edge returns to.
void AreaMoveTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    auto* sink = static_cast<cAreaSink*>(font->mUserData);
    sink->firstX = sink->lastX = x + sink->penX;
    sink->firstY = sink->lastY = y + sink->penY;
}

void AreaLineTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    auto* sink = static_cast<cAreaSink*>(font->mUserData);
    x += sink->penX;
    y += sink->penY;
    // Shoelace term of one edge. The unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 =
    // 2, twice its area. A hole wound the other way contributes with the opposite sign and is
    // subtracted.
    sink->area += sink->lastX * y - x * sink->lastY;
    sink->lastX = x;
    sink->lastY = y;
}

void AreaClose(nWindowingSystem::cVectorialFont* font) {
    auto* sink = static_cast<cAreaSink*>(font->mUserData);
    // The stored first point already includes the pen, and AreaLineTo adds the pen again, so it is
    // taken off first. The closing edge is needed because the shoelace sum is valid for closed
    // contours.
    AreaLineTo(font, sink->firstX - sink->penX, sink->firstY - sink->penY);
}

double OutlineArea(const cWString& text, double size, double angle, double shear, double xScale, double aspect) {
    std::unique_ptr<nWindowingSystem::cTTFont> font(TextSans().CreateFont());
    font->SetTextTransform(size, angle, shear, xScale, aspect);
    cAreaSink sink;
    font->mUserData = &sink;
    font->mMoveTo = AreaMoveTo;
    font->mLineTo = AreaLineTo;
    font->mClose = AreaClose;
    double total = 0;
    for (int32_t code : font->TextToGlyphs(text)) {
        // Starting from 0 for each glyph lets the absolute value be taken glyph by glyph, so the
        // winding direction does not matter, while holes still subtract within their glyph.
        sink.area = 0;
        // The values DrawGlyph leaves here are dropped after each glyph: a closed contour has the
        // same area wherever it stands.
        double ax = 0, ay = 0;
        font->DrawGlyph(code, 1.0, ax, ay);
        total += std::abs(sink.area) / 2;
    }
    return total;
}

// The face in a plain colour over a background: every pixel is the colour weighted by the coverage the render leaves
// in its matte, composed over what was there (doubles, 1 LSB), and that coverage adds up to the outlines' area.
TEST(EnhancedTextLayers, FaceMatchesThePerPixelReference) {
    struct {
        const char16_t* text;
        double size, angle, shear, xScale, aspect;
        uint32_t colour; // premultiplied
    } cases[] = {
        {u"Type", 48, 0, 0, 1, 1, 0xFFE03010},
        {u"Slanted", 30, 0.35, 0.3, 1.4, 1, 0x80402010},
        {u"Narrow", 36, -0.8, -0.2, 0.6, 1.0 / 0.9, 0xC0C0C0C0},
        {u"Wide px", 40, 1.2, 0, 1, 2, 0xFF00FF00},
    };
    uint32_t salt = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " angle " << c.angle);
        auto text = std::make_unique<nRender8::cEnhancedText>(cWString(c.text), TextSans(), c.size, c.xScale, 0.05,
                                                              c.shear, c.angle, 1.0, 0, cPoint2D(120, 80), c.aspect, 0,
                                                              TextSolid(c.colour));
        cTextTargets targets(240, 160, ++salt);
        const cRGBABlock before = cRGBABlock::CopyConstruct(targets.destination);
        targets.Render(*text);
        const cRGBAPixel colour = ArgbPixel(c.colour);
        double inked = 0;
        int32_t bad = 0;
        for (int32_t y = 0; y < 160; ++y)
            for (int32_t x = 0; x < 240; ++x) {
                const double cov = targets.coverage.Row(y)[x];
                // A sample of 65535 is one fully covered pixel, so the sum is the inked area in
                // pixels. It can match the outlines' area only if the whole text lies inside the
                // 240 x 160 target.
                inked += cov / 65535.0;
                // Coverage becomes a weight from 0 to 256: 65535 gives 256, which returns the
                // colour unchanged after the division by 256, and 32768 gives 128.
                const double k = std::floor(cov * 256.0 / 65535.0);
                const cRGBAPixel d = before.Pixels()[y * 240 + x];
                const cRGBAPixel g = targets.At(x, y);
                // The alpha the face adds at this pixel; the background keeps (255 - sa) / 255 of
                // itself. A colour alpha of 128 at weight 128 gives 64, so 191/255 of the
                // background remains.
                const double sa = std::floor(colour.a * k / 256.0);
                // The three arrays share the order blue, green, red, alpha, because the loop below
                // compares them index by index.
                const double src[4] = {colour.b * 1.0, colour.g * 1.0, colour.r * 1.0, colour.a * 1.0};
                const double dst[4] = {d.b * 1.0, d.g * 1.0, d.r * 1.0, d.a * 1.0};
                const uint8_t got[4] = {g.b, g.g, g.r, g.a};
                for (int32_t i = 0; i < 4; ++i) {
                    const double want = std::floor(src[i] * k / 256.0) + dst[i] * (255.0 - sa) / 255.0;
                    // The counter moves only on a mismatch, as the second condition is not
                    // evaluated otherwise. At most three failures are reported for each case,
                    // which keeps a broken render from flooding the log.
                    if (std::abs(got[i] - want) > 1.0 && ++bad <= 3)
                        ADD_FAILURE() << x << "," << y << " byte " << i << " " << int32_t(got[i]) << " vs " << want;
                }
            }
        const double area = OutlineArea(cWString(c.text), c.size, c.angle, c.shear, c.xScale, c.aspect);
        // A nearly empty outline would make the 1% tolerance below meaningless.
        EXPECT_GT(area, 100);
        EXPECT_NEAR(inked, area, area * 0.01);
    }
}

TEST(EnhancedTextLayers, EdgeCases) {
    const cTextLayer red = TextSolid(0xFFFF0000);
    const cTextLayer blue = TextSolid(0xFF0000FF);
    const cTextLayer none;
    // Wholly outside: the destination, the mattes and the work image stay as they were.
    {
        // The text starts at x = 500 in a target 160 wide, so neither the outline of width 2 nor
        // the shadow at distance 4 reaches the image.
        auto text = LayeredText(cWString(u"Gone"), cPoint2D(500, 60), red, true, 2, blue, true, 4, 0.5, blue);
        cTextTargets targets(160, 80, 3);
        // The two mattes and the work image get distinct non-zero fills, so even clearing one of
        // them would show in the samples checked below.
        targets.coverage.Fill(1234);
        targets.second.Fill(4321);
        const uint32_t grey = 0x80808080u;
        targets.work.Fill(&grey);
        const cRGBABlock before = cRGBABlock::CopyConstruct(targets.destination);
        targets.Render(*text);
        EXPECT_TRUE(SameTextPixels(targets.destination, before));
        EXPECT_EQ(targets.coverage.Row(40)[80], 1234);
        EXPECT_EQ(targets.second.Row(40)[80], 4321);
        EXPECT_EQ(targets.work.Pixels()[40 * 160 + 80], ArgbPixel(grey));
    }
    // An outline of width 0 still draws a ring one pixel wide around the face.
    {
        auto text = LayeredText(cWString(u"O"), cPoint2D(20, 60), red, true, 0, blue, false, 0, 0, none);
        cTextTargets targets(80, 80, 4);
        // With the painted background gone and a face that has no blue, a non-zero blue byte can
        // come only from the outline.
        targets.destination.Clear();
        targets.Render(*text);
        int32_t ring = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 80; ++x) {
                if (targets.At(x, y).b == 0)
                    continue;
                ++ring;
                // Every ring pixel touches the face: some face coverage within one pixel (the radius is 1).
                bool near = false;
                for (int32_t j = -1; j <= 1; ++j)
                    for (int32_t i = -1; i <= 1; ++i)
                        near = near || targets.coverage.Row(std::clamp(y + j, 0, 79))[std::clamp(x + i, 0, 79)] != 0;
                EXPECT_TRUE(near) << x << "," << y;
            }
        EXPECT_GT(ring, 40);
    }
    // A shadow at distance 0 without blur lies under the face: it shows only where the face is not opaque.
    {
        // Both targets use salt 5, so the backgrounds agree and a difference between them must
        // come from the shadow.
        cTextTargets plain(120, 80, 5), shadowed(120, 80, 5);
        plain.Render(*LayeredText(cWString(u"Sh"), cPoint2D(10, 60), red, false, 0, none, false, 0, 0, none));
        shadowed.Render(*LayeredText(cWString(u"Sh"), cPoint2D(10, 60), red, false, 0, none, true, 0, 0, blue));
        int32_t differing = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                // Where the opaque red face covers a pixel fully, nothing of the shadow may show
                // through; the partly covered edge pixels supply the differences required below.
                if (plain.coverage.Row(y)[x] == 65535) {
                    EXPECT_EQ(plain.At(x, y), shadowed.At(x, y)) << x << "," << y;
                }
                differing += plain.At(x, y) == shadowed.At(x, y) ? 0 : 1;
            }
        EXPECT_GT(differing, 0);
    }
    // Shadow without outline: the plain glyph shape, moved by the distance at its angle (0: to the right).
    {
        cTextTargets face(140, 80, 6), shadow(140, 80, 6);
        face.Render(*LayeredText(cWString(u"Mv"), cPoint2D(17, 60), blue, false, 0, none, false, 0, 0, none));
        // The shadowed text starts at 10 and its shadow is moved by 7, so the shadow should land
        // where the plain face at 17 was drawn. The face is given the default layer, so that the
        // blue shadow is what gets compared.
        shadow.Render(*LayeredText(cWString(u"Mv"), cPoint2D(10, 60), none, false, 0, none, true, 7, 0, blue));
        int32_t worst = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 140; ++x) {
                const cRGBAPixel a = face.At(x, y), b = shadow.At(x, y);
                worst = std::max({worst, std::abs(a.b - b.b), std::abs(a.a - b.a), std::abs(a.r - b.r)});
            }
        EXPECT_LE(worst, 1);
    }
    // Field 1 changes odd rows only, field 2 even rows only; the fills still write every row of the work image.
    for (int32_t field : {1, 2}) {
        cTextTargets targets(120, 80, 7);
        const cRGBABlock before = cRGBABlock::CopyConstruct(targets.destination);
        targets.Render(*LayeredText(cWString(u"Fd"), cPoint2D(10, 60), red, true, 2, blue, true, 3, 1, blue, field));
        int32_t changedRows = 0, workRows = 0;
        for (int32_t y = 0; y < 80; ++y) {
            const bool changed =
                std::memcmp(targets.destination.Pixels() + y * 120, before.Pixels() + y * 120, 120 * 4) != 0;
            // This is a permission, not a demand: an admitted row above or below the text may stay
            // unchanged.
            const bool admitted = field == 1 ? (y & 1) == 1 : (y & 1) == 0;
            if (changed) {
                EXPECT_TRUE(admitted) << field << " row " << y;
                ++changedRows;
            }
            for (int32_t x = 0; x < 120; ++x)
                if (targets.work.Pixels()[y * 120 + x].a != 0) {
                    ++workRows;
                    break;
                }
        }
        EXPECT_GT(changedRows, 10);
        // The destination changes on about half of the rows the text spans, the work image on all
        // of them. With 40 rows of ink, that is about 20 against 40.
        EXPECT_GT(workRows, changedRows + 5);
    }
}

TEST(EnhancedTextLayers, GradientRunsAcrossTheBoxAndTextureFollowsTheText) {
    // Gradient: red at its first pixel to blue at its last, angle 0 on an unturned text: left red, right blue.
    cRGBABlock gradient(256, 1);
    for (int32_t i = 0; i < 256; ++i)
        gradient.Pixels()[i] = {uint8_t(i), 0, uint8_t(255 - i), 255};
    cTextLayer face;
    face.fillKind = 1;
    // The layer holds the address of the gradient block, which therefore has to stay alive until
    // the render is done.
    face.gradient = &gradient;
    cTextTargets targets(260, 80, 8);
    targets.destination.Clear();
    targets.Render(*LayeredText(cWString(u"IIIIIIIIII"), cPoint2D(20, 60), face, false, 0, cTextLayer(), false, 0, 0,
                                cTextLayer()));
    std::vector<int32_t> columns;
    // Row 40 is 20 pixels above the baseline and below the top of the capitals, about 30 pixels up
    // at size 40, so it crosses all ten stems. On the cleared target, alpha 255 marks their fully
    // covered columns.
    for (int32_t x = 0; x < 260; ++x)
        if (targets.At(x, 40).a == 255)
            columns.push_back(x);
    ASSERT_GT(columns.size(), 10u);
    const int32_t first = columns.front(), middle = columns[columns.size() / 2], last = columns.back();
    ASSERT_GT(last, first + 60);
    // Gradient pixel i has red 255 - i and blue i, so red above 200 and blue below 55 both place
    // the first stem within the first 55 of the 256 steps.
    EXPECT_GT(targets.At(first, 40).r, 200);
    EXPECT_LT(targets.At(first, 40).b, 55);
    EXPECT_GT(targets.At(last, 40).b, 200);
    EXPECT_LT(targets.At(last, 40).r, 55);
    // Strictly more blue going right along the row.
    EXPECT_GT(targets.At(middle, 40).b, targets.At(first, 40).b);
    EXPECT_LT(targets.At(middle, 40).b, targets.At(last, 40).b);

    // Texture: a plain green texture fills the turned, stretched text wherever it is fully covered.
    cRGBABlock texture(8, 8);
    const uint32_t green = 0xFF00FF00u;
    texture.Fill(&green);
    cTextLayer textured;
    textured.fillKind = 2;
    textured.texture = &texture;
    auto turned = std::make_unique<nRender8::cEnhancedText>(cWString(u"Green"), TextSans(), 40.0, 1.5, 0.0, 0.0, 0.6,
                                                            1.0, 0, cPoint2D(130, 50), 1.0, 0, textured);
    cTextTargets tex(260, 100, 9);
    tex.destination.Clear();
    tex.Render(*turned);
    int32_t full = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 260; ++x)
            if (tex.coverage.Row(y)[x] == 65535) {
                ++full;
                EXPECT_EQ(tex.At(x, y), ArgbPixel(green)) << x << "," << y;
            }
    EXPECT_GT(full, 100);
}

} // namespace
