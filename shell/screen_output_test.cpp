/*
 * Draws through the screen output onto a headless display and compares what the screen then holds,
 * pixel by pixel, and which rectangles were presented. The fixture opens a 24-bit window before
 * the test body, and tests for other depths reopen it. Opening installs the option and redraw
 * functions, builds the output and clears the display's records, so a test counts just its own
 * presents. The option value and the redraw count live at file scope and start at 0 with each
 * opening. Pixels are written blue, green, red, alpha, whereas expected screen values at 24 bits
 * read 0xRRGGBB.
 */
#include "shell/screen_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"

namespace {

using nPlatform::cDisplayRect;

// The seams take plain function pointers, which cannot carry a fixture object, so the functions
// below keep their state at file scope.
int32_t gBest = 0;
int32_t gRedraws = 0;
int32_t GetBestForTest() {
    return gBest;
}
void SetBestForTest(int32_t best) {
    gBest = best;
}
void CountRedraw() {
    ++gRedraws;
}

// The main window on a headless screen of one depth, its output built.
class ScreenOutputTest : public cHeadlessWindowTest {
protected:
    void SetUp() override { Open(24); }
    // The window closes while the test's functions are still installed; empty seams then bring
    // back the defaults, so no later test reaches these counters.
    void TearDown() override {
        Close();
        SetScreenOutputSeams({});
    }

    // The seams go in before `DisplayResized`, because that call asks for the "Best" option when
    // it picks the output of a 16-bit screen. With `gBest` at 0, such a screen starts dithered.
    void Open(int32_t depth, int32_t reserved = 20) {
        gBest = 0;
        gRedraws = 0;
        cScreenOutputSeams seams;
        seams.getBestOption = GetBestForTest;
        seams.setBestOption = SetBestForTest;
        seams.redrawAllRequesters = CountRedraw;
        SetScreenOutputSeams(seams);
        nPlatform::cHeadlessOptions options;
        options.depth = depth;
        options.reservedColors = reserved;
        ASSERT_TRUE(OpenHeadlessWindow(options));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        // Drops whatever was presented while opening; otherwise the tests that expect an exact
        // number of rectangles would count those too.
        mDisplay->ClearRecords();
    }
    void Close() {
        // Lines may still wait in the batch, and drawing them needs the record, so the flush comes
        // before the window closes. The record is null when no window is open.
        if (mRecord)
            FlushScreenLines(mRecord);
        CloseHeadlessWindow();
    }
    // Resets the option and the redraw count as well, since it goes through `Open`; a test that
    // wants "Best" on must set it afterwards.
    void Reopen(int32_t depth, int32_t reserved = 20) {
        Close();
        Open(depth, reserved);
    }

