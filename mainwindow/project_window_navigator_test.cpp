#include "mainwindow/project_window_navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "document/clip_views.h"
#include "document/frame_commands.h"
#include "document/image_change.h"
#include "document/internal/project_test_support.h"
#include "document/layer_list.h"
#include "gui/color_scheme.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/display_options.h"
#include "mainwindow/navigator.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/window_canvas.h"

namespace {

// The headless main window with a real document of 320 x 200 made current, its windows linked to the navigator.
class ProjectWindowNavigatorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        nToolkit::InstallHooks(&mNeighbours);
        nCustomPanels::InstallHooks(&mNeighbours);
        nStoryboard::InstallHooks(&mNeighbours);
        nMainWindow::InstallHooks(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        nNavigator::ResetNavigator();
        RebuildActionTable();
        ResetProjectWindowHooks();
        ResetDisplayDefaultsRead();
        SetMaximisedDefault(0);
        mDocument = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    void TearDown() override {
        SetToolkitQuitting(true);
        while (CountProjectWindows() > 0)
            GetProjectWindowAt(0)->Close(0);
        SetToolkitQuitting(false);
        InstallProjectWindowOpening(false);
        InstallWindowCanvas(false);
        FreeActionTable();
        ResetProjectWindowHooks();
        nNavigator::ResetNavigator();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
        cRequesterScreenTest::TearDown();
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
};

TEST_F(ProjectWindowNavigatorTest, TheNavigatorFollowsAndDrivesTheWindowUntilItCloses) {
    StartProjectWindows();
    ASSERT_EQ(CountProjectWindows(), 1);
    cProjectWindow* window = GetProjectWindowAt(0);
    EXPECT_EQ(window->mClip, GetCurrentProject());
    ASSERT_NE(GetNavigatorView(), nullptr);
    EXPECT_NE(GetNavigatorView(), nNavigator::GetStandInView());
    EXPECT_EQ(GetNavigatorZoom(), window->mView.GetZoom());
    // The navigator's corners are the canvas corners in clip pixels.
    const cViewPoint corner = window->mView.CanvasToClipPoint(window->mCanvas[2], window->mCanvas[3]);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[2].x, corner.x);
    EXPECT_DOUBLE_EQ(GetNavigatorCorners()[2].y, corner.y);

    // The navigator's operations act on the window's view, and the window reports back.
    Zoom100();
    EXPECT_EQ(window->mView.GetZoom(), 1);
    ZoomStepIn();
    EXPECT_GT(window->mView.GetZoom(), 1);
    EXPECT_EQ(GetNavigatorZoom(), window->mView.GetZoom());
    EXPECT_FALSE(window->mView.GetAutoFit());
    ZoomFlipX();
    EXPECT_LT(window->mView.GetFlipX(), 0);

    // The docking action docks the window and undocks it again.
    ToggleCanvasDocking();
    EXPECT_EQ(window->mPlacement, cProjectWindow::kDocked);
    ToggleCanvasDocking();
    EXPECT_EQ(window->mPlacement, cProjectWindow::kFloating);

    // Closing the window leaves the navigator without a view.
    SetToolkitQuitting(true);
    window->Close(0);
    SetToolkitQuitting(false);
    EXPECT_EQ(CountProjectWindows(), 0);
    EXPECT_EQ(GetNavigatorView(), nullptr);

    // The "OpenZoom" action opens a window on the current clip, which the navigator follows again.
    RebuildActionTable();
    RunActionList("OpenZoom");
    FreeActionTable();
    ASSERT_EQ(CountProjectWindows(), 1);
    EXPECT_EQ(GetProjectWindowAt(0)->mClip, GetCurrentProject());
    EXPECT_EQ(GetActiveZoomWindow(), GetProjectWindowAt(0)->mRequester);
    EXPECT_NE(GetNavigatorView(), nullptr);
}

// The clip's pixels as its current image holds them: every pixel of its own colour.
cRGBAPixel PatternPixel(int32_t x, int32_t y) {
    return {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), 255};
}

