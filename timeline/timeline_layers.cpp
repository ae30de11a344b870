/*
 * Keeps what the timeline shows of the current clip's layers: scroll and zoom in the clip's view
 * state, and a slot for each layer row with its place, image and windows. The methods that scroll
 * or zoom write the view state, pass the values on to the notes and mark the rows for drawing.
 * SyncRows walks layers and slots side by side and makes, moves or drops rows; a row it has just
 * made windows for is drawn at once. Other rows wait for DrawRowBars, which Refresh ends with.
 */
#include "timeline/timeline_layers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"
#include "timeline/internal/timeline_layer_rows.h"
#include "timeline/timeline_bar_drawing.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_view_state.h"

namespace nG = nTimelineGeometry;

namespace {

tTimelineSwitchQuery gDnDImagePopupQuery = nullptr;

void RedrawLayerPanels() {
    nMainWindow::Hooks().RedrawLayerPanels(false);
}

} // namespace

// The window may be null: the rows are then tracked and drawn into their images, but HasRowAreas
// answers false and no row windows are made. Negative sizes count as 0. The slots themselves
// appear at the next SyncRows.
void cTimelineLayers::Attach(cAIRequester* window, int32_t columnWidth, int32_t visibleHeight) {
    mWindow = window;
    mAttached = true;
    mColumnWidth = std::max(columnWidth, 0);
    mVisibleHeight = std::max(visibleHeight, 0);
}

void cTimelineLayers::Detach() {
    // The windows go first, while the slots still exist, because a closing window clears its own
    // pointer in them.
    for (cRowSlot& slot : mRows) {
        DeleteRowWindows(slot);
    }
    mRows.clear();
    mWindow = nullptr;
    mAttached = false;
    mColumnWidth = 0;
    mVisibleHeight = 0;
    mRowsToRedraw.clear();
    mRedrawAll = false;
}

cMultiProject* cTimelineLayers::GetClip() const {
    return GetCurrentProject();
}

// Each call puts the stored values through SanitiseTimelineViewState, so the arithmetic in the
// callers works on checked zoom and scroll. Null means there is no state to work on.
cTimelineViewState* cTimelineLayers::GetView() const {
    cMultiProject* clip = GetClip();
    cTimelineViewState* view = GetTimelineViewState(clip);
    if (view != nullptr) {
        SanitiseTimelineViewState(clip, *view);
    }
    return view;
}

double cTimelineLayers::GetFrameWidth() const {
    const cTimelineViewState* view = GetView();
    return nG::FrameWidth(view != nullptr ? view->mZoom : 1.0);
}

void cTimelineLayers::UpdateVerticalScroll() {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    view->mVerticalScroll =
        nG::ClampVerticalScroll(view->mVerticalScroll, nG::TotalRowHeight(GetClip(), mTracks), mVisibleHeight);
    SyncRows();
}

// Recomputes the scroll range from the clip's frames, the zoom and the column width and stores the
// resulting scroll. It asks for no drawing; the callers see to mRedrawAll.
void cTimelineLayers::UpdateHorizontalScroll(bool keep) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    nG::ClipFrameRange(GetClip(), first, end);
    int32_t left = 0;
    view->mHorizontalScroll = nG::UpdateHorizontalRange(first, end, nG::FrameWidth(view->mZoom), mColumnWidth, keep,
                                                        view->mHorizontalScroll, left, mHorizontalRight);
    // Kept for ScrollHorizontalTo, which gets positions counted from 0: with a minimum of -34,
    // position 100 means scroll 66.
    view->mMinimumHorizontalScroll = left;
    GetTimelineNotes().SetScroll(view->mHorizontalScroll);
}

void cTimelineLayers::ShiftHorizontal(int32_t scroll) {
    cTimelineViewState* view = GetView();
    if (scroll != view->mHorizontalScroll) {
        view->mHorizontalScroll = scroll;
        UpdateHorizontalScroll(false);
        mRedrawAll = true;
    }
}

void cTimelineLayers::ScrollHorizontalTo(int32_t position) {
    const cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    ShiftHorizontal(view->mMinimumHorizontalScroll + position);
}

