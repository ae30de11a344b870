// The built program on a real X server, given a project of three clips (red, green and blue, in that order in one
// shot): the layer panel's project tab shows the storyboard panel with the three clips as thumbnails side by side.
// Dragging the third clip's pane by its title onto the first pane puts the third clip first (the
// storyboard's clip order, read by a script a second start hands over, and the thumbnails' places on the screen);
// Ctrl+Z takes the move back. The pictures are kept as test artefacts ("test-artefacts/storyboard_panel_xvfb_*.png"
// in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/storyboard_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/shot.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nStoryboardXvfbTest;

constexpr int32_t kBoardClipWidth = 160;
constexpr int32_t kBoardClipHeight = 90;
struct cBoardClip {
    const char* name;
    uint32_t colour;
};
constexpr std::array<cBoardClip, 3> kBoardClips = {{{"red", 0xd23c1e}, {"green", 0x28b450}, {"blue", 0x3246be}}};

// The project: one shot of three clips, each painted all over in its colour.
std::string WriteBoardProject(const std::string& path) {
    return WriteNewClipProject(path, kBoardClipWidth, kBoardClipHeight, [](cMultiProject*) {
        cStoryboard* document = GetCurrentStoryboard();
        if (document == nullptr)
            return false;
        cStoryboard::cShot* shot = document->GetShot(0);
        while (shot->CountDrawings() < int32_t(kBoardClips.size()))
            shot->InsertNewDrawing(shot->CountDrawings());
        for (size_t i = 0; i < kBoardClips.size(); ++i) {
            cStoryboard::cDrawing* drawing = shot->GetDrawing(int32_t(i));
            drawing->SetName(Wide(kBoardClips[i].name));
            if (!FillClipPicture(drawing->GetContent(), kBoardClips[i].colour))
                return false;
        }
        shot->GetDrawing(0)->Activate();
        return true;
    });
}

class StoryboardPanelXvfb : public cXvfbProgramTest {
protected:
    // The thumbnails in the lower half of the window (the layer panel docked at the bottom; the canvas above it shows
    // the current clip), one box per clip colour.
    static std::array<cBox, 3> Thumbnails(const cWindowPicture& picture) {
        std::array<cBox, 3> boxes;
        for (size_t i = 0; i < kBoardClips.size(); ++i)
            boxes[i] = BoxWhere(picture.width, picture.height / 2, picture.height, [&](int32_t x, int32_t y) {
                return Near(picture.At(x, y), kBoardClips[i].colour);
            });
        return boxes;
    }
    // Whether the three thumbnails show, whole, on one line in the given order of clip indices, left to right.
    static bool ShownInOrder(const cWindowPicture& picture, const std::array<int32_t, 3>& order) {
        const std::array<cBox, 3> boxes = Thumbnails(picture);
        for (const cBox& box : boxes)
            if (!IsWholePicture(box))
                return false;
        for (size_t i = 1; i < order.size(); ++i) {
            const cBox& left = boxes[size_t(order[i - 1])];
            const cBox& right = boxes[size_t(order[i])];
            if (!(left.right < right.left) || left.top != right.top)
                return false;
        }
        return true;
    }
    // The clip names in storyboard order, as a script reads them.
    std::string ClipOrder() {
        return StoryboardClipNames(int32_t(kBoardClips.size()),
                                   [&](const std::string& script) { return AskByHandOver(*mRun, script); });
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(StoryboardPanelXvfb, DraggingAPaneReordersTheClipsAndUndoPutsThemBack) {
    const std::string project = WriteBoardProject(mBase + "/board.crvp");
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
    LaunchOnServer(&mRun, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();

    // The project tab, as the Project panel command opens it.
    EXPECT_EQ(AskByHandOver(*mRun, "cv_menushow Project\nanswer=\"shown\"\n"), "shown");
    const bool shown = WaitFor([&] { return ShownInOrder(Shoot(), {0, 1, 2}); }, kPatience);
    cWindowPicture before = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_panel_xvfb_before.png"), before));
    ASSERT_TRUE(shown) << mRun->Err();
    EXPECT_EQ(ClipOrder(), "red green blue");

    // The blue pane taken by its title (the strip above the picture) and dropped with its centre over the left part of
    // the red pane: the blue clip goes before the red one (into the red clip's shot, or a shot of its own before it
    // when the window's last move leaves the centre just before the red pane).
    const std::array<cBox, 3> boxes = Thumbnails(before);
    const cBox& red = boxes[0];
    const cBox& blue = boxes[2];
    const int32_t paneWidth = blue.Width() + 28;
    const int32_t redPaneLeft = red.left - 14;
    const int32_t blueCentre = (blue.left + blue.right) / 2;
    const int32_t titleY = blue.top - 13;
    const int32_t shift = redPaneLeft + paneWidth / 4 - blueCentre;
    DragAtEase({blueCentre, titleY}, {{blueCentre + shift / 2, titleY + 3}, {blueCentre + shift, titleY}});

    const bool moved = WaitFor([&] { return ShownInOrder(Shoot(), {2, 0, 1}); }, kPatience);
    const cWindowPicture after = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_panel_xvfb_moved.png"), after));
    ASSERT_TRUE(moved) << mRun->Err();
    EXPECT_EQ(ClipOrder(), "blue red green");

    // Ctrl+Z: the move is one undo step.
    MoveTo(before.width / 2, 40);
    PressKey(XK_z, true);
    const bool restored = WaitFor([&] { return ShownInOrder(Shoot(), {0, 1, 2}); }, kPatience);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_panel_xvfb_undone.png"), Settled()));
    ASSERT_TRUE(restored) << mRun->Err();
    EXPECT_EQ(ClipOrder(), "red green blue");

    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
