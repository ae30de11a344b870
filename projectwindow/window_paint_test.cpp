#include "projectwindow/window_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/clip_views.h"
#include "document/internal/fake_video_device.h"
#include "document/internal/project_test_support.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"
#include "projectwindow/hud.h"
#include "projectwindow/internal/project_window_test_support.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/window_canvas.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

// The clip's pixels: each of its own colour.
cRGBAPixel PatternPixel(int32_t x, int32_t y) {
    return {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), 255};
}

bool SamePixel(const cRGBAPixel& a, const cRGBAPixel& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// An image of a x b pixels in four quarters of their own colours: top-left, top-right, bottom-right, bottom-left.
const cRGBAPixel kQuarter[4] = {ArgbPixel(0xffff0000), ArgbPixel(0xff00ff00), ArgbPixel(0xff0000ff),
                                ArgbPixel(0xffffff00)};
cRGBABlock* QuarterImage(int32_t width, int32_t height) {
    auto* image = new cRGBABlock(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = kQuarter[y < height / 2 ? (x < width / 2 ? 0 : 1) : (x < width / 2 ? 3 : 2)];
    return image;
}

double gClock = 1000;
double TestClock() {
    return gClock;
}

// The headless main window with a real document of 320 x 200, its current image in the pattern, and one project
// window drawing it.
class WindowPaintTest : public cProjectWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindows(1000, 700));
        InstallWindowCanvas(true);
        ASSERT_NO_FATAL_FAILURE(MakeDocument());
        cRGBABlock* image = GetCurrentImage();
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->At(x, y) = PatternPixel(x, y);
        GetCurrentProject()->UpdateAll();
        ASSERT_EQ(OpenProjectWindowForCurrentClip(), 1);
        mWindow = GetProjectWindowAt(CountProjectWindows() - 1);
        RunIdleCallbacks();
        ASSERT_NE(mWindow->mOverlay, nullptr);
    }
    void TearDown() override {
        CloseWindows();
        InstallWindowCanvas(false);
        SetDashPhaseClock(nullptr);
        EndWindows();
    }

    // The view set to a zoom and a rotation, drawn.
    void SetView(double zoom, double rotation) {
        mWindow->mView.SetRotation(rotation);
        ASSERT_EQ(mWindow->mView.SetZoom(zoom), 1);
        mWindow->RedrawCanvas(true);
        RunIdleCallbacks();
    }
    // What the requester shows at a canvas pixel, and what the screen shows there (0xRRGGBB).
    cRGBAPixel Shown(int32_t x, int32_t y) const {
        const cAIRequester* r = mWindow->mRequester;
        return r->mBackBuffer->At(r->mInnerLeft + mWindow->mCanvas[0] + x, r->mInnerTop + mWindow->mCanvas[1] + y);
    }
    uint32_t OnScreen(int32_t x, int32_t y) const {
        const cAIRequester* r = mWindow->mRequester;
        return Screen(r->mX + r->mInnerLeft + mWindow->mCanvas[0] + x, r->mY + r->mInnerTop + mWindow->mCanvas[1] + y);
    }
    // The canvas pixel that shows the middle of a clip pixel.
    void CanvasOf(double clipX, double clipY, int32_t& x, int32_t& y) const {
        const cViewPoint p = mWindow->mView.ClipToCanvas(clipX, clipY);
        x = int32_t(std::floor(p.x));
        y = int32_t(std::floor(p.y));
    }

    cProjectWindow* mWindow = nullptr;
};

TEST(WaveformCornersTest, EachPlacementPutsTheImageCornersWhereItsRowSays) {
    // A 100 x 20 waveform on a 400 x 300 canvas.
    struct cCase {
        int32_t placement;
        double corners[8];
    };
    const cCase cases[] = {
        {0, {150, 0, 250, 0, 250, 20, 150, 20}},       // top, centred
        {1, {150, 0, 250, 0, 250, 20, 150, 20}},       // the same
        {2, {150, 280, 250, 280, 250, 300, 150, 300}}, // bottom, centred
        {3, {20, 100, 20, 200, 0, 200, 0, 100}},       // left edge, turned a quarter clockwise
        {4, {400, 100, 400, 200, 380, 200, 380, 100}}, // right edge, turned
        {5, {150, 140, 250, 140, 250, 160, 150, 160}}, // centre
        {6, {210, 100, 210, 200, 190, 200, 190, 100}}, // centre, turned
        {7, {0, 0, 0, 0, 0, 0, 0, 0}},                 // nothing visible
        {-1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const cCase& c : cases) {
        cPoint2D corners[4];
        WaveformCorners(c.placement, 400, 300, 100, 20, corners);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(corners[i].x, c.corners[2 * i]) << "placement " << c.placement << " corner " << i;
            EXPECT_EQ(corners[i].y, c.corners[2 * i + 1]) << "placement " << c.placement << " corner " << i;
        }
    }
    // The halves are integer halves: an odd difference rounds toward zero.
    cPoint2D corners[4];
    WaveformCorners(2, 401, 300, 100, 20, corners);
    EXPECT_EQ(corners[0].x, 150);
}

