// The built program on a real X server, on a paper project: a key bound to "GuidelineAddVanishPoint1FromLines"
// starts placing a vanishing point found from two lines; four clicks on the canvas draw the two lines, and the rays
// through the point where they meet then cross the canvas. The picture is kept as a test artefact
// ("test-artefacts/guideline_vanish_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class GuidelineVanishXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The canvas pixels that are not paper.
    int32_t TintedPixels(const cWindowPicture& picture) const {
        int32_t count = 0;
        for (int32_t y = mCanvas.top + 2; y < mCanvas.bottom - 2; ++y)
            for (int32_t x = mCanvas.left + 2; x < mCanvas.right - 2; ++x)
                count += picture.At(x, y) != kPaper ? 1 : 0;
        return count;
    }
    // Whether a pixel within two rows of the probe is not paper.
    static bool TintedNear(const cWindowPicture& picture, cProbe probe) {
        for (int32_t dy = -2; dy <= 2; ++dy)
            if (picture.At(probe.first, probe.second + dy) != kPaper)
                return true;
        return false;
    }
};

TEST_F(GuidelineVanishXvfb, FourClicksFindTheVanishingPointAndItsRaysShow) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[Keyboard]\n"
                                               "F9=GuidelineAddVanishPoint1FromLines\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    ASSERT_EQ(TintedPixels(Settled()), 0);

    PressKey(XK_F9);
    TakeInput(std::chrono::milliseconds(300));
    // Line 1 falls to the right, line 2 rises to the right: they meet at 60 % of the width, half the height.
    for (const cProbe& at : {At(0.2, 0.3), At(0.4, 0.4), At(0.2, 0.7), At(0.4, 0.6)})
        Click(at.first, at.second);
    // The pointer leaves the canvas so that nothing under it is mistaken for a ray.
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);

    cWindowPicture picture;
    // The horizontal ray runs through the meeting point to the right edge of the canvas.
    const cProbe onRay = At(0.9, 0.5);
    const bool shown = WaitFor(
        [&] {
            picture = Shoot();
            return TintedNear(picture, onRay) && TintedPixels(picture) > 2 * mCanvas.Width();
        },
        std::chrono::seconds(30));
    picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_vanish_xvfb.png"), picture));
    EXPECT_TRUE(shown) << "tinted " << TintedPixels(picture) << " err: " << run->Err();
    // Away from every ray and line: the top left corner stays paper.
    const cProbe corner = At(0.02, 0.02);
    EXPECT_EQ(picture.At(corner.first, corner.second), kPaper);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
