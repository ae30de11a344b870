/*
 * Checks the checkerboard blends pixel by pixel against a small model, made of Share, Cell and
 * Over, that works each result out from the board's definition. The mapping driver is tested
 * without the image library: a fixture installs RecordBand as the band mapper, which notes how the
 * rows were split and on which thread, and the tests then read the shared list gBands. The
 * samplers, the row writer and the callback tool's owner are checked with direct calls on small
 * inputs.
 */
#include "app/transparency_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "app/tool_seams.h"
#include "foundation/system_info.h"

namespace {

using tPixels = std::vector<cRGBAPixel>;

// The part of a cell channel that shows through a pixel, rounded to nearest: alpha 128 over
// channel 10 gives 127 * 10 / 255 = 4.98, so 5. The blends must match this rounding exactly, as
// the tests compare without tolerance.
uint8_t Share(uint8_t alpha, uint8_t channel) {
    return uint8_t(std::lround(double(255 - alpha) * channel / 255.0));
}

// The cell colour of pixel (k, j) computed from the board's definition.
cRGBAPixel Cell(int32_t k, int32_t j, int32_t size, int32_t columnOffset, int32_t rowOffset, cRGBAPixel clear,
                cRGBAPixel set) {
    const int32_t row = rowOffset + j;
    // Adding (row & size) moves odd bands of rows along by one cell. With size 8 and no offsets,
    // row 8 column 0 gives t = 8, a set cell, and column 8 gives t = 16, a clear one.
    const int32_t t = columnOffset + k + (row & size);
    return (t & size) != 0 ? set : clear;
}

// The sums fit in a byte as long as the pixel is premultiplied: a channel is then at most alpha,
// and the share added is at most 255 - alpha.
cRGBAPixel Over(cRGBAPixel p, cRGBAPixel c) {
    return {uint8_t(p.b + Share(p.a, c.b)), uint8_t(p.g + Share(p.a, c.g)), uint8_t(p.r + Share(p.a, c.r)),
            uint8_t(p.a + Share(p.a, c.a))};
}

// Premultiplied pixels of every alpha class: clear, faint, half, opaque.
tPixels Sample(int32_t count) {
    tPixels pixels(count);
    const uint8_t alphas[] = {0, 3, 5, 128, 200, 255};
    for (int32_t i = 0; i < count; ++i) {
        // Every channel below is at most a, which keeps the pixels premultiplied. The alphas
        // repeat after 6 pixels and the blue factor after 7, so a pairing of the two comes back
        // only after 42.
        const uint8_t a = alphas[i % 6];
        pixels[i] = {uint8_t(a * (i % 7) / 7), uint8_t(a / 2), a, a};
    }
    return pixels;
}

// Channels are listed blue, green, red, alpha. Both colours are opaque, so any blend over them
// ends with alpha 255, and they differ in all three colour channels, so a wrongly chosen cell
// shows up.
const cRGBAPixel kClear = {250, 240, 230, 255};
const cRGBAPixel kSet = {10, 90, 170, 255};

TEST(TransparencyDisplay, CheckerboardsBlendEachPixelOverItsCell) {
    struct cCase {
        int32_t size;
        int32_t width, height, sourceGap, destinationGap, columnOffset, rowOffset;
        bool inPlace;
    };
    const cCase cases[] = {
        {8, 40, 20, 0, 0, 0, 0, false},   {8, 21, 19, 3, 1, 5, 7, false}, {16, 40, 40, 0, 0, 0, 0, false},
        {16, 35, 33, 2, 4, 9, 13, false}, {8, 17, 17, 0, 0, 3, 2, true},  {16, 33, 20, 0, 0, 30, 1, true},
    };
    for (const cCase& c : cases) {
        const int32_t sourceStride = c.width + c.sourceGap;
        // An in-place run has one buffer, so the destination must take over the source's stride
        // and gap.
        const int32_t destinationStride = c.inPlace ? sourceStride : c.width + c.destinationGap;
        tPixels source = Sample(sourceStride * c.height);
        // The expected values are worked out from this copy, because an in-place run overwrites
        // the source.
        const tPixels original = source;
        // The filler marks pixels the blend has not written; the row gaps are compared with it
        // below.
        tPixels separate(destinationStride * c.height, cRGBAPixel{1, 2, 3, 4});
        cRGBAPixel* destination = c.inPlace ? source.data() : separate.data();
        const int32_t destinationGap = c.inPlace ? c.sourceGap : c.destinationGap;
        if (c.size == 8)
            ShowOverCheckerboard8(source.data(), destination, c.width, c.height, c.sourceGap, destinationGap,
                                  c.columnOffset, c.rowOffset, kClear, kSet);
        else
            ShowOverCheckerboard16(source.data(), destination, c.width, c.height, c.sourceGap, destinationGap,
                                   c.columnOffset, c.rowOffset, kClear, kSet);
        for (int32_t j = 0; j < c.height; ++j) {
            for (int32_t k = 0; k < c.width; ++k) {
                const cRGBAPixel p = original[j * sourceStride + k];
                const cRGBAPixel cell = Cell(k, j, c.size, c.columnOffset, c.rowOffset, kClear, kSet);
                const cRGBAPixel got = destination[j * destinationStride + k];
                ASSERT_EQ(got, Over(p, cell)) << "size " << c.size << " at " << k << "," << j;
                if (p.a == 0) {
                    ASSERT_EQ(got, cell) << "a clear pixel shows the cell colour exactly";
                }
                if (p.a == 255) {
                    ASSERT_EQ(got, p) << "an opaque pixel is unchanged";
                }
            }
            // The gaps between the rows are left alone.
            for (int32_t k = c.width; k < destinationStride && !c.inPlace; ++k) {
                // In-place runs are left out, since their buffer holds sample pixels and not the
                // filler.
                ASSERT_EQ(destination[j * destinationStride + k], (cRGBAPixel{1, 2, 3, 4}));
            }
        }
    }
}

TEST(TransparencyDisplay, CellsAlternateAlongRowsAndShiftEverySizeRows) {
    // Clear pixels show the board itself: first row of cells 8 wide starting clear, next band starting set.
    tPixels pixels(32 * 16, cRGBAPixel{0, 0, 0, 0});
    ShowOverCheckerboard8(pixels.data(), pixels.data(), 32, 16, 0, 0, 0, 0, kClear, kSet);
    EXPECT_EQ(pixels[0], kClear);
    EXPECT_EQ(pixels[7], kClear);
    EXPECT_EQ(pixels[8], kSet);
    EXPECT_EQ(pixels[16], kClear);
    EXPECT_EQ(pixels[7 * 32], kClear);
    // Row 8 adds 8 to t, so column 0 has t = 8 and is set, while column 8 in the next line has t =
    // 16 and is clear again.
    EXPECT_EQ(pixels[8 * 32], kSet);
    EXPECT_EQ(pixels[8 * 32 + 8], kClear);
}

TEST(TransparencyDisplay, FlattenMakesEveryPixelOpaqueOrClear) {
    // The alphas sit on both sides of the limit: 3 and 4 are dropped to transparent black although
    // they carry colour, and 5 is the first to be blended. Its blue becomes 5 + round(250 * 10 /
    // 255) = 15.
    const cRGBAPixel pixels[] = {{0, 0, 0, 0}, {3, 1, 2, 3},       {4, 4, 4, 4},
                                 {5, 2, 1, 5}, {60, 10, 100, 128}, {1, 2, 3, 255}};
    tPixels source(std::begin(pixels), std::end(pixels));
    tPixels out(source.size());
    FlattenOverCheckerboard16(source.data(), out.data(), int32_t(source.size()), 1, 0, 0, 16, 0, &kClear, &kSet);
    // Column offset 16: the whole row lies in a set cell.
    const cRGBAPixel expected[] = {
        {0, 0, 0, 0},
        {0, 0, 0, 0},
        {0, 0, 0, 0},
        {uint8_t(5 + Share(5, 10)), uint8_t(2 + Share(5, 90)), uint8_t(1 + Share(5, 170)), 255},
        {uint8_t(60 + Share(128, 10)), uint8_t(10 + Share(128, 90)), uint8_t(100 + Share(128, 170)), 255},
        {1, 2, 3, 255}};
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(out[i], expected[i]) << "pixel " << i;
}

TEST(TransparencyDisplay, InPlaceBoardKeepsOpaquePixelsAndSkipsAnEmptyColour) {
    const cRGBAPixel none = {0, 0, 0, 0};
    const cRGBAPixel half = {20, 30, 40, 128};
    // A cell colour that is not opaque shows that alpha is blended like the other channels: over
    // alpha 128 it gives 128 + round(127 * 200 / 255) = 228.
    const cRGBAPixel set = {100, 100, 100, 200};
    // Row 0: cells 0-7 clear, 8-15 set. Stride 20 leaves four pixels between the rows untouched.
    tPixels pixels(20 * 2, half);
    pixels[1] = none;
    pixels[9] = none;
    pixels[10] = {1, 2, 3, 255};
    // This function takes the set colour before the clear colour, the reverse of the other
    // checkerboard functions.
    ShowOverCheckerboardInPlace(pixels.data(), 16, 2, 20, set, none);
    EXPECT_EQ(pixels[0], half) << "a clear cell colour of 0 leaves the pixel";
    EXPECT_EQ(pixels[1], none);
    EXPECT_EQ(pixels[9], set) << "an empty pixel takes the cell colour";
    EXPECT_EQ(pixels[10], (cRGBAPixel{1, 2, 3, 255}));
    EXPECT_EQ(pixels[8], Over(half, set)) << "alpha blends too";
    // Index 16 is the first gap pixel after the 16 columns of row 0; index 28 below is column 8 of
    // row 1.
    EXPECT_EQ(pixels[16], half);
    EXPECT_EQ(pixels[20 + 8], Over(half, set));
}

// ---- The quadrilateral mapping driver ------------------------------------------------------------------------------

struct cBand {
    int32_t first;
    int32_t last;
    std::thread::id thread;
    tQuadSampler sampler;
    tQuadRowWriter writer;
};
// Guards gBands while bands are recorded, as they may arrive from several pool threads at once.
// The tests read the list without the lock, which relies on all jobs being finished when
// MapQuadIntoImage returns.
std::mutex gBandsLock;
std::vector<cBand> gBands;

void RecordBand(cRGBABlock*, const cRGBABlock*, const double (&)[8], tQuadSampler sampler, tQuadRowWriter writer, bool,
                int32_t first, int32_t last, int32_t) {
    std::lock_guard lock(gBandsLock);
    gBands.push_back({first, last, std::this_thread::get_id(), sampler, writer});
}

class QuadMapping : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives a test, so bands of an earlier one would otherwise be counted again.
        gBands.clear();
        SetQuadBandMapper(RecordBand);
    }
    void TearDown() override { SetQuadBandMapper(nullptr); }

    // Every row from first to last exactly once.
    static void ExpectRowsCovered(int32_t first, int32_t last) {
        // Counts visits per row instead of comparing bands in sequence, because pool jobs can
        // record theirs in any order. A count of 2 means overlapping bands, 0 a hole between them.
        std::vector<int32_t> seen(last + 1, 0);
        for (const cBand& band : gBands)
            for (int32_t row = band.first; row <= band.last; ++row)
                ++seen[row];
        for (int32_t row = 0; row <= last; ++row)
            EXPECT_EQ(seen[row], row >= first ? 1 : 0) << "row " << row;
    }
};