void cTimelineLayers::ScrollVerticalTo(int32_t position) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr || position == view->mVerticalScroll) {
        return;
    }
    view->mVerticalScroll = position;
    UpdateVerticalScroll();
    mRedrawAll = true;
}

int32_t cTimelineLayers::Wheel(int32_t dx, int32_t dy) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return 42;
    }
    cMultiProject* clip = GetClip();
    if (dx != 0) {
        int32_t first = 0;
        int32_t end = 0;
        nG::ClipFrameRange(clip, first, end);
        first = std::min(0, first);
        end = std::max(0, end);
        const double w = nG::FrameWidth(view->mZoom);
        const int32_t before = view->mHorizontalScroll;
        // The bounds take in the present scroll, so a view already outside them does not jump at
        // the first wheel step. With frames 0 to 100, a width of 40 and a margin of 34 they are
        // -34 and 4034; from 0, a dx of 5 asks for -50 and gets -34.
        const int32_t low = std::min(before, int32_t(first * w - UiScale(34)));
        const int32_t high = std::max(int32_t(end * w + UiScale(34)), before);
        view->mHorizontalScroll = std::clamp(before - 10 * dx, low, std::max(low, high));
        UpdateHorizontalScroll(false);
    }
    if (dy != 0) {
        // When the rows fit with room to spare this is negative, and the outer max keeps the
        // scroll at 0. With 300 pixels of rows in 200 visible ones the limit is 105.
        const int32_t high = nG::TotalRowHeight(clip, mTracks) + 5 - mVisibleHeight;
        view->mVerticalScroll = std::max(0, std::min(view->mVerticalScroll - 10 * dy, high));
        SyncRows();
    }
    mRedrawAll = true;
    RedrawLayerPanels();
    return 42;
}

int32_t cTimelineLayers::AutoScroll(int32_t x) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return 0;
    }
    const int32_t shift = nG::AutoScroll(x, mColumnWidth, view->mHorizontalScroll);
    if (shift != 0) {
        UpdateHorizontalScroll(false);
        mRedrawAll = true;
    }
    return shift;
}

int32_t cTimelineLayers::AutoScrollBounded(int32_t x, int32_t low, int32_t high) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return 0;
    }
    const int32_t shift = nG::AutoScrollBounded(x, mColumnWidth, low, high, view->mHorizontalScroll);
    if (shift != 0) {
        UpdateHorizontalScroll(false);
        mRedrawAll = true;
    }
    return shift;
}

int32_t cTimelineLayers::EnsureVisible(const cLayer* layer, int32_t frame) {
    cTimelineViewState* view = GetView();
    cMultiProject* clip = GetClip();
    if (!mAttached || view == nullptr) {
        return 0;
    }
    int32_t changes = 0;
    // A layer of another clip has no row here and is passed over; the frame is still brought into
    // view.
    if (layer != nullptr && nTimelineLayerRows::IsLayerOf(clip, layer)) {
        const int32_t top = nG::RowTop(clip, layer, mTracks);
        const int32_t height = UiScale(nG::RowHeightUnits(clip, layer, mTracks));
        changes += nG::EnsureRowVisible(top, height, mVisibleHeight, view->mVerticalScroll);
    }
    int32_t first = 0;
    int32_t end = 0;
    nG::ClipFrameRange(clip, first, end);
    // An empty clip range would put end - 1 below first, and std::clamp needs its bounds in order.
    // For first 0 and end 0 the frame becomes 0.
    frame = std::clamp(frame, first, std::max(first, end - 1));
    changes += nG::EnsureFrameVisible(frame, nG::FrameWidth(view->mZoom), mColumnWidth, view->mHorizontalScroll);
    if (changes != 0) {
        UpdateHorizontalScroll(false);
        mRedrawAll = true;
    }
    return changes;
}

