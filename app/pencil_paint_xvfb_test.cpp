// The built program on a real X server, given a project of one light clip and a pencil's command on its command line
// ("cv_pencil 20" for the pencil, "cv_propelling" for the mechanical pencil, each with its strength off the mouse's
// speed, so that the stroke is painted at full strength): a mouse drag over the canvas paints a
// stroke that the window shows (beside every probe along the stroke a pixel is darker than the paper, probes away from
// it are paper), and Ctrl+Z takes it away again. The pictures are kept as test artefacts ("test-artefacts/
// pencil_paint_xvfb.ppm", "mechanical_pencil_paint_xvfb.ppm" and their "_undone" pictures in the build tree).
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

// A pixel within reach of (x, y) darker than the paper in its red and blue channels: the black pen's paint.
bool Marked(const cWindowPicture& picture, int32_t x, int32_t y, int32_t reach) {
    for (int32_t dy = -reach; dy <= reach; ++dy) {
        for (int32_t dx = -reach; dx <= reach; ++dx) {
            const uint32_t colour = picture.At(x + dx, y + dy);
            if ((colour & 0xff) < (kPaper & 0xff) && ((colour >> 16) & 0xff) < ((kPaper >> 16) & 0xff)) {
                return true;
            }
        }
    }
    return false;
}

class PencilPaintXvfb : public cXvfbProgramTest {
protected:
    std::pair<int32_t, int32_t> At(double fx, double fy) const {
        return {mCanvas.left + int32_t(fx * mCanvas.Width()), mCanvas.top + int32_t(fy * mCanvas.Height())};
    }

    cBox mCanvas;
};

TEST_F(PencilPaintXvfb, AMouseDragPaintsEachPencilsStrokeThatCtrlZTakesAway) {
    struct cCase {
        const char* command;
        const char* artefact;
        int32_t reach; // how far from a probe on the drag's line the mark may lie
    };
    const cCase cases[] = {{"cmd=cv_pencil 20 cpower 0 csize 0", "pencil_paint_xvfb", 1},
                           {"cmd=cv_propelling cpower 0", "mechanical_pencil_paint_xvfb", 2}};
    const std::string project =
        WriteOneClipProject(mBase + "/paper.crvp", kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; });
    if (!mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.command);
        auto run = Start({mProgram, project, c.command}, DisplayEnvironment(mServer.DisplayName()));
        if (mPeer == nullptr) {
            mPeer = XOpenDisplay(mServer.DisplayName().c_str());
        }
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
                    if (!Marked(picture, x, y, c.reach))
                        return false;
                return true;
            },
            std::chrono::seconds(30));
        picture = Settled();
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(std::string(c.artefact) + ".ppm"), picture));
        ASSERT_TRUE(painted) << "err: " << run->Err();
        for (const auto& [x, y] : away)
            EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

        PressKey(XK_z, true);
        const bool undone = WaitFor(
            [&] {
                picture = Shoot();
                for (const auto& [x, y] : along)
                    if (Marked(picture, x, y, c.reach))
                        return false;
                return true;
            },
            std::chrono::seconds(30));
        picture = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(std::string(c.artefact) + "_undone.ppm"),
                                                 picture));
        ASSERT_TRUE(undone) << "err: " << run->Err();
        run.reset();
    }
}

} // namespace
