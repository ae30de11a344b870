#include "projectwindow/project_window_gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "config/config_manager.h"
#include "document/clip_views.h"
#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_routing.h"
#include "gui/gadget_press.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "projectwindow/hud.h"
#include "projectwindow/internal/project_window_test_support.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/view_gesture.h"
#include "shell/input_queue.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kShift = 1;
constexpr int32_t kCtrl = 2;
constexpr int32_t kAlt = 4;
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 2;

// The degrees counter-clockwise on the screen from the pivot to the point (y grows downwards).
double ScreenAngle(cViewPoint pivot, cViewPoint point) {
    return std::atan2(point.y - pivot.y, pivot.x - point.x) * 180.0 / M_PI;
}

// The headless main window with a real configuration and a document of 320 x 200 made current, one project window
// open on it with its view at zoom 1, no rotation, auto-fit off.
class ProjectWindowGestureTest : public cProjectWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindows(1200, 700));
        mDisplay->SetClientRect({0, 0, 1200, 700});
        ASSERT_NO_FATAL_FAILURE(MakeDocument());
        ASSERT_EQ(OpenProjectWindowForCurrentClip(), 1);
        mWindow = GetProjectWindowAt(CountProjectWindows() - 1);
        ASSERT_NE(mWindow, nullptr);
        ASSERT_NE(mWindow->mRequester, nullptr);
        // Wholly on the screen: the pivot of a gesture is the canvas centre.
        mWindow->SetRequesterBounds(40, 60, 700, 450);
        ClearViewGesture();
        SetRotationDiskFlags(kRotationDiskShown);
        SetCurrentTwoContactTouch(nullptr);
    }
    void TearDown() override {
        SetCurrentTwoContactTouch(nullptr);
        ClearViewGesture();
        SetRotationDiskFlags(kRotationDiskShown);
        CloseWindows();
        ResetInputQueue();
        EndWindows();
    }

    // A plain view to start from: zoom 1 about the canvas centre, no rotation, auto-fit off.
    void PlainView() {
        cProjectView& view = mWindow->mView;
        view.SetZoom(1);
        view.SetAutoFit(false);
        view.SetCentre(view.GetCanvasWidth() / 2, view.GetCanvasHeight() / 2);
    }

    int64_t Send(uint32_t code, int32_t gadget, double x, double y, int32_t buttons = kLeft, int32_t modifiers = 0,
                 int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        event.modifiers = modifiers;
        event.value = value;
        return ProjectWindowEvent(mWindow->mRequester, code, &event);
    }

    // Where the view shows the clip point that was under the canvas point before.
    cViewPoint Follow(cViewPoint clip) const { return mWindow->mView.ClipToCanvas(clip.x, clip.y); }
    cViewPoint ClipUnder(cViewPoint canvas) const { return mWindow->mView.CanvasToClipPoint(canvas.x, canvas.y); }

    // The screen position of a canvas point.
    cViewPoint Screen(cViewPoint canvas) const {
        const cAIRequester* r = mWindow->mRequester;
        return {r->mX + r->mInnerLeft + mWindow->mCanvas[0] + canvas.x,
                r->mY + r->mInnerTop + mWindow->mCanvas[1] + canvas.y};
    }

    // A control gadget at an inner position, for the handles that the window's layout places.
    cAIButton* AddControl(int32_t id, int32_t x, int32_t y) {
        cAIRequester* r = mWindow->mRequester;
        r->RemoveGadgetRange(id, id);
        EXPECT_EQ(r->AddPlainGadgetPx(id, x, y, 17, 17, cWString()), 1);
        return cAIRequester::FindGadget(r, id);
    }

    cViewPoint CanvasCentre() const {
        return {mWindow->mView.GetCanvasWidth() * 0.5, mWindow->mView.GetCanvasHeight() * 0.5};
    }

    cProjectWindow* mWindow = nullptr;
};

