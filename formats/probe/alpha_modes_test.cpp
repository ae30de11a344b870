#include "formats/probe/alpha_modes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"

namespace {

struct cModeCase {
    int32_t mode;
    cRGBAPixel in;
    cRGBAPixel out;
};

class AlphaModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLoad = GetAlphaLoadMode();
        mSave = GetAlphaSaveMode();
    }
    void TearDown() override {
        SetAlphaLoadMode(mLoad);
        SetAlphaSaveMode(mSave);
    }
    int32_t mLoad = 0;
    int32_t mSave = 0;
};

// Pixels are {B, G, R, A}. Edge alphas 0 and 255 and partial ones, for every load mode and an out-of-range one.
TEST_F(AlphaModesTest, LoadModesOnEdgePixels) {
    const cModeCase cases[] = {
        {0, {200, 10, 10, 100}, {200, 10, 10, 200}}, {0, {5, 6, 7, 0}, {5, 6, 7, 7}},
        {0, {5, 6, 7, 255}, {5, 6, 7, 255}},         {9, {200, 10, 10, 100}, {200, 10, 10, 200}},
        {1, {200, 10, 10, 100}, {100, 10, 10, 100}}, {1, {200, 10, 10, 0}, {0, 0, 0, 0}},
        {1, {200, 10, 10, 255}, {200, 10, 10, 255}}, {2, {255, 255, 255, 128}, {128, 128, 128, 128}},
        {2, {255, 255, 255, 0}, {0, 0, 0, 0}},       {2, {255, 17, 3, 255}, {255, 17, 3, 255}},
        {2, {100, 1, 0, 51}, {20, 0, 0, 51}},        {3, {200, 10, 10, 0}, {200, 10, 10, 255}},
        {3, {200, 10, 10, 100}, {200, 10, 10, 255}}, {4, {200, 10, 10, 100}, {100, 100, 100, 100}},
        {4, {200, 10, 10, 0}, {0, 0, 0, 0}},         {4, {1, 2, 3, 255}, {255, 255, 255, 255}},
    };
    for (const cModeCase& c : cases) {
        cRGBAPixel out{};
        ApplyAlphaLoadMode(&c.in, &out, 1, c.mode);
        EXPECT_EQ(out, c.out) << "load mode " << c.mode << " on " << int(c.in.b) << "," << int(c.in.g) << ","
                              << int(c.in.r) << "," << int(c.in.a);
        cRGBAPixel inPlace = c.in;
        ApplyAlphaLoadMode(&inPlace, &inPlace, 1, c.mode);
        EXPECT_EQ(inPlace, c.out) << "in place, load mode " << c.mode;
    }
}

// Premultiplying rounds to nearest as (x + (x >> 8)) >> 8 with x = C x A + 128, for every colour and alpha, in spans
// long enough for the vector paths.
TEST_F(AlphaModesTest, LoadModeTwoRoundsEveryValue) {
    std::vector<cRGBAPixel> pixels;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            pixels.push_back(cRGBAPixel{uint8_t(c), uint8_t(255 - c), uint8_t(c / 3), uint8_t(a)});
    std::vector<cRGBAPixel> out(pixels.size());
    ApplyAlphaLoadMode(pixels.data(), out.data(), int32_t(pixels.size()), 2);
    auto premultiply = [](int c, int a) {
        const int x = c * a + 128;
        return uint8_t((x + (x >> 8)) >> 8);
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        const cRGBAPixel p = pixels[i];
        const cRGBAPixel expected{premultiply(p.b, p.a), premultiply(p.g, p.a), premultiply(p.r, p.a), p.a};
        ASSERT_EQ(out[i], expected) << "colour " << int(p.b) << " alpha " << int(p.a);
    }
}

// Save mode 2 makes colour straight as C x 255 / A truncated, for every colour up to its alpha and every alpha
// between 1 and 254; colour above its alpha and alphas 0 and 255 are kept.
TEST_F(AlphaModesTest, SaveModeTwoTruncatesEveryValue) {
    std::vector<cRGBAPixel> pixels;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            pixels.push_back(cRGBAPixel{uint8_t(c), uint8_t(c / 2), uint8_t(c / 3), uint8_t(a)});
    std::vector<cRGBAPixel> out(pixels.size());
    ApplyAlphaSaveMode(pixels.data(), out.data(), int32_t(pixels.size()), 2);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const cRGBAPixel p = pixels[i];
        const bool scaled = p.a > 0 && p.a < 255 && p.b <= p.a;
        const cRGBAPixel expected =
            scaled ? cRGBAPixel{uint8_t(p.b * 255 / p.a), uint8_t(p.g * 255 / p.a), uint8_t(p.r * 255 / p.a), p.a} : p;
        ASSERT_EQ(out[i], expected) << "colour " << int(p.b) << " alpha " << int(p.a);
    }
}

