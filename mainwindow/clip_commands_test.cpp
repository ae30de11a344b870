// The scene and clip commands on a real project of two scenes: identifiers and enumeration, information, texts and
// flags, structure edits, and identifiers of removed scenes and clips.
#include "mainwindow/clip_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "mainwindow/internal/test_helpers.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;

// The parameter is unsigned, so an identifier with its top bit set is written as a large positive
// number and never with a minus sign, which the commands would read as a special value such as -1.
std::string DecimalId(uint32_t id) {
    return std::to_string(id);
}

// The helpers read the live project by position and keep nothing, so after a move or removal the
// same index can name another clip or scene. A test that needs an identifier beyond such an edit
// has to store its text first.
class ClipCommands : public cProjectTest {
protected:
    // Scene A with clips a (3 frames) and b (2 frames), scene B with clip c (1 frame); a is current.
    void SetUp() override {
        cProjectTest::SetUp();
        InstallClipCommands();
        mBoard = NewDocument();
        // The new document brings one scene with one clip. The inserted drawing makes the second
        // clip, and the inserted scene arrives with a clip of its own, which gives the three that
        // the loop names.
        cShot* first = mBoard->GetShot(0);
        first->InsertNewDrawing(1);
        mBoard->InsertShot(1, true);
        const char16_t* names[] = {u"a", u"b", u"c"};
        const int32_t lengths[] = {3, 2, 1};
        // The index runs on across the scenes, so 2 is the only clip of the second scene. The
        // three lengths differ, so that a frame number in an answer shows which clip it came from.
        for (int32_t i = 0; i < 3; ++i) {
            cDrawing* drawing = mBoard->GetDrawingAt(i);
            drawing->mContent->mName = cWString(names[i]);
            SetLength(drawing, lengths[i]);
        }
        // The commands work on the current project, so the board has to be the active one before
        // any of them runs; the assertion below stops the test if it is not.
        mBoard->Activate();
        mBoard->SetCurrentDrawing(Clip(0));
        ASSERT_EQ(GetCurrentStoryboard(), mBoard);
    }

    cDrawing* Clip(int32_t index) const { return mBoard->GetDrawingAt(index); }
    std::string ClipId(int32_t index) const { return DecimalId(Clip(index)->GetClipId()); }
    std::string SceneId(int32_t index) const { return std::to_string(mBoard->GetShot(index)->mId); }

    // "a b|c": the clip names scene by scene.
    std::string Layout() const {
        // The bar and the space go before every item but the first. A clip name may hold a space
        // itself: in "a fresh clip b|c" the first scene has three clips, not four.
        std::string text;
        for (int32_t i = 0; i < mBoard->CountShots(); ++i) {
            cShot* shot = mBoard->GetShot(i);
            text += i > 0 ? "|" : "";
            for (int32_t j = 0; j < shot->CountDrawings(); ++j)
                text += (j > 0 ? " " : "") + Narrow(shot->GetDrawing(j)->mContent->mName);
        }
        return text;
    }

    cStoryboard* mBoard = nullptr;
};

