// Tolvex scripts handed to the headless first instance drive the effect-stack panel end to end: a stack of two keyed
// Blender filters is loaded, saved into the bin, applied to every frame of an animation layer and saved with the
// project; the project reopened brings the same stack back (filters, seeds and keys) with the frames as they were
// saved. The action rows "FXStackApply", "FXStackResetAll" and "FXStackDeleteAll" apply, reset and empty the panel's
// stack.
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
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/display_modes.h"
#include "playback/remote_control.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cStackGUI;

// What the scripts print, in order.
std::vector<std::string> gStackScriptPrinted;

// One Blender filter's seed keys: {frame, seed} pairs.
struct cStackSeedKeys {
    int32_t frame[2];
    int32_t seed[2];
};
// The two filters differ in their seeds and in where their second key lies.
constexpr cStackSeedKeys kStackSeedKeys[2] = {{{0, 2}, {11, 20011}}, {{0, 1}, {5, 777}}};

class EffectStackScriptTest : public cHeadlessScriptTest {
protected:
    // The current layer holds three patterned images of its own.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gStackScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gStackScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame));
        ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame));
        for (int32_t f = 0; f < 3; ++f) {
            cRGBABlock image(clip->mWidth, clip->mHeight);
            for (int32_t y = 0; y < image.Height(); ++y)
                for (int32_t x = 0; x < image.Width(); ++x)
                    image.At(x, y) = ArgbPixel(0xFF000000u | uint32_t((x * 5 + y * 11 + f * 37) & 0xFFFFFF));
            ASSERT_EQ(layer->SetImage(image, layer->mFirstFrame + f, nullptr), 1);
        }
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ReloadCurrentImageBuffer();
        for (int32_t f = 0; f < 3; ++f)
            mDrawn.push_back(Frame(f));
        ASSERT_NO_FATAL_FAILURE(WriteStackFile(mStackFile));
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    // The stack file: two Blender filters, each with its seed keyed at two frames.
    static void WriteStackFile(const std::string& path) {
        cFilterStack stack(cWString(u"stack"));
        for (const cStackSeedKeys& keys : kStackSeedKeys) {
            auto* filter = new cFSFBlender(&stack);
            stack.AddFilter(filter);
            filter->KeyList()->SetTime(keys.frame[0], false);
            filter->Seed()->SetValue(keys.seed[0]);
            filter->Seed()->ToggleKey();
            filter->KeyList()->SetTime(keys.frame[1], false);
            filter->Seed()->SetValue(keys.seed[1]);
            ASSERT_EQ(filter->Seed()->KeyCount(), 2);
        }
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }

    // The panel's stack as text: per filter its class, its seed's key count and its seed at each key of kStackSeedKeys.
    static std::string StackText() {
        cFilterStack* stack = cStackGUI::Current()->Stack();
        std::string text;
        for (int32_t i = 0; i < stack->FilterCount(); ++i) {
            auto* blender = dynamic_cast<cFSFBlender*>(stack->FilterAt(i));
            if (blender == nullptr) {
                text += "other;";
                continue;
            }
            text += "Blender keys " + std::to_string(blender->Seed()->KeyCount());
            if (i < 2)
                for (int32_t k = 0; k < 2; ++k)
                    text += " " + std::to_string(blender->Seed()->ValueAt(kStackSeedKeys[i].frame[k]));
            text += ";";
        }
        return text;
    }

    static std::unique_ptr<cRGBABlock> Frame(int32_t f) {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(*image, layer->mFirstFrame + f), 1);
        return image;
    }

    // A command of a script and what it answers ("*" for any answer but "-1").
    struct cStep {
        std::string command;
        std::string answer;
    };
    // Runs the steps as one script that prints each command's answer, and checks the answers.
    void RunSteps(const std::string& name, const std::vector<cStep>& steps) {
        std::string text;
        for (const cStep& step : steps)
            text += step.command + "\nprint \"" + std::to_string(&step - steps.data()) + "=\" result\n";
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gStackScriptPrinted.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        ASSERT_EQ(gStackScriptPrinted.size(), steps.size()) << text;
        for (size_t i = 0; i < steps.size(); ++i) {
            // print puts a blank between its words.
            const std::string prefix = std::to_string(i) + "= ";
            const std::string& printed = gStackScriptPrinted[i];
            ASSERT_EQ(printed.rfind(prefix, 0), 0u) << printed;
            const std::string answer = printed.substr(prefix.size());
            if (steps[i].answer == "*")
                EXPECT_TRUE(!answer.empty() && answer != "-1") << steps[i].command << " answered " << answer;
            else
                EXPECT_EQ(answer, steps[i].answer) << steps[i].command;
        }
    }

    std::string Quoted(const std::string& path) const { return "\"" + path + "\""; }

    const std::string mStackFile = mBase + "/keyed.stack";
    const std::string mProject = mBase + "/keyed.crvp";
    std::vector<std::unique_ptr<cRGBABlock>> mDrawn;
};