TEST_F(WindowPaintTest, APlaybackFrameIsWarpedOntoTheClipCornersOfTheView) {
    SetView(0.5, 90);
    int32_t x = 0, y = 0;
    CanvasOf(80.5, 50.5, x, y);
    const cRGBAPixel before = Shown(x, y);
    std::unique_ptr<cRGBABlock> frame(QuarterImage(320, 200));
    cPlaybackNotice notice;
    // Playback starts, holding the window's live video input.
    EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice)), 1);
    notice.code = 1;
    notice.clear = 1;
    notice.frame = frame.get();
    EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice)), 1);
    // The middle of each quarter of the clip shows that quarter's colour on the canvas and in the requester.
    const double middles[4][2] = {{80, 50}, {240, 50}, {240, 150}, {80, 150}};
    for (int32_t i = 0; i < 4; ++i) {
        int32_t x = 0, y = 0;
        CanvasOf(middles[i][0], middles[i][1], x, y);
        EXPECT_TRUE(SamePixel(mWindow->mOverlay->BaseImage().At(x, y), kQuarter[i])) << "quarter " << i;
        EXPECT_TRUE(SamePixel(Shown(x, y), kQuarter[i])) << "quarter " << i;
    }
    // The clear flag gave the rest of the canvas the background colour.
    CanvasOf(-20, 100, x, y);
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(kDesktop)));

    // With a camera, its frame (here the left half of the frame image) fills 95 % of the canvas in its shape.
    const cPlaybackCamera camera{160, 200, 1.0};
    notice.camera = &camera;
    const double cameraCorners[8] = {0, 0, 160, 0, 160, 200, 0, 200};
    std::copy(cameraCorners, cameraCorners + 8, notice.cameraCorners);
    mWindow->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
    const int32_t width = mWindow->mCanvas[2], height = mWindow->mCanvas[3];
    ASSERT_GT(width, 160);
    // The canvas is wider than the camera's shape: the height decides.
    const double f = 0.95 * height < 200 ? 0.95 * height : 200;
    const double d = f * 160 / 200;
    const double left = (width - d) / 2, top = (height - f) / 2;
    EXPECT_TRUE(SamePixel(Shown(int32_t(left + d * 0.25), int32_t(top + f * 0.25)), kQuarter[0]));
    EXPECT_TRUE(SamePixel(Shown(int32_t(left + d * 0.25), int32_t(top + f * 0.75)), kQuarter[3]));
    EXPECT_FALSE(SamePixel(Shown(int32_t(left + d * 0.75), int32_t(top + f * 0.25)), kQuarter[1]));

    // A waveform at the bottom, centred.
    cRGBABlock waveform(40, 10);
    const uint32_t white = 0xffffffff;
    waveform.Fill(&white);
    notice.waveform = &waveform;
    notice.waveformPlacement = 2;
    mWindow->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
    EXPECT_TRUE(SamePixel(Shown(width / 2, height - 5), ArgbPixel(white)));
    EXPECT_FALSE(SamePixel(Shown(width / 2, height - 15), ArgbPixel(white)));

    // The end of playback draws the clip again.
    notice.code = 3;
    mWindow->HandleNotification(cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
    RunIdleCallbacks();
    CanvasOf(80.5, 50.5, x, y);
    EXPECT_TRUE(SamePixel(Shown(x, y), before));
    EXPECT_FALSE(SamePixel(Shown(x, y), kQuarter[0]));
}

