// The built program on a real X server, given a project of one light clip and a pen of 14 pixels: a stroke painted over
// the canvas with no window over it reaches the screen, and a window opened over the canvas afterwards (the modal new
// project panel, Shift+N) leaves the painting where the window does not lie, dimmed like the rest of the program, and
// shows the stroke again, as it was before, when it closes. The pictures are kept as test artefacts
// ("test-artefacts/canvas_uncover_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class CanvasUncoverXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(CanvasUncoverXvfb, AWindowOverAFreshStrokeLeavesItAndShowsItAgainWhenItCloses) {
    auto run = StartOnPaper({"cmd=cv_pen 14 csize 0 cpower 0"});
    if (!Going())
        return;
    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture painted;
    ASSERT_TRUE(WaitForProbes(along, IsNotPaper, painted, "canvas_uncover_xvfb_painted.png")) << "err: " << run->Err();
    ExpectPaperAway(painted);

    // The panel over the window: the program behind it dimmed, the paper to one other colour.
    const auto [cornerX, cornerY] = At(0.02, 0.02);
    PressKeyWith(XK_Shift_L, XK_n);
    cWindowPicture covered;
    uint32_t dimmedPaper = kPaper;
    ASSERT_TRUE(WaitFor(
        [&, cornerX = cornerX, cornerY = cornerY] {
            covered = Settled(8);
            dimmedPaper = covered.At(cornerX, cornerY);
            return dimmedPaper != kPaper;
        },
        kPatience))
        << "the panel opens; err: " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("canvas_uncover_xvfb_covered.png"), covered));
    // Where the canvas is not the panel it is the painted canvas dimmed: no pixel of the stroke shows the dimmed
    // paper (the panel is drawn in colours of its own). The dimming takes colours a step or two from the paper's to
    // the same colour as the paper, so only the stroke's pixels well off the paper are counted.
    int32_t strokePixels = 0;
    int32_t lostStroke = 0;
    for (int32_t y = mCanvas.top; y <= mCanvas.bottom; ++y) {
        for (int32_t x = mCanvas.left; x <= mCanvas.right; ++x) {
            if (IsWithinStep(painted.At(x, y), kPaper, 8))
                continue;
            ++strokePixels;
            lostStroke += covered.At(x, y) == dimmedPaper ? 1 : 0;
        }
    }
    EXPECT_GT(strokePixels, 100);
    EXPECT_EQ(lostStroke, 0);

    // Escape closes it: the canvas shows what it showed before, pixel for pixel.
    PressKey(XK_Escape);
    cWindowPicture uncovered;
    EXPECT_TRUE(WaitFor(
        [&, cornerX = cornerX, cornerY = cornerY] {
            uncovered = Settled(8);
            return uncovered.At(cornerX, cornerY) == kPaper;
        },
        kPatience))
        << "the panel closes; err: " << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("canvas_uncover_xvfb_uncovered.png"), uncovered));
    int32_t differing = 0;
    for (int32_t y = mCanvas.top; y <= mCanvas.bottom; ++y)
        for (int32_t x = mCanvas.left; x <= mCanvas.right; ++x)
            differing += uncovered.At(x, y) != painted.At(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    for (const auto& [x, y] : along)
        EXPECT_NE(uncovered.At(x, y), kPaper) << x << "," << y;
}

} // namespace
