// Tolvex scripts handed to the headless first instance apply the blur and displacement filters (Directional Blur,
// Gaussian Blur, Displacement) to a test image: a stack file holding the filter with settings of its own is loaded
// into the effect-stack panel by cv_stackload and applied to the current frame by cv_stackapply. The panel's stack
// holds the filter under its name, and the frame is what the filter renders from the drawing.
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
#include "effects/filters/directional_blur_filter.h"
#include "effects/filters/displacement_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/gaussian_blur_filter.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using namespace nFilterStack;

std::vector<std::string> gBlurFilterPrinted;

// One filter of the table: its registered name, the name it saves, and how to make it with settings of its own.
struct cBlurScriptedFilter {
    const char* registered;
    const char* saved;
    std::function<cFilter*(cFilterStack*)> make;
};

const std::vector<cBlurScriptedFilter>& BlurScriptedFilters() {
    static const std::vector<cBlurScriptedFilter> filters = {
        {"DirectionalBlur", "DirectionalBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFDirectionalBlur(s);
             f->Length()->SetValue(17);
             f->Angle()->SetValue(35);
             return static_cast<cFilter*>(f);
         }},
        {"GaussianBlur", "GaussianBlur",
         [](cFilterStack* s) {
             auto* f = new cFSFGaussianBlur(s);
             f->RadiusX()->SetValue(6.5);
             f->RadiusY()->SetValue(2);
             f->Border()->SetValue(nImage8::cFastGauss2::kBorderWrap);
             return static_cast<cFilter*>(f);
         }},
        {"Displacement", "Displacement",
         [](cFilterStack* s) {
             auto* f = new cFSFDisplacment(s);
             f->Amount()->SetValue(25);
             f->Centre()->SetValue(cPathPoint2D{120, 90, 0});
             return static_cast<cFilter*>(f);
         }},
        {"Displacement", "Displacement",
         [](cFilterStack* s) {
             auto* f = new cFSFDisplacment(s);
             f->Mode()->SetValue(cFSFDisplacment::kDirectional);
             f->Angle()->SetValue(-60);
             f->Amount()->SetValue(-18);
             f->BlurRadius()->SetValue(0);
             return static_cast<cFilter*>(f);
         }},
    };
    return filters;
}

class BlurFiltersScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds one drawing with colour areas, a green disc and a transparent corner.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gBlurFilterPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gBlurFilterPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame));
        mDrawing = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < clip->mHeight; ++y)
            for (int32_t x = 0; x < clip->mWidth; ++x) {
                uint32_t argb = 0xFF000000u | uint32_t(x * 3 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 0x30u;
                if ((x - 160) * (x - 160) + (y - 100) * (y - 100) < 40 * 40)
                    argb = 0xFF40C040u;
                if (x < 30 && y < 30)
                    argb = 0;
                if (x > 290 && y > 170)
                    argb = 0xFF00FFFFu;
                mDrawing->At(x, y) = ArgbPixel(argb);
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
        gBlurFilterPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        for (size_t i = 0; i < gBlurFilterPrinted.size(); ++i) {
            const std::string prefix = std::to_string(i) + "= ";
            const std::string& printed = gBlurFilterPrinted[i];
            answers.push_back(printed.rfind(prefix, 0) == 0 ? printed.substr(prefix.size()) : "?" + printed);
        }
        return answers;
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

TEST_F(BlurFiltersScriptTest, EachBlurLoadedByAScriptRendersTheCurrentFrame) {
    int32_t number = 0;
    for (const cBlurScriptedFilter& entry : BlurScriptedFilters()) {
        SCOPED_TRACE(entry.registered);
        const std::string name = entry.registered + std::to_string(++number);
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
        // The stack file holds the filter; the file names it by its class, which the registry knows by the name.
        cFilterStack stored(cWString(u"stored"));
        cFilter* filter = entry.make(&stored);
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
        cFilterStack* stack = cStackGUI::Current()->Stack();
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
        EXPECT_TRUE(SamePixels(*frame, expected));
        EXPECT_FALSE(SamePixels(*frame, *mDrawing));
    }
}

} // namespace
