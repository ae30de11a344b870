// The built program on a real X server, on a clip of two frames: frame 0 a drawing with two peg holes (dark soft spots
// near the top) and a mark, frame 1 the same drawing scanned shifted by (6, -4) pixels and turned by 1 degree. A key
// bound to "OpenPegHolesRegistration" opens the registration panel; a script handed to the running program sets the
// hole boxes and zones (cv_pegholesset answers the settings before its words), and the panel's Register button
// registers the layer: frame 1 then shows the mark where frame 0 has it. The panel's zone button starts the zone
// editor, in which a drag inside a hole box on the canvas moves the box; the width entry keeps only the digits typed
// and clamps them. A key bound to "TogglePegHolesRegistration" closes the panel.
// The pictures are kept as test artefacts ("test-artefacts/peg_holes_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"

namespace nPegHolesXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr double kPegHoles[2][2] = {{80, 40}, {400, 40}};
constexpr double kPegMark[2] = {370, 210};
constexpr double kScanDx = 6, kScanDy = -4, kScanDegrees = 1.0;

double SoftSpot(double x, double y, double cx, double cy) {
    return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * 5.0 * 5.0));
}

// The drawing at (x, y): paper darkened towards black by the spots.
uint32_t PegDrawing(double x, double y) {
    const double dark =
        std::min(1.0, SoftSpot(x, y, kPegHoles[0][0], kPegHoles[0][1]) +
                          SoftSpot(x, y, kPegHoles[1][0], kPegHoles[1][1]) + SoftSpot(x, y, kPegMark[0], kPegMark[1]));
    uint32_t out = 0;
    for (int32_t shift : {0, 8, 16})
        out |= uint32_t(std::lround(double(kPaper >> shift & 0xff) * (1 - 0.9 * dark))) << shift;
    return out;
}

class PegHolesXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    static bool IsDark(uint32_t c) { return (c >> 8 & 0xff) < 60; }
};

