#pragma once
// The drawing of a project window's canvas: the clip's composed display image resampled into the canvas image
// through the window's view, the reduced copy used below half size, the smoothing rule, the redraw of a changed clip
// region, the idle refresh and the feedback drawing (lines, ellipses, boxes, texts) that tools draw through the
// clip's views. It works on a canvas image and a view handed to it; what it needs of the window (locks, parking,
// the requester, the recompose) it asks through cCanvasHost, whose defaults describe a visible window that draws.
//
// User-interface thread only; the resampling and the reduction run on the worker pool.
#include <cstdint>

#include "foundation/matrix.h"

class cProjectView;
class cRGBABlock;

// The view the canvas is drawn through (the window's view state at the time of drawing).
struct cCanvasView {
    double zoom = 1;
    double zoomY = 1;
    double rotation = 0;
    // Clip-to-canvas matrix M and its inverse N(1); N(s), for a copy reduced by 1 / s, is S(s, s) N(1).
    cMatrix3 clipToCanvas;
    cMatrix3 canvasToClip;
};

// The drawing's view of a window's view state.
cCanvasView CanvasViewOf(const cProjectView& view);

// What the drawing asks of its window.
class cCanvasHost {
public:
    virtual ~cCanvasHost() = default;
    // Drawing is frozen program-wide.
    virtual bool IsDrawingFrozen() { return false; }
    virtual bool IsUpdateLocked() { return false; }
    virtual bool IsParked() { return false; }
    // The requester holds its own updates.
    virtual bool AreRequesterUpdatesHeld() { return false; }
    virtual bool IsQuitting() { return false; }
    // Video-in is shown under the clip, which is then drawn with the clip's video-in opacity (0 .. 1).
    virtual bool IsVideoIn() { return false; }
    virtual double GetVideoInOpacity() { return 1; }
    // The overlay image was drawn into.
    virtual void MarkOverlayDirty() {}
    // The four overlay transforms are to be taken again from the view.
    virtual void RefreshTransforms() {}
    // A recompose (the clip redraws the overlays of all its views) is requested, and done when one is pending.
    virtual void RequestRecompose() {}
    virtual void RecomposeIfNeeded() {}
    // The idle refresh runs only for a visible, valid requester without an update hold of its own.
    virtual bool CanRefreshAtIdle() { return true; }
    // A requester holds the pointer (the toolkit's capturing state).
    virtual bool IsPointerCaptured() { return false; }
    // The canvas rectangle (canvas pixels) was drawn into and waits to be shown.
    virtual void CanvasRectDrawn(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    // Copies the canvas rectangle (canvas pixels) to the requester at the canvas position.
    virtual void FlushCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
};

// Flags of RedrawClipRegion.
constexpr uint32_t kRedrawKeepReducedCopy = 0x10;

// Line modes of the feedback functions: 256 and above an ARGB colour; below, these bits (a mode with neither dashed
// nor contrasting erases).
constexpr uint32_t kLineContrast = 0x1;
constexpr uint32_t kLineSkipFirst = 0x2;
constexpr uint32_t kLineDashed = 0x4;
// DrawBox: a cross instead of a square.
constexpr uint32_t kBoxCross = 0x8;

// DrawText flags.
constexpr uint32_t kLabelBlend = 0x1;
constexpr uint32_t kLabelAbove = 0x10000;
constexpr uint32_t kLabelBelow = 0x20000;
constexpr uint32_t kLabelLeftOfPoint = 0x40000;
constexpr uint32_t kLabelRightOfPoint = 0x80000;

// The sub-pixel zoom ratio (one for the program, initially 1.5): below it the canvas is smoothed.
double GetSubPixelZoomRatio();
// Stores the ratio only (SetSubPixelZoomRatio also updates the current clip).
void StoreSubPixelZoomRatio(double ratio);
// Sets the ratio and updates the whole current clip when there is one.
void SetSubPixelZoomRatio(double ratio);
// Smoothing is on below the ratio in either direction, except at exactly 1:1 with a right-angle rotation.
bool IsCanvasSmoothed(double zoom, double zoomY, double rotation, double ratio);

// The dash phase (one for the program) and its advance once per idle pass: the phase moves by one when the clock
// reads later than at the last call; returns the time read.
int32_t GetDashPhase();
double AdvanceDashPhase();
// The clock the dash phase reads (seconds); null restores the system's wall clock (tests set their own).
void SetDashPhaseClock(double (*clock)());

class cCanvasDrawing {
public:
    cCanvasDrawing();
    ~cCanvasDrawing();
    cCanvasDrawing(const cCanvasDrawing&) = delete;
    cCanvasDrawing& operator=(const cCanvasDrawing&) = delete;