    // 0xRRGGBB of a pixel.
    static uint32_t Rgb(const cRGBAPixel& p) { return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b; }
    // An opaque image whose pixel (x, y) has red x, green y and blue x + y.
    static std::unique_ptr<cRGBABlock> Gradient(int32_t width, int32_t height) {
        // The braces fill blue, green, red, alpha: pixel (4, 6) gets blue 10, green 6, red 4. At
        // 64 x 48 the largest sum is 63 + 47 = 110, so nothing wraps at 256 and no two positions
        // share a colour; a blit shifted by one pixel therefore shows.
        auto image = std::make_unique<cRGBABlock>(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->At(x, y) = {uint8_t(x + y), uint8_t(y), uint8_t(x), 255};
        return image;
    }
    static std::unique_ptr<cRGBABlock> Solid(int32_t width, int32_t height, cRGBAPixel color) {
        auto image = std::make_unique<cRGBABlock>(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->At(x, y) = color;
        return image;
    }
};

// The shifts tie a screen position to its source. A destination x of -10 with width 30 loses 10
// columns: screen columns 0 to 19 show source columns 10 to 29, a shift of 10. A source x of -4
// with width 10 loses 4 columns and moves the start from 20 to 24, leaving 6 columns and a shift
// of -24.
TEST_F(ScreenOutputTest, BlitClipsToTheDrawableAreaAndTheImage) {
    struct cCase {
        const char* name;
        int32_t sourceX, sourceY, destX, destY, width, height;
        cDisplayRect drawn;     // on the screen; empty: nothing drawn
        int32_t shiftX, shiftY; // source position minus screen position over the drawn part
    };
    // The window is 344 x 410; the image 64 x 48.
    const std::vector<cCase> cases = {
        {"inside", 2, 3, 10, 20, 30, 10, {10, 20, 30, 10}, -8, -17},
        {"negative destination x shifts the source", 0, 0, -10, 5, 30, 4, {0, 5, 20, 4}, 10, -5},
        {"negative destination y", 5, 0, 7, -3, 4, 10, {7, 0, 4, 7}, -2, 3},
        {"cut at the right and bottom edges", 0, 0, 330, 400, 30, 30, {330, 400, 14, 10}, -330, -400},
        {"starting at the right edge draws nothing", 0, 0, 344, 0, 10, 10, {}, 0, 0},
        {"cut at the image's edge", 50, 40, 0, 0, 30, 30, {0, 0, 14, 8}, 50, 40},
        {"negative source start", -4, 0, 20, 0, 10, 2, {24, 0, 6, 2}, -24, 0},
        {"empty", 0, 0, 0, 0, 0, 5, {}, 0, 0},
    };
    auto image = Gradient(64, 48);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const nPlatform::cFrameBuffer frame = mDisplay->GetFrameBuffer();
        // Blanks the whole buffer so that pixels of the previous case cannot pass for this one's.
        // The records are cleared after the present, or this full-window rectangle would be
        // counted as the blit's.
        std::fill(frame.pixels, frame.pixels + size_t(frame.stride) * frame.height, 0);
        mDisplay->Present({0, 0, frame.width, frame.height});
        mDisplay->ClearRecords();
        BlitImage(image.get(), c.sourceX, c.sourceY, mRecord, c.destX, c.destY, c.width, c.height);
        if (c.drawn.IsEmpty()) {
            EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
            continue;
        }
        ASSERT_EQ(mDisplay->GetPresentedRects().size(), 1u);
        EXPECT_EQ(mDisplay->GetPresentedRects()[0], c.drawn);
        // `Bottom()` and `Right()` are exclusive, so these inclusive loops cover the drawn part
        // and a border one pixel wide around it. The border must have stayed 0.
        for (int32_t y = c.drawn.top - 1; y <= c.drawn.Bottom(); ++y)
            for (int32_t x = c.drawn.left - 1; x <= c.drawn.Right(); ++x) {
                // Where the drawn part touches the window's edge, the border lies outside the
                // buffer and has no pixel to check.
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
                    continue;
                // The image is read just for positions inside the drawn part. In the case cut at
                // the image's edge, screen column 14 would map to 14 + 50 = 64, one past the last
                // image column.
                const uint32_t expected = c.drawn.Contains(x, y) ? Rgb(image->At(x + c.shiftX, y + c.shiftY)) : 0u;
                ASSERT_EQ(mDisplay->GetScreenValue(x, y), expected) << x << "," << y;
            }
    }
}

// The direct output writes each pixel's blue, green and red and 255 as the fourth byte, translucent pixels included,
// for rows of every length modulo four at any start, and nothing beside them.
TEST_F(ScreenOutputTest, DirectOutputWritesTheColourBytesAndAnOpaqueFourthByte) {
    auto image = std::make_unique<cRGBABlock>(41, 3);
    uint32_t seed = 7;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 41; ++x) {
            // A fixed seed gives the same pixels on every run, and the unsigned multiplication
            // wraps by definition.
            seed = seed * 1103515245u + 12345u;
            // Blue and green are capped at alpha and red is half of it, so no channel exceeds
            // alpha, as in premultiplied pixels. Alpha varies from pixel to pixel, which tells a
            // copied fourth byte from the 255 that is expected.
            const uint8_t a = uint8_t(seed >> 24);
            image->At(x, y) = {uint8_t(std::min<uint32_t>(a, seed >> 8 & 255)),
                               uint8_t(std::min<uint32_t>(a, seed >> 16 & 255)), uint8_t(a / 2), a};
        }
    // The widths leave all four remainders modulo four: 1, 5 and 41 leave 1, 38 leaves 2, 3 leaves
    // 3, and 4 and 8 leave 0.
    for (int32_t width : {1, 3, 4, 5, 8, 38, 41}) {
        SCOPED_TRACE(width);
        const nPlatform::cFrameBuffer frame = mDisplay->GetFrameBuffer();
        // 0x11 is 17 in every byte, the value expected beside the block, so a stray write to any
        // of the four bytes of a neighbour shows.
        std::fill(frame.pixels, frame.pixels + size_t(frame.stride) * frame.height, 0x11);
        // The source starts at 41 - width, so each block ends at the image's last column and its
        // start moves with the width: column 40 for width 1, column 3 for width 38.
        BlitImage(image.get(), 41 - width, 0, mRecord, 3, 5, width, 3);
        for (int32_t y = 4; y <= 8; ++y)
            for (int32_t x = 2; x <= 3 + width; ++x) {
                // Reads the framebuffer's own bytes, because the screen value used elsewhere
                // carries red, green and blue without the fourth byte.
                const uint8_t* at = frame.Row(y) + x * 4;
                const bool drawn = y >= 5 && y < 8 && x >= 3 && x < 3 + width;
                const cRGBAPixel p = drawn ? image->At(41 - width + x - 3, y - 5) : cRGBAPixel{};
                const std::array<uint8_t, 4> expected =
                    drawn ? std::array<uint8_t, 4>{p.b, p.g, p.r, 255} : std::array<uint8_t, 4>{17, 17, 17, 17};
                ASSERT_EQ((std::array<uint8_t, 4>{at[0], at[1], at[2], at[3]}), expected) << x << "," << y;
            }
    }
}

TEST_F(ScreenOutputTest, NothingIsDrawnWhileMinimised) {
    auto image = Solid(8, 8, {255, 255, 255, 255});
    // The flag is set by hand, as no real minimising takes place. The fill still returns 0: its
    // rectangle lies inside the drawable area, and 1 is kept for rectangles outside it.
    mRecord->iconic = 1;
    BlitImage(image.get(), 0, 0, mRecord, 0, 0, 8, 8);
    EXPECT_EQ(FillScreenRect(mRecord, 0, 0, 5, 5, {255, 255, 255, 255}), 0);
    AddScreenLine(mRecord, 0, 0, 5, 0, {255, 255, 255, 255});
    FlushScreenLines(mRecord);
    DrawScreenFocusRect(mRecord, 0, 0, 5, 5);
    mRecord->iconic = 0;
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
    EXPECT_EQ(mDisplay->GetScreenValue(0, 0), 0u);
}

// Both corners are included, so x from 10 to 14 is 5 columns. Clipping keeps that count honest: -5
// to 2 leaves columns 0 to 2, which is 3, and 340 to 400 leaves 340 to 343, which is 4.
TEST_F(ScreenOutputTest, FillScreenRectTakesCornersInAnyOrderAndRefusesRectanglesOutside) {
    struct cCase {
        const char* name;
        int32_t x0, y0, x1, y1;
        int32_t result;
        cDisplayRect filled;
    };
    const std::vector<cCase> cases = {
        {"in order", 10, 20, 14, 22, 0, {10, 20, 5, 3}},
        {"corners swapped", 14, 22, 10, 20, 0, {10, 20, 5, 3}},
        {"partly left and above", -5, -5, 2, 3, 0, {0, 0, 3, 4}},
        {"past the right and bottom edges", 340, 405, 400, 500, 0, {340, 405, 4, 5}},
        {"both x negative", -9, 0, -1, 10, 1, {}},
        {"both y negative", 0, -9, 10, -2, 1, {}},
        {"left at the width", 344, 0, 350, 10, 1, {}},
        {"top at the height", 0, 410, 10, 420, 1, {}},
    };
    // Blue comes first, so this is red 0x10, green 0x20, blue 0x30, read back as 0x102030.
    const cRGBAPixel color{0x30, 0x20, 0x10, 255};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mDisplay->ClearRecords();
        EXPECT_EQ(FillScreenRect(mRecord, c.x0, c.y0, c.x1, c.y1, color), c.result);
        if (c.filled.IsEmpty()) {
            EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
            continue;
        }
        ASSERT_EQ(mDisplay->GetPresentedRects().size(), 1u);
        EXPECT_EQ(mDisplay->GetPresentedRects()[0], c.filled);
        EXPECT_EQ(mDisplay->GetScreenValue(c.filled.left, c.filled.top), 0x102030u);
        EXPECT_EQ(mDisplay->GetScreenValue(c.filled.Right() - 1, c.filled.Bottom() - 1), 0x102030u);
    }
}

