// The built program on a real X server, on a project of one light clip with the pen chosen: the colour panel starts
// open in the left docking bin and shows the chromatic wheel; a click at the top of its inner ring turns the A colour
// to red's hue and a click near the triangle's hue corner makes it a strong red; with the panel closed by "p", a drag
// over the canvas paints a red stroke. The pictures of the wheel and of the stroke are kept as test artefacts
// ("test-artefacts/chromatic_wheel_xvfb.png" and "chromatic_wheel_xvfb_stroke.png" in the build tree).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

uint32_t ChromaticWheelRed(uint32_t c) {
    return (c >> 16) & 0xFF;
}
uint32_t Green(uint32_t c) {
    return (c >> 8) & 0xFF;
}
uint32_t Blue(uint32_t c) {
    return c & 0xFF;
}

// Where the wheel's inner ring is on the screen: the ring shows the pure hues, red at its top and cyan at its bottom.
struct cWheelPlace {
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t ringRadius = 0; // to the outer edge of the inner ring
};

bool FindWheel(const cWindowPicture& picture, cWheelPlace& place) {
    int32_t redTop = INT_MAX;
    int32_t cyanBottom = -1;
    int64_t cyanX = 0;
    int32_t cyanCount = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.At(x, y);
            if (ChromaticWheelRed(c) >= 250 && Green(c) <= 20 && Blue(c) <= 20)
                redTop = std::min(redTop, y);
            if (ChromaticWheelRed(c) <= 20 && Green(c) >= 250 && Blue(c) >= 230) {
                cyanBottom = std::max(cyanBottom, y);
                cyanX += x;
                ++cyanCount;
            }
        }
    }
    if (cyanCount < 10 || redTop == INT_MAX || cyanBottom - redTop < 40)
        return false;
    place.centreX = int32_t(cyanX / cyanCount);
    place.centreY = (redTop + cyanBottom) / 2;
    place.ringRadius = (cyanBottom - redTop) / 2;
    return true;
}

class ChromaticWheelXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(ChromaticWheelXvfb, AClickInTheWheelSetsTheColourOfTheNextStroke) {
    auto run = StartOnPaper({"cmd=cv_pen 8 csize 0 cpower 0"});
    if (!Going())
        return;

    // The colour panel is open in its bin, on the wheel.
    MoveTo(4, 4);
    cWindowPicture opened;
    cWheelPlace wheel;
    ASSERT_TRUE(WaitFor([&] { return FindWheel(opened = Shoot(), wheel); }, std::chrono::seconds(30)))
        << "the wheel shows" << run->Err();

    // The top of the inner ring is hue 0; the triangle's hue corner then points up, and a click below it, inside the
    // triangle, gives a strong red.
    Click(wheel.centreX, wheel.centreY - wheel.ringRadius + 3);
    TakeInput(std::chrono::milliseconds(300));
    Click(wheel.centreX, wheel.centreY - wheel.ringRadius * 55 / 100);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(4, 4);
    const cWindowPicture chosen = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("chromatic_wheel_xvfb.png"), chosen));

    // With the panel closed, the pen paints in the A colour.
    PressKey(XK_p, false);
    TakeInput(std::chrono::milliseconds(500));
    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture painted;
    const bool red = WaitForProbes(
        along,
        [](const cWindowPicture& picture, int32_t x, int32_t y) {
            const uint32_t c = picture.At(x, y);
            return ChromaticWheelRed(c) > Green(c) + 60 && ChromaticWheelRed(c) > Blue(c) + 60;
        },
        painted, "chromatic_wheel_xvfb_stroke.png");
    EXPECT_TRUE(red) << "the stroke is red" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
