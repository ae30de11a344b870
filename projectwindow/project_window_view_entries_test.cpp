#include "projectwindow/project_window_view_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "config/config_manager.h"
#include "document/clip_views.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "projectwindow/internal/project_window_test_support.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_settings.h"

namespace {

namespace fs = std::filesystem;

bool gFollowing = true;
bool IsFollowing() {
    return gFollowing;
}

// Runs once from inside the navigator report of the window (a view change inside FollowCamera), when set.
std::function<void(cProjectWindow*)> gOnReport;
void Report(cProjectWindow* window, const double corners[8]) {
    (void)corners;
    if (gOnReport) {
        auto once = std::move(gOnReport);
        gOnReport = nullptr;
        once(window);
    }
}

bool gPanelToFront = false;

// The headless main window of 1200 x 700, a real configuration set and a document of 320 x 200 made current.
class ProjectWindowViewTest : public cProjectWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindows(1200, 700));
        cProjectWindowHooks hooks;
        hooks.isFollowingCamera = IsFollowing;
        hooks.updateNavigator = Report;
        SetProjectWindowHooks(hooks);
        gFollowing = true;
        gOnReport = nullptr;
        MakeDocument();
    }
    void TearDown() override {
        CloseWindows();
        gOnReport = nullptr;
        ResetToolkitSeams();
        EndWindows();
    }

    cProjectWindow* Open() {
        EXPECT_EQ(OpenProjectWindowForCurrentClip(), 1);
        return GetProjectWindowAt(CountProjectWindows() - 1);
    }

    // The screen position of a clip point, pixels.
    static cViewPoint OnScreen(const cProjectWindow* window, double x, double y) {
        const cAIRequester* r = window->mRequester;
        const cViewPoint p = window->mView.ClipToCanvas(x, y);
        return {r->mX + r->mInnerLeft + window->mCanvas[0] + p.x, r->mY + r->mInnerTop + window->mCanvas[1] + p.y};
    }
    // The clip point under the canvas centre.
    static cViewPoint UnderCentre(const cProjectWindow* window) {
        return window->mView.CanvasToClipPoint(window->mView.GetCanvasWidth() * 0.5,
                                               window->mView.GetCanvasHeight() * 0.5);
    }
};

// ---- fitting the window to the clip ------------------------------------------------------------------------------