TEST_F(ScreenOutputTest, LinesStopBeforeTheirEndAndAreDrawnInBatchesOfOneColour) {
    const cRGBAPixel white{255, 255, 255, 255}, red{0, 0, 255, 255};
    // One line each way: the end point stays unset.
    AddScreenLine(mRecord, 2, 2, 6, 2, white);
    AddScreenLine(mRecord, 10, 10, 10, 6, white);
    AddScreenLine(mRecord, 20, 20, 23, 23, white);
    // Start and end coincide, and as the end is left out, no pixel is set; (30, 30) is missing
    // from the expected set.
    AddScreenLine(mRecord, 30, 30, 30, 30, white); // empty
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty()) << "lines wait in the batch";
    FlushScreenLines(mRecord);
    // The whole batch is presented as one rectangle, however far apart its lines lie.
    ASSERT_EQ(mDisplay->GetPresentedRects().size(), 1u);
    const std::set<std::pair<int32_t, int32_t>> expected = {{2, 2},  {3, 2},  {4, 2},   {5, 2},   {10, 10}, {10, 9},
                                                            {10, 8}, {10, 7}, {20, 20}, {21, 21}, {22, 22}};
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(mDisplay->GetScreenValue(x, y), expected.count({x, y}) ? 0xFFFFFFu : 0u) << x << "," << y;

    // Sixty-five lines of one colour go out as 64 and 1; a new colour sends the batch first.
    mDisplay->ClearRecords();
    for (int32_t i = 0; i < 65; ++i)
        AddScreenLine(mRecord, 0, 40 + i, 5, 40 + i, white);
    EXPECT_EQ(mDisplay->GetPresentedRects().size(), 1u);
    EXPECT_EQ(mDisplay->GetPresentedRects()[0], (cDisplayRect{0, 40, 5, 64}));
    // The red line cannot join a white batch, so row 104 goes out first and the red line waits in
    // its place until the flush.
    AddScreenLine(mRecord, 0, 200, 5, 200, red);
    ASSERT_EQ(mDisplay->GetPresentedRects().size(), 2u);
    EXPECT_EQ(mDisplay->GetPresentedRects()[1], (cDisplayRect{0, 104, 5, 1}));
    FlushScreenLines(mRecord);
    ASSERT_EQ(mDisplay->GetPresentedRects().size(), 3u);
    EXPECT_EQ(mDisplay->GetScreenValue(0, 200), 0xFF0000u);
    FlushScreenLines(mRecord);
    EXPECT_EQ(mDisplay->GetPresentedRects().size(), 3u) << "an empty batch draws nothing";
}

