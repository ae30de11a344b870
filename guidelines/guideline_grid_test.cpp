// The grid and the marks: where they snap a point (also through the screen at several zooms), their value rules,
// scaling, drawing and their own settings keys.
#include "guidelines/guideline_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/config_file.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/internal/guideline_test_support.h"

namespace {

using namespace nGuidelineTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class GuidelineGrid : public cGuidelineTest {};

TEST_F(GuidelineGrid, SnapsToTheNearestLatticeIntersection) {
    struct cCase {
        double x, y, w, h;
        cPoint2D point;
        cPoint2D expected;
    };
    const cCase cases[] = {
        // Offset (30, -20): 49 past a line with half a cell of 25 goes on to the next line; 24 stays.
        {130, -20, 50, 50, {79, 4}, {80, -20}},
        // Exactly half a cell: the line farther from the offset, on either side of it.
        {0, 0, 50, 50, {25, -25}, {50, -50}},
        {0, 0, 50, 50, {24.9, -24.9}, {0, 0}},
        {0, 0, 50, 50, {-25.1, 74.9}, {-50, 50}},
        // Cells of their own width and height.
        {10, 10, 20, 30, {100, 100}, {110, 100}},
        // A negative anchor names the same lattice as its offset.
        {-130, 0, 50, 50, {0, 0}, {20, 0}},
        // Far from the anchor: still the nearest line, at any distance.
        {0, 0, 50, 50, {100024, -99976}, {100000, -100000}},
    };
    for (const cCase& c : cases) {
        cGuidelineGrid grid(mClip, c.x, c.y, c.w, c.h);
        cPoint2D snapped(-1, -1);
        ASSERT_TRUE(grid.Snap(c.point, snapped)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(snapped, c.expected) << c.point.x << "," << c.point.y << " -> " << snapped.x << "," << snapped.y;
    }
}

TEST_F(GuidelineGrid, CellSizesAndPositionsAreKeptInRange) {
    struct cCase {
        double given;
        double cell;
    };
    // The absolute value, at least 1; a value that is no number, or is infinite, cannot make a lattice.
    const cCase cases[] = {{0, 1},
                           {-3, 3},
                           {0.4, 1},
                           {1.0, 1},
                           {-1.5, 1.5},
                           {kNaN, 1},
                           {kInfinity, cGuidelineGrid::kMaxCellSize},
                           {-kInfinity, cGuidelineGrid::kMaxCellSize}};
    cGuidelineGrid grid(mClip);
    for (const cCase& c : cases) {
        grid.SetCellWidth(c.given);
        grid.SetCellHeight(c.given);
        EXPECT_EQ(grid.GetCellWidth(), c.cell) << c.given;
        EXPECT_EQ(grid.GetCellHeight(), c.cell) << c.given;
    }
    grid.SetX(kNaN);
    grid.SetY(-kInfinity);
    EXPECT_EQ(grid.GetX(), 0.0);
    EXPECT_EQ(grid.GetY(), 0.0);

    // Scaling goes through the same rules: a cell of 1 scaled by a half stays 1.
    cGuidelineGrid scaled(mClip, 10, 20, 1, 40);
    scaled.Scale(0.5, 0.5);
    EXPECT_EQ(scaled.GetX(), 5.0);
    EXPECT_EQ(scaled.GetY(), 10.0);
    EXPECT_EQ(scaled.GetCellWidth(), 1.0);
    EXPECT_EQ(scaled.GetCellHeight(), 20.0);
    scaled.Translate(-7, 2.5);
    EXPECT_EQ(scaled.GetX(), -2.0);
    EXPECT_EQ(scaled.GetY(), 12.5);
}

TEST_F(GuidelineGrid, MarksSpreadOverTheCanvasAndTheFirstInRowOrderWins) {
    // 5 x 5 over 400 x 300: columns at 0, 100 .. 400, rows at 0, 75 .. 300.
    cGuidelineMarks marks(mClip);
    EXPECT_EQ(marks.ColumnX(0), 0.0);
    EXPECT_EQ(marks.ColumnX(4), 400.0);
    EXPECT_EQ(marks.RowY(1), 75.0);
    // A single column sits in the middle; two sit on the edges.
    cGuidelineMarks single(mClip, 1, 2);
    EXPECT_EQ(single.ColumnX(0), 200.0);
    EXPECT_EQ(single.RowY(0), 0.0);
    EXPECT_EQ(single.RowY(1), 300.0);

    struct cCase {
        int32_t marge;
        cPoint2D point;
        bool snaps;
        cPoint2D expected;
    };
    const cCase cases[] = {
        {16, {110, 80}, true, {100, 75}},
        {16, {116, 75}, true, {100, 75}}, // exactly the snap distance
        {16, {117, 75}, false, {}},
        {16, {150, 37}, false, {}},
        // (100, 0) lies exactly 100 away and comes first in row order; (200, 75) is nearer but later.
        {100, {160, 80}, true, {100, 0}},
        // A negative snap distance (as read from a file) reaches no mark.
        {-5, {100, 75}, false, {}},
    };
    for (const cCase& c : cases) {
        marks.SetMarge(c.marge);
        cPoint2D snapped(-1, -1);
        EXPECT_EQ(marks.Snap(c.point, snapped), c.snaps) << c.point.x << "," << c.point.y;
        if (c.snaps) {
            EXPECT_EQ(snapped, c.expected) << c.point.x << "," << c.point.y;
        }
    }
}

// The pointer's screen position under a view at a zoom goes to the canvas and then snaps: the grid at any distance,
// the marks within a snap distance counted in canvas pixels, so that zooming in lets the pointer come further away
// on the screen.
TEST_F(GuidelineGrid, PointsSnapThroughTheScreenAtSeveralZooms) {
    struct cCase {
        const char* what;
        double zoom;
        cPoint2D screen;
        bool moves;
        cPoint2D canvas;
    };
    // The canvas origin shows at (20, 10) on the screen. Grid: 50 x 50 from the origin. Marks: 5 x 5, snap
    // distance 16.
    const cCase cases[] = {
        {"grid", 1.0, {20 + 70, 10 + 24}, true, {50, 0}},
        {"grid", 4.0, {20 + 4 * 70, 10 + 4 * 24}, true, {50, 0}},
        {"grid", 0.25, {20 + 10, 10 + 10}, true, {50, 50}}, // 40 canvas pixels from the origin
        {"grid", 0.25, {20 + 6, 10 + 6}, true, {0, 0}},     // 24 canvas pixels
        {"marks", 1.0, {20 + 100 + 15, 10 + 75}, true, {100, 75}},
        {"marks", 1.0, {20 + 100 + 17, 10 + 75}, false, {117, 75}},
        {"marks", 4.0, {20 + 400 + 40, 10 + 300}, true, {100, 75}},  // 40 screen pixels are 10 canvas pixels
        {"marks", 0.5, {20 + 50 + 40, 10 + 37.5}, false, {180, 75}}, // 40 screen pixels are 80 canvas pixels
        {"marks", 0.5, {20 + 50 + 7, 10 + 37.5}, true, {100, 75}},
    };
    for (const cCase& c : cases) {
        List().RemoveAll(kGuidelineAllKinds);
        if (std::string(c.what) == "grid")
            Add<cGuidelineGrid>(0.0, 0.0, 50.0, 50.0);
        else
            Add<cGuidelineMarks>(5, 5);
        cRecordingHud hud(c.zoom, {20, 10});
        const cPoint2D canvas = hud.ScreenToCanvas(c.screen);
        double x = canvas.x;
        double y = canvas.y;
        List().Snap(x, y);
        EXPECT_EQ(cPoint2D(x, y), c.canvas) << c.what << " at zoom " << c.zoom << ": " << x << "," << y;
        EXPECT_EQ(cPoint2D(x, y) != canvas, c.moves) << c.what << " at zoom " << c.zoom;
    }
}

TEST_F(GuidelineGrid, MarkCountsStayBetweenOneAndTheLimit) {
    cGuidelineMarks marks(mClip, 0, -4);
    EXPECT_EQ(marks.GetCount(), 1);
    EXPECT_EQ(marks.GetCountY(), 1);
    marks.SetCount(2000000000);
    EXPECT_EQ(marks.GetCount(), cGuidelineMarks::kMaxCount);

    struct cCase {
        double factor;
        int32_t count;
    };
    // Scaling truncates toward zero; a factor that is huge or no number cannot overflow the count.
    const cCase cases[] = {{0.5, 2}, {0.1, 1}, {2.0, 10}, {1e300, cGuidelineMarks::kMaxCount}, {kNaN, 1}, {-3.0, 1}};
    for (const cCase& c : cases) {
        cGuidelineMarks scaled(mClip);
        scaled.Scale(c.factor, c.factor);
        EXPECT_EQ(scaled.GetCount(), c.count) << c.factor;
        EXPECT_EQ(scaled.GetCountY(), c.count) << c.factor;
    }
}

TEST_F(GuidelineGrid, DrawsTheLatticeAndCrossesOfAFixedScreenSizeOnlyWhileVisible) {
    cGuidelineGrid grid(mClip, 130, -20, 50, 40);
    grid.SetAlpha(255);
    cRecordingHud hud;
    grid.Draw(*mClip, hud);
    ASSERT_EQ(hud.grids.size(), 1u);
    EXPECT_EQ(hud.grids[0].offset, cPoint2D(30, -20));
    EXPECT_EQ(hud.grids[0].width, 50.0);
    EXPECT_EQ(hud.grids[0].height, 40.0);
    EXPECT_EQ(hud.grids[0].color, 0xff0080ffu);
    grid.SetVisible(false);
    grid.Draw(*mClip, hud);
    EXPECT_EQ(hud.grids.size(), 1u);

    // Arms of 10 screen pixels: 5 canvas pixels at zoom 2, 40 at a quarter.
    for (const double zoom : {2.0, 0.25}) {
        cGuidelineMarks marks(mClip, 2, 1);
        cRecordingHud zoomed(zoom, {7, 3});
        marks.Draw(*mClip, zoomed);
        const double arm = 10 / zoom;
        ASSERT_EQ(zoomed.lines.size(), 4u) << zoom;
        EXPECT_EQ(zoomed.lines[0].from, cPoint2D(-arm, 150)) << zoom;
        EXPECT_EQ(zoomed.lines[0].to, cPoint2D(arm, 150)) << zoom;
        EXPECT_EQ(zoomed.lines[1].from, cPoint2D(0, 150 - arm)) << zoom;
        EXPECT_EQ(zoomed.lines[1].to, cPoint2D(0, 150 + arm)) << zoom;
        EXPECT_EQ(zoomed.lines[2].from, cPoint2D(400 - arm, 150)) << zoom;
        EXPECT_EQ(zoomed.lines[0].color, marks.GetDrawColor());
    }
}

TEST_F(GuidelineGrid, KindKeysRoundTripAndDamagedValuesAreRepaired) {
    cConfigFile file;
    cGuidelineGrid grid(mClip, -12.5, 7, 33.3333333, 20);
    grid.SaveSettings(file, u"Guideline", u"0");
    EXPECT_EQ(cNarrowText(file.GetValue(u"Guideline", u"0_tile")).View(), "-12.5 7 33.3333 20");
    cGuidelineMarks marks(mClip, 3, 7);
    marks.SaveSettings(file, u"Guideline", u"1");
    EXPECT_EQ(cNarrowText(file.GetValue(u"Guideline", u"1_countx")).View(), "3");
    EXPECT_EQ(cNarrowText(file.GetValue(u"Guideline", u"1_county")).View(), "7");

    cGuidelineGrid loaded(mClip);
    loaded.LoadSettings(file, u"Guideline", u"0");
    EXPECT_EQ(loaded.GetX(), -12.5);
    EXPECT_EQ(loaded.GetCellWidth(), 33.3333);
    EXPECT_EQ(loaded.GetCellHeight(), 20.0);
    cGuidelineMarks loadedMarks(mClip);
    loadedMarks.LoadSettings(file, u"Guideline", u"1");
    EXPECT_EQ(loadedMarks.GetCount(), 3);
    EXPECT_EQ(loadedMarks.GetCountY(), 7);

    struct cTile {
        const char16_t* text; // null: the key is absent
        double x, y, w, h;
    };
    const cTile tiles[] = {
        {nullptr, 0, 0, 50, 50},
        {u"", 0, 0, 50, 50},
        {u"10 20", 10, 20, 1, 1},
        {u"abc 5 6 7", 0, 0, 1, 1},
        {u"nan inf 1e400 -inf", 0, 0, cGuidelineGrid::kMaxCellSize, cGuidelineGrid::kMaxCellSize},
    };
    for (const cTile& t : tiles) {
        cConfigFile tileFile;
        if (t.text != nullptr)
            tileFile.SetString(u"Guideline", u"0_tile", t.text);
        cGuidelineGrid read(mClip, 1, 2, 3, 4);
        read.LoadSettings(tileFile, u"Guideline", u"0");
        EXPECT_EQ(read.GetX(), t.x);
        EXPECT_EQ(read.GetY(), t.y);
        EXPECT_EQ(read.GetCellWidth(), t.w);
        EXPECT_EQ(read.GetCellHeight(), t.h);
    }

    // Counts: absent 5, below 1 made 1, beyond the limit cut to it.
    cConfigFile counts;
    counts.SetString(u"Guideline", u"0_county", u"-4");
    counts.SetString(u"Guideline", u"1_countx", u"2147483647");
    cGuidelineMarks first(mClip, 9, 9);
    first.LoadSettings(counts, u"Guideline", u"0");
    EXPECT_EQ(first.GetCount(), 5);
    EXPECT_EQ(first.GetCountY(), 1);
    cGuidelineMarks second(mClip);
    second.LoadSettings(counts, u"Guideline", u"1");
    EXPECT_EQ(second.GetCount(), cGuidelineMarks::kMaxCount);
}

} // namespace
