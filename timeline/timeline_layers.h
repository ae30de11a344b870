#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "timeline/timeline_layers_geometry.h"

class cAIRequester;
class cLayer;
class cTimelineDrag;
class cMultiProject;
class cRGBABlock;
class cTimelineLayer;
class cTimelineLayerOptions;
class cTimelineLayerTimeline;
struct cTimelineViewState;

// The frame of the layer-rows window: its gadgets and where they stand (interface units), for a client rectangle and
// the x where the time-bar column starts.
namespace nTimelineFrame {
inline constexpr int32_t kMergeButton = 72;
inline constexpr int32_t kNewLayerButton = 70;
inline constexpr int32_t kStencilButton = 74;
inline constexpr int32_t kPreserveButton = 75;
inline constexpr int32_t kLightTableButton = 76;
inline constexpr int32_t kLockButton = 77;
inline constexpr int32_t kDisplayButton = 73;
inline constexpr int32_t kNotesButton = 182;
inline constexpr int32_t kAudioButton = 180;
inline constexpr int32_t kXSheetButton = 190;
inline constexpr int32_t kBackgroundButton = 185;
inline constexpr int32_t kFirstFrameButton = 195;
inline constexpr int32_t kFrameField = 153;
inline constexpr int32_t kTimeCodeSwitch = 154;
inline constexpr int32_t kVerticalScroller = 34;
inline constexpr int32_t kZoomButton = 172;
inline constexpr int32_t kTopRuler = 28;
inline constexpr int32_t kBottomRuler = 27;
inline constexpr int32_t kHorizontalScroller = 31;

struct cFrameLayout {
    cIntRect headers;   // 1129
    cIntRect timeBars;  // 1130
    cIntRect vertical;  // 34
    cIntRect merge;     // 72
    cIntRect newLayer;  // 70
    cIntRect icons[5];  // 74, 75, 76, 77, 73
    cIntRect topRuler;  // 28
    cIntRect zoom;      // 172
    cIntRect bottomRuler; // 27
    cIntRect horizontal;  // 31
    cIntRect frameField;  // 153
    cIntRect timeCode;    // 154
    cIntRect strips[3];   // 182, 180, 190
    cIntRect popups[2];   // 185, 195
};
cFrameLayout ComputeFrameLayout(const cIntRect& client, int32_t columnLeft);

// What the strip buttons show and do; the program installs them (the buttons do nothing without them).
struct cStripHooks {
    void (*toggleNotes)() = nullptr;
    void (*toggleAudio)() = nullptr;
    void (*toggleXSheet)() = nullptr;
    bool (*isNotesShown)() = nullptr;
    bool (*isAudioShown)() = nullptr;
    bool (*isXSheetOpen)() = nullptr;
};
void SetStripHooks(const cStripHooks& hooks);
} // namespace nTimelineFrame

// The timeline's layer rows over the current clip: the view (zoom and scrolling, kept per clip in its
// cTimelineViewState), the scroll ranges, the fit and zoom actions and the feedback of drags over the rows. The
// clip panel attaches the layer-rows area (the row window with the size of its time-bar column and its visible
// height); while no area is attached every entry point returns at once.
class cTimelineLayers {
public:
    cTimelineLayers() = default;
    virtual ~cTimelineLayers() = default;
    cTimelineLayers(const cTimelineLayers&) = delete;
    cTimelineLayers& operator=(const cTimelineLayers&) = delete;

    // The host's area: the time-bar column's width and the header area's height in pixels. Detach forgets it. When
    // the window holds the header column (area gadget 1129) and the time-bar column (area 1130), every row in view
    // gets its two row windows there (see timeline/timeline_rows.h); Detach deletes them.
    void Attach(cAIRequester* window, int32_t columnWidth, int32_t visibleHeight);
    void Detach();
    bool IsAttached() const { return mAttached; }
    int32_t GetColumnWidth() const { return mColumnWidth; }
    int32_t GetVisibleHeight() const { return mVisibleHeight; }

