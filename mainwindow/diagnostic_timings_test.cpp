#include "mainwindow/diagnostic_timings.h"

#include <gtest/gtest.h>

#include "mainwindow/display_demos.h"

namespace {

TEST(DiagnosticTimings, Double2IntRoundsToTheNearestInteger) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{0.0, 0}, {1.4, 1}, {1.6, 2}, {-1.6, -2}, {2.5, 2}, {3.5, 4}, {123456.49, 123456}, {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Double2Int(c.x), c.expected) << c.x;
    EXPECT_FLOAT_EQ(FloatInv(4.0f), 0.25f);
}

} // namespace
