/*
 * Checks the conversion from pixels to interface units at scales 1 to 3, through both constructors
 * and the setters. The scale is global state, so each test sets it before building its rectangles
 * and the fixture puts it back to 1 afterwards.
 */
#include "gui/layout_rect.h"

#include <gtest/gtest.h>

#include "gui/interface_scale.h"

namespace {

class LayoutRectTest : public ::testing::Test {
protected:
    void TearDown() override { SetUiScale(1); }
};

void ExpectUnits(const cAILayoutRect& rect, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Holds for a zero width too, as in the 0x1 case at scale 2: a computed rectangle does not
    // count as empty.
    EXPECT_FALSE(rect.unitRect.empty);
    EXPECT_EQ(rect.unitRect.x, x);
    EXPECT_EQ(rect.unitRect.y, y);
    EXPECT_EQ(rect.unitRect.width, width);
    EXPECT_EQ(rect.unitRect.height, height);
}

TEST_F(LayoutRectTest, UnitsRoundThePositionDownAndTheSizeUp) {
    struct cCase {
        int32_t scale;
        int32_t x, y, width, height;     // pixels
        int32_t ux, uy, uwidth, uheight; // interface units
    };
    // At scale 2 the pixels 3,5 7x9 give position 1,2 (1.5 and 2.5 rounded down) and size 4x5 (3.5
    // and 4.5 rounded up).
    const cCase cases[] = {
        {1, 3, 5, 7, 9, 3, 5, 7, 9},  {2, 3, 5, 7, 9, 1, 2, 4, 5},        {3, 3, 5, 7, 9, 1, 1, 3, 3},
        {2, 4, 6, 8, 10, 2, 3, 4, 5}, {3, 6, 9, 12, 3, 2, 3, 4, 1},       {3, 8, 7, 13, 1, 2, 2, 5, 1},
        {2, 0, 0, 0, 1, 0, 0, 0, 1},  {3, 299, 301, 2, 4, 99, 100, 1, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ": " << c.x << "," << c.y << " " << c.width << "x"
                                        << c.height);
        SetUiScale(c.scale);
        const cAILayoutRect rect(c.x, c.y, c.width, c.height, 0);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.width, c.width);
        ExpectUnits(rect, c.ux, c.uy, c.uwidth, c.uheight);

        // The setters reach the same units one field at a time.
        cAILayoutRect built(0, 0, 0, 0, 0);
        built.SetX(c.x);
        built.SetY(c.y);
        built.SetWidth(c.width);
        built.SetHeight(c.height);
        ExpectUnits(built, c.ux, c.uy, c.uwidth, c.uheight);
    }
}

TEST_F(LayoutRectTest, FlagsBoundsAndSizesInUnits) {
    SetUiScale(3);
    cAILayoutRect rect(10, 20, 30, 40, 0x5, -1, 2, 1919, 1079);
    EXPECT_EQ(rect.flags, 0x5u);
    EXPECT_EQ(rect.boundsLeft, -1);
    EXPECT_EQ(rect.boundsTop, 2);
    EXPECT_EQ(rect.boundsRight, 1919);
    EXPECT_EQ(rect.boundsBottom, 1079);
    // 10/3 and 20/3 round down to 3 and 6; 30/3 is exact and 40/3 rounds up to 14.
    ExpectUnits(rect, 3, 6, 10, 14);

    rect.SetSizeInUnits(17, 5);
    EXPECT_EQ(rect.width, 51);
    EXPECT_EQ(rect.height, 15);
    // A size given in units survives the round trip exactly: 17 * 3 = 51 pixels, and 51 / 3 = 17.
    ExpectUnits(rect, 3, 6, 17, 5);

    const cAILayoutRect plain(1, 2, 3, 4, 0);
    EXPECT_EQ(plain.boundsLeft, 0);
    EXPECT_EQ(plain.boundsTop, 0);
    EXPECT_EQ(plain.boundsRight, 0);
    EXPECT_EQ(plain.boundsBottom, 0);
    EXPECT_EQ(plain.flags, 0u);

    // A change of scale shows only after the next computation.
    SetUiScale(1);
    ExpectUnits(rect, 3, 6, 17, 5);
    rect.Recompute();
    ExpectUnits(rect, 10, 20, 51, 15);
}

} // namespace
