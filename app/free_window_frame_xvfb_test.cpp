// The built program on a real X server: the pixel tracker (F5, "OpenPixelTrackerPanel") and the gradient editor (F6,
// "OpenGradient") open as free windows where their settings place them, each with its title bar, which shows the
// window's name, and a close box at the bar's right end; a click on the close box closes the window and uncovers what
// lay behind it. The pictures are kept as test artefacts ("test-artefacts/free_window_frame_xvfb_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

struct cFreeWindowCase {
    const char* name;
    KeySym key;
    int32_t x, y;                    // the window's inner top left, as its settings give it
    int32_t innerWidth, innerHeight; // at interface scale 1
};

constexpr cFreeWindowCase kFreeWindows[] = {
    {"pixel_tracker", XK_F5, 620, 140, 191, 470},
    {"gradient_editor", XK_F6, 560, 300, 286, 213},
};

// Pixels of a picture's rows top to bottom and columns left to right that stand out from the colour at the start of
// their row (the bar's own colour): the ink of a text or an icon drawn on the bar.
int32_t InkOnBar(const cWindowPicture& picture, int32_t left, int32_t right, int32_t top, int32_t bottom,
                 int32_t base) {
    int32_t ink = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint32_t bar = picture.At(base, y);
        for (int32_t x = left; x <= right; ++x) {
            const uint32_t c = picture.At(x, y);
            int32_t difference = 0;
            for (int shift = 0; shift < 24; shift += 8)
                difference =
                    std::max(difference, std::abs(int32_t((c >> shift) & 0xff) - int32_t((bar >> shift) & 0xff)));
            ink += difference > 64 ? 1 : 0;
        }
    }
    return ink;
}

class FreeWindowFrameXvfb : public cXvfbProgramTest {};

TEST_F(FreeWindowFrameXvfb, TheTrackerAndTheGradientEditorShowTheirTitleBarAndCloseOnTheCloseBox) {
    std::string settings = "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\nF5=OpenPixelTrackerPanel\n"
                           "F6=OpenGradient\n";
    settings += "[PixelTracker]\nWIN_X=" + std::to_string(kFreeWindows[0].x) +
                "\nWIN_Y=" + std::to_string(kFreeWindows[0].y) + "\n";
    settings += "[Gradient]\nWIN_X=" + std::to_string(kFreeWindows[1].x) +
                "\nWIN_Y=" + std::to_string(kFreeWindows[1].y) + "\n";
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), settings));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    MoveTo(1200, 1000);

    for (const cFreeWindowCase& window : kFreeWindows) {
        SCOPED_TRACE(window.name);
        // The frame: a one-pixel border around the inner area, the title bar (22 rows) above it inside the border.
        const int32_t frameLeft = window.x - 1;
        const int32_t frameTop = window.y - 24;
        const int32_t frameRight = window.x + window.innerWidth;
        const int32_t frameBottom = window.y + window.innerHeight;
        const int32_t barTop = frameTop + 2;
        const int32_t barBottom = barTop + 21;
        const cWindowPicture before = Settled(8);
        PressKey(window.key);
        cWindowPicture opened;
        ASSERT_TRUE(WaitFor(
            [&] {
                opened = Settled(8);
                const cBox changed = Difference(before, opened, frameTop, frameBottom + 1);
                return changed.left <= frameLeft + 1 && changed.right >= frameRight - 1 &&
                       changed.top <= frameTop + 1 && changed.bottom >= frameBottom - 1;
            },
            std::chrono::seconds(60)))
            << "the window does not open at its place\n"
            << run->Err();
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("free_window_frame_xvfb_") + window.name + ".png"), opened));

        // The bar is not the window's background: it shows the title from its left end and the close box's cross
        // at its right end, 14 pixels wide inside the border.
        EXPECT_GT(InkOnBar(opened, window.x + 2, frameRight - 40, barTop, barBottom, window.x + 1), 40) << "no title";
        EXPECT_GT(InkOnBar(opened, frameRight - 15, frameRight - 2, barTop, barBottom, window.x + 1), 10)
            << "no close box";

        // The close box closes the window: what lay behind it shows again.
        Click(frameRight - 9, (barTop + barBottom) / 2);
        MoveTo(1200, 1000);
        cWindowPicture closed;
        const cBox area{frameLeft, frameTop, frameRight, frameBottom, 1};
        EXPECT_TRUE(WaitFor(
            [&] {
                closed = Settled(8);
                return ChangedPixels(before, closed, area, frameTop, frameBottom) == 0;
            },
            std::chrono::seconds(30)))
            << "the window stays after a click on its close box";
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
