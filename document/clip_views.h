#pragma once
#include <cstdint>

#include "foundation/intrusive_list.h"

class cHudContext;
class cMultiProject;
class cRGBABlock;

// One view of a clip: a project window (a zoom window), the navigator or the external display. The clip keeps its
// views in a list and reaches them only through these operations and the event mask; a view overrides the
// operations it supports (the defaults do nothing, or give the plainest answer). The creator owns the view; it is
// linked into its clip's list by AttachView and out of it by DetachView.
//
// User-interface thread only.
class cClipView : public cIntrusiveNode {
public:
    // Kind bits.
    static constexpr uint32_t kKindZoomWindow = 0x1;

    // Event mask bits. 0x1 and 0x2 are settings of the view; every other bit subscribes to the event of the same
    // value, which is also the value delivered.
    static constexpr uint32_t kEventDeferred = 0x1;
    static constexpr uint32_t kEventFollowsCurrent = 0x2;
    static constexpr uint32_t kEventBecameCurrent = 0x4;
    static constexpr uint32_t kEventDeactivated = 0x8;
    static constexpr uint32_t kEventTitleChanged = 0x10;
    static constexpr uint32_t kEventFrameRate = 0x20;
    static constexpr uint32_t kEventActivated = 0x40;
    static constexpr uint32_t kEventLostActive = 0x80;
    static constexpr uint32_t kEventBringForward = 0x100;
    static constexpr uint32_t kEventShowWindow = 0x200;
    static constexpr uint32_t kEventDisplayChange = 0x1000;
    static constexpr uint32_t kEventVideoResume = 0x2000;
    static constexpr uint32_t kEventVideoPause = 0x4000;
    static constexpr uint32_t kEventPlayback = 0x8000;
    static constexpr uint32_t kEventDisplayOptions = 0x10000;
    static constexpr uint32_t kEventPointerQuery = 0x20000;
    static constexpr uint32_t kEventFieldDisplay = 0x80000;
    static constexpr uint32_t kEventCurrentLayer = 0x100000;
    static constexpr uint32_t kEventFrameOrLayer = 0x200000;
    static constexpr uint32_t kEventVideoFrame = 0x400000;
    static constexpr uint32_t kEventRebuildOverlay = 0x800000;
    static constexpr uint32_t kEventViewSettings = 0x1000000;
    static constexpr uint32_t kEventOverlaySize = 0x4000000;
    static constexpr uint32_t kEventClipActivated = 0x8000000;
    static constexpr uint32_t kEventBroadcast = 0x20000000;

    // The masks the program's views use.
    static constexpr uint32_t kMaskProjectWindow = 0x1fff9ffc;
    static constexpr uint32_t kMaskExternalDisplay = 0x22;

    // Reasons of Close: 2 the clip is destroyed; 0x1 is added while the program is quitting.
    static constexpr int32_t kCloseQuitting = 0x1;
    static constexpr int32_t kCloseClipDestroyed = 2;

    virtual ~cClipView() = default;

    // Redraws a clip rectangle from the display buffer; flags are those of cMultiProject::UpdateRegion.
    virtual void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        (void)flags;
    }
    // Redraws one clip pixel from the display buffer.
    virtual void SetPixel(int32_t x, int32_t y, uint32_t flags) {
        (void)x;
        (void)y;
        (void)flags;
    }
    // The view has been taken out of its clip and must close.
    virtual void Close(int32_t reason) { (void)reason; }
    // Maps a window position to clip coordinates: true when the point lies in the view.
    virtual bool WindowToClip(double windowX, double windowY, double& clipX, double& clipY) {
        (void)windowX;
        (void)windowY;
        (void)clipX;
        (void)clipY;
        return false;
    }
    // Event with its data (a record of the sender, or 0).
    virtual void Notify(uint32_t event, intptr_t parameter) {
        (void)event;
        (void)parameter;
    }
    // Overlay drawing for tools, in clip coordinates; a line mode of 256 or above is an ARGB colour, below it drawing
    // bits.
    virtual void DrawLine(double x0, double y0, double x1, double y1, uint32_t lineMode) {
        (void)x0;
        (void)y0;
        (void)x1;
        (void)y1;
        (void)lineMode;
    }
    virtual void DrawEllipse(double x, double y, double radiusX, double radiusY, double angle, uint32_t lineMode) {
        (void)x;
        (void)y;
        (void)radiusX;
        (void)radiusY;
        (void)angle;
        (void)lineMode;
    }
    virtual void DrawBox(double x, double y, double size, uint32_t lineMode) {
        (void)x;
        (void)y;
        (void)size;
        (void)lineMode;
    }
    virtual void DrawText(double x, double y, const char* text, uint32_t flags) {
        (void)x;
        (void)y;
        (void)text;
        (void)flags;
    }
    virtual void Refresh() {}
    // Asks for a full redraw later.
    virtual void Invalidate() {}
    // The view's overlay surface, or null.
    virtual cHudContext* GetOverlay() { return nullptr; }
    // Redraw of the whole clip (after the view moved to another clip): RedrawRegion over the clip.
    virtual void RedrawAll();

    // The hit test the window system calls for the view: the view's window (it must be the window under the point),
    // the window's rectangle and the canvas rectangle inside it (left, top, width, height) and the point in screen
    // units. On a hit the view becomes the active view, the point is made relative to the canvas, the pending
    // rectangle is flushed and 1 is returned; otherwise the view is remembered as the last view under the pointer and
    // 0 is returned. The pointer view always hits.
    int32_t PointFilter(void* window, const int32_t windowRect[4], int32_t& x, int32_t& y, const int32_t canvas[4]);
    // A press on the view: while its clip is current it becomes the pointer view and the press is passed on.
    void OnPress();

    // The area changed since the last flush, kept for deferred views.
    void GrowPendingRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Redraws the pending area once the document's undo change counter moved past the view's image stamp.
    void FlushPendingRect();

    uint32_t mKind = 0;
    uint32_t mEventMask = 0;
    // The ghost line this view shows over its canvas (clip coordinates), while it is on.
    bool mGhostLineOn = false;
    double mGhostLine[4] = {};
    const char* mTypeName = nullptr; // "Project Window", "Navigator" or "External Display"
    cMultiProject* mClip = nullptr;  // not owned
    int32_t mPendingLeft = 0;
    int32_t mPendingTop = 0;
    int32_t mPendingRight = 0; // inclusive
    int32_t mPendingBottom = 0;
    int32_t mPendingCount = 0;
    int32_t mImageStamp = 0;
};

