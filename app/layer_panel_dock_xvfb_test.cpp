// The built program on a real X server with the layer panel docked at the right edge and pinned, and only the left
// bin: a key bound to "LayerPanelToggle" unpins the panel, and once the pointer has stayed away from it for half a
// second it folds to its strip at the right edge; resting on the strip unfolds it again. The tools panel sits in the
// left bin: the room's layout says so after the program ends. A drag of the docked panel's grip widens it; dragged to
// the far left it stops 50 units short of the left bin.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

class LayerPanelDockXvfb : public cXvfbProgramTest {
protected:
    // The layer panel docked at the right edge, 300 wide and pinned, and only the left bin (the right one's strip
    // would stand where the folded panel's strip is); the program started with them, as StartOnServer does.
    void StartWithTheRightDock(std::unique_ptr<cProgramRun>* run) {
        WriteSettings({{u"WIN_Docked", u"1"},
                       {u"WIN_Pinned", u"1"},
                       {u"WIN_DockRight", u"1"},
                       {u"WIN_DockWidth", u"300"},
                       {u"WinVisible", u"1"}},
                      u"LayerPanel");
        WriteSettings({{u"Count", u"1"}, {u"binID_0", u"1"}, {u"Position_1", u"0"}, {u"Pinned_1", u"1"}}, u"ReqBin");
        if (!Going())
            return;
        StartOnServer(run);
    }
    // The pointer kept moving a little at one place for a while: the auto-reveal is checked on pointer events.
    void Linger(int32_t x, int32_t y, int rounds) const {
        for (int i = 0; i < rounds; ++i) {
            MoveTo(x + (i % 2) * 3, y);
            Pause(120);
        }
    }
    // A drag with the left button held, in steps.
    void Drag(int32_t fromX, int32_t toX, int32_t y) const {
        // The program sees the pointer over the grip before the press.
        MoveTo(fromX, y);
        Pause(200);
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        Pause(200);
        const int32_t steps = 8;
        for (int32_t i = 1; i <= steps; ++i)
            MoveTo(fromX + (toX - fromX) * i / steps, y);
        Pause(200);
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        Pause(300);
    }
    // A drag repeated, at most twice, while the row between the columns still shows what `before` shows there
    // (checked again once the program is idle, so that a drag it has not yet drawn is not made twice); the picture
    // after it. Each repeat waits long enough that its press is not taken for the second of a double press.
    cWindowPicture DragUntilChanged(int32_t fromX, int32_t toX, int32_t y, const cWindowPicture& before,
                                    int32_t firstColumn, int32_t endColumn) {
        cWindowPicture after;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                Pause(700);
            Drag(fromX, toX, y);
            after = Settled();
            if (after.Empty() || RowDifferences(before, after, y, firstColumn, endColumn) > 40)
                break;
            EXPECT_TRUE(WaitUntilIdle(std::chrono::seconds(30))) << "the program stays busy";
            after = Settled();
            if (RowDifferences(before, after, y, firstColumn, endColumn) > 40)
                break;
        }
        return after;
    }
    // How many pixels of a row differ between two pictures over a range of columns.
    static int32_t RowDifferences(const cWindowPicture& a, const cWindowPicture& b, int32_t y, int32_t from,
                                  int32_t to) {
        int32_t count = 0;
        for (int32_t x = from; x < to; ++x)
            if (!Near(a.At(x, y), b.At(x, y)))
                ++count;
        return count;
    }
};

