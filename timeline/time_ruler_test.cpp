#include "timeline/time_ruler.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace {

std::vector<int32_t> FirstSteps(double rate, int32_t count) {
    const cValueArray<int32_t>& steps = GetTickSteps(rate);
    std::vector<int32_t> first;
    for (int32_t i = 0; i < count && i < steps.Count(); ++i)
        first.push_back(steps[i]);
    return first;
}

// Each rate band has its small steps, then whole runs of seconds at the band's multiplier.
TEST(TimeRuler, TickStepsFollowTheFrameRate) {
    struct cCase {
        double rate;
        std::vector<int32_t> first;
    };
    const cCase cases[] = {
        {5, {1, 2, 6, 12, 30}},       {8, {1, 2, 5, 10, 20}},      {12, {1, 2, 6, 12, 24}},
        {15, {1, 2, 5, 15, 30}},      {24, {1, 2, 6, 12, 24, 48}}, {25, {1, 2, 5, 25, 50}},
        {29.97, {1, 2, 5, 10, 30}},   {50, {1, 2, 5, 10, 25, 50}}, {60, {1, 2, 5, 10, 20, 60}},
        {120, {1, 2, 5, 10, 20, 50}},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(FirstSteps(c.rate, int32_t(c.first.size())), c.first) << c.rate;
    // The longest run: 3000000 seconds at the band's multiplier.
    const cValueArray<int32_t>& steps = GetTickSteps(24);
    EXPECT_EQ(steps[steps.Count() - 1], 3000000 * 24);
}

// Ticks stand on the multiples of the tick step from the first whole frame on, major ones (from half the height)
// on the label step, minor ones (from 80 %) between; frame 0 gets a full-height line.
TEST(TimeRuler, TicksStandOnTheStepsFromTheFirstWholeFrame) {
    const int32_t savedScale = GetUiScale();
    SetUiScale(1);
    const uint32_t tick = GetSchemeColor(16);
    const uint32_t zero = GetSchemeColor(20);
    // 10 pixels a frame at 24 frames a second: ticks every frame, labels every 12 frames; the ruler starts at -2.5.
    cRGBABlock image(400, 20);
    DrawTimeRuler(image, -2.5, 20, 10.0, 30, 24.0, 0);
    auto argb = [&](int32_t x, int32_t y) {
        const cRGBAPixel p = image.At(x, y);
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    };
    // Frame 0 at x 25: the full-height line, then the major tick.
    EXPECT_EQ(argb(25, 0), zero);
    EXPECT_EQ(argb(25, 19), tick);
    // Frame 1 at x 35: a minor tick from row 16 down only.
    EXPECT_EQ(argb(35, 19), tick);
    EXPECT_EQ(argb(35, 16), tick);
    EXPECT_NE(argb(35, 15), tick);
    // Frame 12 at x 145: a major tick from row 10.
    EXPECT_EQ(argb(145, 10), tick);
    EXPECT_NE(argb(145, 9), tick);
    SetUiScale(savedScale);
}

} // namespace