TEST_F(ScreenOutputTest, FocusRectangleInvertsADottedFrameAndDrawingItTwiceRestoresThePixels) {
    for (const int32_t depth : {24, 16, 8}) {
        SCOPED_TRACE(depth);
        Reopen(depth);
        auto image = Gradient(64, 48);
        BlitImage(image.get(), 0, 0, mRecord, 0, 0, 64, 48);
        std::vector<uint32_t> before;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                before.push_back(mDisplay->GetScreenValue(x, y));
        // The frame has 17 columns and 10 rows, hence 2 x 17 + 2 x 8 = 50 pixels. Dots sit where x
        // + y is even, every second pixel around the loop, which makes 25.
        DrawScreenFocusRect(mRecord, 4, 6, 20, 15);
        int32_t changed = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool onFrame = (x == 4 || x == 20 || y == 6 || y == 15) && x >= 4 && x <= 20 && y >= 6 && y <= 15;
                const bool dot = onFrame && (x + y) % 2 == 0;
                const bool differs = mDisplay->GetScreenValue(x, y) != before[size_t(y) * 64 + size_t(x)];
                // Pixels between the dots, inside the frame and around it must not change at all.
                // Changed dots are merely counted, with more than 20 of the 25 required.
                if (!dot) {
                    ASSERT_FALSE(differs) << x << "," << y;
                }
                changed += differs ? 1 : 0;
            }
        EXPECT_GT(changed, 20);
        // The exact inverse is checked at 24 bits, where the screen value is the colour itself:
        // pixel (4, 6) is 0x04060A and must turn into 0xFBF9F5.
        if (depth == 24) {
            const cRGBAPixel p = image->At(4, 6);
            EXPECT_EQ(mDisplay->GetScreenValue(4, 6), Rgb(p) ^ 0xFFFFFFu);
        }
        DrawScreenFocusRect(mRecord, 4, 6, 20, 15);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                ASSERT_EQ(mDisplay->GetScreenValue(x, y), before[size_t(y) * 64 + size_t(x)]) << x << "," << y;
    }
}

