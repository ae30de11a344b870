// The built program on a real X server, given a project of one light clip and a brush command on its command line
// ("cv_airbrush 20", or the special brush's mixer): a mouse drag over the canvas paints a stroke that the window shows
// (pixel probes along the stroke differ from the paper, probes away from it do not), and Ctrl+Z takes it away again,
// with the pointer off the canvas, leaving no mark at the clip's corner. The pictures are kept as test artefacts
// ("test-artefacts/canvas_paint_xvfb.ppm" and "canvas_paint_xvfb_undone.ppm" in the build tree, the special brush's
// with "_special" in the name).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kClipWidth = 480;
constexpr int32_t kClipHeight = 300;
constexpr uint32_t kPaper = 0xd2dce6;

class CanvasPaintXvfb : public cXvfbProgramTest {
protected:
    // A point of the picture of the clip at fractions of its width and height.
    std::pair<int32_t, int32_t> At(double fx, double fy) const {
        return {mCanvas.left + int32_t(fx * mCanvas.Width()), mCanvas.top + int32_t(fy * mCanvas.Height())};
    }

    void DragPaintsAndCtrlZTakesAway(const std::string& command, const std::string& paintedPicture,
                                     const std::string& undonePicture);

    cBox mCanvas;
};

// The program started on the project with the command: a drag paints a stroke that the window shows, darker than
// the paper, and Ctrl+Z takes it away; the pictures are kept under the two names.
void CanvasPaintXvfb::DragPaintsAndCtrlZTakesAway(const std::string& command, const std::string& paintedPicture,
                                                  const std::string& undonePicture) {
    const std::string project =
        WriteOneClipProject(mBase + "/paper.crvp", kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; });
    if (!mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    auto run = Start({mProgram, project, "cmd=" + command}, DisplayEnvironment(mServer.DisplayName()));
    mPeer = XOpenDisplay(mServer.DisplayName().c_str());
    ASSERT_NE(mPeer, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(mPeer, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";

    const bool shown = WaitFor(
        [&] {
            mWindow = nWindowPicture::FindProgramWindow(mPeer);
            if (mWindow == 0 || run->Out().find("LINUX64") == std::string::npos)
                return false;
            mCanvas = FindColour(Shoot(), kPaper);
            return mCanvas.count > 20000;
        },
        kPatience);
    ASSERT_TRUE(shown) << "err: " << run->Err();
    mCanvas = FindColour(Settled(), kPaper);

    // The drag: from left of the middle to the right, rising a little, in steps the program sees one by one.
    const auto [x0, y0] = At(kStrokeFrom.x, kStrokeFrom.y);
    const auto [x1, y1] = At(kStrokeTo.x, kStrokeTo.y);
    MoveTo(x0, y0);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    Pause(150);
    constexpr int32_t kSteps = 24;
    for (int32_t i = 1; i <= kSteps; ++i) {
        MoveTo(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
        Pause(60);
    }
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    Pause(200);
    // The pointer leaves the canvas (the brush's preview goes with it), over the window's menu bar.
    MoveTo(x1, 4);
    Pause(300);

    // Probes along the middle of the stroke, and away from it above and below.
    std::vector<std::pair<int32_t, int32_t>> along;
    for (int32_t i = 0; i < 5; ++i) {
        const double t = 0.3 + 0.1 * i;
        along.push_back({x0 + int32_t((x1 - x0) * t), y0 + int32_t((y1 - y0) * t)});
    }
    const std::vector<std::pair<int32_t, int32_t>> away = AwayProbes(mCanvas);
    cWindowPicture picture;
    const bool painted = WaitFor(
        [&] {
            picture = Shoot();
            for (const auto& [x, y] : along)
                if (picture.At(x, y) == kPaper)
                    return false;
            return true;
        },
        std::chrono::seconds(30));
    picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(paintedPicture), picture));
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : along) {
        const uint32_t colour = picture.At(x, y);
        EXPECT_NE(colour, kPaper) << x << "," << y;
        // Darker than the paper in every channel: paint of the black pen laid over it.
        EXPECT_LT(colour & 0xff, kPaper & 0xff) << x << "," << y;
        EXPECT_LT((colour >> 16) & 0xff, (kPaper >> 16) & 0xff) << x << "," << y;
    }
    for (const auto& [x, y] : away)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    // Ctrl+Z with the pointer off the canvas: the paper comes back everywhere, the clip's corner included.
    PressKey(XK_z, true);
    const bool undone = WaitFor(
        [&] {
            picture = Shoot();
            for (const auto& [x, y] : along)
                if (picture.At(x, y) != kPaper)
                    return false;
            return true;
        },
        std::chrono::seconds(30));
    picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(undonePicture), picture));
    ASSERT_TRUE(undone) << "err: " << run->Err();
    const cBox after = FindColour(picture, kPaper);
    EXPECT_EQ(after.left, mCanvas.left);
    EXPECT_EQ(after.top, mCanvas.top);
    for (int32_t dy = 0; dy < 12; ++dy)
        for (int32_t dx = 0; dx < 12; ++dx)
            EXPECT_EQ(picture.At(mCanvas.left + dx, mCanvas.top + dy), kPaper) << dx << "," << dy;
}

TEST_F(CanvasPaintXvfb, AMouseDragPaintsAnAirbrushStrokeThatCtrlZTakesAway) {
    DragPaintsAndCtrlZTakesAway("cv_airbrush 20", "canvas_paint_xvfb.ppm", "canvas_paint_xvfb_undone.ppm");
}

// The special brush's mixer carries the black pen colour along the drag.
TEST_F(CanvasPaintXvfb, AMouseDragOfTheSpecialBrushsMixerCarriesThePenColour) {
    DragPaintsAndCtrlZTakesAway("cv_special toolmode mode mixer size 20", "canvas_paint_xvfb_special.ppm",
                                "canvas_paint_xvfb_special_undone.ppm");
}

} // namespace