TEST_F(EffectStackScriptTest, AKeyedStackAppliedAndSavedWithTheProjectComesBackOnReopening) {
    const std::string expected = "Blender keys 2 11 20011;Blender keys 2 5 777;";
    ASSERT_NO_FATAL_FAILURE(RunSteps("build", {
                                                  {"cv_stackopen", ""},
                                                  {"cv_stackload " + Quoted(mStackFile), ""},
                                                  {"cv_stacksavebin \"Keyed/Pair\"", ""},
                                                  {"cv_stackapply CurrentLayer AllFrames", ""},
                                                  {"cv_saveproject " + Quoted(mProject), ""},
                                              }));
    EXPECT_EQ(StackText(), expected);
    // Every frame of the range changed, each its own way.
    std::vector<std::unique_ptr<cRGBABlock>> applied;
    for (int32_t f = 0; f < 3; ++f) {
        applied.push_back(Frame(f));
        EXPECT_FALSE(SamePixels(*applied[f], *mDrawn[f])) << f;
    }

    // The project is closed and the panel emptied; reopening the project brings its stack back.
    ASSERT_NO_FATAL_FAILURE(RunSteps("clear", {{"cv_stackclear", ""}}));
    EXPECT_EQ(StackText(), "");
    CloseDocumentsOpenedSince(mDocumentsBefore);
    mDocument = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSteps("reopen", {
                                                   {"cv_loadproject " + Quoted(mProject), "*"},
                                                   {"cv_stackopen", ""},
                                               }));
    ASSERT_NE(GetCurrentProject(), nullptr);
    EXPECT_EQ(StackText(), expected);
    for (int32_t f = 0; f < 3; ++f)
        EXPECT_TRUE(SamePixels(*Frame(f), *applied[f])) << f;

    // The bin kept the stack by name (letter case ignored); a name it does not hold answers "0" and leaves the stack.
    ASSERT_NO_FATAL_FAILURE(RunSteps("bin", {
                                                {"cv_stackclear", ""},
                                                {"cv_stackloadbin \"keyed/pair\"", "1"},
                                                {"cv_stackloadbin \"Keyed/None\"", "0"},
                                            }));
    EXPECT_EQ(StackText(), expected);
}

TEST_F(EffectStackScriptTest, TheStackRowsApplyResetAndEmptyThePanelsStack) {
    ASSERT_NO_FATAL_FAILURE(RunSteps("load", {
                                                 {"cv_stackopen", ""},
                                                 {"cv_stackload " + Quoted(mStackFile), ""},
                                             }));
    EXPECT_EQ(StackText(), "Blender keys 2 11 20011;Blender keys 2 5 777;");
    // Apply: the current layer at the current frame only.
    RunActionList("FXStackApply");
    EXPECT_FALSE(SamePixels(*Frame(0), *mDrawn[0]));
    EXPECT_TRUE(SamePixels(*Frame(1), *mDrawn[1]));
    EXPECT_TRUE(SamePixels(*Frame(2), *mDrawn[2]));
    // Reset: every filter keeps its place with its keys gone and its seed at the default.
    RunActionList("FXStackResetAll");
    const std::string seed = std::to_string(cFSFBlender::kDefaultSeed);
    EXPECT_EQ(StackText(), "Blender keys 0 " + seed + " " + seed + ";Blender keys 0 " + seed + " " + seed + ";");
    RunActionList("FXStackDeleteAll");
    EXPECT_EQ(StackText(), "");
}

// A canvas that shows the odd rows only: an apply renders the whole image (the even rows change too), and the canvas
// shows the odd rows again afterwards.
TEST_F(EffectStackScriptTest, AnApplyRendersEveryRowWhileTheCanvasShowsOneField) {
    ASSERT_NO_FATAL_FAILURE(RunSteps("load", {
                                                 {"cv_stackopen", ""},
                                                 {"cv_stackload " + Quoted(mStackFile), ""},
                                             }));
    // Every frame rendered by itself: the current image alone. The paint context reads the field shown through the
    // program's display-mode observer.
    cStackGUI::Current()->SetInstanceMode(cStackGUI::kInstanceEveryFrame);
    InstallDisplayModeObserver();
    SetDisplayModeFlags(kDisplayModeOddRows);
    ASSERT_EQ(GetDisplayModeFlags(), kDisplayModeOddRows);
    ASSERT_NO_FATAL_FAILURE(RunSteps("apply", {{"cv_stackapply CurrentLayer CurrentFrame", ""}}));
    const std::unique_ptr<cRGBABlock> applied = Frame(0);
    int32_t changed[2] = {0, 0};
    for (int32_t y = 0; y < applied->Height(); ++y)
        for (int32_t x = 0; x < applied->Width(); ++x)
            changed[y & 1] += applied->At(x, y) != mDrawn[0]->At(x, y) ? 1 : 0;
    EXPECT_GT(changed[0], applied->Width()) << "even rows";
    EXPECT_GT(changed[1], applied->Width()) << "odd rows";
    EXPECT_EQ(GetDisplayModeFlags(), kDisplayModeOddRows);
    SetDisplayModeFlags(0);
    nMainWindow::InstallHooks(nullptr);
}

// While the panel previews, playback renders every frame itself (with the stack) instead of reading frames made
// ahead; the preview ending, by its command or by an apply, gives playback its buffered frames back.
TEST_F(EffectStackScriptTest, WhileThePreviewIsOnPlaybackRendersEachFrameItself) {
    ASSERT_NO_FATAL_FAILURE(RunSteps("load", {
                                                 {"cv_stackopen", ""},
                                                 {"cv_stackload " + Quoted(mStackFile), ""},
                                             }));
    const struct {
        const char* command;
        bool buffered;
    } steps[] = {
        {"cv_stackpreview 1", false},
        {"cv_stackpreview 0", true},
        {"cv_stackpreview 1", false},
        {"cv_stackapply CurrentLayer CurrentFrame", true},
    };
    for (const auto& step : steps) {
        ASSERT_NO_FATAL_FAILURE(RunSteps("step", {{step.command, ""}}));
        const cRemoteControl playback(nullptr);
        EXPECT_EQ(playback.IsBuffered(), step.buffered) << step.command;
    }
}

} // namespace
