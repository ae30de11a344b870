// The clock's face: where its hands point, and the window it toggles.
#include "panels/animation/clock_panel.h"

#include <gtest/gtest.h>

#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

uint32_t ClockAt(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.Pixels()[int64_t(y) * image.Width() + x];
    return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

TEST(ClockFaceTest, AtThreeOClockTheHourHandPointsRightAndTheOthersUp) {
    cRGBABlock image(200, 200);
    ASSERT_TRUE(image.HasPixels());
    DrawClockFace(image, 3, 0, 0.0, 0x000000);
    // The hour hand's colour 60 pixels right of the centre, the second hand's (drawn last) 60 pixels above it; the
    // places the hands do not reach keep the background.
    EXPECT_EQ(ClockAt(image, 160, 100), 0x5f5fffu);
    EXPECT_EQ(ClockAt(image, 100, 40), 0xdcdcffu);
    EXPECT_EQ(ClockAt(image, 40, 100), 0x000000u);
    EXPECT_EQ(ClockAt(image, 100, 160), 0x000000u);
    // Every fifth tick is red: the one at three o'clock lies beyond the hour hand's tip.
    EXPECT_EQ(ClockAt(image, 188, 100), 0xff0000u);
}

class ClockPanelTest : public cRequesterScreenTest {};

TEST_F(ClockPanelTest, ToggleMakesTheClockOnceThenReopensIt) {
    EXPECT_EQ(ToggleClockPanel(), 1);
    EXPECT_EQ(ToggleClockPanel(), 0);
    CloseClockPanel();
    EXPECT_EQ(ToggleClockPanel(), 1);
    CloseClockPanel();
}

} // namespace
