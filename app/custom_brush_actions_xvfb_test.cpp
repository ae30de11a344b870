// The built program on a real X server: a red bar of 30 x 10 pixels on the clip is cut into the custom brush by the
// script command on the command line; the key "c" ("RotateBrush") starts the rotation, a drag straight up from its
// centre turns the brush a quarter turn, and a click then stamps the bar upright: red above and below the click,
// paper beside it. The second button during a rotation ends it without change.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace nCustomBrushActionsXvfbTest {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kBarRed = 0xff0000;
constexpr int32_t kBarLeft = 100;
constexpr int32_t kBarTop = 50;
constexpr int32_t kBarWidth = 30;
constexpr int32_t kBarHeight = 10;
// The rotation's arm: 16 pixels from its centre to the pointer at first (the bar is narrower than 32).
constexpr int32_t kArm = 16;

bool IsBarRed(const cWindowPicture& picture, int32_t x, int32_t y) {
    const uint32_t c = picture.At(x, y);
    return (c >> 16) > 200 && ((c >> 8) & 0xff) < 60 && (c & 0xff) < 60;
}

class CustomBrushActionsXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The program on a clip with the red bar, the bar cut into the brush; the clip's top-left corner on the screen.
    bool StartWithBarBrush(std::unique_ptr<cProgramRun>& run, int32_t& originX, int32_t& originY) {
        mProject = WriteOneClipProject(mBase + "/bar.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
            const bool onBar = x >= kBarLeft && x < kBarLeft + kBarWidth && y >= kBarTop && y < kBarTop + kBarHeight;
            return onBar ? kBarRed : kPaper;
        });
        run = StartOnPaper({"cmd=cv_brushcut 100 50 129 59 0 0 0 0"});
        if (!Going())
            return false;
        // The bar within the canvas (the window's own red marks elsewhere left out).
        const cWindowPicture picture = Settled();
        const cBox bar = BoxWhere(picture.width, mCanvas.top, mCanvas.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= mCanvas.left && x <= mCanvas.right && picture.At(x, y) == kBarRed;
        });
        EXPECT_EQ(bar.Width(), kBarWidth) << "the canvas is shown at 100 %";
        EXPECT_EQ(bar.Height(), kBarHeight);
        originX = bar.left - kBarLeft;
        originY = bar.top - kBarTop;
        return bar.Width() == kBarWidth;
    }

    // A click on the canvas stamps the brush; the probes above and below it, and beside it.
    void StampAndProbe(int32_t x, int32_t y, std::vector<cProbe>& vertical, std::vector<cProbe>& horizontal) {
        Click(x, y);
        MoveTo(x, 4);
        TakeInput(std::chrono::milliseconds(300));
        vertical = {{x, y - 12}, {x, y + 12}};
        horizontal = {{x - 12, y}, {x + 12, y}};
    }
};

TEST_F(CustomBrushActionsXvfb, TheRotateKeyTurnsTheBrushThatTheNextClickStamps) {
    std::unique_ptr<cProgramRun> run;
    int32_t originX = 0;
    int32_t originY = 0;
    if (!StartWithBarBrush(run, originX, originY))
        return;

    // The rotation: "c" with the pointer on the canvas; the brush follows the pointer until the press, the drag goes
    // straight up from the centre (an arm's length left of the press).
    const int32_t pressX = originX + 300;
    const int32_t pressY = originY + 150;
    MoveTo(pressX, pressY);
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_c);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(pressX + 1, pressY);
    MoveTo(pressX, pressY);
    Drag({pressX, pressY}, {{pressX - kArm, pressY - 40}}, 12, 60);
    TakeInput(std::chrono::milliseconds(300));

    std::vector<cProbe> vertical;
    std::vector<cProbe> horizontal;
    StampAndProbe(originX + 300, originY + 220, vertical, horizontal);
    cWindowPicture picture;
    const bool stamped = WaitForProbes(vertical, IsBarRed, picture, "custom_brush_rotate_xvfb.png");
    ASSERT_TRUE(stamped) << "err: " << run->Err();
    for (const auto& [x, y] : horizontal)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
}

TEST_F(CustomBrushActionsXvfb, TheSecondButtonEndsTheRotationAndTheBrushStaysLevel) {
    std::unique_ptr<cProgramRun> run;
    int32_t originX = 0;
    int32_t originY = 0;
    if (!StartWithBarBrush(run, originX, originY))
        return;

    const int32_t pressX = originX + 300;
    const int32_t pressY = originY + 150;
    MoveTo(pressX, pressY);
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_c);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(pressX - kArm, pressY - 40);
    Click(pressX - kArm, pressY - 40, 3);
    TakeInput(std::chrono::milliseconds(300));

    std::vector<cProbe> vertical;
    std::vector<cProbe> horizontal;
    StampAndProbe(originX + 300, originY + 220, vertical, horizontal);
    cWindowPicture picture;
    const bool stamped = WaitForProbes(horizontal, IsBarRed, picture, "custom_brush_rotate_cancel_xvfb.png");
    ASSERT_TRUE(stamped) << "err: " << run->Err();
    for (const auto& [x, y] : vertical)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
}

} // namespace nCustomBrushActionsXvfbTest