// Common end of RatioIn and RatioOut, which have checked the view and stored the new zoom. The
// scroll is updated with keep set, unlike after WheelZoomButton, where it was worked out together
// with the zoom.
void cTimelineLayers::AfterZoomChange() {
    const cTimelineViewState* view = GetView();
    GetTimelineNotes().SetFrameWidth(nG::FrameWidth(view->mZoom));
    UpdateHorizontalScroll(true);
    mRedrawAll = true;
}

void cTimelineLayers::RatioIn() {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    view->mZoom = nG::RatioIn(view->mZoom);
    AfterZoomChange();
}

void cTimelineLayers::RatioOut() {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    view->mZoom = nG::RatioOut(view->mZoom);
    AfterZoomChange();
}

void cTimelineLayers::PressZoomButton() {
    const cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    // The anchor is taken once, from the zoom and scroll at the press; WheelZoomButton uses the
    // stored value for each step after it, so the press has to come first.
    mZoomAnchor =
        nG::ZoomAnchor(GetClip()->mCurrentFrame, nG::FrameWidth(view->mZoom), view->mHorizontalScroll, mColumnWidth);
}

void cTimelineLayers::WheelZoomButton(int32_t delta) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    nG::ClipFrameRange(GetClip(), first, end);
    nG::WheelZoom(delta, GetClip()->mCurrentFrame, mZoomAnchor, first, view->mZoom, view->mHorizontalScroll);
    GetTimelineNotes().SetFrameWidth(nG::FrameWidth(view->mZoom));
    UpdateHorizontalScroll(false);
    mRedrawAll = true;
}

// b is the frame after the last one shown: FitLayer passes mLastFrame + 1, so a layer over 0 to 99
// asks for 0 and 100. Without an attached column nothing changes.
void cTimelineLayers::FitRange(int32_t a, int32_t b, bool centre) {
    cTimelineViewState* view = GetView();
    if (!mAttached || view == nullptr) {
        return;
    }
    nG::FitRange(a, b, centre, mColumnWidth, view->mZoom, view->mHorizontalScroll);
    GetTimelineNotes().SetFrameWidth(nG::FrameWidth(view->mZoom));
    UpdateHorizontalScroll(false);
    mRedrawAll = true;
}