TEST_F(ProjectWindowViewTest, FitWindowToClipWrapsThePictureWithinTheScreenAndKeepsItInPlace) {
    struct cCase {
        const char* name;
        double zoom;
        double rotation;
        bool limitedWidth; // the picture is wider than the screen allows
        bool limitedHeight;
    };
    const cCase cases[] = {
        {"half size", 0.5, 0, false, false},
        {"turned by 30 degrees", 0.75, 30, false, false},
        {"right angle", 1, 90, false, false},
        {"larger than the screen", 5, 0, true, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cProjectWindow* window = Open();
        ASSERT_EQ(window->mPlacement, cProjectWindow::kFloating);
        window->mView.SetZoom(c.zoom);
        window->mView.SetRotation(c.rotation);
        const cViewPoint before = OnScreen(window, 160, 100);
        // The frame and the controls around the canvas keep their size: the window grows by what the canvas does.
        const int32_t aroundW = window->mRequester->mInnerWidth - window->mCanvas[2];
        const int32_t aroundH = window->mRequester->mInnerHeight - window->mCanvas[3];
        window->FitWindowToClip();
        const cAIRequester* r = window->mRequester;
        int32_t screen[4];
        GetScreenArea(&screen[0], &screen[1], &screen[2], &screen[3]);
        // The picture's box lies 10 pixels inside the canvas as it was before the fit, which is 21 pixels larger than
        // it, unless the screen limits the window.
        const double w = 320 * c.zoom, h = 200 * c.zoom;
        const double rad = c.rotation * M_PI / 180;
        const double boxW = std::fabs(w * std::cos(rad)) + std::fabs(h * std::sin(rad));
        const double boxH = std::fabs(w * std::sin(rad)) + std::fabs(h * std::cos(rad));
        if (c.limitedWidth) {
            EXPECT_EQ(r->mInnerWidth, screen[2] - 10);
        } else {
            EXPECT_NEAR(r->mInnerWidth, std::ceil(boxW) + 21 + aroundW, 1.01);
        }
        if (c.limitedHeight) {
            EXPECT_EQ(r->mInnerHeight, screen[3] - 10);
        } else {
            EXPECT_NEAR(r->mInnerHeight, std::ceil(boxH) + 21 + aroundH, 1.01);
        }
        EXPECT_GE(r->mX + r->mInnerLeft, 5);
        EXPECT_GE(r->mY + r->mInnerTop, 5);
        // The controls are laid out again for the new size: under 350 units wide the canvas takes the whole window.
        EXPECT_EQ(window->mCanvas[2], r->mInnerWidth < UiScale(350) ? r->mInnerWidth : r->mInnerWidth - UiScale(17));
        // The picture stays where it was on the screen, the view as it was.
        const cViewPoint after = OnScreen(window, 160, 100);
        EXPECT_NEAR(after.x, before.x, 1.0);
        EXPECT_NEAR(after.y, before.y, 1.0);
        EXPECT_DOUBLE_EQ(window->mView.GetZoom(), c.zoom);
        if (!c.limitedWidth) {
            double left = 1e9;
            for (const cViewPoint corner :
                 {cViewPoint{0, 0}, cViewPoint{320, 0}, cViewPoint{320, 200}, cViewPoint{0, 200}})
                left = std::min(left, window->mView.ClipToCanvas(corner.x, corner.y).x);
            EXPECT_NEAR(left, 10, 1.01);
        }
        SetToolkitQuitting(true);
        window->Close(0);
        SetToolkitQuitting(false);
    }
}

TEST_F(ProjectWindowViewTest, FitWindowToClipKeepsTheSmallestSideAndLeavesOtherPlacementsAlone) {
    SetUiScale(3);
    cProjectWindow* window = Open();
    // Without the controls around it a picture of about 3 x 2 pixels leaves the window 16 interface units a side.
    window->SetHideAllButtons(true);
    ASSERT_EQ(window->mCanvas[2], window->mRequester->mInnerWidth);
    window->mView.SetZoom(0.01);
    window->FitWindowToClip();
    EXPECT_EQ(window->mRequester->mInnerWidth, UiScale(cProjectWindow::kMinimumSide));
    EXPECT_EQ(window->mRequester->mInnerHeight, UiScale(cProjectWindow::kMinimumSide));

    // Docked, the window is the main window's: fitting does nothing.
    SetDockingMode(true, window);
    ASSERT_EQ(window->mPlacement, cProjectWindow::kDocked);
    const int32_t docked[2] = {window->mRequester->mInnerWidth, window->mRequester->mInnerHeight};
    window->mView.SetZoom(0.5);
    window->FitWindowToClip();
    EXPECT_EQ(window->mRequester->mInnerWidth, docked[0]);
    EXPECT_EQ(window->mRequester->mInnerHeight, docked[1]);
}

// ---- following the camera ----------------------------------------------------------------------------------------

class ProjectWindowCameraTest : public ProjectWindowViewTest {
protected:
    void SetUp() override {
        ProjectWindowViewTest::SetUp();
        mClip = GetCurrentProject();
        // Five frames: the current frame 4 is the camera path's end.
        mClip->mAllLayersDisplay = 0;
        ASSERT_NE(mClip->mCurrentLayer, nullptr);
        mClip->mCurrentLayer->mLastFrame = 4;
        mWindow = Open();
        mWindow->mView.SetZoom(1);
    }
    void ShowFrame(int32_t frame) {
        mClip->mCurrentFrame = frame;
        EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventFrameOrLayer, 0), 1);
    }
    void SetKeys(cPlacement from, cPlacement to) {
        mClip->mCameraPath.mPoints = {from, to};
        mClip->mCameraPath.mMode = cCameraPath::kModeLinear;
    }

    cMultiProject* mClip = nullptr;
    cProjectWindow* mWindow = nullptr;
};

