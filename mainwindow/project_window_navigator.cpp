#include "mainwindow/project_window_navigator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gui/edge_windows.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/display_options.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/project_window_actions.h"
#include "mainwindow/status_bar.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_view_entries.h"
#include "projectwindow/window_canvas.h"

namespace {

// The navigator's handle on the project window it follows: the view operations go through the window's entry points.
class cWindowNavigatorView : public cNavigatorView {
public:
    cProjectWindow* mWindow = nullptr;

    void SetViewZoom(double zoom, bool interactive) override { SetProjectWindowZoom(mWindow, zoom, interactive); }
    void SetViewZoomAt(double zoom, double x, double y) override { ZoomProjectWindowAt(mWindow, zoom, x, y); }
    void SetViewZoomMode(int32_t mode) override { ProjectWindowViewCommand(mWindow, mode); }
    bool IsFitMode() override { return GetProjectWindowAutoFit(mWindow); }
    void CenterViewAt(double x, double y) override { CentreProjectWindowOn(mWindow, x, y); }
    double GetRotation() override { return mWindow != nullptr ? mWindow->mView.GetRotation() : 0; }
    void SetRotation(double degrees) override { SetProjectWindowRotation(mWindow, degrees); }
    void FlipViewX() override { ToggleProjectWindowFlipX(mWindow); }
    void FlipViewY() override { ToggleProjectWindowFlipY(mWindow); }
    bool IsFlippedX() override { return mWindow != nullptr && mWindow->mView.GetFlipX() < 0; }
    bool IsFlippedY() override { return mWindow != nullptr && mWindow->mView.GetFlipY() < 0; }
    bool GetKeepPositionOnFlip() override { return GetProjectWindowFlipKeepPosition(mWindow); }
    void SetKeepPositionOnFlip(bool keep) override { SetProjectWindowFlipKeepPosition(mWindow, keep); }
    void SetAspectCorrection(bool on) override {
        if (mWindow != nullptr)
            mWindow->mView.SetAspectDisplay(on);
    }
    bool IsVideoOn() override { return GetProjectWindowVideoIn(mWindow); }
    void SetVideoOn(bool on) override {
        if (mWindow != nullptr)
            mWindow->mVideoIn = on;
    }
    bool IsDocked() override { return mWindow != nullptr && mWindow->mPlacement == cProjectWindow::kDocked; }
    void SetDocked(bool docked) override {
        if (mWindow != nullptr)
            SetDockingMode(docked, mWindow);
    }
    // The scroll actions move by 32 pixels in one of the eight directions: the window's scroll step; anything else
    // moves the scroll bars by the amounts.
    void SetViewScroll(int32_t dx, int32_t dy) override {
        if (mWindow == nullptr)
            return;
        if ((dx == 0 || std::abs(dx) == 32) && (dy == 0 || std::abs(dy) == 32) && (dx != 0 || dy != 0)) {
            // The keypad layout: 7 8 9 above, 4 and 6 beside, 1 2 3 below.
            static constexpr int32_t kDirections[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
            ScrollProjectWindow(mWindow, kDirections[dy / 32 + 1][dx / 32 + 1]);
            return;
        }
        cProjectView& view = mWindow->mView;
        view.UpdateScrollBars();
        const int32_t x = int32_t(std::clamp<int64_t>(int64_t(view.GetScrollBarX().value) + dx, INT32_MIN, INT32_MAX));
        const int32_t y = int32_t(std::clamp<int64_t>(int64_t(view.GetScrollBarY().value) + dy, INT32_MIN, INT32_MAX));
        view.ScrollX(x);
        view.ScrollY(y);
    }
    void SetOffset(double x, double y) override { SetProjectWindowCentre(mWindow, x, y); }
    void GetOffset(double* x, double* y) override {
        const cViewPoint centre = GetProjectWindowCentre(mWindow);
        *x = centre.x;
        *y = centre.y;
    }
    void ZoomToRect(double x, double y, double width, double height) override {
        ZoomProjectWindowToRect(mWindow, {x, y}, {x + width, y + height}, false);
    }
};

cWindowNavigatorView& NavigatorView() {
    static cWindowNavigatorView view;
    return view;
}

void ReportToNavigator(cProjectWindow* window, const double corners[8]) {
    cWindowNavigatorView& view = NavigatorView();
    view.mWindow = window;
    const cNavigatorPoint points[4] = {
        {corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]}, {corners[6], corners[7]}};
    const cProjectView& state = window->mView;
    SetNavigatorViewState(points, state.GetZoom(), state.GetRotation(), state.GetAspectDisplay(), state.GetAutoFit(),
                          &view);
}

void ForgetWindow(cProjectWindow* window) {
    cWindowNavigatorView& view = NavigatorView();
    if (view.mWindow != window)
        return;
    view.mWindow = nullptr;
    if (GetNavigatorView() == &view)
        ClearNavigatorView();
}

// The canvas's area: the free area less the docked windows (the bins, the layer panel's dock).
bool MainWindowRequesterArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    GetDockFreeArea(x, y, width, height);
    // Docked windows that take their room keep it: the area ends at their inner edges.
    int32_t ex = 0, ey = 0, ew = 0, eh = 0;
    if (GetFreeMainArea(&ex, &ey, &ew, &eh)) {
        const int32_t left = std::max(*x, ex);
        const int32_t top = std::max(*y, ey);
        const int32_t right = std::min(*x + *width, ex + ew);
        const int32_t bottom = std::min(*y + *height, ey + eh);
        // However little they leave (a dock widened to its limit leaves 50 units), the canvas stays in it rather
        // than covering them.
        if (right > left && bottom > top) {
            *x = left;
            *y = top;
            *width = right - left;
            *height = bottom - top;
        }
    }
    return true;
}

} // namespace

// The screen between the menus along the top (the strip and the menu panel's docked bar) and the info bar.
bool GetDockFreeArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    GetScreenArea(x, y, width, height);
    int32_t top = *y + UiScale(kMenuStripHeight);
    if (IsMenuPanelDocked() && IsMenuPanelOpen())
        top += UiScale(GetMenuPanelHeight());
    const int32_t bottom = *y + *height - GetInfoBarBandHeight();
    if (bottom - top >= UiScale(60)) {
        *y = top;
        *height = bottom - top;
    }
    return true;
}

void ConnectProjectWindowsToNavigator() {
    cProjectWindowHooks hooks;
    hooks.updateNavigator = ReportToNavigator;
    hooks.forgetWindow = ForgetWindow;
    hooks.toggleCanvasDocking = ToggleCanvasDocking;
    hooks.getRequesterArea = MainWindowRequesterArea;
    hooks.isFollowingCamera = [] { return GetDisplayOptions().followCamera; };
    SetProjectWindowHooks(hooks);
}

void StartProjectWindows() {
    ConnectProjectWindowsToNavigator();
    // A maximised requester takes the same area as a project window: the menus along the top and the info bar stay in
    // view.
    cToolkitSeams seams;
    seams.getFreeMainArea = MainWindowRequesterArea;
    SetToolkitSeams(seams);
    ConnectProjectWindowControls();
    InstallWindowCanvas(true);
    InstallProjectWindowOpening(true);
    OpenProjectWindowForCurrentClip();
}
