/*
 * Draws scaled copies and blends of small images and checks the resulting pixels, covering field
 * rows, row selection, clipping, choice of algorithm, half-turns, paint modes and buffer edges.
 * Many tests loop over one table of scaling calls that share a signature, so a rule is checked on
 * blits and blends alike. Destinations usually start as a marker or clear pixel, which tells
 * written pixels from untouched ones. The vector, wide-kernel and processor-count switches live
 * outside the test objects, so tests that change the last two set them again at the end.
 */
#include "image/scaled_blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/row_plan.h"
#include "image/row_resample.h"

namespace {

// An image over exactly width x height pixels with no spare rows (as a wrapped buffer has none), so that a read or
// write outside it is caught by the address checker.
struct cScaledBlitTestImage {
    // The image wraps the storage of the vector member, not of the argument, which has been moved
    // from by then. This relies on pixels being declared, and so initialised, before image.
    cScaledBlitTestImage(int32_t w, int32_t h, std::vector<cRGBAPixel> content)
        : pixels(std::move(content)), image(cRGBABlock::ConstructWrapping(pixels.data(), w, h, 1)) {}
    // Widening w to size_t before the multiplication keeps the product out of 32-bit arithmetic.
    cScaledBlitTestImage(int32_t w, int32_t h, cRGBAPixel fill)
        : cScaledBlitTestImage(w, h, std::vector<cRGBAPixel>(size_t(w) * h, fill)) {}

    // Rows lie one after another with no padding, so the index is y * width + x: in a 6 wide
    // image, (5, 3) is element 23. Nothing checks the range, so callers must stay inside the
    // image.
    cRGBAPixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * image.mWidth + x]; }
    int32_t Width() const { return image.mWidth; }
    int32_t Height() const { return image.mHeight; }

    // Must stay declared ahead of image, and must not be resized or reassigned while image is in
    // use, because image points into this storage. Tests that reset a destination overwrite the
    // elements in place for that reason.
    std::vector<cRGBAPixel> pixels;
    cRGBABlock image;
};

// The seed alone decides the content for a given size, so two calls with the same arguments give
// equal images. The blend test uses this to give its actual and expected images the same
// background.
cScaledBlitTestImage RandomImage(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    return cScaledBlitTestImage(w, h, RandomPremultiplied(random, w * h));
}

// Never made from valid premultiplied pixels (colour above alpha): marks pixels nothing wrote.
constexpr cRGBAPixel kScaledBlitMarker = {255, 255, 255, 16};
// Start value for destinations where a later check needs "nothing drawn" to read as zero in all
// four bytes.
constexpr cRGBAPixel kScaledBlitClear = {0, 0, 0, 0};
// The bytes are in the order blue, green, red, alpha, which is why the first one is 255 here.
constexpr cRGBAPixel kBlue = {255, 0, 0, 255};
constexpr cRGBAPixel kGreen = {0, 255, 0, 255};

// Reports the first pixel that differs by more than the tolerance in any byte.
void ExpectImage(const cScaledBlitTestImage& actual, const cScaledBlitTestImage& expected, const std::string& what,
                 int32_t tolerance = 0) {
    // A failed ASSERT leaves only this helper; the calling test goes on. It comes first because
    // the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size()) << what;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        // b is the first of the four bytes of a pixel, so indexing from its address walks through
        // blue, green, red and alpha.
        const uint8_t* a = &actual.pixels[i].b;
        const uint8_t* e = &expected.pixels[i].b;
        for (int32_t c = 0; c < 4; ++c) {
            // The bytes are widened to signed integers first, so the difference may be negative
            // before abs: 3 against 5 gives 2, which passes only with a tolerance of at least 2.
            if (std::abs(int32_t(a[c]) - int32_t(e[c])) > tolerance) {
                // The index is turned back into a position by the width: in a 9 wide image, i = 20
                // is pixel (2, 2).
                ADD_FAILURE() << what << ": pixel (" << i % actual.Width() << ", " << i / actual.Width() << ") is "
                              << PixelText(actual.pixels[i]) << ", expected " << PixelText(expected.pixels[i]);
                // One report per image is enough; a shifted image would otherwise print a failure
                // for nearly all of its pixels.
                return;
            }
        }
    }
}

// Every scaling path in one shape: source, field mode, destination, row selection, rectangle. The blends compose
// with Copy at full opacity, so that they replace as the blits do.
using tPath = std::function<void(const cRGBABlock&, int32_t, cRGBABlock*, int32_t, int32_t, int32_t, int32_t, int32_t)>;

// One row of the table that the path tests loop over. The sizes matter as much as the call: they
// make the scaling go in the direction the path handles, and tests that need other sizes pass
// their own.
struct cPath {
    const char* what;
    // Arguments in order: source, field mode, destination, row selection, then x, y, width and
    // height of the rectangle in the destination.
    tPath run;
    // A source size and a rectangle size that this path is made for (enlarging or shrinking).
    int32_t sourceWidth, sourceHeight, width, height;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// and the names in it stay valid.
const std::vector<cPath>& Paths() {
    static const std::vector<cPath> paths = {
        {"bilinear blit",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             // The last argument is the angle; 0 leaves the image upright, and the next entry
             // differs only in passing 180.
             s.ScaleBilinearTo(f, d, r, x, y, w, h, 0);
         },
         4, 8, 7, 15},
        {"half-turn blit",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             s.ScaleBilinearTo(f, d, r, x, y, w, h, 180);
         },
         4, 8, 7, 15},
        {"area blit",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             // The worker draws from its constructor, so making the object is the whole call and
             // it can be dropped straight away.
             nField::cBlitTrilinear worker(&s, f, d, r, x, y, w, h);
         },
         8, 8, 4, 4},
        {"fast area blit",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             BlitFastTrilinear(&s, f, d, r, x, y, w, h);
         },
         8, 8, 4, 4},
        {"box-linear blit",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             // Its sizes shrink across (8 to 4) and grow downwards (4 to 7), the mix for which
             // ScaleTo picks this path in the choice test below.
             s.ScaleBoxLinearTo(f, d, r, x, y, w, h);
         },
         8, 4, 4, 7},
        {"bilinear blend",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             // 256 is full opacity on this scale, not 255. Together with Copy it makes the blend
             // replace what the destination held.
             BlendBilinear(&s, f, d, r, x, y, w, h, 256, 0, kBlendCopy);
         },
         4, 8, 7, 15},
        {"half-turn blend",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             BlendBilinear(&s, f, d, r, x, y, w, h, 256, 180, kBlendCopy);
         },
         4, 8, 7, 15},
        {"area blend",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             nField::cBlendTrilinear worker(&s, f, d, r, x, y, w, h, 256, kBlendCopy);
         },
         8, 8, 4, 4},
        {"fast area blend",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             nField::cBlendFastTrilinear worker(&s, f, d, r, x, y, w, h, 256, kBlendCopy);
         },
         8, 8, 4, 4},
        {"area blend growing taller",
         [](const cRGBABlock& s, int32_t f, cRGBABlock* d, int32_t r, int32_t x, int32_t y, int32_t w, int32_t h) {
             // The same worker as the area blend, but the rectangle is taller than the source (4
             // rows to 7) while still narrower, so rows have to be made between source rows
             // instead of being averaged away.
             nField::cBlendTrilinear worker(&s, f, d, r, x, y, w, h, 256, kBlendCopy);
         },
         8, 4, 4, 7},
    };
    return paths;
}

