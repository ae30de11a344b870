// Frame moves of a script and the history: a move to another frame is one step, but moves that come back to the frame
// they started from, or stay on it, leave no step behind, so cv_undo after them takes back the drawing made before.
#include <gtest/gtest.h>

#include <string>

#include "app/internal/airbrush_script_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"

namespace {

constexpr const char* kFrameMoveScriptCommands[] = {"cv_line", "cv_layerimage"};

class FrameMoveUndoScriptTest : public cAirbrushScriptTest {
protected:
    void TearDown() override { TearDownDrawing(kFrameMoveScriptCommands); }

    void RunScript(const std::string& name, const std::string& lines) {
        const std::string path = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(path, lines));
        EXPECT_EQ(HandOverScript(path), nPlatform::kAnswerData);
    }
};

// Each case: after a line drawn on frame 0, the frame moves of a script, then one cv_undo. A move to another frame
// is a step of its own (undo goes back to the frame and keeps the line); moves that end where they began, and a move
// to the frame already shown, leave no step, so the one undo takes back the line.
struct cFrameMoveCase {
    const char* moves;
    int32_t frameAfterMoves;
    int32_t frameAfterUndo;
    bool lineAfterUndo;
};

TEST_F(FrameMoveUndoScriptTest, UndoAfterFrameMovesTakesBackTheLastRealChange) {
    const cFrameMoveCase cases[] = {
        {"cv_layerimage 0\n", 0, 0, false},
        {"cv_layerimage 3\ncv_layerimage 0\n", 0, 0, false},
        {"cv_layerimage 3\ncv_layerimage 5\ncv_layerimage 0\n", 0, 0, false},
        {"cv_layerimage 3\ncv_layerimage 3\ncv_layerimage 0\ncv_layerimage 0\n", 0, 0, false},
        {"cv_layerimage 3\n", 3, 0, true},
        {"cv_layerimage 3\ncv_layerimage 5\n", 5, 0, true},
    };
    cRGBABlock blank(320, 200);
    cRGBABlock::CopyPixelsTo(GetCurrentImage(), &blank);
    cMultiProject* clip = GetCurrentProject();
    int32_t run = 0;
    for (const cFrameMoveCase& item : cases) {
        SCOPED_TRACE(item.moves);
        // Each case draws its own row of frame 0.
        const int32_t y = 20 + 12 * run;
        const std::string name = std::to_string(run++);
        const std::string row = std::to_string(y);
        ASSERT_NO_FATAL_FAILURE(RunScript("draw" + name, "cv_airbrush 3\ncv_line 20 " + row + " 120 " + row + " 0 0\n"));
        ASSERT_NO_FATAL_FAILURE(RunScript("move" + name, item.moves));
        EXPECT_EQ(clip->mCurrentFrame, item.frameAfterMoves);
        ASSERT_NO_FATAL_FAILURE(RunScript("undo" + name, "cv_undo\n"));
        EXPECT_EQ(clip->mCurrentFrame, item.frameAfterUndo);
        cRGBABlock stored(clip->mWidth, clip->mHeight);
        ASSERT_EQ(clip->mCurrentLayer->GetImage(stored, 0), 1);
        EXPECT_EQ(stored.Row(y)[70] != blank.Row(y)[70], item.lineAfterUndo);
    }
}

} // namespace
