#include "image/raster_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/blending_modes.h"
#include "image/internal/pixel_test_support.h"
#include "image/pixel_source.h"

namespace {

const cRGBAPixel kRasterDrawWhite{255, 255, 255, 255};

std::string RasterDrawPicture(const cRGBABlock& image) {
    std::string text;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x)
            text += std::to_string(image.At(x, y).a) + " ";
        text += "\n";
    }
    return text;
}

TEST(ComposePixelOverTest, Cases) {
    struct cCase {
        cRGBAPixel source;
        cRGBAPixel destination;
        cRGBAPixel expected;
    };
    const cCase cases[] = {
        {{10, 20, 30, 40}, {0, 0, 0, 0}, {10, 20, 30, 40}},           // nothing below: the source
        {{10, 20, 30, 255}, {90, 90, 90, 200}, {10, 20, 30, 255}},    // opaque source replaces
        {{0, 0, 0, 0}, {90, 90, 90, 200}, {90, 90, 90, 200}},         // nothing on top: the destination
        {{10, 20, 30, 128}, {100, 100, 100, 200}, {60, 70, 80, 228}}, // rounded 127/255 of the destination added
        {{0, 0, 0, 1}, {255, 255, 255, 255}, {254, 254, 254, 255}},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ComposePixelOver(c.source, c.destination), c.expected)
            << PixelText(c.source) << " over " << PixelText(c.destination);
}

TEST(SmoothLineTest, ShallowLineSplitsEachStepBetweenTwoRows) {
    struct cCase {
        int32_t x1;
        int32_t y1;
        std::vector<std::vector<int32_t>> expected; // rows of alpha (white: every byte the same)
    };
    const cCase cases[] = {
        // (0,0)-(3,1): steps at err 1, -1, 0 give weights 171/85, 171/85, 256/0.
        {3, 1, {{255, 170, 84, 0}, {0, 84, 170, 255}}},
        // (0,0)-(2,1): err 1 is exactly half a step: no step yet, the weight split 128/128 toward the next row.
        {2, 1, {{255, 127, 0}, {0, 127, 255}}},
    };
    for (const cCase& c : cases) {
        const int32_t w = c.x1 + 1;
        const int32_t h = c.y1 + 1;
        // Drawn either way round, and the steep line transposed, the picture is the same.
        for (bool reversed : {false, true}) {
            cRGBABlock image(w, h);
            cRGBABlock steep(h, w);
            if (reversed) {
                image.DrawSmoothLine(c.x1, c.y1, 0, 0, kRasterDrawWhite);
                steep.DrawSmoothLine(c.y1, c.x1, 0, 0, kRasterDrawWhite);
            } else {
                image.DrawSmoothLine(0, 0, c.x1, c.y1, kRasterDrawWhite);
                steep.DrawSmoothLine(0, 0, c.y1, c.x1, kRasterDrawWhite);
            }
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t v = uint8_t(c.expected[size_t(y)][size_t(x)]);
                    EXPECT_EQ(image.At(x, y), (cRGBAPixel{v, v, v, v}))
                        << c.x1 << "," << c.y1 << (reversed ? " reversed " : " ") << x << "," << y << "\n"
                        << RasterDrawPicture(image);
                    EXPECT_EQ(steep.At(y, x), (cRGBAPixel{v, v, v, v}))
                        << "steep " << c.x1 << "," << c.y1 << (reversed ? " reversed " : " ") << y << "," << x << "\n"
                        << RasterDrawPicture(steep);
                }
        }
    }
}

