#pragma once
// What the filter script tests share: the headless first instance with the effect-stack panel and the script commands
// installed, a current layer holding one drawing (colour ramps, a green disc, a transparent corner, a cyan block), and
// a table walk in which each filter, saved with settings of its own in a stack file, is loaded into the panel by
// cv_stackload and applied to the current frame by cv_stackapply: the panel then holds the filter under the name it
// saves, and the frame is what the filter renders from the drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace nFilterScriptTest {

// One filter of a table: its registered name, the name it saves, how to make it with settings of its own, and what
// the applied frame must further show (may be empty). A filter that draws from the run-time random sequence renders
// another frame each time: its frame is checked by the probe alone, besides differing from the drawing.
struct cScriptedFilter {
    const char* registered;
    const char* saved;
    std::function<nFilterStack::cFilter*(cFilterStack*)> make;
    std::function<void(const cRGBABlock& frame)> probe = nullptr;
    bool drawsAtRandom = false;
};

// The drawing's pixel (0xAARRGGBB): colour ramps, a green disc (64, 192, 64) of radius 40 around (160, 100), a
// transparent 30 x 30 corner at the top left and a cyan block from (291, 171) on.
inline uint32_t DrawingPixel(int32_t x, int32_t y) {
    if (x < 30 && y < 30)
        return 0;
    if (x > 290 && y > 170)
        return 0xFF00FFFFu;
    if ((x - 160) * (x - 160) + (y - 100) * (y - 100) < 40 * 40)
        return 0xFF40C040u;
    return 0xFF000000u | uint32_t(x * 3 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 0x30u;
}

// What the scripts printed, in order (the warning hook is a plain function).
inline std::vector<std::string>& Printed() {
    static std::vector<std::string> printed;
    return printed;
}

class cFilterScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        Printed().clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { Printed().push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame));
        mDrawing = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < clip->mHeight; ++y)
            for (int32_t x = 0; x < clip->mWidth; ++x)
                mDrawing->At(x, y) = ArgbPixel(DrawingArgb(x, y));
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    // The drawing's pixel (0xAARRGGBB); a table of its own may draw another one.
    virtual uint32_t DrawingArgb(int32_t x, int32_t y) const { return DrawingPixel(x, y); }

    void ResetDrawing() {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        ASSERT_EQ(layer->SetImage(*mDrawing, layer->mFirstFrame, nullptr), 1);
        ReloadCurrentImageBuffer();
    }

    static std::unique_ptr<cRGBABlock> CurrentFrame() {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(*image, layer->mFirstFrame), 1);
        return image;
    }

    // Runs the commands as one script printing each answer; the answers in order.
    std::vector<std::string> RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i)
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        Printed().clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        for (size_t i = 0; i < Printed().size(); ++i) {
            const std::string prefix = std::to_string(i) + "= ";
            const std::string& printed = Printed()[i];
            answers.push_back(printed.rfind(prefix, 0) == 0 ? printed.substr(prefix.size()) : "?" + printed);
        }
        return answers;
    }

    // Each filter of the table applied to the drawing by a script, as the file's header says.
    void ApplyEachByScript(const std::vector<cScriptedFilter>& filters) {
        int32_t number = 0;
        for (const cScriptedFilter& entry : filters) {
            SCOPED_TRACE(entry.registered);
            const std::string name = entry.registered + std::to_string(++number);
            ASSERT_NO_FATAL_FAILURE(ResetDrawing());
            // The stack file names the filter by its class, which the registry knows by the name.
            cFilterStack stored(cWString(u"stored"));
            nFilterStack::cFilter* filter = entry.make(&stored);
            stored.AddFilter(filter);
            EXPECT_EQ(Narrow(RegisteredFilterName(filter->ClassAUID())), entry.registered);
            const std::string path = mBase + "/" + name + ".stack";
            {
                const cFilePath file(Wide(path));
                cConfigFile settings(file);
                ASSERT_TRUE(stored.Save(settings, cWString(u"Stack"), file));
                ASSERT_EQ(settings.Save(), 0);
            }
            const std::vector<std::string> answers =
                RunScript("apply_" + name, {"cv_stackopen", "cv_stackclear", "cv_stackload \"" + path + "\"",
                                            "cv_stackapply CurrentLayer CurrentFrame"});
            EXPECT_EQ(answers, (std::vector<std::string>{"", "", "", ""}));

            // The panel holds the filter under its name.
            cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
            ASSERT_EQ(stack->FilterCount(), 1);
            EXPECT_EQ(Narrow(*stack->FilterAt(0)->Name()), entry.saved);
            EXPECT_EQ(stack->FilterAt(0)->ClassAUID(), filter->ClassAUID());

            // The frame is the filter's render of the drawing.
            cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
            cFilterRenderContext context(mDrawing->Width(), mDrawing->Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, false);
            filter->SetTime(0);
            filter->Render(mDrawing.get(), &expected, context);
            ASSERT_FALSE(SamePixels(expected, *mDrawing)) << "the filter changes the drawing";
            const std::unique_ptr<cRGBABlock> frame = CurrentFrame();
            if (!entry.drawsAtRandom) {
                EXPECT_TRUE(SamePixels(*frame, expected));
            }
            EXPECT_FALSE(SamePixels(*frame, *mDrawing));
            if (entry.probe)
                entry.probe(*frame);
        }
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

} // namespace nFilterScriptTest
