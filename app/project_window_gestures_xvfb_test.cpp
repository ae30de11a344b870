// The built program on a real X server, given a project on its command line: the wheel with Ctrl held over the
// canvas zooms the picture about the pointer, an Alt-drag on the canvas pans it and the scroll key "6" moves it by one
// scroll step. The picture's four coloured quarters are found after each step where the view puts them. The pictures
// are kept as test artefacts ("test-artefacts/project_window_gestures_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kProjectWindowGesturesClipWidth = 480;
constexpr int32_t kProjectWindowGesturesClipHeight = 300;

// The clip's quarters, 0xRRGGBB: top left, top right, bottom left, bottom right.
constexpr uint32_t kProjectWindowGesturesQuarters[4] = {0xd23c1e, 0x28b450, 0x3246be, 0xe6be28};

uint32_t ProjectWindowGesturesQuarterAt(int32_t x, int32_t y) {
    return kProjectWindowGesturesQuarters[(y < kProjectWindowGesturesClipHeight / 2 ? 0 : 2) +
                                          (x < kProjectWindowGesturesClipWidth / 2 ? 0 : 1)];
}

// Where the picture shows the clip: the point where the quarters meet (the clip centre) and the width of one quarter.
struct cPlace {
    int32_t meetX = 0;
    int32_t meetY = 0;
    int32_t quarterWidth = 0;
    bool found = false;
};

cPlace PlaceOf(const cWindowPicture& picture) {
    cBox boxes[4];
    for (int32_t i = 0; i < 4; ++i)
        boxes[i] = FindColour(picture, kProjectWindowGesturesQuarters[i]);
    cPlace place;
    place.found = std::none_of(boxes, boxes + 4, [](const cBox& box) { return box.count < 100; });
    if (!place.found)
        return place;
    // The top-left quarter's bottom-right corner and the bottom-right quarter's top-left corner border the centre.
    place.meetX = (boxes[0].right + 1 + boxes[3].left) / 2;
    place.meetY = (boxes[0].bottom + 1 + boxes[3].top) / 2;
    place.quarterWidth = boxes[0].right - boxes[0].left + 1;
    return place;
}

class ProjectWindowGesturesXvfb : public cXvfbProgramTest {
protected:
    // A project of one clip whose current frame holds the four quarters.
    std::string MakeProject() {
        return WriteOneClipProject(mBase + "/quarters.crvp", kProjectWindowGesturesClipWidth,
                                   kProjectWindowGesturesClipHeight, ProjectWindowGesturesQuarterAt);
    }

    // Waits until the picture shows the quarters and satisfies the condition, then keeps the settled picture.
    cPlace WaitForPlace(const std::function<bool(const cPlace&)>& condition, const char* artefact) {
        cPlace place;
        const bool reached = WaitFor(
            [&] {
                place = PlaceOf(Shoot());
                return place.found && condition(place);
            },
            std::chrono::seconds(30));
        const cWindowPicture picture = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        place = PlaceOf(picture);
        EXPECT_TRUE(reached) << artefact;
        return place;
    }

    // Probes points inside each quarter at a quarter, a half and three quarters of its size from the meeting point:
    // none shows another quarter's colour, and at least one of each quarter shows its own (the program's panels may
    // lie over some of them).
    void ExpectQuartersAround(const cPlace& place, const char* artefact) {
        const cWindowPicture picture = Shoot();
        const int32_t width = place.quarterWidth;
        const int32_t height = width * kProjectWindowGesturesClipHeight / kProjectWindowGesturesClipWidth;
        for (int32_t quarter = 0; quarter < 4; ++quarter) {
            const int32_t sx = quarter % 2 == 0 ? -1 : 1;
            const int32_t sy = quarter < 2 ? -1 : 1;
            int32_t matches = 0;
            for (int32_t f = 1; f <= 3; ++f) {
                const int32_t x = place.meetX + sx * width * f / 4;
                const int32_t y = place.meetY + sy * height * f / 4;
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
                    continue;
                const uint32_t shown = picture.At(x, y);
                if (shown == kProjectWindowGesturesQuarters[quarter])
                    ++matches;
                else
                    EXPECT_EQ(std::count(kProjectWindowGesturesQuarters, kProjectWindowGesturesQuarters + 4, shown), 0)
                        << artefact << ": another quarter's colour at " << x << "," << y;
            }
            EXPECT_GE(matches, 1) << artefact << ": quarter " << quarter;
        }
    }