TEST_F(QuadMapping, SmallBandsRunOnTheCallingThreadAndLargeOnesOnThePool) {
    cRGBABlock destination(300, 300);
    cRGBABlock source(10, 10);
    // A band of 4 rows (10.2 .. 13.7 gives rows 10 to 14).
    const double thin[8] = {5.5, 10.2, 250.0, 10.2, 250.0, 13.7, 5.5, 13.7};
    EXPECT_EQ(MapQuadIntoImage(&destination, &source, thin, nullptr, nullptr, false, false, 0), 1);
    // Stops the test here on a wrong count, since the next lines index the first band.
    ASSERT_EQ(gBands.size(), 1u);
    EXPECT_EQ(gBands[0].first, 10);
    EXPECT_EQ(gBands[0].last, 14);
    EXPECT_EQ(gBands[0].thread, std::this_thread::get_id());
    // Null arguments select the defaults: without the tile flag the transparent sampler, with it
    // (the large quadrilateral below) the tiled one.
    EXPECT_EQ(gBands[0].sampler, &SampleNearestClear);
    EXPECT_EQ(gBands[0].writer, &WriteQuadRow);

    // A 200 x 200 band is split into jobs for the worker pool (whichever threads take them), each row mapped once.
    gBands.clear();
    const double large[8] = {50.0, 40.0, 250.0, 40.0, 250.0, 240.0, 50.0, 240.0};
    const int32_t jobs = MapQuadIntoImage(&destination, &source, large, nullptr, nullptr, true, false, 0);
    EXPECT_EQ(size_t(jobs), gBands.size());
    // A single processor may leave the band as one job, so a split is demanded only with more.
    if (nOS::GetProcessorCount() > 1) {
        EXPECT_GT(jobs, 1);
    }
    ExpectRowsCovered(40, 240);
    EXPECT_EQ(gBands[0].sampler, &SampleNearestTiled);

    // Corners outside the image are clamped to it; the whole-image flag takes every row.
    gBands.clear();
    const double outside[8] = {-40.0, -30.0, 900.0, -30.0, 900.0, 2.0, -40.0, 2.0};
    MapQuadIntoImage(&destination, &source, outside, nullptr, nullptr, false, false, 0);
    ExpectRowsCovered(0, 2);
    gBands.clear();
    // The same thin corners now yield rows 0 to 299, so the flag overrides the rows they cover.
    MapQuadIntoImage(&destination, &source, thin, nullptr, nullptr, false, true, 0);
    ExpectRowsCovered(0, 299);
}

