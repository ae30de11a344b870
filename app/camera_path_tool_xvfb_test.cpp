// The built program on a real X server, on a paper clip of three frames with a purple mark, the view following the
// camera: the main panel's "Camera" entry (chosen by its script word) makes the camera path tool current; the first
// pointer event gives the path its key at the clip's centre and a drag beside it sets the second key. Half way along
// the path (cv_camerainterpolation 0.5) the camera stands at the mean of the two keys. Stepping through the frames
// (first, middle, last) the view follows the camera, so the mark moves on the screen against the camera's way, half
// of it at the middle frame: the camera travels at an even speed. Ctrl+Z takes the second key back. The pictures are
// kept as test artefacts ("test-artefacts/camera_path_tool_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kMark = 0x703090;
// The mark's square in the clip, away from every line the camera's overlays draw.
constexpr int32_t kMarkLeft = 380, kMarkTop = 230, kMarkSize = 24;

struct cPlacementAnswer {
    double x = 0, y = 0, angle = 0, zoom = 0;
};

bool ReadPlacement(const std::string& text, cPlacementAnswer& p) {
    return std::sscanf(text.c_str(), "%lf %lf %lf %lf", &p.x, &p.y, &p.angle, &p.zoom) == 4;
}

class CameraPathToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At(x / kClipWidth, y / kClipHeight); }

    // The mark's box once it differs from the one given (or at once without one).
    bool MarkMoved(const cBox& from, cBox& to, const std::string& artefact) {
        cWindowPicture picture;
        const bool moved = WaitFor(
            [&] {
                picture = Shoot();
                to = FindColour(picture, kMark);
                return to.count > kMarkSize * kMarkSize / 2 && (to.left != from.left || to.top != from.top);
            },
            std::chrono::seconds(30));
        picture = Settled(12);
        to = FindColour(picture, kMark);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        return moved;
    }
};

TEST_F(CameraPathToolXvfb, TwoKeysSetOnTheCanvasMoveTheCameraEvenlyAndUndoTakesTheSecondBack) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"
                                               "[DisplayOptions]\nFOLLOWCAMERA=1\nSHOWCAMERA=1\n"
                                               "COLORPASSEPARTOUT=0 0 0 0\n"));
    mProject = WriteFramesProject(
        mBase + "/marked.crvp", kClipWidth, kClipHeight, 3, -1, 0, [](int32_t) { return kPaper; }, false,
        [](cMultiProject* clip) {
            cLayer* layer = clip->mCurrentLayer;
            cRGBABlock image(kClipWidth, kClipHeight);
            for (int32_t f = 0; f < 3; ++f) {
                ASSERT_EQ(layer->GetImage(image, f), 1);
                for (int32_t y = kMarkTop; y < kMarkTop + kMarkSize; ++y)
                    for (int32_t x = kMarkLeft; x < kMarkLeft + kMarkSize; ++x)
                        image.At(x, y) = ArgbPixel(0xff000000u | kMark);
                ASSERT_EQ(layer->SetImage(image, f, nullptr), 1);
            }
        });
    auto run = StartOnPaper({"cmd=cv_setactiveshape camera"});
    if (!Going())
        return;

    // The pointer over the canvas gives the path its first key; a drag beside it adds the second and moves it.
    const auto [ox, oy] = Pixel(60, 280);
    MoveTo(ox, oy);
    TakeInput(std::chrono::milliseconds(300));
    const auto [ax, ay] = Pixel(300, 170);
    const auto [bx, by] = Pixel(330, 195);
    DragAtEase({ax, ay}, {{bx, by}});
    MoveTo(ox, oy);
    TakeInput(std::chrono::milliseconds(300));

    cPlacementAnswer first, second, half;
    ASSERT_TRUE(ReadPlacement(AskByHandOver(*run, "cv_cameraenumpoints 0\nanswer=result\n"), first)) << run->Err();
    ASSERT_TRUE(ReadPlacement(AskByHandOver(*run, "cv_cameraenumpoints 1\nanswer=result\n"), second)) << run->Err();
    EXPECT_DOUBLE_EQ(first.x, kClipWidth / 2);
    EXPECT_DOUBLE_EQ(first.y, kClipHeight / 2);
    EXPECT_NEAR(second.x, 330, 3);
    EXPECT_NEAR(second.y, 195, 3);
    ASSERT_TRUE(ReadPlacement(AskByHandOver(*run, "cv_camerainterpolation 0.5\nanswer=result\n"), half));
    EXPECT_NEAR(half.x, (first.x + second.x) / 2, 1e-6);
    EXPECT_NEAR(half.y, (first.y + second.y) / 2, 1e-6);
    EXPECT_NEAR(half.angle, 0, 1e-6);
    EXPECT_NEAR(half.zoom, 1, 1e-6);

    // The view takes up the camera of the edited path at a step of the frame: one there and back first.
    PressKey(XK_Right);
    TakeInput(std::chrono::milliseconds(500));
    PressKey(XK_Left);
    TakeInput(std::chrono::milliseconds(500));
    // Frames first, middle and last: the view follows the camera, the mark moves against its way.
    cBox start, middle, last, back;
    ASSERT_TRUE(MarkMoved(cBox(), start, "camera_path_tool_xvfb.png")) << run->Err();
    PressKey(XK_Right);
    EXPECT_TRUE(MarkMoved(start, middle, "camera_path_tool_xvfb_middle.png")) << run->Err();
    PressKey(XK_Right);
    EXPECT_TRUE(MarkMoved(middle, last, "camera_path_tool_xvfb_last.png")) << run->Err();
    const double scale = double(mCanvas.Width()) / kClipWidth;
    const double dx = (second.x - first.x) * scale;
    const double dy = (second.y - first.y) * scale;
    EXPECT_NEAR(last.left - start.left, -dx, 2.5);
    EXPECT_NEAR(last.top - start.top, -dy, 2.5);
    EXPECT_NEAR(middle.left - start.left, -dx / 2, 2.5);
    EXPECT_NEAR(middle.top - start.top, -dy / 2, 2.5);
    // Back at the first frame the mark stands where it stood.
    PressKey(XK_Left);
    PressKey(XK_Left);
    EXPECT_TRUE(MarkMoved(last, back, "camera_path_tool_xvfb_first.png")) << run->Err();
    EXPECT_NEAR(back.left, start.left, 1);
    EXPECT_NEAR(back.top, start.top, 1);

    // One undo step took the second key back.
    PressKey(XK_z, true);
    EXPECT_TRUE(WaitFor([&] { return AskByHandOver(*run, "cv_cameraenumpoints 1\nanswer=result\n") == "none"; },
                        std::chrono::seconds(30)));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
