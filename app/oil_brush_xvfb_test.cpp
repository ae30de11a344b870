// The built program on a real X server, given a project of one light clip and the command "cv_oil" on its command line
// (radius 20, size off the pen pressure, full power): a mouse drag over the canvas paints an oil stroke that the
// window shows, dark paint with its relief (probes along the stroke are darker than the paper, probes away from it
// are paper), and Ctrl+Z takes it away again. The picture is kept as a test artefact
// ("test-artefacts/oil_brush_xvfb.ppm" in the build tree).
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

class OilBrushXvfb : public cXvfbProgramTest {
protected:
    std::pair<int32_t, int32_t> At(double fx, double fy) const {
        return {mCanvas.left + int32_t(fx * mCanvas.Width()), mCanvas.top + int32_t(fy * mCanvas.Height())};
    }

    cBox mCanvas;
};

TEST_F(OilBrushXvfb, AMouseDragPaintsAnOilStrokeThatCtrlZTakesAway) {
    const std::string project =
        WriteOneClipProject(mBase + "/paper.crvp", kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; });
    if (!mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    auto run =
        Start({mProgram, project, "cmd=cv_oil 20 csize 0; power 100"}, DisplayEnvironment(mServer.DisplayName()));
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
    MoveTo(x1, 4);
    Pause(300);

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
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("oil_brush_xvfb.ppm"), picture));
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : along) {
        const uint32_t colour = picture.At(x, y);
        // The black pen's paint, at most lightened by the relief's highlights (40 % light: 102 per channel).
        EXPECT_LE(colour & 0xff, 102u) << x << "," << y;
        EXPECT_LE((colour >> 16) & 0xff, 102u) << x << "," << y;
    }
    for (const auto& [x, y] : away)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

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
    ASSERT_TRUE(undone) << "err: " << run->Err();
}

} // namespace