// Each channel through every value with every alpha while the other two lie at, below and above it, so that a
// colour above alpha keeps its pixel; the vector path and the plain one, into another span and in place. The count
// is not a multiple of four, so the last pixels go one by one.
TEST_F(AlphaModesTest, SaveModeTwoGivesTheSameBytesOnEitherPath) {
    std::vector<cRGBAPixel> pixels;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            const uint8_t v = uint8_t(c), k = uint8_t(a);
            pixels.push_back(cRGBAPixel{v, uint8_t(a / 2), k, k});
            pixels.push_back(cRGBAPixel{k, v, uint8_t(a / 3), k});
            pixels.push_back(cRGBAPixel{uint8_t(255 - a / 4), k, v, k});
        }
    pixels.resize(pixels.size() - 1);
    auto expected = [](cRGBAPixel p) {
        if (p.a == 0 || p.a == 255 || p.b > p.a || p.g > p.a || p.r > p.a)
            return p;
        return cRGBAPixel{uint8_t(p.b * 255 / p.a), uint8_t(p.g * 255 / p.a), uint8_t(p.r * 255 / p.a), p.a};
    };
    const bool vectorBefore = nOS::UseSSE();
    for (const bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        std::vector<cRGBAPixel> out(pixels.size());
        ApplyAlphaSaveMode(pixels.data(), out.data(), int32_t(pixels.size()), 2);
        std::vector<cRGBAPixel> inPlace = pixels;
        ApplyAlphaSaveMode(inPlace.data(), inPlace.data(), int32_t(inPlace.size()), 2);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const cRGBAPixel p = pixels[i];
            ASSERT_EQ(out[i], expected(p)) << "vector " << vector << " pixel " << int(p.b) << " " << int(p.g) << " "
                                           << int(p.r) << " " << int(p.a);
            ASSERT_EQ(inPlace[i], out[i]) << "vector " << vector << " at " << i;
        }
    }
    nOS::SetUseSSE(vectorBefore);
}

TEST_F(AlphaModesTest, SaveModesOnEdgePixels) {
    const cModeCase cases[] = {
        {0, {64, 32, 0, 128}, {64, 32, 0, 128}},
        {1, {64, 32, 0, 128}, {64, 32, 0, 128}},
        {7, {64, 32, 0, 128}, {64, 32, 0, 128}},
        {2, {64, 32, 0, 128}, {127, 63, 0, 128}},
        {2, {9, 9, 9, 0}, {9, 9, 9, 0}},
        {2, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {2, {200, 10, 10, 100}, {200, 10, 10, 100}}, // a colour above alpha: not premultiplied, left alone
        {2, {1, 1, 1, 1}, {255, 255, 255, 1}},
        {3, {64, 32, 0, 128}, {64, 32, 0, 255}},
        {3, {0, 0, 0, 0}, {0, 0, 0, 255}},
        {4, {64, 32, 0, 128}, {128, 128, 128, 128}},
        {4, {9, 9, 9, 0}, {0, 0, 0, 0}},
        {5, {1, 0, 1, 1}, {1, 0, 1, 255}},
        {5, {64, 32, 0, 128}, {64, 32, 0, 255}},
        {5, {9, 9, 9, 0}, {0, 0, 0, 0}},
        {5, {9, 9, 9, 255}, {9, 9, 9, 255}},
    };
    for (const cModeCase& c : cases) {
        cRGBAPixel out{};
        ApplyAlphaSaveMode(&c.in, &out, 1, c.mode);
        EXPECT_EQ(out, c.out) << "save mode " << c.mode << " on " << int(c.in.b) << "," << int(c.in.g) << ","
                              << int(c.in.r) << "," << int(c.in.a);
        cRGBAPixel inPlace = c.in;
        ApplyAlphaSaveMode(&inPlace, &inPlace, 1, c.mode);
        EXPECT_EQ(inPlace, c.out) << "in place, save mode " << c.mode;
    }
}

TEST_F(AlphaModesTest, SettersReturnThePreviousModeAndTextsExistOnlyForZeroToFour) {
    SetAlphaSaveMode(3);
    EXPECT_EQ(SetAlphaSaveMode(7), 3);
    EXPECT_EQ(GetAlphaSaveMode(), 7);
    SetAlphaLoadMode(1);
    EXPECT_EQ(SetAlphaLoadMode(4), 1);
    EXPECT_TRUE(GetAlphaModeText(7).Length() == 0);
    EXPECT_TRUE(GetAlphaModeChoiceText(-1).Length() == 0);
    EXPECT_TRUE(GetAlphaModeText(5).Length() == 0);
}

namespace fs = std::filesystem;

class AlphaModesConfigTest : public AlphaModesTest {
protected:
    void SetUp() override {
        AlphaModesTest::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[IO]\nAlphaSaveMode=7\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    void TearDown() override {
        cConfigManager::Destroy();
        AlphaModesTest::TearDown();
    }
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// An absent key keeps the mode; a stored value is taken as it is, also out of range; saving writes both.
TEST_F(AlphaModesConfigTest, ModesPersistInSectionIO) {
    SetAlphaLoadMode(3);
    SetAlphaSaveMode(1);
    LoadAlphaModes();
    EXPECT_EQ(GetAlphaLoadMode(), 3);
    EXPECT_EQ(GetAlphaSaveMode(), 7);
    SetAlphaLoadMode(4);
    SaveAlphaModes();
    EXPECT_EQ(Narrow(GetConfigString(u"IO", u"AlphaLoadMode", u"")), "4");
    EXPECT_EQ(Narrow(GetConfigString(u"IO", u"AlphaSaveMode", u"")), "7");
    SetAlphaLoadMode(0);
    LoadAlphaModes();
    EXPECT_EQ(GetAlphaLoadMode(), 4);
}

} // namespace
