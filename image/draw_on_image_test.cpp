/*
 * Draws lines, discs, frames, gradient triangles and text on small blocks and checks the pixels
 * that result. The shape tests paint one opaque ink and collect the pixels equal to it, so they
 * see where something was drawn, not in which order. The triangle tests compare pixel values, in
 * places with a tolerance. The text test installs a renderer that records its arguments in a
 * global.
 */
#include "image/draw_on_image.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "foundation/wide_string.h"
#include "image/internal/pixel_test_support.h"

namespace {

// Channels are in the order blue, green, red, alpha. The ink is opaque and differs from a cleared
// pixel, so an exact comparison finds it.
constexpr cRGBAPixel kInk{10, 20, 30, 255};

using tPoints = std::set<std::pair<int32_t, int32_t>>;

tPoints InkedPixels(const cRGBABlock& image) {
    tPoints points;
    for (int32_t y = 0; y < image.mHeight; ++y)
        for (int32_t x = 0; x < image.mWidth; ++x)
            if (image.At(x, y) == kInk)
                points.insert({x, y});
    return points;
}

TEST(DrawOnImageTest, LineWalks) {
    struct cCase {
        int32_t x0, y0, x1, y1;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    // A walk has its start plus one point per step of the longer axis: (0, 0) to (3, 1) gives 1 +
    // 3 = 4 points, with the single diagonal step between x = 1 and x = 2. The other cases are a
    // single point, a reversed walk, a steep one and an exact diagonal.
    const cCase cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {2, 2, 0, 4, {{2, 2}, {1, 3}, {0, 4}}},
    };
    for (const cCase& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> walked;
        // The callback is a plain function pointer, so the lambda can't capture; the vector
        // reaches it through the user pointer.
        WalkLine(
            c.x0, c.y0, c.x1, c.y1,
            [](int32_t x, int32_t y, void* user) {
                static_cast<std::vector<std::pair<int32_t, int32_t>>*>(user)->push_back({x, y});
            },
            &walked);
        EXPECT_EQ(walked, c.points) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;

        cRGBABlock image(8, 8);
        cRGBABlock::DrawLineRaw(&image, c.x0, c.y0, c.x1, c.y1, &kInk);
        EXPECT_EQ(InkedPixels(image), tPoints(c.points.begin(), c.points.end()));
    }
}

TEST(DrawOnImageTest, ClippedDrawersStayInside) {
    cRGBABlock image(5, 8);
    cRGBABlock::DrawLine(&image, -10, 5, 10, 5, &kInk);
    EXPECT_EQ(InkedPixels(image), (tPoints{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}));
    cRGBABlock::DrawLine(nullptr, 0, 0, 1, 1, &kInk);

    cRGBABlock runs(5, 5);
    // The ends may come in either order and are cut to the block: 7 to 3 in row 0 of a 5-wide
    // block leaves columns 3 and 4. The column run from 9 to 3 likewise leaves rows 3 and 4, while
    // row -1, column 5 and x = -1 leave nothing.
    cRGBABlock::DrawHLine(&runs, 7, 3, 0, &kInk);
    cRGBABlock::DrawHLine(&runs, 0, 4, -1, &kInk);
    runs.DrawVLine(0, 9, 3, &kInk);
    runs.DrawVLine(5, 0, 4, &kInk);
    runs.PutPixel(-1, 2, &kInk);
    runs.PutPixel(2, 2, &kInk);
    EXPECT_EQ(InkedPixels(runs), (tPoints{{3, 0}, {4, 0}, {0, 3}, {0, 4}, {2, 2}}));

    // A line far outside, and one crossing the corner diagonally.
    cRGBABlock corner(4, 4);
    cRGBABlock::DrawLine(&corner, -100, -100, -50, 90, &kInk);
    EXPECT_TRUE(InkedPixels(corner).empty());
    cRGBABlock::DrawLine(&corner, -2, -2, 6, 6, &kInk);
    EXPECT_EQ(InkedPixels(corner), (tPoints{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(DrawOnImageTest, LineOverComposes) {
    cRGBABlock image(3, 1);
    image.At(1, 0) = {100, 100, 100, 200};
    image.At(2, 0) = {100, 100, 100, 200};
    const cRGBAPixel half{10, 20, 30, 128};
    image.DrawLineOver(0, 0, 1, 0, &half);
    const cRGBAPixel none{};
    image.DrawLineOver(2, 0, 2, 0, &none);
    EXPECT_EQ(PixelText(image.At(0, 0)), PixelText(half));                // a zero pixel takes the colour
    EXPECT_EQ(PixelText(image.At(1, 0)), PixelText({60, 70, 80, 228}));   // colour + pixel x 127 / 255
    EXPECT_EQ(PixelText(image.At(2, 0)), PixelText({100, 100, 100, 200})); // a zero colour changes nothing
}

TEST(DrawOnImageTest, CirclesAndDiscs) {
    struct cCase {
        const char* name;
        bool disc;
        int32_t r;
        tPoints expected;
    };
    // Radius 0 is a single pixel for both drawers, and a disc of negative radius draws nothing.
    // The disc of radius 2 includes offset (2, 1), squared distance 5, but not (2, 2), squared
    // distance 8.
    const cCase cases[] = {
        {"circle 0", false, 0, {{4, 4}}},
        {"disc 0", true, 0, {{4, 4}}},
        {"disc 1", true, 1, {{4, 4}, {3, 4}, {5, 4}, {4, 3}, {4, 5}}},
        {"disc -1", true, -1, {}},
        {"circle 1", false, 1, {{4, 3}, {4, 5}, {3, 4}, {5, 4}}},
        {"disc 2", true, 2, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3},
                             {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {3, 2}, {4, 2}, {5, 2}, {3, 6}, {4, 6}, {5, 6}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(9, 9);
        if (c.disc)
            cRGBABlock::DrawDisc(&image, 4, 4, c.r, &kInk);
        else
            cRGBABlock::DrawCircle(&image, 4, 4, c.r, &kInk);
        EXPECT_EQ(InkedPixels(image), c.expected);
    }

    // A disc and circle larger than the image are clipped, and every disc pixel lies within the radius.
    cRGBABlock small(6, 6);
    cRGBABlock::DrawDisc(&small, 1, 1, 7, &kInk);
    cRGBABlock::DrawCircle(&small, 1, 1, 7, &kInk);
    EXPECT_EQ(InkedPixels(small).size(), 36u);
    cRGBABlock big(41, 41);
    cRGBABlock::DrawDisc(&big, 20, 20, 20, &kInk);
    // The limit is r x r + r rather than r x r because the edge falls on whole pixels: radius 2
    // already inks squared distance 5, within 4 + 2 = 6.
    for (auto [x, y] : InkedPixels(big))
        EXPECT_LE((x - 20) * (x - 20) + (y - 20) * (y - 20), 20 * 20 + 20) << x << "," << y;
    EXPECT_EQ(big.At(20, 0), kInk);
    EXPECT_EQ(big.At(0, 20), kInk);
}

TEST(DrawOnImageTest, RectFrames) {
    cRGBABlock thin(6, 6);
    cRGBABlock::DrawRectFrame(&thin, 1, 1, 4, 3, &kInk, 1);
    EXPECT_EQ(InkedPixels(thin), (tPoints{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3},
                                          {4, 3}}));
    cRGBABlock thick(7, 7);
    // The thickness grows inwards from the corners: two pixels off each side of 7 leave a 3 x 3
    // hole.
    cRGBABlock::DrawRectFrame(&thick, 0, 0, 6, 6, &kInk, 2);
    tPoints inked = InkedPixels(thick);
    EXPECT_EQ(inked.size(), 49u - 9u);
    for (int32_t y = 2; y <= 4; ++y)
        for (int32_t x = 2; x <= 4; ++x)
            EXPECT_FALSE(inked.count({x, y})) << x << "," << y;
}

TEST(DrawOnImageTest, GradientTriangleFillsBetweenTheCorners) {
    const cRGBAPixel red{0, 0, 255, 255};
    // With 100 nothing is split, as the longest edge is about 17. With 3 it is halved three times
    // (17, 8.5, 4.2, 2.1), which puts seams between pieces inside the triangle.
    for (double edge : {100.0, 3.0}) {
        SCOPED_TRACE(edge);
        cRGBABlock image(20, 20);
        FillGradientTriangle(&image, {2, 2}, red, {14, 2}, red, {2, 14}, red, edge);
        // Split pieces meet with anti-aliased edges that add up to within a few levels of the colour.
        const cRGBAPixel inside = image.At(5, 5);
        // Only the unsplit triangle must give the exact colour. With seams the alpha may drop to
        // 245, and red has to drop with it because pixels are premultiplied.
        if (edge > 50) {
            EXPECT_EQ(PixelText(inside), PixelText(red));
        }
        EXPECT_GE(inside.a, 245);
        EXPECT_EQ(inside.r, inside.a);
        EXPECT_EQ(inside.b + inside.g, 0);
        // (13, 13) lies inside the bounding box but beyond the slanted side x + y = 16, so it has
        // to stay empty.
        EXPECT_EQ(PixelText(image.At(13, 13)), PixelText({}));
        EXPECT_EQ(PixelText(image.At(0, 0)), PixelText({}));
    }
    // Between a black and a white corner, the colour at the middle lies between them.
    cRGBABlock image(40, 8);
    const cRGBAPixel black{0, 0, 0, 255}, white{255, 255, 255, 255};
    FillGradientTriangle(&image, {0, 0}, black, {39, 0}, white, {0, 7}, black, 4);
    EXPECT_LT(image.At(2, 1).g, image.At(25, 1).g);
    // Degenerate and huge triangles are safe.
    FillGradientTriangle(&image, {1e9, 0}, red, {-1e9, 0}, red, {0, 1e9}, red, 1);
    FillGradientTriangle(nullptr, {0, 0}, red, {1, 0}, red, {0, 1}, red, 1);
}

// A triangle that crosses the target's right and bottom edges draws the same pixels there as in a larger target; one
// that hangs over the left or top edge is drawn where it covers the target; one that lies far off every side (beyond
// the reach of an integer position) draws nothing.
TEST(DrawOnImageTest, GradientTriangleIsClippedToTheTarget) {
    const cRGBAPixel red{0, 0, 255, 255}, green{0, 255, 0, 200}, blue{255, 0, 0, 255};
    struct cCase {
        cGradientCorner p0, p1, p2;
        double edge;
    };
    constexpr int32_t kSide = 20;
    // The largest coordinate is 45.5, so each triangle fits whole into the 60 x 60 reference
    // image. The first two cases differ only in the edge limit: once unsplit, once split.
    const cCase crossing[] = {
        {{3.5, 4.5}, {34.5, 13.5}, {12.5, 45.5}, 100},
        {{3.5, 4.5}, {34.5, 13.5}, {12.5, 45.5}, 4},
        {{25, 2}, {0, 9.25}, {18.75, 31}, 6},
    };
    for (const cCase& c : crossing) {
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " edge " << c.edge);
        cRGBABlock clipped(kSide, kSide);
        FillGradientTriangle(&clipped, c.p0, red, c.p1, green, c.p2, blue, c.edge);
        cRGBABlock whole(3 * kSide, 3 * kSide);
        FillGradientTriangle(&whole, c.p0, red, c.p1, green, c.p2, blue, c.edge);
        int32_t inked = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                ASSERT_EQ(PixelText(clipped.At(x, y)), PixelText(whole.At(x, y))) << x << "," << y;
                inked += clipped.At(x, y).a != 0;
            }
        EXPECT_GT(inked, 0);
    }
    cRGBABlock overLeftAndTop(kSide, kSide);
    FillGradientTriangle(&overLeftAndTop, {-30.5, -20}, red, {15, 5}, green, {-2, 40}, blue, 3);
    EXPECT_NE(overLeftAndTop.At(0, 5).a, 0);
    EXPECT_EQ(PixelText(overLeftAndTop.At(19, 0)), PixelText({}));
    // 3e9 is above the largest int32_t, 2147483647, so such a corner can't be converted to an
    // integer position before clipping. At 1e300 adding 10 changes nothing in a double, so that
    // triangle has no width either. The last case is in range and simply lies right of the target.
    const cCase faraway[] = {
        {{3e9, 5}, {3e9 + 10, 5}, {3e9, 15}, 1},
        {{5, -3e9}, {15, -3e9}, {5, -3e9 + 10}, 1},
        {{-1e300, 5}, {-1e300 + 10, 5}, {-1e300, 15}, 1},
        {{40, 5}, {50, 5}, {40, 15}, 1},
    };
    for (const cCase& c : faraway) {
        SCOPED_TRACE(testing::Message() << c.p0.x << "," << c.p0.y);
        cRGBABlock image(kSide, kSide);
        FillGradientTriangle(&image, c.p0, red, c.p1, green, c.p2, blue, c.edge);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                ASSERT_EQ(PixelText(image.At(x, y)), PixelText({})) << x << "," << y;
    }
}

// A triangle with corners tens of thousands of pixels apart on a small target is drawn through a scratch image of the
// target's size, not of its box (which would take 14 GB here).
TEST(DrawOnImageTest, GradientTriangleOfALargeBoxNeedsOnlyTheTarget) {
    const cRGBAPixel red{0, 0, 255, 255};
    cRGBABlock image(16, 16);
    FillGradientTriangle(&image, {1, 1}, red, {60000, 1}, red, {1, 60000}, red, 1e9);
    EXPECT_EQ(PixelText(image.At(0, 0)), PixelText({}));
    EXPECT_GE(image.At(8, 8).a, 245);
    EXPECT_EQ(image.At(8, 8).r, image.At(8, 8).a);
}

// A renderer standing in for the toolkit's: it records what it is asked to draw.
struct cRecordedText {
    int32_t calls = 0;
    int32_t x = 0, y = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t colour = 0;
} gRecordedText;

TEST(DrawOnImageTest, TextGoesThroughTheInstalledRenderer) {
    // Each callback follows a simple rule that shows in the result: a width of 28 is 7 x 4 units,
    // and a line height of 16 is 8 interface units doubled.
    cImageTextRenderer renderer;
    renderer.measure = [](const char16_t*, int32_t count) { return 7 * count; };
    renderer.draw = [](const char16_t*, cRGBABlock*, uint32_t colour, int32_t x, int32_t y, int32_t x0, int32_t y0,
                       int32_t x1,
                       int32_t y1) { gRecordedText = {gRecordedText.calls + 1, x, y, x0, y0, x1, y1, colour}; };
    renderer.ascent = [] { return 9; };
    renderer.descent = [] { return 3; };
    renderer.scale = [](int32_t n) { return 2 * n; };
    SetImageTextRenderer(&renderer);

    const cWString text(u"abcd");
    EXPECT_EQ(GetTextLineHeight(), 16);
    EXPECT_EQ(GetTextWidth(text), 28);
    EXPECT_EQ(GetTextPrefixWidth(text, -3), 0);
    EXPECT_EQ(GetTextPrefixWidth(text, 2), 14);
    EXPECT_EQ(GetTextPrefixWidthClamped(text, 9), 28);
    EXPECT_EQ(GetWideTextWidth(u"abc"), 21);
    EXPECT_EQ(GetWideTextWidth(nullptr), 0);
    EXPECT_EQ(GetWideTextCountWidth(u"abc", 2), 14);

    cRGBABlock image(30, 40);
    gRecordedText = {};
    cRGBABlock::DrawText(&image, 3, 4, text, &kInk);
    EXPECT_EQ(gRecordedText.calls, 1);
    // The baseline is the top, 4, plus the line height, 16. The colour arrives with alpha in the
    // high byte: 255, 30, 20, 10 become FF, 1E, 14, 0A.
    EXPECT_EQ(gRecordedText.y, 20);
    EXPECT_EQ(gRecordedText.colour, 0xFF1E140Au);
    EXPECT_EQ(std::vector<int32_t>({gRecordedText.x0, gRecordedText.y0, gRecordedText.x1, gRecordedText.y1}),
              std::vector<int32_t>({0, 0, 29, 39}));

    cRGBABlock::DrawTextClippedRaw(&image, 3, 4, u"x", &kInk, -5, 10, 100, 12);
    EXPECT_EQ(std::vector<int32_t>({gRecordedText.x0, gRecordedText.y0, gRecordedText.x1, gRecordedText.y1}),
              std::vector<int32_t>({0, 10, 29, 12}));
    // Null text and a clip that begins at column 50 of a 30-wide block must not reach the
    // renderer, so the count stays at 2.
    cRGBABlock::DrawTextClippedRaw(&image, 3, 4, nullptr, &kInk, 0, 0, 9, 9);
    cRGBABlock::DrawTextClipped(&image, 3, 4, text, &kInk, 50, 0, 60, 9);
    EXPECT_EQ(gRecordedText.calls, 2);

    // The background box runs from baseline - ascent + 1 to baseline + descent - 1 and over the text's width.
    const cRGBAPixel box{1, 1, 1, 255};
    // The baseline is 0 + 16, so the box covers rows 16 - 9 + 1 = 8 to 16 + 3 - 1 = 18. Two
    // characters are 14 wide, and with both ends included the box covers columns 2 to 16.
    cRGBABlock::DrawTextOnBackground(&image, 2, 0, cWString(u"ab"), &kInk, &box);
    EXPECT_EQ(gRecordedText.calls, 3);
    EXPECT_EQ(image.At(2, 8), box);
    EXPECT_EQ(image.At(16, 18), box);
    EXPECT_EQ(image.At(2, 7), cRGBAPixel{});
    EXPECT_EQ(image.At(2, 19), cRGBAPixel{});
    EXPECT_EQ(image.At(17, 10), cRGBAPixel{});

    // The renderer is process-wide state, so it is removed before the test ends. Without one the 8
    // units are not scaled, and drawing leaves the count at 3.
    SetImageTextRenderer(nullptr);
    EXPECT_EQ(GetTextWidth(text), 0);
    EXPECT_EQ(GetTextLineHeight(), 8);
    cRGBABlock::DrawText(&image, 3, 4, text, &kInk);
    EXPECT_EQ(gRecordedText.calls, 3);
}

} // namespace
