#include "image/image_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/compositing.h"
#include "image/internal/pixel_test_support.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace {

// Each pixel's blue byte holds its column and its green byte its row, so a mirrored image tells where every pixel
// came from.
void FillCoordinates(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), 0, 255};
}

TEST(MirrorTest, EveryPixelComesFromItsMirroredPlace) {
    struct cCase {
        int32_t width;
        int32_t height;
        bool vertical;
    };
    for (const cCase& c : {cCase{5, 3, false}, cCase{4, 4, false}, cCase{1, 2, false}, cCase{3, 5, true},
                           cCase{4, 4, true}, cCase{2, 1, true}}) {
        cRGBABlock image(c.width, c.height);
        ASSERT_TRUE(image.HasPixels());
        FillCoordinates(image);
        if (c.vertical)
            image.MirrorVertical();
        else
            image.MirrorHorizontal();
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t fromX = c.vertical ? x : c.width - 1 - x;
                const int32_t fromY = c.vertical ? c.height - 1 - y : y;
                EXPECT_EQ(image.At(x, y).b, fromX) << c.width << "x" << c.height << " at " << x << "," << y;
                EXPECT_EQ(image.At(x, y).g, fromY) << c.width << "x" << c.height << " at " << x << "," << y;
            }
    }
    // An image without pixels is left alone.
    cRGBABlock empty = cRGBABlock::ConstructWrapping(nullptr, 0, 0, 1);
    empty.MirrorHorizontal();
    empty.MirrorVertical();
    EXPECT_FALSE(empty.HasPixels());
}

// Row y of an image as a vector, for comparing whole rows.
std::vector<cRGBAPixel> RowOf(const cRGBABlock& image, int32_t y) {
    return std::vector<cRGBAPixel>(image.Row(y), image.Row(y) + image.Width());
}

bool SameImage(const cRGBABlock& a, const cRGBABlock& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (RowOf(a, y) != RowOf(b, y))
            return false;
    return true;
}

TEST(FieldTest, DuplicateFieldCopiesEachPairOneWay) {
    for (int32_t height : {1, 2, 4, 5}) {
        for (int32_t which : {0, 1, 7}) {
            auto image = RandomImageOf(3, height, 40 + height);
            auto before = RandomImageOf(3, height, 40 + height);
            image->DuplicateField(which);
            for (int32_t y = 0; y < height; ++y) {
                // A pair (2k, 2k + 1) becomes two copies of one of its rows; a last unpaired row stays.
                int32_t from = y;
                if ((y & 1) == 0 && y + 1 < height && which != 0)
                    from = y + 1;
                if ((y & 1) == 1 && which == 0)
                    from = y - 1;
                EXPECT_EQ(RowOf(*image, y), RowOf(*before, from))
                    << "height " << height << " which " << which << " row " << y;
            }
        }
    }
}

TEST(FieldTest, InterleaveTakesOddRowsFromTheOtherImage) {
    auto even = RandomImageOf(4, 5, 1);
    auto odd = RandomImageOf(4, 5, 2);
    cRGBABlock destination(4, 5);
    even->InterleaveFields(odd.get(), &destination);
    for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(RowOf(destination, y), RowOf(y & 1 ? *odd : *even, y)) << y;

    // Into itself: the even rows are its own (skipped), the odd rows come from the other image.
    auto self = RandomImageOf(4, 5, 1);
    self->InterleaveFields(odd.get(), self.get());
    EXPECT_TRUE(SameImage(*self, destination));

    // A smaller odd-row source or destination is never read or written past its end.
    cRGBABlock shortOdd = cRGBABlock::CopyConstruct(*odd);
    shortOdd.Resize(2, 2);
    cRGBABlock small(3, 4);
    even->InterleaveFields(&shortOdd, &small);
    EXPECT_EQ(small.At(2, 0), even->At(2, 0));
    EXPECT_EQ(small.At(1, 1), shortOdd.At(1, 1));
    EXPECT_EQ(small.At(2, 1), cRGBAPixel{});
    EXPECT_EQ(small.At(0, 3), cRGBAPixel{});
}

