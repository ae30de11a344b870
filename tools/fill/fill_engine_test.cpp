// The fill engine on a real clip: floods of line art with gaps of 0 to 5 pixels against reference masks made here by
// brute force (disc erosion, breadth-first region, disc dilation), the colour modes on a row of test colours, boundary
// colours, growth and shrinking, fills inside lines, the outline walk, the checkered preview and the colour census.
#include "tools/fill/fill_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/fill/fill_compositing.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_point_list.h"

namespace {

// Every picture, reference grid and coverage read in these tests runs over exactly this many
// pixels, so the two sizes have to agree with the clip the base fixture sets up.
constexpr int32_t kEngineWidth = 320;
constexpr int32_t kEngineHeight = 256;
// Pixels are written as blue, green, red, alpha with the colour premultiplied, so {0, 0, 255, 255}
// further down is opaque red and {0, 0, 128, 128} is the same red at half alpha.
constexpr cRGBAPixel kClear{0, 0, 0, 0};
constexpr cRGBAPixel kInk{0, 0, 0, 255};
constexpr cRGBAPixel kPaper{255, 255, 255, 255};

using tGrid = std::vector<std::vector<uint8_t>>;

cPenEvent At(double x, double y) {
    cPenEvent event{};
    event.x = x;
    event.y = y;
    return event;
}

// Brute-force references, written without the engine's distance transform or seed fill.
tGrid Disc(const tGrid& in, int32_t radius, bool erode) {
    // A radius of 0 gives back the grid as it is, which is how the cases without gap closing or
    // growth pass through.
    if (radius <= 0) {
        return in;
    }
    // The offsets within the radius, edge included: radius 1 is a plus of 5 pixels and radius 2 a
    // disc of 13, not the 25 of a square.
    std::vector<std::pair<int32_t, int32_t>> offsets;
    for (int32_t j = -radius; j <= radius; ++j)
        for (int32_t i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius)
                offsets.push_back({i, j});
    // Results go into a copy while the tests read the input, so a pixel changed early can't
    // influence its neighbours and spread the change beyond the radius.
    tGrid out = in;
    for (int32_t y = 0; y < kEngineHeight; ++y) {
        for (int32_t x = 0; x < kEngineWidth; ++x) {
            // Erosion can alter just the set pixels and dilation just the clear ones; the rest
            // keep their copied value.
            if (in[y][x] != (erode ? 1 : 0)) {
                continue;
            }
            for (const auto& [i, j] : offsets) {
                const int32_t u = x + i, v = y + j;
                // Positions outside the clip are skipped, not taken as clear, so erosion doesn't
                // eat into a region from the clip's border.
                if (u >= 0 && v >= 0 && u < kEngineWidth && v < kEngineHeight && in[v][u] == (erode ? 0 : 1)) {
                    out[y][x] = erode ? 0 : 1;
                    break;
                }
            }
        }
    }
    return out;
}

// The 4-connected region of pixels that share the seed's value. That value may be 0: if closing
// has eroded the seed itself away, the region is made of the eroded pixels around it.
tGrid Region(const tGrid& in, int32_t sx, int32_t sy) {
    tGrid out(kEngineHeight, std::vector<uint8_t>(kEngineWidth, 0));
    const uint8_t value = in[sy][sx];
    std::deque<std::pair<int32_t, int32_t>> queue{{sx, sy}};
    // Pixels are marked when they are queued, not when they are taken out, so each enters the
    // queue once.
    out[sy][sx] = 1;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const int32_t next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            if (n[0] >= 0 && n[1] >= 0 && n[0] < kEngineWidth && n[1] < kEngineHeight && !out[n[1]][n[0]] &&
                in[n[1]][n[0]] == value) {
                out[n[1]][n[0]] = 1;
                queue.push_back({n[0], n[1]});
            }
        }
    }
    return out;
}

