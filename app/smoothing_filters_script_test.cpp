// Tolvex scripts handed to the headless first instance apply the Anti Aliasing and Cubic Blur filters to a line
// drawing: a stack file holding the filter with settings of its own is loaded into the effect-stack panel by
// cv_stackload and applied to the current frame by cv_stackapply. The panel's stack holds the filter under its name,
// and the frame is what the filter renders from the drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/anti_aliasing_filter.h"
#include "effects/filters/cubic_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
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

using namespace nFilterStack;

std::vector<std::string> gSmoothingScriptPrinted;

struct cSmoothingScriptedFilter {
    const char* name;
    std::function<cFilter*(cFilterStack*)> make;
};

const std::vector<cSmoothingScriptedFilter>& SmoothingScriptedFilters() {
    static const std::vector<cSmoothingScriptedFilter> filters = {
        {"AntiAliasing",
         [](cFilterStack* s) {
             auto* f = new cFSFAntiAliasing(s);
             f->Sensitivity()->SetValue(95.0);
             f->CornerRounding()->SetValue(50.0);
             return static_cast<cFilter*>(f);
         }},
        {"CubicBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFCubicBlur(s);
             f->Mode()->SetValue(cFSFCubicBlur::kDensitySmoothing);
             f->Radius()->SetValue(3);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

class SmoothingFiltersScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds a line drawing: slanted black strokes over transparency.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gSmoothingScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gSmoothingScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame));
        mDrawing = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < clip->mHeight; ++y)
            for (int32_t x = 0; x < clip->mWidth; ++x) {
                const bool stroke = std::abs(2 * x - 5 * y - 10) < 4 || std::abs(x + 3 * y - 400) < 3 ||
                                    std::abs((x - 160) * (x - 160) + (y - 100) * (y - 100) - 3600) < 150;
                mDrawing->At(x, y) = stroke ? cRGBAPixel{0, 0, 0, 255} : cRGBAPixel{0, 0, 0, 0};
            }
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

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
        gSmoothingScriptPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        for (size_t i = 0; i < gSmoothingScriptPrinted.size(); ++i) {
            const std::string prefix = std::to_string(i) + "= ";
            const std::string& printed = gSmoothingScriptPrinted[i];
            answers.push_back(printed.rfind(prefix, 0) == 0 ? printed.substr(prefix.size()) : "?" + printed);
        }
        return answers;
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

TEST_F(SmoothingFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    for (const cSmoothingScriptedFilter& entry : SmoothingScriptedFilters()) {
        SCOPED_TRACE(entry.name);
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
        cFilterStack stored(cWString(u"stored"));
        cFilter* filter = entry.make(&stored);
        stored.AddFilter(filter);
        EXPECT_EQ(Narrow(RegisteredFilterName(filter->ClassAUID())), entry.name);
        const std::string path = mBase + "/" + entry.name + ".stack";
        {
            const cFilePath file(Wide(path));
            cConfigFile settings(file);
            ASSERT_TRUE(stored.Save(settings, cWString(u"Stack"), file));
            ASSERT_EQ(settings.Save(), 0);
        }
        const std::vector<std::string> answers = RunScript(
            std::string("apply_") + entry.name, {"cv_stackopen", "cv_stackclear", "cv_stackload \"" + path + "\"",
                                                 "cv_stackapply CurrentLayer CurrentFrame"});
        EXPECT_EQ(answers, (std::vector<std::string>{"", "", "", ""}));

        cFilterStack* stack = cStackGUI::Current()->Stack();
        ASSERT_EQ(stack->FilterCount(), 1);
        EXPECT_EQ(Narrow(*stack->FilterAt(0)->Name()), entry.name);
        EXPECT_EQ(stack->FilterAt(0)->ClassAUID(), filter->ClassAUID());

        cRGBABlock expected(mDrawing->Width(), mDrawing->Height());
        cFilterRenderContext context(mDrawing->Width(), mDrawing->Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, false);
        filter->SetTime(0);
        filter->Render(mDrawing.get(), &expected, context);
        ASSERT_FALSE(SamePixels(expected, *mDrawing)) << "the filter changes the drawing";
        const std::unique_ptr<cRGBABlock> frame = CurrentFrame();
        EXPECT_TRUE(SamePixels(*frame, expected));
    }
}

} // namespace
