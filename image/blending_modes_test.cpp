/*
 * Checks the blend-mode registry, the dispatch from mode number to kernel, opacity scaling and the
 * processor switch, using fixed tables and comparisons between two routes to the same result. The
 * registry, its text lookup and the switch are shared by the whole process, so a test that
 * replaces the lookup has to put the usual one back, and tests that change the switch declare a
 * cSwitchGuard first. Blends write into their destination, so each comparison starts from separate
 * copies of the same pixels.
 */
#include "image/blending_modes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
#include "platform/testing/scoped_env.h"

namespace {

// Display names in this test program are "T" followed by the text id; set before any registry use.
cWString FakeText(uint32_t id) {
    // The id is part of the text, so a name check also proves which id was requested: 23868 gives
    // "T23868".
    std::string text = "T" + std::to_string(id);
    return MultiByteToWString(text.c_str(), 1);
}
// The comma expression lets a void call run as an initialiser, which installs the lookup during
// static initialisation, ahead of the tests below.
const bool gLookupSet = (SetBlendingModeTextLookup(FakeText), true);

// Each character is cut down to a char, which is enough for the ASCII names compared here.
std::string Narrow(const cWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i)
        out += char(text[i]);
    return out;
}

// Sizes are compared first so that memcmp cannot read past the shorter run. The comparison covers
// all four bytes of a pixel, so colour left under zero alpha counts as well.
bool SamePixels(const std::vector<cRGBAPixel>& a, const std::vector<cRGBAPixel>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 4) == 0;
}

// Includes 13 and 14, which have no registry row of their own: 30 numbers here against 28 rows.
const int32_t kAllModes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                             15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

} // namespace