TEST_F(WindowPaintTest, AVideoInFrameIsWarpedOntoTheClipAndVideoInWaitsForTheClipsInput) {
    SetView(1, 0);
    std::unique_ptr<cRGBABlock> image(QuarterImage(64, 48));
    ShowVideoInFrame(mWindow, *image, false);
    int32_t x = 0, y = 0;
    CanvasOf(10, 10, x, y);
    EXPECT_TRUE(SamePixel(Shown(x, y), kQuarter[0]));
    CanvasOf(310, 190, x, y);
    EXPECT_TRUE(SamePixel(Shown(x, y), kQuarter[2]));

    // Without a video-input device, video-in stays off.
    EXPECT_FALSE(StartVideoIn(mWindow));
    EXPECT_FALSE(mWindow->mVideoIn);
    cFakeVideoDevice device;
    device.Record(64, 48, 0xff20c040u);
    EXPECT_TRUE(StartVideoIn(mWindow));
    EXPECT_TRUE(mWindow->mVideoIn);
    cMultiProject* clip = mWindow->mClip;
    EXPECT_TRUE(clip->IsVideoInputRunning());
    // A captured frame reaches the window through the clip's idle step and covers the clip.
    ASSERT_TRUE(device.Deliver(0));
    cMultiProject::DeliverVideoFrame(clip);
    CanvasOf(160, 100, x, y);
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(0xff20c040u)));
    StopVideoIn(mWindow);
    EXPECT_FALSE(mWindow->mVideoIn);
    EXPECT_FALSE(clip->IsVideoInputRunning());
    EXPECT_EQ(device.mStops.size(), 1u);
}

// Holds pause the clip's input and their end resumes it. Two windows that show video-in keep it through a hold that
// both take; a window whose input cannot start again gives video-in up.
TEST_F(WindowPaintTest, HoldsPauseTheClipsVideoInputForEveryWindowThatShowsIt) {
    cFakeVideoDevice device;
    ASSERT_EQ(OpenProjectWindowForCurrentClip(), 1);
    cProjectWindow* second = GetProjectWindowAt(CountProjectWindows() - 1);
    ASSERT_NE(second, mWindow);
    ASSERT_TRUE(StartVideoIn(mWindow));
    ASSERT_TRUE(StartVideoIn(second));
    cMultiProject* clip = mWindow->mClip;
    ASSERT_EQ(clip->mVideoUsers, 2);

    // The clip stops being current in both windows, and comes back.
    mWindow->Notify(cClipView::kEventDeactivated, 0);
    second->Notify(cClipView::kEventDeactivated, 0);
    EXPECT_FALSE(clip->IsVideoInputRunning());
    EXPECT_EQ(device.mStarts, 1);
    mWindow->Notify(cClipView::kEventBecameCurrent, 0);
    EXPECT_TRUE(mWindow->mVideoIn);
    second->Notify(cClipView::kEventBecameCurrent, 0);
    EXPECT_TRUE(second->mVideoIn);
    EXPECT_TRUE(clip->IsVideoInputRunning());
    EXPECT_EQ(device.mStarts, 2);
    EXPECT_EQ(clip->mVideoUsers, 2);

    // A pause the device cannot come back from ends video-in in each window.
    mWindow->Notify(cClipView::kEventVideoPause, 0);
    device.mFailStart = true;
    mWindow->Notify(cClipView::kEventVideoResume, 0);
    EXPECT_FALSE(mWindow->mVideoIn);
    EXPECT_EQ(clip->mVideoUsers, 1);
    second->Notify(cClipView::kEventVideoPause, 0);
    second->Notify(cClipView::kEventVideoResume, 0);
    EXPECT_FALSE(second->mVideoIn);
    EXPECT_EQ(clip->mVideoUsers, 0);
    EXPECT_EQ(clip->mVideoFrame, nullptr);
}