// The canvas of the window shows the clip through its view: every canvas pixel whose centre falls clearly inside a
// clip pixel (not within a tenth of a pixel of its edges, where nearest sampling may go either way) has that clip
// pixel's colour, every pixel a whole pixel away from the clip has the desktop colour, and the requester shows the
// canvas image. Answers the number of clip pixels compared.
int64_t ExpectCanvasShowsClip(const cProjectWindow* window) {
    EXPECT_NE(window->mCanvasDrawing, nullptr);
    if (window->mCanvasDrawing == nullptr)
        return 0;
    const cRGBABlock& canvas = window->mCanvasDrawing->Image();
    const cRGBABlock* display = window->mClip->GetDisplayBuffer();
    const cAIRequester* r = window->mRequester;
    EXPECT_EQ(canvas.Width(), window->mCanvas[2]);
    EXPECT_EQ(canvas.Height(), window->mCanvas[3]);
    const cRGBAPixel desktop = ArgbPixel(GetSchemeColor(1));
    int64_t compared = 0;
    int64_t wrong = 0;
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const cRGBAPixel shown =
                r->mBackBuffer->At(r->mInnerLeft + window->mCanvas[0] + x, r->mInnerTop + window->mCanvas[1] + y);
            if (!(shown == canvas.At(x, y)) && ++wrong < 5)
                ADD_FAILURE() << "requester differs from the canvas at " << x << "," << y;
            const cViewPoint p = window->mView.CanvasToClipPoint(x + 0.5, y + 0.5);
            const double fx = p.x - std::floor(p.x);
            const double fy = p.y - std::floor(p.y);
            const int32_t cx = int32_t(std::floor(p.x));
            const int32_t cy = int32_t(std::floor(p.y));
            if (p.x < -1 || p.y < -1 || p.x > display->Width() + 1 || p.y > display->Height() + 1) {
                if (!(canvas.At(x, y) == desktop) && ++wrong < 5)
                    ADD_FAILURE() << "no desktop colour at " << x << "," << y;
                continue;
            }
            if (cx < 0 || cy < 0 || cx >= display->Width() || cy >= display->Height() || fx < 0.1 || fx > 0.9 ||
                fy < 0.1 || fy > 0.9)
                continue;
            ++compared;
            if (!(canvas.At(x, y) == display->At(cx, cy)) && ++wrong < 5)
                ADD_FAILURE() << "canvas " << x << "," << y << " does not show clip pixel " << cx << "," << cy;
        }
    }
    EXPECT_EQ(wrong, 0);
    return compared;
}

TEST_F(ProjectWindowNavigatorTest, TheCanvasShowsTheComposedFrameThroughTheView) {
    StartProjectWindows();
    ASSERT_EQ(CountProjectWindows(), 1);
    cProjectWindow* window = GetProjectWindowAt(0);
    cMultiProject* clip = window->mClip;
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 320);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = PatternPixel(x, y);
    clip->UpdateAll();
    RunIdleCallbacks();
    const cRGBABlock* display = clip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    // The composed frame holds the current image's pixels.
    EXPECT_EQ(display->At(17, 9), PatternPixel(17, 9));
    EXPECT_EQ(display->At(319, 199), PatternPixel(319, 199));

    // At 100 % every clip pixel is one canvas pixel.
    RunActionList("Zoom100");
    EXPECT_EQ(window->mView.GetZoom(), 1);
    EXPECT_EQ(ExpectCanvasShowsClip(window), 320 * 200);

    // A zoom step in draws the clip larger.
    RunActionList("ZoomIn");
    EXPECT_GT(window->mView.GetZoom(), 1);
    EXPECT_GT(ExpectCanvasShowsClip(window), 20000);

    // A quarter turn, back at 100 %: the clip's rows stand as columns.
    RunActionList("Zoom100,ZoomRotateAdd15,ZoomRotateAdd15,ZoomRotateAdd15,ZoomRotateAdd15,ZoomRotateAdd15,"
                  "ZoomRotateAdd15");
    EXPECT_EQ(window->mView.GetRotation(), 90);
    EXPECT_GT(ExpectCanvasShowsClip(window), 20000);

    // A change of the clip is drawn where it shows, without a redraw of the whole canvas.
    const int32_t redraws = window->mRedrawCount;
    for (int32_t y = 40; y < 60; ++y)
        for (int32_t x = 100; x < 130; ++x)
            image->At(x, y) = {10, 200, 30, 255};
    clip->UpdateRegion(100, 40, 30, 20, 0);
    EXPECT_EQ(window->mRedrawCount, redraws);
    EXPECT_EQ(display->At(110, 50), (cRGBAPixel{10, 200, 30, 255}));
    EXPECT_GT(ExpectCanvasShowsClip(window), 20000);
}