struct cDirtyRecord {
    int32_t calls = 0;
    int32_t rect[4] = {};
    int32_t updates = 0;
    cRGBABlock* current = nullptr;
};
cDirtyRecord gDirty;

TEST(FieldTest, DoublingRecomposesAndMarksTheCurrentImage) {
    gDirty = cDirtyRecord{};
    SetAddMainDirtyRectHook([](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        ++gDirty.calls;
        gDirty.rect[0] = x0;
        gDirty.rect[1] = y0;
        gDirty.rect[2] = x1;
        gDirty.rect[3] = y1;
    });
    cRGBABlock current(7, 9);
    gDirty.current = &current;
    cFieldDoublingHooks hooks;
    hooks.updateCurrentClip = [] { ++gDirty.updates; };
    hooks.currentImage = [] { return gDirty.current; };
    SetFieldDoublingHooks(hooks);

    auto even = RandomImageOf(4, 4, 5);
    auto odd = RandomImageOf(4, 4, 6);
    cRGBABlock destination(4, 4);
    even->DoubleFieldsInCurrent(odd.get(), &destination);
    EXPECT_EQ(RowOf(destination, 1), RowOf(*odd, 1));
    EXPECT_EQ(RowOf(destination, 2), RowOf(*even, 2));
    EXPECT_EQ(gDirty.updates, 1);
    ASSERT_EQ(gDirty.calls, 1);
    EXPECT_EQ(gDirty.rect[2], 7);
    EXPECT_EQ(gDirty.rect[3], 9);

    SetFieldDoublingHooks(cFieldDoublingHooks{});
    SetAddMainDirtyRectHook(nullptr);
}

TEST(SmoothVerticallyTest, MatchesTheColumnFormula) {
    // Wide enough for the columns to be shared among the workers.
    for (int32_t height : {1, 2, 3, 17}) {
        const int32_t width = 301;
        auto image = RandomImageOf(width, height, 9 + height);
        auto original = RandomImageOf(width, height, 9 + height);
        image->SmoothVertically();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* o = &original->At(x, y).b;
                const uint8_t* up = &original->At(x, std::max(y - 1, 0)).b;
                const uint8_t* got = &image->At(x, y).b;
                for (int c = 0; c < 4; ++c) {
                    int32_t want = o[c];
                    if (height > 1 && y < height - 1)
                        want = (up[c] + 2 * o[c] + (&original->At(x, y + 1).b)[c]) >> 2;
                    else if (height > 1)
                        want = (3 * o[c] + up[c]) >> 2;
                    ASSERT_EQ(got[c], want) << "height " << height << " at " << x << "," << y << " byte " << c;
                }
            }
    }
}

