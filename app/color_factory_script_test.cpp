// A Tolvex script handed to the headless first instance runs the colour factory over the current image: the formulas
// recompute every pixel as the colour factory computes them, cv_undo brings the drawing back, and formulas that do
// not compile or would run too long over the image are refused with the reason shown and the image left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/color_factory.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

// In a script, each formula is a single-quoted text holding the double-quoted word the command reads.

// What the script prints and the warnings shown, in order.
std::vector<std::string> gFactoryScriptPrinted;

class ColorFactoryScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds a drawing with every kind of alpha.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gFactoryScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gFactoryScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        mDrawing = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < mDrawing->Height(); ++y)
            for (int32_t x = 0; x < mDrawing->Width(); ++x) {
                const uint8_t a = uint8_t((x * 3 + y) % 256);
                mDrawing->At(x, y) = cRGBAPixel{uint8_t(a * (y % 256) / 255), uint8_t(a / 3), uint8_t(a * ((x * 7) % 256) / 255), a};
            }
        ASSERT_EQ(layer->SetImage(*mDrawing, layer->mFirstFrame, nullptr), 1);
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    static std::unique_ptr<cRGBABlock> StoredFrame() {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(*image, layer->mFirstFrame), 1);
        return image;
    }

    // Runs the commands as one script that prints each command's answer after "<index>=".
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i)
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gFactoryScriptPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

// An empty formula (the row's here, and the start's) is no fault: the console stays free of compile errors.
TEST_F(ColorFactoryScriptTest, FormulasRecomputeTheCurrentImageAndUndoBringsItBack) {
    testing::internal::CaptureStdout();
    RunScript("invert",
              {"cv_colorfactory '\"k = W / 2\"' '\"\"' '\"R = 1 - R; G = X < k ? 1 : G; A = A < 0.5 ? 1 : A\"'",
               "cv_undo", "cv_colorfactory '\"\"' '\" \"' '\"R = 1 - R\"'", "cv_undo",
               "cv_colorfactory '\"k = W / 2\"' '\"\"' '\"R = 1 - R; G = X < k ? 1 : G; A = A < 0.5 ? 1 : A\"'"});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_EQ(gFactoryScriptPrinted, (std::vector<std::string>{"0= ", "1= 1", "2= ", "3= 1", "4= "}));
    cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
    ASSERT_EQ(RunColorFactory(*mDrawing, expected, cWString(u"k = W / 2"), cWString(),
                              cWString(u"R = 1 - R; G = X < k ? 1 : G; A = A < 0.5 ? 1 : A"))
                  .result,
              eColorFactoryResult::kDone);
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), expected));
    EXPECT_TRUE(SamePixels(*StoredFrame(), expected));
    // Probes: an opaque pixel on the left half has full green and inverted red.
    const cRGBAPixel drawn = mDrawing->At(5, 2); // alpha 17: raised to opaque by the formula
    EXPECT_EQ(drawn.a, 17);
    EXPECT_EQ(GetCurrentImage()->At(5, 2).a, 255);
    EXPECT_EQ(GetCurrentImage()->At(5, 2).g, 255);

    ASSERT_NO_FATAL_FAILURE(RunScript("undo", {"cv_undo"}));
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), *mDrawing));
    EXPECT_TRUE(SamePixels(*StoredFrame(), *mDrawing));
}

TEST_F(ColorFactoryScriptTest, FormulasThatDoNotCompileOrRunTooLongAreRefusedWithTheReason) {
    // 240 statements of 4 instructions per pixel stay within what one run may do over 320 x 200 pixels, not over an
    // image 100 times larger.
    std::string longPixel;
    for (int32_t i = 0; i < 240; ++i)
        longPixel += "q=-1;";
    ASSERT_EQ(CheckColorFactory(320, 200, cWString(), cWString(), Wide(longPixel)).result, eColorFactoryResult::kDone);
    ASSERT_EQ(CheckColorFactory(3200, 2000, cWString(), cWString(), Wide(longPixel)).result,
              eColorFactoryResult::kTooMuchWork);
    ASSERT_NO_FATAL_FAILURE(RunScript("refused", {
                                                     "cv_colorfactory '\"\"' '\"\"' '\"R = (G\"'",
                                                     "cv_colorfactory '\"k = 1 k\"' '\"\"' '\"R = 1\"'",
                                                 }));
    const std::vector<std::string> expected = {
        "The colour factory refused its pixel formula: EXPECTED ')', FOUND ';'",
        "0= ERROR -1",
        "The colour factory refused its start formula: EXPECTED ';', FOUND 'k' SYNTAX ERROR",
        "1= ERROR -1",
    };
    EXPECT_EQ(gFactoryScriptPrinted, expected);
    EXPECT_TRUE(SamePixels(*StoredFrame(), *mDrawing));
}

} // namespace
