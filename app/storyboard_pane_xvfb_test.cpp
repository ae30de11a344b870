// The built program on a real X server, given a project of two shots: "red" and "green" (colour label 3) in the first,
// "blue" alone in the second. The layer panel's project tab shows a clip pane for each: the green pane's background
// is its label's colour, the shot of one clip has its marks on both sides, a click on a pane's duration hides the
// clip (its picture goes dark), the context menu of a picture duplicates its clip and a double-click on a title
// renames the clip in place (a script reads the names).
// The pictures are kept as test artefacts ("test-artefacts/storyboard_pane_xvfb_*.png" in the build tree).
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
#include "document/color_groups.h"
#include "document/shot.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nStoryboardXvfbTest;

constexpr int32_t kPaneClipWidth = 160;
constexpr int32_t kPaneClipHeight = 90;
struct cPaneClip {
    const char* name;
    uint32_t colour;
    int32_t shot;
    int32_t label;
};
constexpr std::array<cPaneClip, 3> kPaneClips = {
    {{"red", 0xd23c1e, 0, 0}, {"green", 0x28b450, 0, 3}, {"blue", 0x3246be, 1, 0}}};

// The colour of label 3 in the written project.
uint32_t gLabelColour = 0;

std::string WritePaneProject(const std::string& path) {
    return WriteNewClipProject(path, kPaneClipWidth, kPaneClipHeight, [](cMultiProject*) {
        cStoryboard* document = GetCurrentStoryboard();
        if (document == nullptr)
            return false;
        document->GetShot(0)->InsertNewDrawing(1);
        document->InsertShot(1, true);
        for (size_t i = 0; i < kPaneClips.size(); ++i) {
            cStoryboard::cDrawing* drawing = document->GetDrawingAt(int32_t(i));
            drawing->SetName(Wide(kPaneClips[i].name));
            drawing->SetColorIdx(kPaneClips[i].label);
            if (!FillClipPicture(drawing->GetContent(), kPaneClips[i].colour))
                return false;
        }
        gLabelColour = document->GetColorGroups()->GetColor(3) & 0xFFFFFFu;
        document->GetDrawingAt(0)->Activate();
        return true;
    });
}

