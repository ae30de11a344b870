#pragma once
// A project window's canvas drawn from its clip: the canvas image of the window's overlay surface (cHud), its view and
// the clip's composed display image are handed to a cCanvasDrawing; the window answers the drawing's questions
// (update locks, parking, the requester's own updates, the recompose, the pointer capture) and the overlay shows what
// was drawn, with the overlay drawings over it, in the requester's canvas rectangle.
//
// User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"

class cProjectWindow;

class cWindowCanvas : public cCanvasHost {
public:
    explicit cWindowCanvas(cProjectWindow* window);
    cWindowCanvas(const cWindowCanvas&) = delete;
    cWindowCanvas& operator=(const cWindowCanvas&) = delete;

    // What the drawing asks of the window.
    bool IsUpdateLocked() override;
    bool IsParked() override;
    bool AreRequesterUpdatesHeld() override;
    bool IsQuitting() override;
    void MarkOverlayDirty() override;
    void RefreshTransforms() override;
    void RequestRecompose() override;
    void RecomposeIfNeeded() override;
    bool CanRefreshAtIdle() override;
    bool IsPointerCaptured() override;
    bool IsVideoIn() override;
    double GetVideoInOpacity() override;
    void CanvasRectDrawn(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void FlushCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // The whole canvas drawn again from the clip through the window's present view, and shown.
    void RedrawAll(bool refreshReducedCopy);
    // The canvas area that shows the clip rectangle drawn again, and shown (flags of cCanvasDrawing).
    void RedrawClipRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    // A pending full redraw is done and the drawn area not yet shown (the overlay's pending rectangle) is copied to
    // the requester.
    void IdleRefresh();

    // The drawing, set to the window's present state, for the tools' feedback (lines, ellipses, boxes, texts in clip
    // coordinates); what it draws is shown at the next idle step.
    cCanvasDrawing& Feedback();
    cCanvasDrawing& Drawing() { return mDrawing; }
    // The canvas image (canvas pixels, the window's canvas size): the overlay's base image.
    const cRGBABlock& Image() const;

    // The canvas size, the view, the clip's display image and the background taken from the window.
    void TakeWindowState();
    // The window's overlay is about to go (a new one comes with every layout): the drawing lets go of its canvas.
    void DropCanvas();

private:
    // Copies what was drawn since the last flush to the requester.
    void FlushPending();

    cProjectWindow* mWindow;
    cCanvasDrawing mDrawing;
    // The display image the reduced copy was made from: another image, or one of another size, needs a new copy.
    const cRGBABlock* mCopySource = nullptr;
    int32_t mCopySourceSize[2] = {0, 0};
    bool mCanvasSet = false;
};

// A pending recompose of the window is done: the clip redraws the overlays of all its views (which is the recompose
// of every window of the clip) when the window has an overlay.
void RecomposeWindowIfNeeded(cProjectWindow* window);

// Installs (or with false removes) the drawing of the clip on every project window's canvas; without it the canvas
// shows the desktop colour.
void InstallWindowCanvas(bool install);
bool IsWindowCanvasInstalled();