TEST_F(ProjectWindowNavigatorTest, BelowHalfSizeAWindowMovedToALargerClipShowsAllOfIt) {
    StartProjectWindows();
    InstallProjectWindowOpening(false);
    cProjectWindow* window = GetProjectWindowAt(0);
    // The reduced copy of the 320 x 200 clip, a quarter of its size.
    RunActionList("Zoom100");
    ASSERT_EQ(window->mView.SetZoom(0.25), 1);
    RunIdleCallbacks();
    ASSERT_NE(window->mCanvasDrawing, nullptr);
    ASSERT_EQ(window->mCanvasDrawing->Drawing().GetReductionFactor(), 4);

    // A clip of 640 x 400 in one colour takes the window, which keeps its zoom.
    auto* other = new cStoryboard(640, 400, 24.0, 1.0, 0, 0, false);
    other->Activate();
    cMultiProject* larger = GetCurrentProject();
    ASSERT_EQ(larger->mWidth, 640);
    const cRGBAPixel green{10, 200, 30, 255};
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = green;
    larger->UpdateAll();
    window->HandleNotification(cClipView::kEventClipActivated, reinterpret_cast<intptr_t>(larger));
    ASSERT_EQ(window->mClip, larger);
    EXPECT_EQ(window->mView.GetZoom(), 0.25);

    // Every canvas pixel well inside the clip (two reduced pixels from its edges) is green.
    const cRGBABlock& canvas = window->mCanvasDrawing->Image();
    int64_t inside = 0;
    int64_t wrong = 0;
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const cViewPoint p = window->mView.CanvasToClipPoint(x + 0.5, y + 0.5);
            if (p.x < 8 || p.y < 8 || p.x > 640 - 8 || p.y > 400 - 8)
                continue;
            ++inside;
            if (!(canvas.At(x, y) == green) && ++wrong < 5)
                ADD_FAILURE() << "canvas " << x << "," << y << " (clip " << p.x << "," << p.y << ")";
        }
    }
    EXPECT_GT(inside, 140 * 80);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ProjectWindowNavigatorTest, TheToolsFeedbackIsDrawnOverTheClipAndErasedBackToIt) {
    StartProjectWindows();
    cProjectWindow* window = GetProjectWindowAt(0);
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = PatternPixel(x, y);
    window->mClip->UpdateAll();
    RunActionList("Zoom100");
    RunIdleCallbacks();
    ASSERT_NE(window->mCanvasDrawing, nullptr);

    // A line in a colour along clip row 20, through the clip's views: in the canvas at once, in the requester after
    // the idle step.
    constexpr uint32_t kMagenta = 0xffff00ff;
    DrawLineOnViews(10.5, 20.5, 200.5, 20.5, kMagenta);
    const cViewPoint start = window->mView.ClipToCanvas(10.5, 20.5);
    const cViewPoint end = window->mView.ClipToCanvas(200.5, 20.5);
    const int32_t row = int32_t(std::floor(start.y));
    const cRGBABlock& canvas = window->mCanvasDrawing->Image();
    const cAIRequester* r = window->mRequester;
    const auto shown = [&](int32_t x, int32_t y) {
        return r->mBackBuffer->At(r->mInnerLeft + window->mCanvas[0] + x, r->mInnerTop + window->mCanvas[1] + y);
    };
    const int32_t middle = int32_t(std::floor((start.x + end.x) / 2));
    EXPECT_EQ(canvas.At(middle, row), ArgbPixel(kMagenta));
    EXPECT_FALSE(shown(middle, row) == ArgbPixel(kMagenta));
    RunIdleCallbacks();
    int32_t lit = 0;
    for (int32_t x = 0; x < canvas.Width(); ++x)
        lit += shown(x, row) == ArgbPixel(kMagenta) ? 1 : 0;
    EXPECT_EQ(lit, 191);
    // The erasing mode puts the clip back under the line.
    DrawLineOnViews(10.5, 20.5, 200.5, 20.5, 0);
    RunIdleCallbacks();
    EXPECT_GT(ExpectCanvasShowsClip(window), 320 * 199);
}

