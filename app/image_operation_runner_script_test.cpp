// A Tolvex script handed to the headless first instance applies the effect-stack panel's stack to every frame of an
// animation layer through the image operation runner: one cv_undo takes every frame back, and Escape held while the
// gauge runs stops the apply after the image in work, which keeps its change and is taken back by one cv_undo too.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/progress.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "platform/display_headless.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using nFilterStack::cStackGUI;

class ImageOperationScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer an animation layer of four frames: frames 0 to 2 patterned images of their own, frame 3 a
    // held frame of frame 2. The panel's stack holds one Blender filter, which shuffles the pixels of each image.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        // The program's gauge: it stops when Escape is held on the focused main window.
        nBase::nUserInteraction::SetProgressBarFactory(CreateProgressGauge);
        cMultiProject* clip = GetCurrentProject();
        mLayer = clip->mCurrentLayer;
        ASSERT_NE(mLayer, nullptr);
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
        ASSERT_TRUE(mLayer->InsertEmptyFrame(mLayer->mFirstFrame));
        ASSERT_TRUE(mLayer->InsertEmptyFrame(mLayer->mFirstFrame));
        ASSERT_EQ(mLayer->mLastFrame - mLayer->mFirstFrame, 2);
        for (int32_t f = 0; f < 3; ++f) {
            cRGBABlock image(clip->mWidth, clip->mHeight);
            for (int32_t y = 0; y < image.Height(); ++y)
                for (int32_t x = 0; x < image.Width(); ++x)
                    image.At(x, y) = ArgbPixel(0xFF000000u | uint32_t((x * 7 + y * 13 + f * 31) & 0xFFFFFF));
            ASSERT_EQ(mLayer->SetImage(image, mLayer->mFirstFrame + f, nullptr), 1);
        }
        ASSERT_TRUE(mLayer->AddExposures(mLayer->mFirstFrame + 2, 1));
        ASSERT_TRUE(mLayer->IsExposure(mLayer->mFirstFrame + 3));
        SetCurrentLayerAndFrame(mLayer, mLayer->mFirstFrame);
        ReloadCurrentImageBuffer();
        for (int32_t f = 0; f < 4; ++f)
            mDrawn[f] = Frame(f);

        cFilterStack* stack = cStackGUI::Current()->Stack();
        auto* filter = new nFilterStack::cFSFBlender(stack);
        filter->Seed()->SetValue(77);
        stack->AddFilter(filter);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    std::unique_ptr<cRGBABlock> Frame(int32_t f) const {
        auto image = std::make_unique<cRGBABlock>(mLayer->mWidth, mLayer->mHeight);
        EXPECT_EQ(mLayer->GetImage(*image, mLayer->mFirstFrame + f), 1);
        return image;
    }
    // Which frames differ from the drawing, as a text of 0 and 1.
    std::string Changed() const {
        std::string text;
        for (int32_t f = 0; f < 4; ++f)
            text += SamePixels(*Frame(f), *mDrawn[f]) ? '0' : '1';
        return text;
    }
    int32_t RunScript(const std::string& name, const std::string& text) {
        const std::string script = mBase + "/" + name + ".tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        return HandOverScript(script);
    }

    cLayer* mLayer = nullptr;
    std::unique_ptr<cRGBABlock> mDrawn[4];
};

TEST_F(ImageOperationScriptTest, AnApplyOverEveryFrameIsTakenBackByOneUndo) {
    // The panel applies as the layer plays: a layer without automatic instance breaks has each image rendered once.
    mLayer->mAutoBreakInstance = 0;
    EXPECT_EQ(RunScript("apply", "cv_stackopen\ncv_stackapply CurrentLayer AllFrames\n"), nPlatform::kAnswerData);
    // Every image changed once; the held frame still holds frame 2's image.
    EXPECT_EQ(Changed(), "1111");
    EXPECT_TRUE(mLayer->IsExposure(mLayer->mFirstFrame + 3));
    EXPECT_TRUE(SamePixels(*Frame(3), *Frame(2)));
    EXPECT_EQ(GetCurrentProject()->mCurrentFrame, mLayer->mFirstFrame);

    EXPECT_EQ(RunScript("undo", "cv_undo\n"), nPlatform::kAnswerData);
    EXPECT_EQ(Changed(), "0000");
    EXPECT_TRUE(mLayer->IsExposure(mLayer->mFirstFrame + 3));
}

// A layer that breaks instances by itself (a new clip's first layer does) has every frame rendered on its own: the
// held frame gets an image of its own, and one undo brings the held frame back.
TEST_F(ImageOperationScriptTest, AnApplyOnALayerThatBreaksInstancesRendersTheHeldFrameOnItsOwn) {
    mLayer->mAutoBreakInstance = 1;
    EXPECT_EQ(RunScript("apply", "cv_stackopen\ncv_stackapply CurrentLayer AllFrames\n"), nPlatform::kAnswerData);
    EXPECT_EQ(Changed(), "1111");
    EXPECT_FALSE(mLayer->IsExposure(mLayer->mFirstFrame + 3));
    EXPECT_EQ(RunScript("undo", "cv_undo\n"), nPlatform::kAnswerData);
    EXPECT_EQ(Changed(), "0000");
    EXPECT_TRUE(mLayer->IsExposure(mLayer->mFirstFrame + 3));
}

TEST_F(ImageOperationScriptTest, EscapeStopsTheApplyAndKeepsTheImagesDone) {
    mDisplay->SetFocus(true);
    mDisplay->PushKey(nPlatform::kKeyEscape, true);
    EXPECT_EQ(RunScript("apply", "cv_stackopen\ncv_stackapply CurrentLayer AllFrames\n"), nPlatform::kAnswerData);
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    // The gauge stopped after the first image: it keeps its change, the others are as drawn.
    EXPECT_EQ(Changed(), "1000");
    EXPECT_EQ(GetCurrentProject()->mCurrentFrame, mLayer->mFirstFrame);

    EXPECT_EQ(RunScript("undo", "cv_undo\n"), nPlatform::kAnswerData);
    EXPECT_EQ(Changed(), "0000");
}

// The image library's scan cleaner, run by its action (the Image menu's entry), goes through the runner as its
// image-operation driver: the current image is cleaned as one undo step.
TEST_F(ImageOperationScriptTest, TheScanCleanerRunsThroughTheRunner) {
    BuildActionTable();
    RunActionList("FastScanCleaner");
    FreeActionTable();
    EXPECT_EQ(Changed(), "1000");
    const std::unique_ptr<cRGBABlock> cleaned = Frame(0);
    EXPECT_EQ(cleaned->At(5, 5).r, 0);
    EXPECT_EQ(cleaned->At(5, 5).g, 0);
    EXPECT_EQ(cleaned->At(5, 5).b, 0);
    EXPECT_EQ(RunScript("undo", "cv_undo\n"), nPlatform::kAnswerData);
    EXPECT_EQ(Changed(), "0000");
}

} // namespace
