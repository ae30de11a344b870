// The built program on a real X server, driven with XTest input: two frames are appended with the keyboard, the right
// button on the menu panel's undo button opens the undo panel with one row per change, the newest drawn selected, and a
// click on the older row undoes the newer change: the info bar tells of it and the selection moves to the clicked
// row. The pictures with the panel open, before and after the click, are kept as test artefacts
// ("test-artefacts/undo_panel_xvfb.png" and "undo_panel_xvfb_jumped.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;

using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

// Where the undo panel's inner area is made (interface units at scale 1, the main window's client coordinates),
// and its list's place below the buttons.
constexpr int32_t kUndoPanelPanelX = 160;
constexpr int32_t kUndoPanelPanelY = 150;
constexpr int32_t kPanelSize = 191;
constexpr int32_t kListTop = 33;
constexpr int32_t kRowPitch = 19;
// The default scheme's "mGadgetStatSelected".
constexpr uint32_t kSelectedRow = 0x4d6565;
// The menu panel's undo button, docked under the main menu's strip.
constexpr int32_t kUndoButtonX = 118;
constexpr int32_t kUndoButtonY = 34;
constexpr int32_t kUndoPanelRestX = 900;
constexpr int32_t kUndoPanelRestY = 600;

class UndoPanelXvfb : public cXvfbProgramTest {
protected:
    // The info bar along the bottom, read with the pointer resting over the desktop.
    std::vector<uint32_t> InfoBand() const { return cXvfbProgramTest::InfoBand(kUndoPanelRestX, kUndoPanelRestY); }

    // Pixels of the panel's square that differ between two pictures.
    static int32_t PanelChanges(const cPicture& a, const cPicture& b) {
        int32_t changed = 0;
        for (int32_t y = kUndoPanelPanelY; y < kUndoPanelPanelY + kPanelSize && y < a.height && y < b.height; ++y)
            for (int32_t x = kUndoPanelPanelX; x < kUndoPanelPanelX + kPanelSize && x < a.width && x < b.width; ++x)
                changed += a.At(x, y) != b.At(x, y) ? 1 : 0;
        return changed;
    }

    // Pixels of a list row, across the panel's width, in the colour the newest done change's row is filled with.
    static int32_t SelectedPixels(const cPicture& picture, int32_t rowY) {
        int32_t count = 0;
        for (int32_t x = kUndoPanelPanelX; x < kUndoPanelPanelX + kPanelSize - 20 && x < picture.width; ++x)
            count += Near(picture.At(x, rowY), kSelectedRow) ? 1 : 0;
        return count;
    }
};

TEST_F(UndoPanelXvfb, AClickOnARowOfTheUndoPanelJumpsTheHistory) {
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (IsSkipped() || HasFatalFailure())
        return;

    // With nothing done yet, Ctrl+Z shows the notice that nothing can be undone.
    const std::vector<uint32_t> quiet = InfoBand();
    PressKey(XK_z, true);
    std::vector<uint32_t> nothingToUndo;
    ASSERT_TRUE(WaitFor([&] { return (nothingToUndo = InfoBand()) != quiet; }, kPatience)) << run->Err();

    // Two changes: each "i" asks how many frames to append to the project, and the answer 1 appends one.
    for (int32_t change = 0; change < 2; ++change) {
        PressKey(XK_i, false);
        TakeInput(std::chrono::milliseconds(800));
        PressKey(XK_1, false);
        TakeInput(std::chrono::milliseconds(200));
        PressKey(XK_Return, false);
        TakeInput(std::chrono::milliseconds(800));
    }

    // The menu panel's undo button shows its arrow: ink of the icon set's light theme on the button.
    const cPicture closed = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("undo_panel_xvfb_button.png"), closed));
    EXPECT_GE(IconInkPixels(closed, kUndoButtonX, kUndoButtonY), 12) << "the undo button shows its arrow";

    // The right button on the menu panel's undo button opens the panel.
    Click(kUndoButtonX, kUndoButtonY, 3);
    cPicture opened;
    const bool shown = WaitFor(
        [&] {
            MoveTo(kUndoPanelRestX, kUndoPanelRestY);
            opened = Shoot();
            return PanelChanges(closed, opened) > 5000;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("undo_panel_xvfb.png"), opened));
    ASSERT_TRUE(shown) << "the undo panel opens" << run->Err();

    // The newest done change's row is filled with the scheme's selected colour: the top row while nothing is
    // undone. A click on the older row below it makes that one the newest done change: the newer one is undone.
    // Each row is probed along its top edge, above the text.
    const int32_t newerRowY = kUndoPanelPanelY + kListTop + 2;
    const int32_t olderRowY = newerRowY + kRowPitch;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cPicture shot = Shoot();
            return SelectedPixels(shot, newerRowY) > 100 && SelectedPixels(shot, olderRowY) == 0;
        },
        std::chrono::seconds(30)))
        << "two rows, the newer one selected" << run->Err();
    const std::vector<uint32_t> beforeClick = InfoBand();
    Click(kUndoPanelPanelX + 60, olderRowY + 6, 1);
    EXPECT_TRUE(WaitFor([&] { return InfoBand() != beforeClick; }, std::chrono::seconds(30)))
        << "the info bar tells of the undo" << run->Err();
    cPicture jumped;
    EXPECT_TRUE(WaitFor(
        [&] {
            MoveTo(kUndoPanelRestX, kUndoPanelRestY);
            jumped = Shoot();
            return SelectedPixels(jumped, olderRowY) > 100 && SelectedPixels(jumped, newerRowY) == 0;
        },
        std::chrono::seconds(30)))
        << "the older row is the newest done change now";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("undo_panel_xvfb_jumped.png"), jumped));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