class StoryboardPaneXvfb : public cXvfbProgramTest {
protected:
    // The pictures of the clips in the lower half of the window (the layer panel docked at the bottom).
    static cBox Picture(const cWindowPicture& picture, uint32_t colour) {
        return BoxWhere(picture.width, picture.height / 2, picture.height,
                        [&](int32_t x, int32_t y) { return Near(picture.At(x, y), colour); });
    }
    static bool AllShown(const cWindowPicture& picture) {
        for (const cPaneClip& clip : kPaneClips) {
            const cBox box = Picture(picture, clip.colour);
            if (!IsWholePicture(box))
                return false;
        }
        return true;
    }
    // The clip names in storyboard order, as a script reads them.
    std::string ClipNames(int32_t count) {
        return StoryboardClipNames(count, [&](const std::string& script) { return AskByHandOver(*mRun, script); });
    }
    // The rectangle where two pictures differ right of and below a point (the status bar at the left changes with the
    // pointer too).
    static cBox Difference(const cWindowPicture& a, const cWindowPicture& b, int32_t fromX, int32_t fromY) {
        return BoxWhere(a.width, fromY, a.height,
                        [&](int32_t x, int32_t y) { return x >= fromX && a.At(x, y) != b.At(x, y); });
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(StoryboardPaneXvfb, PanesShowLabelsAndShotMarksHideAndDuplicateTheirClips) {
    const std::string project = WritePaneProject(mBase + "/panes.crvp");
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_NE(gLabelColour, 0u);
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
    LaunchOnServer(&mRun, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();

    EXPECT_EQ(AskByHandOver(*mRun, "cv_menushow Project\nanswer=\"shown\"\n"), "shown");
    const bool shown = WaitFor([&] { return AllShown(Shoot()); }, kPatience);
    const cWindowPicture before = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_pane_xvfb_before.png"), before));
    ASSERT_TRUE(shown) << mRun->Err();
    const cBox red = Picture(before, kPaneClips[0].colour);
    const cBox green = Picture(before, kPaneClips[1].colour);
    const cBox blue = Picture(before, kPaneClips[2].colour);

    // The panes' margins (9 pixels left of the pictures): the green pane in its label's colour; the red and blue
    // panes in the colour of no label, the red one (the current clip) lighter.
    const int32_t middle = (green.top + green.bottom) / 2;
    EXPECT_TRUE(Near(before.At(green.left - 9, middle), gLabelColour)) << std::hex << before.At(green.left - 9, middle);
    const uint32_t plain = before.At(blue.left - 9, middle);
    EXPECT_FALSE(Near(plain, gLabelColour));
    EXPECT_FALSE(Near(before.At(red.left - 9, middle), plain));

    // The view's background below the panes; the stripe of the shot marks at the outer edges of each shot (the
    // pane's first two pixels), and none between the clips of one shot.
    const uint32_t view = before.At(blue.left, blue.bottom + 60);
    EXPECT_EQ(before.At(blue.left - 14, middle), view);
    EXPECT_EQ(before.At(blue.right + 14 - 1, middle), view);
    EXPECT_EQ(before.At(red.left - 14, middle), view);
    EXPECT_EQ(before.At(green.right + 14 - 1, middle), view);
    EXPECT_NE(before.At(green.left - 14, middle), view);
    EXPECT_NE(before.At(red.right + 14 - 1, middle), view);

    // A click on the red pane's duration (the right end of the strip above the picture) hides the clip: its picture
    // goes dark and crossed out.
    Click(red.right, red.top - 13);
    const bool dark = WaitFor(
        [&] {
            const uint32_t p = Shoot().At((red.left + red.right) / 2, red.top + 10);
            return ((p >> 16) & 0xFF) < 0x80 && !Near(p, kPaneClips[0].colour);
        },
        kPatience);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_pane_xvfb_hidden.png"), Settled()));
    EXPECT_TRUE(dark);

    // The green picture's context menu: its eighth row (separators count) duplicates the clip.
    const cWindowPicture closed = Settled();
    const int32_t menuX = (green.left + green.right) / 2;
    const int32_t menuY = (green.top + green.bottom) / 2;
    Click(menuX, menuY, 3);
    cWindowPicture opened = closed;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Shoot();
            return Difference(closed, opened, green.right + 5, green.top - 200).count > 1000;
        },
        kPatience));
    opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_pane_xvfb_menu.png"), opened));
    // The menu opens over the pointer; right of the picture (whose hover preview changes it too) only the menu
    // differs.
    const cBox menu = Difference(closed, opened, green.right + 5, green.top - 200);
    const int32_t rowX = green.right + 30;
    const int32_t rowY = menu.top + 4 + 7 * 17 + 8;
    ASSERT_TRUE(HoverMenuRow(opened, rowX, rowY));
    Click(rowX, rowY);
    const bool duplicated =
        WaitFor([&] { return Picture(Shoot(), kPaneClips[1].colour).Width() > green.Width() + 60; }, kPatience);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_pane_xvfb_duplicated.png"), Settled()));
    EXPECT_TRUE(duplicated);
    const std::string names = ClipNames(4);
    EXPECT_EQ(names.substr(0, 10), "red green ") << names;
    EXPECT_EQ(names.substr(names.size() - 5), " blue") << names;

    // A double-click on the blue pane's title opens the editor over it: the typed name, ended with Enter, is the clip's
    // new name.
    const cBox blueNow = Picture(Settled(), kPaneClips[2].colour);
    const int32_t titleX = (blueNow.left + blueNow.right) / 2;
    const int32_t titleY = blueNow.top - 13;
    const cWindowPicture plainTitle = Settled();
    Click(titleX, titleY);
    Click(titleX, titleY);
    const bool editing = WaitFor(
        [&] {
            const cWindowPicture now = Shoot();
            return Difference(plainTitle, now, blueNow.left - 20, blueNow.top - 40).count > 200;
        },
        kPatience);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_pane_xvfb_rename.png"), Settled()));
    ASSERT_TRUE(editing);
    PressKeyWith(XK_Control_L, XK_a);
    TypeText("azure");
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(500));
    const std::string renamed = ClipNames(4);
    EXPECT_EQ(renamed.substr(renamed.size() - 6), " azure") << renamed;

    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
