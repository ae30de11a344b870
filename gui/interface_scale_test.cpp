/*
 * Checks the interface scale against tables: clamping, the rounding of the conversions, the
 * spreading of a remainder over slots, and the order of icon lookups. The scale and the icon
 * loader are globals, so a test sets what it needs and the fixture's TearDown puts both back. The
 * icon test installs a fake loader that reads a map and logs the names it is asked for, which
 * shows when the plain name is tried after a scaled variant.
 */
#include "gui/interface_scale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// Every test leaves the scales as the program starts with them.
class InterfaceScale : public ::testing::Test {
protected:
    void TearDown() override {
        SetUiScale(1);
        SetThemeIconLoader(nullptr);
    }
};

TEST_F(InterfaceScale, SetUiScaleClampsAndSetsTheConfiguredScale) {
    const struct {
        int32_t requested;
        int32_t scale;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {7, 3}};
    for (const auto& c : cases) {
        // SetUiScale cannot produce 99, so the configured scale matches below only if the call
        // really wrote it.
        SetConfiguredUiScale(99);
        SetUiScale(c.requested);
        EXPECT_EQ(GetUiScale(), c.scale) << c.requested;
        EXPECT_EQ(GetConfiguredUiScale(), c.scale) << c.requested;
    }
    // The configured scale alone is written as given and leaves the scale in use.
    SetConfiguredUiScale(5);
    EXPECT_EQ(GetConfiguredUiScale(), 5);
    // Still 3 from the last row of the table, whose request for 7 was clamped.
    EXPECT_EQ(GetUiScale(), 3);
}