TEST_F(ProjectWindowCameraTest, TheViewFollowsACameraThatPansFromTheSecondFrameOn) {
    SetKeys({100, 60, 0, 1}, {180, 100, 0, 1});
    const cViewPoint start = UnderCentre(mWindow);
    // The first frame after opening only takes the camera's placement.
    ShowFrame(0);
    EXPECT_TRUE(mWindow->mCameraPlacementHeld);
    EXPECT_DOUBLE_EQ(UnderCentre(mWindow).x, start.x);
    EXPECT_DOUBLE_EQ(UnderCentre(mWindow).y, start.y);
    // Halfway along the path the camera moved by (40, 20): the view moves by the same clip distance.
    ShowFrame(2);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x + 40, 1e-6);
    EXPECT_NEAR(UnderCentre(mWindow).y, start.y + 20, 1e-6);
    EXPECT_EQ(mWindow->mView.GetZoom(), 1);
    EXPECT_EQ(mWindow->mView.GetRotation(), 0);
    EXPECT_FALSE(mWindow->mView.GetAutoFit());
    EXPECT_TRUE(mWindow->mTitleDirty);
    // The same frame again changes nothing.
    ShowFrame(2);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x + 40, 1e-6);

    // Switched off, the view stays and only the placement is kept: back on, the view moves from there.
    gFollowing = false;
    ShowFrame(0);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x + 40, 1e-6);
    EXPECT_DOUBLE_EQ(mWindow->mCameraPlacement.x, 100);
    gFollowing = true;
    ShowFrame(4);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x + 120, 1e-6);
    EXPECT_NEAR(UnderCentre(mWindow).y, start.y + 60, 1e-6);

    // Playback's record names the clip and the time itself.
    const cFrameSourceRecord record{mClip, 0.0};
    EXPECT_EQ(mWindow->HandleNotification(cClipView::kEventBroadcast, reinterpret_cast<intptr_t>(&record)), 1);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x + 40, 1e-6);
    EXPECT_NEAR(UnderCentre(mWindow).y, start.y + 20, 1e-6);
}

TEST_F(ProjectWindowCameraTest, TheViewZoomsAndTurnsWithTheCameraAboutItsPosition) {
    // The camera stays at (160, 100), doubles its zoom and turns by 90 degrees.
    SetKeys({160, 100, 0, 1}, {160, 100, 90, 2});
    ShowFrame(0);
    const cViewPoint onCanvas = mWindow->mView.ClipToCanvas(160, 100);
    ShowFrame(4);
    EXPECT_DOUBLE_EQ(mWindow->mView.GetZoom(), 0.5);
    EXPECT_DOUBLE_EQ(mWindow->mView.GetRotation(), -90);
    // The camera's position stays where it was on the canvas.
    const cViewPoint after = mWindow->mView.ClipToCanvas(160, 100);
    // A repeated key moves by (-0.001, -0.001) so that the path never has a segment of length zero.
    EXPECT_NEAR(after.x, onCanvas.x, 0.01);
    EXPECT_NEAR(after.y, onCanvas.y, 0.01);
}

TEST_F(ProjectWindowCameraTest, FollowingIsNotReEnteredWhileItRuns) {
    SetKeys({100, 60, 0, 1}, {180, 100, 0, 1});
    ShowFrame(0);
    const cViewPoint start = UnderCentre(mWindow);
    // While the window moves its view for frame 4 it reports to the navigator, which asks to follow frame 0.
    int32_t nested = 0;
    gOnReport = [&](cProjectWindow* window) {
        ++nested;
        const cFrameSourceRecord back{mClip, 0.0};
        window->FollowCamera(&back);
    };
    ShowFrame(4);
    EXPECT_EQ(nested, 1);
    EXPECT_DOUBLE_EQ(mWindow->mCameraPlacement.x, 180);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x + 80, 1e-6);
    EXPECT_NEAR(UnderCentre(mWindow).y, start.y + 40, 1e-6);
    // Once it returned, following runs again.
    ShowFrame(0);
    EXPECT_NEAR(UnderCentre(mWindow).x, start.x, 1e-6);
}

TEST_F(ProjectWindowCameraTest, WithoutAKeyTheCameraIsTheDocumentsFrameCentredInIt) {
    mDocument->GetCamera().width = 200;
    mDocument->GetCamera().height = 90;
    mDocument->GetCamera().pixelAspectRatio = 2;
    cPlacement p;
    EXPECT_TRUE(mClip->mCameraPath.Evaluate(0.5, &p));
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(p.rotation, 0);
    EXPECT_EQ(p.zoom, 1);
}