TEST_F(ProjectWindowNavigatorTest, TheCanvasFollowsTheClipToAnotherFrame) {
    StartProjectWindows();
    cProjectWindow* window = GetProjectWindowAt(0);
    cMultiProject* clip = window->mClip;
    const cRGBAPixel green{10, 200, 30, 255};
    const cRGBAPixel red{20, 30, 220, 255};
    // Frame 0 green, frame 1 red, each stored into the layer.
    const auto paint = [&](const cRGBAPixel& pixel) {
        cRGBABlock* image = GetCurrentImage();
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->At(x, y) = pixel;
        MarkDirtyTiles(0, 0, clip->mWidth - 1, clip->mHeight - 1);
        ASSERT_EQ(clip->CommitCurrentImage(clip->mCurrentFrame), 0);
    };
    paint(green);
    ASSERT_EQ(InsertFramesAtCurrent(1, false), 1);
    ASSERT_EQ(SetCurrentFrame(1), 1);
    ASSERT_EQ(clip->mCurrentFrame, 1);
    paint(red);
    RunActionList("Zoom100");
    RunIdleCallbacks();

    // The middle of the canvas shows the clip's middle pixel of the frame that is current.
    const cViewPoint middle = window->mView.ClipToCanvas(160.5, 100.5);
    const auto shown = [&] {
        const cAIRequester* r = window->mRequester;
        return r->mBackBuffer->At(r->mInnerLeft + window->mCanvas[0] + int32_t(middle.x),
                                  r->mInnerTop + window->mCanvas[1] + int32_t(middle.y));
    };
    for (int32_t frame : {0, 1, 0}) {
        GoToFrame(nullptr, frame);
        ASSERT_EQ(clip->mCurrentFrame, frame);
        RunIdleCallbacks();
        EXPECT_EQ(shown(), frame == 0 ? green : red) << frame;
        EXPECT_EQ(clip->GetDisplayBuffer()->At(160, 100), frame == 0 ? green : red) << "display " << frame;
        EXPECT_EQ(GetCurrentImage()->At(160, 100), frame == 0 ? green : red) << "image " << frame;
    }
}