// Runs the body once with the plain kernels and once with the vector twins.
void ForBothTwins(const std::function<void(const std::string&)>& body) {
    // The body runs twice, so it has to create its destinations inside itself; pixels left from
    // the plain pass could otherwise hide rows that the vector pass did not draw.
    for (bool sse : {false, true}) {
        cSwitchGuard guard;
        nOS::SetUseSSE(sse);
        // The suffix is meant for failure messages, which could not otherwise say which of the two
        // passes failed.
        body(sse ? " (vector)" : " (plain)");
    }
}

// ---- Field rows --------------------------------------------------------------------------------------------------

TEST(ScaledBlitFieldRows, RowPairsStayInTheirField) {
    // Mode 0 uses all rows, mode 1 the odd ones and mode 2 the even ones. The result is two rows
    // and the weight of the second, both taken from the chosen field even where the position lies
    // on a row of the other.
    struct cCase {
        int32_t height, mode;
        float y;
        int32_t row0, row1;
        float weight;
    };
    // Within a field the position counts field rows. Height 6, mode 1, y 3.5: (3.5 - 1) / 2 =
    // 1.25, so rows 3 and 5 with weight 0.25. Near the edge, y 0.25 gives -0.375: both rows clamp
    // to 1, yet the weight stays the fraction 0.625, harmless as the rows are equal. An image of
    // height 1 has no odd row, so mode 1 falls back to row 0. Huge positions clamp with weight 0.
    const cCase cases[] = {
        {5, 0, 1.25f, 1, 2, 0.25f}, {5, 0, 4.0f, 4, 4, 0.0f},    {5, 0, -0.5f, 0, 0, 0.5f}, {6, 1, 3.5f, 3, 5, 0.25f},
        {6, 1, 2.5f, 1, 3, 0.75f},  {6, 1, 0.25f, 1, 1, 0.625f}, {5, 1, 4.0f, 3, 3, 0.5f},  {2, 1, 0.5f, 1, 1, 0.75f},
        {2, 1, 1.0f, 1, 1, 0.0f},   {6, 2, 2.5f, 2, 4, 0.25f},   {6, 2, 3.5f, 2, 4, 0.75f}, {6, 2, 5.0f, 4, 4, 0.5f},
        {5, 2, 4.0f, 4, 4, 0.0f},   {5, 2, 0.5f, 0, 2, 0.25f},   {1, 1, 0.0f, 0, 0, 0.5f},  {3, 0, 1e30f, 2, 2, 0.0f},
        {3, 2, -1e30f, 0, 0, 0.0f},
    };
    for (const cCase& c : cases) {
        // Start values that no case expects, so an output left unwritten fails the comparison.
        int32_t row0 = -1;
        int32_t row1 = -1;
        float weight = -1.0f;
        GetFieldRowPair(c.height, c.mode, c.y, &row0, &row1, &weight);
        const std::string what =
            "height " + std::to_string(c.height) + " mode " + std::to_string(c.mode) + " y " + std::to_string(c.y);
        EXPECT_EQ(row0, c.row0) << what;
        EXPECT_EQ(row1, c.row1) << what;
        EXPECT_FLOAT_EQ(weight, c.weight) << what;
    }
    int32_t row0 = -1;
    int32_t row1 = -1;
    float weight = 0.0f;
    // No particular row is asked for here, only that both can be used as an index. Converting such
    // a value to an integer without a check first would be undefined.
    GetFieldRowPair(4, 0, std::numeric_limits<float>::quiet_NaN(), &row0, &row1, &weight);
    EXPECT_TRUE(row0 >= 0 && row0 < 4 && row1 >= 0 && row1 < 4) << "not a number stays inside the image";
}

// A field source has even rows blue and odd rows green: field mode 1 must never show blue, mode 2 never green, and the
// whole frame shows both.
TEST(ScaledBlitFieldRows, EveryPathReadsOnlyTheRowsOfItsField) {
    for (const cPath& path : Paths()) {
        std::vector<cRGBAPixel> rows;
        // Builds the source row by row: the rows with the lowest bit set are odd and become green,
        // so each field has a colour of its own.
        for (int32_t y = 0; y < path.sourceHeight; ++y) {
            rows.insert(rows.end(), size_t(path.sourceWidth), (y & 1) ? kGreen : kBlue);
        }
        cScaledBlitTestImage source(path.sourceWidth, path.sourceHeight, rows);
        for (int32_t mode : {0, 1, 2}) {
            // The background is clear, so any blue or green found afterwards must come from the
            // source.
            cScaledBlitTestImage destination(path.width, path.height, kScaledBlitClear);
            path.run(source.image, mode, &destination.image, 0, 0, 0, path.width, path.height);
            int32_t blue = 0;
            int32_t green = 0;
            for (const cRGBAPixel& p : destination.pixels) {
                // Keeping the highest value over the whole destination means that a single pixel
                // mixed from the wrong field, however faintly, is enough to fail.
                blue = std::max<int32_t>(blue, p.b);
                green = std::max<int32_t>(green, p.g);
            }
            const std::string what = std::string(path.what) + " mode " + std::to_string(mode);
            // Mode 0 expects both colours, mode 1 only green and mode 2 only blue, so these two
            // lines cover absence and presence at once: a path that draws nothing fails too.
            EXPECT_EQ(blue > 0, mode != 1) << what;
            EXPECT_EQ(green > 0, mode != 2) << what;
        }
    }
}

// Checks the bottom edge of a field, where the last image row may belong to the other field and
// the nearest row of the right one has to be used instead.
TEST(ScaledBlitFieldRows, FieldSourcesUseTheirLastRowInTheBilinearPaths) {
    // One column whose rows are 10, 20, 30, ... in every byte.
    auto column = [](int32_t height) {
        std::vector<cRGBAPixel> pixels;
        for (int32_t y = 0; y < height; ++y) {
            // Fits a byte for the heights used here: the fifth row is 50. Since all four bytes are
            // equal, colour never exceeds alpha.
            const uint8_t v = uint8_t(10 * (y + 1));
            pixels.push_back({v, v, v, v});
        }
        return cScaledBlitTestImage(1, height, pixels);
    };
    cScaledBlitTestImage two = column(2);
    cScaledBlitTestImage tall(1, 5, kScaledBlitMarker);
    two.image.ScaleBilinearTo(1, &tall.image, 0, 0, 0, 1, 5, 0);
    // With two rows the odd field holds only row 1, so all five output rows must repeat it with no
    // trace of row 0.
    EXPECT_EQ(tall.pixels, std::vector<cRGBAPixel>(5, two.At(0, 1))) << "height 2, field 1: row 1 everywhere";

    cScaledBlitTestImage five = column(5);
    cScaledBlitTestImage out(1, 9, kScaledBlitMarker);
    // Going from 5 rows to 9 is a step of (5 - 1) / (9 - 1) = 0.5, so output row 8 lands exactly
    // on source row 4. That row is outside field 1, which falls back to row 3, and inside field 2,
    // which takes it unchanged.
    five.image.ScaleBilinearTo(1, &out.image, 0, 0, 0, 1, 9, 0);
    EXPECT_EQ(out.At(0, 8), five.At(0, 3)) << "height 5, field 1: the last odd row is 3";
    five.image.ScaleBilinearTo(2, &out.image, 0, 0, 0, 1, 9, 0);
    EXPECT_EQ(out.At(0, 8), five.At(0, 4)) << "height 5, field 2: the last even row is 4";
    EXPECT_EQ(out.At(0, 0), five.At(0, 0));
}

