/*
 * Checks the counts and values ScanWide gives for doubles, integers and a bounded string.
 */
#include "foundation/wide_scan.h"

#include <gtest/gtest.h>

namespace {

// The forms the settings file reads its typed values with.
TEST(ScanWide, SettingsValueForms) {
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(ScanWide(u"1.5 -2 1e3", u"%lf %lf %lf", &x, &y, &z), 3);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(z, 1000.0);

    int r = 0, g = 0, b = 0, a = 0;
    // The text ends before the fourth field, so three conversions count and a keeps its 0.
    EXPECT_EQ(ScanWide(u"10 20 30", u"%d %d %d %d", &r, &g, &b, &a), 3);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(a, 0);

    char16_t name[8];
    // The buffer's size in units follows its pointer.
    EXPECT_EQ(ScanWide(u"name=abc", u"name=%ls", name, 8u), 1);
    EXPECT_EQ(std::u16string(name), u"abc");
    EXPECT_EQ(ScanWide(u"", u"%d", &r), -1);
}

} // namespace
