// The built program on a real X server, given a project of three clips (6, 12 and 3 frames): the layer panel's
// project tab shows the storyboard panel in its timeline view, whose ruler carries the red cursor lines around the
// current frame's cell. The panel's top-row buttons switch to the thumbnails view (the ruler goes) and back to the
// timeline (button 13), where the clip panes stand side by side as wide as the clips last (32 pixels a frame at the
// view's first zoom). Dragging along the ruler moves the storyboard time: the cursor follows and the frame under the
// release becomes current, while the canvas shows the storyboard under the pointer, with the camera frame of the
// clip there, as long as the button is held;
// Ctrl+Right and Ctrl+Left step the storyboard time image by image.
// Dragging the last pane's right edge lengthens its clip, and Ctrl+Z takes that back. The pictures are kept as test
// artefacts ("test-artefacts/storyboard_timeline_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/storyboard_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nStoryboardXvfbTest;

// Pixels a frame at the timeline view's first zoom (0.5 x 64 units at scale 1).
constexpr int32_t kTimelineFrameWidth = 32;
constexpr int32_t kTimelineClipFrames[3] = {6, 12, 3};
// Each clip's one picture, 0xRRGGBB.
constexpr uint32_t kTimelineClipColours[3] = {0xd23c1e, 0x28b450, 0x3246be};
// The camera display's colour as the program starts (its "COLORCAMERA" default, 128 128 255).
constexpr uint32_t kTimelineCameraColour = 0x8080ff;
// The storyboard panel's geometry in interface units: the view area lies right of the 196-unit tool column and
// 33 units below the panel's top (the top row of 25-unit buttons 2 below the top, a separator, spacing); the top
// row's buttons stand 28 apart from x 3.
constexpr int32_t kTimelineColumnWidth = 196;
constexpr int32_t kTimelineBodyTop = 33;
constexpr int32_t kTimelineRulerHeight = 17;

int32_t TopRowButtonX(int32_t viewX, int32_t index) {
    return viewX - kTimelineColumnWidth + 3 + index * 28 + 12;
}

// The ruler's cursor: the leftmost pair of red columns a frame apart; the view's origin is the first one's x and
// top. {-1, -1} when there is none.
std::pair<int32_t, int32_t> FindRulerCursor(const cWindowPicture& picture) {
    const std::vector<cLineColumn> lines = RedColumns(picture, kTimelineRulerHeight - 4);
    for (const cLineColumn& line : lines)
        for (const cLineColumn& other : lines)
            if (other.x == line.x + kTimelineFrameWidth && std::abs(other.top - line.top) <= 1 &&
                line.top > picture.height / 3)
                return {line.x, line.top};
    return {-1, -1};
}

// The columns of the row (from x on, `width` wide) that show the view's background: the panes' right edge lines,
// and everything past the last pane.
std::vector<int32_t> BackgroundColumns(const cWindowPicture& picture, int32_t x, int32_t y, int32_t width,
                                       uint32_t background) {
    std::vector<int32_t> columns;
    for (int32_t i = 1; i < width; ++i)
        if (picture.At(x + i, y) == background)
            columns.push_back(i);
    return columns;
}

class StoryboardTimelineXvfb : public cXvfbProgramTest {
protected:
    // A project of one shot of three clips of the lengths above, in a 160 x 100 document with an 80 x 50 camera.
    // Only the second clip has a camera path: its camera moves from the clip's top left quarter, centred on
    // (40, 25), to its bottom right one, centred on (120, 75).
    std::string WriteProject() {
        return WriteNewClipProject(mBase + "/three_clips.crvp", 160, 100, [](cMultiProject* clip) {
            cStoryboard* document = clip->GetStoryboard();
            if (document == nullptr)
                return false;
            cStoryboard::cShot* shot = document->GetShot(0);
            shot->InsertNewDrawing(1);
            shot->InsertNewDrawing(2);
            document->GetCamera().width = 80;
            document->GetCamera().height = 50;
            shot->GetDrawing(1)->GetContent()->mCameraPath.mPoints = {{40, 25, 0, 1}, {120, 75, 0, 1}};
            for (int32_t i = 0; i < 3; ++i) {
                cMultiProject* content = shot->GetDrawing(i)->GetContent();
                if (!FillClipPicture(content, kTimelineClipColours[i]))
                    return false;
                cLayer* layer = content->mCurrentLayer;
                if (kTimelineClipFrames[i] > 1 && !layer->AddExposures(layer->mLastFrame, kTimelineClipFrames[i] - 1))
                    return false;
            }
            return true;
        });
    }

