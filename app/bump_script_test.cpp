// The script command cv_bump, handed to the headless first instance in a Tolvex script: it embosses the current image
// with the relief of the spare image, lit from the angle with the depth, after smoothing the heights; without a spare
// image it warns (text 25750, "There is no spare image") and leaves the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

std::vector<std::string> gBumpWarnings;

class BumpScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gBumpWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gBumpWarnings.push_back(Narrow(message)); });
        cRGBABlock* image = GetCurrentImage();
        ASSERT_NE(image, nullptr);
        const uint32_t grey = 0xFF808080u;
        image->Fill(&grey);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }
    void RunBump(const std::string& arguments) {
        const std::string script = mBase + "/bump.tlx";
        ASSERT_TRUE(WriteTestFile(script, "cv_bump " + arguments + "\n"));
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    }
};

TEST_F(BumpScriptTest, WithoutASpareImageTheUserIsToldAndTheImageStays) {
    ReplaceSpareImage(nullptr);
    RunBump("0 100 0");
    ASSERT_EQ(gBumpWarnings.size(), 1u);
    // The localised text of the message (the program's text file gives "There is no spare image").
    EXPECT_EQ(gBumpWarnings[0], Narrow(GetLocalizedText(25750)));
    EXPECT_EQ(GetCurrentImage()->At(10, 10), ArgbPixel(0xFF808080u));
}

// The spare image holds a step: columns from 100 on are brighter. Lit from 0 degrees (sa 0, ca 256) with depth d,
// the pixel just left of the step has the slope h(i, j) - h(i, j + 1) = -Δ, so s = 255 - (d x 256 x -Δ >> 8) =
// 255 + d Δ; far from the step nothing changes; the last row and column never change.
TEST_F(BumpScriptTest, TheStepOfTheSpareImageShadesTheColumnBesideIt) {
    const struct {
        const char* name;
        std::string arguments;
        uint8_t beside;
    } cases[] = {
        // Heights (A + R + G + B) >> 2: 255 + 3 x 40 = 375 >> 2 = 93 and 255 + 3 x 80 = 495 >> 2 = 123, Δ = 30.
        // Depth 1: s = 285, 128 x 285 / 255 = 143.
        {"depth 1", "0 1 0", 143},
        // Depth -2: s = 195, 128 x 195 / 255 = 97.
        {"depth -2 darkens", "0 -2 0", 97},
        // Depth 0: s = 255, nothing changes.
        {"depth 0", "0 0 0", 128},
        // Lit from 90 degrees (sa 256, ca 0): the vertical slope is 0 everywhere, so nothing changes.
        {"lit from above", "90 5 0", 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock* image = GetCurrentImage();
        const uint32_t grey = 0xFF808080u;
        image->Fill(&grey);
        auto spare = std::make_unique<cRGBABlock>(image->Width(), image->Height());
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                spare->At(x, y) = ArgbPixel(x < 100 ? 0xFF282828u : 0xFF505050u);
        ReplaceSpareImage(spare.release());
        ASSERT_NO_FATAL_FAILURE(RunBump(c.arguments));
        EXPECT_TRUE(gBumpWarnings.empty());
        image = GetCurrentImage();
        EXPECT_EQ(image->At(99, 50).r, c.beside);
        EXPECT_EQ(image->At(99, 50).b, c.beside);
        EXPECT_EQ(image->At(99, 50).a, 255);
        EXPECT_EQ(image->At(50, 50), ArgbPixel(0xFF808080u));
        EXPECT_EQ(image->At(100, 50), ArgbPixel(0xFF808080u));
        EXPECT_EQ(image->At(99, image->Height() - 1), ArgbPixel(0xFF808080u));
    }
    // Smoothing spreads the step: with a radius of 3 the pixels a little left of it are shaded too.
    cRGBABlock* image = GetCurrentImage();
    const uint32_t grey = 0xFF808080u;
    image->Fill(&grey);
    auto spare = std::make_unique<cRGBABlock>(image->Width(), image->Height());
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            spare->At(x, y) = ArgbPixel(x < 100 ? 0xFF282828u : 0xFF505050u);
    ReplaceSpareImage(spare.release());
    ASSERT_NO_FATAL_FAILURE(RunBump("0 4 3"));
    image = GetCurrentImage();
    EXPECT_GT(image->At(97, 50).r, 128);
    EXPECT_EQ(image->At(80, 50), ArgbPixel(0xFF808080u));
}

} // namespace