TEST(QuadSampling, NearestSamplersAndTheRowWriter) {
    cRGBABlock source(3, 2);
    // Each pixel stores its own position, column in blue and row in green, so a sampled colour
    // tells where it came from.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            source.At(x, y) = {uint8_t(x), uint8_t(y), 0, 255};
    struct cCase {
        double x, y;
        cRGBAPixel tiled, clear;
    };
    const cRGBAPixel none = {0, 0, 0, 0};
    // Tiling rounds down and then wraps: x = -0.5 becomes -1 and so column 2 of 3, and (7.2, 5.0)
    // becomes column 7 mod 3 = 1, row 5 mod 2 = 1. The clear sampler still takes column 0 for
    // -0.5, while -1.0 and 3.0 are outside.
    const cCase cases[] = {
        {0.0, 0.0, {0, 0, 0, 255}, {0, 0, 0, 255}}, {2.9, 1.9, {2, 1, 0, 255}, {2, 1, 0, 255}},
        {3.0, 0.0, {0, 0, 0, 255}, none},           {-0.5, 0.0, {2, 0, 0, 255}, {0, 0, 0, 255}},
        {-1.0, -1.0, {2, 1, 0, 255}, none},         {7.2, 5.0, {1, 1, 0, 255}, none},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(SampleNearestTiled(&source, c.x, c.y), c.tiled) << c.x << "," << c.y;
        EXPECT_EQ(SampleNearestClear(&source, c.x, c.y), c.clear) << c.x << "," << c.y;
    }

    cRGBABlock destination(4, 2);
    const cRGBAPixel span[6] = {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255},
                                {4, 0, 0, 255}, {5, 0, 0, 255}, {6, 0, 0, 255}};
    // Clipped on the left: the first two span pixels fall away, so span[2] lands in column 0 and
    // span[5] in column 3. The next call aims at row 2 of a two-row image and must write nothing;
    // the last has room for one pixel.
    WriteQuadRow(span, &destination, -2, 1, 6);
    WriteQuadRow(span, &destination, 0, 2, 6);
    WriteQuadRow(span, &destination, 3, 0, 6);
    EXPECT_EQ(destination.At(0, 1), span[2]);
    EXPECT_EQ(destination.At(3, 1), span[5]);
    EXPECT_EQ(destination.At(3, 0), span[0]);
    EXPECT_EQ(destination.At(2, 0), none);
}

// ---- The temporary callback tool ----------------------------------------------------------------------------------

class cOwnerHooks : public nToolFramework::cToolFrameworkHooks {
public:
    void* GetCallbackToolOwner() override { return owner; }
    void* owner = nullptr;
};

TEST(TransparencyDisplay, CallbackToolOwnerComesFromTheToolFramework) {
    EXPECT_EQ(GetCallbackToolOwner(), nullptr);
    cOwnerHooks hooks;
    int marker = 0;
    hooks.owner = &marker;
    nToolFramework::InstallHooks(&hooks);
    EXPECT_EQ(GetCallbackToolOwner(), &marker);
    // Uninstalled before hooks goes out of scope, so the framework keeps no pointer to a dead
    // object.
    nToolFramework::InstallHooks(nullptr);
    EXPECT_EQ(GetCallbackToolOwner(), nullptr);
}

} // namespace
