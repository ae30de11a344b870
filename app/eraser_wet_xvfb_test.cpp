// The built program on a real X server, given a project of one light clip and the eraser's or the wet brush's script
// command on its command line: a mouse drag over the canvas erases the paper (the eraser) or lays the pen's paint
// over it (the wet brush), and the window shows it: pixel probes along the stroke differ from the paper, probes away
// from it do not. The pictures are kept as test artefacts ("test-artefacts/eraser_xvfb.ppm" and "wet_brush_xvfb.ppm"
// in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

class EraserWetXvfb : public cXvfbProgramTest {
protected:
    std::pair<int32_t, int32_t> At(double fx, double fy) const {
        return {mCanvas.left + int32_t(fx * mCanvas.Width()), mCanvas.top + int32_t(fy * mCanvas.Height())};
    }

    // Starts the program on the paper clip with the command, drags across the canvas and checks the probes; the
    // picture is written under the artefact's name.
    void DragAndProbe(const char* command, const char* artefact) {
        const std::string project = WriteOneClipProject(mBase + "/paper.crvp", kClipWidth, kClipHeight,
                                                        [](int32_t, int32_t) { return kPaper; });
        if (!mServer.Start("1280x1024x24"))
            GTEST_SKIP() << "Xvfb is not available";
        auto run = Start({mProgram, project, std::string("cmd=") + command}, DisplayEnvironment(mServer.DisplayName()));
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
        // The pointer leaves the canvas, and the hover preview with it.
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
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        ASSERT_TRUE(painted) << "err: " << run->Err();
        for (const auto& [x, y] : along)
            EXPECT_NE(picture.At(x, y), kPaper) << x << "," << y;
        for (const auto& [x, y] : away)
            EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    }

    cBox mCanvas;
};

TEST_F(EraserWetXvfb, AMouseDragWithTheEraserShowsThePaperErased) {
    DragAndProbe("cv_eraser 20", "eraser_xvfb.ppm");
}

TEST_F(EraserWetXvfb, AMouseDragWithTheWetBrushShowsItsPaint) {
    DragAndProbe("cv_wet 20 opacity 100", "wet_brush_xvfb.ppm");
}

} // namespace
