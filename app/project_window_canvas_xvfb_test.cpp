// The built program on a real X server, given a project on its command line: its project window shows the clip's
// composed frame (four coloured quarters, found where they should be and of the colours the clip holds), the flip
// key "[" mirrors the picture in the window, the zoom key ">" enlarges it about the canvas centre, and after "<" the
// rotation key shift+Page Up turns it by 15 degrees a press. The pictures are kept as test artefacts
// ("test-artefacts/project_window_canvas_xvfb.png", "..._flipped.png", "..._zoomed.png" and "..._turned.png" in the
// build tree).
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

constexpr int32_t kProjectWindowCanvasClipWidth = 480;
constexpr int32_t kProjectWindowCanvasClipHeight = 300;

// The clip's quarters, 0xRRGGBB: top left, top right, bottom left, bottom right.
constexpr uint32_t kProjectWindowCanvasQuarters[4] = {0xc81e28, 0x1eb43c, 0x283cc8, 0xdcc81e};

uint32_t ProjectWindowCanvasQuarterAt(int32_t x, int32_t y) {
    return kProjectWindowCanvasQuarters[(y < kProjectWindowCanvasClipHeight / 2 ? 0 : 2) +
                                        (x < kProjectWindowCanvasClipWidth / 2 ? 0 : 1)];
}

class ProjectWindowCanvasXvfb : public cXvfbProgramTest {
protected:
    // A project of one clip whose current frame holds the four quarters.
    std::string MakeProject() {
        return WriteOneClipProject(mBase + "/quarters.crvp", kProjectWindowCanvasClipWidth,
                                   kProjectWindowCanvasClipHeight, ProjectWindowCanvasQuarterAt);
    }

    // How the window shows the clip: as it is, mirrored left to right, or mirrored and turned by 90 degrees, which
    // lays the clip's x down the window and its y across it.
    enum eShown { kAsIs, kFlipped, kTransposed };

    // Probes on a grid over the picture of the clip (the boxes' union), away from the lines where quarters meet: each
    // shows the clip's colour there (as the view shows the clip) or something over the canvas, never another
    // quarter's colour; most of them (two thirds, or the share given) show the clip.
    void ExpectQuarters(const cWindowPicture& picture, eShown shown, double share = 2.0 / 3) const {
        int32_t left = mBoxes[0].left, right = mBoxes[0].right, top = mBoxes[0].top, bottom = mBoxes[0].bottom;
        for (const cBox& box : mBoxes) {
            left = std::min(left, box.left);
            right = std::max(right, box.right);
            top = std::min(top, box.top);
            bottom = std::max(bottom, box.bottom);
        }
        const bool flipped = shown == kFlipped;
        int32_t matches = 0;
        int32_t probes = 0;
        for (int32_t j = 0; j < 12; ++j) {
            for (int32_t i = 0; i < 16; ++i) {
                // Clip points at the middle of grid cells: never on the middle lines.
                const double cx = (i + 0.5) * kProjectWindowCanvasClipWidth / 16;
                const double cy = (j + 0.5) * kProjectWindowCanvasClipHeight / 12;
                int32_t x = left + int32_t((right - left + 1) * cx / kProjectWindowCanvasClipWidth);
                int32_t y = top + int32_t((bottom - top + 1) * cy / kProjectWindowCanvasClipHeight);
                if (shown == kTransposed) {
                    x = left + int32_t((right - left + 1) * cy / kProjectWindowCanvasClipHeight);
                    y = top + int32_t((bottom - top + 1) * cx / kProjectWindowCanvasClipWidth);
                }
                const uint32_t expected = ProjectWindowCanvasQuarterAt(
                    flipped ? kProjectWindowCanvasClipWidth - 1 - int32_t(cx) : int32_t(cx), int32_t(cy));
                const uint32_t colour = picture.At(x, y);
                ++probes;
                if (colour == expected) {
                    ++matches;
                    continue;
                }
                EXPECT_EQ(std::count(kProjectWindowCanvasQuarters, kProjectWindowCanvasQuarters + 4, colour), 0)
                    << "another quarter's colour at " << x << "," << y;
            }
        }
        EXPECT_GT(matches, probes * share);
    }