// Alt-drags on the canvas: the right button zooms about the press point, the left pans, Ctrl with the left turns the
// view about the pivot. The clip point under the anchor comes to lie under the anchor's new place.
TEST_F(ProjectWindowGestureTest, AltDragsOnTheCanvasZoomPanAndRotate) {
    struct cCase {
        const char* name;
        int32_t buttons;
        int32_t modifiers;
        cViewPoint press; // relative to the pivot (the canvas centre here)
        cViewPoint to;
        double zoomFactor;
        double rotation;
        bool anchorIsPivot; // else the press point, shown at the press point (zoom) or at the pointer (pan)
        bool anchorFollowsPointer;
        bool rotating;
    };
    const cCase cases[] = {
        {"right zooms", kRight, kAlt, {-40, 20}, {60, 35}, std::pow(1.005, 100), 0, false, false, false},
        {"right left of the press zooms out",
         kRight,
         kAlt,
         {-40, 20},
         {-140, 20},
         std::pow(1.005, -100),
         0,
         false,
         false,
         false},
        {"left pans", kLeft, kAlt, {-40, 20}, {20, -20}, 1, 0, false, true, false},
        {"shift does not change a pan", kLeft, kAlt | kShift, {-40, 20}, {20, -20}, 1, 0, false, true, false},
        {"ctrl left rotates", kLeft, kAlt | kCtrl, {100, 0}, {0, -100}, 1, -270, true, false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlainView();
        cProjectView& view = mWindow->mView;
        // The pivot of a canvas wholly on one monitor: its centre in whole pixels.
        const cViewPoint pivot{double((view.GetCanvasWidth() - 1) / 2), double((view.GetCanvasHeight() - 1) / 2)};
        const cViewPoint press{pivot.x + c.press.x, pivot.y + c.press.y};
        const cViewPoint to{pivot.x + c.to.x, pivot.y + c.to.y};
        const cViewPoint anchor = c.anchorIsPivot ? pivot : press;
        const cViewPoint anchorClip = ClipUnder(anchor);
        const double zoom = view.GetZoom();

        EXPECT_EQ(Send(200, 1, press.x, press.y, c.buttons, c.modifiers), 1);
        EXPECT_TRUE(IsViewGestureActive());
        EXPECT_EQ(GetRotationDiskFlags(), c.rotating ? 3 : 1);
        EXPECT_EQ(Send(209, 1, (press.x + to.x) / 2, (press.y + to.y) / 2, c.buttons, c.modifiers), 1);
        EXPECT_EQ(Send(209, 1, to.x, to.y, c.buttons, c.modifiers), 1);

        EXPECT_NEAR(view.GetZoom(), zoom * c.zoomFactor, 1e-9);
        EXPECT_NEAR(view.GetRotation(), c.rotation, 1e-9);
        const cViewPoint shown = Follow(anchorClip);
        const cViewPoint expected = c.anchorFollowsPointer ? to : anchor;
        EXPECT_NEAR(shown.x, expected.x, 1e-6);
        EXPECT_NEAR(shown.y, expected.y, 1e-6);

        EXPECT_EQ(Send(201, 1, to.x, to.y, c.buttons, c.modifiers), 1);
        EXPECT_FALSE(IsViewGestureActive());
        EXPECT_EQ(GetRotationDiskFlags(), 1);
        view.SetRotation(0);
    }
    EXPECT_NEAR(std::pow(1.005, 100), 1.65, 0.01);
}

// The rotation pivot is the centre of the part of the canvas that the monitor shows: here the main window ends at
// x 500, cutting the canvas's right part off. The overlay turns its disk about that pivot until the release (on the
// canvas or away from it) puts the overlay's pivot back at the canvas centre.
TEST_F(ProjectWindowGestureTest, ThePivotIsTheCentreOfTheCanvasPartOnTheMonitor) {
    PlainView();
    mDisplay->SetClientRect({0, 0, 500, 700});
    const cAIRequester* r = mWindow->mRequester;
    const int32_t originX = r->mX + r->mInnerLeft + mWindow->mCanvas[0];
    ASSERT_LT(originX, 100);
    const cProjectView& view = mWindow->mView;
    const cViewPoint pivot{double((500 - originX - 1) / 2), double((view.GetCanvasHeight() - 1) / 2)};
    ASSERT_NE(mWindow->mOverlay, nullptr);
    const auto overlayPivot = [&] {
        const cPoint2D p = mWindow->mOverlay->GetPivot();
        return cViewPoint{p.x, p.y};
    };
    for (const uint32_t release : {201u, 202u}) {
        SCOPED_TRACE(release);
        mWindow->mView.SetRotation(0);
        PlainView();
        const cViewPoint pivotClip = ClipUnder(pivot);
        Send(200, 1, 100, 100, kLeft, kAlt | kCtrl);
        EXPECT_EQ(GetViewGesture().pivotX, pivot.x);
        EXPECT_EQ(GetViewGesture().pivotY, pivot.y);
        EXPECT_EQ(overlayPivot().x, pivot.x);
        EXPECT_EQ(overlayPivot().y, pivot.y);
        Send(209, 1, 130, 40, kLeft, kAlt | kCtrl);
        EXPECT_NE(view.GetRotation(), 0);
        const cViewPoint shown = Follow(pivotClip);
        EXPECT_NEAR(shown.x, pivot.x, 1e-6);
        EXPECT_NEAR(shown.y, pivot.y, 1e-6);
        Send(release, 1, 130, 40, kLeft, kAlt | kCtrl);
        EXPECT_EQ(overlayPivot().x, view.GetCanvasWidth() * 0.5);
        EXPECT_EQ(overlayPivot().y, view.GetCanvasHeight() * 0.5);
    }
}

// The rotating gesture leaves auto-fit on; the release fits the turned picture again. Pan and zoom switch it off.
TEST_F(ProjectWindowGestureTest, AReleaseFitsAgainWhenTheGestureLeftAutoFitOn) {
    cProjectView& view = mWindow->mView;
    view.SetAutoFit(true);
    view.AutoFit();
    const cViewPoint pivot{double((view.GetCanvasWidth() - 1) / 2), double((view.GetCanvasHeight() - 1) / 2)};
    Send(200, 1, pivot.x + 100, pivot.y, kLeft, kAlt | kCtrl);
    Send(209, 1, pivot.x + 50, pivot.y - 80, kLeft, kAlt | kCtrl);
    EXPECT_TRUE(view.GetAutoFit());
    Send(201, 1, pivot.x + 50, pivot.y - 80, kLeft, kAlt | kCtrl);
    EXPECT_TRUE(view.GetAutoFit());
    EXPECT_NE(view.GetRotation(), 0);
    // Fitted: the clip centre at the canvas centre, and the turned picture inside the canvas.
    const cViewPoint centre = Follow({160, 100});
    EXPECT_NEAR(centre.x, view.GetCanvasWidth() / 2, 1e-6);
    EXPECT_NEAR(centre.y, view.GetCanvasHeight() / 2, 1e-6);
    for (const cViewPoint corner : {cViewPoint{0, 0}, cViewPoint{320, 0}, cViewPoint{320, 200}, cViewPoint{0, 200}}) {
        const cViewPoint p = Follow(corner);
        EXPECT_GE(p.x, -0.5);
        EXPECT_LE(p.x, view.GetCanvasWidth() + 0.5);
    }

    const double zoom = view.GetZoom();
    Send(200, 1, pivot.x, pivot.y, kRight, kAlt);
    EXPECT_FALSE(view.GetAutoFit());
    Send(209, 1, pivot.x + 20, pivot.y, kRight, kAlt);
    Send(201, 1, pivot.x + 20, pivot.y, kRight, kAlt);
    EXPECT_NEAR(view.GetZoom(), zoom * std::pow(1.005, 20), 1e-9);
}

// Two contacts: turned by 8 degrees and spread by 10 % they only pan; once turned by more than 10 degrees they turn
// and scale the view from then on, also when they come back within the latch.
TEST_F(ProjectWindowGestureTest, TwoContactsPanUntilTheTurnLatchThenRotateAndZoom) {
    PlainView();
    cProjectView& view = mWindow->mView;
    const cViewPoint centre = CanvasCentre();
    auto contacts = [&](cViewPoint middle, double halfSpread, double degrees) {
        const double t = degrees * M_PI / 180;
        const cViewPoint a = Screen({middle.x - halfSpread * std::cos(t), middle.y + halfSpread * std::sin(t)});
        const cViewPoint b = Screen({middle.x + halfSpread * std::cos(t), middle.y - halfSpread * std::sin(t)});
        cTwoContactTouch touch;
        touch.x[0] = a.x, touch.y[0] = a.y, touch.x[1] = b.x, touch.y[1] = b.y;
        return touch;
    };
    cTwoContactTouch touch = contacts(centre, 50, 0);
    SetCurrentTwoContactTouch(&touch);
    const cViewPoint midClip = ClipUnder(centre);
    EXPECT_EQ(Send(200, 1, 0, 0, kLeft, 0), 1);
    EXPECT_TRUE(IsViewGestureActive());
    EXPECT_EQ(GetRotationDiskFlags(), 3);

    struct cStep {
        const char* name;
        cViewPoint middle;
        double halfSpread;
        double degrees;
        double rotation;
        double zoom;
    };
    const cStep steps[] = {
        {"8 degrees, 10 % wider: a pan", {centre.x + 30, centre.y + 12}, 55, 8, 0, 1},
        {"8 degrees, 10 % narrower: a pan", {centre.x - 20, centre.y + 5}, 45, -8, 0, 1},
        {"11 degrees: turns and scales", {centre.x + 10, centre.y}, 55, 11, 11, 1.1},
        {"back to 8 degrees: still turning", {centre.x, centre.y - 15}, 50, 8, 8, 1},
        {"spread alone now scales", {centre.x, centre.y}, 60, 8, 8, 1.2},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.name);
        touch = contacts(step.middle, step.halfSpread, step.degrees);
        EXPECT_EQ(Send(209, 1, 0, 0, kLeft, 0), 1);
        EXPECT_NEAR(view.GetRotation(), step.rotation, 1e-9);
        EXPECT_NEAR(view.GetZoom(), step.zoom, 1e-9);
        // The clip point between the contacts at the press stays between them.
        const cViewPoint shown = Follow(midClip);
        EXPECT_NEAR(shown.x, step.middle.x, 1e-6);
        EXPECT_NEAR(shown.y, step.middle.y, 1e-6);
    }
    EXPECT_EQ(Send(201, 1, 0, 0, kLeft, 0), 1);
    EXPECT_FALSE(IsViewGestureActive());
    EXPECT_EQ(GetRotationDiskFlags(), 1);
}