// The view actions reach the followed window through its entry points: the scroll keys move the picture by 32 pixels,
// 1:1 resets the view, the panel fit wraps the window around the picture, and with the follow-camera option on the
// view follows the clip's camera from frame to frame.
TEST_F(ProjectWindowNavigatorTest, TheViewActionsDriveTheFollowedWindow) {
    StartProjectWindows();
    cProjectWindow* window = GetProjectWindowAt(0);
    cProjectView& view = window->mView;
    RunActionList("Zoom100");
    struct cScroll {
        const char* action;
        double dx;
        double dy;
    };
    const cScroll scrolls[] = {{"ScrollLeft", 32, 0},      {"ScrollRight", -32, 0},    {"ScrollUp", 0, 32},
                               {"ScrollDown", 0, -32},     {"ScrollUpLeft", 32, 32},   {"ScrollDownRight", -32, -32},
                               {"ScrollUpRight", -32, 32}, {"ScrollDownLeft", 32, -32}};
    // Each key moves a bar's number by 32 and the centre follows the new number: for the unturned picture at 100 %
    // the centre is int(canvas size + clip size) - canvas size / 2 - number. The numbers are whole pixels, so a
    // fractional centre or a canvas of odd size leaves the picture up to a pixel and a half from the 32 of the step.
    const auto centreOf = [](int32_t canvas, int32_t clip, int32_t number) {
        return double(canvas + clip - canvas / 2 - number);
    };
    for (const cScroll& scroll : scrolls) {
        SCOPED_TRACE(scroll.action);
        const cViewPoint before = view.GetCentre();
        const int32_t numberX = view.GetScrollBarX().value;
        const int32_t numberY = view.GetScrollBarY().value;
        RunActionList(scroll.action);
        const cViewPoint after = view.GetCentre();
        if (scroll.dx != 0)
            EXPECT_EQ(after.x, centreOf(view.GetCanvasWidth(), 320, numberX - int32_t(scroll.dx)));
        else
            EXPECT_EQ(after.x, before.x);
        if (scroll.dy != 0)
            EXPECT_EQ(after.y, centreOf(view.GetCanvasHeight(), 200, numberY - int32_t(scroll.dy)));
        else
            EXPECT_EQ(after.y, before.y);
        EXPECT_NEAR(after.x, before.x + scroll.dx, 1.5);
        EXPECT_NEAR(after.y, before.y + scroll.dy, 1.5);
    }

    RunActionList("ZoomRotateAdd15");
    RunActionList("ZoomRotateAdd15");
    EXPECT_EQ(view.GetRotation(), 30);
    RunActionList("ZoomFlipY");
    RunActionList("ZoomOneOne");
    EXPECT_EQ(view.GetRotation(), 0);
    EXPECT_EQ(view.GetFlipY(), 1);
    EXPECT_EQ(view.GetZoom(), 1);
    EXPECT_EQ(view.GetCentre().x, view.GetCanvasWidth() * 0.5);

    // The picture with 10 pixels around it and one more at the far sides, within the screen. The window opened at
    // the screen's left edge: moved right, it has room to grow leftwards without being held at x = 5.
    // The frame and the controls around the canvas keep their size.
    cAIRequester::MoveTo(window->mRequester, window->mRequester->mX + 20, window->mRequester->mY);
    const int32_t aroundW = window->mRequester->mInnerWidth - window->mCanvas[2];
    const int32_t aroundH = window->mRequester->mInnerHeight - window->mCanvas[3];
    // The picture's box in whole pixels (the centre of a canvas of odd size lies on a half pixel).
    const int32_t boxW = int32_t(std::ceil(view.ClipToCanvas(320, 200).x) - std::floor(view.ClipToCanvas(0, 0).x));
    const int32_t boxH = int32_t(std::ceil(view.ClipToCanvas(320, 200).y) - std::floor(view.ClipToCanvas(0, 0).y));
    RunActionList("ZoomFitPanel");
    int32_t screen[4];
    GetScreenArea(&screen[0], &screen[1], &screen[2], &screen[3]);
    EXPECT_EQ(window->mRequester->mInnerWidth, std::min(boxW + 21 + aroundW, screen[2] - 10));
    EXPECT_EQ(window->mRequester->mInnerHeight, std::min(boxH + 21 + aroundH, screen[3] - 10));
    EXPECT_EQ(view.ClipToCanvas(0, 0).x, 10);
    EXPECT_EQ(view.ClipToCanvas(0, 0).y, 10);

    // A camera that pans by (40, 20) over two frames; the option is off at first.
    cMultiProject* clip = window->mClip;
    ASSERT_EQ(InsertFramesAtCurrent(2, false), 1);
    clip->mCameraPath.mPoints = {{100, 60, 0, 1}, {140, 80, 0, 1}};
    ASSERT_FALSE(GetDisplayOptions().followCamera);
    const auto underCentre = [&] {
        return view.CanvasToClipPoint(view.GetCanvasWidth() * 0.5, view.GetCanvasHeight() * 0.5);
    };
    GoToFrame(nullptr, 0);
    const cViewPoint start = underCentre();
    GoToFrame(nullptr, 2);
    EXPECT_EQ(underCentre().x, start.x);
    RunActionList("ToggleFollowCamera");
    ASSERT_TRUE(GetDisplayOptions().followCamera);
    GoToFrame(nullptr, 0);
    EXPECT_NEAR(underCentre().x, start.x - 40, 1e-6);
    EXPECT_NEAR(underCentre().y, start.y - 20, 1e-6);
    RunActionList("ToggleFollowCamera");
    EXPECT_FALSE(GetDisplayOptions().followCamera);
}

} // namespace
