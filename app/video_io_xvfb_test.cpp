// The built program on a real X server with two fake V4L2 devices of the video-device plug-in Ferrule64 (named by the
// environment): a camera whose frames are one orange, and an output node of 160 x 100 pixels that keeps the last
// frame written to it in a file. The settings switch the video-out feed on for that output, scaled to fit. At the
// start the output receives the canvas (paper); keys bound to the video input actions open the video input panel,
// lengthen the grab to three frames and grab: the panel's live preview shows the camera's picture, the canvas shows the camera's orange, the clip ends three frames later,
// and the output receives the orange through the external display; a key bound to "OpenVideoOutPanel" opens the
// video output panel. The pictures are kept as test artefacts ("test-artefacts/video_io_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace nVideoIoXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

// The camera's colour (0xRRGGBB) and the output node's size.
constexpr uint32_t kCameraColour = 0xdca028;
constexpr int32_t kOutputWidth = 160, kOutputHeight = 100;

class VideoIoXvfb : public cCanvasStrokeXvfbTest {
protected:
    void WriteDevices() {
        const std::string camera = mBase + "/camera.frames", output = mBase + "/output.frames";
        std::ofstream cameraFile(camera, std::ios::binary);
        cameraFile << "corvana recorded frames 1\nname Desk camera\nformat BGR3 64 48 1 25\n";
        for (int k = 0; k < 2; ++k) {
            cameraFile << "frame BGR3 64 48 " << 64 * 48 * 3 << "\n";
            const uint8_t pixel[3] = {uint8_t(kCameraColour), uint8_t(kCameraColour >> 8), uint8_t(kCameraColour >> 16)};
            for (int i = 0; i < 64 * 48; ++i)
                cameraFile.write(reinterpret_cast<const char*>(pixel), 3);
        }
        std::ofstream outputFile(output, std::ios::binary);
        outputFile << "corvana recorded frames 1\nname Loopback\nformat XR24 " << kOutputWidth << " " << kOutputHeight
                   << " 1 25\noutput " << Sink() << "\n";
        mExtraEnvironment.push_back("CORVANA_FAKE_VIDEO_DEVICES=" + camera + ":" + output);
    }
    std::string Sink() const { return mBase + "/sink.raw"; }
    // The colour (0xRRGGBB) of a pixel of the frame the output node received last; 0xffffffff before any frame.
    uint32_t OutputPixel(int32_t x, int32_t y) const {
        const std::string frame = ReadTestFile(Sink());
        const size_t at = (size_t(y) * kOutputWidth + size_t(x)) * 4;
        if (frame.size() != size_t(kOutputWidth) * kOutputHeight * 4)
            return 0xffffffffu;
        return uint32_t(uint8_t(frame[at])) | uint32_t(uint8_t(frame[at + 1])) << 8 |
               uint32_t(uint8_t(frame[at + 2])) << 16;
    }
    // Waits for the output's pixel to come within a step of the colour.
    bool WaitForOutput(int32_t x, int32_t y, uint32_t colour) const {
        return WaitFor([&] { return IsWithinStep(OutputPixel(x, y), colour, 2); }, std::chrono::seconds(30));
    }
    // Waits for a window to appear over the picture before the key: its box.
    // The box of the camera's colour inside the panel.
    static cBox CameraBox(const cWindowPicture& picture, const cBox& panel) {
        return BoxWhere(picture.width, panel.top, panel.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= panel.left && x <= panel.right && IsWithinStep(picture.At(x, y), kCameraColour, 4);
        });
    }
    // A drag on a field's arrows (a point of the panel, from its top left corner): the arrows put the pointer back
    // after each step, so each nudge of 4 pixels (to the right for a positive count) is about one step.
    void DragArrows(const cBox& panel, int32_t x, int32_t y, int32_t nudges) {
        MoveTo(panel.left + x, panel.top + y);
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        Pause(150);
        for (int32_t i = 0; i < std::abs(nudges); ++i) {
            MoveTo(panel.left + x + (nudges > 0 ? 4 : -4), panel.top + y);
            Pause(40);
        }
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        Pause(200);
    }
    cBox WaitForNewWindow(const cWindowPicture& before) {
        cBox box;
        WaitFor(
            [&] {
                box = Difference(before, Settled(8), 40);
                return box.Width() > 150 && box.Height() > 80;
            },
            std::chrono::seconds(30));
        return box;
    }
};

