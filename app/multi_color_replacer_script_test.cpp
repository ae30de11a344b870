// A Tolvex script handed to the headless first instance loads a stack holding a Multi Color Replacer by its name and
// applies it to the current frame: the colours of its list learned from a before and an after picture are repainted
// exactly (each pixel keeping its alpha), every other colour stays.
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
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/stack_file_test_support.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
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

using nFilterStack::cFSFMultiColorReplacer;

std::vector<std::string> gReplacerScriptPrinted;

constexpr cRGBAPixel kScriptRed = {30, 30, 220, 255};
constexpr cRGBAPixel kScriptGreen = {40, 200, 20, 255};
constexpr cRGBAPixel kScriptBlue = {210, 60, 10, 255};
constexpr cRGBAPixel kScriptYellow = {10, 230, 240, 255};
constexpr cRGBAPixel kScriptGrey = {128, 128, 128, 255};

class MultiColorReplacerScriptTest : public cHeadlessScriptTest {
protected:
    // Bands of red, green and grey, with a half-transparent red square in the grey band.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gReplacerScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gReplacerScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        mDrawing = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < mDrawing->Height(); ++y)
            for (int32_t x = 0; x < mDrawing->Width(); ++x)
                mDrawing->At(x, y) = x < 100 ? kScriptRed : x < 200 ? kScriptGreen : kScriptGrey;
        for (int32_t y = 10; y < 30; ++y)
            for (int32_t x = 210; x < 230; ++x)
                mDrawing->At(x, y) = cRGBAPixel{15, 15, 110, 128}; // red 220, 30, 30 at half alpha, stored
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

    std::unique_ptr<cRGBABlock> mDrawing;
};

TEST_F(MultiColorReplacerScriptTest, AScriptRepaintsTheLearnedColoursOfTheCurrentFrame) {
    // Learned from two small pictures: red became blue, green became yellow, grey stayed grey.
    const std::string stackFile = mBase + "/replacer.stack";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, [&](cFilterStack* stack) {
        auto* replacer = new cFSFMultiColorReplacer(stack);
        stack->AddFilter(replacer);
        cRGBABlock before(3, 1);
        cRGBABlock after(3, 1);
        before.At(0, 0) = kScriptRed;
        after.At(0, 0) = kScriptBlue;
        before.At(1, 0) = kScriptGreen;
        after.At(1, 0) = kScriptYellow;
        before.At(2, 0) = kScriptGrey;
        after.At(2, 0) = kScriptGrey;
        replacer->SetSlotImage(cFSFMultiColorReplacer::kSlotBefore, &before, cFilePath());
        replacer->SetSlotImage(cFSFMultiColorReplacer::kSlotAfter, &after, cFilePath());
        replacer->ApplyLearnedPairs();
        ASSERT_EQ(replacer->Replacers()->Value().Count(), 3);
    }));
    const std::string script = mBase + "/replace.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_stackopen\ncv_stackload \"" + stackFile +
                                          "\"\ncv_stackapply CurrentLayer CurrentFrame\nprint \"applied=\" result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_EQ(gReplacerScriptPrinted, std::vector<std::string>{"applied= "});
    cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
    ASSERT_EQ(stack->FilterCount(), 1);
    EXPECT_EQ(*stack->FilterAt(0)->Name(), cWString(u"MultiColorReplacer"));
    ASSERT_NE(dynamic_cast<cFSFMultiColorReplacer*>(stack->FilterAt(0)), nullptr);

    cLayer* layer = GetCurrentProject()->mCurrentLayer;
    cRGBABlock frame(layer->mWidth, layer->mHeight);
    ASSERT_EQ(layer->GetImage(frame, layer->mFirstFrame), 1);
    EXPECT_EQ(frame.At(10, 100), kScriptBlue);
    EXPECT_EQ(frame.At(150, 100), kScriptYellow);
    EXPECT_EQ(frame.At(250, 100), kScriptGrey);
    // The half-transparent red reads back as 219, 29, 29, which the list does not hold: it stays.
    EXPECT_EQ(frame.At(220, 20), (cRGBAPixel{15, 15, 110, 128}));
}

} // namespace