// ---- Row selection -----------------------------------------------------------------------------------------------

TEST(ScaledBlitRows, RowSelectionCountsAbsoluteDestinationRows) {
    // Odd and even are counted from the top of the destination, not of the rectangle. With the
    // rectangle at y = 1, selection 1 therefore draws its first row, and selection 2 starts with
    // its second.
    for (const cPath& path : Paths()) {
        cScaledBlitTestImage source = RandomImage(path.sourceWidth, path.sourceHeight, 7);
        for (int32_t selection : {0, 1, 2}) {
            for (int32_t y : {0, 1}) {
                // One row taller than the rectangle, so it fits at y = 0 and at y = 1 and leaves a
                // row outside it that must stay untouched.
                cScaledBlitTestImage destination(path.width, path.height + 1, kScaledBlitMarker);
                path.run(source.image, 0, &destination.image, selection, 0, y, path.width, path.height);
                for (int32_t row = 0; row < destination.Height(); ++row) {
                    const bool inside = row >= y && row < y + path.height;
                    // Selection 0 takes all rows, 1 the odd and 2 the even ones. For selection 2
                    // the left comparison is false, so the row is wanted when its own odd test is
                    // false as well.
                    const bool wanted = inside && (selection == 0 || (selection == 1) == ((row & 1) == 1));
                    int32_t untouched = 0;
                    for (int32_t x = 0; x < path.width; ++x) {
                        // Counting marker pixels works because a valid premultiplied source cannot
                        // produce that value.
                        untouched += destination.At(x, row) == kScaledBlitMarker;
                    }
                    // A row must be drawn completely or not at all; a partly written row fails
                    // whichever was wanted.
                    EXPECT_EQ(untouched, wanted ? 0 : path.width)
                        << path.what << " selection " << selection << " rectangle y " << y << " row " << row;
                }
            }
        }
    }
}

// ---- Clipping ----------------------------------------------------------------------------------------------------

// Each path drawn into a small destination at positions that cut its rectangle on every side must give exactly the
// pixels of the same rectangle drawn whole on a large destination (sizes chosen so that the clipped offsets are exact).
TEST(ScaledBlitClipping, ClippedPixelsSampleTheirUnclippedPositions) {
    constexpr int32_t kSize = 5;
    // Larger than any overhang used below, so the same rectangle shifted by the margin lies wholly
    // inside the large destination and is never cut there.
    constexpr int32_t kMargin = 20;
    for (const cPath& path : Paths()) {
        cScaledBlitTestImage source = RandomImage(path.sourceWidth, path.sourceHeight, 3);
        // Cuts of half the rectangle (an even number of source pixels for the shrinking paths).
        const int32_t cutX = path.width / 2;
        // Whole pixels of the destination: a height of 15 gives 7. For 8 shrunk to 4 the cut is 2,
        // which is 4 source pixels.
        const int32_t cutY = path.height / 2;
        struct cCut {
            const char* what;
            int32_t x, y;
        };
        // The right and bottom positions push the cut part past the edge: width 7 has cutX 3, so x
        // = 5 - (7 - 3) = 1 covers columns 1 to 7, and 5 to 7 fall outside. The last two entries
        // miss the destination altogether, so there the expected image is all marker.
        const cCut cuts[] = {
            {"left", -cutX, 0},          {"right", kSize - (path.width - cutX), 0},
            {"top", 0, -cutY},           {"bottom", 0, kSize - (path.height - cutY)},
            {"all sides", -cutX, -cutY}, {"outside", kSize, 0},
            {"before", -path.width, 0},
        };
        for (const cCut& cut : cuts) {
            ForBothTwins([&](const std::string& twin) {
                // The reference is drawn on the same twin as the clipped image, because the two
                // twins may differ by a rounding step and this comparison allows none.
                cScaledBlitTestImage whole(kMargin * 2 + kSize, kMargin * 2 + kSize, kScaledBlitMarker);
                path.run(source.image, 0, &whole.image, 0, kMargin + cut.x, kMargin + cut.y, path.width, path.height);
                cScaledBlitTestImage expected(kSize, kSize, kScaledBlitMarker);
                for (int32_t y = 0; y < kSize; ++y) {
                    for (int32_t x = 0; x < kSize; ++x) {
                        // Copies marker pixels too, so pixels that the rectangle does not cover
                        // are checked to remain untouched.
                        expected.At(x, y) = whole.At(kMargin + x, kMargin + y);
                    }
                }
                cScaledBlitTestImage clipped(kSize, kSize, kScaledBlitMarker);
                // If clipping moved the start of the rectangle without moving the sampling
                // position by the same amount, the left and top cuts would show the wrong part of
                // the source here.
                path.run(source.image, 0, &clipped.image, 0, cut.x, cut.y, path.width, path.height);
                ExpectImage(clipped, expected, std::string(path.what) + " clipped " + cut.what + twin);
            });
        }
    }
}

// ---- Choice of path ----------------------------------------------------------------------------------------------

TEST(ScaledBlitChoice, ScaleToTakesThePathOfTheTable) {
    enum eWorker { kBoxLinear, kTrilinear, kBilinear };
    struct cCase {
        int32_t sourceWidth, sourceHeight, width, height;
        eWorker expected;
    };
    // What the cases pin down: taller but not wider takes the box-linear path, anything else that
    // shrinks in either direction takes the area path, and the rest is bilinear. So 8x4 to 6x8 is
    // box-linear although it narrows, and 4x8 to 8x4 is an area blit although it widens.
    const cCase cases[] = {
        {8, 4, 8, 8, kBoxLinear}, {8, 4, 6, 8, kBoxLinear}, {8, 8, 4, 8, kTrilinear},
        {8, 8, 4, 4, kTrilinear}, {8, 8, 8, 4, kTrilinear}, {4, 8, 8, 4, kTrilinear},
        {6, 6, 6, 6, kBilinear},  {4, 4, 8, 4, kBilinear},  {4, 4, 8, 8, kBilinear},
    };
    // Calls one algorithm directly over the whole destination, going round the choice that is
    // being tested.
    auto runWorker = [](eWorker worker, const cRGBABlock& source, cRGBABlock* destination) {
        const int32_t w = destination->mWidth;
        const int32_t h = destination->mHeight;
        if (worker == kBoxLinear) {
            source.ScaleBoxLinearTo(0, destination, 0, 0, 0, w, h);
        } else if (worker == kTrilinear) {
            nField::cBlitTrilinear run(&source, 0, destination, 0, 0, 0, w, h);
        } else {
            // Takes its source rectangle as floats; from 0, 0 to the full size means the whole
            // source.
            nField::cBlitBilinear run(&source, 0, destination, 0, 0.0f, 0.0f, float(source.mWidth),
                                      float(source.mHeight), 0, 0, w, h);
        }
    };
    for (const cCase& c : cases) {
        cScaledBlitTestImage source = RandomImage(c.sourceWidth, c.sourceHeight, 5);
        const std::string what = std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + " to " +
                                 std::to_string(c.width) + "x" + std::to_string(c.height);
        cScaledBlitTestImage chosen(c.width, c.height, kScaledBlitMarker);
        source.image.ScaleTo(0, &chosen.image, 0);
        // Leaves a column free on either side and a row above, so a rectangle drawn at the wrong
        // offset does not match.
        cScaledBlitTestImage inRect(c.width + 2, c.height + 1, kScaledBlitMarker);
        source.image.ScaleToRect(0, &inRect.image, 0, 1, 1, c.width, c.height, 0);
        int32_t others = 0;
        for (eWorker worker : {kBoxLinear, kTrilinear, kBilinear}) {
            cScaledBlitTestImage direct(c.width, c.height, kScaledBlitMarker);
            runWorker(worker, source.image, &direct.image);
            if (worker == c.expected) {
                ExpectImage(chosen, direct, what);
                // Only the inside of the rectangle is compared, shifted by the (1, 1) offset.
                for (int32_t y = 0; y < c.height; ++y) {
                    for (int32_t x = 0; x < c.width; ++x) {
                        ASSERT_EQ(inRect.At(x + 1, y + 1), direct.At(x, y)) << what << " into a rectangle";
                    }
                }
            } else {
                // Counts the algorithms that give other pixels. If all three agreed for a case,
                // matching the expected one would prove nothing.
                others += direct.pixels != chosen.pixels;
            }
        }
        EXPECT_GT(others, 0) << what << ": the cases must tell the paths apart";
    }
}

