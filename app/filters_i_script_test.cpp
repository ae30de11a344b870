// Tolvex scripts handed to the headless first instance apply filters by the names their stack files give: a Cross
// keyer (with its learned model) keys the current image as the cross keyer engine does with that model, a Dust
// cleaner cleans it and a Background generator paints its gradient behind it, each as the filter itself does with
// the same settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/background_generator_filter.h"
#include "effects/filters/cross_keyer_filter.h"
#include "effects/filters/dust_cleaner_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/stack_file_test_support.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using nFilterStack::cFSFCrossKeyer;

std::vector<std::string> gFiltersScriptPrinted;

class FiltersScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds a red figure on the right of a green screen.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gFiltersScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gFiltersScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        mDrawing = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < mDrawing->Height(); ++y)
            for (int32_t x = 0; x < mDrawing->Width(); ++x) {
                const uint8_t n = uint8_t((x * 7 + y * 3) % 16);
                mDrawing->At(x, y) = x < 150 ? cRGBAPixel{uint8_t(20 + n), uint8_t(200 - n), uint8_t(30 + n), 255}
                                             : cRGBAPixel{uint8_t(40 + n), uint8_t(50 + n), uint8_t(200 - n), 255};
            }
        ASSERT_EQ(layer->SetImage(*mDrawing, layer->mFirstFrame, nullptr), 1);
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    // A stack of one Cross keyer that learned the scene from samples on either side, saved to the path.
    void WriteKeyerStack(const std::string& path) {
        WriteStackFile(path, [&](cFilterStack* stack) {
            auto* keyer = new cFSFCrossKeyer(stack);
            stack->AddFilter(keyer);
            for (int32_t y = 0; y < mDrawing->Height(); ++y)
                for (int32_t x = 0; x < mDrawing->Width(); ++x) {
                    keyer->ForegroundSamples().Row(y)[x] = x >= 200 && x < 260 ? 255 : 0;
                    keyer->BackgroundSamples().Row(y)[x] = x >= 20 && x < 100 ? 255 : 0;
                }
            keyer->Spill()->SetValue(0.75);
            cRGBABlock learnt(mDrawing->Width(), mDrawing->Height());
            cFilterRenderContext context(mDrawing->Width(), mDrawing->Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, false);
            keyer->SetTime(0);
            keyer->Render(mDrawing.get(), &learnt, context);
            ASSERT_TRUE(keyer->Model().Learned());
        });
    }

    // Sets a Dust cleaner to clean the green screen away as paper, with specks up to 40 pixels.
    static void SetUpCleaner(nFilterStack::cFSFDustCleaner& cleaner) {
        cleaner.Mode()->SetValue(nFilterStack::cFSFDustCleaner::kByPaperColour);
        const cRGBAPixel screen = {28, 192, 38, 255};
        cleaner.PaperColour()->SetValue(screen);
        cleaner.Tolerance()->SetValue(0.05);
        cleaner.SpeckSize()->SetValue(40);
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

TEST_F(FiltersScriptTest, AScriptKeysTheCurrentImageWithTheSavedModel) {
    const std::string stackFile = mBase + "/keyer.stack";
    ASSERT_NO_FATAL_FAILURE(WriteKeyerStack(stackFile));
    const std::string script = mBase + "/key.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_stackopen\ncv_stackload \"" + stackFile +
                                          "\"\ncv_stackapply CurrentLayer CurrentFrame\nprint \"applied=\" result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_EQ(gFiltersScriptPrinted, std::vector<std::string>{"applied= "});
    // The panel holds the Cross keyer by its name, with its model.
    cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
    ASSERT_EQ(stack->FilterCount(), 1);
    auto* loaded = dynamic_cast<cFSFCrossKeyer*>(stack->FilterAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded->Name(), cWString(u"CrossKeyer"));
    EXPECT_TRUE(loaded->Model().Learned());

    cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
    nRender8::cCrossKeyer model;
    model.SetModel(loaded->Model().Coefficients(), loaded->Model().BackgroundColour());
    model.SetLearned(true);
    model.Key(mDrawing.get(), &expected, 0, 0.75);
    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    cRGBABlock frame(layer->mWidth, layer->mHeight);
    ASSERT_EQ(layer->GetImage(frame, layer->mFirstFrame), 1);
    EXPECT_TRUE(SamePixels(frame, expected));
    // Probes: the figure stays, the screen goes.
    EXPECT_GT(frame.At(230, 100).a, 128);
    EXPECT_LT(frame.At(50, 100).a, 128);
}

TEST_F(FiltersScriptTest, AScriptCleansTheCurrentImageWithADustCleaner) {
    // A speck of 6 x 6 dark pixels on the screen, and one of 7 x 7 that is too large to go.
    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            if (x < 6 && y < 6)
                mDrawing->At(40 + x, 40 + y) = cRGBAPixel{5, 5, 5, 255};
            mDrawing->At(80 + x, 40 + y) = cRGBAPixel{5, 5, 5, 255};
        }
    ASSERT_EQ(layer->SetImage(*mDrawing, layer->mFirstFrame, nullptr), 1);
    ReloadCurrentImageBuffer();
    const std::string stackFile = mBase + "/cleaner.stack";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, [&](cFilterStack* stack) {
        auto* cleaner = new nFilterStack::cFSFDustCleaner(stack);
        stack->AddFilter(cleaner);
        SetUpCleaner(*cleaner);
    }));
    const std::string script = mBase + "/clean.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_stackopen\ncv_stackload \"" + stackFile +
                                          "\"\ncv_stackapply CurrentLayer CurrentFrame\nprint \"applied=\" result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_EQ(gFiltersScriptPrinted, std::vector<std::string>{"applied= "});
    cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
    ASSERT_EQ(stack->FilterCount(), 1);
    ASSERT_NE(dynamic_cast<nFilterStack::cFSFDustCleaner*>(stack->FilterAt(0)), nullptr);
    EXPECT_EQ(*stack->FilterAt(0)->Name(), cWString(u"DustCleaner"));

    nFilterStack::cFSFDustCleaner reference(nullptr);
    SetUpCleaner(reference);
    cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
    cFilterRenderContext context(mDrawing->Width(), mDrawing->Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, false);
    reference.SetTime(0);
    reference.Render(mDrawing.get(), &expected, context);
    cRGBABlock frame(layer->mWidth, layer->mHeight);
    ASSERT_EQ(layer->GetImage(frame, layer->mFirstFrame), 1);
    EXPECT_TRUE(SamePixels(frame, expected));
    // Probes: the screen became the paper colour, the small speck went with it, the larger one stayed.
    const cRGBAPixel paper = {28, 192, 38, 255};
    EXPECT_EQ(frame.At(10, 100), paper);
    EXPECT_EQ(frame.At(42, 42), paper);
    EXPECT_EQ(frame.At(83, 43), (cRGBAPixel{5, 5, 5, 255}));
}

