/*
 * Checks the presets, the level limits and the value semantics of cHistogram. The first two tests
 * are tables: each case builds a fresh object, applies a mode and some edits, and compares the
 * whole state as one text, so an unwanted change in the other row or in the mode copy fails too.
 * The last test works on copies and edits one of them.
 */
#include "effects/values/histogram_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/values/internal/histogram_levels_test_support.h"

namespace {

// The text reads mode, input row, output row, mode copy; the copy is added here because it can
// differ from the mode, as in 5 against 4.
std::string HistogramLevelsText(const cHistogram& h) {
    return nHistogramTest::HistogramText(h) + " | " + std::to_string(h.ModeCopy());
}

TEST(HistogramLevelsTest, ModesSetBothRowsToTheirPreset) {
    struct cCase {
        int32_t mode;
        std::string levels;
    };
    const cCase cases[] = {
        {2, "2 | 0 255 255 255 | 0 255 255 255 | 2"},
        {3, "3 | 0 128 255 255 | 0 128 255 255 | 3"},
        {4, "4 | 0 85 170 255 | 0 85 170 255 | 4"},
        // Any other mode is stored and leaves the rows and the mode copy as they were.
        {5, "5 | 0 60 170 255 | 0 85 170 255 | 4"},
        {0, "0 | 0 60 170 255 | 0 85 170 255 | 4"},
    };
    EXPECT_EQ(HistogramLevelsText(cHistogram()), "3 | 0 128 255 255 | 0 128 255 255 | 3");
    for (const cCase& c : cases) {
        cHistogram h;
        // Starting from mode 4 rather than the default 3 gives the unknown modes rows and a mode
        // copy that differ from a new object, so a reset to the defaults would be noticed.
        h.SetMode(4);
        h.SetInputLevel(1, 60); // moved away from the preset: a known mode must put it back
        h.SetMode(c.mode);
        EXPECT_EQ(HistogramLevelsText(h), c.levels) << "mode " << c.mode;
    }
}

TEST(HistogramLevelsTest, LevelSettersKeepEachRowInOrder) {
    enum eRow { kIn, kOut };
    struct cStep {
        eRow row;
        int32_t index;
        int32_t level;
        // The value the setter must return, which is 0 for a refused index even though no level
        // becomes 0.
        int32_t stored;
    };
    struct cCase {
        const char* name;
        int32_t mode;
        std::vector<cStep> steps;
        std::string levels;
    };
    // The expected numbers follow from the two limits in turn. In mode 2, asking 100 for level 2
    // first raises it to 255 + 1 = 256, then the upper limit brings it to 255.
    const cCase cases[] = {
        {"mode 3, held by the next level", 3, {{kIn, 1, 300, 254}}, "3 | 0 254 255 255 | 0 128 255 255 | 3"},
        {"mode 3, raised above the previous level", 3, {{kIn, 1, 0, 1}}, "3 | 0 1 255 255 | 0 128 255 255 | 3"},
        {"mode 2, the last point may reach 255", 2, {{kIn, 1, 300, 255}}, "2 | 0 255 255 255 | 0 255 255 255 | 2"},
        {"mode 2, level 0 below level 1", 2, {{kIn, 0, 255, 254}}, "2 | 254 255 255 255 | 0 255 255 255 | 2"},
        {"mode 4, output held by the previous level", 4, {{kOut, 2, 50, 86}}, "4 | 0 85 170 255 | 0 85 86 255 | 4"},
        {"level 0 never below 0", 3, {{kOut, 0, -40, 0}}, "3 | 0 128 255 255 | 0 128 255 255 | 3"},
        {"the last point never above 255", 4, {{kIn, 3, 999, 255}}, "4 | 0 85 170 255 | 0 85 170 255 | 4"},
        // Moved down next to level 1, level 2 then keeps level 1 from coming back up.
        {"a handle stopped by both neighbours",
         4,
         {{kIn, 1, 10, 10}, {kIn, 2, 11, 11}, {kIn, 1, 200, 10}},
         "4 | 0 10 11 255 | 0 85 170 255 | 4"},
        // A level beyond the points in use stays within 0 to 255, limited by the level before it.
        {"beyond the points in use",
         2,
         {{kIn, 2, 100, 255}, {kIn, 3, 999, 255}, {kOut, 3, -5, 255}},
         "2 | 0 255 255 255 | 0 255 255 255 | 2"},
        {"beyond, with room below",
         3,
         {{kIn, 1, 20, 20}, {kIn, 2, 30, 30}, {kIn, 3, 25, 31}},
         "3 | 0 20 30 31 | 0 128 255 255 | 3"},
        {"an unknown mode treats the fourth level as the last",
         5,
         {{kIn, 3, 400, 255}, {kIn, 2, 300, 254}},
         "5 | 0 128 254 255 | 0 128 255 255 | 3"},
        {"index outside the row changes nothing",
         3,
         {{kIn, 4, 7, 0}, {kOut, -1, 7, 0}},
         "3 | 0 128 255 255 | 0 128 255 255 | 3"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cHistogram h;
        h.SetMode(c.mode);
        // The steps act on one object in order, so a later step meets the limits left by the
        // earlier ones.
        for (const cStep& step : c.steps) {
            const int32_t stored =
                step.row == kIn ? h.SetInputLevel(step.index, step.level) : h.SetOutputLevel(step.index, step.level);
            EXPECT_EQ(stored, step.stored) << step.index << " <- " << step.level;
        }
        EXPECT_EQ(HistogramLevelsText(h), c.levels);
    }
}

TEST(HistogramLevelsTest, CopiesAreWholeAndCompareEveryField) {
    cHistogram a;
    a.SetMode(4);
    a.SetOutputLevel(1, 40);
    cHistogram b = a;
    EXPECT_EQ(b, a);
    // Editing the copy must make the two unequal and leave the source at 40.
    b.SetOutputLevel(1, 41);
    EXPECT_FALSE(b == a);
    EXPECT_EQ(a.OutputLevel(1), 40);
    cHistogram c = a;
    c.SetMode(7); // only the mode differs
    EXPECT_FALSE(c == a);
}

} // namespace