// The blends have two choices only: bilinear when neither side is smaller than the source,
// otherwise an area blend. The fast entry point makes the same choice but uses the fast area
// worker.
TEST(ScaledBlitChoice, BlendsChooseBilinearWhenNotShrinking) {
    struct cCase {
        int32_t width, height;
        bool bilinear;
    };
    // Against the 8x8 source, 8x8 still counts as not shrinking, and 12x5 takes the area path
    // because one shrinking side is enough.
    const cCase cases[] = {{8, 8, true}, {12, 9, true}, {4, 8, false}, {8, 4, false}, {12, 5, false}};
    cScaledBlitTestImage source = RandomImage(8, 8, 9);
    for (const cCase& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        cScaledBlitTestImage bilinear(c.width, c.height, kScaledBlitClear);
        // All candidates are drawn directly onto clear images with the same opacity and mode, so a
        // difference from the chosen result can only come from the algorithm.
        BlendBilinear(&source.image, 0, &bilinear.image, 0, 0, 0, c.width, c.height, 200, 0, kBlendColor);
        cScaledBlitTestImage area(c.width, c.height, kScaledBlitClear);
        nField::cBlendTrilinear areaRun(&source.image, 0, &area.image, 0, 0, 0, c.width, c.height, 200, kBlendColor);
        cScaledBlitTestImage fastArea(c.width, c.height, kScaledBlitClear);
        nField::cBlendFastTrilinear fastRun(&source.image, 0, &fastArea.image, 0, 0, 0, c.width, c.height, 200,
                                            kBlendColor);

        cScaledBlitTestImage chosen(c.width, c.height, kScaledBlitClear);
        source.image.BlendScaledToRect(0, &chosen.image, 0, 0, 0, c.width, c.height, 200, 0, kBlendColor);
        ExpectImage(chosen, c.bilinear ? bilinear : area, "BlendScaledToRect " + what);
        cScaledBlitTestImage fast(c.width, c.height, kScaledBlitClear);
        source.image.BlendScaledFastToRect(0, &fast.image, 0, 0, 0, c.width, c.height, 200, kBlendColor);
        ExpectImage(fast, c.bilinear ? bilinear : fastArea, "BlendScaledFastToRect " + what);
        // BlendScaledTo takes no rectangle and fills its whole destination, so it is compared with
        // the bilinear blend at equal size.
        if (c.width == 8 && c.height == 8) {
            cScaledBlitTestImage whole(8, 8, kScaledBlitClear);
            source.image.BlendScaledTo(0, &whole.image, 0, 200, kBlendColor);
            ExpectImage(whole, bilinear, "BlendScaledTo");
        }
    }
}

// ---- Exact copies --------------------------------------------------------------------------------------------------

TEST(ScaledBlitCopy, SameSizeAndWholeStepsCopyBytesOnBothTwins) {
    // Random content makes a shift by even one pixel visible, and all comparisons in this test are
    // exact.
    cScaledBlitTestImage source = RandomImage(9, 7, 11);
    ForBothTwins([&](const std::string& twin) {
        cScaledBlitTestImage scaled(9, 7, kScaledBlitMarker);
        source.image.ScaleTo(0, &scaled.image, 0);
        ExpectImage(scaled, source, "ScaleTo at the same size" + twin);

        cScaledBlitTestImage copied(9, 7, kScaledBlitMarker);
        source.image.CopyScaledTo(0, &copied.image, 0);
        ExpectImage(copied, source, "CopyScaledTo" + twin);
        cScaledBlitTestImage fast(9, 7, kScaledBlitMarker);
        source.image.CopyScaledFastTrilinearTo(0, &fast.image, 0);
        ExpectImage(fast, source, "CopyScaledFastTrilinearTo" + twin);
        // With a row selection the copy shortcut is not taken; the bilinear path still copies exactly.
        cScaledBlitTestImage selected(9, 7, kScaledBlitMarker);
        source.image.CopyScaledTo(0, &selected.image, 2);
        // Selection 2 draws the even rows, so only those are compared; the odd ones still hold the
        // marker.
        for (int32_t y = 0; y < 7; y += 2) {
            for (int32_t x = 0; x < 9; ++x) {
                ASSERT_EQ(selected.At(x, y), source.At(x, y)) << "selected rows" << twin;
            }
        }

        // A step of exactly 2 samples whole pixels only: the neighbours have no weight and change nothing.
        cScaledBlitTestImage half(5, 4, kScaledBlitMarker);
        // The steps are (9 - 1) / (5 - 1) = 2 across and (7 - 1) / (4 - 1) = 2 down, so first and
        // last pixels of source and destination meet and no position falls between two pixels.
        source.image.ScaleBilinearTo(0, &half.image, 0, 0, 0, 5, 4, 0);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                ASSERT_EQ(half.At(x, y), source.At(2 * x, 2 * y)) << "every other pixel" << twin;
            }
        }
    });
}