class FillEngine : public cPaintContextTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up ends this one too, before the context and images are
        // touched.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        InitToolBase(&mFill);
        // The defaults need an empty boundary list; the value-initialised mFill has one with count
        // 0 and no storage.
        SetFillToolDefaults(&mFill);
        InstallFillEngineSlots(&mFill);
        mFill.kind = GetToolKind(kToolKindFloodFill);
        // With hard edges the coverage can be compared with the 0/1 references pixel by pixel; the
        // edge test turns smoothing on for itself.
        mFill.Aliasing = 0;
        Context().tool = &mFill;
        Context().coverage->Clear();
        Paint([](int32_t, int32_t) { return kClear; });
    }
    void TearDown() override {
        // The list is plain storage without a destructor, so it has to be freed by hand after each
        // test.
        ClearBoundaryColors(&mFill.boundaryColors);
        cPaintContextTest::TearDown();
        DestroyToolKinds();
    }
    // Writes the same picture to the current image and to its saved copy, so the two can't
    // disagree about what lies under a fill. The colour function is called twice per pixel and
    // must give the same answer both times.
    template <typename tColour> void Paint(tColour colour) {
        for (int32_t y = 0; y < kEngineHeight; ++y) {
            for (int32_t x = 0; x < kEngineWidth; ++x) {
                GetCurrentImage()->Row(y)[x] = colour(x, y);
                GetSavedCurrentImage()->Row(y)[x] = colour(x, y);
            }
        }
    }
    // Any coverage above 0 counts as covered, so partly covered edge pixels are included.
    tGrid Covered() const {
        tGrid out(kEngineHeight, std::vector<uint8_t>(kEngineWidth, 0));
        for (int32_t y = 0; y < kEngineHeight; ++y)
            for (int32_t x = 0; x < kEngineWidth; ++x)
                out[y][x] = GetMainPaintContext().coverage->Row(y)[x] != 0;
        return out;
    }
    // Gives one count for the whole clip instead of a separate expectation for each of its 81920
    // pixels.
    int64_t Differences(const tGrid& a, const tGrid& b) const {
        int64_t n = 0;
        for (int32_t y = 0; y < kEngineHeight; ++y)
            for (int32_t x = 0; x < kEngineWidth; ++x)
                n += a[y][x] != b[y][x];
        return n;
    }
    void Flood(double x, double y) { FloodFillAt(&Context(), At(x, y), 2); }
    // A failed assertion here leaves this helper only; the calling test is marked as failed but
    // runs on.
    void AddBoundary(uint32_t colour, uint8_t active = 1) {
        const cBoundaryColor entry{colour, active};
        ASSERT_TRUE(AppendBoundaryColors(&mFill.boundaryColors, &entry, 1));
    }

    cFillTool mFill{};
};

// A square outline two pixels thick, from (100, 60) to (219, 179), with an opening of `gap` pixels in the middle of
// its top side (straight) or a staircase diamond of one-pixel steps with `gap` steps missing (diagonal).
bool SquareInk(int32_t x, int32_t y, int32_t gap) {
    // The lines are two pixels thick on every side, which leaves columns 102 to 217 and rows 62 to
    // 177 as the inside.
    const bool edge = (x >= 100 && x <= 219 && (y == 60 || y == 61 || y == 178 || y == 179)) ||
                      (y >= 60 && y <= 179 && (x == 100 || x == 101 || x == 218 || x == 219));
    // The opening cuts through both rows of the top side. With a gap of 4 it takes columns 160 to
    // 163; with 0 the condition is never true and the outline stays closed.
    const bool opening = (y == 60 || y == 61) && x >= 160 && x < 160 + gap;
    return edge && !opening;
}

// The thickness of two distance steps keeps a 4-connected flood from slipping through the
// staircase; a single distance value would leave pixels that touch only at corners.
bool DiamondInk(int32_t x, int32_t y, int32_t gap) {
    // |x - 160| + |y - 128| in {60, 61}: a closed 4-connected staircase; the upper-right side loses `gap` steps.
    const int32_t d = std::abs(x - 160) + std::abs(y - 128);
    const bool edge = d == 60 || d == 61;
    // Each missing step removes two pixels of one column, starting at x = 188. With two steps
    // missing, (188, 96) and (189, 96) have no line pixel directly beside them, so a closing of 1
    // still leaves a way through.
    const bool opening = x > 160 && y < 128 && x - 160 >= 28 && x - 160 < 28 + gap;
    return edge && !opening;
}