void cTimelineLayers::FitProject(bool refresh) {
    cMultiProject* clip = GetClip();
    if (clip == nullptr) {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    nG::ClipFrameRange(clip, first, end);
    // Frame 0 is part of the view even for a clip that starts later: first 10 fits from 0, first
    // -5 from -5.
    FitRange(std::min(0, first), end, false);
    if (refresh) {
        RedrawLayerPanels();
    }
}

void cTimelineLayers::FitLayer() {
    cMultiProject* clip = GetClip();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    FitRange(clip->mCurrentLayer->mFirstFrame, clip->mCurrentLayer->mLastFrame + 1, false);
    RedrawLayerPanels();
}

void cTimelineLayers::FitSelection() {
    if (GetClip() == nullptr || !IsImageSelectionActive()) {
        return;
    }
    const int32_t a = GetImageSelectionStart();
    const int32_t b = GetImageSelectionEnd();
    // The selection may run backwards: start 9 and end 4 fit 4 to 10, the end being exclusive.
    FitRange(std::min(a, b), std::max(a, b) + 1, false);
    RedrawLayerPanels();
}

void cTimelineLayers::FitImage() {
    cMultiProject* clip = GetClip();
    if (clip == nullptr) {
        return;
    }
    FitRange(clip->mCurrentFrame, clip->mCurrentFrame + 1, true);
    UpdateHorizontalScroll(true);
    RedrawLayerPanels();
}

void cTimelineLayers::FitHandle() {
    cMultiProject* clip = GetClip();
    cTimelineViewState* view = GetView();
    if (clip == nullptr || view == nullptr) {
        return;
    }
    if (mAttached) {
        // The range covers mColumnWidth / 7 frames, 57 for a column of 400 pixels. The zoom
        // FitRange picks is replaced by the fixed one below, so the notes and the scroll range are
        // updated once more.
        FitRange(clip->mCurrentFrame, clip->mCurrentFrame + mColumnWidth / 7, true);
    }
    view->mZoom = 0.175;
    if (mAttached) {
        GetTimelineNotes().SetFrameWidth(nG::FrameWidth(view->mZoom));
        UpdateHorizontalScroll(true);
    }
    RedrawLayerPanels();
}

void cTimelineLayers::FitSound() {
    cMultiProject* clip = GetClip();
    const nSound::cTrackMixer* mixer = clip != nullptr ? clip->mAudioMixer : nullptr;
    if (mixer == nullptr || mixer->CountTracks() == 0) {
        return;
    }
    const cStoryboard* document = clip->GetStoryboard();
    const double rate = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
    // Times from a file may be anything: the frames stay inside the range the fit can work with.
    auto toFrame = [rate](double seconds) {
        const double frame = seconds * rate;
        // Converting a double outside the range of int32_t is undefined, hence the clamp first; an
        // infinite or NaN time becomes frame 0. At 24 frames a second, 2.5 seconds give frame 60.
        return std::isfinite(frame) ? int32_t(std::clamp(frame, double(INT32_MIN / 2), double(INT32_MAX / 2))) : 0;
    };
    const int32_t first = toFrame(mixer->GetSoundStart());
    const int32_t end = toFrame(mixer->GetSoundEnd());
    // At least one frame is fitted, also for a sound of no length. The limit in toFrame leaves
    // room for first + 1.
    FitRange(first, std::max(end, first + 1), false);
    RedrawLayerPanels();
}

void cTimelineLayers::ShowClip(cMultiProject* clip) {
    cTimelineViewState* view = GetTimelineViewState(clip);
    if (view == nullptr || clip != GetClip()) {
        return;
    }
    SanitiseTimelineViewState(clip, *view);
    // The first showing of a clip fits it whole. Without a column FitProject could not set
    // anything, so the mark stays 0 and the fit is made at a later call.
    if (view->mInitialised == 0 && mAttached) {
        FitProject(false);
        view->mInitialised = 1;
    }
    GetTimelineNotes().SetView(clip, view->mHorizontalScroll, nG::FrameWidth(view->mZoom));
}

nTimelineGeometry::cRowHit cTimelineLayers::RowAtY(int32_t y) const {
    const cTimelineViewState* view = GetView();
    if (view == nullptr) {
        return {};
    }
    return nG::FindLayerRowAtY(GetClip(), y, view->mVerticalScroll, mTracks);
}

int32_t cTimelineLayers::FrameAtX(int32_t x) const {
    const cTimelineViewState* view = GetView();
    if (view == nullptr) {
        return 0;
    }
    return nG::FrameAtX(x, nG::FrameWidth(view->mZoom), view->mHorizontalScroll);
}

void cTimelineLayers::SetDraggedRange(cLayer* layer, int32_t firstFrame, int32_t frameCount, bool extend) {
    cMultiProject* clip = GetClip();
    if (layer == nullptr || clip == nullptr || !nTimelineLayerRows::IsLayerOf(clip, layer)) {
        return;
    }
    // The id is kept rather than the pointer, so ClearDraggedRange can look the layer up and find
    // it gone if it was deleted during the drag.
    mDragged.mLayerId = layer->mId;
    mDragged.mFirstFrame = firstFrame;
    mDragged.mFrameCount = std::max(frameCount, 0);
    mDragged.mExtend = extend;
    RedrawLayerRow(layer);
}

void cTimelineLayers::ClearDraggedRange() {
    if (mDragged.mLayerId == 0) {
        return;
    }
    const cLayer* layer = cMultiProject::FindLayerById(GetClip(), mDragged.mLayerId);
    mDragged = cDraggedRange();
    if (layer != nullptr) {
        RedrawLayerRow(layer);
    }
}

void cTimelineLayers::RedrawLayerRow(const cLayer* layer) {
    cMultiProject* clip = GetClip();
    if (layer == nullptr || clip == nullptr || !nTimelineLayerRows::IsLayerOf(clip, layer)) {
        return;
    }
    if (std::find(mRowsToRedraw.begin(), mRowsToRedraw.end(), layer->mId) == mRowsToRedraw.end()) {
        mRowsToRedraw.push_back(layer->mId);
    }
}

void cTimelineLayers::TakeRedrawRequests() {
    mRowsToRedraw.clear();
    mRedrawAll = false;
}

// The two flags are acted on only in a full refresh but are cleared in any case; rows already
// asked for are drawn either way.
void cTimelineLayers::Refresh(bool full) {
    cTimelineViewState* view = GetView();
    SyncRows();
    if (mAttached && view != nullptr && full) {
        if (mCurrentLayerFlag != 0 && GetClip()->mCurrentLayer != nullptr) {
            RedrawLayerRow(GetClip()->mCurrentLayer);
        }
        if (mLayoutFlag != 0) {
            view->mAnimPanelPresent = mTracks.mPanelActive ? 1 : 0;
            UpdateVerticalScroll();
            mRedrawAll = true;
        }
    }
    mCurrentLayerFlag = 0;
    mLayoutFlag = 0;
    // The rows waiting to be drawn are drawn now.
    DrawRowBars();
}

bool cTimelineLayers::HasRowAreas() const {
    return mWindow != nullptr && IsRequesterValid(mWindow) && mWindow->HasGadget(kTimelineHeaderArea) &&
           mWindow->HasGadget(kTimelineTimeBarArea);
}

void cTimelineLayers::DeleteRowWindows(cRowSlot& slot) {
    // Each window's close deletes its row and clears the slot's pointer (ForgetRow).
    if (slot.mHeader != nullptr) {
        slot.mHeader->DeleteWindow();
    }
    if (slot.mTimeBar != nullptr) {
        slot.mTimeBar->DeleteWindow();
    }
    slot.mHeader = nullptr;
    slot.mTimeBar = nullptr;
}

// A row object belongs to this method until its Open succeeds; from then on its window's close
// deletes it. After a failed Open the slot keeps its null pointer, and a later SyncRows tries
// again.
void cTimelineLayers::MakeRowWindows(cRowSlot& slot, int32_t y) {
    if (slot.mHeader == nullptr) {
        auto* header = new cTimelineLayerOptions(slot.mLayerId);
        if (header->Open(mWindow, kTimelineHeaderArea, y, slot.mHeight)) {
            slot.mHeader = header;
        } else {
            delete header;
        }
    }
    if (slot.mTimeBar == nullptr) {
        auto* bar = new cTimelineLayerTimeline(slot.mLayerId);
        if (bar->Open(mWindow, kTimelineTimeBarArea, y, slot.mHeight)) {
            slot.mTimeBar = bar;
            slot.mBar.reset();
        } else {
            delete bar;
        }
    }
}

// Only compares addresses and never looks into the row, so it can be called while the row is being
// destroyed.
void cTimelineLayers::ForgetRow(const cTimelineLayer* row) {
    for (cRowSlot& slot : mRows) {
        if (slot.mHeader == row) {
            slot.mHeader = nullptr;
        }
        if (slot.mTimeBar == row) {
            slot.mTimeBar = nullptr;
        }
    }
}

cTimelineLayerTimeline* cTimelineLayers::FindTimeBar(const cLayer* layer) const {
    for (const cRowSlot& slot : mRows) {
        if (layer != nullptr && slot.mLayerId == layer->mId) {
            return slot.mTimeBar;
        }
    }
    return nullptr;
}

cTimelineLayerOptions* cTimelineLayers::FindHeader(const cLayer* layer) const {
    for (const cRowSlot& slot : mRows) {
        if (layer != nullptr && slot.mLayerId == layer->mId) {
            return slot.mHeader;
        }
    }
    return nullptr;
}

void cTimelineLayers::RefreshHeader(const cLayer* layer, const cRGBABlock* thumbnail) {
    // A row that has just come into view gets its header here, before it is looked up. Without a
    // header the thumbnail is not kept.
    SyncRows();
    if (cTimelineLayerOptions* header = FindHeader(layer)) {
        header->SetPendingThumbnail(thumbnail);
        header->Refresh();
    }
}

// Brings the slots in line with the layers: slot n stands for the nth layer, and mLayerId 0 marks
// a slot that holds no row. Heights and tops are worked out afresh on each run.
void cTimelineLayers::SyncRows() {
    cMultiProject* clip = GetClip();
    const cTimelineViewState* view = GetView();
    if (!mAttached || clip == nullptr) {
        for (cRowSlot& slot : mRows) {
            DeleteRowWindows(slot);
        }
        mRows.clear();
        return;
    }
    const bool windows = HasRowAreas();
    if (windows) {
        cAIRequester::BeginUpdate(mWindow);
    }
    const size_t count = size_t(std::max(clip->mLayerCount, 0));
    while (mRows.size() > count) {
        DeleteRowWindows(mRows.back());
        mRows.pop_back();
    }
    if (mRows.size() < count) {
        mRows.resize(count);
    }
    // Tops count from the upper edge of the visible area. With a scroll of 30 and rows of 20
    // pixels they are -30, -10 and 10: the first row ends at -11 and is out of sight, the second
    // shows its lower half.
    int32_t y = -view->mVerticalScroll;
    size_t index = 0;
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr && index < mRows.size();
         layer = static_cast<const cLayer*>(layer->next), ++index) {
        const int32_t height = UiScale(nG::RowHeightUnits(clip, layer, mTracks));
        cRowSlot& slot = mRows[index];
        if (y + height - 1 < 0 || y >= mVisibleHeight) {
            // A count of 1 means that nobody holds the row. Its slot is emptied but stays in
            // mRows, so that the later slots keep matching their layers.
            if (slot.mLayerId != 0 && slot.mBusy == 1) {
                DeleteRowWindows(slot);
                slot = cRowSlot();
            } else if (slot.mLayerId != 0) {
                // A row being dragged stays, out of sight, until its drag ends; its windows follow the rows.
                slot.mTop = y;
                for (cTimelineLayer* row :
                     {static_cast<cTimelineLayer*>(slot.mHeader), static_cast<cTimelineLayer*>(slot.mTimeBar)}) {
                    if (row != nullptr && row->GetWindow() != nullptr) {
                        row->Place(y, row->GetWindow()->mHeight);
                    }
                }
            }
        } else if (slot.mLayerId == layer->mId) {
            if (slot.mHeight != height) {
                slot.mHeight = height;
                RedrawLayerRow(layer);
            }
            slot.mTop = y;
            if (slot.mHeader != nullptr) {
                const bool resized =
                    slot.mHeader->GetWindow() != nullptr && slot.mHeader->GetWindow()->mHeight != height;
                slot.mHeader->Place(y, height);
                if (resized) {
                    slot.mHeader->Build();
                }
            }
            if (slot.mTimeBar != nullptr) {
                const bool resized =
                    slot.mTimeBar->GetWindow() != nullptr && slot.mTimeBar->GetWindow()->mHeight != height;
                slot.mTimeBar->Place(y, height);
                if (resized) {
                    slot.mTimeBar->Build();
                    slot.mBar.reset();
                }
            }
            // Catches rows whose windows could not be opened before, or that were tracked before
            // the window had its areas.
            if (windows && (slot.mHeader == nullptr || slot.mTimeBar == nullptr)) {
                MakeRowWindows(slot, y);
                DrawSlot(slot, layer);
            }
        } else {
            // The slot stood for another layer, as after an insertion or a change of order, or for
            // none. Its windows are tied to the old layer id, so they are replaced, not moved.
            DeleteRowWindows(slot);
            slot.mLayerId = layer->mId;
            slot.mBusy = 1;
            slot.mTop = y;
            slot.mHeight = height;
            slot.mBar.reset();
            ++mRowsMade;
            if (windows) {
                MakeRowWindows(slot, y);
                DrawSlot(slot, layer);
            }
        }
        y += height;
    }
    if (windows) {
        cAIRequester::EndUpdate(mWindow);
    }
}

