// The built program on a real X server, given a project whose layer holds frames of different colours and one
// exposure: the timeline docked at the bottom shows the layer's row (its name in the header column, its time bar),
// a click on frame 12 of the row's bar line makes frame 12 current (the canvas shows it), a drag of the exposure's end
// edge lengthens it and Ctrl+Z takes that back; a slide of the layer shows where it goes while the button is held,
// moves it at the release and Ctrl+Z takes that back too. The pictures are kept as test artefacts
// ("test-artefacts/timeline_rows_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kTimelineRowsClipWidth = 480;
constexpr int32_t kTimelineRowsClipHeight = 300;
// 18 images; the fourth (image 3) is held over two more frames, so the layer spans frames 0 to 19 and frame f >= 6
// shows image f - 2.
constexpr int32_t kImages = 18;
constexpr int32_t kHeld = 3;
constexpr int32_t kExtra = 2;
constexpr uint32_t kHeldColour = 0x8c3cb4;
constexpr uint32_t kTwelveColour = 0x1ec8c8; // image 10, shown at frame 12

uint32_t ImageColour(int32_t image) {
    if (image == kHeld)
        return kHeldColour;
    if (image == 10)
        return kTwelveColour;
    return 0xd2001e | uint32_t(0x50 + image * 4) << 8;
}

class TimelineRowsXvfb : public cXvfbProgramTest {};

