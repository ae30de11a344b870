#pragma once
// The view of a project window: zoom, pixel aspect, rotation, mirror flips and the position of the picture, the two
// transforms between canvas pixels (origin at the canvas's top left, y down) and clip pixels, and every operation
// that changes the view. Pure geometry: what the window does after a change (scroll bars, title, redraw, navigator)
// goes through a host that does nothing by default.
#include <cstdint>

#include "foundation/matrix.h"

struct cViewPoint {
    double x = 0;
    double y = 0;
};

struct cScrollBarState {
    int32_t total = 0;
    int32_t visible = 0;
    int32_t value = 0;
};

// What a window does when its view changes.
class cProjectViewHost {
public:
    virtual ~cProjectViewHost() = default;
    // The scroll bar numbers were recomputed: the bars and the navigator follow them.
    virtual void ScrollBarsChanged() {}
    virtual void UpdateTitle() {}
    // A full redraw of the canvas; refreshReducedCopy after a change of zoom, a fit or a reset.
    virtual void Redraw(bool refreshReducedCopy) { (void)refreshReducedCopy; }
    // The auto-fit flag changed (its button and the navigator show it).
    virtual void AutoFitChanged(bool on) { (void)on; }
    virtual void AspectDisplayChanged(bool on) { (void)on; }
    // The overlay's transforms are to be taken again from the view.
    virtual void TransformsChanged() {}
};

class cProjectView {
public:
    // The zoom steps, increasing, closed by a 0 entry.
    static constexpr int32_t kZoomStepCount = 34;
    static const double* GetZoomSteps();
    // The next step above the zoom (the zoom itself from 100 on) and the step below it (the zoom itself above 100).
    static double NextZoomStepIn(double zoom);
    static double NextZoomStepOut(double zoom);

    void SetHost(cProjectViewHost* host) { mHost = host; }

    // Sizes in pixels; negative sizes count as 0. Neither moves the picture.
    void SetClipSize(int32_t width, int32_t height);
    void SetCanvasSize(int32_t width, int32_t height);
    // The clip's pixel aspect ratio; refused (false, nothing changes) unless a positive finite number.
    bool SetClipAspect(double ratio);
    // The monitor rectangle (x, y, width, height) in canvas coordinates for the rotation pivot; without one the
    // canvas lies wholly on one monitor.
    void SetMonitorRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void ClearMonitorRect() { mHasMonitor = false; }

    int32_t GetClipWidth() const { return mClipWidth; }
    int32_t GetClipHeight() const { return mClipHeight; }
    int32_t GetCanvasWidth() const { return mCanvasWidth; }
    int32_t GetCanvasHeight() const { return mCanvasHeight; }
    double GetZoom() const { return mZoom; }
    double GetZoomY() const { return mZoomY; }
    double GetAspectFactor() const { return mAspectFactor; }
    bool GetAspectDisplay() const { return mAspectDisplay; }
    double GetRotation() const { return mRotation; }
    double GetFlipX() const { return mFlipX; }
    double GetFlipY() const { return mFlipY; }
    bool GetKeepPosition() const { return mKeepPosition; }
    void SetKeepPosition(bool keep) { mKeepPosition = keep; }
    bool GetAutoFit() const { return mAutoFit; }
    cViewPoint GetCentre() const { return {mCentreX, mCentreY}; }
    const cScrollBarState& GetScrollBarX() const { return mScrollX; }
    const cScrollBarState& GetScrollBarY() const { return mScrollY; }

    // Clip-to-canvas matrix M and a clip point through it.
    cMatrix3 ClipToCanvasMatrix() const;
    cViewPoint ClipToCanvas(double x, double y) const;
    // Canvas-to-clip matrix N(s): s = 1 gives clip pixels, s = 1 / k pixels of a copy reduced by k. N(1) inverts M.
    cMatrix3 CanvasToClip(double s) const;
    cViewPoint CanvasToClipPoint(double x, double y) const;
    // Directions only: no translation and no exact right-angle cases.
    cMatrix3 ClipToCanvasDirections() const;
    cMatrix3 CanvasToClipDirections() const;

    // Sets the zoom keeping clip point (x, y) where it is on the canvas. A zoom that is not a positive finite number,
    // or a view that would not be finite with it, is refused: false, and the view keeps its state.
    bool ZoomAtClipPoint(double zoom, double x, double y);
    // The same about the clip point at the canvas centre, auto-fit off: 1, or 0 when refused.
    int32_t SetZoom(double zoom);
    void SetZoomKeepingCentre(double zoom, bool noRedraw);
    void FitToCanvas();
    void AutoFit();
    void ResetView();
    void ResetRotationAndFlips();
    void SetRotation(double degrees);
    // value is +1 or -1; anything else is refused. Neither refreshes the window by itself.
    void SetFlipX(double value);
    void SetFlipY(double value);
    void ScrollX(int32_t value, bool refreshBars = true);
    void ScrollY(int32_t value, bool refreshBars = true);
    void ScrollXY(int32_t valueX, int32_t valueY);
    // Moves the bars by 32 pixels, directions laid out like a numeric keypad (4 left, 6 right, 8 up, 2 down, ...).
    void ScrollStep(int32_t direction);
    void CentreOnClipPoint(double x, double y);
    void SetCentre(double x, double y);
    // For gestures that move the view step by step and refresh the window themselves: each sets its value alone (no
    // fit, no scroll bars, title or redraw, auto-fit unchanged). A value that is not finite, or a zoom that is not
    // positive, is refused (false) and nothing changes. The vertical zoom follows the zoom.
    bool SetRotationOnly(double degrees);
    bool SetCentreOnly(double x, double y);
    bool SetZoomOnly(double zoom);
    // Zooms so that the clip rectangle with corners p and q fills the canvas (outward: the canvas shrinks into it).
    void ZoomToRect(cViewPoint p, cViewPoint q, bool outward);
    void SetAspectDisplay(bool on);
    void SetAutoFit(bool on);
    // Multiplies both scales by the factor and adds the degrees to the rotation, nothing else (the camera steps place
    // the picture themselves). A factor that would leave a scale not positive and finite is refused: false.
    bool ScaleAndTurn(double factor, double degrees);
    // Recomputes the scroll bar numbers from the view and tells the host.
    void UpdateScrollBars();

private:
    // Moves the centre along one axis to the scroll value (ScrollX and ScrollY).
    void ScrollAxis(bool horizontal, int32_t value, bool refreshBars);
    // The clip corners mapped with M: their bounding box.
    void MappedBounds(double* minX, double* minY, double* maxX, double* maxY) const;
    bool ApplyZoomAt(double zoom, double x, double y);
    void ScrollBarsChanged();
    void Redraw(bool refreshReducedCopy);
    void UpdateTitle();

    cProjectViewHost* mHost = nullptr;
    int32_t mClipWidth = 0;
    int32_t mClipHeight = 0;
    int32_t mCanvasWidth = 0;
    int32_t mCanvasHeight = 0;
    double mZoom = 1;
    double mZoomY = 1;
    bool mAspectDisplay = true;
    double mClipAspect = 1;
    double mAspectFactor = 1;
    double mRotation = 0;
    double mFlipX = 1;
    double mFlipY = 1;
    bool mKeepPosition = true;
    double mCentreX = 0;
    double mCentreY = 0;
    bool mAutoFit = true;
    cScrollBarState mScrollX;
    cScrollBarState mScrollY;
    bool mHasMonitor = false;
    int32_t mMonitor[4] = {0, 0, 0, 0};
};