TEST(BoundingBoxTest, SmallestRectangleOfNonZeroWords) {
    struct cCase {
        std::vector<std::pair<int32_t, int32_t>> pixels;
        bool found;
        int32_t x, y, w, h;
    };
    const cCase cases[] = {
        {{}, false, 0, 0, 0, 0},
        {{{3, 7}}, true, 3, 7, 1, 1},
        {{{0, 0}, {9, 9}}, true, 0, 0, 10, 10},
        {{{5, 2}, {1, 6}, {8, 4}}, true, 1, 2, 8, 5},
    };
    for (const cCase& c : cases) {
        cRGBABlock image(10, 10);
        for (auto [x, y] : c.pixels)
            image.At(x, y) = cRGBAPixel{1, 0, 0, 0}; // any non-zero byte counts, even without alpha
        int32_t x = -1, y = -1, w = -1, h = -1;
        EXPECT_EQ(image.GetBoundingBox(&x, &y, &w, &h), c.found);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(GradientTest, HorizontalGradientStepsInQuarters) {
    // Width 4: d = 0, 64, 128, 192; a falling channel floors its negative steps.
    cRGBABlock image(4, 3);
    FillHorizontalGradient(&image, cRGBAPixel{255, 0, 100, 255}, cRGBAPixel{0, 255, 100, 0});
    const cRGBAPixel expected[4] = {{0, 255, 100, 0}, {63, 191, 100, 63}, {127, 127, 100, 127}, {191, 63, 100, 191}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(image.At(x, y), expected[x]) << x << "," << y << " " << PixelText(image.At(x, y));
    FillHorizontalGradient(nullptr, cRGBAPixel{}, cRGBAPixel{});
}

TEST(GradientTest, HueRampRunsFromFirstToLastHue) {
    cRGBABlock image(3, 2);
    FillHueRamp(&image, 0.0, 2.0 / 3.0); // red, green, blue
    const cRGBAPixel expected[3] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(image.At(x, y), expected[x]) << x << "," << y << " " << PixelText(image.At(x, y));
    // One pixel takes the first hue.
    cRGBABlock one(1, 1);
    FillHueRamp(&one, 2.0 / 3.0, 0.0);
    EXPECT_EQ(one.At(0, 0), (cRGBAPixel{255, 0, 0, 255}));
    FillHueRamp(nullptr, 0, 1);
}

TEST(ScaleRectNearestTest, PicksTheSourceColumnsAndRows) {
    // The source pixel at (x, y) holds x in blue and y in green.
    cRGBABlock source(8, 8);
    FillCoordinates(source);
    struct cCase {
        int32_t sx, sy, sw, sh, dw, dh;
        std::vector<int32_t> columns; // source column of each destination column
        std::vector<int32_t> rows;    // source row of each destination row
    };
    const cCase cases[] = {
        {0, 0, 4, 1, 2, 1, {0, 3}, {0}},
        {0, 0, 4, 4, 3, 2, {0, 1, 3}, {0, 3}},
        {1, 2, 2, 2, 4, 4, {1, 1, 2, 2}, {2, 2, 3, 3}},
        {2, 3, 5, 3, 1, 1, {6}, {3}}, // one column: the last source column
        {0, 0, 3, 3, 3, 3, {0, 1, 2}, {0, 1, 2}},
    };
    for (const cCase& c : cases) {
        cRGBABlock destination(6, 6);
        const uint32_t fill = 0xFFFFFFFF;
        destination.Fill(&fill);
        ScaleRectNearest(&source, c.sx, c.sy, c.sw, c.sh, &destination, 1, 1, c.dw, c.dh);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x < 1 + c.dw && y >= 1 && y < 1 + c.dh;
                const cRGBAPixel want =
                    inside ? source.At(c.columns[size_t(x - 1)], c.rows[size_t(y - 1)]) : ArgbPixel(0xFFFFFFFF);
                EXPECT_EQ(destination.At(x, y), want) << c.sw << "->" << c.dw << " at " << x << "," << y;
            }
    }
    // Null images and empty sizes do nothing.
    cRGBABlock destination(2, 2);
    ScaleRectNearest(nullptr, 0, 0, 1, 1, &destination, 0, 0, 1, 1);
    ScaleRectNearest(&source, 0, 0, 1, 1, nullptr, 0, 0, 1, 1);
    ScaleRectNearest(&source, 0, 0, 0, 1, &destination, 0, 0, 1, 1);
    ScaleRectNearest(&source, 0, 0, 1, 1, &destination, 0, 0, 1, -1);
    EXPECT_TRUE(destination.IsEmpty());
}

TEST(BlendScaledTest, WholeNumberGridsTakeTheNearestPath) {
    auto source = RandomImageOf(12, 10, 77);
    struct cCase {
        double sx, sy, xStep, yStep;
        int32_t opacity;
    };
    for (const cCase& c :
         {cCase{0, 0, 1, 1, 256}, cCase{2, 1, 2, 1, 256}, cCase{3, 4, 0, 2, 128}, cCase{1, 0, 1, 3, 200}}) {
        auto a = RandomImageOf(8, 6, 5);
        auto b = RandomImageOf(8, 6, 5);
        source->BlendScaled(c.sx, c.sy, a.get(), 1, 1, 4, 3, c.xStep, c.yStep, c.opacity);
        source->BlendScaledNearest(c.sx, c.sy, b.get(), 1, 1, 4, 3, c.xStep, c.yStep, c.opacity);
        EXPECT_TRUE(SameImage(*a, *b)) << c.sx << "," << c.sy << " step " << c.xStep << "," << c.yStep;
    }
    // The nearest path: row trunc((i + 0.5) * yStep + sy), column of (sx + 0.5 + j * xStep) in 16.16.
    cRGBABlock coordinates(8, 8);
    FillCoordinates(coordinates);
    cRGBABlock destination(3, 2);
    coordinates.BlendScaledNearest(1, 2, &destination, 0, 0, 3, 2, 2, 3, 256);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(destination.At(j, i).b, 1 + 2 * j);
            EXPECT_EQ(destination.At(j, i).g, int32_t((i + 0.5) * 3 + 2));
        }
}

TEST(BlendScaledTest, BilinearRowsAndColumns) {
    // Opaque source composed at full opacity onto zero pixels shows the resampled values themselves.
    cRGBABlock source(3, 3);
    source.At(0, 0) = cRGBAPixel{0, 0, 0, 255};
    source.At(1, 0) = cRGBAPixel{200, 0, 0, 255};
    source.At(2, 0) = cRGBAPixel{100, 0, 0, 255};
    source.At(0, 1) = cRGBAPixel{100, 40, 0, 255};
    source.At(1, 1) = cRGBAPixel{100, 40, 0, 255};
    // Row 0 along x with step 0.5 (fy = 0: the 8-bit weight path): 0, 100, 200, 150.
    cRGBABlock row(4, 1);
    source.BlendScaled(0, 0, &row, 0, 0, 4, 1, 0.5, 1, 256);
    const uint8_t wantRow[4] = {0, 100, 200, 150};
    for (int32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(row.At(j, 0).b, wantRow[j]) << j;
        EXPECT_EQ(row.At(j, 0).a, 255) << j;
    }
    // Half-way between rows 0 and 1 (the bilinear path): column 0 gives 50 blue, 20 green; column 0.5 gives 100.
    cRGBABlock between(2, 1);
    source.BlendScaled(0, 0.5, &between, 0, 0, 2, 1, 0.5, 1, 256);
    EXPECT_EQ(between.At(0, 0), (cRGBAPixel{50, 20, 0, 255}));
    EXPECT_EQ(between.At(1, 0), (cRGBAPixel{100, 20, 0, 255}));
    // A sixteenth of the way down is past the 0.002 threshold, so the row below still counts.
    cRGBABlock near(1, 1);
    source.BlendScaled(0, 0.0625, &near, 0, 0, 1, 1, 0.5, 1, 256);
    EXPECT_EQ(near.At(0, 0), (cRGBAPixel{6, 2, 0, 255}));

    // A sample whose alpha comes out 0 is transparent whatever its colour bytes, so the destination keeps its pixel.
    cRGBABlock clear(2, 2);
    clear.At(0, 0) = cRGBAPixel{90, 90, 90, 0};
    clear.At(1, 0) = cRGBAPixel{90, 90, 90, 0};
    cRGBABlock kept(1, 1);
    kept.At(0, 0) = cRGBAPixel{1, 2, 3, 4};
    clear.BlendScaled(0.25, 0, &kept, 0, 0, 1, 1, 0.5, 1, 256);
    EXPECT_EQ(kept.At(0, 0), (cRGBAPixel{1, 2, 3, 4}));
}

// A grid whose origin or step lies far beyond any image (whole numbers, so the nearest path) reads transparent pixels
// there: the destination keeps its pixels, except where a grid point still falls on the source.
TEST(BlendScaledTest, GridsFarOutsideReadTransparentPixels) {
    cRGBABlock source(4, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.At(x, y) = cRGBAPixel{200, 100, 50, 255};
    const cRGBAPixel kept{1, 2, 3, 4};
    struct cCase {
        double sx, sy, xStep, yStep;
        const char* read; // per destination pixel, row by row: 's' the source colour, '.' the destination kept
    };
    const cCase cases[] = {
        {1e300, 0, 1, 1, "...."},  {-1e300, 0, 1, 1, "...."}, {0, 1e300, 1, 1, "...."}, {0, -1e300, 1, 1, "...."},
        {3e9, 0, 1, 1, "...."},    {0, -3e9, 1, 1, "...."},   {1e15, 0, 1, 1, "...."},  {0, 0, 1e300, 1, "s.s."},
        {0, 0, -1e300, 0, "s.s."}, {0, 0, 1e15, 1, "s.s."},   {0, 0, 1, 1e300, "...."}, {2, 0, 3e9, 0, "s.s."},
        {-3e9, 1, 3e9, 0, ".s.s"}, {0, 0, 1, 1, "ssss"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " step " << c.xStep << "," << c.yStep);
        cRGBABlock destination(2, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                destination.At(x, y) = kept;
        source.BlendScaled(c.sx, c.sy, &destination, 0, 0, 2, 2, c.xStep, c.yStep, 256);
        std::string read;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                read += destination.At(x, y) == kept ? '.' : destination.At(x, y) == source.At(0, 0) ? 's' : '?';
        EXPECT_EQ(read, c.read);
    }
}

TEST(RotateTest, NearestQuarterAndHalfTurns) {
    cRGBABlock source(3, 3);
    FillCoordinates(source);
    struct cCase {
        double angle;
        int32_t (*fromX)(int32_t j, int32_t i);
        int32_t (*fromY)(int32_t j, int32_t i);
    };
    const cCase cases[] = {
        {0, [](int32_t j, int32_t) { return j; }, [](int32_t, int32_t i) { return i; }},
        {90, [](int32_t, int32_t i) { return 2 - i; }, [](int32_t j, int32_t) { return j; }},
        {180, [](int32_t j, int32_t) { return 2 - j; }, [](int32_t, int32_t i) { return 2 - i; }},
    };
    for (const cCase& c : cases) {
        cRGBABlock destination(3, 3);
        source.RotateNearestTo(&destination, c.angle, 1, 1);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                EXPECT_EQ(destination.At(j, i), source.At(c.fromX(j, i), c.fromY(j, i)))
                    << c.angle << " at " << j << "," << i;
    }
    // A vertical scale of 2 into a destination twice as tall repeats every row; outside the source is transparent.
    cRGBABlock tall(3, 6);
    source.RotateNearestTo(&tall, 0, 2, 1);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(RowOf(tall, i), RowOf(source, i / 2)) << i;
    cRGBABlock wide(5, 3);
    const uint32_t fill = 0xFFFFFFFF;
    wide.Fill(&fill);
    source.RotateNearestTo(&wide, 0, 1, 1);
    // Source x runs -0.5, 0.5 ... 3.5: truncation toward zero keeps -0.5 on column 0, and 3.5 is outside.
    EXPECT_EQ(wide.At(0, 1), source.At(0, 1));
    EXPECT_EQ(wide.At(1, 1), source.At(0, 1));
    EXPECT_EQ(wide.At(3, 1), source.At(2, 1));
    EXPECT_EQ(wide.At(4, 1), cRGBAPixel{});
    // A zero vertical scale puts every row outside the source instead of dividing into garbage.
    source.RotateNearestTo(&wide, 30, 0, 1);
    EXPECT_TRUE(wide.IsEmpty());
}

TEST(RotateTest, BilinearSamplesEveryDestinationPixelAtTheMappedPoint) {
    auto source = RandomImageOf(23, 17, 3);
    cRGBABlock destination(29, 64); // enough rows for the workers to share them
    const float angle = 37;
    const float b = 1.5f;
    const float c = 0.75f;
    source->RotateBilinearTo(&destination, angle, b, c);
    const float radians = float(angle * 3.14159265358979323846 / 180.0);
    const float s = std::sin(radians);
    const float k = std::cos(radians);
    for (int32_t i = 0; i < destination.Height(); ++i)
        for (int32_t j = 0; j < destination.Width(); ++j) {
            const float u = (float(j) + 0.5f) - 29 / 2.0f;
            const float w = c * ((float(i) + 0.5f) - 64 / 2.0f);
            const float x = k * u - s * w + 23 / 2.0f;
            const float y = (s * u + k * w) / b + 17 / 2.0f;
            ASSERT_EQ(destination.At(j, i), SampleBilinearFloat(source.get(), x, y)) << j << "," << i;
        }
    // No rotation at unit scales reproduces the image.
    cRGBABlock same(23, 17);
    source->RotateBilinearTo(&same, 0, 1, 1);
    EXPECT_TRUE(SameImage(same, *source));
}

} // namespace