// A press without Alt goes on to the current tool: answer 0, the window's view takes the pointer, no gesture.
TEST_F(ProjectWindowGestureTest, APressWithoutAltGoesOnToTheTool) {
    PlainView();
    const cViewPoint centre = mWindow->mView.GetCentre();
    mWindow->mRequester->SetGadgetUserValue(cProjectWindow::kCanvasGadget, 0);
    for (int32_t buttons : {kLeft, kRight}) {
        EXPECT_EQ(Send(200, 1, 100, 80, buttons, kCtrl), 0);
        EXPECT_FALSE(IsViewGestureActive());
        EXPECT_EQ(cAIRequester::FindGadget(mWindow->mRequester, cProjectWindow::kCanvasGadget)->mUserValue, 1);
        EXPECT_EQ(GetPointerView(), mWindow);
        EXPECT_EQ(Send(209, 1, 140, 90, buttons, kCtrl), 1);
        EXPECT_EQ(mWindow->mView.GetCentre().x, centre.x);
        EXPECT_EQ(mWindow->mView.GetCentre().y, centre.y);
    }
}

// The wheel: with Ctrl it zooms by 1.05 per step about the clip point under the pointer (never below 0.05) and is
// consumed; without Ctrl the window leaves it to others.
TEST_F(ProjectWindowGestureTest, CtrlWheelZoomsAboutThePointerAndIsConsumed) {
    struct cCase {
        const char* name;
        int32_t modifiers;
        int32_t steps;
        double startZoom;
        int64_t answer;
        double zoom;
    };
    const cCase cases[] = {
        {"ctrl, two up", kCtrl, 2, 1, 42, 1.05 * 1.05},
        {"ctrl, three down", kCtrl, -3, 1, 42, std::pow(1.05, -3)},
        {"ctrl shift", kCtrl | kShift, 1, 1, 42, 1.05},
        {"no ctrl", 0, 2, 1, 1, 1},
        {"alt", kAlt, 2, 1, 1, 1},
        {"the smallest zoom", kCtrl, -5, 0.06, 42, 0.05},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlainView();
        cProjectView& view = mWindow->mView;
        view.SetZoom(c.startZoom);
        const cViewPoint pointer{70, 55};
        const cViewPoint clip = ClipUnder(pointer);
        EXPECT_EQ(Send(260, 1, pointer.x, pointer.y, 0, c.modifiers, c.steps), c.answer);
        EXPECT_NEAR(view.GetZoom(), c.zoom, 1e-9);
        const cViewPoint shown = Follow(clip);
        EXPECT_NEAR(shown.x, pointer.x, 1e-6);
        EXPECT_NEAR(shown.y, pointer.y, 1e-6);
    }
}

