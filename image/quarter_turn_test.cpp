/*
 * Tests that draw small computed images through the quarter-turn and deinterlacing members of
 * cRGBABlock and compare the destination pixel by pixel. A source is filled from a function of its
 * coordinates, the call under test writes into a destination prefilled with a marker or a known
 * background, and the expected pixel is worked out again from the coordinates, a table or a
 * reference call. Pixels outside the rectangle, the shared area or the selected rows must still
 * hold the marker, so a write in the wrong place fails as surely as a wrong value. The clipping
 * tests use plain per-pixel conditions instead of repeating the clipping arithmetic.
 */
#include "image/quarter_turn.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/internal/pixel_test_support.h"

namespace {

// Stands for "not written". Its alpha of 4 keeps it distinct from every Tagged pixel, whose alpha
// is 255.
constexpr cRGBAPixel kQuarterTurnMarker = {1, 2, 3, 4};

// An image over exactly width x height pixels with no spare rows, so that any read or write outside it is caught by
// the address checker.
struct cTestImage {
    // The image wraps the vector's memory, so filling the vector in the body also fills the image,
    // and what a call draws into the image can be read back from the vector. The vector must keep
    // its size afterwards, or the image would point at released memory.
    cTestImage(int32_t w, int32_t h, std::function<cRGBAPixel(int32_t, int32_t)> pixel)
        : width(w), height(h), pixels(size_t(w) * h), image(cRGBABlock::ConstructWrapping(pixels.data(), w, h, 1)) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                pixels[size_t(y) * w + x] = pixel(x, y);
            }
        }
    }
    // A destination starts out as all marker, so whatever a call leaves alone can be recognised.
    cTestImage(int32_t w, int32_t h) : cTestImage(w, h, [](int32_t, int32_t) { return kQuarterTurnMarker; }) {}
    cRGBAPixel At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }

    int32_t width;
    int32_t height;
    // Must stay declared before image: members are initialised in declaration order, and image is
    // built from this vector's data pointer.
    std::vector<cRGBAPixel> pixels;
    cRGBABlock image;
};

// Opaque pixels that tell their position apart.
cRGBAPixel Tagged(int32_t x, int32_t y) {
    // The second and third bytes hold y and x themselves, so two positions differ as long as both
    // coordinates stay below 256. Tagged(2, 1) is {21, 1, 2, 255}.
    return {uint8_t(10 * x + y), uint8_t(y), uint8_t(x), 255};
}

// The sums are made in int, so they cannot overflow a byte, and the shift drops the half: 10 and
// 21 give 15. The rebuilt rows and the half-weight mix are expected to round down in the same way.
cRGBAPixel QuarterTurnAverage(cRGBAPixel a, cRGBAPixel b) {
    return {uint8_t((a.b + b.b) >> 1), uint8_t((a.g + b.g) >> 1), uint8_t((a.r + b.r) >> 1), uint8_t((a.a + b.a) >> 1)};
}

// ---- quarter turn --------------------------------------------------------------------------------------------------

enum eMapping { kCounterClockwise, kClockwise, kMirrored };

// The source pixel that lands on pixel (i, j) of a W x H source turned into an H x W rectangle.
cRGBAPixel Turned(eMapping mapping, int32_t i, int32_t j, int32_t w, int32_t h) {
    // Here i runs along the H pixels of a destination row and j down its W rows. With a 4 x 3
    // source, pixel (0, 0) comes from (3, 0) counter-clockwise, from (0, 2) clockwise and from (3,
    // 2) mirrored.
    switch (mapping) {
    case kCounterClockwise:
        return Tagged(w - 1 - j, i);
    case kClockwise:
        return Tagged(j, h - 1 - i);
    default:
        return Tagged(w - 1 - j, h - 1 - i);
    }
}

