// A Tolvex script handed to the headless first instance keeps copies of the current image on the image stack: it draws,
// pushes, draws more and pops, which brings back the pushed picture as one undo step; cv_undo then shows the later
// drawing again, and a pop on an empty stack changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/application_run.h"
#include "app/internal/airbrush_script_test_support.h"
#include "app/internal/headless_script_test_support.h"
#include "app/tool_framework_link.h"
#include "document/frames/hold_fetch.h"
#include "document/image_change.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "script/command_table.h"
#include "shell/main_window.h"
#include "tools/brushes/airbrush.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape.h"

namespace {

// The commands the program's start-up installs; "cv_undo" is the script table's own row and keeps its handler.
constexpr const char* kImageStackScriptCommands[] = {"cv_line", "cv_rect", "cv_imagepush", "cv_imagepop"};

// The headless main window with the airbrush current, as the drawing scripts have it.
class ImageStackScriptTest : public cAirbrushScriptTest {
protected:
    void TearDown() override {
        ClearImageStack();
        TearDownDrawing(kImageStackScriptCommands);
    }

    // Runs the script lines as a handed-over script file.
    void RunScript(const std::string& name, const std::string& lines) {
        const std::string path = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(path, lines));
        EXPECT_EQ(HandOverScript(path), nPlatform::kAnswerData);
    }

    // Whether the current image holds ink at the place (it differs from the blank image there).
    bool Inked(int32_t x, int32_t y) const { return GetCurrentImage()->Row(y)[x] != mBlank.Row(y)[x]; }

    cRGBABlock mBlank{320, 200};
};

TEST_F(ImageStackScriptTest, APopBringsBackThePushedPictureAndIsUndoneInOneStep) {
    cRGBABlock::CopyPixelsTo(GetCurrentImage(), &mBlank);
    // On an empty stack a pop changes nothing.
    ASSERT_NO_FATAL_FAILURE(RunScript("empty", "cv_imagepop\n"));
    EXPECT_EQ(GetImageStackDepth(), 0);
    EXPECT_FALSE(Inked(70, 20));

    ASSERT_NO_FATAL_FAILURE(RunScript("push", "cv_airbrush 3\n"
                                              "cv_line 20 20 120 20 0 0\n"
                                              "cv_imagepush\n"
                                              "cv_rect 20 40 120 100 0\n"));
    EXPECT_EQ(GetImageStackDepth(), 1);
    ASSERT_TRUE(Inked(70, 20)) << "the line";
    ASSERT_TRUE(Inked(70, 40)) << "the rectangle";

    ASSERT_NO_FATAL_FAILURE(RunScript("pop", "cv_imagepop\n"));
    EXPECT_EQ(GetImageStackDepth(), 0);
    EXPECT_TRUE(Inked(70, 20)) << "the pushed picture holds the line";
    EXPECT_FALSE(Inked(70, 40)) << "and not the rectangle drawn after the push";
    // What the pop gave is the layer's image from then on.
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock stored(clip->mWidth, clip->mHeight);
    ASSERT_EQ(clip->mCurrentLayer->GetImage(stored, clip->mCurrentFrame), 1);
    EXPECT_EQ(stored.Row(40)[70], mBlank.Row(40)[70]);
    EXPECT_NE(stored.Row(20)[70], mBlank.Row(20)[70]);

    // One undo step takes the whole pop back: the rectangle shows again.
    ASSERT_NO_FATAL_FAILURE(RunScript("undo", "cv_undo\n"));
    EXPECT_TRUE(Inked(70, 40)) << "the rectangle is back";
    EXPECT_TRUE(Inked(70, 20)) << "and the line stays";
}

} // namespace