TEST_F(WindowPaintTest, ARedrawOfTheWindowsGadgetsOrAnExposeKeepsThePicture) {
    SetView(1, 0);
    int32_t x = 0, y = 0;
    CanvasOf(100.5, 60.5, x, y);
    const cRGBAPixel clip = PatternPixel(100, 60);
    ASSERT_TRUE(SamePixel(Shown(x, y), clip));
    const auto rgb = [](const cRGBAPixel& p) { return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; };
    ASSERT_EQ(OnScreen(x, y), rgb(clip));

    // Every gadget drawn again (the canvas gadget among them).
    mWindow->mRequester->DrawGadgets();
    EXPECT_TRUE(SamePixel(Shown(x, y), clip));
    EXPECT_EQ(OnScreen(x, y), rgb(clip));
    // The canvas gadget alone, outside any hold of the requester's updates.
    cAIButton* canvas = cAIRequester::FindGadget(mWindow->mRequester, cProjectWindow::kCanvasGadget);
    ASSERT_NE(canvas, nullptr);
    mWindow->mRequester->RedrawGadget(canvas);
    EXPECT_TRUE(SamePixel(Shown(x, y), clip));
    EXPECT_EQ(OnScreen(x, y), rgb(clip));
    // The whole requester, frame and all.
    RedrawAllRequesters(false);
    EXPECT_TRUE(SamePixel(Shown(x, y), clip));
    EXPECT_EQ(OnScreen(x, y), rgb(clip));

    // An expose of the window, repainted as the program repaints it.
    cMainWindowSeams seams;
    seams.uncoverArea = [](const nPlatform::cDisplayRect& area) {
        UncoverArea(nullptr, area.left, area.top, area.width, area.height);
    };
    SetMainWindowSeams(seams);
    nPlatform::cPlatformEvent expose;
    expose.kind = nPlatform::kEventExpose;
    expose.rect = {0, 0, mRecord->width, mRecord->height};
    mDisplay->PushEvent(expose);
    while (cInputEvent* event = PumpAndPopInputEvent(1))
        DeleteInputEvent(event);
    EXPECT_EQ(OnScreen(x, y), rgb(clip));
    SetMainWindowSeams(cMainWindowSeams());
}

TEST_F(WindowPaintTest, TheClipsOverlayDrawingIsShownOverThePictureUntilARecompose) {
    SetView(2, 0);
    EXPECT_EQ(mWindow->GetOverlay(), mWindow->mOverlay);
    // A line through the clip, which passes it to the overlays of its views.
    constexpr uint32_t kMagenta = 0xffff00ff;
    GetCurrentProject()->DrawLine(cPoint2D(140.25, 95.25), cPoint2D(180.25, 95.25), cHudStyle(kMagenta));
    int32_t x = 0, y = 0;
    CanvasOf(160.25, 95.25, x, y);
    EXPECT_TRUE(SamePixel(mWindow->mOverlay->OverlayImage().At(x, y), ArgbPixel(kMagenta)));
    EXPECT_TRUE(SamePixel(mWindow->mOverlay->BaseImage().At(x, y), PatternPixel(160, 95)));
    RunIdleCallbacks();
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(kMagenta)));
    EXPECT_EQ(OnScreen(x, y), 0xff00ffu);
    // The window repainted by the toolkit (every gadget drawn again) shows the line as well.
    mWindow->mRequester->DrawGadgets();
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(kMagenta)));
    EXPECT_EQ(OnScreen(x, y), 0xff00ffu);
    // A recompose redraws the clip's overlays anew: nothing draws the line again, so the picture shows.
    mWindow->Invalidate();
    RecomposeWindowIfNeeded(mWindow);
    EXPECT_FALSE(mWindow->mNeedsRecompose);
    EXPECT_TRUE(mWindow->mOverlay->IsOverlayEmpty());
    RunIdleCallbacks();
    EXPECT_TRUE(SamePixel(Shown(x, y), PatternPixel(160, 95)));
}