// The rectangle is h wide and w high, so both steps are exactly 1 and each sample falls on a
// source pixel; only the direction of the turn is tested, not the interpolation.
TEST(QuarterTurnTest, AnglesTurnTheImage) {
    struct cCase {
        const char* name;
        int32_t angle;
        bool blend;
        eMapping mapping;
    };
    // Any angle above 0 starts at the last source column. The blit also reverses the row for 270
    // but the blend does not, hence the different mappings for the same angle; 180 gets no case of
    // its own in the code and falls in with 90.
    const cCase cases[] = {
        {"blit 90", 90, false, kCounterClockwise},
        {"blit -90", -90, false, kClockwise},
        {"blit 270", 270, false, kMirrored},
        {"blit 180 counts as 90", 180, false, kCounterClockwise},
        {"blend 90", 90, true, kCounterClockwise},
        {"blend -90", -90, true, kClockwise},
        {"blend 270 as 90", 270, true, kCounterClockwise},
    };
    const int32_t w = 4, h = 3;
    cTestImage source(w, h, Tagged);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestImage destination(h, w);
        if (c.blend) {
            // Full opacity with opaque source pixels is expected to replace the destination, which
            // lets the blend share the blit's mapping table.
            source.image.BlendRotatedScaledTo(0, &destination.image, 0, 0, 0, h, w, 256, c.angle, kBlendColor);
        } else {
            source.image.RotateScaledTo(0, &destination.image, 0, 0, 0, h, w, c.angle);
        }
        for (int32_t j = 0; j < w; ++j) {
            for (int32_t i = 0; i < h; ++i) {
                // An ASSERT leaves the whole test at the first wrong pixel, so the cases after it
                // do not run.
                ASSERT_EQ(destination.At(i, j), Turned(c.mapping, i, j, w, h)) << i << "," << j;
            }
        }
    }
}

