// The built program on a real X server, on a paper project: a key bound to the action "GuidelineAddGrid" adds a grid
// guideline, and the grid shows on the canvas by itself, with the pointer resting away from it and no other input
// (the clip's redraw request is carried out by the program's idle turn). The picture is kept as a test artefact
// ("test-artefacts/guideline_add_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class GuidelineAddXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The canvas pixels that are not paper.
    int32_t Tinted(const cWindowPicture& picture) const {
        int32_t count = 0;
        for (int32_t y = mCanvas.top + 2; y < mCanvas.bottom - 2; ++y)
            for (int32_t x = mCanvas.left + 2; x < mCanvas.right - 2; ++x)
                count += picture.At(x, y) != kPaper ? 1 : 0;
        return count;
    }
};

TEST_F(GuidelineAddXvfb, AGridAddedByItsKeyShowsWithoutAnyOtherInput) {
    // No brush preview under the pointer, the tools panel closed, and F9 bound to the action.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                              "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[Keyboard]\nF9=GuidelineAddGrid\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    // The pointer rests over the window's menu bar, away from the canvas, from here on.
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    const cWindowPicture before = Settled();
    ASSERT_EQ(Tinted(before), 0);

    PressKey(XK_F9);
    cWindowPicture picture;
    // The grid's lines cross the whole canvas: many of its pixels change colour.
    const bool shown = WaitFor(
        [&] {
            picture = Shoot();
            return Tinted(picture) > mCanvas.Width();
        },
        std::chrono::seconds(30));
    picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_add_xvfb.png"), picture));
    EXPECT_TRUE(shown) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