    void HoldKey(KeySym symbol, bool down) const {
        XTestFakeKeyEvent(mPeer, XKeysymToKeycode(mPeer, symbol), down ? True : False, 0);
        XFlush(mPeer);
        Pause(60);
    }
    void Button(unsigned button, bool down) const {
        XTestFakeButtonEvent(mPeer, button, down ? True : False, 0);
        XFlush(mPeer);
        Pause(120);
    }
};

TEST_F(ProjectWindowGesturesXvfb, WheelAndKeysZoomAndPanIt) {
    const std::string project = MakeProject();
    ASSERT_TRUE(std::filesystem::exists(project));
    // The current brush shows its dab under the pointer, which would cover the probed points: the preview is off. The
    // tools panel, shown at start by default, would lie over the picture as it moves: it stays closed.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;

    const bool shown = WaitForWindow(*run, [&] { return PlaceOf(Shoot()).found; });
    ASSERT_TRUE(shown) << "err: " << run->Err();
    const cPlace start = WaitForPlace([](const cPlace&) { return true; }, "project_window_gestures_xvfb.png");
    ASSERT_TRUE(start.found);
    ASSERT_GE(start.quarterWidth, 60);
    ExpectQuartersAround(start, "start");

    // Two wheel notches up with Ctrl held, the pointer in the top-left quarter: the picture grows by 1.05 squared
    // about the pointer, so the meeting point moves away from it by that factor.
    const int32_t pointerX = start.meetX - start.quarterWidth / 2;
    const int32_t pointerY = start.meetY - start.quarterWidth / 4;
    MoveTo(pointerX, pointerY);
    HoldKey(XK_Control_L, true);
    for (int32_t notch = 0; notch < 2; ++notch) {
        Button(4, true);
        Button(4, false);
    }
    HoldKey(XK_Control_L, false);
    const double factor = 1.05 * 1.05;
    const double zoomedX = pointerX + (start.meetX - pointerX) * factor;
    const double zoomedY = pointerY + (start.meetY - pointerY) * factor;
    const cPlace zoomed =
        WaitForPlace([&](const cPlace& place) { return place.quarterWidth > start.quarterWidth * 1.05; },
                     "project_window_gestures_xvfb_wheel.png");
    EXPECT_NEAR(zoomed.quarterWidth, start.quarterWidth * factor, 2.5);
    EXPECT_NEAR(zoomed.meetX, zoomedX, 2.5);
    EXPECT_NEAR(zoomed.meetY, zoomedY, 2.5);
    ExpectQuartersAround(zoomed, "wheel");

    // An Alt-drag with the left button pans the picture with the pointer.
    const int32_t dragX = zoomed.meetX - zoomed.quarterWidth / 3;
    const int32_t dragY = zoomed.meetY + zoomed.quarterWidth / 5;
    MoveTo(dragX, dragY);
    HoldKey(XK_Alt_L, true);
    Button(1, true);
    for (int32_t step = 1; step <= 6; ++step)
        MoveTo(dragX + 10 * step, dragY + 7 * step);
    Button(1, false);
    HoldKey(XK_Alt_L, false);
    const cPlace panned = WaitForPlace([&](const cPlace& place) { return place.meetX >= zoomed.meetX + 55; },
                                       "project_window_gestures_xvfb_alt_drag.png");
    EXPECT_NEAR(panned.meetX, zoomed.meetX + 60, 1.5);
    EXPECT_NEAR(panned.meetY, zoomed.meetY + 42, 1.5);
    EXPECT_NEAR(panned.quarterWidth, zoomed.quarterWidth, 1);
    ExpectQuartersAround(panned, "alt drag");

    // The scroll key "6" moves the view one scroll step (32 pixels) to the right: the picture moves left.
    MoveTo(panned.meetX, panned.meetY);
    PressKey(XK_6);
    const cPlace scrolled = WaitForPlace([&](const cPlace& place) { return place.meetX <= panned.meetX - 28; },
                                         "project_window_gestures_xvfb_key.png");
    EXPECT_NEAR(scrolled.meetX, panned.meetX - 32, 1.5);
    EXPECT_NEAR(scrolled.meetY, panned.meetY, 1.5);
    EXPECT_NEAR(scrolled.quarterWidth, panned.quarterWidth, 1);
    ExpectQuartersAround(scrolled, "key");

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