void cTimelineLayers::DrawSlot(cRowSlot& slot, const cLayer* layer) {
    cMultiProject* clip = GetClip();
    cTimelineViewState* view = GetView();
    if (clip == nullptr || view == nullptr || slot.mHeight <= 0 || mColumnWidth <= 0) {
        return;
    }
    const bool sized =
        slot.mBar != nullptr && slot.mBar->Width() == mColumnWidth && slot.mBar->Height() == slot.mHeight;
    if (!sized) {
        slot.mBar = std::make_shared<cRGBABlock>(mColumnWidth, slot.mHeight);
    }
    // The current layer's drawing also keeps where its key-summary bar lies, for the presses on it.
    RefreshLayerRowImage(*slot.mBar, clip, layer, *view, mTracks);
    if (slot.mTimeBar != nullptr) {
        slot.mTimeBar->ShowBar(*slot.mBar);
    }
    if (slot.mHeader != nullptr) {
        slot.mHeader->Refresh();
    }
}

// Draws the rows that were asked for and those whose image is missing or has the wrong size, and
// answers how many. SyncRows comes first, so slots and heights are current.
int32_t cTimelineLayers::DrawRowBars() {
    cMultiProject* clip = GetClip();
    if (!mAttached || clip == nullptr) {
        TakeRedrawRequests();
        return 0;
    }
    SyncRows();
    int32_t drawn = 0;
    for (cRowSlot& slot : mRows) {
        if (slot.mLayerId == 0 || slot.mHeight <= 0 || mColumnWidth <= 0) {
            continue;
        }
        const cLayer* layer = cMultiProject::FindLayerById(clip, slot.mLayerId);
        if (layer == nullptr) {
            continue;
        }
        const bool asked =
            mRedrawAll || std::find(mRowsToRedraw.begin(), mRowsToRedraw.end(), slot.mLayerId) != mRowsToRedraw.end();
        const bool sized =
            slot.mBar != nullptr && slot.mBar->Width() == mColumnWidth && slot.mBar->Height() == slot.mHeight;
        if (!asked && sized) {
            continue;
        }
        DrawSlot(slot, layer);
        ++drawn;
    }
    // Requests for rows out of sight are dropped as well. Such a row comes back as a new slot
    // without an image and is drawn for that reason.
    TakeRedrawRequests();
    return drawn;
}

