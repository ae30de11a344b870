#include "mainwindow/page_view.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PageView, PictureIsReducedToFitKeepingItsShapeAndNeverEnlarged) {
    struct cCase {
        int32_t width, height, screenWidth, screenHeight, fittedWidth, fittedHeight;
    };
    const cCase cases[] = {
        {320, 200, 1280, 1024, 320, 200},     // smaller: its own size
        {1280, 1024, 1280, 1024, 1280, 1024}, // the screen's size
        {1920, 1080, 1280, 1024, 1280, 720},  // wider: the width decides
        {1000, 2000, 1280, 1024, 512, 1024},  // taller: the height decides
        {2000, 100, 1280, 1024, 1280, 64},    // a thin strip keeps its shape
        {3, 2, 1, 1, 1, 0},                   // truncated, not rounded
        {0, 200, 1280, 1024, 0, 0},           // no pixels
        {320, 200, 0, 1024, 0, 0},            // no screen
    };
    for (const cCase& c : cases) {
        int32_t width = -1;
        int32_t height = -1;
        FitPageToScreen(c.width, c.height, c.screenWidth, c.screenHeight, &width, &height);
        EXPECT_EQ(width, c.fittedWidth) << c.width << "x" << c.height << " on " << c.screenWidth;
        EXPECT_EQ(height, c.fittedHeight) << c.width << "x" << c.height << " on " << c.screenWidth;
    }
}

TEST(PageView, ArrowKeysStepWrapBackwardAndJumpWithTheModifiers) {
    struct cCase {
        int32_t frame;
        bool right, ctrl, shift;
        int32_t count;
        double rate;
        int32_t expected;
    };
    const cCase cases[] = {
        {5, true, false, false, 48, 24.0, 6},    // next
        {5, false, false, false, 48, 24.0, 4},   // previous
        {0, false, false, false, 48, 24.0, 47},  // previous of the first frame: the last
        {30, true, true, false, 48, 24.0, 47},   // Ctrl+Right: the last
        {30, false, true, false, 48, 24.0, 0},   // Ctrl+Left: the first
        {30, false, true, true, 48, 24.0, 0},    // Ctrl wins over Shift
        {10, true, false, true, 48, 29.97, 39},  // Shift: the rate rounded down
        {10, false, false, true, 48, 29.97, 29}, // Shift back below 0 wraps round the count
        {3, false, false, true, 10, 25.0, 8},    // ... as often as it takes
        {47, true, false, false, 48, 24.0, 48},  // Right is not limited here
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(StepPageFrame(c.frame, c.right, c.ctrl, c.shift, c.count, c.rate), c.expected)
            << "frame " << c.frame << (c.right ? " right" : " left") << (c.ctrl ? " ctrl" : "")
            << (c.shift ? " shift" : "");
    }
}

} // namespace