TEST_F(FillEngine, LineArtWithGapsFillsLikeTheReference) {
    // A straight opening of w pixels is closed when w is at most twice the gap setting. At setting
    // 2, an opening of 4 has no pixel farther than 2 from the line ends and vanishes, while the
    // middle pixel of an opening of 5 lies 3 from both ends and lets the flood out.
    const struct {
        const char* name;
        bool diamond;
        int32_t opening, gapSetting, expand;
        bool leaks;
    } cases[] = {
        {"closed, no gap closing", false, 0, 0, 0, false},
        {"1 px open", false, 1, 0, 0, true},
        {"1 px closed by 1", false, 1, 1, 0, false},
        {"2 px closed by 1", false, 2, 1, 0, false},
        {"3 px open at 1", false, 3, 1, 0, true},
        {"3 px closed by 2", false, 3, 2, 0, false},
        {"4 px closed by 2", false, 4, 2, 0, false},
        {"5 px open at 2", false, 5, 2, 0, true},
        {"5 px closed by 3", false, 5, 3, 0, false},
        {"5 px closed by 3, grown 2", false, 5, 3, 2, false},
        {"4 px closed by 2, shrunk 3", false, 4, 2, -3, false},
        {"diagonal closed", true, 0, 0, 0, false},
        {"diagonal 1 step open", true, 1, 0, 0, true},
        {"diagonal 1 step closed by 1", true, 1, 1, 0, false},
        {"diagonal 2 steps open at 1", true, 2, 1, 0, true},
        {"diagonal 2 steps closed by 2", true, 2, 2, 0, false},
        {"diagonal 3 steps open at 2", true, 3, 2, 0, true},
        {"diagonal 3 steps closed by 3", true, 3, 3, 0, false},
        {"diagonal 4 steps closed by 3", true, 4, 3, 0, false},
        {"diagonal 5 steps open at 3", true, 5, 3, 0, true},
        {"diagonal 5 steps closed by 4", true, 5, 4, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ink = [&](int32_t x, int32_t y) {
            return c.diamond ? DiamondInk(x, y, c.opening) : SquareInk(x, y, c.opening);
        };
        Paint([&](int32_t x, int32_t y) { return ink(x, y) ? kInk : kPaper; });
        // Coverage and pending box are both reset, so a case can't pass or fail through what the
        // previous one left behind.
        Context().coverage->Clear();
        mFill.pendingBoxValid = 0;
        mFill.Gap = c.gapSetting;
        mFill.Expand = c.expand;
        // The half added to each coordinate puts the sample in the middle of pixel (160, 120),
        // inside both outlines.
        Flood(160.5, 120.5);

        tGrid similar(kEngineHeight, std::vector<uint8_t>(kEngineWidth, 0));
        for (int32_t y = 0; y < kEngineHeight; ++y)
            for (int32_t x = 0; x < kEngineWidth; ++x)
                similar[y][x] = !ink(x, y);
        const tGrid closed = Disc(similar, c.gapSetting, true);
        const tGrid region = Region(closed, 160, 120);
        // Closing shrank the region by the gap, so growing back and the tool's growth are one
        // step: 3 + 2 dilates by 5, while 2 - 3 erodes by 1 more. Two separate steps could round
        // corners differently.
        const int32_t grow = c.gapSetting + c.expand;
        const tGrid expected = Disc(region, std::abs(grow), grow < 0);
        const tGrid got = Covered();
        EXPECT_EQ(Differences(got, expected), 0);
        // Pixel (5, 5) is far outside both outlines, so it is covered exactly when the flood
        // escaped through the opening.
        EXPECT_EQ(got[5][5] != 0, c.leaks) << "outside the outline";
        EXPECT_TRUE(got[120][160]);
        // The paint went where the coverage is: the A pen's red inside, nothing changed outside a leak.
        EXPECT_EQ(GetCurrentImage()->Row(120)[160], (cRGBAPixel{0, 0, 255, 255}));
        EXPECT_EQ(GetCurrentImage()->Row(5)[5] == kPaper, !c.leaks);
    }
}

// Floods one after another on the same picture, as clicks and hovers come: the work the engine keeps from one flood
// to the next (the closed similarity mask, the grown region) must never stand in for another seed, gap or region. Each
// flood starts from the same picture and is checked against the reference.
TEST_F(FillEngine, FloodsInTurnMatchTheReferenceEachTime) {
    // An opening of 4 is closed at gap 2 and open at gap 1, so the same picture serves for steps
    // that leak and steps that don't.
    const auto ink = [](int32_t x, int32_t y) { return SquareInk(x, y, 4); };
    // The order matters: the second step moves the seed and keeps the gap, the fourth changes the
    // growth alone, and "inside again" and "inside once more" return to settings used before other
    // floods came between.
    const struct {
        const char* name;
        int32_t x, y, gap, expand;
    } steps[] = {
        {"inside, closed by 2", 160, 120, 2, 0}, {"outside, closed by 2", 20, 20, 2, 0},
        {"inside again", 160, 120, 2, 0},        {"inside again, grown", 160, 120, 2, 3},
        {"inside, open at 1", 160, 120, 1, 0},   {"on the line, closed by 2", 100, 120, 2, 0},
        {"inside once more", 160, 120, 2, 0},    {"a corner of the clip", 319, 255, 2, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Paint([&](int32_t x, int32_t y) { return ink(x, y) ? kInk : kPaper; });
        Context().coverage->Clear();
        mFill.pendingBoxValid = 0;
        mFill.Gap = step.gap;
        mFill.Expand = step.expand;
        Flood(step.x + 0.5, step.y + 0.5);

        // The pixels of the seed's colour: the paper, or the line for a seed on it (which the closing thins away).
        tGrid similar(kEngineHeight, std::vector<uint8_t>(kEngineWidth, 0));
        for (int32_t y = 0; y < kEngineHeight; ++y)
            for (int32_t x = 0; x < kEngineWidth; ++x)
                similar[y][x] = ink(x, y) == ink(step.x, step.y);
        const tGrid closed = Disc(similar, step.gap, true);
        // For the seed on the line, a closing of 2 erodes the whole two-pixel line. The seed's
        // value is then 0, like that of every other pixel, and the expected region is the entire
        // clip.
        const tGrid region = Region(closed, step.x, step.y);
        const int32_t grow = step.gap + step.expand;
        EXPECT_EQ(Differences(Covered(), Disc(region, std::abs(grow), grow < 0)), 0);
    }
}

// The colour modes on one row: transparent, black, dark grey, red, half-alpha red, blue (the B pen), nearly blue,
// green and magenta (the last two of equal B + 2R + 3G). Non-contiguous, so each pixel is judged alone.
TEST_F(FillEngine, ColourModesJudgeEachPixel) {
    const std::vector<cRGBAPixel> row = {{0, 0, 0, 0},     {0, 0, 0, 255},   {20, 20, 20, 255},
                                         {0, 0, 255, 255}, {0, 0, 128, 128}, {255, 0, 0, 255},
                                         {250, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 255, 255}};
    // The seed is a column of the row. Ranges include their end: from 250, blue 255 is out at
    // range 1 and in at range 5. Mode 1 finds half-alpha red equal to red, since 128 at alpha 128
    // is 255 unpremultiplied. In mode 4 green gives 3 x 255 = 765 and magenta 255 + 2 x 255 = 765.
    // Mode 3 drops both blues, as they lie within 10 of the B pen, and the unknown mode 9 behaves
    // the same.
    const struct {
        int32_t mode, range, seed;
        const char* expected;
    } cases[] = {
        {0, 25, 0, "100000000"}, {0, 255, 0, "111111111"}, {0, 1, 6, "000000100"},  {0, 5, 6, "000001100"},
        {1, 25, 0, "111000000"}, {1, 25, 3, "000110000"},  {2, 25, 1, "011101111"}, {4, 1, 7, "000000011"},
        {3, 10, 0, "111110011"}, {9, 10, 0, "111110011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " range " + std::to_string(c.range));
        Paint([&](int32_t x, int32_t y) { return y == 0 && x < 9 ? row[size_t(x)] : kPaper; });
        Context().coverage->Clear();
        mFill.pendingBoxValid = 0;
        mFill.FloodMode = c.mode;
        mFill.Range = c.range;
        mFill.Contiguous = 0;
        Flood(c.seed + 0.5, 0.5);
        std::string got;
        // Just the nine test pixels are read; the paper around them may be covered as well, since
        // the fill isn't contiguous.
        for (int32_t x = 0; x < 9; ++x) {
            got += Context().coverage->Row(0)[x] != 0 ? '1' : '0';
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(FillEngine, SeedsOutsideTheClipChangeNothing) {
    Paint([](int32_t x, int32_t) { return x < 10 ? kInk : kPaper; });
    // 320 is the first column past the right edge. Converting 1e300 or NaN to a 32-bit integer is
    // undefined in C++, so the position has to be checked before it is converted.
    for (const double x : {-1.0, double(kEngineWidth), 1.0e300, std::nan("")}) {
        Flood(x, 10.0);
        EXPECT_FALSE(mFill.pendingBoxValid);
        // Column 200 would turn red if a position too far right were clamped to the last column;
        // one clamped to column 0 would flood the black strip, which the box check above notices.
        EXPECT_EQ(GetCurrentImage()->Row(10)[200], kPaper);
    }
    // x = -0.5 truncates to column 0.
    Flood(-0.5, 10.0);
    // The flood takes the black strip, columns 0 to 9, at full coverage and stops before column
    // 10, the first of the paper.
    EXPECT_EQ(Context().coverage->Row(10)[0], 0xFFFF);
    EXPECT_EQ(Context().coverage->Row(10)[10], 0);
    EXPECT_EQ(GetCurrentImage()->Row(10)[0], (cRGBAPixel{0, 0, 255, 255}));
    // Other flags do nothing.
    Context().coverage->Clear();
    FloodFillAt(&Context(), At(200, 10), 1);
    EXPECT_EQ(Context().coverage->Row(10)[200], 0);
}

TEST_F(FillEngine, BoundaryColoursLetTheFillCoverTheirLines) {
    const uint32_t black = 0xFF000000;
    auto picture = [](int32_t x, int32_t y) {
        // A patch in the line colour that touches neither the outline nor the flooded region; it
        // tells a search next to the region from one over the whole clip.
        const bool blob = x >= 10 && x < 20 && y >= 10 && y < 20;
        return SquareInk(x, y, 0) || blob ? kInk : kPaper;
    };
    // The last four flags are the expected coverage at (150, 60) on the line, (15, 15) in the
    // blob, (150, 58) just above the line and (40, 40) on the open paper.
    const struct {
        const char* name;
        bool boundary, active, contiguous;
        int32_t boundaryExpand;
        bool line, blob, justOutside, outside;
    } cases[] = {
        {"off", false, true, true, 0, false, false, false, false},
        {"on", true, true, true, 0, true, false, false, false},
        {"inactive colour", true, false, true, 0, false, false, false, false},
        // Every boundary-coloured pixel of the clip, not only those next to the region.
        {"not contiguous", true, true, false, 0, true, true, true, true},
        {"grown by 3", true, true, true, 3, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paint(picture);
        Context().coverage->Clear();
        mFill.pendingBoxValid = 0;
        // Appending doesn't replace, so without this the active black of one case would still be
        // in the list for the inactive case.
        ClearBoundaryColors(&mFill.boundaryColors);
        AddBoundary(black, c.active ? 1 : 0);
        // The list holds black in every case, so the "off" case shows that this switch alone
        // disables it.
        mFill.FloodBoundary = c.boundary;
        mFill.Contiguous = c.contiguous;
        mFill.BoundaryExpand = c.boundaryExpand;
        Flood(160.5, 120.5);
        const tGrid got = Covered();
        EXPECT_EQ(got[60][150] != 0, c.line);
        EXPECT_EQ(got[15][15] != 0, c.blob);
        // Row 58 is 2 pixels above the line's outer row 60: a growth of 3 reaches it, a growth of
        // 0 doesn't.
        EXPECT_EQ(got[58][150] != 0, c.justOutside);
        EXPECT_EQ(got[40][40] != 0, c.outside);
    }
}

TEST_F(FillEngine, ExpandShrinksSmallRegionsAway) {
    // The patch covers 50 to 55 in both directions, so none of its pixels is farther than 3 from
    // the ink and a shrink of 50 leaves nothing.
    Paint([](int32_t x, int32_t y) { return x >= 50 && x < 56 && y >= 50 && y < 56 ? kPaper : kInk; });
    mFill.Expand = -50;
    Flood(52.5, 52.5);
    const tGrid got = Covered();
    int64_t covered = 0;
    for (const auto& row : got)
        for (uint8_t v : row)
            covered += v;
    EXPECT_EQ(covered, 0);
    // An empty result must paint nothing either, so the seed pixel keeps its paper colour.
    EXPECT_EQ(GetCurrentImage()->Row(52)[52], kPaper);
}

// Anti-aliasing adds partial coverage outside the hard edge and grows the box by one; a soft edge blurs further.
TEST_F(FillEngine, EdgesAreSmoothedInsideTheGrownBox) {
    Paint([](int32_t x, int32_t y) { return std::abs(x - 160) + std::abs(y - 128) <= 30 ? kPaper : kInk; });
    mFill.Aliasing = 1;
    Flood(160.5, 128.5);
    // The diamond itself spans columns 130 to 190; the box is one wider on each side to take in
    // the smoothed edge.
    EXPECT_EQ(mFill.fillX0, 129);
    EXPECT_EQ(mFill.fillX1, 191);
    int32_t partial = 0;
    // The window encloses the whole diamond, rows 98 to 158, with room for its edge.
    for (int32_t y = 90; y < 170; ++y)
        for (int32_t x = 120; x < 200; ++x)
            partial += Context().coverage->Row(y)[x] != 0 && Context().coverage->Row(y)[x] != 0xFFFF;
    EXPECT_GT(partial, 0);

    // The first flood painted the diamond, so the picture is drawn anew before the soft edge is
    // tried on its own.
    Paint([](int32_t x, int32_t y) { return std::abs(x - 160) + std::abs(y - 128) <= 30 ? kPaper : kInk; });
    Context().coverage->Clear();
    mFill.pendingBoxValid = 0;
    mFill.Aliasing = 0;
    mFill.Smooth = 0.5;
    Flood(160.5, 128.5);
    EXPECT_EQ(mFill.fillX0, 129);
    EXPECT_EQ(mFill.fillX1, 191);
}

TEST_F(FillEngine, TheNextFillClearsThePendingCoverage) {
    Paint([](int32_t x, int32_t) { return x < 100 ? kPaper : kInk; });
    Flood(10.5, 10.5);
    ASSERT_TRUE(mFill.pendingBoxValid);
    // The box is inclusive: the paper ends at column 99, and so does the box.
    EXPECT_EQ(mFill.pendingX1, 99);
    Flood(200.5, 10.5);
    EXPECT_EQ(Context().coverage->Row(10)[10], 0);
    EXPECT_EQ(Context().coverage->Row(10)[200], 0xFFFF);
    // A box starting at 100 shows that the old one was dropped and not united with the new region,
    // which would have left it at 0.
    EXPECT_EQ(mFill.pendingX0, 100);
    ClearPendingCoverage(&Context());
    EXPECT_FALSE(mFill.pendingBoxValid);
    EXPECT_EQ(Context().coverage->Row(10)[200], 0);
}

TEST(FillOutline, WalksRoundTheCoveredArea) {
    // The exact list is compared, repeats included. The 2 x 2 block is walked down, right, up and
    // back; the three corners where the walk turns are listed twice, and the start pixel opens and
    // closes the list.
    const struct {
        std::vector<std::string> rows;
        std::vector<std::pair<int32_t, int32_t>> expected;
    } cases[] = {
        {{"##", "##"}, {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {0, 0}}},
        {{"##", ".."}, {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}}},
        // An isolated pixel only turns in place: the walk still ends.
        {{".#.", "..."}, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
    };
    for (const auto& c : cases) {
        const int32_t w = int32_t(c.rows[0].size());
        const int32_t h = int32_t(c.rows.size());
        cMask16Block mask(w, h, 1);
        int32_t sx = -1, sy = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (c.rows[size_t(y)][size_t(x)] == '#') {
                    mask.Row(y)[x] = 0xFFFF;
                    // Rows are scanned from the top and from the left, so the walk starts at the
                    // leftmost covered pixel of the topmost covered row.
                    if (sx < 0) {
                        sx = x;
                        sy = y;
                    }
                }
        std::vector<cContourPoint> points;
        // The box is inclusive, hence the last column and row instead of the width and height.
        TraceMaskContour(mask, sx, sy, 0, 0, w - 1, h - 1, points);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const cContourPoint& p : points) {
            got.push_back({p.x, p.y});
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Path fills: the outline's inside is painted and no coverage is left; with FillInside only what drawn lines enclose.
TEST_F(FillEngine, PathFillsPaintTheirInside) {
    // Four corners, without repeating the first: the fill joins the last point to it. The caller
    // owns the list and has to delete it.
    auto outline = [](double x0, double y0, double x1, double y1) {
        cShapePointList* list = CreatePointList(cWString(u"outline"));
        AddPlainPoint(list, x0, y0);
        AddPlainPoint(list, x1, y0);
        AddPlainPoint(list, x1, y1);
        AddPlainPoint(list, x0, y1);
        return list;
    };
    // The outline surrounds the drawn square. The probes are (160, 120) within the lines, (90, 50)
    // between outline and lines, and (150, 60) on a line. The last case lies right of column 319
    // and must still return 0.
    const struct {
        const char* name;
        bool inside, lines;
        double x0, y0, x1, y1;
        bool centre, between, line;
    } cases[] = {
        {"plain", false, true, 80, 40, 240, 200, true, true, true},
        {"inside lines", true, true, 80, 40, 240, 200, true, false, false},
        {"inside, no lines", true, false, 80, 40, 240, 200, false, false, false},
        {"wholly outside", false, true, 400, 40, 500, 200, false, false, false},
    };
    const cRGBAPixel red{0, 0, 255, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ground is transparent because FillInside tells lines by their alpha; opaque paper
        // would count as line just as the ink does.
        Paint([&](int32_t x, int32_t y) { return c.lines && SquareInk(x, y, 0) ? kInk : kClear; });
        mFill.FillInside = c.inside;
        cShapePointList* list = outline(c.x0, c.y0, c.x1, c.y1);
        // The last argument asks for anti-aliasing, but the tool's own Aliasing, off in this
        // fixture, is what counts.
        EXPECT_EQ(FillPathFill(&Context(), list, 0, 0, 0, 0, 1), 0);
        DeletePointList(list);
        EXPECT_EQ(GetCurrentImage()->Row(120)[160] == red, c.centre);
        EXPECT_EQ(GetCurrentImage()->Row(50)[90] == red, c.between);
        EXPECT_EQ(GetCurrentImage()->Row(60)[150] == red, c.line);
        EXPECT_EQ(Covered()[120][160], 0) << "a path fill leaves no coverage behind";
        EXPECT_FALSE(mFill.pendingBoxValid);
    }
}

// The preview shows the region checkered in cells of 16 pixels and then puts the clean image back.
class cSnapshotView : public cClipView {
public:
    // The checkers are in the image only while the preview runs, so they have to be copied during
    // its feedback redraw. A later feedback redraw replaces the copy.
    void RedrawRegion(int32_t, int32_t, int32_t, int32_t, uint32_t flags) override {
        if (flags & kUpdateFeedback) {
            // One copy of width x height pixels from row 0 relies on the rows following each other
            // without padding.
            snapshot.assign(GetCurrentImage()->Row(0), GetCurrentImage()->Row(0) + kEngineWidth * kEngineHeight);
        }
    }
    std::vector<cRGBAPixel> snapshot;
};

TEST_F(FillEngine, PreviewCheckersTheRegionAndRestoresTheImage) {
    cSnapshotView view;
    view.mClip = mClip;
    AttachView(&view, false);
    const cRGBAPixel grey{100, 100, 100, 200};
    Paint([&](int32_t x, int32_t) { return x < 100 ? grey : kInk; });
    FillPreviewAt(&Context(), At(40.5, 30.5));
    // The view is a local object, so it is detached before it goes out of scope.
    DetachView(&view, 0);
    // If no feedback redraw came, the snapshot is empty and the reads below would run past its
    // end, so the test stops here.
    ASSERT_EQ(view.snapshot.size(), size_t(kEngineWidth * kEngineHeight));
    const int32_t cell = 16;
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{40, 30}, {0, 0}, {99, 255}, {57, 30}}) {
        // The cells are laid out from the seed (40, 30), not from the image corner. Adding width -
        // 1 and height - 1 keeps the dividends from going negative, where integer division would
        // round towards zero and make one cell too wide. At the seed 319 / 16 + 255 / 16 = 19 + 15
        // is even; at (0, 0) 279 / 16 + 225 / 16 = 17 + 14 is odd.
        const bool odd = (((x - 40 + kEngineWidth - 1) / cell) + ((y - 30 + kEngineHeight - 1) / cell)) & 1;
        // Every channel is halved, 100 to 50 and alpha 200 to 100. The alpha then gets 0x80 in
        // both kinds of cell (228), the colour in odd cells only (178).
        const cRGBAPixel expected =
            odd ? cRGBAPixel{0x80 | 50, 0x80 | 50, 0x80 | 50, 0x80 | 100} : cRGBAPixel{50, 50, 50, 0x80 | 100};
        EXPECT_EQ(view.snapshot[size_t(y) * kEngineWidth + x], expected) << x << "," << y;
    }
    EXPECT_EQ(view.snapshot[size_t(30) * kEngineWidth + 200], kInk);
    EXPECT_EQ(GetCurrentImage()->Row(30)[40], grey);
    EXPECT_EQ(Context().coverage->Row(30)[40], 0);
    EXPECT_FALSE(mFill.pendingBoxValid);
}

TEST(FillCensus, CountsMergesAndMarksColours) {
    cRGBABlock image(10, 10, 1);
    // Fills pixels by their running number in row order, so 40 pixels from number 0 are the first
    // four rows.
    auto put = [&](int32_t from, int32_t count, cRGBAPixel p) {
        for (int32_t i = from; i < from + count; ++i) {
            image.Row(i / 10)[i % 10] = p;
        }
    };
    put(0, 40, {0, 0, 200, 255});  // red, 40
    put(40, 30, {0, 0, 100, 128}); // half-alpha red: unpremultiplied 199, merged into red
    put(70, 20, {200, 0, 0, 255}); // blue, 20: listed, not active
    put(90, 5, {0, 200, 0, 20});   // too transparent
    const std::vector<cFillColorCount> colours = CountImageColors(image);
    // Neither the five faint pixels, with alpha 20, nor the five left unwritten give an entry.
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].color, 0xFFC80000u);
    // The merged half-alpha red doesn't add its 30 pixels: the entry keeps the count of its own
    // colour.
    EXPECT_EQ(colours[0].count, 40);
    EXPECT_TRUE(colours[0].active);
    EXPECT_EQ(colours[1].color, 0xFF0000C8u);
    EXPECT_EQ(colours[1].count, 20);
    EXPECT_FALSE(colours[1].active);
    cRGBABlock empty(4, 4, 1);
    EXPECT_TRUE(CountImageColors(empty).empty());
}

TEST(FillBoundaryList, GrowsAndClears) {
    cBoundaryColorList list{0, 0, nullptr};
    const cBoundaryColor a{0xFF112233, 1};
    ASSERT_TRUE(AppendBoundaryColors(&list, &a, 1));
    // The first append to an empty list reserves 0 + 1 + 16 items.
    EXPECT_EQ(list.capacity, 17);
    // Sixteen more fill the list to exactly 17, which must not yet cause a reallocation.
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(AppendBoundaryColors(&list, &a, 1));
    }
    EXPECT_EQ(list.capacity, 17);
    const cBoundaryColor b{0xFF445566, 0};
    // The eighteenth item finds the list full and makes it grow; the old items have to survive the
    // move in their order.
    ASSERT_TRUE(AppendBoundaryColors(&list, &b, 1));
    EXPECT_EQ(list.count, 18);
    EXPECT_EQ(list.capacity, 17 + 1 + 16);
    EXPECT_EQ(list.items[16].color, 0xFF112233u);
    EXPECT_EQ(list.items[17].color, 0xFF445566u);
    ClearBoundaryColors(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);
}

} // namespace