    // The current clip and its view, made safe to use (see SanitiseTimelineViewState); null without a clip.
    cMultiProject* GetClip() const;
    cTimelineViewState* GetView() const;
    double GetFrameWidth() const;
    // What the current row shows of the animation panel.
    void SetTracks(const cTimelineTracks& tracks) { mTracks = tracks; }
    const cTimelineTracks& GetTracks() const { return mTracks; }

    // Range updates: the vertical scroll bounded to the rows; the horizontal range (with keep, the scroll is moved
    // into it). The notes strip follows the horizontal scroll.
    void UpdateVerticalScroll();
    void UpdateHorizontalScroll(bool keep);
    int32_t GetHorizontalRangeRight() const { return mHorizontalRight; }

    // Scroller and wheel input of the rows' window.
    void ScrollHorizontalTo(int32_t position);
    void ScrollVerticalTo(int32_t position);
    // Answers 42 (consumed).
    int32_t Wheel(int32_t dx, int32_t dy);

    int32_t AutoScroll(int32_t x);
    int32_t AutoScrollBounded(int32_t x, int32_t low, int32_t high);
    // Scrolls so that the layer's row and the frame are in view; the number of adjustments. The frame is first
    // limited to the clip's frames.
    int32_t EnsureVisible(const cLayer* layer, int32_t frame);

    // Zoom actions and their follow-up; the zoom button's press and wheel.
    void RatioIn();
    void RatioOut();
    void PressZoomButton();
    void WheelZoomButton(int32_t delta);

    void FitRange(int32_t a, int32_t b, bool centre);
    void FitProject(bool refresh = true);
    void FitLayer();
    void FitSelection();
    void FitImage();
    void FitHandle();
    // The clip's sound, from its start to its end at the document's frame rate (24 without a document); nothing
    // while the clip has no sound track.
    void FitSound();
    // The clip panel shows a clip: its view is fitted once.
    void ShowClip(cMultiProject* clip);

    // The rows under y; the frame under x of the time-bar column. Indexes are of the clip as it is now.
    nTimelineGeometry::cRowHit RowAtY(int32_t y) const;
    int32_t FrameAtX(int32_t x) const;

    // Feedback of a drag over a layer's images: the range drawn highlighted, and its end.
    void SetDraggedRange(cLayer* layer, int32_t firstFrame, int32_t frameCount, bool extend);
    void ClearDraggedRange();
    struct cDraggedRange {
        int32_t mLayerId = 0; // 0: none
        int32_t mFirstFrame = 0;
        int32_t mFrameCount = 0;
        bool mExtend = false;
    };
    const cDraggedRange& GetDraggedRange() const { return mDragged; }
    // The layer's row is drawn again at the next refresh; a layer not in the current clip is ignored.
    void RedrawLayerRow(const cLayer* layer);
    // Ids of the rows waiting to be drawn, and whether all rows are.
    const std::vector<int32_t>& GetRowsToRedraw() const { return mRowsToRedraw; }
    bool IsFullRedrawPending() const { return mRedrawAll; }
    // The drawing of the rows took the requests.
    void TakeRedrawRequests();