TEST_F(VideoIoXvfb, TheGrabKeysFillTheClipFromTheCameraAndTheOutputReceivesTheCanvas) {
    WriteDevices();
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                               "[VideoOut]\nsgVideoOUTEnable=1\nsgVideoOUTSizeMode=1\n"
                                               "Enabled+Loopback=on\n"
                                               "[VideoIn]\nWIN_X=10\nWIN_Y=560\n"
                                               "[Keyboard]\nF5=OpenVideoInPanel\nF6=VideoGrab\n"
                                               "F7=VideoGrabIncreaseLenght\nF8=OpenVideoOutPanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    // The output shows the whole clip scaled to fit: 480 x 300 is 160 x 100 at a third.
    ASSERT_TRUE(WaitForOutput(kOutputWidth / 2, kOutputHeight / 2, kPaper)) << std::hex << OutputPixel(80, 50) << "\n"
                                                                            << run->Err();
    EXPECT_TRUE(IsWithinStep(OutputPixel(1, 1), kPaper, 2)) << std::hex << OutputPixel(1, 1);

    // The video input panel opens on its key.
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    const cBox panel = WaitForNewWindow(before);
    ASSERT_GT(panel.Width(), 150) << run->Err();
    // Its live preview shows the camera's picture (a 4 : 3 frame fitted into the preview beside the controls).
    cWindowPicture shown;
    EXPECT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            int64_t orange = 0;
            for (int32_t y = panel.top; y <= panel.bottom; ++y)
                for (int32_t x = panel.left; x <= panel.right; ++x)
                    orange += IsWithinStep(shown.At(x, y), kCameraColour, 4) ? 1 : 0;
            return orange > 5000;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("video_io_xvfb_panel.png"), shown));
    const cBox upright = CameraBox(shown, panel);
    EXPECT_GT(upright.Width(), upright.Height());

    // The rotation's arrows, dragged about 27 steps to the right (5 degrees each: 18 to 35 of them are a quarter
    // turn), turn the preview a quarter turn (the 4 : 3 picture stands on its side); as many back turn it upright.
    constexpr int32_t kArrowsX = 227, kRotationY = 189, kLoopX = 15, kLoopY = 236, kBeforeY = 275, kAfterY = 295;
    DragArrows(panel, kArrowsX, kRotationY, 27);
    cWindowPicture turned;
    EXPECT_TRUE(WaitFor(
        [&] {
            turned = Shoot();
            const cBox box = CameraBox(turned, panel);
            return box.count > 3000 && box.Height() > box.Width();
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("video_io_xvfb_turned.png"), turned));
    DragArrows(panel, kArrowsX, kRotationY, -27);
    EXPECT_TRUE(WaitFor(
        [&] {
            const cBox box = CameraBox(Shoot(), panel);
            return box.count > 3000 && box.Width() > box.Height();
        },
        std::chrono::seconds(30)))
        << run->Err();

    // The playback loop: fewer clip frames (steps left) and more live ticks (steps right), then the check box.
    // The preview then shows the clip's paper and the camera's picture by turns.
    DragArrows(panel, kArrowsX, kBeforeY, -10);
    DragArrows(panel, kArrowsX, kAfterY, 20);
    Click(panel.left + kLoopX, panel.top + kLoopY);
    const int32_t middleX = upright.CentreX(), middleY = upright.CentreY();
    bool paperShown = false, cameraAfterPaper = false;
    cWindowPicture looped;
    WaitFor(
        [&] {
            const cWindowPicture now = Shoot();
            const uint32_t colour = now.At(middleX, middleY);
            if (IsWithinStep(colour, kPaper, 4)) {
                if (!paperShown)
                    looped = now;
                paperShown = true;
            } else if (paperShown && IsWithinStep(colour, kCameraColour, 4)) {
                cameraAfterPaper = true;
            }
            return cameraAfterPaper;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(paperShown) << run->Err();
    EXPECT_TRUE(cameraAfterPaper) << run->Err();
    if (paperShown) {
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("video_io_xvfb_loop.png"), looped));
    }
    // Off again: the live picture stays.
    Click(panel.left + kLoopX, panel.top + kLoopY);
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int i = 0; i < 8; ++i) {
                if (!IsWithinStep(Shoot().At(middleX, middleY), kCameraColour, 4))
                    return false;
                Pause(100);
            }
            return true;
        },
        std::chrono::seconds(30)))
        << run->Err();

    // Two steps make the grab three frames long; the grab appends the camera's frame to the layer.
    PressKey(XK_F7);
    PressKey(XK_F7);
    PressKey(XK_F6);
    const std::vector<cProbe> canvas = {At(0.5, 0.5), At(0.1, 0.1), At(0.9, 0.9)};
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(
        canvas, [](const cWindowPicture& p, int32_t x, int32_t y) { return IsWithinStep(p.At(x, y), kCameraColour, 4); },
        picture, "video_io_xvfb_grabbed.png"))
        << run->Err();
    EXPECT_EQ(AskByHandOver(*run, "cv_lastimage\nanswer=result\n"), "3") << run->Err();
    // The external display sent the change on to the output.
    EXPECT_TRUE(WaitForOutput(kOutputWidth / 2, kOutputHeight / 2, kCameraColour))
        << std::hex << OutputPixel(80, 50) << "\n"
        << run->Err();

    // The video output panel opens on its key.
    const cWindowPicture withInput = Settled(8);
    PressKey(XK_F8);
    const cBox outputPanel = WaitForNewWindow(withInput);
    EXPECT_GT(outputPanel.Width(), 150) << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("video_io_xvfb_output_panel.png"),
                                             Settled(8)));
}

} // namespace
} // namespace nVideoIoXvfbTests