    // Null restores the default host.
    void SetHost(cCanvasHost* host);
    // The canvas image (the overlay's canvas image, not owned); null draws nothing.
    void SetCanvas(cRGBABlock* canvas);
    // The clip's composed display image (not owned); its size is the clip's size. Null draws nothing.
    void SetClipImage(const cRGBABlock* display);
    void SetView(const cCanvasView& view) { mView = view; }
    const cCanvasView& GetView() const { return mView; }
    // The scheme's background colour (ARGB).
    void SetBackground(uint32_t argb) { mBackground = argb; }

    // Redraws the canvas area that shows the clip rectangle. Answers whether it drew (false while frozen, locked or
    // parked, and for a rectangle that does not meet the clip).
    bool RedrawClipRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    void SetPixel(int32_t x, int32_t y, uint32_t flags);
    // Resamples the clip (or its reduced copy) into a canvas rectangle.
    void RenderCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Redraws everything: background, recompose, then the whole clip (the pending mark stays when that draws
    // nothing, and IdleRefresh does it later).
    void RedrawAll(bool refreshCopy);
    void IdleRefresh();
    bool IsFullRedrawPending() const { return mFullRedrawPending; }
    void SetFullRedrawPending() { mFullRedrawPending = true; }

    // Feedback drawing in clip coordinates, into the canvas image.
    void DrawLine(double x0, double y0, double x1, double y1, uint32_t mode);
    void DrawEllipse(double x, double y, double radiusX, double radiusY, double angle, uint32_t mode);
    void DrawBox(double x, double y, double size, uint32_t mode);
    // UTF-8 text.
    void DrawText(double x, double y, const char* text, uint32_t flags);

    // The reduced copy and its factor (null and 0 when there is none); dropping it makes the next redraw below half
    // size build it again.
    const cRGBABlock* GetReducedCopy() const { return mReducedCopy; }
    int32_t GetReductionFactor() const { return mReductionFactor; }
    void DropReducedCopy();
    // How many times the whole clip was reduced, and how many canvas pixels were resampled, since the start.
    int32_t CountWholeReductions() const { return mWholeReductions; }
    int64_t CountPixelsResampled() const { return mPixelsResampled; }

    // The canvas rectangle drawn since the last flush (x, y, width, height); false when nothing is pending.
    bool GetPendingRect(int32_t rect[4]) const;
    void ClearPendingRect() { mPendingCount = 0; }

private:
    cCanvasHost& Host() const;
    int32_t ClipWidth() const;
    int32_t ClipHeight() const;
    void AddPending(int32_t x, int32_t y, int32_t width, int32_t height);
    // A line between canvas points, clipped to the canvas and walked pixel by pixel.
    void DrawCanvasLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t mode);
    void PlotCanvasPixel(int32_t x, int32_t y, uint32_t mode);

    cCanvasHost* mHost = nullptr;
    cRGBABlock* mCanvas = nullptr;
    const cRGBABlock* mDisplay = nullptr;
    cCanvasView mView;
    uint32_t mBackground = 0xFF000000;
    cRGBABlock* mReducedCopy = nullptr;
    int32_t mReductionFactor = 0;
    bool mFullRedrawPending = false;
    int32_t mWholeReductions = 0;
    int64_t mPixelsResampled = 0;
    int32_t mPendingLeft = 0;
    int32_t mPendingTop = 0;
    int32_t mPendingRight = 0; // exclusive
    int32_t mPendingBottom = 0;
    int32_t mPendingCount = 0;
};