    // The rows that exist: one slot per layer of the current clip in layer order; a slot with layer id 0 holds no
    // row. Rows are made for layers in view only and dropped when they leave it, unless a drag in them runs (busy
    // count other than 1).
    struct cRowSlot {
        int32_t mLayerId = 0;
        int32_t mBusy = 1;
        int32_t mTop = 0;
        int32_t mHeight = 0;
        // The row's time-bar image (column width x row height), made by DrawRowBars; dropped with the row.
        std::shared_ptr<cRGBABlock> mBar;
        // The row's two windows while an area holds them (owned by their windows).
        cTimelineLayerOptions* mHeader = nullptr;
        cTimelineLayerTimeline* mTimeBar = nullptr;
    };
    void SyncRows();
    // Draws the time bar of every row that exists and is waiting to be drawn (asked for, all rows asked for, new, or
    // of another size than its image) and takes the redraw requests. Answers the number of rows drawn.
    int32_t DrawRowBars();
    const std::vector<cRowSlot>& GetRows() const { return mRows; }
    int32_t CountRowsMade() const { return mRowsMade; }
    // The time bar and header of the layer's row while their windows exist, else null.
    cTimelineLayerTimeline* FindTimeBar(const cLayer* layer) const;
    cTimelineLayerOptions* FindHeader(const cLayer* layer) const;
    // The rows follow the clip; the header of the layer's row (when it has one) shows the picture as its thumbnail
    // (null: the layer's own image) and is refreshed.
    void RefreshHeader(const cLayer* layer, const cRGBABlock* thumbnail);
    // A row's window went away: its slot forgets it.
    void ForgetRow(const cTimelineLayer* row);
    // A drag starts or ends in the layer's row.
    void HoldRow(const cLayer* layer);
    void ReleaseRow(const cLayer* layer);

    // The layer-rows window's frame: attaches the window the clip panel made for the rows (its user data and event
    // callback become the rows'), lays out the gadgets around the rows for the column edge (units) and attaches the
    // rows' area to it.
    void Build(cMultiProject* clip, cAIRequester* window, int32_t columnLeft);
    static int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    // The ruler (gadget 28, copied into 27) for the current frame, the frame field and the button states.
    void DrawRuler(int32_t currentFrame);
    void UpdateFrameField();
    void UpdateStripButtons();
    void UpdateShowAllButton();
    void UpdateFrameModeButton();
    // A press on a ruler at (x, y) of the time-bar column: a drag, or null when it did its work at once.
    cTimelineDrag* StartRulerGesture(int32_t x, int32_t y, int32_t button, int32_t modifiers, bool doubleClick);
    cAIRequester* GetFrameWindow() const { return mFrameWindow; }

    // The current-layer and layout requests of the layer panel, taken by Refresh.
    void RequestCurrentLayer() { mCurrentLayerFlag = 1; }
    void RequestLayout() { mLayoutFlag = 1; }
    void Refresh(bool full);

private:
    void AfterZoomChange();
    bool HasRowAreas() const;
    void DeleteRowWindows(cRowSlot& slot);
    void MakeRowWindows(cRowSlot& slot, int32_t y);
    void DrawSlot(cRowSlot& slot, const cLayer* layer);
    void ShiftHorizontal(int32_t scroll);

    int64_t OnFrameEvent(cAIRequester* window, uint32_t code, void* data);
    void EditFrame();

    cAIRequester* mWindow = nullptr;
    cAIRequester* mFrameWindow = nullptr;
    bool mAttached = false;
    int32_t mColumnWidth = 0;
    int32_t mVisibleHeight = 0;
    uint8_t mCurrentLayerFlag = 0;
    uint8_t mLayoutFlag = 0;
    cTimelineTracks mTracks;
    int32_t mHorizontalRight = 0;
    int32_t mZoomAnchor = 0;
    cDraggedRange mDragged;
    std::vector<int32_t> mRowsToRedraw;
    std::vector<cRowSlot> mRows;
    int32_t mRowsMade = 0;
    bool mRedrawAll = false;
};

cTimelineLayers& GetTimelineLayers();

// The active animation panel changed (another list, or its tracks): the current layer's row takes the panel's tracks
// and the next refresh lays the rows out again.
void InvalidateTimelineKeys();

// The "TimelineDnDImagePopup" setting of section "Main": when on, an insertion preview is drawn as a red line only.
// The program's settings own it; they install the query at start (off until then).
using tTimelineSwitchQuery = bool (*)();
void SetTimelineDnDImagePopupQuery(tTimelineSwitchQuery query);
bool IsTimelineDnDImagePopup();
