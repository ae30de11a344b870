#pragma once
// The storyboard views: the layouts of one clip pane per clip of the current document inside the storyboard panel's
// view area. `cPanelStoryboardView` is the base (tracking of the current clip, the pane array, the event plumbing);
// the thumbnails grid, the rows and the columns lay panes out in space and scroll them along one axis; the timeline
// kind (storyboard_timeline_view.h) lays them out on a time axis.
//
// Each kind has one object for the whole run, returned by its Get...View function; the panel attaches the one of the
// current kind to its view area's child window.
#include <cstdint>

#include "document/shot.h"
#include "foundation/pointer_array.h"

class cAIRequester;
class cPanelStoryboardDrawing;
struct cPenEvent;

class cPanelStoryboardView {
public:
    cPanelStoryboardView() = default;
    cPanelStoryboardView(const cPanelStoryboardView&) = delete;
    cPanelStoryboardView& operator=(const cPanelStoryboardView&) = delete;
    // Frees the pane array's storage; the panes belong to their windows.
    virtual ~cPanelStoryboardView();

    // Called by a pane on every move of its window while the user drags it by its title (drop false) and once on the
    // release after a real drag (drop true).
    virtual void DragPane(cPanelStoryboardDrawing* pane, bool ctrlHeld, bool drop) = 0;
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() = 0;
    virtual void BeginZoom() {}
    virtual void EndZoom() {}
    // The current storyboard frame (the timeline view shows it).
    virtual void SetFrame(int32_t frame) { (void)frame; }
    // The arrow-key moves: the previous or next clip in document order (no wrap-around). Always true.
    virtual bool StepUp(bool extend, bool byInstance);
    virtual bool StepDown(bool extend, bool byInstance);
    virtual bool StepLeft(bool extend, bool byInstance);
    virtual bool StepRight(bool extend, bool byInstance);
    virtual void BeginPanDrag(const cPenEvent* pen) { (void)pen; }
    virtual void PanDrag(const cPenEvent* pen) { (void)pen; }
    virtual void EndPanDrag(const cPenEvent* pen) { (void)pen; }
    virtual void ScrollWheel(const cPenEvent* pen, int32_t horizontalSteps, int32_t verticalSteps) {
        (void)pen;
        (void)horizontalSteps;
        (void)verticalSteps;
    }
    // One smooth step towards the clip's pane; whether it scrolled.
    virtual bool RevealDrawing(cStoryboard::cDrawing* clip, int32_t frame) = 0;
    virtual void SplitAtCursor() {}
    virtual void Relayout() = 0;
    // The view window's event callback (through the window's user data).
    virtual int32_t HandleEvent(cAIRequester* window, uint32_t code, void* event) = 0;

    // Stores the window and the document, makes HandleEvent the window's event callback, refreshes and opens it.
    static void AttachStoryboardView(cPanelStoryboardView* view, cAIRequester* window, cStoryboard* document);
    // Every tick: follows the current clip after it, the undo position or the clip's revision changed.
    void TrackCurrentDrawing();
    // Takes the current values as seen, without scrolling.
    void ResetTracking();
    // The previous or next clip in document order becomes current.
    bool SelectPreviousDrawing();
    bool SelectNextDrawing();

    cAIRequester* GetWindow() const { return mWindow; }
    cStoryboard* GetDocument() const { return mDocument; }
    const cPointerArray& GetPanes() const { return mPanes; }
    cPanelStoryboardDrawing* GetPane(int32_t index) const {
        return static_cast<cPanelStoryboardDrawing*>(mPanes[index]);
    }
    void SetRelayoutPending() { mRelayoutPending = 1; }
    bool IsRelayoutPending() const { return mRelayoutPending != 0; }
    bool IsFollowing() const { return mFollowing != 0; }

    // The event callback every view window gets: forwards to the view in the window's user data.
    static int64_t ViewEventCallback(cAIRequester* window, uint32_t code, void* data);

protected:
    // Forgets the window when it is the one going away: removes its gadgets and empties the pane array.
    void ForgetWindow(cAIRequester* window);
    // Passes the view's tick on to the open panes.
    void TickPanes();

    cAIRequester* mWindow = nullptr;
    cStoryboard* mDocument = nullptr;
    uint8_t mRelayoutPending = 0;
    uint8_t mFollowing = 0;
    cPointerArray mPanes; // cPanelStoryboardDrawing*, in layout order; not owned
    int32_t mTrackedPosition = 0;
    int32_t mTrackedRevision = 0;
    cStoryboard::cDrawing* mTrackedClip = nullptr;
};

