/*
 * Exercises the shared background effect: its power and opacity, the pixels its kinds produce,
 * their undo and the stored settings. A test picks a kind through mType and a power through
 * SetBackgroundEffectPower, then passes an image and a save image of the same size to
 * BeginBackgroundEffect or ApplyBackgroundEffectToImage, and RunBackgroundEffect completes the
 * job. The save image then holds the old pixels, from which RestoreBackgroundEffect undoes the
 * change. Because the effect object is shared between tests, the fixture drops it before and after
 * each one. A second fixture adds a temporary configuration for loading and saving.
 */
#include "gui/background_effect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/color_scheme.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace {

class BackgroundEffectTest : public ::testing::Test {
protected:
    // Freeing first makes the next GetBackgroundEffect start from the defaults, whatever kind and
    // power an earlier test left behind.
    void SetUp() override { FreeBackgroundEffect(); }
    void TearDown() override { FreeBackgroundEffect(); }
};

// A 37 x 23 image of varied, valid premultiplied pixels, so every kind has something to change.
cRGBABlock* Pattern() {
    // The caller owns the image and must delete it. Two calls give identical pictures, so a second
    // one serves as the untouched reference.
    auto* image = new cRGBABlock(37, 23);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            // Alpha lies in 128 to 255, and the remainder by a + 1 keeps each channel at or below
            // it, as premultiplied pixels require. At x 20, y 10 alpha is 128 + 170 % 128 = 170
            // and blue is 220 % 171 = 49.
            const uint8_t a = uint8_t(128 + (x * 7 + y * 3) % 128);
            image->Pixels()[y * image->Width() + x] = {uint8_t((x * 11) % (a + 1)), uint8_t((y * 13) % (a + 1)),
                                                       uint8_t((x * y) % (a + 1)), a};
        }
    return image;
}

bool SamePixels(const cRGBABlock& a, const cRGBABlock& b) {
    // The sizes must match before the loop, because one index walks both pixel arrays.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int64_t i = 0; i < int64_t(a.Width()) * a.Height(); ++i)
        if (!(a.Pixels()[i] == b.Pixels()[i]))
            return false;
    return true;
}

TEST_F(BackgroundEffectTest, StartsWithTheBlackTintAtHalfPower) {
    const cBackgroundEffect* effect = GetBackgroundEffect();
    EXPECT_EQ(effect, GetBackgroundEffect());
    EXPECT_EQ(effect->mType, cBackgroundEffect::kTintBlack);
    EXPECT_EQ(effect->mPower, 0.5);
    EXPECT_EQ(effect->mAlpha, 127);
}

TEST_F(BackgroundEffectTest, PowerIsClampedAndGivesTheTintOpacity) {
    // The expected opacity is the clamped power times 255 with the fraction dropped: 0.25 gives
    // 63.75 and so 63, and 0.5 gives 127.5 and so 127.
    const struct {
        double power;
        double stored;
        int32_t alpha;
    } cases[] = {{1.0, 1.0, 255}, {0.5, 0.5, 127}, {0.0, 0.0, 0}, {3.0, 1.0, 255}, {-1.0, 0.0, 0}, {0.25, 0.25, 63}};
    cBackgroundEffect* effect = GetBackgroundEffect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        SetBackgroundEffectPower(effect, c.power);
        EXPECT_EQ(effect->mPower, c.stored);
        EXPECT_EQ(effect->mAlpha, c.alpha);
    }
}

// Every kind, over the whole image and over a part that reaches past its edge, changes only the region while it is
// applied and leaves the image bit-identical after the restore.
TEST_F(BackgroundEffectTest, EveryKindIsUndoneBitExactly) {
    struct cRegion {
        int32_t x, y, w, h;
    };
    // The second region spans columns 5 to 54 and rows 4 to 12, so it runs past the last column,
    // 36, and has to be cut there.
    const cRegion regions[] = {{0, 0, 37, 23}, {5, 4, 50, 9}};
    cBackgroundEffect* effect = GetBackgroundEffect();
    SetBackgroundEffectPower(effect, 0.6);
    for (int32_t type = 9; type <= 17; ++type) {
        for (const cRegion& r : regions) {
            SCOPED_TRACE(testing::Message() << "type " << type << " region x " << r.x);
            effect->mType = type;
            cRGBABlock* image = Pattern();
            cRGBABlock* original = Pattern();
            cRGBABlock save(37, 23);
            BeginBackgroundEffect(effect, image, &save, r.x, r.y, r.w, r.h);
            RunBackgroundEffect(effect);
            // The effect must let go of both images once it has run, since the test goes on to
            // delete them itself.
            EXPECT_EQ(effect->mImage, nullptr);
            EXPECT_EQ(effect->mSave, nullptr);
            // Types outside this range must leave the picture unchanged even before the restore,
            // so the test expects equality for them and a difference for the rest.
            const bool changes = type >= cBackgroundEffect::kTintScheme && type < cBackgroundEffect::kNone;
            EXPECT_EQ(!SamePixels(*image, *original), changes);
            // Outside the region nothing moves.
            for (int32_t y = 0; y < 23; ++y) {
                for (int32_t x = 0; x < 37; ++x) {
                    // No test for the right edge is needed: both regions reach at least to the
                    // last column, so a pixel can lie outside only to the left, above or below.
                    if (x < r.x || y < r.y || y >= r.y + r.h) {
                        ASSERT_EQ(image->Pixels()[y * 37 + x], original->Pixels()[y * 37 + x]) << x << "," << y;
                    }
                }
            }
            RestoreBackgroundEffect(effect, &save, image);
            EXPECT_TRUE(SamePixels(*image, *original));
            delete image;
            delete original;
        }
    }
}