// The source rectangle and the destination have the same size, so the step is 1 and only the
// starting position decides between copying and interpolating.
TEST(ScaledBlitCopy, BlitRectToCopiesNearlyWholePositionsAndInterpolatesOthers) {
    cScaledBlitTestImage source = RandomImage(16, 6, 13);
    // Whole positions (within 0.00001): the plain rectangle copy at the truncated position.
    cScaledBlitTestImage copied(4, 3, kScaledBlitMarker);
    // The x position is a hair above 10 and counts as whole; treated as a fraction, it would go
    // through the interpolating path instead of the copy.
    source.image.BlitRectTo(10.000001f, 2.0f, 4.0f, 3.0f, 0, &copied.image, 0, 0, 0, 4, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            ASSERT_EQ(copied.At(x, y), source.At(10 + x, 2 + y));
        }
    }
    // Half a pixel across: each pixel lies midway between two source pixels.
    cScaledBlitTestImage midway(4, 3, kScaledBlitMarker);
    // Columns 10.5 to 13.5 are read, so the right-hand neighbours reach column 14, still inside
    // the 16 wide source and away from edge clamping.
    source.image.BlitRectTo(10.5f, 2.0f, 4.0f, 3.0f, 0, &midway.image, 0, 0, 0, 4, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* a = &source.At(10 + x, 2 + y).b;
            const uint8_t* b = &source.At(11 + x, 2 + y).b;
            const uint8_t* m = &midway.At(x, y).b;
            for (int32_t c = 0; c < 4; ++c) {
                // The exact mean may end in a half, such as 1.5 for 1 and 2, and either way of
                // rounding it is accepted; the extra 0.01 absorbs floating-point error in the
                // comparison.
                EXPECT_NEAR(m[c], (a[c] + b[c]) / 2.0, 0.51) << "pixel " << x << ", " << y;
            }
        }
    }
    // Nothing for an empty rectangle.
    cScaledBlitTestImage untouched(4, 3, kScaledBlitMarker);
    // Zero width and negative height both have to return without writing; the buffer is checked
    // once after the two calls.
    source.image.BlitRectTo(1.0f, 1.0f, 4.0f, 3.0f, 0, &untouched.image, 0, 0, 0, 0, 3);
    source.image.BlitRectTo(1.0f, 1.0f, 4.0f, 3.0f, 0, &untouched.image, 0, 0, 0, 4, -1);
    EXPECT_EQ(untouched.pixels, std::vector<cRGBAPixel>(12, kScaledBlitMarker));
}

// ---- Half-turn
// -------------------------------------------------------------------------------------------------------

TEST(ScaledBlitHalfTurn, AnyNonZeroAngleTurnsTheImageAround) {
    // At equal size a half-turn lands on whole pixels, so the results must match byte for byte.
    cScaledBlitTestImage source = RandomImage(6, 5, 17);
    cScaledBlitTestImage turned(6, 5, kScaledBlitMarker);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // Turning around mirrors both axes: (0, 0) takes the last pixel, (5, 4).
            turned.At(x, y) = source.At(5 - x, 4 - y);
        }
    }
    ForBothTwins([&](const std::string& twin) {
        // The angle is not a real rotation in degrees: 90 and 1 must give the same half-turn as
        // 180, so callers can only choose between upright and turned.
        for (int32_t angle : {180, 90, 1, -180}) {
            const std::string what = "angle " + std::to_string(angle) + twin;
            cScaledBlitTestImage blit(6, 5, kScaledBlitMarker);
            source.image.ScaleBilinearTo(0, &blit.image, 0, 0, 0, 6, 5, angle);
            ExpectImage(blit, turned, "ScaleBilinearTo " + what);
            cScaledBlitTestImage viaRect(6, 5, kScaledBlitMarker);
            source.image.ScaleToRect(0, &viaRect.image, 0, 0, 0, 6, 5, angle);
            ExpectImage(viaRect, turned, "ScaleToRect " + what);
            cScaledBlitTestImage blend(6, 5, kScaledBlitClear);
            // Copy at full opacity lets the blend be compared with the same turned image as the
            // blits.
            source.image.BlendScaledToRect(0, &blend.image, 0, 0, 0, 6, 5, 256, angle, kBlendCopy);
            ExpectImage(blend, turned, "BlendScaledToRect " + what);
        }
    });
    // Enlarged by a half-turn: the corners change places.
    cScaledBlitTestImage large(11, 9, kScaledBlitClear);
    // The steps are 5 / 10 and 4 / 8, both 0.5, so the corners fall exactly on source corners and
    // can be compared without a tolerance.
    source.image.BlendScaledToRect(0, &large.image, 0, 0, 0, 11, 9, 256, 180, kBlendCopy);
    EXPECT_EQ(large.At(10, 8), source.At(0, 0));
    EXPECT_EQ(large.At(0, 0), source.At(5, 4));
    EXPECT_EQ(large.At(0, 8), source.At(5, 0));
}

// ---- Blends
// ----------------------------------------------------------------------------------------------------------

// A blend with a paint mode and an opacity is the same scaled image (as Copy at full opacity gives it) composed by
// that mode's span kernel.
TEST(ScaledBlitBlend, BlendsComposeTheScaledRowsWithTheModeKernel) {
    struct cBlendPath {
        const char* what;
        int32_t width, height, angle;
        bool fast;
    };
    // Against the 8x6 source, 13x11 grows both ways, 5x4 shrinks both ways, and 5x9 narrows while
    // growing taller.
    const cBlendPath paths[] = {
        {"bilinear", 13, 11, 0, false}, {"half-turn", 13, 11, 180, false},  {"area", 5, 4, 0, false},
        {"fast area", 5, 4, 0, true},   {"growing taller", 5, 9, 0, false},
    };
    cScaledBlitTestImage source = RandomImage(8, 6, 19);
    // Draws at (1, 1) into images that are 2 larger each way, leaving a border of one pixel all
    // round. The fast entry point takes no angle, so the angle field is not used there.
    auto blend = [&](const cBlendPath& p, cRGBABlock* destination, int32_t opacity, int32_t mode) {
        if (p.fast) {
            source.image.BlendScaledFastToRect(0, destination, 0, 1, 1, p.width, p.height, opacity, mode);
        } else {
            source.image.BlendScaledToRect(0, destination, 0, 1, 1, p.width, p.height, opacity, p.angle, mode);
        }
    };
    for (const cBlendPath& p : paths) {
        cScaledBlitTestImage scaled(p.width + 2, p.height + 2, kScaledBlitClear);
        // Gives the scaled source by itself, which the expected image below is then composed from.
        blend(p, &scaled.image, 256, kBlendCopy);
        for (int32_t mode : {kBlendColor, kBlendMultiply, kBlendAdd, kBlendErase, kBlendDifference}) {
            for (int32_t opacity : {256, 128, 0}) {
                // Both images start from the same seed and so the same background. The blend under
                // test changes one, the mode's kernel the other.
                cScaledBlitTestImage actual = RandomImage(p.width + 2, p.height + 2, 23);
                cScaledBlitTestImage expected = RandomImage(p.width + 2, p.height + 2, 23);
                blend(p, &actual.image, opacity, mode);
                for (int32_t y = 1; y <= p.height; ++y) {
                    // The kernel composes in place, over a whole row of the rectangle. Rows and
                    // columns start at 1 to match the offset of the blend.
                    GetBlendingModeSpanKernel(mode)(&scaled.At(1, y), &expected.At(1, y), p.width, opacity);
                }
                // The whole images are compared, so a blend that spilled into the border would be
                // found as well.
                ExpectImage(actual, expected,
                            std::string(p.what) + " mode " + std::to_string(mode) + " opacity " +
                                std::to_string(opacity));
            }
        }
    }
}

// ---- Twins, transparency, sizes of one
// -------------------------------------------------------------------------------