TEST_F(ScreenOutputTest, SixteenBitScreenGetsOrderedDitheringUnlessBestIsOn) {
    Reopen(16);
    EXPECT_EQ(mRecord->dithered, 1);
    EXPECT_EQ(mRecord->depth, 16);
    struct cCase {
        cRGBAPixel color;
        uint32_t value; // 5-6-5, the same at every pixel
    };
    // These colours have every channel at 0 or 255, the ends of the scale, so dithering has no
    // second level to mix in and the whole block shows one value.
    for (const cCase& c : std::vector<cCase>{{{0, 0, 0, 255}, 0x0000},
                                             {{255, 255, 255, 255}, 0xFFFF},
                                             {{0, 0, 255, 255}, 0xF800},
                                             {{0, 255, 0, 255}, 0x07E0},
                                             {{255, 0, 0, 255}, 0x001F}}) {
        auto image = Solid(16, 16, c.color);
        BlitImage(image.get(), 0, 0, mRecord, 0, 0, 16, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(mDisplay->GetScreenValue(x, y), c.value) << x << "," << y;
    }
    // A grey between two levels mixes the two levels around it, in about equal parts for a grey half-way.
    auto grey = Solid(16, 16, {128, 128, 128, 255});
    BlitImage(grey.get(), 0, 0, mRecord, 0, 0, 16, 16);
    std::set<uint32_t> reds;
    int32_t upper = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // The top five bits are red. 128 x 31 / 255 is about 15.6, so the pixels must show
            // levels 15 and 16, and level 16 must cover 128 of the 256.
            const uint32_t red = mDisplay->GetScreenValue(x, y) >> 11;
            reds.insert(red);
            upper += red == 16 ? 1 : 0;
        }
    EXPECT_EQ(reds, (std::set<uint32_t>{15, 16}));
    EXPECT_EQ(upper, 128);

    // "Best" on: the colours as they are, the screen keeping their top bits.
    UseDirectOutput16(mRecord);
    EXPECT_EQ(mRecord->dithered, 0);
    EXPECT_EQ(gBest, 1);
    EXPECT_EQ(gRedraws, 1);
    BlitImage(grey.get(), 0, 0, mRecord, 0, 0, 16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(mDisplay->GetScreenValue(x, y), (16u << 11) | (32u << 5) | 16u);
    // Asking for the output already in use must not redraw the windows again, so the count stays
    // at 1.
    UseDirectOutput16(mRecord);
    EXPECT_EQ(gRedraws, 1) << "already direct";
    UseDitheredOutput16(mRecord);
    EXPECT_EQ(mRecord->dithered, 1);
    EXPECT_EQ(gBest, 0);
    EXPECT_EQ(gRedraws, 2);
    // A 16-bit screen opened with "Best" on starts with the direct output.
    Close();
    Open(16);
    // `Open` has just set the option to 0 and built the dithered output, so the option is changed
    // here and `DisplayResized` runs again to read it.
    gBest = 1;
    ASSERT_EQ(DisplayResized(mRecord), 1);
    EXPECT_EQ(mRecord->dithered, 0);
}

TEST_F(ScreenOutputTest, ColorCubeLevelsFollowTheNumberOfColours) {
    struct cCase {
        int32_t n, first, count;
        int32_t red, green, blue; // levels
    };
    // The count is the product of the levels, such as 6 x 7 x 5 = 210, and can exceed n: 200
    // colours also give 210. That fits from index 46, since 46 + 210 = 256, but from 56 it would
    // reach 266 and is refused, although 56 + 200 fits.
    const std::vector<cCase> cases = {
        {235, 10, 210, 6, 7, 5}, {8, 0, 8, 2, 2, 2},     {256, 0, 256, 8, 8, 4},  {100, 0, 100, 5, 5, 4},
        {64, 0, 64, 4, 4, 4},    {199, 0, 180, 6, 6, 5}, {200, 46, 210, 6, 7, 5}, {200, 56, 0, 0, 0, 0},
        {7, 0, 0, 0, 0, 0},      {240, 20, 0, 0, 0, 0},  {8, -1, 0, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.n);
        cScreenPaletteEntry entries[256];
        ASSERT_EQ(BuildColorCube(344, c.n, c.first, entries), c.count);
        // A refused cube has no last entry; its index, first + 0 - 1, would fall before the cube,
        // and for a first of -1 before the array.
        if (c.count == 0)
            continue;
        // Red varies slowest; each entry is level x 255 / (levels - 1).
        const cScreenPaletteEntry& last = entries[c.first + c.count - 1];
        EXPECT_EQ(last.red, 255);
        EXPECT_EQ(last.green, 255);
        EXPECT_EQ(last.blue, 255);
        // One level up in red skips green x blue entries, one in green skips blue entries, and one
        // in blue skips a single entry, so this entry has level 1 in all three channels. For 6 x 7
        // x 5 its colour is red 51, green 42, blue 63.
        const cScreenPaletteEntry& second = entries[c.first + c.green * c.blue + c.blue + 1];
        EXPECT_EQ(second.red, 255 / (c.red - 1));
        EXPECT_EQ(second.green, 255 / (c.green - 1));
        EXPECT_EQ(second.blue, 255 / (c.blue - 1));
        EXPECT_EQ(entries[c.first].flags, kPaletteReserved);
    }
    FreeDitherTables();
}

TEST_F(ScreenOutputTest, EightBitScreenShowsThePrivateCubeBetweenTheReservedColours) {
    Reopen(8, 20);
    const std::vector<nPlatform::cPaletteColor>& palette = mDisplay->GetPalette();
    // 6 x 7 x 5 colours at indices 10 to 219; the system's colours around them untouched.
    EXPECT_EQ(palette[9], (nPlatform::cPaletteColor{0, 0, 0}));
    EXPECT_EQ(palette[10], (nPlatform::cPaletteColor{0, 0, 0}));
    EXPECT_EQ(palette[11], (nPlatform::cPaletteColor{0, 0, 63}));
    EXPECT_EQ(palette[219], (nPlatform::cPaletteColor{255, 255, 255}));
    EXPECT_EQ(palette[220], (nPlatform::cPaletteColor{0, 0, 0}));

    struct cCase {
        cRGBAPixel color;
        uint32_t index;
    };
    // A full red is level 5 and skips 5 x (7 x 5) = 175 entries, giving index 185; a full blue is
    // level 4, giving 14. All channels lie exactly on a level, so dithering leaves one index at
    // every pixel.
    for (const cCase& c : std::vector<cCase>{{{0, 0, 0, 255}, 10},
                                             {{255, 255, 255, 255}, 219},
                                             {{0, 0, 255, 255}, 10 + 5 * 35},
                                             {{255, 0, 0, 255}, 10 + 4}}) {
        auto image = Solid(16, 16, c.color);
        BlitImage(image.get(), 0, 0, mRecord, 3, 3, 16, 16);
        for (int32_t y = 3; y < 19; ++y)
            for (int32_t x = 3; x < 19; ++x)
                ASSERT_EQ(mDisplay->GetScreenValue(x, y), c.index) << x << "," << y;
        const cRGBAPixel read = ReadScreenPixel(mRecord, 5, 5);
        const nPlatform::cPaletteColor shown = palette[c.index];
        EXPECT_EQ(read, (cRGBAPixel{shown.blue, shown.green, shown.red, 255}));
    }
    // A colour between levels is dithered over the two cube entries around it.
    auto grey = Solid(16, 16, {100, 100, 100, 255});
    BlitImage(grey.get(), 0, 0, mRecord, 0, 0, 16, 16);
    std::set<uint32_t> indices;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            indices.insert(mDisplay->GetScreenValue(x, y));
    EXPECT_GE(indices.size(), 2u);
    for (const uint32_t index : indices) {
        EXPECT_GE(index, 10u);
        EXPECT_LE(index, 219u);
        const nPlatform::cPaletteColor shown = palette[index];
        // Neighbouring red levels are 51 apart and blue levels 63 or 64 apart, so an entry next to
        // 100 is at most one such step away; the extra 1 allows for rounding.
        EXPECT_LE(std::abs(shown.red - 100), 51 + 1);
        EXPECT_LE(std::abs(shown.blue - 100), 64 + 1);
    }
    // A solid fill takes the nearest cube colour, undithered.
    EXPECT_EQ(FillScreenRect(mRecord, 0, 0, 9, 9, {100, 100, 100, 255}), 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(mDisplay->GetScreenValue(x, y), uint32_t(10 + 2 * 35 + 2 * 5 + 2));
}

TEST_F(ScreenOutputTest, ReadScreenPixelGivesWhatTheScreenShows) {
    EXPECT_EQ(FillScreenRect(mRecord, 0, 0, 3, 3, {0x17, 0x83, 0xF9, 255}), 0);
    EXPECT_EQ(ReadScreenPixel(mRecord, 1, 1), (cRGBAPixel{0x17, 0x83, 0xF9, 255}));
    EXPECT_EQ(ReadScreenPixel(mRecord, -1, 1), (cRGBAPixel{0, 0, 0, 255}));
    // The window is 344 wide, so its last column is 343 and this is the first point outside.
    EXPECT_EQ(ReadScreenPixel(mRecord, 344, 1), (cRGBAPixel{0, 0, 0, 255}));
    Reopen(16);
    EXPECT_EQ(FillScreenRect(mRecord, 0, 0, 3, 3, {0x17, 0x83, 0xF9, 255}), 0);
    // 5-6-5 kept: 0x17 >> 3 = 2, 0x83 >> 2 = 32, 0xF9 >> 3 = 31, expanded again.
    EXPECT_EQ(ReadScreenPixel(mRecord, 1, 1), (cRGBAPixel{0x10, 0x82, 0xFF, 255}));
    EXPECT_EQ(mDisplay->GetScreenValue(1, 1), (31u << 11) | (32u << 5) | 2u);
}

TEST_F(ScreenOutputTest, DisplayResizedFollowsTheFramebufferAndADepthChange) {
    ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1500, 60));
    ASSERT_EQ(DisplayResized(mRecord), 1);
    EXPECT_EQ(mRecord->width, 1500);
    EXPECT_EQ(mRecord->height, 100) << "at least 100 rows";
    // The client area is still 344 x 410 on the 1920 x 1080 monitor: the usable size is the drawable one.
    EXPECT_EQ(mRecord->usableWidth, 1024);
    EXPECT_EQ(mRecord->usableHeight, 100);
    mDisplay->ChangeDisplay({}, 8);
    ASSERT_EQ(DisplayResized(mRecord), 1);
    EXPECT_EQ(mRecord->depth, 8);
    EXPECT_EQ(mDisplay->GetPalette()[219], (nPlatform::cPaletteColor{255, 255, 255}));
    // Drawing after a change that nobody reported yet still follows the screen's depth.
    mDisplay->ChangeDisplay({}, 16);
    EXPECT_EQ(FillScreenRect(mRecord, 0, 0, 0, 0, {255, 255, 255, 255}), 0);
    // White is index 219 on the 8-bit screen and 0xFFFF in 5-6-5, so the value shows which depth
    // the fill followed.
    EXPECT_EQ(mDisplay->GetScreenValue(0, 0), 0xFFFFu);
}

TEST_F(ScreenOutputTest, CopyPixelsCopiesTheCount) {
    const cRGBAPixel source[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // One element longer than the count, so that the untouched last pixel shows the copy stopping
    // after three.
    cRGBAPixel destination[4] = {};
    CopyPixels(source, destination, 3);
    EXPECT_EQ(destination[2], source[2]);
    EXPECT_EQ(destination[3], (cRGBAPixel{0, 0, 0, 0}));
}

} // namespace