// A turned picture scaled up: positions fall between pixels, with values chosen so that every sample is whole and
// both twins agree.
TEST(QuarterTurnTest, ScalesBetweenPixels) {
    // The source is 0, 40 over 80, 120 and both steps are 1/2. For the middle row clockwise the
    // position is column 0.5, which mixes the columns to 20 at the top and 100 at the bottom;
    // sampling gives 20, 60, 100 and the reversal turns that into 100, 60, 20.
    cTestImage source(2, 2, [](int32_t x, int32_t y) { return Grey(40 * x + 80 * y); });
    struct cCase {
        const char* name;
        int32_t angle;
        int expected[3][3]; // [j][i]
    };
    const cCase cases[] = {
        {"clockwise", -90, {{80, 40, 0}, {100, 60, 20}, {120, 80, 40}}},
        {"counter-clockwise", 90, {{40, 80, 120}, {20, 60, 100}, {0, 40, 80}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool vector : {false, true}) {
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            cTestImage destination(3, 3);
            source.image.RotateScaledTo(0, &destination.image, 0, 0, 0, 3, 3, c.angle);
            for (int32_t j = 0; j < 3; ++j) {
                for (int32_t i = 0; i < 3; ++i) {
                    EXPECT_EQ(destination.At(i, j), Grey(c.expected[j][i])) << i << "," << j << " vector " << vector;
                }
            }
        }
    }
}

// A one-pixel-wide source turned into a one-row rectangle: the row is the gathered column, entry by entry.
TEST(QuarterTurnTest, FieldModesGatherTheColumn) {
    // The spacing is uneven so that an average never equals a row it could be confused with: rows
    // 1 and 3 give 41 where row 2 is 40, rows 0 and 2 give 25 where row 1 is 21, and rows 2 and 4
    // give 65 where row 3 is 61.
    const int values[] = {10, 21, 40, 61, 90};
    auto column = [&](int32_t, int32_t y) { return Grey(values[y]); };
    struct cCase {
        const char* name;
        int32_t fieldMode;
        int32_t height;
        std::vector<cRGBAPixel> expected;
    };
    const cRGBAPixel r0 = Grey(10), r1 = Grey(21), r2 = Grey(40), r3 = Grey(61), r4 = Grey(90);
    // The last entry is the last source row in every mode. That is why "odd rows of 5" ends in r4,
    // an even row, and "even rows of 4" ends in r3, an odd one. Entry 0 of the odd field has no
    // row above it and takes row 1 unaveraged. With one row no pair is processed, and only the
    // last-row rule fills the entry.
    const cCase cases[] = {
        {"frame", 0, 5, {r0, r1, r2, r3, r4}},
        {"odd rows of 5", 1, 5, {r1, r1, QuarterTurnAverage(r1, r3), r3, r4}},
        {"odd rows of 4", 1, 4, {r1, r1, QuarterTurnAverage(r1, r3), r3}},
        {"even rows of 5", 2, 5, {r0, QuarterTurnAverage(r0, r2), r2, QuarterTurnAverage(r2, r4), r4}},
        // The last pair has no even row after it: the last row stands in, and nothing past the image is read.
        {"even rows of 4", 2, 4, {r0, QuarterTurnAverage(r0, r2), r2, r3}},
        {"one row", 1, 1, {r0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestImage source(1, c.height, column);
        const int32_t n = c.height;
        cTestImage destination(n, 1);
        // Width n and height 1 make the row step 1, or 0 when n is 1, so no entry is interpolated.
        // Angle 90 does not reverse the row, which keeps the entries in source order.
        source.image.RotateScaledTo(c.fieldMode, &destination.image, 0, 0, 0, n, 1, 90);
        EXPECT_EQ(destination.pixels, c.expected);
    }
}

// A source one row high between two columns: the column weight is halved in the field modes.
TEST(QuarterTurnTest, FieldModesHalveTheColumnWeight) {
    // The column step is 1/2, so the middle row sits at column 0.5. A frame weighs the second
    // column by 0.5 and gives 50; a field mode weighs it by 0.25 and gives 25. The last row lands
    // exactly on column 1, where there is no second column to weigh, so it stays 100 in every
    // mode.
    cTestImage source(2, 1, [](int32_t x, int32_t) { return Grey(100 * x); });
    for (int32_t fieldMode : {0, 1, 2}) {
        SCOPED_TRACE(fieldMode);
        cTestImage destination(1, 3);
        source.image.RotateScaledTo(fieldMode, &destination.image, 0, 0, 0, 1, 3, -90);
        EXPECT_EQ(destination.pixels, (std::vector<cRGBAPixel>{Grey(0), Grey(fieldMode == 0 ? 50 : 25), Grey(100)}));
    }
}

// Clipping must not move or rescale the picture: pixel (i, j) of the rectangle keeps its source
// pixel however much is cut off.
TEST(QuarterTurnTest, ClippingAndRowSelection) {
    const int32_t w = 4, h = 3;
    cTestImage source(w, h, Tagged);
    struct cCase {
        const char* name;
        int32_t x, y, rowSelection;
        int32_t destinationWidth, destinationHeight;
    };
    // The turned picture is 3 x 4. At x -2, y -1 only its last column and rows 1 to 3 remain,
    // landing in column 0, rows 0 to 2. The row selection cases use y = 1 so that the parity of
    // the destination row and that of the rectangle row differ; counting from the rectangle would
    // pick the wrong rows.
    const cCase cases[] = {
        {"inside", 1, 1, 0, 5, 6},
        {"cut left and top", -2, -1, 0, 3, 4},
        {"cut right and bottom", 1, 2, 0, 3, 4},
        {"odd rows only", 0, 1, 1, 3, 6},
        {"even rows only", 0, 1, 2, 3, 6},
        {"wholly outside", 3, 0, 0, 3, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool blend : {false, true}) {
            cTestImage destination(c.destinationWidth, c.destinationHeight);
            if (blend) {
                source.image.BlendRotatedScaledTo(0, &destination.image, c.rowSelection, c.x, c.y, h, w, 256, -90,
                                                  kBlendColor);
            } else {
                source.image.RotateScaledTo(0, &destination.image, c.rowSelection, c.x, c.y, h, w, -90);
            }
            // Walks the whole destination rather than the rectangle, so that stray writes beside
            // it are noticed too.
            for (int32_t dy = 0; dy < c.destinationHeight; ++dy) {
                for (int32_t dx = 0; dx < c.destinationWidth; ++dx) {
                    const int32_t i = dx - c.x, j = dy - c.y;
                    const bool selected = c.rowSelection == 0 || (dy & 1) == (c.rowSelection == 1 ? 1 : 0);
                    const bool written = i >= 0 && i < h && j >= 0 && j < w && selected;
                    ASSERT_EQ(destination.At(dx, dy), written ? Turned(kClockwise, i, j, w, h) : kQuarterTurnMarker)
                        << dx << "," << dy << (blend ? " blend" : " blit");
                }
            }
        }
    }
}

// Checks that the turn hands the right pixels, paint mode and opacity to the blending. The
// expected colours come from the span function and not from figures here, so an error in the
// blending arithmetic itself would not show.
TEST(QuarterTurnTest, BlendComposesWithModeAndOpacity) {
    const int32_t w = 3, h = 2;
    // Alpha runs from 60 to 210 and the colour bytes are fractions of it, so no colour exceeds its
    // alpha and no source pixel is opaque.
    cTestImage source(w, h, [](int32_t x, int32_t y) {
        uint8_t a = uint8_t(60 + 60 * x + 30 * y);
        return cRGBAPixel{uint8_t(a / 2), uint8_t(a / 3), uint8_t(a / 4), a};
    });
    auto background = [](int32_t x, int32_t y) { return cRGBAPixel{uint8_t(20 * x), 90, uint8_t(30 * y), 200}; };
    for (int32_t mode : {int32_t(kBlendColor), int32_t(kBlendMultiply), int32_t(kBlendBehind)}) {
        for (int32_t opacity : {256, 100, 0}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " opacity " << opacity);
            cTestImage destination(h, w, background);
            source.image.BlendRotatedScaledTo(0, &destination.image, 0, 0, 0, h, w, opacity, 90, mode);
            for (int32_t j = 0; j < w; ++j) {
                std::vector<cRGBAPixel> top(h), expected(h);
                for (int32_t i = 0; i < h; ++i) {
                    // Angle 90 makes destination row j run down source column w - 1 - j, here
                    // collected by hand as the top span.
                    top[i] = source.At(w - 1 - j, i);
                    expected[i] = background(i, j);
                }
                ApplyBlendingModeSpanWithOpacity(top.data(), expected.data(), h, opacity, mode);
                for (int32_t i = 0; i < h; ++i) {
                    EXPECT_EQ(destination.At(i, j), expected[i]) << i << "," << j;
                }
            }
        }
    }
}

// Rectangles one pixel high or wide step by 0 along that side; a one-pixel source fills the rectangle.
TEST(QuarterTurnTest, OnePixelSizes) {
    cTestImage source(3, 2, Tagged);
    struct cCase {
        const char* name;
        int32_t width, height, angle;
        std::vector<cRGBAPixel> expected;
    };
    // A rectangle one pixel wide samples source row 0 at either angle, since reversing a row of
    // one entry changes nothing; "one column, -90" therefore reads Tagged(x, 0) and not the bottom
    // row.
    const cCase cases[] = {
        {"one pixel, 90", 1, 1, 90, {Tagged(2, 0)}},
        {"one pixel, -90", 1, 1, -90, {Tagged(0, 0)}},
        {"one row, 90", 2, 1, 90, {Tagged(2, 0), Tagged(2, 1)}},
        {"one column, -90", 1, 3, -90, {Tagged(0, 0), Tagged(1, 0), Tagged(2, 0)}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestImage destination(c.width, c.height);
        source.image.RotateScaledTo(0, &destination.image, 0, 0, 0, c.width, c.height, c.angle);
        EXPECT_EQ(destination.pixels, c.expected);
    }
    // Here the source sides are 1, so the steps are 0 although the rectangle is larger, and all
    // six pixels read the same place.
    cTestImage dot(1, 1, Tagged);
    cTestImage destination(3, 2);
    dot.image.RotateScaledTo(0, &destination.image, 0, 0, 0, 3, 2, 90);
    EXPECT_EQ(destination.pixels, std::vector<cRGBAPixel>(6, Tagged(0, 0)));
}

// ---- deinterlacing -------------------------------------------------------------------------------------------------

// Rows of distinct greys, each column a little apart.
cRGBAPixel Striped(int32_t x, int32_t y) {
    // The extra 1 on odd rows makes a rebuilt row differ from the one it replaces. In column 0,
    // rows 1 and 3 are 41 and 121 and average 81, while row 2 is 80; without the extra they would
    // average exactly row 2, and a missing rebuild would pass unnoticed.
    return Grey(40 * y + 3 * x + (y & 1));
}

std::vector<cRGBAPixel> QuarterTurnRowOf(const cTestImage& image, int32_t y) {
    return std::vector<cRGBAPixel>(image.pixels.begin() + ptrdiff_t(y) * image.width,
                                   image.pixels.begin() + ptrdiff_t(y + 1) * image.width);
}

// With a equal to b the result is that row unchanged, so a copied row can be written in a table as
// a pair of equal numbers.
std::vector<cRGBAPixel> AverageRows(const cTestImage& image, int32_t a, int32_t b) {
    std::vector<cRGBAPixel> row(image.width);
    for (int32_t x = 0; x < image.width; ++x) {
        row[x] = QuarterTurnAverage(image.At(x, a), image.At(x, b));
    }
    return row;
}

TEST(DeinterlaceTest, ModesRebuildTheOtherField) {
    struct cCase {
        const char* name;
        int32_t mode;
        int32_t height;
        // Per destination row: the two source rows averaged (equal for a copied row).
        std::vector<std::pair<int32_t, int32_t>> rows;
    };
    // A missing neighbour is replaced by the nearest row of the kept field, not by the image's
    // edge row: in "odd rows of 5" row 4 becomes row 3, and in "even rows of 4" row 3 becomes row
    // 2. This differs from the field modes of the quarter turn, which keep the last row as it is.
    const cCase cases[] = {
        {"copy", 0, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"odd rows of 4", 1, 4, {{1, 1}, {1, 1}, {1, 3}, {3, 3}}},
        {"odd rows of 5", 1, 5, {{1, 1}, {1, 1}, {1, 3}, {3, 3}, {3, 3}}},
        {"even rows of 4", 2, 4, {{0, 0}, {0, 2}, {2, 2}, {2, 2}}},
        {"even rows of 5", 2, 5, {{0, 0}, {0, 2}, {2, 2}, {2, 4}, {4, 4}}},
        // One row has no odd row at all: the row stays inside the image.
        {"odd rows of 1", 1, 1, {{0, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestImage source(3, c.height, Striped);
        // Selection 0 in mode 0 with equal widths takes the single whole-image copy, while
        // selections 1 and 2 go row by row, so the copy case covers both routes.
        for (int32_t selection : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "selection " << selection);
            cTestImage copied(3, c.height);
            source.image.DeinterlaceTo(c.mode, &copied.image, selection);
            cTestImage blended(3, c.height);
            // At weight 256 the source replaces the destination entirely, so the blend must match
            // the plain copy.
            source.image.DeinterlaceBlendTo(c.mode, &blended.image, selection, 256);
            for (int32_t y = 0; y < c.height; ++y) {
                const bool selected = selection == 0 || (y & 1) == (selection == 1 ? 1 : 0);
                std::vector<cRGBAPixel> expected = selected ? AverageRows(source, c.rows[y].first, c.rows[y].second)
                                                            : std::vector<cRGBAPixel>(3, kQuarterTurnMarker);
                EXPECT_EQ(QuarterTurnRowOf(copied, y), expected) << "row " << y;
                EXPECT_EQ(QuarterTurnRowOf(blended, y), expected) << "blended row " << y;
            }
        }
    }
}

TEST(DeinterlaceTest, OtherModesAndWeights) {
    cTestImage source(2, 4, Striped);
    // Unknown modes write nothing.
    for (int32_t mode : {-1, 3}) {
        // The modes tried lie just outside the accepted range 0 to 2, and all three entry points
        // must turn them away before touching the destination.
        cTestImage destination(2, 4);
        source.image.DeinterlaceTo(mode, &destination.image, 0);
        source.image.DeinterlaceBlendTo(mode, &destination.image, 0, 256);
        source.image.DeinterlaceRectTo(mode, 0, 0, &destination.image, 0, 0, 0, 2, 4);
        EXPECT_EQ(destination.pixels, std::vector<cRGBAPixel>(8, kQuarterTurnMarker)) << mode;
    }
    // Weight 0 leaves the destination; 128 mixes half and half (truncating); weights past 256 count as 256.
    auto background = [](int32_t x, int32_t y) { return Grey(200 - 10 * y - x); };
    struct cCase {
        int32_t weight;
        std::function<cRGBAPixel(cRGBAPixel value, cRGBAPixel under)> mix;
    };
    const cCase cases[] = {
        {0, [](cRGBAPixel, cRGBAPixel under) { return under; }},
        {128, [](cRGBAPixel value, cRGBAPixel under) { return QuarterTurnAverage(value, under); }},
        {300, [](cRGBAPixel value, cRGBAPixel) { return value; }},
    };
    // The unweighted result serves as the source value of the mix. Rebuilding comes first and
    // mixing second, each rounding down, so the expectation has to follow the same two steps.
    cTestImage rebuilt(2, 4);
    source.image.DeinterlaceTo(2, &rebuilt.image, 0);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.weight);
        cTestImage destination(2, 4, background);
        source.image.DeinterlaceBlendTo(2, &destination.image, 0, c.weight);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 2; ++x) {
                EXPECT_EQ(destination.At(x, y), c.mix(rebuilt.At(x, y), background(x, y))) << x << "," << y;
            }
        }
    }
}

// Destinations of another size get the area both images share; a wider one keeps its rows aligned.
TEST(DeinterlaceTest, DestinationOfAnotherSize) {
    cTestImage source(3, 4, Striped);
    cTestImage frame(3, 4);
    source.image.DeinterlaceTo(1, &frame.image, 0);
    struct cCase {
        const char* name;
        int32_t width, height, mode;
    };
    const cCase cases[] = {
        {"smaller, copy", 2, 3, 0},     {"smaller, odd rows", 2, 3, 1},   {"wider, copy", 5, 4, 0},
        {"taller, even rows", 3, 6, 2}, {"narrower and taller", 1, 6, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference has the source's own size because rebuilding depends on the source height,
        // not the destination's. In "smaller, odd rows" the last destination row, 2, is still the
        // average of source rows 1 and 3, although row 3 itself is not written.
        cTestImage whole(3, 4);
        source.image.DeinterlaceTo(c.mode, &whole.image, 0);
        for (bool blend : {false, true}) {
            cTestImage destination(c.width, c.height);
            if (blend) {
                source.image.DeinterlaceBlendTo(c.mode, &destination.image, 0, 256);
            } else {
                source.image.DeinterlaceTo(c.mode, &destination.image, 0);
            }
            for (int32_t y = 0; y < c.height; ++y) {
                for (int32_t x = 0; x < c.width; ++x) {
                    const bool shared = x < 3 && y < 4;
                    ASSERT_EQ(destination.At(x, y), shared ? whole.At(x, y) : kQuarterTurnMarker)
                        << x << "," << y << (blend ? " blend" : " copy");
                }
            }
        }
    }
}

// The rectangle form is a window on the whole-frame result, clipped against both images.
TEST(DeinterlaceTest, RectanglesClipAgainstBothImages) {
    const int32_t w = 5, h = 6;
    cTestImage source(w, h, Striped);
    struct cCase {
        const char* name;
        int32_t sourceX, sourceY, x, y, width, height, rowSelection;
    };
    // Each cut shifts the other image's position too. In "source cut left and top" the source
    // moves from (-2, -1) to (0, 0) and the destination from (1, 1) to (3, 2), leaving 2 x 3; the
    // destination's right edge then reduces it to 1 x 3. In "odd destination rows" source row 0
    // goes to destination row 1, which shows that the field follows the source row and the
    // selection the destination row.
    const cCase cases[] = {
        {"inside", 1, 1, 0, 1, 3, 4, 0},
        {"source cut left and top", -2, -1, 1, 1, 4, 4, 0},
        {"destination cut left and top", 1, 2, -1, -2, 4, 4, 0},
        {"cut right and bottom", 3, 4, 2, 2, 6, 6, 0},
        {"odd destination rows", 0, 0, 0, 1, 5, 4, 1},
        {"even destination rows", 0, 1, 0, 1, 5, 4, 2},
        {"wholly outside the source", 5, 0, 0, 0, 2, 2, 0},
        {"empty", 0, 0, 0, 0, 0, 3, 0},
    };
    for (int32_t mode : {0, 1, 2}) {
        // Serves as the reference for every window in this mode: a rebuilt row at a window's edge
        // must still use source neighbours outside the window.
        cTestImage whole(w, h);
        source.image.DeinterlaceTo(mode, &whole.image, 0);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            cTestImage destination(4, 5);
            source.image.DeinterlaceRectTo(mode, c.sourceX, c.sourceY, &destination.image, c.rowSelection, c.x, c.y,
                                           c.width, c.height);
            for (int32_t dy = 0; dy < destination.height; ++dy) {
                for (int32_t dx = 0; dx < destination.width; ++dx) {
                    const int32_t i = dx - c.x, j = dy - c.y;
                    const int32_t sx = c.sourceX + i, sy = c.sourceY + j;
                    const bool selected = c.rowSelection == 0 || (dy & 1) == (c.rowSelection == 1 ? 1 : 0);
                    // The loops already keep dx and dy inside the destination, so only the
                    // rectangle, the source bounds and the row selection remain to be checked.
                    const bool written = i >= 0 && i < c.width && j >= 0 && j < c.height && sx >= 0 && sx < w &&
                                         sy >= 0 && sy < h && selected;
                    ASSERT_EQ(destination.At(dx, dy), written ? whole.At(sx, sy) : kQuarterTurnMarker)
                        << dx << "," << dy;
                }
            }
        }
    }
}

} // namespace
