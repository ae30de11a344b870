#include "mainwindow/project_window_navigator.h"

#include <algorithm>

#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/project_window_actions.h"
#include "mainwindow/status_bar.h"
#include "projectwindow/project_window.h"
#include "projectwindow/window_canvas.h"

namespace {

// The main menu's strip along the top, interface units.
constexpr int32_t kMenuStripHeight = 17;

// The navigator's handle on the project window it follows.
class cWindowNavigatorView : public cNavigatorView {
public:
    cProjectWindow* mWindow = nullptr;

    void SetViewZoom(double zoom, bool interactive) override {
        if (mWindow != nullptr)
            mWindow->mView.SetZoomKeepingCentre(zoom, interactive);
    }
    void SetViewZoomAt(double zoom, double x, double y) override {
        if (mWindow == nullptr || !mWindow->mView.ZoomAtClipPoint(zoom, x, y))
            return;
        mWindow->mView.SetAutoFit(false);
        mWindow->mView.UpdateScrollBars();
        mWindow->RedrawCanvas(true);
    }
    void SetViewZoomMode(int32_t mode) override {
        if (mWindow == nullptr)
            return;
        cProjectView& view = mWindow->mView;
        switch (mode) {
        case 0:
            view.FitToCanvas();
            break;
        case 1:
        case 6:
            view.SetZoom(1);
            break;
        case 2:
            view.SetAutoFit(true);
            view.AutoFit();
            break;
        case 4:
            view.ResetRotationAndFlips();
            mWindow->RedrawCanvas(true);
            break;
        case 5:
            view.SetAutoFit(!view.GetAutoFit());
            if (view.GetAutoFit())
                view.AutoFit();
            break;
        default:
            break;
        }
    }
    bool IsFitMode() override { return mWindow != nullptr && mWindow->mView.GetAutoFit(); }
    void CenterViewAt(double x, double y) override {
        if (mWindow != nullptr)
            mWindow->mView.CentreOnClipPoint(x, y);
    }
    double GetRotation() override { return mWindow != nullptr ? mWindow->mView.GetRotation() : 0; }
    void SetRotation(double degrees) override {
        if (mWindow != nullptr)
            mWindow->mView.SetRotation(degrees);
    }
    void FlipViewX() override {
        if (mWindow == nullptr)
            return;
        mWindow->mView.SetFlipX(-mWindow->mView.GetFlipX());
        mWindow->mView.UpdateScrollBars();
        mWindow->RedrawCanvas(true);
    }
    void FlipViewY() override {
        if (mWindow == nullptr)
            return;
        mWindow->mView.SetFlipY(-mWindow->mView.GetFlipY());
        mWindow->mView.UpdateScrollBars();
        mWindow->RedrawCanvas(true);
    }
    bool IsFlippedX() override { return mWindow != nullptr && mWindow->mView.GetFlipX() < 0; }
    bool IsFlippedY() override { return mWindow != nullptr && mWindow->mView.GetFlipY() < 0; }
    bool GetKeepPositionOnFlip() override { return mWindow == nullptr || mWindow->mView.GetKeepPosition(); }
    void SetKeepPositionOnFlip(bool keep) override {
        if (mWindow != nullptr)
            mWindow->mView.SetKeepPosition(keep);
    }
    void SetAspectCorrection(bool on) override {
        if (mWindow != nullptr)
            mWindow->mView.SetAspectDisplay(on);
    }
    bool IsVideoOn() override { return mWindow != nullptr && mWindow->mVideoIn; }
    void SetVideoOn(bool on) override {
        if (mWindow != nullptr)
            mWindow->mVideoIn = on;
    }
    bool IsDocked() override { return mWindow != nullptr && mWindow->mPlacement == cProjectWindow::kDocked; }
    void SetDocked(bool docked) override {
        if (mWindow != nullptr)
            SetDockingMode(docked, mWindow);
    }
    void SetViewScroll(int32_t dx, int32_t dy) override {
        if (mWindow == nullptr)
            return;
        cProjectView& view = mWindow->mView;
        view.ScrollXY(view.GetScrollBarX().value + dx, view.GetScrollBarY().value + dy);
    }
    void SetOffset(double x, double y) override {
        if (mWindow != nullptr)
            mWindow->mView.SetCentre(x, y);
    }
    void GetOffset(double* x, double* y) override {
        const cViewPoint centre = mWindow != nullptr ? mWindow->mView.GetCentre() : cViewPoint();
        *x = centre.x;
        *y = centre.y;
    }
    void ZoomToRect(double x, double y, double width, double height) override {
        if (mWindow != nullptr)
            mWindow->mView.ZoomToRect({x, y}, {x + width, y + height}, false);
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

// The screen between the menus along the top (the strip and the menu panel's docked bar) and the info bar.
bool MainWindowRequesterArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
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

} // namespace

void ConnectProjectWindowsToNavigator() {
    cProjectWindowHooks hooks;
    hooks.updateNavigator = ReportToNavigator;
    hooks.forgetWindow = ForgetWindow;
    hooks.toggleCanvasDocking = ToggleCanvasDocking;
    hooks.getRequesterArea = MainWindowRequesterArea;
    SetProjectWindowHooks(hooks);
}

void StartProjectWindows() {
    ConnectProjectWindowsToNavigator();
    ConnectProjectWindowControls();
    InstallWindowCanvas(true);
    InstallProjectWindowOpening(true);
    OpenProjectWindowForCurrentClip();
}