TEST_F(PegHolesXvfb, ThePanelsRegisterButtonAlignsTheScanOnTheReferenceByItsPegHoles) {
    mProject = WriteNewClipProject(mBase + "/scan.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        if (layer == nullptr || (layer->mType != cLayer::kTypeSequence && !layer->ConvertToSequence()))
            return false;
        const double t = kScanDegrees * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
        const double cx = kClipWidth / 2.0, cy = kClipHeight / 2.0;
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t frame = 0; frame < 2; ++frame) {
            if (frame > 0 && !layer->InsertEmptyFrame(frame))
                return false;
            for (int32_t y = 0; y < kClipHeight; ++y)
                for (int32_t x = 0; x < kClipWidth; ++x) {
                    double px = x, py = y;
                    if (frame == 1) {
                        const double dx = x - kScanDx - cx, dy = y - kScanDy - cy;
                        px = c * dx + s * dy + cx;
                        py = -s * dx + c * dy + cy;
                    }
                    image.At(x, y) = ArgbPixel(0xff000000u | PegDrawing(px, py));
                }
            if (layer->SetImage(image, frame, nullptr) != 1)
                return false;
        }
        clip->mCurrentFrame = 0;
        return true;
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                               "[Keyboard]\nF5=OpenPegHolesRegistration\n"
                                               "F6=TogglePegHolesRegistration\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    // Where the scan has its mark before the registration (the mark lies right of where the panel opens).
    const double t = kScanDegrees * std::numbers::pi / 180;
    const double mdx = kPegMark[0] - kClipWidth / 2.0, mdy = kPegMark[1] - kClipHeight / 2.0;
    const cProbe scanMark = Pixel(std::cos(t) * mdx - std::sin(t) * mdy + kClipWidth / 2.0 + kScanDx,
                                  std::sin(t) * mdx + std::cos(t) * mdy + kClipHeight / 2.0 + kScanDy);
    const cProbe referenceMark = Pixel(kPegMark[0], kPegMark[1]);
    const cProbeCheck dark = [](const cWindowPicture& p, int32_t x, int32_t y) { return IsDark(p.At(x, y)); };
    cWindowPicture picture;
    AskByHandOver(*run, "cv_projectcurrentframe 1\nanswer=result\n");
    ASSERT_TRUE(WaitForProbes({scanMark}, dark, picture, "peg_holes_xvfb_scan.png")) << run->Err();
    EXPECT_FALSE(IsDark(picture.At(referenceMark.first, referenceMark.second)));
    AskByHandOver(*run, "cv_projectcurrentframe 0\nanswer=result\n");

    // The panel opens over the main window.
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = Difference(before, picture, 40);
            return panel.Width() > 150 && panel.Height() > 120;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("peg_holes_xvfb_panel.png"), picture));

    // The boxes and zones, set by a script: the answer gives the settings before the command.
    EXPECT_EQ(AskByHandOver(*run, "cv_pegholesset w 40 h 40 c1 80 40 c2 400 40 sw 40 sh 40\nanswer=result\n"),
              "w 140 h 60 c1 100 20 c2 500 20 sw 120 sh 40 so1 0 0 so2 0 0");
    // The Register button is the panel's last row.
    Click(panel.left + panel.Width() / 2, panel.bottom - 12);
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(500));
    AskByHandOver(*run, "cv_projectcurrentframe 1\nanswer=result\n");
    EXPECT_TRUE(WaitForProbes({referenceMark}, dark, picture, "peg_holes_xvfb_registered.png")) << run->Err();
    EXPECT_FALSE(IsDark(picture.At(scanMark.first, scanMark.second)));
    // The settings keep whole-number positions after an application.
    EXPECT_EQ(AskByHandOver(*run, "cv_pegholesset\nanswer=result\n"),
              "w 40 h 40 c1 80 40 c2 400 40 sw 40 sh 40 so1 0 0 so2 0 0");

    // The zone editor: its button starts it, a drag inside hole box 1 on the canvas moves the box (and its zone), the
    // button again ends it.
    Click(panel.left + panel.Width() / 2, panel.bottom - 12 - 23);
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(300));
    DragAtEase(Pixel(kPegHoles[0][0], kPegHoles[0][1]), {Pixel(kPegHoles[0][0] + 20, kPegHoles[0][1] + 10)});
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(300));
    EXPECT_TRUE(WaitFor(
        [&] {
            return AskByHandOver(*run, "cv_pegholesset\nanswer=result\n") ==
                   "w 40 h 40 c1 100 50 c2 400 40 sw 40 sh 40 so1 0 0 so2 0 0";
        },
        std::chrono::seconds(10)))
        << AskByHandOver(*run, "cv_pegholesset\nanswer=result\n");
    Click(panel.left + panel.Width() / 2, panel.bottom - 12 - 23);
    MoveTo(1200, 1000);

    // The width entry (the first of the four size rows above the layers row) takes digits only and clamps to
    // 10 .. 500: "5x" gives 10.
    Click(panel.right - 50, panel.bottom - 12 - 23 - 19 * 5);
    PressKey(XK_End);
    for (int32_t i = 0; i < 6; ++i)
        PressKey(XK_BackSpace);
    TypeText("5x");
    PressKey(XK_Return);
    MoveTo(1200, 1000);
    EXPECT_TRUE(
        WaitFor([&] { return AskByHandOver(*run, "cv_pegholesset\nanswer=result\n").rfind("w 10 h 40 ", 0) == 0; },
                std::chrono::seconds(10)))
        << AskByHandOver(*run, "cv_pegholesset\nanswer=result\n");

    // The toggle closes the panel.
    PressKey(XK_F6);
    EXPECT_TRUE(WaitFor([&] { return IsWithinStep(Settled(8).At(panel.left + 12, panel.top + 8), kPaper, 4); },
                        std::chrono::seconds(30)));
}

} // namespace
} // namespace nPegHolesXvfbTests
