// Tolvex scripts apply each filter of the first set to the current image through the effect-stack panel: a stack file
// named after the filter is loaded into the panel (which then holds that filter by its registered name) and run once
// on the current frame; the frame then holds what the same stored stack renders from the drawn picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/clip_frame_rate.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/shape_filters.h"
#include "effects/filters/tone_filters.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_text.h"
#include "effects/particles/particle_filter.h"
#include "effects/text/multi_line_text_filter.h"
#include "effects/text/simple_text_filter.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"

namespace {

// What the filter scripts print, in order.
std::vector<std::string> gFilterScriptPrinted;

// Each filter by its registered name, with a change where its defaults would leave the picture nearly as it is.
struct cEffectScriptedFilter {
    const char* name;
    std::function<void(nFilterStack::cFilter*)> change;
};

const cEffectScriptedFilter kScriptedFilters[] = {
    {"AddBorder", nullptr},
    {"Clone", nullptr},
    {"BlackAndWhite", nullptr},
    {"Bloom", nullptr},
    {"Bevel", nullptr},
    {"Curves",
     [](nFilterStack::cFilter* f) {
         auto* curves = dynamic_cast<nFilterStack::cFSFCurves*>(f);
         cProfile bent = curves->Curve(1)->Value();
         bent.AddPoint(0.5, 0.9);
         curves->Curve(1)->SetValue(bent);
     }},
    {"Sliders",
     [](nFilterStack::cFilter* f) { dynamic_cast<nFilterStack::cFSFCCorrect*>(f)->Slider(0, 3, 2)->SetValue(0.5); }},
    {"ColorAdjust",
     [](nFilterStack::cFilter* f) { dynamic_cast<nFilterStack::cFSFColorAdjust*>(f)->Hue()->SetValue(120.0); }},
    // A fountain of particles: one point emitter with one particle type, run for the frame's time.
    {"Particles",
     [](nFilterStack::cFilter* f) {
         auto* particles = dynamic_cast<nFilterStack::cFSFParticles*>(f);
         particles->Emitters()->CreateItem(nFilterStack::eEmitterPoint);
         const nFilterStack::cEmitterParameters e = particles->Emitters()->Emitter(0);
         e.preRoll->SetValue(2.0);
         e.types->CreateItem(0);
         e.types->Type(0).rate->SetValue(nFilterStack::cDoubleVariation{30, 10});
     }},
    {"SimpleText",
     [](nFilterStack::cFilter* f) {
         dynamic_cast<nFilterStack::cFSFSimpleText*>(f)->Line().text->SetValue(cWString(u"Title"));
     }},
    {"MultiLineSimpleText",
     [](nFilterStack::cFilter* f) {
         auto* text = dynamic_cast<nFilterStack::cFSFMultiLineSimpleText*>(f);
         for (const char16_t* line : {u"First line", u"Second line"}) {
             text->Lines()->CreateItem(nFilterStack::nFSFMultiLineSimpleTextLOCAL::cTextArray::kKindCopy);
             text->Lines()->Line(text->LineCount() - 1).text->SetValue(cWString(line));
         }
     }},
};

// The registered class of the name; unset when none has it.
cGUID ClassNamed(const cWString& name) {
    static const cGUID classes[] = {
        nFilterStack::cFSFAddBorder::StaticClassAUID(),     nFilterStack::cFSFClone::StaticClassAUID(),
        nFilterStack::cFSFBlackAndWhite::StaticClassAUID(), nFilterStack::cFSFBloom::StaticClassAUID(),
        nFilterStack::cFSFBevel::StaticClassAUID(),         nFilterStack::cFSFCurves::StaticClassAUID(),
        nFilterStack::cFSFCCorrect::StaticClassAUID(),      nFilterStack::cFSFColorAdjust::StaticClassAUID(),
        nFilterStack::cFSFParticles::StaticClassAUID(),     nFilterStack::cFSFSimpleText::StaticClassAUID(),
        nFilterStack::cFSFMultiLineSimpleText::StaticClassAUID(),
    };
    for (const cGUID& id : classes)
        if (RegisteredFilterName(id) == name)
            return id;
    return cGUID();
}

class EffectFiltersScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds one picture: a coloured pattern inside a transparent margin.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gFilterScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gFilterScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        mDrawn = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        for (int32_t y = 20; y < clip->mHeight - 20; ++y)
            for (int32_t x = 30; x < clip->mWidth - 30; ++x)
                mDrawn->At(x, y) = ArgbPixel(0xFF000000u | uint32_t(x * 3 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 |
                                             uint32_t((x + y) & 0xFF));
        ASSERT_NO_FATAL_FAILURE(Draw());
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    void Draw() {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->SetImage(*mDrawn, layer->mFirstFrame, nullptr), 1);
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ReloadCurrentImageBuffer();
    }