TEST_F(BackgroundEffectTest, TintsComposeTheirColourAtThePowersOpacity) {
    const uint32_t white = 0xffffffff;
    const uint32_t black = 0xff000000;
    struct cCase {
        int32_t type;
        double power;
        uint32_t paper;
        cRGBAPixel expected;
    };
    // The half-power results rest on 255 x 127 / 256 = 126.5 with the fraction dropped: white over
    // black gains 126, while black over white loses 126 and ends at 129. At full power the loss is
    // 254, which leaves 1.
    const cCase cases[] = {
        {cBackgroundEffect::kTintBlack, 1.0, white, {1, 1, 1, 255}},       // alpha 255 of 256 leaves a trace
        {cBackgroundEffect::kTintBlack, 0.0, white, {255, 255, 255, 255}}, // no visible tint
        {cBackgroundEffect::kTintWhite, 0.5, black, {126, 126, 126, 255}},
        {cBackgroundEffect::kTintBlack, 0.5, white, {129, 129, 129, 255}},
    };
    cBackgroundEffect* effect = GetBackgroundEffect();
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.power);
        effect->mType = c.type;
        // The power goes through the setter and not straight into mPower, because the setter also
        // derives mAlpha, the opacity of the tint.
        SetBackgroundEffectPower(effect, c.power);
        cRGBABlock image(8, 3);
        cRGBABlock save(8, 3);
        image.Fill(&c.paper);
        ApplyBackgroundEffectToImage(effect, &image, &save);
        RunBackgroundEffect(effect);
        EXPECT_EQ(image.Pixels()[1 * 8 + 5], c.expected);
        // The save image must hold the paper colour from before the tint, or a restore would bring
        // back tinted pixels.
        EXPECT_EQ(save.Pixels()[1 * 8 + 5], ArgbPixel(c.paper));
    }
    // The tint row is kept and widened for a wider image.
    ASSERT_NE(effect->mRow, nullptr);
    // The images above were 8 pixels wide, so a row kept at that width would be too short for
    // these 20 columns. The width is checked before the run that needs it.
    cRGBABlock wide(20, 2);
    cRGBABlock save(20, 2);
    ApplyBackgroundEffectToImage(effect, &wide, &save);
    EXPECT_GE(effect->mRow->Width(), 20);
    RunBackgroundEffect(effect);
}

TEST_F(BackgroundEffectTest, BlankShowsTheBackgroundColourAndMosaicAveragesCells) {
    cBackgroundEffect* effect = GetBackgroundEffect();
    effect->mType = cBackgroundEffect::kBlank;
    cRGBABlock* image = Pattern();
    cRGBABlock save(37, 23);
    ApplyBackgroundEffectToImage(effect, image, &save);
    RunBackgroundEffect(effect);
    // The power is still the default 0.5 here, so this also shows that blank covers the picture
    // fully instead of mixing with it.
    for (int64_t i = 0; i < 37 * 23; ++i)
        ASSERT_EQ(image->Pixels()[i], ArgbPixel(GetSchemeColor(10)));
    delete image;

    // Cells of 0.1 x 20 = 2 pixels: each 2 x 2 block takes the mean of its four pixels.
    effect->mType = cBackgroundEffect::kMosaic;
    SetBackgroundEffectPower(effect, 0.1);
    cRGBABlock cells(4, 2);
    const cRGBAPixel pixels[] = {{0, 0, 0, 255}, {40, 0, 0, 255}, {80, 0, 0, 255}, {120, 0, 0, 255},
                                 {4, 0, 0, 255}, {8, 0, 0, 255},  {12, 0, 0, 255}, {16, 0, 0, 255}};
    std::copy(std::begin(pixels), std::end(pixels), cells.Pixels());
    cRGBABlock cellSave(4, 2);
    ApplyBackgroundEffectToImage(effect, &cells, &cellSave);
    RunBackgroundEffect(effect);
    // The left cell averages 0, 40, 4 and 8 to 52 / 4 = 13, and the right one 80, 120, 12 and 16
    // to 228 / 4 = 57. Index 7 is the bottom right pixel, which shows that the mean reaches the
    // whole cell.
    EXPECT_EQ(cells.Pixels()[0], (cRGBAPixel{13, 0, 0, 255}));
    EXPECT_EQ(cells.Pixels()[7], (cRGBAPixel{57, 0, 0, 255}));
}