// Event 103 puts the overlay's picture into the requester's back buffer without drawing the canvas again. The clip
// ceasing to be current clears the overlay's drawing; new interface colours make a new overlay in the background
// colour, its pivot back at the canvas centre.
TEST_F(WindowPaintTest, TheOverlayGoesIntoTheBackBufferAndTheClipsNoticesClearOrRemakeIt) {
    SetView(2, 0);
    constexpr uint32_t kMagenta = 0xffff00ff;
    int32_t x = 0, y = 0;
    CanvasOf(160.25, 95.25, x, y);
    const auto drawLine = [&] {
        GetCurrentProject()->DrawLine(cPoint2D(140.25, 95.25), cPoint2D(180.25, 95.25), cHudStyle(kMagenta));
        ASSERT_FALSE(mWindow->mOverlay->IsOverlayEmpty());
    };
    drawLine();
    const cAIRequester* r = mWindow->mRequester;
    cRGBAPixel& backBuffer =
        r->mBackBuffer->At(r->mInnerLeft + mWindow->mCanvas[0] + x, r->mInnerTop + mWindow->mCanvas[1] + y);
    backBuffer = ArgbPixel(0xff010203);
    const int32_t redraws = mWindow->mRedrawCount;
    EXPECT_EQ(ProjectWindowEvent(mWindow->mRequester, cProjectWindow::kWindowDrawBackBuffer, nullptr), 1);
    EXPECT_TRUE(SamePixel(backBuffer, ArgbPixel(kMagenta)));
    EXPECT_EQ(mWindow->mRedrawCount, redraws);

    drawLine();
    mWindow->mOverlayDirty = true;
    EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventDeactivated, 0), 1);
    EXPECT_TRUE(mWindow->mOverlay->IsOverlayEmpty());
    EXPECT_FALSE(mWindow->mOverlayDirty);
    EXPECT_TRUE(SamePixel(mWindow->mOverlay->BaseImage().At(x, y), PatternPixel(160, 95)));

    drawLine();
    mWindow->mOverlay->SetPivot(cPoint2D(3, 4));
    EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventRebuildOverlay, 0), 1);
    ASSERT_NE(mWindow->mOverlay, nullptr);
    EXPECT_EQ(mWindow->mOverlay->Width(), mWindow->mCanvas[2]);
    EXPECT_EQ(mWindow->mOverlay->Height(), mWindow->mCanvas[3]);
    EXPECT_TRUE(mWindow->mOverlay->IsOverlayEmpty());
    EXPECT_EQ(mWindow->mOverlay->GetPivot().x, mWindow->mCanvas[2] / 2.0);
    EXPECT_EQ(mWindow->mOverlay->GetPivot().y, mWindow->mCanvas[3] / 2.0);
    // The full redraw that follows draws the clip into the new overlay.
    EXPECT_TRUE(SamePixel(mWindow->mOverlay->BaseImage().At(x, y), PatternPixel(160, 95)));
}

TEST_F(WindowPaintTest, TheIdleFlushWaitsWhileARequesterHoldsThePointerAndWhileVideoInIsOn) {
    SetView(2, 0);
    int32_t x = 0, y = 0;
    CanvasOf(160.25, 95.25, x, y);
    constexpr uint32_t kMagenta = 0xffff00ff;
    const auto drawAndIdle = [&](uint32_t colour) {
        GetCurrentProject()->DrawLine(cPoint2D(140.25, 95.25), cPoint2D(180.25, 95.25), cHudStyle(colour));
        RunIdleCallbacks();
    };
    // A requester holding the pointer keeps the change pending; it shows once the pointer is let go.
    SetGrabRequester(mWindow->mRequester);
    drawAndIdle(kMagenta);
    EXPECT_TRUE(SamePixel(Shown(x, y), PatternPixel(160, 95)));
    EXPECT_TRUE(mWindow->mOverlay->IsDirty());
    SetGrabRequester(nullptr);
    RunIdleCallbacks();
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(kMagenta)));
    // While video-in is on the canvas is left to the video frames.
    mWindow->mVideoIn = true;
    drawAndIdle(0xff00ffff);
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(kMagenta)));
    mWindow->mVideoIn = false;
    RunIdleCallbacks();
    EXPECT_TRUE(SamePixel(Shown(x, y), ArgbPixel(0xff00ffff)));
}

TEST_F(WindowPaintTest, TheDashPhaseAdvancesOncePerMainLoopPassWhenTheClockMoved) {
    SetDashPhaseClock(TestClock);
    gClock += 1;
    RunMainLoopCallbacks();
    const int32_t phase = GetDashPhase();
    RunMainLoopCallbacks();
    RunMainLoopCallbacks();
    EXPECT_EQ(GetDashPhase(), phase);
    gClock += 0.01;
    RunMainLoopCallbacks();
    EXPECT_EQ(GetDashPhase(), phase + 1);
    gClock += 0.01;
    RunMainLoopCallbacks();
    EXPECT_EQ(GetDashPhase(), phase + 2);
    // Without the canvas drawing nothing advances it.
    InstallWindowCanvas(false);
    gClock += 1;
    RunMainLoopCallbacks();
    EXPECT_EQ(GetDashPhase(), phase + 2);
}

} // namespace
