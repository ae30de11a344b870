/*
 * Checks which mode a reader sees and what each mode does to pixel bytes. The program-wide mode is
 * shared by the tests, so a test that changes it must set it back to 2 before it ends.
 */
#include "image/alpha_load_mode.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(AlphaLoadModeTest, StartsAtPremultiplyAndSetterReturnsThePreviousMode) {
    EXPECT_EQ(GetAlphaLoadMode(), 2);
    EXPECT_EQ(SetAlphaLoadMode(4), 2);
    EXPECT_EQ(GetAlphaLoadMode(), 4);
    EXPECT_EQ(SetAlphaLoadMode(2), 4);
}

// A thread's own mode holds for that thread's readers only, nests, and gives the program-wide mode back at its end.
TEST(AlphaLoadModeTest, AThreadsOwnModeLeavesTheOthersAlone) {
    ASSERT_EQ(GetAlphaLoadMode(), 2);
    {
        const cThreadAlphaLoadMode own(4);
        EXPECT_EQ(GetAlphaLoadMode(), 4);
        int32_t elsewhere = -1;
        // The new thread has no mode of its own and so reads the program-wide 2. Joining before
        // the check makes reading its result free of a race.
        std::thread([&elsewhere] { elsewhere = GetAlphaLoadMode(); }).join();
        EXPECT_EQ(elsewhere, 2);
        {
            const cThreadAlphaLoadMode inner(0);
            EXPECT_EQ(GetAlphaLoadMode(), 0);
        }
        EXPECT_EQ(GetAlphaLoadMode(), 4);
    }
    EXPECT_EQ(GetAlphaLoadMode(), 2);
}

// Straight pixels as a reader loads them, converted into a second span and in place.
TEST(AlphaLoadModeTest, EachModeConvertsLoadedPixels) {
    // The first pixel has colour above its alpha, the second has colour with no alpha at all, and
    // the third is opaque. Premultiplying the first gives 200 * 128 / 255, about 100.
    const std::vector<cRGBAPixel> loaded = {{200, 100, 50, 128}, {90, 10, 255, 0}, {1, 2, 3, 255}};
    struct cCase {
        int32_t mode;
        std::vector<cRGBAPixel> expected;
    };
    const std::vector<cCase> cases = {
        {0, {{200, 100, 50, 200}, {90, 10, 255, 255}, {1, 2, 3, 255}}},
        {1, {{128, 100, 50, 128}, {0, 0, 0, 0}, {1, 2, 3, 255}}},
        {2, {{100, 50, 25, 128}, {0, 0, 0, 0}, {1, 2, 3, 255}}},
        {3, {{200, 100, 50, 255}, {90, 10, 255, 255}, {1, 2, 3, 255}}},
        {4, {{128, 128, 128, 128}, {0, 0, 0, 0}, {255, 255, 255, 255}}},
        {-1, {{200, 100, 50, 200}, {90, 10, 255, 255}, {1, 2, 3, 255}}},
    };
    for (const cCase& c : cases) {
        // The extra last pixel keeps its 7s only if the conversion stops at count.
        std::vector<cRGBAPixel> out(loaded.size() + 1, cRGBAPixel{7, 7, 7, 7});
        ApplyAlphaLoadMode(loaded.data(), out.data(), int32_t(loaded.size()), c.mode);
        EXPECT_EQ(out.back(), (cRGBAPixel{7, 7, 7, 7})) << c.mode;
        out.pop_back();
        EXPECT_EQ(out, c.expected) << "mode " << c.mode;

        std::vector<cRGBAPixel> inPlace = loaded;
        ApplyAlphaLoadMode(inPlace.data(), inPlace.data(), int32_t(inPlace.size()), c.mode);
        EXPECT_EQ(inPlace, c.expected) << "mode " << c.mode << " in place";
    }
}

} // namespace
