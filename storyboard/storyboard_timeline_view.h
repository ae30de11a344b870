#pragma once
// The storyboard's timeline view (view kind 3): a frame ruler at the top, the visible clips side by side as timeline
// panes whose widths are their durations, the storyboard's sound panel below them on the same time axis, and a time
// cursor (two red lines around the current frame's cell, carried through the panes by two thin marker windows).
// The arrow-key moves step the storyboard time frame by frame (or image by image), dragging on the ruler or on a
// pane's picture scrubs the storyboard with sound, and zooming keeps the cursor (or the frame under the pointer) in
// place.
//
// The time axis: p = UiScale(zoom x 64) pixels per storyboard frame (not rounded); frame n lies at content x n x p,
// and content x = window x + offset.
#include <cstdint>

#include "storyboard/storyboard_sound_panel.h"
#include "storyboard/storyboard_view.h"

class cAIRequester;
class cPanelStoryboardDrawingTimeline;
class cPanelStoryboardSound;
struct cAIPointerEvent;

class cPanelStoryboardViewTimeline : public cPanelStoryboardView, public cStoryboardSoundPanelHost {
public:
    // Gadget ids of the view window.
    static constexpr int32_t kScrollerGadget = 1;
    static constexpr int32_t kRulerGadget = 2;
    static constexpr int32_t kPaneArea = 3;
    // The ruler's height, units.
    static constexpr int32_t kRulerHeight = 17;
    // A pane is never wider than this many units.
    static constexpr int32_t kMaximumPaneWidth = 131072;
    // The zoom's range.
    static constexpr double kMinimumZoom = 0.002;
    static constexpr double kMaximumZoom = 1.0;
    // The scrub phases of ScrubToPosition.
    static constexpr int32_t kScrubPress = 0;
    static constexpr int32_t kScrubMove = 1;
    static constexpr int32_t kScrubRelease = 2;

    cPanelStoryboardViewTimeline() = default;
    // Deletes the cursor markers.
    ~cPanelStoryboardViewTimeline() override;

    void DragPane(cPanelStoryboardDrawing* pane, bool ctrlHeld, bool drop) override;
    void SetZoom(double zoom) override;
    double GetZoom() override;
    // At the press on the panel's zoom button: the cursor frame is kept where it is on screen.
    void BeginZoom() override;
    // Shows the storyboard frame: the ruler's cell and the cursor lines.
    void SetFrame(int32_t frame) override;
    bool StepUp(bool extend, bool byInstance) override { return StepLeft(extend, byInstance); }
    bool StepDown(bool extend, bool byInstance) override { return StepRight(extend, byInstance); }
    // One frame (by instance: one image of the current clip's current layer) back or forward in storyboard time.
    // Always true.
    bool StepLeft(bool extend, bool byInstance) override;
    bool StepRight(bool extend, bool byInstance) override;
    // Alt + right button zooms about the frame under the pointer, Alt + left button pans.
    void BeginPanDrag(const cPenEvent* pen) override;
    void PanDrag(const cPenEvent* pen) override;
    void EndPanDrag(const cPenEvent* pen) override;
    void ScrollWheel(const cPenEvent* pen, int32_t horizontalSteps, int32_t verticalSteps) override;
    // One step towards keeping the clip's current frame three frame widths inside either edge.
    bool RevealDrawing(cStoryboard::cDrawing* clip, int32_t frame) override;
    // Cuts the clip under the cursor at the cursor ("StoryboardDrawingSplit").
    void SplitAtCursor() override;
    void Relayout() override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* event) override;

    // The sound panel's Alt-drag pans the time axis; its destruction clears the pointer to it.
    void BeginSoundPanelPan(const cAIPointerEvent& event) override;
    void SoundPanelPan(const cAIPointerEvent& event) override;
    void EndSoundPanelPan(const cAIPointerEvent& event) override;
    void SoundPanelDestroyed(cPanelStoryboardSound* panel) override;

    // The full rebuild: ruler, scroller, pane area, one pane per visible clip, the sound panel and the cursor.
    void LayoutPanes(cStoryboard::cDrawing* reveal);
    // Moves every child window of the pane area by delta (but the sound panel's and the markers); with keepCursor
    // false the cursor is drawn again first. The sound panel takes the new axis.
    void ScrollPanes(int32_t delta, bool keepCursor);
    // offset = max(0, v), shown.
    void ScrollTo(int32_t offset);
    // One glide step of every pane but the dragged one towards its place on the axis (during a drag).
    void SlidePanes(cAIRequester* dragged);
    // The scrub from the ruler or a pane's picture: x is a window x of the view (pixels), phase a kScrub value.
    void ScrubToPosition(double x, int32_t phase);
    // ScrubToPosition from a pointer event of a gadget or a window (its position taken to the view window).
    void ScrubToPointer(cAIRequester* window, int32_t gadget, const cAIPointerEvent& event, int32_t phase);

    // The storyboard frame of the cursor: the current clip's current frame on the storyboard's time axis (0 without
    // one).
    int32_t GetCursorFrame() const;
    // Pixels per storyboard frame.
    double GetPixelsPerFrame() const;
    // The storyboard frame at a window x (not below 0).
    int32_t FrameAtX(double x) const;
    int32_t GetOffset() const { return mOffset; }
    int32_t GetMaximumOffset() const { return mMaximumOffset; }
    int32_t GetVisibleWidth() const { return mVisibleWidth; }
    cPanelStoryboardSound* GetSoundPanel() const { return mSoundPanel; }
    cAIRequester* GetCursorMarker(int32_t index) const { return mMarkers[index]; }
    // The pane area's child window of the pane's clip, or null.
    cPanelStoryboardDrawingTimeline* FindPane(const cStoryboard::cDrawing* clip) const;
    // A cursor marker window went away.
    void ForgetCursorMarker(cAIRequester* window);
    // The last storyboard frame a scrub rendered (-1 after a press).
    static int32_t GetLastScrubbedFrame();

private:
    void DeleteSoundPanel();
    void MakeCursorMarkers(int32_t areaHeight);
    void PlaceCursorMarkers(int32_t a, int32_t b);
    void StepTo(int32_t frame, bool byInstance, int32_t direction);
    void ApplyZoomAnchor();

    int32_t mOffset = 0;
    int32_t mMaximumOffset = 0;
    int32_t mVisibleWidth = 0;
    cPanelStoryboardSound* mSoundPanel = nullptr;
    cAIRequester* mMarkers[2] = {nullptr, nullptr};
    int32_t mZoomDragCount = 0;
    // The frame the cursor shows, and whether a scrub runs (the cursor then shows the frame under the pointer).
    int32_t mShownFrame = -1;
    bool mScrubbing = false;
    // The pan or zoom drag of the view (Alt + pointer).
    bool mZoomDrag = false;
    int32_t mPanStartOffset = 0;
    double mPanStartX = 0.0;
    double mPanPreviousX = 0.0;
    // The pan drag of the sound panel.
    int32_t mSoundPanStartOffset = 0;
    double mSoundPanStartX = 0.0;
};
