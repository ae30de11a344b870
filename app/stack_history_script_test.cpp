// Tolvex scripts handed to the headless first instance change the effect-stack panel's stack; between them the
// program's loop gives the panel its idle turns, which record each change in the clip's stack history. The
// "UndoFXSTack" and "RedoFXStack" actions then step through the recorded stacks, which a last script saves to a file,
// while the image's own undo (cv_undo) takes back an apply of the stack and leaves the stack as it is. The clip keeps
// its stack in the project file, so each recorded change and each step marks the project changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cStackGUI;

class StackHistoryScriptTest : public cHeadlessScriptTest {
protected:
    // The current image a pattern (the Blender filter shuffles its pixels), and two stack files of one Blender
    // filter each, with the seeds 11 and 22.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        cMultiProject* clip = GetCurrentProject();
        mLayer = clip->mCurrentLayer;
        ASSERT_NE(mLayer, nullptr);
        cRGBABlock image(clip->mWidth, clip->mHeight);
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                image.At(x, y) = ArgbPixel(0xFF000000u | uint32_t((x * 7 + y * 13) & 0xFFFFFF));
        ASSERT_EQ(mLayer->SetImage(image, mLayer->mFirstFrame, nullptr), 1);
        SetCurrentLayerAndFrame(mLayer, mLayer->mFirstFrame);
        ReloadCurrentImageBuffer();
        mDrawn = Image();
        for (int32_t seed : {11, 22})
            ASSERT_TRUE(WriteStackFile(StackFile(seed), seed));
    }
    void TearDown() override {
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    std::string StackFile(int32_t seed) const { return mBase + "/seed" + std::to_string(seed) + ".ini"; }

    static bool WriteStackFile(const std::string& path, int32_t seed) {
        cFilterStack stack(cWString(u"file"));
        auto* filter = new cFSFBlender(&stack);
        filter->Seed()->SetValue(seed);
        stack.AddFilter(filter);
        cConfigFile file(PathOf(path));
        file.Clear();
        stack.Save(file, cWString(u"Stack"), PathOf(path));
        return file.Save() == 0;
    }

    int32_t RunScript(const std::string& name, const std::string& text) {
        const std::string script = mBase + "/" + name + ".tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        return HandOverScript(script);
    }

    // The panel's stack as cv_stacksave writes it: the seeds of its Blender filters, "," after each.
    std::string SavedSeeds() {
        const std::string path = mBase + "/readback.ini";
        EXPECT_EQ(RunScript("readback", "cv_stacksave \"" + path + "\"\n"), nPlatform::kAnswerData);
        cConfigFile file(PathOf(path));
        cFilterStack stack(cWString(u"readback"));
        if (!stack.Load(file, cWString(u"Stack"), PathOf(path), false, true))
            return "unreadable";
        std::string seeds;
        for (int32_t i = 0; i < stack.FilterCount(); ++i) {
            auto* blender = dynamic_cast<cFSFBlender*>(stack.FilterAt(i));
            seeds += (blender != nullptr ? std::to_string(blender->Seed()->Value()) : "?") + ",";
        }
        return seeds;
    }

    std::unique_ptr<cRGBABlock> Image() const {
        auto image = std::make_unique<cRGBABlock>(mLayer->mWidth, mLayer->mHeight);
        EXPECT_EQ(mLayer->GetImage(*image, mLayer->mFirstFrame), 1);
        return image;
    }
    bool ImageIsDrawn() const {
        const std::unique_ptr<cRGBABlock> now = Image();
        for (int32_t y = 0; y < now->Height(); ++y)
            for (int32_t x = 0; x < now->Width(); ++x)
                if (!(now->At(x, y) == mDrawn->At(x, y)))
                    return false;
        return true;
    }
    int32_t ImageUndoCounter() const { return GetCurrentProject()->GetUndoHistory()->GetChangeCounter(); }

    cLayer* mLayer = nullptr;
    std::unique_ptr<cRGBABlock> mDrawn;
};