TEST(ScaledBlitTwins, PlainAndVectorTwinsAgreeWithinRounding) {
    // The row routines and kernels differ only in rounding: one step in a byte at most.
    cScaledBlitTestImage source = RandomImage(40, 30, 29);
    for (const cPath& path : Paths()) {
        for (bool grow : {false, true}) {
            // The sizes are not whole multiples or divisors of 40x30, so fractional weights take
            // part in both directions. All paths get both sizes, not only the direction they are
            // listed for.
            const int32_t w = grow ? 57 : 17;
            const int32_t h = grow ? 43 : 13;
            cScaledBlitTestImage plain(w, h, kScaledBlitClear);
            cScaledBlitTestImage vector(w, h, kScaledBlitClear);
            {
                // A single guard spans both runs because the switch is changed twice inside the
                // same block.
                cSwitchGuard guard;
                nOS::SetUseSSE(false);
                path.run(source.image, 0, &plain.image, 0, 0, 0, w, h);
                nOS::SetUseSSE(true);
                path.run(source.image, 0, &vector.image, 0, 0, 0, w, h);
            }
            // The plain result serves as the reference; a byte may be off by one, no more.
            ExpectImage(vector, plain, std::string(path.what) + (grow ? " enlarging" : " shrinking"), 1);
        }
    }
}

TEST(ScaledBlitTwins, TransparentStaysTransparentAndFlatStaysFlat) {
    // Valid premultiplied colour: no channel exceeds the alpha of 200.
    const cRGBAPixel flat = {40, 80, 120, 200};
    for (const cPath& path : Paths()) {
        ForBothTwins([&](const std::string& twin) {
            for (int32_t mode : {0, 1, 2}) {
                const std::string what = std::string(path.what) + " mode " + std::to_string(mode) + twin;
                cScaledBlitTestImage clear(path.sourceWidth, path.sourceHeight, kScaledBlitClear);
                // Starting from the marker shows that transparent pixels really are written; a
                // path that skipped them would leave the marker in place.
                cScaledBlitTestImage out(path.width, path.height, kScaledBlitMarker);
                path.run(clear.image, mode, &out.image, 0, 0, 0, path.width, path.height);
                EXPECT_EQ(out.pixels, std::vector<cRGBAPixel>(out.pixels.size(), kScaledBlitClear)) << what;
                if (mode == 0) {
                    cScaledBlitTestImage filled(path.sourceWidth, path.sourceHeight, flat);
                    // Averaging or interpolating equal pixels must give the same pixel back.
                    // Weights that did not add up to the whole would shift a byte, and with no
                    // tolerance that fails.
                    path.run(filled.image, mode, &out.image, 0, 0, 0, path.width, path.height);
                    ExpectImage(out, cScaledBlitTestImage(path.width, path.height, flat), "flat " + what);
                }
            }
        });
    }
    // A transparent source blended by the Color mode leaves the destination.
    cScaledBlitTestImage clear(8, 8, kScaledBlitClear);
    cScaledBlitTestImage destination = RandomImage(5, 5, 31);
    // Taken before the blends, since both of them draw into this destination and the check comes
    // after the second.
    const std::vector<cRGBAPixel> before = destination.pixels;
    clear.image.BlendScaledToRect(0, &destination.image, 0, 0, 0, 5, 5, 256, 0, kBlendColor);
    clear.image.BlendScaledToRect(0, &destination.image, 0, 0, 0, 5, 5, 256, 180, kBlendColor);
    EXPECT_EQ(destination.pixels, before);
}

TEST(ScaledBlitSizes, OnePixelSourcesAndDestinations) {
    const cRGBAPixel dot = {30, 60, 90, 120};
    // With one source pixel all neighbours fall outside the image, so reads have to clamp to that
    // pixel and the output must be flat.
    cScaledBlitTestImage one(1, 1, dot);
    cScaledBlitTestImage source = RandomImage(6, 4, 37);
    for (const cPath& path : Paths()) {
        ForBothTwins([&](const std::string& twin) {
            cScaledBlitTestImage spread(5, 3, kScaledBlitMarker);
            path.run(one.image, 0, &spread.image, 0, 0, 0, 5, 3);
            ExpectImage(spread, cScaledBlitTestImage(5, 3, dot), std::string(path.what) + " from one pixel" + twin);

            cScaledBlitTestImage single(1, 1, kScaledBlitMarker);
            path.run(source.image, 0, &single.image, 0, 0, 0, 1, 1);
            // Which value comes out depends on the path, since averaging and point sampling
            // differ, so this only asks that the pixel was written.
            EXPECT_NE(single.pixels[0], kScaledBlitMarker) << path.what << " into one pixel" << twin;
        });
    }
    // A step of 0: the single column and row sample the first ones, or the last ones when turned.
    cScaledBlitTestImage single(1, 1, kScaledBlitMarker);
    // The usual step, (source - 1) / (destination - 1), would divide by zero for a size of 1; a
    // step of 0 keeps the sample at its start, here the first pixel.
    source.image.ScaleBilinearTo(0, &single.image, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(single.pixels[0], source.At(0, 0));
    source.image.ScaleBilinearTo(0, &single.image, 0, 0, 0, 1, 1, 180);
    EXPECT_EQ(single.pixels[0], source.At(5, 3));
    BlendBilinear(&source.image, 0, &single.image, 0, 0, 0, 1, 1, 256, 180, kBlendCopy);
    EXPECT_EQ(single.pixels[0], source.At(5, 3));
    cScaledBlitTestImage column(1, 4, kScaledBlitMarker);
    // Only the width collapses here: the 4 rows map one to one, and each takes column 0.
    source.image.ScaleBilinearTo(0, &column.image, 0, 0, 0, 1, 4, 0);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(column.At(0, y), source.At(0, y));
    }
}

// ---- Reads at the edges of buffers without spare rows
// ----------------------------------------------------------------

TEST(ScaledBlitEdges, ReadsStayInsideBuffersWithoutSpareRows) {
    ForBothTwins([&](const std::string& twin) {
        // A long enlarged row: the sampler's positions add up towards the last pixel of the last row.
        cScaledBlitTestImage wide = RandomImage(1000, 2, 41);
        cScaledBlitTestImage wider(2999, 3, kScaledBlitMarker);
        // The step is 999 / 2998, which a float cannot hold exactly, so the error grows along the
        // row. The last of 2999 pixels must still come out as source column 999 and must not read
        // past it.
        wide.image.ScaleTo(0, &wider.image, 0);
        EXPECT_EQ(wider.At(2998, 0), wide.At(999, 0)) << twin;
        EXPECT_EQ(wider.At(2998, 2), wide.At(999, 1)) << twin;
        EXPECT_EQ(wider.At(0, 2), wide.At(0, 1)) << twin;

        // A source rectangle reaching past the image: positions beyond it take the edge pixels.
        cScaledBlitTestImage small = RandomImage(4, 3, 43);
        cScaledBlitTestImage out(8, 3, kScaledBlitMarker);
        // The step is 1 from x = 1.5, so output column 2 samples 3.5, between the last column and
        // one that does not exist. From there on both neighbours clamp to column 3.
        small.image.BlitRectTo(1.5f, 0.0f, 8.0f, 3.0f, 0, &out.image, 0, 0, 0, 8, 3);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 2; x < 8; ++x) {
                EXPECT_EQ(out.At(x, y), small.At(3, y)) << "column " << x << " row " << y << twin;
            }
        }
        // Clamping at the other edges: output (0, 1) samples (-2.5, -0.5) and takes the top left
        // pixel, while (7, 0) samples (4.5, -1.5) and takes the top right one.
        small.image.BlitRectTo(-2.5f, -1.5f, 8.0f, 3.0f, 0, &out.image, 0, 0, 0, 8, 3);
        EXPECT_EQ(out.At(0, 1), small.At(0, 0)) << twin;
        EXPECT_EQ(out.At(7, 0), small.At(3, 0)) << twin;

        // Every path over the last row and column of a source that ends with its buffer.
        for (const cPath& path : Paths()) {
            cScaledBlitTestImage source = RandomImage(path.sourceWidth, path.sourceHeight, 47);
            for (int32_t mode : {0, 1, 2}) {
                cScaledBlitTestImage destination(path.width, path.height, kScaledBlitMarker);
                // No result is compared here: the run is the test, and a stray read or write is
                // reported by the address checker.
                path.run(source.image, mode, &destination.image, 0, 0, 0, path.width, path.height);
            }
        }
    });
}