// With -1 for the scene, clips are counted through the whole project, so index 2 reaches c in
// scene B. With 0 they are counted in scene A, here both the first and the current scene, so index
// 2 is already past its two clips. In brackets, each command's answer gets brackets of its own.
TEST_F(ClipCommands, IdentifiersAndEnumeration) {
    const struct {
        std::string command;
        std::string answer;
    } cases[] = {
        {"cv_scenecurrentid", SceneId(0)},
        {"cv_sceneenumid 1", SceneId(1)},
        {"cv_sceneenumid -1", "none"},
        {"cv_sceneenumid 2", "none"},
        {"cv_clipcurrentid", ClipId(0)},
        {"cv_clipenumid -1 0", ClipId(0)},
        {"cv_clipenumid -1 2", ClipId(2)},
        {"cv_clipenumid -1 3", "none"},
        {"cv_clipenumid 0 1", ClipId(1)},
        {"cv_clipenumid 0 2", "none"},
        {"cv_clipenumid " + SceneId(1) + " 0", ClipId(2)},
        {"cv_clipenumid 987654 0", "none"},
        {"cv_clipenumid -1 -1", "none"},
        {"[cv_sceneenumid 5][cv_clipcurrentid]", "[none][" + ClipId(0) + "]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cmd(c.command), c.answer) << c.command;
}

TEST_F(ClipCommands, InformationItemIsFollowedByAnEmptyItem) {
    Clip(1)->SetColorIdx(3);
    Clip(1)->SetMarkInEnabled(true);
    Clip(1)->SetMarkInFrame(1);
    // Clip b starts at frame 3 because a takes frames 0 to 2, and its two frames give LastFrame 1.
    // Only the mark-in was set; MarkOut 1 is simply the last frame, as MarkOut 2 is for the three
    // frames of a.
    const std::string b = "Name b IsCurrent 0 IsHidden 0 IsSelected 0 StoryboardStartFrame 3 FirstFrame 0 LastFrame 1 "
                          "FrameCount 2 MarkIn 1 MarkOut 1 ColorIdx 3";
    EXPECT_EQ(Cmd("cv_clipinfo " + ClipId(1)), b);
    // The extra empty item shows only in the bracketed form. It belongs to a clip that was found:
    // the unknown identifier below yields a single empty item.
    EXPECT_EQ(Cmd("[cv_clipinfo " + ClipId(1) + "]"), "[" + b + "][]");
    // 0 and -1 both name the current clip.
    const std::string a = "Name a IsCurrent 1 IsHidden 0 IsSelected 0 StoryboardStartFrame 0 FirstFrame 0 LastFrame 2 "
                          "FrameCount 3 MarkIn 0 MarkOut 2 ColorIdx 0";
    EXPECT_EQ(Cmd("cv_clipinfo -1"), a);
    EXPECT_EQ(Cmd("cv_clipinfo"), a);
    EXPECT_EQ(Cmd("cv_clipinfo 987654"), "");
    EXPECT_EQ(Cmd("[cv_clipinfo 987654]"), "[]");
}

TEST_F(ClipCommands, TextsNamesAndFlagsAnswerTheOldValue) {
    const std::string b = ClipId(1);
    // The command holds a backslash and an n, not a line break. The stored text gets a real line
    // break, and reading it back turns that into the two characters again, so an answer stays on
    // one line.
    EXPECT_EQ(Cmd("cv_clipaction 0 first line\\nsecond line"), "");
    EXPECT_EQ(Narrow(Clip(0)->GetAction()), "first line\nsecond line");
    EXPECT_EQ(Cmd("cv_clipaction 0"), "first line\\nsecond line"); // only answers
    EXPECT_EQ(Narrow(Clip(0)->GetAction()), "first line\nsecond line");
    EXPECT_EQ(Cmd("cv_clipdialog " + b + " hello"), "");
    EXPECT_EQ(Cmd("cv_clipnote " + b + " n"), "");
    EXPECT_EQ(Cmd("[cv_clipdialog " + b + "][cv_clipnote " + b + "]"), "[hello][n]");

    EXPECT_EQ(Cmd("cv_clipname 0 renamed words"), "a"); // only the first word is stored
    EXPECT_EQ(Narrow(Clip(0)->mContent->mName), "renamed");
    EXPECT_EQ(Cmd("cv_clipname " + b), "b");

    // Any number but 0 hides the clip, and the flag is kept as plain yes or no: after 5, the next
    // command answers 1.
    EXPECT_EQ(Cmd("cv_cliphidden 0 5"), "0");
    EXPECT_TRUE(Clip(0)->IsHidden());
    EXPECT_EQ(Cmd("cv_cliphidden 0 0"), "1");
    EXPECT_EQ(Cmd("cv_clipcolor " + b + " 7"), "0");
    EXPECT_EQ(Cmd("cv_clipcolor " + b), "7");

    // Selection: any word but the yes words and "toggle" deselects; no words or no clip answers -1.
    EXPECT_EQ(Cmd("cv_clipselection 0 on"), "0");
    EXPECT_EQ(mNeighbours.inputMode, 6);
    // Each answer is the state before the command, so it proves what the previous one did. Here 1
    // confirms "on", the 0 after it confirms that "maybe" deselected, and the final 1 confirms the
    // toggle, whose word is matched in capitals too.
    EXPECT_EQ(Cmd("cv_clipselection 0 maybe"), "1");
    EXPECT_EQ(Cmd("cv_clipselection 0 TOGGLE"), "0");
    EXPECT_EQ(Cmd("cv_clipselection 0"), "1");
    // Unlike cv_clipinfo, this command does not fall back to the current clip when it has no
    // words.
    EXPECT_EQ(Cmd("cv_clipselection"), "-1");
    EXPECT_EQ(Cmd("cv_clipselection 987654 on"), "-1");
    EXPECT_GT(mNeighbours.storyboardRefreshes, 0);
}

TEST_F(ClipCommands, StructureEdits) {
    // The whole rest of the line becomes the name, where cv_clipname keeps just one word. The new
    // clip goes in after the current one and becomes current itself.
    EXPECT_EQ(Cmd("cv_clipnew fresh clip"), "");
    EXPECT_EQ(Layout(), "a fresh clip b|c");
    EXPECT_EQ(Narrow(mBoard->GetCurrentDrawing()->mContent->mName), "fresh clip");

    // The position counts within the target scene: 1 puts a after c.
    EXPECT_EQ(Cmd("cv_clipmove " + ClipId(0) + " " + SceneId(1) + " 1"), "");
    EXPECT_EQ(Layout(), "fresh clip b|c a");
    // A position past the end of the target puts the clip last; a negative one first.
    EXPECT_EQ(Cmd("cv_clipmove " + ClipId(0) + " " + SceneId(1) + " 99"), "");
    EXPECT_EQ(Layout(), "b|c a fresh clip");
    // ClipId(0) is now b, the last clip left in its scene. Both identifiers are put into the
    // command text before it runs, so the scene that vanishes with the move does not disturb them.
    EXPECT_EQ(Cmd("cv_clipmove " + ClipId(0) + " " + SceneId(1) + " -4"), "");
    EXPECT_EQ(Layout(), "b c a fresh clip"); // the emptied scene is gone

    EXPECT_EQ(Cmd("cv_clipduplicate " + ClipId(0)), "");
    EXPECT_EQ(mBoard->GetDrawingCount(), 5);
    EXPECT_EQ(Cmd("cv_clipclose " + ClipId(1)), "");
    EXPECT_EQ(mBoard->GetDrawingCount(), 4);

    const int32_t scenes = mBoard->CountShots();
    EXPECT_EQ(Cmd("cv_scenenew"), "");
    EXPECT_EQ(mBoard->CountShots(), scenes + 1);
    EXPECT_EQ(Cmd("cv_sceneduplicate " + SceneId(0)), "");
    EXPECT_EQ(mBoard->CountShots(), scenes + 2);
    // The pointer is kept across both moves, so the comparisons also show that a move keeps the
    // same scene object. Positions out of range are held to the ends: -3 gives the first place,
    // 1000 the last.
    cShot* last = mBoard->GetShot(mBoard->CountShots() - 1);
    EXPECT_EQ(Cmd("cv_scenemove " + std::to_string(last->mId) + " -3"), "");
    EXPECT_EQ(mBoard->GetShot(0), last);
    EXPECT_EQ(Cmd("cv_scenemove " + std::to_string(last->mId) + " 1000"), "");
    EXPECT_EQ(mBoard->GetShot(mBoard->CountShots() - 1), last);

    // Closing every scene leaves a new empty one: the project never has none.
    while (mBoard->CountShots() > 1)
        ASSERT_EQ(Cmd("cv_sceneclose " + SceneId(0)), "");
    EXPECT_EQ(Cmd("cv_sceneclose " + SceneId(0)), "");
    EXPECT_EQ(mBoard->CountShots(), 1);
    EXPECT_GE(mBoard->GetDrawingCount(), 1);
}

// A removed clip's content may live on in the undo history; its identifier must find nothing, whether the record
// still holds the clip or has been freed, and a removed scene's identifier the same.
TEST_F(ClipCommands, IdentifiersOfRemovedClipsAndScenesFindNothing) {
    // Both identifiers are stored as text while the clip and the scene still exist, since
    // afterwards index 1 no longer leads to either.
    const std::string gone = ClipId(1);
    const std::string goneScene = SceneId(1);
    ASSERT_EQ(Cmd("cv_clipclose " + gone), "");
    ASSERT_EQ(Cmd("cv_sceneclose " + goneScene), "");
    ASSERT_EQ(Layout(), "a");
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Most commands answer with nothing here, though on a living clip several would give the
        // old value, such as "b" for the name. The move of the living clip a to the removed scene
        // has to be refused as well.
        const struct {
            std::string command;
            std::string answer;
        } cases[] = {
            {"cv_clipinfo " + gone, ""},
            {"[cv_clipinfo " + gone + "]", "[]"},
            {"cv_clipname " + gone + " x", ""},
            {"cv_clipaction " + gone + " x", ""},
            {"cv_clipdialog " + gone + " x", ""},
            {"cv_clipnote " + gone + " x", ""},
            {"cv_clipcolor " + gone + " 4", ""},
            {"cv_cliphidden " + gone + " 1", ""},
            {"cv_clipselection " + gone + " on", "-1"},
            {"cv_clipselect " + gone, ""},
            {"cv_clipduplicate " + gone, ""},
            {"cv_clipmove " + gone + " 0 0", ""},
            {"cv_clipmove " + ClipId(0) + " " + goneScene + " 0", ""},
            {"cv_clipclose " + gone, ""},
            {"cv_clipenumid " + goneScene + " 0", "none"},
            {"cv_sceneduplicate " + goneScene, ""},
            {"cv_scenemove " + goneScene + " 0", ""},
            {"cv_sceneclose " + goneScene, ""},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Cmd(c.command), c.answer) << c.command << " pass " << pass;
        // A command that fell back to the current clip would show here: cv_clipname would have
        // renamed a to "x", and cv_clipclose would have removed it.
        EXPECT_EQ(Layout(), "a");
        EXPECT_EQ(mBoard->GetCurrentDrawing(), Clip(0));
        FreeAllUndoRecords(); // the second pass runs with the removed clip and scene freed
    }
}

TEST_F(ClipCommands, SavingTheCurrentClip) {
    // Without a path, both spellings of the command answer the error instead of saving under some
    // default name.
    EXPECT_EQ(Cmd("cv_saveclip"), "ERROR -1");
    EXPECT_EQ(Cmd("[cv_clipsave]"), "[ERROR -1]");
    cTempFolder folder;
    const std::string path = folder.Path() + "/saved.crv";
    EXPECT_EQ(Cmd("cv_clipsave " + path), "");
    // The second save meets the file written by the first and still succeeds, so an existing file
    // is no error.
    EXPECT_EQ(Cmd("[cv_saveclip " + path + "]"), "[]");
    // Folders missing from the path are not created; the save fails with the same answer as a
    // missing path.
    EXPECT_EQ(Cmd("cv_saveclip " + folder.Path() + "/missing/folder/x.crv"), "ERROR -1");
}

} // namespace