// Must stay the first registry test: the lists fill once per process, so an earlier use would
// leave the threads nothing to race for. Neither 13 nor 99 has a row, so both go through the
// fallbacks.
TEST(BlendingModeRegistry, ConcurrentFirstUseFillsOnce) {
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < 8; ++i)
        threads.emplace_back([i] { GetBlendingModeName(i % 2 ? 13 : 99); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(GetBlendingModeNumbers().Count(), 28);
    EXPECT_EQ(GetBlendingModeNames().Count(), 28);
    EXPECT_EQ(GetBlendingModeDisplayNames().Count(), 28);
}

TEST(BlendingModeRegistry, ListsInRegistryOrderAndStableOnRepeat) {
    RegisterBlendingModes();
    RegisterBlendingModes();
    // Rows do not follow the numbers: 28 and 27 come after 6, and 29 after 17. Row 7 is therefore
    // Saturation and row 18 is mode 29.
    const int32_t expected[] = {0,  1,  2,  3,  4,  5,  6,  28, 27, 7,  8,  9,  10, 11,
                                12, 15, 16, 17, 29, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    // Ends the test on a wrong count, so the loop below cannot index past the list.
    ASSERT_EQ(numbers.Count(), 28);
    for (int32_t i = 0; i < 28; ++i)
        EXPECT_EQ(numbers[i], expected[i]) << "row " << i;
    EXPECT_EQ(GetBlendingModeNames().Count(), 28);
    EXPECT_EQ(Narrow(GetBlendingModeNames()[7]), "Saturation");
    EXPECT_EQ(Narrow(GetBlendingModeDisplayNames()[18]), "T11023898");
}

TEST(BlendingModeRegistry, NameLookup) {
    struct cCase {
        int32_t mode;
        const char* name;
        const char* display;
    };
    // Mode 27 catches a lookup that uses the number as a row index: row 27 holds mode 26, Lighten,
    // not Value.
    const cCase cases[] = {
        {0, "Color", "T23850"},        {13, "Copy", "T23877"},  {12, "Copy", "T23877"},
        {14, "Color", "T23850"},       {99, "Color", "T23850"}, {-1, "Color", "T23850"},
        {29, "Overlay2", "T11023898"}, {27, "Value", "T23883"}, {26, "Lighten", "T23894"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Narrow(GetBlendingModeName(c.mode)), c.name) << c.mode;
        EXPECT_EQ(Narrow(GetBlendingModeDisplayName(c.mode)), c.display) << c.mode;
    }
}

// Texts loaded after something already asked for a mode still reach the display names; clearing the lookup keeps
// the names taken.
TEST(BlendingModeRegistry, LookupSetAfterFirstUseTakesTheNamesAgain) {
    RegisterBlendingModes();
    SetBlendingModeTextLookup([](uint32_t id) { return MultiByteToWString(("L" + std::to_string(id)).c_str(), 1); });
    SetBlendingModeTextLookup(nullptr);
    EXPECT_EQ(Narrow(GetBlendingModeDisplayName(9)), "L23868");
    EXPECT_EQ(Narrow(GetBlendingModeDisplayNames()[18]), "L11023898");
    // Later tests expect the "T" names, so the lookup is restored here.
    SetBlendingModeTextLookup(FakeText);
    EXPECT_EQ(Narrow(GetBlendingModeDisplayName(9)), "T23868");
}

TEST(BlendingModeDispatch, AliasesAndOutOfRangeNumbers) {
    std::mt19937 random(7);
    for (bool sse : {false, true}) {
        cSwitchGuard guard;
        nOS::SetUseSSE(sse);
        // 23 pixels are five groups of four and three left over, so a four-pixel vector loop has a
        // tail to handle too.
        std::vector<cRGBAPixel> source = RandomPremultiplied(random, 23);
        std::vector<cRGBAPixel> start = RandomPremultiplied(random, 23);
        for (int32_t opacity : {0, 1, 100, 128, 254, 255, 256}) {
            struct cAlias {
                int32_t mode;
                int32_t same;
            };
            for (cAlias alias : {cAlias{13, 12}, cAlias{30, 0}, cAlias{-5, 0}, cAlias{1000, 0}}) {
                std::vector<cRGBAPixel> a = start, b = start;
                ApplyBlendingModeSpanWithOpacity(source.data(), a.data(), 23, opacity, alias.mode);
                ApplyBlendingModeSpanWithOpacity(source.data(), b.data(), 23, opacity, alias.same);
                EXPECT_TRUE(SamePixels(a, b)) << alias.mode << " opacity " << opacity << " sse " << sse;
            }
        }
    }
}

// Full strength at 255 and above, except the modes that scale by the opacity at every value.
TEST(BlendingModeDispatch, OpacityFullStrengthAndZero) {
    std::mt19937 random(11);
    for (bool sse : {false, true}) {
        cSwitchGuard guard;
        nOS::SetUseSSE(sse);
        std::vector<cRGBAPixel> source = RandomPremultiplied(random, 41);
        std::vector<cRGBAPixel> start = RandomPremultiplied(random, 41);
        // A fixed opaque pair, so the checks below do not rest on random pixels alone.
        source[0] = {255, 255, 255, 255};
        start[0] = {10, 20, 30, 255};
        for (int32_t mode : kAllModes) {
            std::vector<cRGBAPixel> full = start, at256 = start, at255 = start, at0 = start, none = start,
                                    negative = start;
            ApplyBlendingModeSpan(source.data(), full.data(), 41, mode);
            ApplyBlendingModeSpanWithOpacity(source.data(), at256.data(), 41, 256, mode);
            ApplyBlendingModeSpanWithOpacity(source.data(), at255.data(), 41, 255, mode);
            ApplyBlendingModeSpanWithOpacity(source.data(), at0.data(), 41, 0, mode);
            ApplyBlendingModeSpanWithOpacity(source.data(), negative.data(), 41, -7, mode); // read as 0
            ApplyBlendingModeSpanWithOpacity(source.data(), none.data(), 0, 256, mode);
            EXPECT_TRUE(SamePixels(full, at256)) << mode;
            // Modes 14 and 27 are required to differ at 255, not merely allowed to.
            EXPECT_EQ(SamePixels(full, at255), mode != 14 && mode != 27) << mode;
            EXPECT_TRUE(SamePixels(none, start)) << mode;
            EXPECT_TRUE(SamePixels(negative, at0)) << mode;
            // At opacity 0 mode 14 clears the destination, while the others leave it unchanged.
            if (mode == 14) {
                std::vector<cRGBAPixel> zero(41, cRGBAPixel{0, 0, 0, 0});
                EXPECT_TRUE(SamePixels(at0, zero));
            } else {
                EXPECT_TRUE(SamePixels(at0, start)) << mode;
            }
        }
    }
}

TEST(BlendingModeDispatch, SpanKernelMatchesApply) {
    cRGBAPixel source[3] = {{1, 2, 3, 4}, {0, 0, 0, 255}, {9, 9, 9, 9}};
    for (int32_t mode : kAllModes) {
        cRGBAPixel a[3] = {{5, 6, 7, 200}, {100, 100, 100, 100}, {0, 0, 0, 0}};
        cRGBAPixel b[3];
        std::memcpy(b, a, sizeof(a));
        GetBlendingModeSpanKernel(mode)(source, a, 3, 77);
        ApplyBlendingModeSpanWithOpacity(source, b, 3, 77, mode);
        EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0) << mode;
    }
}

TEST(ScaleSpanByOpacity, FactorsOnBothPaths) {
    struct cCase {
        int32_t factor;
        cRGBAPixel in;
        cRGBAPixel out;
    };
    // Results round down: 255 * 128 / 256 is 127.5 and gives 127, and 100 * 200 / 256 gives 78.
    // Only the low 16 bits count, so 65536 acts as 0 and clears, while -1 acts as 65535 and
    // changes nothing.
    const cCase cases[] = {
        {128, {255, 255, 255, 255}, {127, 127, 127, 127}},
        {65536 + 128, {255, 255, 255, 255}, {127, 127, 127, 127}},
        {0, {1, 2, 3, 4}, {0, 0, 0, 0}},
        {65536, {1, 2, 3, 4}, {0, 0, 0, 0}},
        {256, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {65535, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {-1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {1, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {200, {100, 50, 0, 100}, {78, 39, 0, 78}},
    };
    for (bool sse : {false, true}) {
        cSwitchGuard guard;
        nOS::SetUseSSE(sse);
        for (const cCase& c : cases) {
            // A lone pixel, one group of four, and a group with three left over.
            for (int32_t count : {1, 4, 7}) {
                std::vector<cRGBAPixel> run(count, c.in);
                ScaleSpanByOpacity(run.data(), count, c.factor);
                EXPECT_TRUE(SamePixels(run, std::vector<cRGBAPixel>(count, c.out)))
                    << "factor " << c.factor << " count " << count << " sse " << sse;
            }
        }
    }
}

TEST(ProcessorSwitch, EnvironmentForcesPlainKernels) {
    cSwitchGuard guard;
    {
        cScopedEnv forced("CORVANA_PLAIN_KERNELS", "1");
        // The variable is set while the program runs, so this call has to read it afresh.
        nOS::EnableSIMD();
        EXPECT_FALSE(nOS::UseSSE());
        nOS::SetUseSSE(true); // an explicit choice still wins
        EXPECT_TRUE(nOS::UseSSE());
    }
    for (const char* value : {"0", ""}) {
        cScopedEnv allowed("CORVANA_PLAIN_KERNELS", value);
        nOS::EnableSIMD();
        EXPECT_TRUE(nOS::UseSSE()) << "'" << value << "'";
    }
}

// The variant of this test program registered with the plain kernels forced starts with the switch off.
TEST(ProcessorSwitch, FollowsThisProgramsEnvironment) {
    const char* value = std::getenv("CORVANA_PLAIN_KERNELS");
    // The null test comes first because getenv returns null for an unset variable.
    bool forced = value && *value && std::string(value) != "0";
    cSwitchGuard guard;
    nOS::EnableSIMD();
    // The expectation follows the environment, so the same test holds in both variants of the
    // program.
    EXPECT_EQ(nOS::UseSSE(), !forced);
}