// A held row survives scrolling out of sight. The count starts at 1, so one hold makes it 2 and
// its release 1 again; each hold needs its release.
void cTimelineLayers::HoldRow(const cLayer* layer) {
    for (cRowSlot& slot : mRows) {
        if (layer != nullptr && slot.mLayerId == layer->mId) {
            ++slot.mBusy;
        }
    }
}

void cTimelineLayers::ReleaseRow(const cLayer* layer) {
    for (cRowSlot& slot : mRows) {
        // The count never falls below 1 here: SyncRows drops a row out of sight only at exactly 1.
        if (layer != nullptr && slot.mLayerId == layer->mId && slot.mBusy > 1) {
            --slot.mBusy;
        }
    }
    SyncRows();
}

cTimelineLayers& GetTimelineLayers() {
    static cTimelineLayers layers;
    return layers;
}

void InvalidateTimelineKeys() {
    cTimelineLayers& layers = GetTimelineLayers();
    // Works on a copy, so the members not set here keep their values. Without a panel the track
    // count is 0 and the loop, which uses the panel, does not run.
    cTimelineTracks tracks = layers.GetTracks();
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    tracks.mPanelActive = panel != nullptr;
    tracks.mTrackCount = panel != nullptr ? panel->GetTrackCount() : 0;
    tracks.mVisibleTracks = 0;
    for (int32_t track = 1; track <= tracks.mTrackCount; ++track) {
        if (!panel->IsTrackHidden(track)) {
            ++tracks.mVisibleTracks;
        }
    }
    layers.SetTracks(tracks);
    layers.RequestCurrentLayer();
    layers.RequestLayout();
}

void SetTimelineDnDImagePopupQuery(tTimelineSwitchQuery query) {
    gDnDImagePopupQuery = query;
}

// Without a query installed the answer is false; passing null to the setter removes one.
bool IsTimelineDnDImagePopup() {
    return gDnDImagePopupQuery != nullptr && gDnDImagePopupQuery();
}
