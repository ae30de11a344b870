// The built program on a real X server: a key bound to "OpenChronoPanel" opens the stopwatch (a window of 191 x 503
// units with its face in the upper part); a click on its start button sets the clock running, so the face's hands move
// from one picture to the next; a key bound to "StopwatchMarkTime" takes a mark, which adds a row to the mark list in
// the lower part; a key bound to "ToggleChronoPanel" closes it. The pictures are kept as test artefacts
// ("test-artefacts/chrono_panel_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace nChronoPanelXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;
using nProjectWindowXvfbTest::ChangedPixels;

class ChronoPanelXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(ChronoPanelXvfb, TheStopwatchOpensRunsAndListsItsMarks) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                               "[Keyboard]\nF5=OpenChronoPanel\nF6=StopwatchMarkTime\n"
                                               "F7=ToggleChronoPanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture picture;
    // The window opens left of the canvas, where it is made; elsewhere the main window changes too (the menu panel's
    // buttons), so only the columns left of the canvas count.
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = BoxWhere(picture.width, 40, picture.height, [&](int32_t x, int32_t y) {
                return x >= 100 && x < 420 && before.At(x, y) != picture.At(x, y);
            });
            return panel.Width() > 150 && panel.Height() > 400;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("chrono_panel_xvfb_open.png"), picture));
    // The window is 260 pixels wide; a column of its frame's shade beside it may change too.
    EXPECT_LE(panel.Width(), 262);
    // Below the title: the buttons' row, the face, the switches, the marks field and the list.
    const int32_t faceTop = panel.top + 60, faceBottom = panel.top + 250;
    const int32_t listTop = panel.top + 360, listBottom = panel.bottom - 8;

    // The start button: right of the 50-unit mark button, in the top row.
    Click(panel.left + 95, panel.top + 38);
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(700));
    const cWindowPicture first = Settled(2);
    // The face moves on by itself: looked at until it has.
    cWindowPicture later;
    EXPECT_TRUE(WaitFor(
        [&] {
            later = Shoot();
            return ChangedPixels(first, later, panel, faceTop, faceBottom) > 20;
        },
        std::chrono::seconds(20)))
        << "the face does not move";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("chrono_panel_xvfb_running.png"), later));

    // A mark adds a row to the list.
    const cWindowPicture unmarked = Settled(2);
    PressKey(XK_F6);
    EXPECT_TRUE(WaitFor([&] { return ChangedPixels(unmarked, Settled(2), panel, listTop, listBottom) > 20; },
                        std::chrono::seconds(10)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("chrono_panel_xvfb_marked.png"), Settled(2)));

    PressKey(XK_F7);
    EXPECT_TRUE(WaitFor([&] { return ChangedPixels(before, Settled(8), panel, panel.top + 8, panel.top + 8) < 4; },
                        std::chrono::seconds(10)));
}

} // namespace
} // namespace nChronoPanelXvfbTests