// ---- Workers run again
// -----------------------------------------------------------------------------------------------

TEST(ScaledBlitWorkers, RunDrawsTheSameRowsAgain) {
    cScaledBlitTestImage source = RandomImage(9, 7, 53);
    cScaledBlitTestImage destination(6, 5, kScaledBlitClear);
    // Expects that the worker's constructor has just drawn into a clear destination. It keeps
    // those pixels, clears the image, runs the worker again and clears once more for the next
    // worker. For the Color blends the clearing is essential, since a second run over drawn pixels
    // would compose on top of them.
    auto check = [&](nOS::cParallelProcess& worker, const char* what) {
        const std::vector<cRGBAPixel> first = destination.pixels;
        // Without this, a worker that never draws would pass by comparing two empty images.
        EXPECT_NE(first, std::vector<cRGBAPixel>(first.size(), kScaledBlitClear)) << what;
        std::fill(destination.pixels.begin(), destination.pixels.end(), kScaledBlitClear);
        worker.Run();
        EXPECT_EQ(destination.pixels, first) << what;
        std::fill(destination.pixels.begin(), destination.pixels.end(), kScaledBlitClear);
    };
    {
        // The rectangle hangs over the left and bottom edges of the 6x5 destination, so the
        // clipped bounds have to survive into the second run.
        nField::cBlitBilinear worker(&source.image, 0, &destination.image, 0, 0.0f, 0.0f, 9.0f, 7.0f, -1, 1, 7, 5);
        check(worker, "bilinear blit");
    }
    {
        // Here the top and right edges cut the rectangle: rows -1 to 3 and columns 1 to 6, of
        // which row -1 and column 6 lie outside.
        nField::cBlitTrilinear worker(&source.image, 0, &destination.image, 0, 1, -1, 6, 5);
        check(worker, "area blit");
    }
    {
        nField::cBlitFastTrilinear worker(&source.image, 0, &destination.image, 0, 1, -1, 6, 5);
        check(worker, "fast area blit");
    }
    {
        nField::cBlendBilinear worker(&source.image, 0, &destination.image, 0, -1, 1, 7, 5, 256, 180, kBlendColor);
        check(worker, "bilinear blend");
    }
    {
        nField::cBlendTrilinear worker(&source.image, 0, &destination.image, 0, 1, -1, 6, 5, 256, kBlendColor);
        check(worker, "area blend");
    }
    {
        nField::cBlendFastTrilinear worker(&source.image, 0, &destination.image, 0, 1, -1, 6, 5, 256, kBlendColor);
        check(worker, "fast area blend");
    }
}

// ---- Whole-job forms against row-by-row sampling
// ------------------------------------------------------------------

// A bilinear blit run as jobs (columns planned once, source rows converted once) gives exactly the bytes of sampling
// each row on its own (ProcessItem), on both twins and with the wide kernels on and off: source rectangles inside,
// reaching past every edge and backwards, long rows whose summed positions run into the last span, fields, row
// selections, clipping on every side, odd sizes.
TEST(ScaledBlitWorkers, JobsGiveTheBytesOfRowByRowSampling) {
    struct cCase {
        const char* what;
        int32_t sourceWidth, sourceHeight;
        float sourceX, sourceY, sourceWidthUsed, sourceHeightUsed;
        int32_t fieldMode, rowSelection;
        int32_t x, y, width, height;
        int32_t destinationWidth, destinationHeight;
    };
    // The four floats are the source rectangle, and a negative width reads it from right to left.
    // After them come field mode, row selection, the destination rectangle and the destination
    // size; where that size is smaller than the rectangle reaches, or x or y is negative, clipping
    // takes part.
    const cCase cases[] = {
        {"twice as large", 48, 27, 0.0f, 0.0f, 48.0f, 27.0f, 0, 0, 0, 0, 96, 54, 96, 54},
        {"odd sizes, clipped on every side", 13, 9, 0.0f, 0.0f, 13.0f, 9.0f, 0, 0, -5, -3, 41, 29, 31, 22},
        {"fractional rectangle past the edges", 17, 11, -2.25f, 0.5f, 21.5f, 12.75f, 0, 0, 1, 2, 37, 23, 40, 26},
        {"backwards", 15, 8, 14.0f, 0.0f, -14.0f, 8.0f, 0, 0, 0, 0, 29, 15, 29, 15},
        {"shrinking bilinear", 40, 30, 0.3f, 0.7f, 38.0f, 27.0f, 0, 0, 0, 0, 11, 9, 11, 9},
        {"odd field, odd rows", 19, 14, 0.0f, 0.0f, 19.0f, 14.0f, 1, 1, 0, 0, 45, 33, 45, 33},
        {"even field, even rows", 19, 13, 0.0f, 0.0f, 19.0f, 13.0f, 2, 2, 2, -1, 45, 33, 44, 30},
        {"long rows into the last span", 2999, 3, 0.0f, 0.0f, 2999.0f, 3.0f, 0, 0, 0, 0, 7001, 5, 7001, 5},
        {"one column, one row", 5, 4, 0.0f, 0.0f, 5.0f, 4.0f, 0, 0, 0, 0, 1, 1, 1, 1},
        {"one-pixel source", 1, 1, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0, 0, 7, 6, 7, 6},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cScaledBlitTestImage source = RandomImage(c.sourceWidth, c.sourceHeight, 91);
        ForBothTwins([&](const std::string& twin) {
            for (bool wide : {true, false}) {
                // Set before the worker is made, because the constructor already draws with the
                // chosen kernels.
                nRowPlan::SetWideKernels(wide);
                const std::string what = twin + (wide ? " wide" : " SSE2");
                cScaledBlitTestImage jobs(c.destinationWidth, c.destinationHeight, kScaledBlitMarker);
                nField::cBlitBilinear worker(&source.image, c.fieldMode, &jobs.image, c.rowSelection, c.sourceX,
                                             c.sourceY, c.sourceWidthUsed, c.sourceHeightUsed, c.x, c.y, c.width,
                                             c.height);
                // A copy, since the same buffer is refilled with the marker and drawn again below
                // while the worker still points to it.
                const std::vector<cRGBAPixel> byJobs = jobs.pixels;
                std::fill(jobs.pixels.begin(), jobs.pixels.end(), kScaledBlitMarker);
                // ProcessItem takes absolute destination rows, so the range is clipped here: y =
                // -3 with height 29 on 22 rows gives rows 0 to 21. Unselected rows are passed in
                // as well, so for the bytes to match ProcessItem has to skip them itself.
                for (int32_t row = std::max(c.y, 0); row < std::min(c.y + c.height, c.destinationHeight); ++row) {
                    worker.ProcessItem(row);
                }
                EXPECT_EQ(byJobs, jobs.pixels) << what;
                // Guards against both ways drawing nothing, which would also compare equal.
                EXPECT_NE(byJobs, std::vector<cRGBAPixel>(byJobs.size(), kScaledBlitMarker)) << what;
            }
            // Put back on, since the loop ends with it off and later tests would otherwise run
            // without the wide kernels.
            nRowPlan::SetWideKernels(true);
        });
    }
}

