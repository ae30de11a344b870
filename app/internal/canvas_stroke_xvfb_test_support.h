#pragma once
// A fixture for the tests that start the built program on an Xvfb server with a project of one light clip and brush
// commands on its command line, drag one stroke across the canvas with the mouse and look at what the window shows:
// probes along the stroke and away from it, Ctrl+Z, and the pictures kept as test artefacts.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace nCanvasStrokeXvfbTest {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

inline constexpr int32_t kClipWidth = 480;
inline constexpr int32_t kClipHeight = 300;
inline constexpr uint32_t kPaper = 0xd2dce6;

using cProbe = std::pair<int32_t, int32_t>;
// Whether the picture passes at one probe.
using cProbeCheck = std::function<bool(const cWindowPicture&, int32_t, int32_t)>;

inline bool IsPaper(const cWindowPicture& picture, int32_t x, int32_t y) {
    return picture.At(x, y) == kPaper;
}

inline bool IsNotPaper(const cWindowPicture& picture, int32_t x, int32_t y) {
    return picture.At(x, y) != kPaper;
}

class cCanvasStrokeXvfbTest : public cXvfbProgramTest {
protected:
    // Whether the test goes on: not skipped, no fatal failure (the steps below return early on either).
    bool Going() const { return !IsSkipped() && !HasFatalFailure(); }

    // A point of the picture of the clip at fractions of its width and height.
    cProbe At(double fx, double fy) const {
        return {mCanvas.left + int32_t(fx * mCanvas.Width()), mCanvas.top + int32_t(fy * mCanvas.Height())};
    }

    // The paper project written and the server started, once for the test; skips the test without Xvfb.
    void PreparePaper() {
        if (!mProject.empty())
            return;
        mProject = WriteOneClipProject(mBase + "/paper.crvp", kClipWidth, kClipHeight,
                                       [](int32_t, int32_t) { return kPaper; });
        if (!mServer.Start("1280x1024x24"))
            GTEST_SKIP() << "Xvfb is not available";
    }

    // The program started on the paper project with the command-line arguments ("cmd=..."), and shown with its canvas;
    // the canvas's box in mCanvas. Check Going() after it.
    std::unique_ptr<cProgramRun> StartOnPaper(const std::vector<std::string>& commands) {
        std::unique_ptr<cProgramRun> run;
        PreparePaper();
        if (!Going())
            return run;
        std::vector<std::string> arguments = {mProgram, mProject};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        run = Start(arguments, DisplayEnvironment(mServer.DisplayName()));
        WaitForCanvas(*run);
        return run;
    }

    // The drag from kStrokeFrom to kStrokeTo in steps the program sees one by one; then the pointer leaves the canvas
    // (and the brush's preview with it), over the window's menu bar. The probes along the middle of the stroke.
    std::vector<cProbe> DragStroke(int32_t steps) {
        const auto [x0, y0] = At(kStrokeFrom.x, kStrokeFrom.y);
        const auto [x1, y1] = At(kStrokeTo.x, kStrokeTo.y);
        MoveTo(x0, y0);
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        Pause(150);
        for (int32_t i = 1; i <= steps; ++i) {
            MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            Pause(60);
        }
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        Pause(200);
        MoveTo(x1, 4);
        Pause(300);

        std::vector<cProbe> along;
        for (int32_t i = 0; i < 5; ++i) {
            const double t = 0.3 + 0.1 * i;
            along.push_back({x0 + int32_t((x1 - x0) * t), y0 + int32_t((y1 - y0) * t)});
        }
        return along;
    }

    // Waits up to 30 s for a picture in which every probe passes the check, into picture. With an artefact's name the
    // window's settled picture then takes its place and is written under that name. Whether the probes passed.
    bool WaitForProbes(const std::vector<cProbe>& probes, const cProbeCheck& check, cWindowPicture& picture,
                       const std::string& artefact = "") {
        const bool met = WaitFor(
            [&] {
                picture = Shoot();
                for (const auto& [x, y] : probes)
                    if (!check(picture, x, y))
                        return false;
                return true;
            },
            std::chrono::seconds(30));
        if (!artefact.empty()) {
            picture = Settled();
            EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        }
        return met;
    }

    // Every probe away from the stroke (AwayProbes) is paper.
    void ExpectPaperAway(const cWindowPicture& picture) const {
        for (const auto& [x, y] : AwayProbes(mCanvas))
            EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    }

    // Ctrl+Z with the pointer off the canvas, then waits as WaitForProbes does for every probe to pass the check.
    bool UndoUntil(const std::vector<cProbe>& probes, const cProbeCheck& check, cWindowPicture& picture,
                   const std::string& artefact = "") {
        PressKey(XK_z, true);
        return WaitForProbes(probes, check, picture, artefact);
    }

    // Connects to the server (once) and waits for the program's window to show the canvas: more than 20000 pixels of
    // the clip's colour, whose box goes to mCanvas once the window has settled.
    void WaitForCanvas(const cProgramRun& run, uint32_t colour = kPaper) {
        if (mPeer == nullptr)
            mPeer = XOpenDisplay(mServer.DisplayName().c_str());
        ASSERT_NE(mPeer, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(mPeer, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
        const bool shown = WaitFor(
            [&] {
                mWindow = nWindowPicture::FindProgramWindow(mPeer);
                if (mWindow == 0 || run.Out().find("LINUX64") == std::string::npos)
                    return false;
                mCanvas = FindColour(Shoot(), colour);
                return mCanvas.count > 20000;
            },
            kPatience);
        ASSERT_TRUE(shown) << "err: " << run.Err();
        mCanvas = FindColour(Settled(), colour);
    }

    cBox mCanvas;
    std::string mProject;
};

} // namespace nCanvasStrokeXvfbTest