TEST(CameraPathEvaluation, StraightSegmentsAreTravelledAtAnEvenSpeed) {
    cCameraPath path;
    cPlacement p;
    path.mMode = cCameraPath::kModeLinear;
    path.mPoints = {{0, 0, 0, 1}, {30, 40, 10, 2}, {30, 140, 30, 1}};
    struct cCase {
        double t;
        cPlacement expected;
    };
    // The path is 150 long: 50 on the first segment, 100 on the second.
    const cCase cases[] = {
        {-1, {0, 0, 0, 1}},           {0, {0, 0, 0, 1}},     {0.2, {18, 24, 6, 1.6}}, {1.0 / 3, {30, 40, 10, 2}},
        {2.0 / 3, {30, 90, 20, 1.5}}, {1, {30, 140, 30, 1}}, {2, {30, 140, 30, 1}},   {NAN, {0, 0, 0, 1}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(path.Evaluate(c.t, &p));
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
        EXPECT_NEAR(p.rotation, c.expected.rotation, 1e-9);
        EXPECT_NEAR(p.zoom, c.expected.zoom, 1e-9);
    }
    // One key is the camera at every time.
    path.mPoints = {{5, 6, 7, 8}};
    EXPECT_TRUE(path.Evaluate(0.5, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.zoom, 8);
}

// ---- the plain entry points --------------------------------------------------------------------------------------

TEST_F(ProjectWindowViewTest, TheViewChoicesMakeTheWindowsClipCurrentAndTheOthersDoNot) {
    cProjectWindow* window = Open();
    cMultiProject* clip = window->mClip;
    struct cCase {
        const char* name;
        bool activating;
        std::function<void(cProjectWindow*)> call;
        std::function<bool(const cProjectWindow*)> done;
    };
    const cCase cases[] = {
        {"rotation", true, [](cProjectWindow* w) { SetProjectWindowRotation(w, 30); },
         [](const cProjectWindow* w) { return w->mView.GetRotation() == 30; }},
        {"flip x", true, [](cProjectWindow* w) { ToggleProjectWindowFlipX(w); },
         [](const cProjectWindow* w) { return w->mView.GetFlipX() == -1; }},
        {"flip y", true, [](cProjectWindow* w) { ToggleProjectWindowFlipY(w); },
         [](const cProjectWindow* w) { return w->mView.GetFlipY() == -1; }},
        {"keep position", true, [](cProjectWindow* w) { SetProjectWindowFlipKeepPosition(w, false); },
         [](const cProjectWindow* w) { return !GetProjectWindowFlipKeepPosition(w); }},
        {"zoom 1", true, [](cProjectWindow* w) { ProjectWindowViewCommand(w, 1); },
         [](const cProjectWindow* w) { return w->mView.GetZoom() == 1 && !w->mView.GetAutoFit(); }},
        {"zoom", false, [](cProjectWindow* w) { SetProjectWindowZoom(w, 2, false); },
         [](const cProjectWindow* w) { return w->mView.GetZoom() == 2; }},
        {"zoom at a point", false, [](cProjectWindow* w) { ZoomProjectWindowAt(w, 3, 10, 10); },
         [](const cProjectWindow* w) { return w->mView.GetZoom() == 3 && !GetProjectWindowAutoFit(w); }},
        {"scroll", false, [](cProjectWindow* w) { ScrollProjectWindow(w, 6); },
         [](const cProjectWindow* w) { return !GetProjectWindowAutoFit(w); }},
        {"centre on", false, [](cProjectWindow* w) { CentreProjectWindowOn(w, 0, 0); },
         [](const cProjectWindow* w) {
             const cViewPoint p = w->mView.ClipToCanvas(0, 0);
             return p.x == w->mView.GetCanvasWidth() * 0.5 && p.y == w->mView.GetCanvasHeight() * 0.5;
         }},
        {"centre", false, [](cProjectWindow* w) { SetProjectWindowCentre(w, 12, 34); },
         [](const cProjectWindow* w) {
             return GetProjectWindowCentre(w).x == 12 && GetProjectWindowCentre(w).y == 34;
         }},
        {"zoom to a rectangle", false,
         [](cProjectWindow* w) {
             ZoomProjectWindowToRect(w, {0, 0}, {160, 100}, false);
         },
         [](const cProjectWindow* w) { return !GetProjectWindowAutoFit(w) && w->mView.GetZoom() > 1; }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Another document's clip is current; the window shows its own.
        cStoryboard* other = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        other->Activate();
        ASSERT_NE(GetCurrentProject(), clip);
        window->mView.ResetView();
        window->mView.SetKeepPosition(true);
        window->mView.SetAutoFit(true);
        c.call(window);
        EXPECT_TRUE(c.done(window));
        EXPECT_EQ(GetCurrentProject() == clip, c.activating);
        if (c.activating) {
            EXPECT_EQ(GetActiveZoomWindow(), window->mRequester);
        }
        // Without a window nothing happens.
        c.call(nullptr);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        delete other;
        mDocument->Activate();
        ASSERT_EQ(GetCurrentProject(), clip);
    }
    EXPECT_EQ(GetProjectWindowCentre(nullptr).x, 0);
    EXPECT_FALSE(GetProjectWindowAutoFit(nullptr));
    EXPECT_FALSE(GetProjectWindowFlipKeepPosition(nullptr));
    EXPECT_FALSE(GetProjectWindowVideoIn(nullptr));
}

// The width and height of the box of the clip's corners on the canvas.
cViewPoint Box(const cProjectView& view) {
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    const double w = view.GetClipWidth(), h = view.GetClipHeight();
    for (const cViewPoint corner : {cViewPoint{0, 0}, cViewPoint{w, 0}, cViewPoint{w, h}, cViewPoint{0, h}}) {
        const cViewPoint p = view.ClipToCanvas(corner.x, corner.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {maxX - minX, maxY - minY};
}

TEST_F(ProjectWindowViewTest, TheViewCommandsFitResetAndSwitchAutoFit) {
    cProjectWindow* window = Open();
    cProjectView& view = window->mView;
    struct cCase {
        int32_t command;
        std::function<void()> check;
    };
    // The frame and the controls around the canvas before the command.
    int32_t aroundW = 0, aroundH = 0;
    const cCase cases[] = {
        {0,
         [&] {
             // The turned picture fills the canvas but for the margin of 18 pixels, auto-fit off.
             EXPECT_NEAR(
                 std::max(Box(view).x - (view.GetCanvasWidth() - 18), Box(view).y - (view.GetCanvasHeight() - 18)), 0,
                 1e-6);
             EXPECT_FALSE(view.GetAutoFit());
         }},
        {1, [&] { EXPECT_EQ(view.GetZoom(), 1); }},
        {2,
         [&] {
             EXPECT_NEAR(window->mRequester->mInnerWidth, std::ceil(Box(view).x) + 21 + aroundW, 1.01);
             EXPECT_NEAR(window->mRequester->mInnerHeight, std::ceil(Box(view).y) + 21 + aroundH, 1.01);
         }},
        {3, [&] { EXPECT_EQ(view.GetRotation(), 45); }},
        {4,
         [&] {
             EXPECT_EQ(view.GetRotation(), 0);
             EXPECT_EQ(view.GetFlipX(), 1);
             EXPECT_EQ(view.GetZoom(), 0.5);
         }},
        {5,
         [&] {
             // The window was fitted around the half-size picture: auto-fit keeps it within the margin.
             EXPECT_TRUE(view.GetAutoFit());
             EXPECT_LE(Box(view).x, view.GetCanvasWidth() - 18 + 1e-6);
             EXPECT_LE(Box(view).y, view.GetCanvasHeight() - 18 + 1e-6);
         }},
        {6,
         [&] {
             EXPECT_EQ(view.GetZoom(), 1);
             EXPECT_EQ(view.GetRotation(), 0);
             EXPECT_EQ(view.GetCentre().x, view.GetCanvasWidth() * 0.5);
         }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.command);
        view.SetZoom(0.5);
        view.SetFlipX(-1);
        view.SetRotation(45);
        aroundW = window->mRequester->mInnerWidth - window->mCanvas[2];
        aroundH = window->mRequester->mInnerHeight - window->mCanvas[3];
        ProjectWindowViewCommand(window, c.command);
        c.check();
    }
    // Command 5 switches auto-fit back off.
    view.SetAutoFit(true);
    ProjectWindowViewCommand(window, 5);
    EXPECT_FALSE(view.GetAutoFit());
}

// ---- the window level ----------------------------------------------------------------------------------------------

TEST_F(ProjectWindowViewTest, TheWindowTakesTheTopLevelOfThePanelToFrontPreference) {
    cProjectWindow* window = Open();
    EXPECT_EQ(window->mRequester->mLevel, 0);
    cToolkitSeams seams;
    seams.isPanelToFront = [] { return gPanelToFront; };
    SetToolkitSeams(seams);
    gPanelToFront = true;
    NotifyDisplayChange(nullptr);
    EXPECT_EQ(window->mRequester->mLevel, 1000);
    gPanelToFront = false;
    EXPECT_EQ(window->HandleNotification(cClipView::kEventDisplayChange, 0), 1);
    EXPECT_EQ(window->mRequester->mLevel, 0);
    // A parked window has no requester to set.
    window->MakeParked();
    EXPECT_EQ(window->HandleNotification(cClipView::kEventDisplayChange, 0), 1);
}

} // namespace