// The part the three spatial kinds share: panes laid out in content coordinates along one scroll axis, scrolled by
// an offset, a pane area gadget and a scroller gadget. Each kind gives its geometry.
class cPanelStoryboardViewSpatial : public cPanelStoryboardView {
public:
    void DragPane(cPanelStoryboardDrawing* pane, bool ctrlHeld, bool drop) override;
    void SetZoom(double zoom) override;
    double GetZoom() override;
    void BeginPanDrag(const cPenEvent* pen) override;
    void PanDrag(const cPenEvent* pen) override;
    void EndPanDrag(const cPenEvent* pen) override { PanDrag(pen); }
    void ScrollWheel(const cPenEvent* pen, int32_t horizontalSteps, int32_t verticalSteps) override;
    bool RevealDrawing(cStoryboard::cDrawing* clip, int32_t frame) override;
    void Relayout() override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* event) override;

    // The full rebuild: every pane anew, the offset clamped and applied, the scroller set. The clip, when given, is
    // scrolled into sight.
    void LayoutPanes(cStoryboard::cDrawing* reveal);
    // Moves every pane by delta along the scroll axis; panes outside the area are closed.
    void ScrollPanes(int32_t delta);
    // Clamps and stores the offset, sets the scroller and moves the panes.
    void ScrollTo(int32_t offset);
    // One glide step of every pane but the dragged one towards its layout place (during a drag).
    void SlidePanes(cAIRequester* dragged);

    int32_t GetOffset() const { return mOffset; }
    int32_t GetMaximumOffset() const { return mMaximumOffset; }
    // Gadget ids of the view window: the pane area (2, the columns 3) and the scroller (1, the columns 2).
    int32_t AreaGadget() const { return Horizontal() ? 3 : 2; }
    int32_t ScrollerGadget() const;
    // Along the scroll axis: horizontal for the columns.
    bool Horizontal() const { return mKind == 2; }

protected:
    // The kind: 0 thumbnails, 1 rows, 2 columns.
    explicit cPanelStoryboardViewSpatial(int32_t kind, double& zoom) : mKind(kind), mZoom(zoom) {}
    // A new pane of the kind's pane class for the clip.
    cPanelStoryboardDrawing* MakePane(cStoryboard::cDrawing* clip);
    // The area's size in pixels (0 x 0 without it).
    void AreaSize(int32_t* width, int32_t* height) const;
    // The window's visible extent along the scroll axis, pixels.
    int32_t VisibleExtent() const;
    // Places the panes in array order from the margins, in content coordinates (pixels, before scrolling): for every
    // pane its rectangle; returns the content extent along the scroll axis.
    struct cPlace {
        int32_t x, y, width, height;
    };
    int32_t PlacePanes(cPlace* places, int32_t areaWidth, int32_t areaHeight) const;
    // Opens the panes inside the area, closes the others, and redraws the area once.
    void ShowPanesInArea();

    int32_t mKind;
    double& mZoom;
    int32_t mOffset = 0;
    int32_t mMaximumOffset = 0;
    // The pan or zoom drag (Alt + pointer).
    bool mZoomDrag = false;
    bool mAreaDrag = false;
    int32_t mDragStartOffset = 0;
    int32_t mDragStartPointer = 0;
    int32_t mDragPreviousX = 0;
};

// Kind 0: a wrapping grid of thumbnails, scrolled vertically.
class cPanelStoryboardViewThumbnails : public cPanelStoryboardViewSpatial {
public:
    cPanelStoryboardViewThumbnails();
    ~cPanelStoryboardViewThumbnails() override;
};

// Kind 1: one wide pane per line, scrolled vertically.
class cPanelStoryboardViewRow : public cPanelStoryboardViewSpatial {
public:
    cPanelStoryboardViewRow();
    ~cPanelStoryboardViewRow() override;
};

// Kind 2: one tall pane per column, scrolled horizontally.
class cPanelStoryboardViewColumn : public cPanelStoryboardViewSpatial {
public:
    cPanelStoryboardViewColumn();
    ~cPanelStoryboardViewColumn() override;
};

// The view of each kind, one object for the whole run.
cPanelStoryboardView* GetStoryboardThumbnailsView();
cPanelStoryboardView* GetStoryboardRowView();
cPanelStoryboardView* GetStoryboardColumnView();
cPanelStoryboardView* GetStoryboardTimelineView();
