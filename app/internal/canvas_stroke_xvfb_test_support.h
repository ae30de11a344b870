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
#include <cstdlib>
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

// Within a step of the colour in every channel (0xRRGGBB).
inline bool IsWithinStep(uint32_t colour, uint32_t want, int32_t step) {
    for (const int32_t shift : {0, 8, 16}) {
        if (std::abs(int32_t((colour >> shift) & 0xff) - int32_t((want >> shift) & 0xff)) > step)
            return false;
    }
    return true;
}

class cCanvasStrokeXvfbTest : public cXvfbProgramTest {
protected:
    // A point of the picture of the clip at fractions of its width and height.
    cProbe At(double fx, double fy) const {
        return {mCanvas.left + int32_t(fx * mCanvas.Width()), mCanvas.top + int32_t(fy * mCanvas.Height())};
    }

    // The program started on mProject (the paper project unless the test wrote a project of its own there) with the
    // command-line arguments ("cmd=..."), on the server (started at the first run of the test), and shown with its
    // canvas: more than 20000 pixels of the clip's colour, whose box goes to mCanvas once the window has settled.
    // Check Going() after it.
    std::unique_ptr<cProgramRun> StartOnPaper(const std::vector<std::string>& commands, uint32_t colour = kPaper) {
        if (mProject.empty())
            mProject = WriteOneClipProject(mBase + "/paper.crvp", kClipWidth, kClipHeight,
                                           [](int32_t, int32_t) { return kPaper; });
        std::vector<std::string> arguments = {mProject};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        std::unique_ptr<cProgramRun> run;
        LaunchOnServer(&run, arguments);
        if (Going())
            WaitForCanvas(*run, colour);
        return run;
    }

    // Waits for the program's window to show the canvas, as StartOnPaper says.
    void WaitForCanvas(const cProgramRun& run, uint32_t colour) {
        const bool shown = WaitForWindow(run, [&] {
            mCanvas = FindColour(Shoot(), colour);
            return mCanvas.count > 20000;
        });
        ASSERT_TRUE(shown) << "err: " << run.Err();
        mCanvas = FindColour(Settled(), colour);
    }

    // The canvas of a clip whose layer leaves the ground colour showing: the box of that colour between the docked
    // panels (200 pixels at either side) and the window's text rows (80 above, 120 below) goes to mCanvas; whether it
    // came to the clip's size within half a minute.
    bool WaitForGroundCanvas(uint32_t ground) {
        constexpr int32_t kPanelsWidth = 200;
        constexpr int32_t kRowsAbove = 80;
        constexpr int32_t kRowsBelow = 120;
        return nProgramRunTest::WaitFor(
            [&] {
                const cWindowPicture shown = Shoot();
                mCanvas = BoxWhere(shown.width, kRowsAbove, shown.height - kRowsBelow, [&](int32_t x, int32_t y) {
                    return x >= kPanelsWidth && x < shown.width - kPanelsWidth && shown.At(x, y) == ground;
                });
                return mCanvas.Width() == kClipWidth && mCanvas.Height() == kClipHeight;
            },
            std::chrono::seconds(30));
    }

    // The main panel's deformation entry chosen: the gadget of its group (the fifth of the second row of shape
    // gadgets in the left bin, 25 units apart in columns and 27 in rows) opens the group's popup, and leaving the
    // popup keeps the entry the settings made the group's current one.
    void PickDeformationEntry() const { KeepShapeGadgetEntry(-2 + 20 + 4 * 25 + 12, 46 + 5 + 27 + 12); }

    // A press on the shape gadget at (x, y) opens the popup of its group's entries; Escape leaves it with the gadget's
    // own entry chosen. Each key waits for the popup to show and to go again: a key sent before the popup opened (a
    // busy machine may draw it late) would leave it open, and the next Return would go to it instead of the shape.
    void KeepShapeGadgetEntry(int32_t x, int32_t y) const {
        WaitUntilIdle(std::chrono::seconds(10));
        const cWindowPicture before = Settled();
        Click(x, y);
        // The popup is larger than the gadget (25 x 27) whose pressed look changes first.
        EXPECT_TRUE(WaitFor(
            [&] {
                const cBox box = Difference(before, Shoot());
                return !box.Empty() && box.Width() > 40 && box.Height() > 40;
            },
            std::chrono::seconds(20)))
            << "the shape gadget's popup did not open";
        TakeInput(std::chrono::milliseconds(200));
        PressKey(XK_Escape);
        WaitUntilIdle(std::chrono::seconds(10));
    }

    // A drag of the left button with Ctrl held.
    void CtrlDrag(const cProbe& from, const cProbe& to, int32_t steps = 10) const {
        MoveTo(from.first, from.second);
        const KeyCode ctrl = XKeysymToKeycode(mPeer, XK_Control_L);
        XTestFakeKeyEvent(mPeer, ctrl, True, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(150));
        Drag(from, {to}, steps, 60);
        XTestFakeKeyEvent(mPeer, ctrl, False, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(200));
    }

    // The drag from kStrokeFrom to kStrokeTo in steps the program sees one by one; then the pointer leaves the canvas
    // (and the brush's preview with it), over the window's menu bar. The probes along the middle of the stroke.
    std::vector<cProbe> DragStroke(int32_t steps) {
        const auto [x0, y0] = At(kStrokeFrom.x, kStrokeFrom.y);
        const auto [x1, y1] = At(kStrokeTo.x, kStrokeTo.y);
        Drag({x0, y0}, {{x1, y1}}, steps, 60);
        MoveTo(x1, 4);
        TakeInput(std::chrono::milliseconds(300));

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
            // The probes have passed already: the artefact waits a moment for the rest of the window, not for ever.
            picture = Settled(12);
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

    cBox mCanvas;
    std::string mProject;
};

} // namespace nCanvasStrokeXvfbTest