    std::unique_ptr<cRGBABlock> Frame() {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(*image, layer->mFirstFrame), 1);
        return image;
    }

    // A stack of the one filter of the registered name, changed as the entry says, stored in its own file.
    std::string WriteFilterStack(const cEffectScriptedFilter& entry) {
        const cWString name = Wide(entry.name);
        const cGUID id = ClassNamed(name);
        EXPECT_TRUE(id.IsSet()) << entry.name;
        cFilterStack stack(cWString(u"stack"));
        nFilterStack::cFilter* filter = CreateFilter(id, cGUID(), &stack, nullptr);
        EXPECT_NE(filter, nullptr);
        if (filter == nullptr)
            return std::string();
        stack.AddFilter(filter);
        if (entry.change)
            entry.change(filter);
        const std::string path = mBase + "/" + entry.name + ".stack";
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        EXPECT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        EXPECT_EQ(settings.Save(), 0);
        return path;
    }

    // The stored stack rendered from the drawn picture as a frame of the clip.
    std::unique_ptr<cRGBABlock> Expected(const std::string& path) {
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        cFilterStack stack(cWString(u"expected"));
        EXPECT_TRUE(stack.Load(settings, cWString(u"Stack"), file, false, true));
        cMultiProject* clip = GetCurrentProject();
        auto result = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        cRGBABlock source(clip->mWidth, clip->mHeight);
        mDrawn->CopyRectTo(0, 0, &source, 0, 0, clip->mWidth, clip->mHeight);
        cFilterRenderContext context(clip->mWidth, clip->mHeight, GetClipFrameRate(clip), clip->mPixelAspect,
                                     clip->mFieldOrder, clip->mCurrentLayer->mFirstFrame,
                                     clip->mCurrentLayer->mFirstFrame, clip->mCurrentLayer->mFirstFrame, 1.0, false);
        EXPECT_EQ(stack.RenderImage(&source, result.get(), context), 0);
        return result;
    }

    // The registered names of the panel's filters, each followed by ";".
    static std::string PanelFilters() {
        cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
        std::string text;
        for (int32_t i = 0; i < stack->FilterCount(); ++i)
            text += Narrow(*stack->FilterAt(i)->Name()) + ";";
        return text;
    }

    // Runs the commands as one script that prints each one's answer after its index; checks the answers.
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i)
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gFilterScriptPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        ASSERT_EQ(gFilterScriptPrinted.size(), commands.size()) << text;
        for (size_t i = 0; i < commands.size(); ++i)
            EXPECT_EQ(gFilterScriptPrinted[i], std::to_string(i) + "= ") << commands[i];
    }

    std::unique_ptr<cRGBABlock> mDrawn;
};

TEST_F(EffectFiltersScriptTest, EachFilterRunByItsStackFileChangesTheFrameAsTheStoredStackRenders) {
    for (const cEffectScriptedFilter& entry : kScriptedFilters) {
        SCOPED_TRACE(entry.name);
        ASSERT_NO_FATAL_FAILURE(Draw());
        const std::string path = WriteFilterStack(entry);
        ASSERT_FALSE(path.empty());
        const std::string quoted = "\"" + path + "\"";
        ASSERT_NO_FATAL_FAILURE(
            RunScript(std::string("load_") + entry.name, {"cv_stackopen", "cv_stackclear", "cv_stackload " + quoted}));
        EXPECT_EQ(PanelFilters(), std::string(entry.name) + ";");
        ASSERT_NO_FATAL_FAILURE(
            RunScript(std::string("run_") + entry.name, {"cv_stackclear", "cv_stackexecute " + quoted}));
        // The panel's own (empty) stack comes back after the run.
        EXPECT_EQ(PanelFilters(), "");
        const std::unique_ptr<cRGBABlock> frame = Frame();
        EXPECT_FALSE(SamePixels(*frame, *mDrawn)) << "the filter changed the frame";
        EXPECT_TRUE(SamePixels(*frame, *Expected(path)));
    }
}

} // namespace