TEST_F(LayerPanelDockXvfb, TheRightDockUnpinsFoldsToItsStripAndUnfoldsUnderTheResting) {
    WriteSettings({{u"Room", u"Room-1"}}, u"Main");
    WriteSettings({{u"F9", u"LayerPanelToggle"}}, u"Keyboard");
    // The room shows the tools panel; which bin holds it is the program's to say.
    WriteSettings({{u"Keyboard-F9", u"LayerPanelToggle"}, {u"ToolsReq-WinVisible", u"1"}}, u"Room-1");
    std::unique_ptr<cProgramRun> run;
    StartWithTheRightDock(&run);
    if (!Going())
        return;

    const cWindowPicture pinned = Settled();
    ASSERT_FALSE(pinned.Empty());
    const int32_t width = pinned.width;
    const int32_t height = pinned.height;
    const int32_t middle = height / 2;

    // Unpinned by the key, with the pointer over the canvas far from the panel: it folds after half a second.
    MoveTo(width / 3, middle);
    PressKey(XK_F9);
    // A loaded machine may take its time: the pointer keeps moving until the picture changes.
    EXPECT_TRUE(WaitFor(
        [&] {
            Linger(width / 3, middle, 4);
            return RowDifferences(pinned, Shoot(), middle, width - 280, width - 30) > 100;
        },
        std::chrono::seconds(30)));
    const cWindowPicture folded = Settled();
    ASSERT_FALSE(folded.Empty());
    // The 300-unit column left of the strip shows what lies under the panel now.
    EXPECT_GT(RowDifferences(pinned, folded, middle, width - 280, width - 30), 100);
    // The strip: one picture column per pixel column, the same colour down its whole height.
    const int32_t stripX = width - 9;
    for (int32_t y = height / 4; y < 3 * height / 4; y += 7)
        EXPECT_TRUE(Near(folded.At(stripX, y), folded.At(stripX, middle))) << "row " << y;

    // Resting on the strip unfolds the panel over the canvas, as it was shown pinned.
    EXPECT_TRUE(WaitFor(
        [&] {
            Linger(width - 8, middle, 4);
            return RowDifferences(folded, Shoot(), middle, width - 280, width - 30) > 100;
        },
        std::chrono::seconds(30)));
    const cWindowPicture unfolded = Settled();
    ASSERT_FALSE(unfolded.Empty());
    EXPECT_LT(RowDifferences(pinned, unfolded, middle, width - 280, width - 30), 50);
    EXPECT_GT(RowDifferences(folded, unfolded, middle, width - 280, width - 30), 100);

    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"LayerPanel", u"WIN_DockRight"), "1");
    EXPECT_EQ(ReadSetting(u"LayerPanel", u"WIN_Pinned"), "0");
    EXPECT_EQ(ReadSetting(u"Room-1", u"LayerPanel-DockRight"), "1");
    EXPECT_EQ(ReadSetting(u"Room-1", u"LayerPanel-Pinned"), "0");
    // The tools panel was docked in the left bin.
    EXPECT_EQ(ReadSetting(u"Room-1", u"ToolsReq-WinBinID"), "1");
    EXPECT_EQ(ReadSetting(u"Room-1", u"ToolsReq-WinVisible"), "1");
}

// The right dock 300 units wide at one pixel a unit: its frame ends 2 pixels beyond the window's right edge, so its
// grip (5 pixels along its inner left edge) starts 299 pixels from the right. Dragged 100 pixels left it is 400 wide
// and its grip moved with it; dragged from there to the far left it stops 50 pixels right of the free area's left
// edge, which the pinned left bin (208 wide, its frame 2 pixels beyond the window's left edge) leaves at 207.
TEST_F(LayerPanelDockXvfb, TheGripWidensTheRightDockUpToItsLimit) {
    WriteSettings({{u"ResolutionScaling", u"1"}}, u"AITools");
    std::unique_ptr<cProgramRun> run;
    StartWithTheRightDock(&run);
    if (!Going())
        return;

    // The first drag waits until the program has finished its start: on a busy machine a press that comes earlier
    // reaches it before the dock takes pointer input.
    EXPECT_TRUE(WaitUntilIdle(std::chrono::seconds(30))) << "the program stays busy";
    const cWindowPicture before = Settled();
    ASSERT_FALSE(before.Empty());
    const int32_t width = before.width;
    const int32_t middle = before.height / 2;

    // On a loaded machine a press can still come before the dock takes pointer input: a drag that left the picture
    // as it was is repeated (see DragUntilChanged).
    const cWindowPicture wider = DragUntilChanged(width - 297, width - 397, middle, before, width - 390, width - 310);
    // The 100 columns the panel took from the canvas show it now; its old content moved with its left edge.
    EXPECT_GT(RowDifferences(before, wider, middle, width - 390, width - 310), 40);

    // Long enough after the first release that the press is not a double press (which floats the panel): counted
    // from when the program has taken the release.
    EXPECT_TRUE(WaitUntilIdle(std::chrono::seconds(30))) << "the program stays busy";
    Pause(700);
    const int32_t limit = width + 1 - 207 - 50;
    const cWindowPicture widest = DragUntilChanged(width - 397, 5, middle, wider, width - limit + 20, width - 420);
    EXPECT_GT(RowDifferences(wider, widest, middle, width - limit + 20, width - 420), 100);
    // Left of its limit the canvas keeps the little room left to it, the left bin stays in view as it was.
    EXPECT_LT(RowDifferences(wider, widest, middle, 20, 190), 20);

    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"LayerPanel", u"WIN_DockRight"), "1");
    EXPECT_EQ(ReadSetting(u"LayerPanel", u"WIN_DockWidth"), std::to_string(limit));
}

} // namespace