// The jog gadget zooms about the canvas centre by 1.02 per step, never below 0.05.
TEST_F(ProjectWindowGestureTest, JogStepsZoomAboutTheCanvasCentre) {
    PlainView();
    cProjectView& view = mWindow->mView;
    const cViewPoint clip = ClipUnder(CanvasCentre());
    EXPECT_EQ(Send(212, cProjectWindow::kZoomJogGadget, 0, 0, kLeft, 0, 5), 1);
    EXPECT_NEAR(view.GetZoom(), std::pow(1.02, 5), 1e-9);
    const cViewPoint shown = Follow(clip);
    EXPECT_NEAR(shown.x, CanvasCentre().x, 1e-6);
    EXPECT_NEAR(shown.y, CanvasCentre().y, 1e-6);
    EXPECT_EQ(Send(212, cProjectWindow::kZoomJogGadget, 0, 0, kLeft, 0, -500), 1);
    EXPECT_NEAR(view.GetZoom(), 0.05, 1e-12);
    const int32_t redraws = mWindow->mRedrawCount;
    EXPECT_EQ(Send(201, cProjectWindow::kZoomJogGadget, 0, 0), 1);
    EXPECT_GT(mWindow->mRedrawCount, redraws);
}

// The rotation handle turns the view about the canvas centre with the left button, showing the disk meanwhile; the
// right button is left to the rotation menu.
TEST_F(ProjectWindowGestureTest, TheRotationHandleTurnsAboutTheCanvasCentre) {
    PlainView();
    cProjectView& view = mWindow->mView;
    // The handle where the layout puts it, in the bottom row below the canvas.
    const cAIButton* handle = cAIRequester::FindGadget(mWindow->mRequester, cProjectWindow::kRotationHandleGadget);
    ASSERT_NE(handle, nullptr);
    const cViewPoint centre = CanvasCentre();
    const cViewPoint centreClip = ClipUnder(centre);
    // Handle-relative press and drag points, and the same points on the canvas.
    auto canvasOf = [&](double x, double y) {
        const cAIRequester* r = mWindow->mRequester;
        return cViewPoint{handle->mX1 + x - r->mInnerLeft - mWindow->mCanvas[0],
                          handle->mY1 + y - r->mInnerTop - mWindow->mCanvas[1]};
    };
    EXPECT_EQ(Send(200, cProjectWindow::kRotationHandleGadget, 5, 5, kLeft), 1);
    EXPECT_TRUE(IsViewGestureActive());
    EXPECT_EQ(GetRotationDiskFlags(), 3);
    EXPECT_EQ(Send(209, cProjectWindow::kRotationHandleGadget, 205, -150, kLeft), 1);
    const double turned = ScreenAngle(centre, canvasOf(205, -150)) - ScreenAngle(centre, canvasOf(5, 5));
    EXPECT_NEAR(view.GetRotation(), turned, 1e-9);
    EXPECT_GT(std::fabs(turned), 20);
    const cViewPoint shown = Follow(centreClip);
    EXPECT_NEAR(shown.x, centre.x, 1e-6);
    EXPECT_NEAR(shown.y, centre.y, 1e-6);
    EXPECT_EQ(Send(201, cProjectWindow::kRotationHandleGadget, 205, -150, kLeft), 1);
    EXPECT_FALSE(IsViewGestureActive());
    EXPECT_EQ(GetRotationDiskFlags(), 1);

    // The right button starts no gesture here: it opens the rotation menu, which Escape closes.
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    Send(200, cProjectWindow::kRotationHandleGadget, 5, 5, kRight);
    EXPECT_FALSE(IsViewGestureActive());
    ResetInputQueue();
}

