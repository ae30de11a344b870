// Tolvex scripts handed to the headless first instance apply the Bomber and the Advanced keyer filters to a test
// image: a stack file holding the filter with settings of its own is loaded into the effect-stack panel by
// cv_stackload and applied to the current frame by cv_stackapply. The panel's stack holds the filter under its name,
// and the frame is what the filter renders from the drawing: the Bomber scatters the custom brush along the edges of
// the drawing's transparent corner, the keyer keys out the green disc.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/custom_brush.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/advanced_keyer_filter.h"
#include "effects/filters/bomber_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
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

std::vector<std::string> gBomberKeyerPrinted;

struct cBomberKeyerScripted {
    const char* registered;
    std::function<cFilter*(cFilterStack*)> make;
    // What the filter did to the frame, probed.
    std::function<void(const cRGBABlock& frame)> probe;
};

cColorChannelRange BomberKeyerBand(double a, double b, double c, double d) {
    cColorChannelRange band;
    band.softnessIn = a;
    band.toleranceIn = b;
    band.toleranceOut = c;
    band.softnessOut = d;
    band.active = true;
    return band;
}

const std::vector<cBomberKeyerScripted>& BomberKeyerFilters() {
    static const std::vector<cBomberKeyerScripted> filters = {
        {"Bomber",
         [](cFilterStack* s) {
             auto* f = new cFSFBomber(s);
             f->Tinting()->SetValue(0);
             f->Scale()->SetValue(1);
             f->Spacing()->SetValue(6);
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // Red elements (by the profile not wholly opaque) along the edges of the transparent corner.
             int32_t nearCorner = 0;
             for (int32_t y = 0; y < 40; ++y)
                 for (int32_t x = 0; x < 40; ++x) {
                     const cRGBAPixel p = frame.At(x, y);
                     nearCorner += p.r > 2 * (int32_t(p.g) + p.b) + 40 ? 1 : 0;
                 }
             EXPECT_GT(nearCorner, 20);
         }},
        {"AdvancedKeyer",
         [](cFilterStack* s) {
             // Bands around the disc's green (64, 192, 64).
             auto* f = new cFSFChromaKeyer(s);
             f->Band(cFSFChromaKeyer::kModelRGB, 0)->SetValue(BomberKeyerBand(0.1, 0.2, 0.3, 0.4));
             f->Band(cFSFChromaKeyer::kModelRGB, 1)->SetValue(BomberKeyerBand(0.6, 0.7, 0.8, 0.9));
             f->Band(cFSFChromaKeyer::kModelRGB, 2)->SetValue(BomberKeyerBand(0.1, 0.2, 0.3, 0.4));
             return static_cast<cFilter*>(f);
         },
         [](const cRGBABlock& frame) {
             // The disc keyed out, the colour areas kept.
             EXPECT_EQ(frame.At(160, 100).a, 0);
             EXPECT_EQ(frame.At(250, 150).a, 255);
         }},
    };
    return filters;
}

class BomberKeyerScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds one drawing with colour areas, a green disc and a transparent corner; the custom brush
    // is a small red square.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gBomberKeyerPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gBomberKeyerPrinted.push_back(Narrow(message)); });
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
                mDrawing->At(x, y) = ArgbPixel(argb);
            }
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
        auto* brush = new cRGBABlock(6, 6);
        const uint32_t red = 0xFFFF0000u;
        brush->Fill(&red);
        ASSERT_TRUE(SetCustomBrushFromImage(brush));
    }
    void TearDown() override {
        ReleaseCustomBrush();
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
        gBomberKeyerPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        for (size_t i = 0; i < gBomberKeyerPrinted.size(); ++i) {
            const std::string prefix = std::to_string(i) + "= ";
            const std::string& printed = gBomberKeyerPrinted[i];
            answers.push_back(printed.rfind(prefix, 0) == 0 ? printed.substr(prefix.size()) : "?" + printed);
        }
        return answers;
    }

    std::unique_ptr<cRGBABlock> mDrawing;
};

TEST_F(BomberKeyerScriptTest, EachFilterLoadedByAScriptRendersTheCurrentFrame) {
    for (const cBomberKeyerScripted& entry : BomberKeyerFilters()) {
        SCOPED_TRACE(entry.registered);
        ASSERT_NO_FATAL_FAILURE(ResetDrawing());
        cFilterStack stored(cWString(u"stored"));
        cFilter* filter = entry.make(&stored);
        stored.AddFilter(filter);
        EXPECT_EQ(Narrow(RegisteredFilterName(filter->ClassAUID())), entry.registered);
        const std::string path = mBase + "/" + entry.registered + ".stack";
        {
            const cFilePath file(Wide(path));
            cConfigFile settings(file);
            ASSERT_TRUE(stored.Save(settings, cWString(u"Stack"), file));
            ASSERT_EQ(settings.Save(), 0);
        }
        const std::vector<std::string> answers = RunScript(
            std::string("apply_") + entry.registered, {"cv_stackopen", "cv_stackclear", "cv_stackload \"" + path + "\"",
                                                       "cv_stackapply CurrentLayer CurrentFrame"});
        EXPECT_EQ(answers, (std::vector<std::string>{"", "", "", ""}));

        // The panel holds the filter under its name.
        cFilterStack* stack = cStackGUI::Current()->Stack();
        ASSERT_EQ(stack->FilterCount(), 1);
        EXPECT_EQ(Narrow(*stack->FilterAt(0)->Name()), entry.registered);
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