TEST(SmoothLineTest, SpecialDirections) {
    struct cCase {
        int32_t x0, y0, x1, y1;
        std::vector<std::pair<int32_t, int32_t>> full; // pixels at full colour; every other pixel is untouched
    };
    const cCase cases[] = {
        {2, 2, 2, 2, {{2, 2}}},
        {1, 3, 4, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {4, 1, 4, 3, {{4, 1}, {4, 2}, {4, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {4, 0, 1, 3, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
    };
    const cRGBAPixel colour{10, 20, 30, 128};
    for (const cCase& c : cases) {
        auto image = RandomImageOf(6, 6, 11);
        auto before = RandomImageOf(6, 6, 11);
        image->DrawSmoothLine(c.x0, c.y0, c.x1, c.y1, colour);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                bool full = false;
                for (auto [fx, fy] : c.full)
                    full = full || (fx == x && fy == y);
                const cRGBAPixel want = full ? ComposePixelOver(colour, before->At(x, y)) : before->At(x, y);
                EXPECT_EQ(image->At(x, y), want)
                    << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " at " << x << "," << y;
            }
    }
}

TEST(SmoothLineTest, ClippedLinesMatchTheWindowOfAnUnclippedOne) {
    // A line drawn on a small image equals the same window of the line drawn on a large image that holds it whole.
    std::mt19937 random(5);
    const int32_t offset = 40;
    for (int n = 0; n < 300; ++n) {
        const int32_t x0 = int32_t(random() % 40) - 15;
        const int32_t y0 = int32_t(random() % 40) - 15;
        const int32_t x1 = int32_t(random() % 40) - 15;
        const int32_t y1 = int32_t(random() % 40) - 15;
        cRGBABlock small(9, 7);
        cRGBABlock large(100, 100);
        small.DrawSmoothLine(x0, y0, x1, y1, kRasterDrawWhite);
        large.DrawSmoothLine(x0 + offset, y0 + offset, x1 + offset, y1 + offset, kRasterDrawWhite);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x)
                ASSERT_EQ(small.At(x, y), large.At(x + offset, y + offset))
                    << x0 << "," << y0 << "-" << x1 << "," << y1 << " at " << x << "," << y;
    }
    // Far-off end points do not overflow the stepping.
    cRGBABlock image(4, 4);
    image.DrawSmoothLine(INT32_MIN, 0, INT32_MIN + 3, 1, kRasterDrawWhite);
    EXPECT_TRUE(image.IsEmpty());
}

TEST(ArcTest, EndsAndDirection) {
    // Equal angles: the single point at the left of the centre.
    cRGBABlock dot(21, 21);
    dot.DrawArc(10, 10, 6, 0, 0, kRasterDrawWhite);
    EXPECT_EQ(dot.At(4, 10), kRasterDrawWhite);
    dot.At(4, 10) = cRGBAPixel{};
    EXPECT_TRUE(dot.IsEmpty());

    // 0 to pi: from the left of the centre over the top to the right; nothing below the centre row.
    for (bool reversed : {false, true}) {
        cRGBABlock image(21, 21);
        if (reversed)
            image.DrawArc(10, 10, 6, M_PI, 0, kRasterDrawWhite);
        else
            image.DrawArc(10, 10, 6, 0, M_PI, kRasterDrawWhite);
        EXPECT_EQ(image.At(4, 10), kRasterDrawWhite) << RasterDrawPicture(image);
        EXPECT_EQ(image.At(16, 10), kRasterDrawWhite) << RasterDrawPicture(image);
        EXPECT_EQ(image.At(10, 4), kRasterDrawWhite) << RasterDrawPicture(image);
        for (int32_t y = 11; y < 21; ++y)
            for (int32_t x = 0; x < 21; ++x)
                EXPECT_EQ(image.At(x, y), cRGBAPixel{}) << x << "," << y;
        for (int32_t x = 0; x < 21; ++x)
            EXPECT_EQ(image.At(x, 2), cRGBAPixel{}) << "above the top at " << x;
    }
    // Angles that are not numbers draw at most the degenerate end point and never crash.
    cRGBABlock odd(5, 5);
    odd.DrawArc(2, 2, 1, NAN, 1, kRasterDrawWhite);
    odd.DrawArc(2, 2, 1, 0, INFINITY, kRasterDrawWhite);
}

// A source that is one colour everywhere and remembers every read.
class cRecordingSource : public nImage8::cPixelSource<cRGBAPixel> {
public:
    explicit cRecordingSource(cRGBAPixel colour) : mColour(colour) {}
    cRGBAPixel Sample(double, double) override { return mColour; }
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override {
        mReads.push_back({x, y, dx, dy});
        return mColour;
    }
    void SampleRow(cRGBAPixel*, int32_t, int32_t, int32_t) override {}
    void SampleLineFiltered(cRGBAPixel*, double, double, double, double, int32_t, double, double) override {}
    void SampleLine(cRGBAPixel*, double, double, double, double, int32_t) override {}

    struct cRead {
        double x, y, dx, dy;
    };
    cRGBAPixel mColour;
    std::vector<cRead> mReads;
};

cVector3 Vec(double x, double y) {
    return cVector3{x, y, 0};
}

// Counts the draws on every pixel: the Add mode puts one unit per draw on a zero image.
std::vector<int32_t> DrawCounts(const cRGBABlock& image) {
    std::vector<int32_t> counts;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            counts.push_back(image.At(x, y).a);
    return counts;
}

TEST(TexturedQuadTest, EveryPixelOfAQuadIsDrawnExactlyOnce) {
    cRecordingSource unit(cRGBAPixel{1, 1, 1, 1});
    struct cCase {
        cVector3 p[4];
        int32_t inside; // pixels drawn, or -1 to only check that none is drawn twice
    };
    const cCase cases[] = {
        {{Vec(0, 0), Vec(8, 0), Vec(8, 8), Vec(0, 8)}, 64}, // the diagonals run through pixel centres
        {{Vec(2, 1), Vec(6, 1), Vec(6, 9), Vec(2, 9)}, 32},
        {{Vec(5, 0.5), Vec(9.7, 5), Vec(5.2, 9.3), Vec(0.3, 4.9)}, -1},
        {{Vec(1, 1), Vec(11, 3), Vec(7.5, 11.5), Vec(0.5, 7)}, -1},
    };
    for (const cCase& c : cases) {
        cRGBABlock image(12, 12);
        DrawTexturedQuad(c.p[0], c.p[1], c.p[2], c.p[3], c.p[0], c.p[1], c.p[2], c.p[3], &unit, &image, 0, kBlendAdd);
        int32_t drawn = 0;
        for (int32_t n : DrawCounts(image)) {
            EXPECT_LE(n, 1) << RasterDrawPicture(image);
            drawn += n;
        }
        if (c.inside >= 0)
            EXPECT_EQ(drawn, c.inside) << RasterDrawPicture(image);
        else
            EXPECT_GT(drawn, 30);
    }
}

TEST(TexturedQuadTest, MapsTheTextureOntoTheTarget) {
    auto picture = RandomImageOf(8, 8, 21, true);
    nImage8::cPixelSourceRGBANearestPoint source(picture.get());
    // Straight copy, and the texture mirrored left to right.
    for (bool mirrored : {false, true}) {
        cRGBABlock target(8, 8);
        const double l = mirrored ? 8 : 0;
        const double r = mirrored ? 0 : 8;
        DrawTexturedQuad(Vec(l, 0), Vec(r, 0), Vec(r, 8), Vec(l, 8), Vec(0, 0), Vec(8, 0), Vec(8, 8), Vec(0, 8),
                         &source, &target, 0, kBlendColor);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(target.At(x, y), picture->At(mirrored ? 7 - x : x, y)) << mirrored << " " << x << "," << y;
    }
}

TEST(TexturedQuadTest, FootprintIsTheStepFromTheLeftNeighbour) {
    // The texture is twice the size of the screen quad: one column step moves two texture pixels, along s when the
    // texture lies straight and along t when it is turned a quarter.
    for (bool turned : {false, true}) {
        cRecordingSource source(kRasterDrawWhite);
        cRGBABlock target(10, 10);
        const cVector3 t1 = turned ? Vec(0, 16) : Vec(16, 0);
        const cVector3 t3 = turned ? Vec(16, 0) : Vec(0, 16);
        DrawTexturedQuad(Vec(0, 0), t1, Vec(16, 16), t3, Vec(1, 1), Vec(9, 1), Vec(9, 9), Vec(1, 9), &source, &target,
                         0, kBlendColor);
        ASSERT_EQ(source.mReads.size(), 64u);
        for (const auto& read : source.mReads) {
            EXPECT_NEAR(read.dx, 2.0, 1e-3) << turned;
            EXPECT_EQ(read.dx, read.dy);
            EXPECT_GE(std::min(read.x, read.y), 0);
            EXPECT_LE(std::max(read.x, read.y), 16);
        }
    }
}

TEST(TexturedTriangleTest, RowsFieldsAndDegenerateShapes) {
    cRecordingSource unit(cRGBAPixel{1, 1, 1, 1});
    const cVector3 a = Vec(0, 0), b = Vec(10, 0), c = Vec(0, 10), d = Vec(10, 10);
    auto draw = [&](cRGBABlock& image, int32_t first, int32_t last, int32_t field) {
        DrawTexturedQuad(a, b, d, c, a, b, d, c, &unit, &image, first, last, field, kBlendAdd);
    };
    cRGBABlock whole(10, 10);
    DrawTexturedQuad(a, b, d, c, a, b, d, c, &unit, &whole, 0, kBlendAdd);

    // Two disjoint row bands draw the whole picture, and neither touches the other's rows.
    cRGBABlock top(10, 10);
    draw(top, -5, 3, 0);
    cRGBABlock bands(10, 10);
    draw(bands, -5, 3, 0);
    draw(bands, 4, 50, 0);
    EXPECT_EQ(DrawCounts(bands), DrawCounts(whole));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(top.At(x, y).a, y <= 3 ? whole.At(x, y).a : 0) << x << "," << y;

    // Field 1 draws only odd rows, field 2 only even rows.
    for (int32_t field : {1, 2}) {
        cRGBABlock image(10, 10);
        draw(image, 0, 9, field);
        for (int32_t y = 0; y < 10; ++y) {
            const bool drawn = field == 1 ? (y & 1) == 1 : (y & 1) == 0;
            for (int32_t x = 0; x < 10; ++x)
                EXPECT_EQ(image.At(x, y).a, drawn ? whole.At(x, y).a : 0) << field << ": " << x << "," << y;
        }
    }

    // Collinear vertices, a shape wholly outside, and null images draw nothing.
    cRGBABlock image(10, 10);
    DrawTexturedTriangle(a, d, Vec(5, 5), a, d, Vec(5, 5), &unit, &image, 0, kBlendAdd);
    DrawTexturedQuad(a, b, d, c, Vec(20, 0), Vec(30, 0), Vec(30, 10), Vec(20, 10), &unit, &image, 0, kBlendAdd);
    DrawTexturedQuad(a, b, d, c, Vec(0, -20), Vec(10, -20), Vec(10, -11), Vec(0, -11), &unit, &image, 0, kBlendAdd);
    DrawTexturedQuad(a, b, d, c, a, b, d, c, &unit, nullptr, 0, kBlendAdd);
    DrawTexturedQuad(a, b, d, c, a, b, d, c, nullptr, &image, 0, kBlendAdd);
    DrawTexturedQuad(a, b, d, c, Vec(NAN, 0), b, d, c, &unit, &image, 0, kBlendAdd);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(unit.mReads.size(), size_t(100 + 40 + 100 + 50 + 50));
}

TEST(TexturedTriangleTest, EdgeOppositeVertexOneBelongsToTheNeighbour) {
    // Two triangles sharing the edge (0,0)-(6,6), on which the centres of the diagonal pixels lie: the one that has
    // it opposite vertex 0 draws them, the one that has it opposite vertex 1 does not.
    cRecordingSource unit(cRGBAPixel{1, 1, 1, 1});
    cRGBABlock first(6, 6);
    DrawTexturedTriangle(Vec(0, 0), Vec(6, 0), Vec(6, 6), Vec(6, 0), Vec(6, 6), Vec(0, 0), &unit, &first, 0, kBlendAdd);
    cRGBABlock second(6, 6);
    DrawTexturedTriangle(Vec(0, 0), Vec(0, 6), Vec(6, 6), Vec(0, 0), Vec(0, 6), Vec(6, 6), &unit, &second, 0,
                         kBlendAdd);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(first.At(i, i).a, 1) << i << "\n" << RasterDrawPicture(first);
        EXPECT_EQ(second.At(i, i).a, 0) << i << "\n" << RasterDrawPicture(second);
    }
}

} // namespace