// A release away from the gadget ends the gesture with every disk flag cleared, the user's setting too; a release on
// it clears only the gesture's bit.
TEST_F(ProjectWindowGestureTest, AReleaseAwayClearsTheDiskFlags) {
    AddControl(cProjectWindow::kRotationHandleGadget, 30, 380);
    struct cCase {
        const char* name;
        int32_t gadget;
        int32_t modifiers;
        uint32_t release;
        int32_t flags;
    };
    const cCase cases[] = {
        {"handle, away", cProjectWindow::kRotationHandleGadget, 0, 202, 0},
        {"handle, on it", cProjectWindow::kRotationHandleGadget, 0, 201, 1},
        {"canvas, away", cProjectWindow::kCanvasGadget, kAlt | kCtrl, 202, 0},
        {"canvas, on it", cProjectWindow::kCanvasGadget, kAlt | kCtrl, 201, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlainView();
        SetRotationDiskFlags(kRotationDiskShown);
        Send(200, c.gadget, 5, 5, kLeft, c.modifiers);
        EXPECT_EQ(GetRotationDiskFlags(), 3);
        Send(209, c.gadget, 40, 60, kLeft, c.modifiers);
        EXPECT_EQ(Send(c.release, c.gadget, 400, 600, kLeft, c.modifiers), 1);
        EXPECT_EQ(GetRotationDiskFlags(), c.flags);
        EXPECT_FALSE(IsViewGestureActive());
    }
}

// The pan handle: the left button moves the picture four times as fast as the pointer; the right button shows the
// current image wrapped round by the pointer's way and puts it back at the release.
TEST_F(ProjectWindowGestureTest, ThePanHandlePansAndItsWrapPreviewLeavesTheImageAsItWas) {
    PlainView();
    AddControl(cProjectWindow::kPanHandleGadget, 60, 380);
    cProjectView& view = mWindow->mView;
    const cViewPoint start = view.GetCentre();
    Send(200, cProjectWindow::kPanHandleGadget, 5, 5, kLeft);
    Send(209, cProjectWindow::kPanHandleGadget, 15, -3, kLeft);
    EXPECT_NEAR(view.GetCentre().x, start.x + 40, 1e-9);
    EXPECT_NEAR(view.GetCentre().y, start.y - 32, 1e-9);
    Send(201, cProjectWindow::kPanHandleGadget, 15, -3, kLeft);
    EXPECT_FALSE(IsViewGestureActive());

    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    ASSERT_GT(width, 100);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = ArgbPixel(0xff000000u | uint32_t(x) << 8 | uint32_t(y));
    cRGBABlock* before = cRGBABlock::Clone(image);
    ASSERT_NE(before, nullptr);

    PlainView();
    Send(200, cProjectWindow::kPanHandleGadget, 5, 5, kRight);
    Send(209, cProjectWindow::kPanHandleGadget, 5 + 40, 5 - 30, kRight);
    // At zoom 1 the clip moved as the pointer did: 40 right, 30 up, wrapped.
    for (const cViewPoint p : {cViewPoint{0, 0}, cViewPoint{45, 10}, cViewPoint{300, 190}, cViewPoint{39, 169}}) {
        const int32_t x = int32_t(p.x), y = int32_t(p.y);
        EXPECT_EQ(image->At(x, y), before->At(((x - 40) % width + width) % width, (y + 30) % height)) << x << "," << y;
    }
    Send(209, cProjectWindow::kPanHandleGadget, 5 - 333, 5 + 217, kRight);
    EXPECT_NE(image->At(0, 0), before->At(0, 0));
    EXPECT_EQ(Send(201, cProjectWindow::kPanHandleGadget, 5 - 333, 5 + 217, kRight), 1);
    EXPECT_FALSE(IsViewGestureActive());
    EXPECT_EQ(GetViewGesture().wrapCopy, nullptr);
    int32_t differing = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            differing += image->At(x, y) == before->At(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    // The view itself did not move.
    EXPECT_NEAR(view.GetCentre().x, CanvasCentre().x, 0.5);
    delete before;
}

// Ctrl and Alt held over the canvas show the rotation disk while the pointer is there.
TEST_F(ProjectWindowGestureTest, CtrlAndAltOverTheCanvasShowTheDisk) {
    const cAIRequester* r = mWindow->mRequester;
    const double x = r->mInnerLeft + mWindow->mCanvas[0] + 50;
    const double y = r->mInnerTop + mWindow->mCanvas[1] + 40;
    mWindow->mNeedsRecompose = false;
    Send(130, 0, x, y, 0, kCtrl | kAlt);
    EXPECT_EQ(GetRotationDiskFlags(), 3);
    EXPECT_TRUE(mWindow->mNeedsRecompose);
    Send(130, 0, x, y, 0, kCtrl);
    EXPECT_EQ(GetRotationDiskFlags(), 1);
    Send(130, 0, x, y, 0, kCtrl | kAlt);
    Send(131, 0, -5, -5, 0, kCtrl | kAlt);
    EXPECT_EQ(GetRotationDiskFlags(), 1);
    // Not over the canvas: nothing changes.
    Send(130, 0, -3, -3, 0, kCtrl | kAlt);
    EXPECT_EQ(GetRotationDiskFlags(), 1);
}

// The pixel query of the canvas asks the overlay first: a pixel it shows with some opacity (its drawing over the
// view's picture) is the answer. Where it shows nothing the clip's displayed pixel under the point answers; outside
// the clip the colour stays.
TEST_F(ProjectWindowGestureTest, ThePixelQueryAsksTheOverlayFirstThenTheDisplayedClipPixel) {
    PlainView();
    mWindow->mView.SetZoom(2);
    cRGBABlock* display = GetCurrentProject()->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    display->At(37, 21) = ArgbPixel(0xff123456);
    cHud* overlay = mWindow->mOverlay;
    ASSERT_NE(overlay, nullptr);
    // An overlay that shows nothing: a transparent picture and no drawing.
    const uint32_t transparent = 0;
    overlay->Base().Fill(&transparent);
    const cViewPoint at = Follow({37.5, 21.5});
    const cViewPoint outside = Follow({-3, 10});
    const auto query = [&](cViewPoint point, uint32_t colour) {
        cAIColorReadEvent event;
        event.gadget = cProjectWindow::kCanvasGadget;
        event.x = int32_t(point.x);
        event.y = int32_t(point.y);
        event.color = colour;
        EXPECT_EQ(ProjectWindowEvent(mWindow->mRequester, 217, &event), 1);
        return event.color;
    };
    EXPECT_EQ(query(at, 0xff000000), 0xff123456u);
    EXPECT_EQ(query(outside, 0xff000001), 0xff000001u);
    // A drawing of the overlay over the clip, and the view's picture beside the clip, answer as shown.
    overlay->DrawScreenSegment(int32_t(at.x), int32_t(at.y), int32_t(at.x), int32_t(at.y), 0xff00ff00);
    EXPECT_EQ(query(at, 0xff000000), 0xff00ff00u);
    const uint32_t background = 0xff484848;
    overlay->Base().Fill(&background);
    EXPECT_EQ(query(outside, 0xff000001), 0xff484848u);
    // A nearly transparent drawing still answers: its alpha is above 0.
    overlay->Base().Fill(&transparent);
    overlay->DrawScreenSegment(int32_t(outside.x), int32_t(outside.y), int32_t(outside.x), int32_t(outside.y),
                               0x01000000);
    EXPECT_EQ(query(outside, 0xff000001), 0x01000000u);
}

// During playback the pointer passes to the canvas only with Alt or two contacts, and to the controls that work
// while playing.
TEST_F(ProjectWindowGestureTest, ThePointerTestDuringPlaybackLetsGesturesAndControlsThrough) {
    AddControl(cProjectWindow::kZoomJogGadget, 30, 380);
    AddControl(cProjectWindow::kPanHandleGadget, 60, 380);
    const cAIRequester* r = mWindow->mRequester;
    auto onGadget = [&](int32_t id) {
        const cAIButton* g = cAIRequester::FindGadget(r, id);
        return cViewPoint{double(r->mX + g->mX1 + 5), double(r->mY + g->mY1 + 5)};
    };
    const cTwoContactTouch touch;
    struct cCase {
        const char* name;
        int32_t gadget;
        int32_t modifiers;
        const cTwoContactTouch* touch;
        int32_t answer;
    };
    const cCase cases[] = {
        {"canvas", cProjectWindow::kCanvasGadget, 0, nullptr, 0},
        {"canvas with ctrl", cProjectWindow::kCanvasGadget, kCtrl, nullptr, 0},
        {"canvas with alt", cProjectWindow::kCanvasGadget, kAlt, nullptr, 1},
        {"canvas, two contacts", cProjectWindow::kCanvasGadget, 0, &touch, 1},
        {"jog", cProjectWindow::kZoomJogGadget, 0, nullptr, 1},
        {"pan handle", cProjectWindow::kPanHandleGadget, 0, nullptr, 0},
        {"title bar", cAIRequester::kTitleGadget, 0, nullptr, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cViewPoint p = c.gadget == cProjectWindow::kCanvasGadget ? Screen({100, 100}) : onGadget(c.gadget);
        cPointerTestRecord record;
        record.x = int32_t(p.x);
        record.y = int32_t(p.y);
        record.modifiers = c.modifiers;
        record.touch = c.touch;
        EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventPointerQuery, reinterpret_cast<intptr_t>(&record)),
                  c.answer);
        EXPECT_EQ(record.result, c.answer);
    }
}

// Through the toolkit: the canvas takes presses, so an Alt-drag reaches the window as press, drags and release, and a
// Ctrl wheel turn over the canvas reaches it as event 260.
TEST_F(ProjectWindowGestureTest, TheToolkitDeliversAltDragsAndCtrlWheelTurnsOnTheCanvas) {
    PlainView();
    cAIRequester* r = mWindow->mRequester;
    cProjectView& view = mWindow->mView;
    const cViewPoint press = Screen({200, 150});
    int32_t localX = 0, localY = 0;
    cAIRequester::ScreenToLocalInt(r, int32_t(press.x), int32_t(press.y), &localX, &localY);
    cAIButton* canvas = cAIRequester::GadgetAt(r, localX, localY);
    ASSERT_NE(canvas, nullptr) << "the canvas lets the pointer through";
    ASSERT_EQ(canvas->mId, cProjectWindow::kCanvasGadget);

    const cViewPoint centre = view.GetCentre();
    mDisplay->PushButton(nPlatform::kButtonLeft, true, int32_t(press.x), int32_t(press.y), nPlatform::kModifierAlt);
    while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
        PollInput(0);
    mDisplay->PushMotion(int32_t(press.x) + 30, int32_t(press.y) + 10,
                         nPlatform::kModifierAlt | nPlatform::kModifierButton1);
    mDisplay->PushMotion(int32_t(press.x) + 70, int32_t(press.y) - 20,
                         nPlatform::kModifierAlt | nPlatform::kModifierButton1);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, int32_t(press.x) + 70, int32_t(press.y) - 20,
                         nPlatform::kModifierAlt);
    HandleGadgetPress(r, canvas, kGadgetPressLeft);
    EXPECT_FALSE(IsViewGestureActive());
    EXPECT_NEAR(view.GetCentre().x, centre.x + 70, 1e-9);
    EXPECT_NEAR(view.GetCentre().y, centre.y - 20, 1e-9);

    PlainView();
    const cViewPoint pointer = Screen({90, 120});
    const cViewPoint clip = ClipUnder({90, 120});
    mDisplay->PushMotion(int32_t(pointer.x), int32_t(pointer.y), nPlatform::kModifierControl);
    mDisplay->PushWheel(1, int32_t(pointer.x), int32_t(pointer.y), nPlatform::kModifierControl);
    mDisplay->PushWheel(1, int32_t(pointer.x), int32_t(pointer.y), nPlatform::kModifierControl);
    while (cInputEvent* event = PumpAndPopInputEvent(1)) {
        RouteInputEvent(event);
        DeleteInputEvent(event);
    }
    EXPECT_NEAR(view.GetZoom(), 1.05 * 1.05, 1e-9);
    const cViewPoint shown = Follow(clip);
    EXPECT_NEAR(shown.x, 90, 1.0);
    EXPECT_NEAR(shown.y, 120, 1.0);
}

} // namespace