    void Launch() {
        const std::string project = WriteProject();
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"
                                                   "[Storyboard]\nCurrentView=3\n"));
        LaunchOnServer(&mRun, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();
        // The layer panel's project tab, as the Project entry of the menu command shows it.
        EXPECT_EQ(AskByHandOver(*mRun, "cv_menushow Project\nanswer=\"shown\"\n"), "shown");
    }

    // Waits for the ruler's cursor; its place, or {-1, -1}.
    std::pair<int32_t, int32_t> WaitForCursor(const std::function<bool(std::pair<int32_t, int32_t>)>& wanted) {
        std::pair<int32_t, int32_t> cursor{-1, -1};
        WaitFor(
            [&] {
                cursor = FindRulerCursor(Shoot());
                return wanted(cursor);
            },
            kPatience);
        return cursor;
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(StoryboardTimelineXvfb, PanesAsWideAsTheClipsAndTheRulerMovesTheTime) {
    Launch();
    if (!Going())
        return;
    const auto origin = WaitForCursor([](auto cursor) { return cursor.first >= 0; });
    const cWindowPicture first = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_timeline_first.png"), first));
    ASSERT_GE(origin.first, 0) << "no ruler cursor; err: " << mRun->Err();
    const int32_t viewX = origin.first;
    const int32_t viewY = origin.second;

    // The thumbnails view has no ruler; button 13 brings the timeline back, at the same place.
    Click(TopRowButtonX(viewX, 0), viewY - kTimelineBodyTop + 14);
    EXPECT_EQ(WaitForCursor([](auto cursor) { return cursor.first < 0; }).first, -1) << "the ruler stays";
    Click(TopRowButtonX(viewX, 3), viewY - kTimelineBodyTop + 14);
    EXPECT_EQ(WaitForCursor([&](auto cursor) { return cursor == origin; }), origin);
    const cWindowPicture timeline = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_timeline_panes.png"), timeline));

    // Along the panes' top band: each pane ends with a line of the view's background; past the last pane the
    // background itself.
    const int32_t row = viewY + kTimelineRulerHeight + 1;
    const int32_t total =
        (kTimelineClipFrames[0] + kTimelineClipFrames[1] + kTimelineClipFrames[2]) * kTimelineFrameWidth;
    const uint32_t background = timeline.At(viewX + total + 40, row);
    const std::vector<int32_t> columns = BackgroundColumns(timeline, viewX, row, total + 20, background);
    std::vector<int32_t> edges;
    for (int32_t column : columns)
        if (column < total - 1)
            edges.push_back(column);
    const int32_t firstEnd = kTimelineClipFrames[0] * kTimelineFrameWidth;
    const int32_t secondEnd = firstEnd + kTimelineClipFrames[1] * kTimelineFrameWidth;
    EXPECT_EQ(edges, (std::vector<int32_t>{firstEnd - 1, secondEnd - 1}));
    EXPECT_TRUE(std::find(columns.begin(), columns.end(), total - 1) != columns.end()) << "the last pane's edge";
    EXPECT_TRUE(std::find(columns.begin(), columns.end(), total + 5) != columns.end()) << "past the panes";

    // A drag along the ruler to frame 9 (the second clip's frame 3): while the button is held the canvas shows the
    // storyboard there (the second clip's picture) with the second clip's camera frame where that clip's camera is
    // at its frame 3 (3/11 of the way), and the cursor follows; the release makes the frame current.
    const int32_t target = 9;
    const int32_t canvasBelow = viewY - kTimelineBodyTop - 40;
    const cBox clipOnCanvas = FindColour(timeline, kTimelineClipColours[0], canvasBelow);
    EXPECT_GT(clipOnCanvas.count, 1000) << "the first clip on the canvas";
    EXPECT_TRUE(FindColour(timeline, kTimelineCameraColour, canvasBelow).Empty()) << "the first clip has no camera";
    MoveTo(viewX + 5, viewY + 8);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    Pause(150);
    for (int32_t i = 1; i <= 12; ++i) {
        MoveTo(viewX + 5 + target * kTimelineFrameWidth * i / 12, viewY + 8);
        Pause(40);
    }
    // The drag's last moves may still be on their way: the held picture is the first that shows the second clip with
    // its camera frame at the target frame (or the last one taken when none does in time).
    const double scale = double(clipOnCanvas.Width()) / 160.0;
    const double cameraX = clipOnCanvas.left + (40 + 80 * 3.0 / 11) * scale;
    const double cameraY = clipOnCanvas.top + (25 + 50 * 3.0 / 11) * scale;
    cWindowPicture held;
    bool scrubbed = false;
    WaitFor(
        [&] {
            held = Shoot();
            scrubbed = FindColour(held, kTimelineClipColours[1], canvasBelow).count > 1000;
            const cBox frame = FindColour(held, kTimelineCameraColour, canvasBelow);
            return scrubbed && !frame.Empty() && std::fabs(frame.CentreX() - cameraX) <= 3 &&
                   std::fabs(frame.CentreY() - cameraY) <= 3;
        },
        kPatience);
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    Pause(200);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_timeline_held.png"), held));
    EXPECT_TRUE(scrubbed) << "the canvas does not show the second clip while the ruler is held";
    // The camera frame's outline, half the clip's size, centred on (40 + 80 x 3/11, 25 + 50 x 3/11) of the clip.
    const cBox camera = FindColour(held, kTimelineCameraColour, canvasBelow);
    ASSERT_FALSE(camera.Empty()) << "no camera frame on the canvas while the ruler is held";
    EXPECT_NEAR(camera.Width(), 80 * scale, 3);
    EXPECT_NEAR(camera.Height(), 50 * scale, 3);
    EXPECT_NEAR(camera.CentreX(), cameraX, 3);
    EXPECT_NEAR(camera.CentreY(), cameraY, 3);
    const auto moved = WaitForCursor([&](auto cursor) { return cursor.first == viewX + target * kTimelineFrameWidth; });
    const cWindowPicture after = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_timeline_scrub.png"), after));
    EXPECT_EQ(moved.first, viewX + target * kTimelineFrameWidth);
    EXPECT_EQ(AskByHandOver(*mRun, "cv_projectcurrentframe\nanswer=result\n"), std::to_string(target));

    // Ctrl+Right and Ctrl+Left (the next and previous image): the second clip holds one picture over its twelve
    // frames, so the steps go from frame 9 to the third clip's first frame and back to the second clip's first.
    MoveTo(timeline.width / 2, 40);
    PressKey(XK_Right, true);
    EXPECT_EQ(WaitForCursor([&](auto cursor) { return cursor.first == viewX + 18 * kTimelineFrameWidth; }).first,
              viewX + 18 * kTimelineFrameWidth);
    EXPECT_EQ(AskByHandOver(*mRun, "cv_projectcurrentframe\nanswer=result\n"), "18");
    PressKey(XK_Left, true);
    EXPECT_EQ(WaitForCursor([&](auto cursor) { return cursor.first == viewX + 6 * kTimelineFrameWidth; }).first,
              viewX + 6 * kTimelineFrameWidth);
    EXPECT_EQ(AskByHandOver(*mRun, "cv_projectcurrentframe\nanswer=result\n"), "6");

    // The last pane's right edge dragged two frames and a half to the right: the clip lasts two frames more, its
    // pane grows by two frame widths; Ctrl+Z gives the clip its out point back.
    const int32_t edgeY = viewY + kTimelineRulerHeight + 50;
    DragAtEase({viewX + total - 2, edgeY}, {{viewX + total - 2 + kTimelineFrameWidth * 5 / 2, edgeY}});
    const int32_t longer = total + 2 * kTimelineFrameWidth;
    auto lastEdgeAt = [&](int32_t end) {
        const cWindowPicture picture = Shoot();
        return picture.At(viewX + end - 1, row) == background && picture.At(viewX + end - 3, row) != background;
    };
    const bool trimmed = WaitFor([&] { return lastEdgeAt(longer); }, kPatience);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_timeline_trimmed.png"), Settled()));
    EXPECT_TRUE(trimmed) << "the last pane does not end " << longer << " pixels into the view";
    MoveTo(timeline.width / 2, 40);
    PressKey(XK_z, true);
    EXPECT_TRUE(WaitFor([&] { return lastEdgeAt(total); }, kPatience)) << "Ctrl+Z leaves the clip longer";
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
