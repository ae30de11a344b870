// The built program on a real X server, on a paper project: the main panel's "Camera" entry (chosen by its script
// word) makes the camera tool current; a click on the canvas gives the clip's camera path its first key, whose frame
// covers the clip; the size key "-" pressed twenty times zooms that key out to 80 %, so that the frame's edges stand
// inside the canvas, and as many Ctrl+Z bring the frame back to the clip's edges. The pictures are kept as test
// artefacts ("test-artefacts/camera_tool_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// Zoomed to 0.8 about the clip's centre (240, 150), the camera frame's edges stand at x 48 and 432, y 30 and 270.
constexpr int32_t kZoomSteps = 20;

class CameraToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The window's point of a clip pixel: the canvas box holds the whole clip at the view's scale.
    cProbe Pixel(double x, double y) const { return At(x / kClipWidth, y / kClipHeight); }
    // Points on the zoomed frame's four edges, away from the line of the key's centre to its rotation handle.
    std::vector<cProbe> ZoomedEdges() const {
        return {Pixel(48, 150), Pixel(432, 100), Pixel(240, 30), Pixel(240, 270)};
    }
};

// A line crosses the probe when a pixel within two of it, across the line, is not paper.
bool LineNear(const cWindowPicture& picture, int32_t x, int32_t y) {
    for (int32_t d = -2; d <= 2; ++d) {
        if (picture.At(x + d, y) != kPaper || picture.At(x, y + d) != kPaper)
            return true;
    }
    return false;
}

bool NoLineNear(const cWindowPicture& picture, int32_t x, int32_t y) {
    return !LineNear(picture, x, y);
}

TEST_F(CameraToolXvfb, TheCameraEntryEditsTheCurrentKeyAndUndoTakesItBack) {
    // No brush preview under the pointer, and the tools panel closed, so that nothing covers the probes.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({"cmd=cv_setactiveshape camera"});
    if (!Going())
        return;
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);
    cWindowPicture picture;
    // Inside the frame, away from the key's handles.
    const std::vector<cProbe> centre = {Pixel(200, 200), Pixel(150, 100), Pixel(330, 200)};

    // The first key: its frame is the whole clip, nothing stands inside it.
    const auto [cx, cy] = Pixel(240, 150);
    Click(cx, cy);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(cx, 4);
    EXPECT_TRUE(WaitForProbes(ZoomedEdges(), NoLineNear, picture, "camera_tool_xvfb_key.png")) << run->Err();

    for (int32_t i = 0; i < kZoomSteps; ++i) {
        PressKey(XK_minus);
        Pause(30);
    }
    EXPECT_TRUE(WaitForProbes(ZoomedEdges(), LineNear, picture, "camera_tool_xvfb_zoomed.png")) << run->Err();
    for (const auto& [x, y] : centre)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    // Each press was one undo step.
    for (int32_t i = 0; i < kZoomSteps - 1; ++i) {
        PressKey(XK_z, true);
        Pause(30);
    }
    EXPECT_TRUE(UndoUntil(ZoomedEdges(), NoLineNear, picture, "camera_tool_xvfb_undone.png")) << run->Err();
    for (const auto& [x, y] : centre)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