TEST_F(FiltersScriptTest, AScriptPaintsABackgroundGradientBehindTheDrawing) {
    // The drawing's left half is cut away, so that the gradient shows there.
    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    for (int32_t y = 0; y < mDrawing->Height(); ++y)
        for (int32_t x = 0; x < 160; ++x)
            mDrawing->At(x, y) = cRGBAPixel{0, 0, 0, 0};
    ASSERT_EQ(layer->SetImage(*mDrawing, layer->mFirstFrame, nullptr), 1);
    ReloadCurrentImageBuffer();
    auto setUp = [](nFilterStack::cFSFBackgroundGenerator& generator) {
        generator.Kind()->SetValue(nFilterStack::cFSFBackgroundGenerator::kLeftToRight);
        generator.BlendingMode()->SetValue(kBlendBehind);
    };
    const std::string stackFile = mBase + "/background.stack";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, [&](cFilterStack* stack) {
        auto* generator = new nFilterStack::cFSFBackgroundGenerator(stack);
        stack->AddFilter(generator);
        setUp(*generator);
    }));
    const std::string script = mBase + "/background.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_stackopen\ncv_stackload \"" + stackFile +
                                          "\"\ncv_stackapply CurrentLayer CurrentFrame\nprint \"applied=\" result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_EQ(gFiltersScriptPrinted, std::vector<std::string>{"applied= "});
    cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
    ASSERT_EQ(stack->FilterCount(), 1);
    EXPECT_EQ(*stack->FilterAt(0)->Name(), cWString(u"BackgroundGenerator"));

    nFilterStack::cFSFBackgroundGenerator reference(nullptr);
    setUp(reference);
    cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
    mDrawing->CopyRectTo(0, 0, &expected, 0, 0, expected.Width(), expected.Height());
    cFilterRenderContext context(mDrawing->Width(), mDrawing->Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, false);
    reference.SetTime(0);
    reference.RenderInPlace(&expected, context);
    cRGBABlock frame(layer->mWidth, layer->mHeight);
    ASSERT_EQ(layer->GetImage(frame, layer->mFirstFrame), 1);
    EXPECT_TRUE(SamePixels(frame, expected));
    // Probes: pure red at the left edge, the drawing kept on the right.
    EXPECT_EQ(frame.At(0, 50), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(frame.At(200, 50), mDrawing->At(200, 50));
}

} // namespace