// Appends the view to its clip's views (mClip must be set). Unless silent, the view draws the whole clip: through
// the update callback when the clip is current and one is installed, else by its own redraw. Returns 1.
int32_t AttachView(cClipView* view, bool silent);
// Moves the view from its clip to the end of another clip's views. Returns 1.
int32_t MoveViewToClip(cClipView* view, cMultiProject* clip);
// Takes the view out of its clip (its clip pointer is cleared); an active or pointer view hands the activity to
// another zoom window of the clip.
// The view's Close gets the reason (with kCloseQuitting added while the program quits). Returns 1.
int32_t DetachView(cClipView* view, int32_t reason);

cClipView* GetActiveView();
// Sends kEventLostActive to the old and kEventActivated to the new view, each only when its mask holds the bit.
void SetActiveView(cClipView* view);
cClipView* GetPointerView();
cClipView* GetLastViewUnderPointer();

// The data of kEventBroadcast (cMultiProject::BroadcastToViews) when playback or the storyboard shows a frame: the
// clip and its time, 0 at the clip's start and 1 at its end.
struct cFrameSourceRecord {
    cMultiProject* clip = nullptr;
    double time = 0;
};

// The camera of a playback frame: its frame size and pixel aspect.
struct cPlaybackCamera {
    int32_t width = 0;
    int32_t height = 0;
    double aspect = 1;
};

// The record of a playback notification (kEventPlayback), which the transport sends and the project windows draw:
// code 0 playback starts, 1 a frame, 3 playback ends. A frame comes with its image, an optional waveform image and
// its placement (0 to 6), the drawing quality, a clear flag, and the camera with its four corners in the frame (x, y
// pairs from the top left, clockwise) when played through it.
struct cPlaybackNotice {
    int32_t code = 0;
    uint8_t clear = 0;
    const cRGBABlock* frame = nullptr;
    // The frame of the notified clip that `frame` shows (-1: a frame of another clip, or none).
    int32_t shownFrame = -1;
    const cRGBABlock* waveform = nullptr;
    int32_t waveformPlacement = 0;
    int32_t quality = 0;
    const cPlaybackCamera* camera = nullptr;
    double cameraCorners[8] = {};
};

// Event delivery: Notify(mask, data) on every view whose mask shares a bit with the mask.
void NotifyViews(cMultiProject* clip, uint32_t mask, intptr_t data);
// Sends one event with no data to the clip's views that subscribe to it; the video input events 0x2000 and 0x4000 go
// to the views that subscribe to video frames (0x400000).
void SendViewEvent(cMultiProject* clip, uint32_t event);
// The window level setting changed: the clip's views, or with null those of every clip that is not current first,
// then the current clip's.
void NotifyDisplayChange(cMultiProject* clip);

// Overlay drawing on every immediate view (no deferred bit, or the pointer view) of the current clip; nothing while
// view updates are frozen.
void DrawLineOnViews(double x0, double y0, double x1, double y1, uint32_t lineMode);
void DrawEllipseOnViews(double x, double y, double radiusX, double radiusY, double angle, uint32_t lineMode);
void DrawBoxOnViews(double x, double y, double size, uint32_t lineMode);
void DrawTextOnViews(double x, double y, const char* text, uint32_t flags);
void InvalidateViews();
// The ghost line from (x1, y1) to (x2, y2) shown (on) or removed on the views of the clip that take part: its zoom
// windows and the active view (the navigator and the external display ignore it); drawn at the clip's next overlay
// redraw and kept over the later ones.
void SetGhostLine(cMultiProject* clip, bool on, double x1, double y1, double x2, double y2);
// Draws the ghost line of each view that shows one on the view's overlay.
void DrawGhostLines(const cMultiProject* clip);
void RefreshImmediateViews();

// Maps a pointer position to the current clip: true with the clip coordinates when a view holds the point.
bool PickViewPoint(double windowX, double windowY, double& clipX, double& clipY);
bool GetLastPickResult();
// Redraws one pixel of the current clip in its views (deferred views only grow their pending area).
void WriteDisplayPixel(int32_t x, int32_t y, uint32_t flags);
// FlushPendingRect on every view of the current clip.
void FlushAllPendingRects();

// While frozen, region updates, the drawing broadcasts and WriteDisplayPixel do nothing. One thaw ends any number of
// freezes.
void FreezeViewUpdates();
void ThawViewUpdates();
bool AreViewUpdatesFrozen();