TEST_F(TimelineRowsXvfb, RowsShowTheLayerAndTheirGesturesChangeFrameAndExposure) {
    const std::string project = WriteFramesProject(mBase + "/frames.crvp", kTimelineRowsClipWidth,
                                                   kTimelineRowsClipHeight, kImages, kHeld, kExtra, ImageColour, true);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    LaunchWithTheLayerPanel(&run, project);
    if (!Going())
        return;

    const bool shown = WaitForWindow(*run, [&] {
        const cWindowPicture picture = Shoot();
        return FindColour(picture, ImageColour(0)).count > 1000 && !RedColumns(picture, 100).empty();
    });
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_rows_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    // The canvas shows frame 0; the current-frame lines stand at frame 0's edges, one frame width apart, from the
    // panel's top down.
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_GE(lines.size(), 2u);
    const int32_t x0 = lines.front().x;
    const int32_t w = lines.back().x - x0;
    const int32_t panelTop = lines.front().top;
    // (The row's thumbnails show the image too: the canvas is looked for above the panel.)
    const cBox canvas = FindColour(picture, ImageColour(0), panelTop);
    ASSERT_GT(canvas.count, 1000);
    ASSERT_GT(x0, 301) << "frame 0 lies right of the names column";
    ASSERT_GE(w, 20);
    ASSERT_GT(panelTop, canvas.bottom);

    // (a) The layer's row: in the names column a band of the header's colour below the panel's top, its height the
    // current layer's row (60), and beside it the time bar. (The column is looked at left of the header's switches.)
    constexpr int32_t kBandX = 100;
    const uint32_t panel = picture.At(kBandX, panelTop + 1);
    int32_t rowTop = panelTop + 1;
    while (rowTop < picture.height && picture.At(kBandX, rowTop) == panel)
        ++rowTop;
    // The rows' window begins with its line of buttons (17 units) above the first row.
    rowTop += 17;
    // The header's own colour runs down the whole row beside its gadgets (the thumbnail, buttons and switches are
    // shorter than the row): the longest run of the colour at the row's top across the names column.
    const uint32_t header = picture.At(kBandX, rowTop);
    int32_t rowBottom = rowTop;
    for (int32_t x = 20; x < 300; ++x) {
        if (picture.At(x, rowTop) != header)
            continue;
        int32_t bottom = rowTop;
        while (bottom < picture.height && picture.At(x, bottom) == header)
            ++bottom;
        rowBottom = std::max(rowBottom, bottom);
    }
    ASSERT_LT(rowTop, picture.height);
    EXPECT_NEAR(rowBottom - rowTop, 60, 2) << "row " << rowTop << ".." << rowBottom;
    // The name column's band holds the layer's name: text pixels of another colour in its left part.
    int32_t text = 0;
    for (int32_t y = rowTop; y < rowTop + 20; ++y)
        for (int32_t x = 0; x < 300; ++x)
            text += picture.At(x, y) != header && picture.At(x, y) != panel ? 1 : 0;
    EXPECT_GT(text, 20) << "the layer's name";
    // The bar zone (40 pixels) shows the images of the layer's ends as thumbnails: image 0 at frame 0, the last image
    // at frame 19; past the layer's end (frame 22 on) the row shows no bar.
    auto barBox = [&](const cWindowPicture& shot, uint32_t colour) {
        cBox box;
        for (int32_t y = rowTop; y < rowTop + 40; ++y)
            for (int32_t x = 301; x < shot.width; ++x)
                if (shot.At(x, y) == colour) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    ++box.count;
                }
        return box;
    };
    const cBox first = barBox(picture, ImageColour(0));
    const cBox last = barBox(picture, ImageColour(kImages - 1));
    ASSERT_GT(first.count, 50);
    ASSERT_GT(last.count, 50);
    // (A thumbnail reaches a few pixels past its frame's column.)
    constexpr int32_t kSlack = 3;
    EXPECT_GE(first.left, x0 - kSlack);
    EXPECT_LE(first.right, x0 + w + kSlack);
    const int32_t lastFrame = kImages + kExtra - 1;
    EXPECT_GE(last.left, x0 + lastFrame * w - kSlack);
    EXPECT_LE(last.right, x0 + (lastFrame + 1) * w + kSlack);
    const int32_t beyond = x0 + (lastFrame + 3) * w + w / 2;
    EXPECT_EQ(picture.At(beyond, rowTop + 20), picture.At(picture.width - 3, rowTop + 20)) << "no bar past the end";

    auto centreOfCanvas = [&] {
        const cWindowPicture shot = Shoot();
        return shot.At(canvas.CentreX(), canvas.CentreY());
    };
    auto frameX = [&](int32_t frame) { return x0 + frame * w + w / 2; };
    const int32_t barLineY = rowTop + 40 + 9;

    // (b) A click on frame 12 in the row's bar line makes frame 12 current: the canvas shows frame 12's image and the
    // lines move to its edges.
    Click(frameX(12), barLineY);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == kTwelveColour; }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    {
        const cWindowPicture shot = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_rows_xvfb_frame12.png"), shot));
        const std::vector<cLineColumn> moved = RedColumns(shot, 100);
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(moved.front().x, x0 + 12 * w);
    }

    // Frame 7 shows image 5 before the exposure grows.
    Click(frameX(7), barLineY);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == ImageColour(5); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();

    // (c) The exposure of image 3 covers frames 3 to 5: its end edge (the right end of frame 5, low in the bar zone)
    // dragged two frames right lengthens it to frame 7, so frame 7 shows image 3 and the layer's last image moves two
    // frames right.
    const int32_t edgeX = x0 + 6 * w - 3;
    const int32_t edgeY = rowTop + 35;
    MoveTo(edgeX, edgeY);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    Pause(150);
    for (int32_t step = 1; step <= 8; ++step)
        MoveTo(edgeX + step * w / 4, edgeY);
    Pause(150);
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    Pause(300);
    const bool grown = WaitFor(
        [&] {
            const cBox moved = barBox(Shoot(), ImageColour(kImages - 1));
            return moved.count > 50 && moved.left >= x0 + (lastFrame + 2) * w - kSlack;
        },
        std::chrono::seconds(10));
    {
        const cWindowPicture shot = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_rows_xvfb_grown.png"), shot));
        EXPECT_TRUE(grown) << "last image at " << barBox(shot, ImageColour(kImages - 1)).left;
    }
    // The canvas shows the held image at the current frame 7 at once, and at frame 6 too.
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == kHeldColour; }, std::chrono::seconds(10)))
        << "the current frame after the drag: " << std::hex << centreOfCanvas();
    for (const int32_t frame : {6, 7}) {
        Click(frameX(frame), barLineY);
        EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == kHeldColour; }, std::chrono::seconds(10)))
            << frame << ": " << std::hex << centreOfCanvas();
    }

    // (d) Ctrl+Z takes the lengthening back: frame 7 shows image 5 again and the last image is back at frame 19.
    PressKey(XK_z, true);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == ImageColour(5); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    EXPECT_TRUE(WaitFor(
        [&] {
            const cBox back = barBox(Shoot(), ImageColour(kImages - 1));
            return back.count > 50 && back.left >= x0 + lastFrame * w - kSlack &&
                   back.right <= x0 + (lastFrame + 1) * w + kSlack;
        },
        std::chrono::seconds(10)));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_rows_xvfb_undone.png"), Settled()));

    // (e) A press inside the bar, away from the exposures' edges, slides the layer: while the button is held three
    // frames to the right, the row shows the layer there with a green line over the row where it started (frame 0);
    // the release moves it for good and Ctrl+Z brings it back.
    auto greenRows = [&](const cWindowPicture& shot, int32_t x) {
        int32_t count = 0;
        for (int32_t y = rowTop; y < rowBottom; ++y)
            count += shot.At(x, y) == 0x00ff00 ? 1 : 0;
        return count;
    };
    auto lastImageAt = [&](const cWindowPicture& shot, int32_t frame) {
        const cBox box = barBox(shot, ImageColour(kImages - 1));
        return box.count > 50 && box.left >= x0 + frame * w - kSlack && box.right <= x0 + (frame + 1) * w + kSlack;
    };
    const int32_t slideX = frameX(10);
    const int32_t slideY = rowTop + 25;
    MoveTo(slideX, slideY);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    Pause(150);
    for (int32_t step = 1; step <= 6; ++step)
        MoveTo(slideX + step * w / 2, slideY);
    const bool previewed = WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            return greenRows(shot, x0) >= 50 && lastImageAt(shot, lastFrame + 3);
        },
        std::chrono::seconds(10));
    {
        const cWindowPicture shot = Shoot();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_rows_xvfb_sliding.png"), shot));
        EXPECT_TRUE(previewed) << "green rows at the start " << greenRows(shot, x0) << ", last image at "
                               << barBox(shot, ImageColour(kImages - 1)).left;
    }
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    EXPECT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            return greenRows(shot, x0) == 0 && lastImageAt(shot, lastFrame + 3);
        },
        std::chrono::seconds(10)))
        << "the slide's release";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_rows_xvfb_slid.png"), Settled()));
    PressKey(XK_z, true);
    EXPECT_TRUE(WaitFor([&] { return lastImageAt(Shoot(), lastFrame); }, std::chrono::seconds(10)))
        << "the slide undone";

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
