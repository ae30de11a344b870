// Tolvex scripts handed to the headless first instance apply the Deinterlace, Easy chroma keyer, Easy luma keyer,
// Erode, Expand and Fade filters to a test image: a stack file holding the filter with settings of its own is loaded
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
#include "effects/filters/deinterlace_filter.h"
#include "effects/filters/easy_keyer_filters.h"
#include "effects/filters/erode_filter.h"
#include "effects/filters/expand_filter.h"
#include "effects/filters/fade_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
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

std::vector<std::string> gKeyerFilterPrinted;

// One filter of the table: its registered name, the name it saves, and how to make it with settings of its own.
struct cKeyerScriptedFilter {
    const char* registered;
    const char* saved;
    std::function<cFilter*(cFilterStack*)> make;
    // What the filter visibly does to the drawing (a green disc of radius 40 at (160, 100), a transparent square
    // 30 pixels wide in the top left corner, colour elsewhere).
    std::function<void(const cRGBABlock& frame)> probe;
};

const std::vector<cKeyerScriptedFilter>& KeyerScriptedFilters() {
    static const std::vector<cKeyerScriptedFilter> filters = {
        {"Deinterlace", "Deinterlace",
         [](cFilterStack* s) {
             auto* f = new cFSFDeinterlace(s);
             f->Mode()->SetValue(cFSFDeinterlace::kKeepOddDuplicate);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(100, 0).g, uint8_t(5)) << "row 0 is the drawing's row 1";
             EXPECT_EQ(frame.At(100, 8).g, uint8_t(35)) << "row 8 is the drawing's row 7";
         }},
        // The green of the disc: hue a third of the turn, saturation one half.
        {"EasyChromaKeyer", "EasyChromaKeyer",
         [](cFilterStack* s) {
             auto* f = new cFSFEasyChromaKeyer(s);
             f->Hue()->SetValue(cColorChannelRange{0.23, 0.32, 0.35, 0.43, true});
             f->Spill()->SetValue(true);
             f->SpillHue()->SetValue(cColorChannelRange{0.4, 0.5, 0.5, 0.6, true});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_LT(frame.At(160, 100).a, 10) << "the green disc is keyed out";
             EXPECT_EQ(frame.At(40, 150).a, 255) << "other colours stay";
             const cRGBAPixel cyan = frame.At(300, 190);
             EXPECT_EQ(cyan.a, 255);
             EXPECT_EQ(cyan.g, cyan.b) << "the cyan corner loses its colour to the spill removal";
             EXPECT_EQ(cyan.r, cyan.g);
         }},
        {"EasyChromaKeyer", "EasyChromaKeyer",
         [](cFilterStack* s) {
             auto* f = new cFSFEasyLumaKeyer(s);
             f->Brightness()->SetValue(cColorChannelRange{0.1, 0.2, 0.4, 0.5, true});
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(300, 190).a, 255) << "the bright cyan corner stays";
             EXPECT_LT(frame.At(20, 60).a, 255) << "dark parts of the colour ramp go";
         }},
        {"Erode", "Erode",
         [](cFilterStack* s) {
             auto* f = new cFSFErode(s);
             f->RadiusX()->SetValue(6.0);
             f->RadiusY()->SetValue(3.0);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_EQ(frame.At(33, 10).a, 0) << "transparency spreads 6 pixels across";
             EXPECT_EQ(frame.At(10, 31).a, 0) << "and 3 down";
             EXPECT_EQ(frame.At(10, 36).a, 255);
             EXPECT_EQ(frame.At(200, 150).a, 255);
         }},
        {"Expand", "Expand",
         [](cFilterStack* s) {
             auto* f = new cFSFExpand(s);
             f->Radius()->SetValue(9.0);
             f->Average()->SetValue(false);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             EXPECT_GE(frame.At(25, 10).a, 250) << "the picture grows into the transparent corner";
             EXPECT_EQ(frame.At(5, 5).a, 0) << "beyond the radius it stays transparent";
         }},
        {"Fade", "Fade",
         [](cFilterStack* s) {
             auto* f = new cFSFFade(s);
             f->Amount()->SetValue(40.0);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // Factor trunc(0.6 x 256) = 153 of 256.
             EXPECT_EQ(frame.At(160, 100).a, uint8_t(255 * 153 / 256));
             EXPECT_EQ(frame.At(160, 100).g, uint8_t(0xC0 * 153 / 256));
         }},
    };
    return filters;
}

class KeyerFiltersScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds one drawing with colour areas, a green disc and a transparent corner.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gKeyerFilterPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gKeyerFilterPrinted.push_back(Narrow(message)); });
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
        gKeyerFilterPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        for (size_t i = 0; i < gKeyerFilterPrinted.size(); ++i) {
            const std::string prefix = std::to_string(i) + "= ";
            const std::string& printed = gKeyerFilterPrinted[i];
            answers.push_back(printed.rfind(prefix, 0) == 0 ? printed.substr(prefix.size()) : "?" + printed);
        }
        return answers;
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

TEST_F(KeyerFiltersScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    int32_t index = 0;
    for (const cKeyerScriptedFilter& entry : KeyerScriptedFilters()) {
        SCOPED_TRACE(entry.registered);
        // The two keyers share their name: each file is numbered.
        const std::string label = std::to_string(++index) + "_" + entry.registered;
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
        // The stack file holds the filter; the file names it by its class, which the registry knows by the name.
        cFilterStack stored(cWString(u"stored"));
        cFilter* filter = entry.make(&stored);
        stored.AddFilter(filter);
        EXPECT_EQ(Narrow(RegisteredFilterName(filter->ClassAUID())), entry.registered);
        const std::string path = mBase + "/" + label + ".stack";
        {
            const cFilePath file(Wide(path));
            cConfigFile settings(file);
            ASSERT_TRUE(stored.Save(settings, cWString(u"Stack"), file));
            ASSERT_EQ(settings.Save(), 0);
        }
        const std::vector<std::string> answers =
            RunScript("apply_" + label, {"cv_stackopen", "cv_stackclear", "cv_stackload \"" + path + "\"",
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
        entry.probe(*frame);
    }
}

} // namespace