TEST_F(StackHistoryScriptTest, TheStackActionsStepThroughTheRecordedStacksApartFromTheImageUndo) {
    ASSERT_EQ(RunScript("first", "cv_stackopen\ncv_stackload \"" + StackFile(11) + "\"\n"), nPlatform::kAnswerData);
    ASSERT_EQ(RunScript("second", "cv_stackload \"" + StackFile(22) + "\"\ncv_stackapply CurrentLayer\n"),
              nPlatform::kAnswerData);
    ASSERT_EQ(RunScript("third", "cv_stackclear\n"), nPlatform::kAnswerData);
    EXPECT_EQ(GetCurrentProject()->mStackHistory.Count(), 3);
    ASSERT_FALSE(ImageIsDrawn()) << "the apply changed the image";
    const int32_t imageUndo = ImageUndoCounter();

    RunActionList("UndoFXSTack");
    EXPECT_EQ(SavedSeeds(), "22,");
    RunActionList("UndoFXSTack");
    EXPECT_EQ(SavedSeeds(), "11,");
    RunActionList("UndoFXSTack"); // the first recorded stack: nothing before it
    EXPECT_EQ(SavedSeeds(), "11,");
    RunActionList("RedoFXStack");
    EXPECT_EQ(SavedSeeds(), "22,");
    // The stack's steps leave the image and its undo as they were, and record nothing themselves.
    EXPECT_FALSE(ImageIsDrawn());
    EXPECT_EQ(ImageUndoCounter(), imageUndo);
    EXPECT_EQ(GetCurrentProject()->mStackHistory.Count(), 3);

    // The image's undo takes the apply back and leaves the stack where its history stands.
    ASSERT_EQ(RunScript("undo", "cv_undo\n"), nPlatform::kAnswerData);
    EXPECT_TRUE(ImageIsDrawn());
    EXPECT_EQ(SavedSeeds(), "22,");
    RunActionList("RedoFXStack");
    EXPECT_EQ(SavedSeeds(), "");
    RunActionList("RedoFXStack"); // the end of the history
    EXPECT_EQ(SavedSeeds(), "");
    EXPECT_TRUE(ImageIsDrawn());
}

TEST_F(StackHistoryScriptTest, EachClipKeepsItsOwnStackAndHistory) {
    cMultiProject* first = GetCurrentProject();
    ASSERT_EQ(RunScript("first", "cv_stackopen\ncv_stackload \"" + StackFile(11) + "\"\n"), nPlatform::kAnswerData);
    // A change the idle turn has not seen yet: leaving the clip records it in this clip's history.
    cStackGUI::Current()->LoadStackFromFile(PathOf(StackFile(22)));

    // The second clip is the test's own: it closes before the fixture deletes the document it names, or it would stay
    // in the program's clip list pointing at a deleted document.
    struct cStackHistoryClipCloser {
        void operator()(cMultiProject* clip) const { cMultiProject::Close(clip); }
    };
    const std::unique_ptr<cMultiProject, cStackHistoryClipCloser> other(
        new cMultiProject(first->mWidth, first->mHeight, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument));
    ASSERT_NE(MakeProjectCurrent(other->mId), 0u);
    EXPECT_EQ(first->mStackHistory.Count(), 2);
    EXPECT_EQ(other->mStackHistory.Count(), 0);
    EXPECT_EQ(SavedSeeds(), "") << "a new clip starts with an empty stack";
    RunActionList("UndoFXSTack"); // nothing recorded in this clip
    EXPECT_EQ(SavedSeeds(), "");
    ASSERT_EQ(RunScript("other", "cv_stackload \"" + StackFile(11) + "\"\n"), nPlatform::kAnswerData);
    EXPECT_EQ(other->mStackHistory.Count(), 1);

    // Back in the first clip: its stack as it was left, and its history goes on from there.
    ASSERT_NE(MakeProjectCurrent(first->mId), 0u);
    EXPECT_EQ(SavedSeeds(), "22,");
    RunActionList("UndoFXSTack");
    EXPECT_EQ(SavedSeeds(), "11,");
    RunActionList("RedoFXStack");
    EXPECT_EQ(SavedSeeds(), "22,");
    EXPECT_EQ(other->mStackHistory.Count(), 1);
    EXPECT_EQ(first->mStackHistory.Count(), 2);
}

TEST_F(StackHistoryScriptTest, ARecordedChangeAndEachStepMarkTheProjectChanged) {
    ASSERT_EQ(mDocument->SaveAsPath(PathOf(mBase + "/stack.crvp")), 0);
    ASSERT_FALSE(mDocument->IsModified());
    ASSERT_EQ(RunScript("first", "cv_stackopen\ncv_stackload \"" + StackFile(11) + "\"\n"), nPlatform::kAnswerData);
    EXPECT_TRUE(mDocument->IsModified()) << "a stack loaded into the panel";
    ASSERT_EQ(RunScript("second", "cv_stackload \"" + StackFile(22) + "\"\n"), nPlatform::kAnswerData);
    ASSERT_EQ(mDocument->SaveAsPath(PathOf(mBase + "/stack.crvp")), 0);
    ASSERT_FALSE(mDocument->IsModified());
    RunActionList("UndoFXSTack");
    ASSERT_EQ(SavedSeeds(), "11,");
    EXPECT_TRUE(mDocument->IsModified()) << "a step back through the stack history";
    ASSERT_EQ(mDocument->SaveAsPath(PathOf(mBase + "/stack.crvp")), 0);
    RunActionList("RedoFXStack");
    EXPECT_TRUE(mDocument->IsModified()) << "a step forward through the stack history";
}

} // namespace