// The area paths with the wide kernels and kept to SSE2 give the same bytes (the whole-pair, whole-group, fractional
// and growing-taller column kinds, clipped and fielded; halving both ways, which the wide kernels do in one pass, with
// a width that leaves a tail).
TEST(ScaledBlitWorkers, AreaPathsGiveTheSameBytesOnEitherKernelWidth) {
    struct cCase {
        int32_t sourceWidth, sourceHeight, fieldMode, x, y, width, height;
    };
    // 64x48 to 32x24 halves exactly; 160x90 to 10x9 takes whole groups of 16 columns; 61 to 17 is
    // fractional; 33x9 to 32x20 grows taller. The odd widths 29 and 45 are no multiple of a
    // vector's pixel count, so a few pixels are left over at the end of a row.
    const cCase cases[] = {{64, 48, 0, 0, 0, 32, 24},  {77, 45, 0, -3, 2, 38, 22}, {160, 90, 1, 0, 0, 10, 9},
                           {61, 37, 2, 1, -2, 17, 12}, {33, 9, 0, 0, 0, 32, 20},   {128, 64, 0, 0, 0, 4, 2},
                           {58, 31, 0, 0, 0, 29, 15},  {90, 40, 0, -4, 0, 45, 20}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                                        << c.height << " field " << c.fieldMode);
        cScaledBlitTestImage source = RandomImage(c.sourceWidth, c.sourceHeight, 17);
        cSwitchGuard guard;
        // Held on for all paths, so that only the width of the vector kernels differs between the
        // two runs.
        nOS::SetUseSSE(true);
        for (const cPath& path : Paths()) {
            std::vector<cRGBAPixel> results[2];
            for (bool wide : {true, false}) {
                nRowPlan::SetWideKernels(wide);
                // As large as the rectangle, so an offset other than 0 clips one side and leaves
                // marker pixels on the opposite one; both runs must leave the same ones.
                cScaledBlitTestImage destination(c.width, c.height, kScaledBlitMarker);
                path.run(source.image, c.fieldMode, &destination.image, 0, c.x, c.y, c.width, c.height);
                // Slot 0 holds the wide result and slot 1 the SSE2 one; both are compared after
                // the loop.
                results[wide ? 0 : 1] = destination.pixels;
            }
            nRowPlan::SetWideKernels(true);
            EXPECT_EQ(results[0], results[1]) << path.what;
        }
    }
}

// The area blit shares its rows among the participants in runs of neighbouring rows: whatever the number of
// participants, every row is written once with the bytes of a run on one thread (tall and clipped destinations,
// fields and row selections, so that runs start and end on rows that are skipped or cut).
TEST(ScaledBlitWorkers, AreaBlitGivesTheSameBytesOnAnyNumberOfParticipants) {
    struct cCase {
        int32_t sourceWidth, sourceHeight, fieldMode, rowSelection, x, y, width, height;
    };
    // Most destinations are tall enough to be split into many runs of rows; the last has only 13
    // rows for up to 8 participants, so the shares become very small.
    const cCase cases[] = {{96, 540, 0, 0, 0, 0, 48, 270},  {77, 403, 0, 1, -3, 2, 38, 201},
                           {64, 333, 1, 0, 0, -7, 31, 166}, {50, 301, 2, 2, 1, 0, 25, 150},
                           {40, 97, 0, 0, 0, 0, 20, 13}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                                        << c.height << " field " << c.fieldMode << " rows " << c.rowSelection);
        cScaledBlitTestImage source = RandomImage(c.sourceWidth, c.sourceHeight, 29);
        // Filled by the run with one participant, which therefore has to stay first in the list
        // below.
        std::vector<cRGBAPixel> alone;
        for (int32_t participants : {1, 2, 3, 5, 8}) {
            nOS::SetProcessorOverride(participants);
            // One column wider than the rectangle, so with x = 1 nothing is cut, and otherwise the
            // columns left free must keep the marker however the rows are shared.
            cScaledBlitTestImage destination(c.width + 1, c.height, kScaledBlitMarker);
            nField::cBlitTrilinear worker(&source.image, c.fieldMode, &destination.image, c.rowSelection, c.x, c.y,
                                          c.width, c.height);
            if (participants == 1)
                alone = destination.pixels;
            else
                EXPECT_EQ(destination.pixels, alone) << participants << " participants";
        }
        // Keeps the last count of 8 from staying in force for the tests that follow.
        nOS::SetProcessorOverride(0);
    }
}

// ---- Fitting a size
// --------------------------------------------------------------------------------------------------

TEST(ScaledBlitFit, FitSizeKeepAspectFitsTheBox) {
    struct cCase {
        int32_t width, height;
        double aspect;
        int32_t boxWidth, boxHeight;
        double boxAspect;
        int32_t outWidth, outHeight;
    };
    // The output ratio is width / height * box aspect / image aspect. 1920x1080 in 330x267 is
    // limited by width: 330 * 1080 / 1920 = 185.6, cut to 185. An image aspect of 2 makes 100x100
    // half as wide, 50x100; a box aspect of 2 makes 100x50 half as tall, 100x25. A zero size,
    // aspect or box side gives 0x0.
    const cCase cases[] = {
        {1920, 1080, 1.0, 330, 267, 1.0, 330, 185}, {1080, 1920, 1.0, 330, 267, 1.0, 150, 267},
        {100, 100, 2.0, 300, 100, 1.0, 50, 100},    {100, 50, 1.0, 100, 100, 2.0, 100, 25},
        {640, 480, 1.0, 320, 240, 1.0, 320, 240},   {0, 480, 1.0, 320, 240, 1.0, 0, 0},
        {640, 480, 0.0, 320, 240, 1.0, 0, 0},       {640, 480, 1.0, 320, 0, 1.0, 0, 0},
    };
    for (const cCase& c : cases) {
        // Not 0, because 0 is the expected answer for the empty cases and an output that was never
        // written would then pass.
        int32_t w = -1;
        int32_t h = -1;
        FitSizeKeepAspect(c.width, c.height, c.aspect, c.boxWidth, c.boxHeight, c.boxAspect, &w, &h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " into " << c.boxWidth << "x" << c.boxHeight;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height << " into " << c.boxWidth << "x" << c.boxHeight;
    }
}

} // namespace