    cBox mBoxes[4];

    void FindQuarters(const cWindowPicture& picture) {
        for (int32_t i = 0; i < 4; ++i)
            mBoxes[i] = FindColour(picture, kProjectWindowCanvasQuarters[i]);
    }
    bool AllFound() const {
        return std::none_of(mBoxes, mBoxes + 4, [](const cBox& box) { return box.count < 100; });
    }

    // The settled window into picture, its quarters into mBoxes, and the picture written as the artefact.
    void KeepSettled(cWindowPicture& picture, const char* artefact) {
        picture = Settled();
        FindQuarters(picture);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
    }

    // Waits up to 30 s for a picture that shows the four quarters and passes the check, then keeps the settled one
    // as KeepSettled does; whether the check passed.
    bool WaitForQuarters(const std::function<bool()>& check, cWindowPicture& picture, const char* artefact) {
        const bool met = WaitFor(
            [&] {
                picture = Shoot();
                FindQuarters(picture);
                return AllFound() && check();
            },
            std::chrono::seconds(30));
        KeepSettled(picture, artefact);
        return met;
    }
};

TEST_F(ProjectWindowCanvasXvfb, TheWindowShowsTheComposedFrameThatTheFlipAndZoomKeysChange) {
    const std::string project = MakeProject();
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;

    cWindowPicture picture;
    const bool shown = WaitForWindow(*run, [&] {
        picture = Shoot();
        FindQuarters(picture);
        return AllFound();
    });
    KeepSettled(picture, "project_window_canvas_xvfb.png");
    ASSERT_TRUE(shown) << "err: " << run->Err();
    ASSERT_TRUE(AllFound());

    // The quarters lie as in the clip, side by side, each of one size, in the clip's aspect (480 x 300); the
    // program's panels may lie over parts of them, never over a whole edge.
    const cBox& topLeft = mBoxes[0];
    const cBox& topRight = mBoxes[1];
    const cBox& bottomLeft = mBoxes[2];
    const cBox& bottomRight = mBoxes[3];
    EXPECT_LT(topLeft.right, topRight.left);
    EXPECT_LE(topRight.left - topLeft.right, 3);
    EXPECT_LT(topLeft.bottom, bottomLeft.top);
    EXPECT_LE(bottomLeft.top - topLeft.bottom, 3);
    EXPECT_LT(bottomLeft.right, bottomRight.left);
    EXPECT_LT(topRight.bottom, bottomRight.top);
    const int32_t width = topLeft.right - topLeft.left + 1;
    const int32_t height = topLeft.bottom - topLeft.top + 1;
    EXPECT_GE(width, 40);
    for (const cBox& box : mBoxes) {
        EXPECT_NEAR(box.right - box.left + 1, width, 2);
        EXPECT_NEAR(box.bottom - box.top + 1, height, 2);
    }
    EXPECT_NEAR(double(width) / height, double(kProjectWindowCanvasClipWidth) / kProjectWindowCanvasClipHeight, 0.1);
    ExpectQuarters(picture, kAsIs);
    // "[" flips the picture left to right in place: the left quarters move right.
    const cBox before[4] = {mBoxes[0], mBoxes[1], mBoxes[2], mBoxes[3]};
    MoveTo((topLeft.left + bottomRight.right) / 2, (topLeft.top + bottomRight.bottom) / 2);
    PressKey(XK_bracketleft);
    const bool flipped = WaitForQuarters([&] { return mBoxes[0].left > mBoxes[1].right; }, picture,
                                         "project_window_canvas_xvfb_flipped.png");
    ASSERT_TRUE(flipped);
    EXPECT_NEAR(mBoxes[0].left, before[1].left, 2);
    EXPECT_NEAR(mBoxes[1].left, before[0].left, 2);
    EXPECT_NEAR(mBoxes[2].left, before[3].left, 2);
    EXPECT_NEAR(mBoxes[3].left, before[2].left, 2);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(mBoxes[i].top, before[i].top, 1) << i;
    ExpectQuarters(picture, kFlipped);

    // ">" zooms in about the canvas centre, where the quarters meet: they grow and still meet there. The canvas,
    // which leaves room for the controls along its bottom and right, cuts them off at its edges: the top quarters
    // grow up to its top edge, a dozen rows above where they began.
    const cBox flippedBoxes[4] = {mBoxes[0], mBoxes[1], mBoxes[2], mBoxes[3]};
    const int32_t meetX = flippedBoxes[1].right;
    const int32_t meetY = flippedBoxes[1].bottom;
    PressKeyWith(XK_Shift_L, XK_period);
    const int32_t heightBefore = flippedBoxes[1].bottom - flippedBoxes[1].top + 1;
    const bool zoomed = WaitForQuarters([&] { return mBoxes[1].bottom - mBoxes[1].top + 1 > heightBefore + 8; },
                                        picture, "project_window_canvas_xvfb_zoomed.png");
    ASSERT_TRUE(zoomed);
    EXPECT_NEAR(mBoxes[1].right, meetX, 2);
    EXPECT_NEAR(mBoxes[1].bottom, meetY, 2);
    EXPECT_NEAR(mBoxes[0].left, meetX + 1, 3);
    EXPECT_NEAR(mBoxes[3].top, meetY + 1, 3);

    // "<" three times steps the zoom down from 150 % to 50 %, where the picture stood upright fits the canvas (the
    // controls take its bottom rows and right column; at 75 % the turned picture would run past its top and bottom
    // edges), then six presses of shift+Page Up turn
    // the view to 90 degrees about the canvas centre. With the flip still on, the picture is the clip laid on its
    // diagonal: the top right quarter goes below the top left one and the bottom left one beside it.
    for (int32_t press = 0; press < 3; ++press) {
        PressKeyWith(XK_Shift_L, XK_comma);
        TakeInput(std::chrono::milliseconds(150));
    }
    for (int32_t press = 0; press < 6; ++press) {
        PressKeyWith(XK_Shift_L, XK_Page_Up);
        TakeInput(std::chrono::milliseconds(100));
    }
    const bool turned = WaitForQuarters(
        [&] {
            return mBoxes[1].top > mBoxes[0].bottom && mBoxes[2].left > mBoxes[0].right &&
                   mBoxes[0].bottom - mBoxes[0].top > mBoxes[0].right - mBoxes[0].left;
        },
        picture, "project_window_canvas_xvfb_turned.png");
    ASSERT_TRUE(turned);
    // The quarters meet where they met before, at the canvas centre about which the view zoomed and turned; the
    // picture is upright in the clip's proportions. Panels may cover inner edges here, so only the outer edges of the
    // quarters are compared.
    EXPECT_NEAR(mBoxes[0].right, meetX, 3);
    EXPECT_NEAR(mBoxes[0].bottom, meetY, 3);
    EXPECT_LE(mBoxes[1].top - mBoxes[0].bottom, 3);
    EXPECT_LE(mBoxes[2].left - mBoxes[0].right, 3);
    EXPECT_NEAR(mBoxes[1].left, mBoxes[0].left, 2);
    EXPECT_NEAR(mBoxes[2].top, mBoxes[0].top, 2);
    EXPECT_NEAR(mBoxes[3].right, mBoxes[2].right, 2);
    EXPECT_NEAR(mBoxes[3].bottom, mBoxes[1].bottom, 2);
    const int32_t turnedWidth = mBoxes[3].right - mBoxes[0].left + 1;
    const int32_t turnedHeight = mBoxes[3].bottom - mBoxes[0].top + 1;
    EXPECT_NEAR(double(turnedWidth) / turnedHeight,
                double(kProjectWindowCanvasClipHeight) / kProjectWindowCanvasClipWidth, 0.05);
    // At 50 % the main panel, which keeps its size, covers some two fifths of the picture.
    ExpectQuarters(picture, kTransposed, 0.5);

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