// The blur kind blurs once with radius power x 20: the same pixels as one fast Gaussian blur of the picture (the blur
// runs when it is made; running it again would blur twice).
TEST_F(BackgroundEffectTest, BlurIsOneGaussianOfRadiusPowerTimesTwenty) {
    cBackgroundEffect* effect = GetBackgroundEffect();
    effect->mType = cBackgroundEffect::kBlur;
    // 0.15 x 20 = 3, the radius given to the reference blur on both axes.
    SetBackgroundEffectPower(effect, 0.15);
    cRGBABlock* image = Pattern();
    cRGBABlock* expected = Pattern();
    { nImage8::cFastGauss2 once(expected, 3.0, 3.0, nImage8::cFastGauss2::kBorderExtend, false); }
    cRGBABlock save(37, 23);
    ApplyBackgroundEffectToImage(effect, image, &save);
    RunBackgroundEffect(effect);
    EXPECT_TRUE(SamePixels(*image, *expected));
    delete image;
    delete expected;
}

TEST_F(BackgroundEffectTest, MismatchedOrMissingSaveImageLeavesTheImageAlone) {
    cBackgroundEffect* effect = GetBackgroundEffect();
    // Blank would overwrite the whole picture, so a job that was wrongly accepted would show up in
    // the comparison.
    effect->mType = cBackgroundEffect::kBlank;
    cRGBABlock* image = Pattern();
    cRGBABlock* original = Pattern();
    cRGBABlock small(5, 5);
    BeginBackgroundEffect(effect, image, &small, 0, 0, 37, 23);
    // Running after a refused begin must do nothing. Both refusals work on the same image, so one
    // comparison at the end covers them.
    RunBackgroundEffect(effect);
    BeginBackgroundEffect(effect, image, nullptr, 0, 0, 37, 23);
    RunBackgroundEffect(effect);
    EXPECT_TRUE(SamePixels(*image, *original));
    delete image;
    delete original;
}

TEST_F(BackgroundEffectTest, NamesFollowTheKindsAndUnknownKindsUseTheBlackTint) {
    cBackgroundEffect* effect = GetBackgroundEffect();
    EXPECT_EQ(GetBackgroundEffectName(effect, 99), GetBackgroundEffectName(effect, cBackgroundEffect::kTintBlack));
    EXPECT_EQ(GetBackgroundEffectName(effect, 9), GetBackgroundEffectName(effect, cBackgroundEffect::kTintBlack));
}

// Settings in section "RequestFX" of a fake installation's configuration set.
class BackgroundEffectSettingsTest : public BackgroundEffectTest {
protected:
    void SetUp() override {
        BackgroundEffectTest::SetUp();
        // The template configuration and the root folder have to exist before Initialise. The
        // check after it matters because Config() dereferences the pointer; a fatal failure here
        // keeps the test body from running.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    void TearDown() override {
        BackgroundEffectTest::TearDown();
        cConfigManager::Destroy();
    }
    cConfigFile& Config() { return *cConfigManager::Get()->ConfigFile(); }

    // mFolder must stay declared before mBase, because members are initialised in declaration
    // order and mBase reads its path.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

TEST_F(BackgroundEffectSettingsTest, LoadClampsThePowerAndKeepsDefaultsForMissingKeys) {
    const cWString section(u"RequestFX");
    const struct {
        const char16_t* type;
        const char16_t* power;
        int32_t expectedType;
        double expectedPower;
        int32_t expectedAlpha;
    } cases[] = {
        {u"14", u"3", 14, 1.0, 255},
        {u"10", u"-1", 10, 0.0, 0},
        {u"13", u"0.25", 13, 0.25, 63},
        {nullptr, nullptr, 13, 0.25, 63}, // keys gone: the current values stay
    };
    cBackgroundEffect* effect = GetBackgroundEffect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedType);
        // Removing the section first keeps the keys of the previous case from leaking into this
        // one. The last case depends on the order of the table: it expects the values loaded by
        // the case before it.
        Config().RemoveSection(section);
        if (c.type != nullptr) {
            Config().SetString(section, cWString(u"type"), c.type);
            Config().SetString(section, cWString(u"power"), c.power);
        }
        LoadBackgroundEffectSettings();
        EXPECT_EQ(effect->mType, c.expectedType);
        EXPECT_EQ(effect->mPower, c.expectedPower);
        EXPECT_EQ(effect->mAlpha, c.expectedAlpha);
    }

    effect->mType = 15;
    SetBackgroundEffectPower(effect, 0.75);
    // Saving writes the type as a plain integer and the power with six decimals, which is the text
    // the checks below compare.
    SaveBackgroundEffectSettings();
    EXPECT_EQ(Config().GetString(section, cWString(u"type"), u""), cWString(u"15"));
    EXPECT_EQ(Config().GetString(section, cWString(u"power"), u""), cWString(u"0.750000"));
}

} // namespace