TEST_F(InterfaceScale, ConversionsFollowTheRoundingRules) {
    // At scale 3, 8 gives 2 when truncated but (8 + 3 - 2) / 3 = 3 when rounded up. At scale 1 the
    // conversions leave n as it is.
    const struct {
        int32_t scale, n, scaled, unscale, ceil, floor;
    } cases[] = {
        {1, 5, 5, 5, 5, 5},     {1, -3, -3, -3, -3, -3},  {2, 5, 10, 2, 3, 2}, {2, 6, 12, 3, 3, 3},
        {2, -3, -6, -1, 0, -1}, {2, 0, 0, 0, 0, 0},       {3, 7, 21, 2, 3, 2}, {3, 8, 24, 2, 3, 2},
        {3, 9, 27, 3, 3, 3},    {3, -7, -21, -2, -1, -2}, {3, 1, 3, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SetUiScale(c.scale);
        EXPECT_EQ(UiScale(c.n), c.scaled) << c.scale << " " << c.n;
        EXPECT_DOUBLE_EQ(UiScaleReal(c.n + 0.5), c.scale * (c.n + 0.5)) << c.scale << " " << c.n;
        EXPECT_EQ(UiUnscale(c.n), c.unscale) << c.scale << " " << c.n;
        EXPECT_EQ(UiUnscaleCeil(c.n), c.ceil) << c.scale << " " << c.n;
        EXPECT_EQ(UiUnscaleFloor(c.n), c.floor) << c.scale << " " << c.n;
    }
}

TEST_F(InterfaceScale, RectanglesAndPointsScaleEveryCoordinate) {
    SetUiScale(3);
    cIntRect rect;
    rect.Set(1, -2, 10, 4);
    // Set by hand so that the check can see the call clear it.
    rect.empty = true;
    ScaleLayoutRect(rect);
    EXPECT_FALSE(rect.empty);
    EXPECT_EQ(rect.x, 3);
    EXPECT_EQ(rect.y, -6);
    EXPECT_EQ(rect.width, 30);
    EXPECT_EQ(rect.height, 12);

    rect.Set(7, -7, 32, 2);
    rect.empty = true;
    // Division truncates toward zero on both sides: 7 gives 2, -7 gives -2, and a height of 2
    // vanishes to 0.
    UnscaleLayoutRect(rect);
    EXPECT_FALSE(rect.empty);
    EXPECT_EQ(rect.x, 2);
    EXPECT_EQ(rect.y, -2);
    EXPECT_EQ(rect.width, 10);
    EXPECT_EQ(rect.height, 0);

    cIntPoint point{-4, 5};
    ScalePoint(point);
    EXPECT_EQ(point.x, -12);
    EXPECT_EQ(point.y, 15);
}

TEST_F(InterfaceScale, SpreadRemainderPutsExtraUnitsAtTheEndsAndTheMiddle) {
    // 3 over 5 slots has quotient 0 and remainder 3: both ends and the middle get one unit, and
    // the other two slots stay empty.
    const struct {
        int32_t length, count;
        std::vector<int32_t> slots;
    } cases[] = {
        {10, 4, {3, 2, 2, 3}}, {11, 3, {4, 3, 4}}, {7, 3, {2, 3, 2}},        {10, 5, {2, 2, 2, 2, 2}},
        {9, 4, {2, 2, 2, 3}},  {5, 1, {5}},        {13, 5, {3, 2, 3, 2, 3}}, {3, 5, {1, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(SpreadRemainder(c.length, c.count, i), c.slots[size_t(i)])
                << c.length << "/" << c.count << " slot " << i;
    }
    // Every slot gets the quotient or one more, and the slots always add up to the length.
    for (int32_t count = 1; count <= 9; ++count) {
        // The range takes in length 0 and lengths below the count, where the quotient is 0.
        for (int32_t length = 0; length <= 40; ++length) {
            int32_t sum = 0;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t slot = SpreadRemainder(length, count, i);
                EXPECT_TRUE(slot == length / count || slot == length / count + 1) << length << "/" << count;
                sum += slot;
            }
            EXPECT_EQ(sum, length) << length << "/" << count;
        }
    }
    // A count of 0 must be caught before the division by it.
    EXPECT_EQ(SpreadRemainder(10, 0, 0), 0);
    EXPECT_EQ(SpreadRemainder(10, -2, 0), 0);
}

// A theme that holds a few named images and records every lookup.
std::map<std::u16string, cRGBABlock*>* gThemeImages = nullptr;
// Points at a local of the running test, as gThemeImages does, so FakeThemeIcon may be called only
// while that test has both set.
std::vector<std::u16string>* gLookups = nullptr;

cRGBABlock* FakeThemeIcon(const cWString& name) {
    const std::u16string key(name.View());
    // Logged before the search, so that names which are not found are recorded too.
    gLookups->push_back(key);
    const auto found = gThemeImages->find(key);
    return found == gThemeImages->end() ? nullptr : found->second;
}

TEST_F(InterfaceScale, LoadIconPrefersTheVariantOfTheScale) {
    // These images live on the test's stack, which works because LoadIcon hands out the loader's
    // pointer and its callers never free it.
    cRGBABlock plain(2, 2), variant(4, 4), stemless(4, 4);
    const uint32_t red = 0xffff0000;
    plain.Fill(&red);
    // Pin.dip has no -x2 entry, which forces the fall back to the plain name. The -x1 entry must
    // never be found, since no variant is asked for at scale 1.
    std::map<std::u16string, cRGBABlock*> images{{u"Pin.dip", &plain},
                                                 {u"Unpin.dip", &plain},
                                                 {u"Unpin-x3.dip", &variant},
                                                 {u"-x2.dip", &stemless},
                                                 {u"Pin-x1.dip", &variant}};
    std::vector<std::u16string> lookups;
    gThemeImages = &images;
    gLookups = &lookups;

    EXPECT_EQ(LoadIcon(cWString(u"Pin.dip")), nullptr) << "no theme installed";
    SetThemeIconLoader(&FakeThemeIcon);

    const struct {
        int32_t scale;
        const char16_t* name;
        cRGBABlock* image;
        std::vector<std::u16string> lookups;
    } cases[] = {
        {1, u"Pin.dip", &plain, {u"Pin.dip"}},          {2, u"Pin.dip", &plain, {u"Pin-x2.dip", u"Pin.dip"}},
        {3, u"Unpin.dip", &variant, {u"Unpin-x3.dip"}}, {2, u"Unpin.dip", &plain, {u"Unpin-x2.dip", u"Unpin.dip"}},
        {2, u"Pin", &stemless, {u"-x2.dip"}},           {2, u"a.b.dip", nullptr, {u"a.b-x2.dip", u"a.b.dip"}},
        {1, u"Missing.dip", nullptr, {u"Missing.dip"}},
    };
    for (const auto& c : cases) {
        SetUiScale(c.scale);
        // Twice: a missing variant is asked for again on every call.
        for (int round = 0; round < 2; ++round) {
            lookups.clear();
            EXPECT_EQ(LoadIcon(cWString(c.name)), c.image) << std::string(cNarrowText(c.name).View());
            EXPECT_EQ(lookups, c.lookups) << std::string(cNarrowText(c.name).View());
        }
    }

    // Pin.dip has no variant for this scale, so the copy comes from the 2 x 2 plain image, as the
    // size checks below confirm.
    SetUiScale(2);
    cRGBABlock* copy = LoadIconCopy(cWString(u"Pin.dip"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &plain);
    ASSERT_EQ(copy->Width(), 2);
    ASSERT_EQ(copy->Height(), 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(copy->At(x, y), plain.At(x, y));
    delete copy;
    EXPECT_EQ(LoadIconCopy(cWString(u"Missing.dip")), nullptr);
    // The map and the log are about to go out of scope; the loader itself is removed in TearDown.
    gThemeImages = nullptr;
    gLookups = nullptr;
}

} // namespace
