#include "app/custom_brush_tool_link.h"

#include "document/clip_views.h"
#include "document/multi_project.h"
#include "document/view/project_view.h"
#include "mainwindow/display_modes.h"
#include "projectwindow/project_window.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/custom_brush/custom_brush_wrapper.h"

namespace {

// The current clip's active project window, whose view the brush keeps its orientation in; null without one.
const cProjectWindow* ActiveClipWindow() {
    const auto* window = dynamic_cast<const cProjectWindow*>(GetActiveView());
    if (window == nullptr || window->mClip == nullptr || window->mClip != GetCurrentProject())
        return nullptr;
    return window;
}

} // namespace

void InstallCustomBrushToolLinks() {
    // The dabs of WrapToScreen turn on the screen: image pixels to the active view's canvas and back.
    cCustomBrushViewMapping mapping;
    mapping.imageToView = [](double x, double y, double& viewX, double& viewY) {
        const cProjectWindow* window = ActiveClipWindow();
        if (window == nullptr)
            return false;
        const cViewPoint point = window->mView.ClipToCanvas(x, y);
        viewX = point.x;
        viewY = point.y;
        return true;
    };
    mapping.viewToImage = [](double x, double y, double& imageX, double& imageY) {
        const cProjectWindow* window = ActiveClipWindow();
        if (window == nullptr)
            return false;
        const cViewPoint point = window->mView.CanvasToClipPoint(x, y);
        imageX = point.x;
        imageY = point.y;
        return true;
    };
    SetCustomBrushViewMapping(mapping);
    // A reset of the custom brush ends in the plain display modes, as the other brushes' resets do.
    SetCustomBrushDisplayModeReset([] { SetDisplayModeFlags(0); });
}
