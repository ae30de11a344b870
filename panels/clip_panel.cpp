/*
 * Turns events of the timeline window into a gadget layout and keeps the strips in step with the
 * current frame, scroll and zoom. HandleEvent finds the panel through the window's user data; a
 * refresh event then runs Rebuild and Layout, which cut the wanted heights with ComputeLayout,
 * store the result and hand out the areas. The heights, the area pointers and mLineX are the state
 * these steps share. The sound strip and the layer rows are detached before their gadgets are
 * removed, and the current-frame lines are placed after the panes, because whatever is drawn later
 * covers them.
 */
#include "panels/clip_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "timeline/layer_panel_popups.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_strip.h"
#include "timeline/timeline_view_state.h"

namespace nClipPanel {

namespace {

// Event codes and gadget ids are separate number ranges: 200 is a press here, while kLayersAreaId
// is also 200.
constexpr uint32_t kEventRefresh = 100;
constexpr uint32_t kEventClose = 101;
constexpr uint32_t kEventDraw = 137;
constexpr uint32_t kEventGadgetPressed = 200;
constexpr uint32_t kEventGadgetHeld = 209;
constexpr int32_t kSplitterDragValue = 9;

// Negative sizes become 0, so a pane without room turns into an empty rectangle rather than an
// inverted one.
cIntRect Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, std::max(width, 0), std::max(height, 0));
    return rect;
}

} // namespace

// Shared by the whole panel. Each hook is tested for null before it is called, and a null one
// falls back to the panel's own behaviour.
cHostHooks gHost;

// Replaces the whole set: a hook left null in the argument clears the one set before.
void SetHostHooks(const cHostHooks& hooks) {
    gHost = hooks;
}

// Works from top to bottom with a running y, in interface units. With an inner height of 150 and
// 200 asked for the notes, the room is 60, so the notes get 60, the sound 150 - 60 - 90 = 0, and
// the rows start at 60 + 5 + 0 + 5 = 70 with a height of 80.
cPaneLayout ComputeLayout(const cIntRect& inner, int32_t notesHeight, int32_t audioHeight, int32_t audioMinimum,
                          int32_t audioMaximum) {
    // The splitters are not part of kRowsReserve, so the rows can end up 10 units lower than the
    // reserve.
    cPaneLayout layout;
    const int32_t width = std::max(inner.width, kMinimumWidth);
    const int32_t height = std::max(inner.height, kMinimumHeight);
    // The rooms come from the window's own height: a window too low for the rows shows neither upper pane.
    const int32_t room = std::max(inner.height - kRowsReserve, 0);
    const int32_t notes = std::min(std::clamp(notesHeight, 0, kMaximumNotesHeight), room);
    int32_t y = inner.y;
    layout.notes = Rect(inner.x, y, width, notes);
    y += notes;
    layout.notesSplitter = Rect(inner.x, y, width, kSplitterHeight);
    y += kSplitterHeight;
    // The sound pane keeps within the strip's range and the room left.
    const int32_t audio = std::clamp(std::clamp(audioHeight, audioMinimum, std::max(audioMinimum, audioMaximum)), 0,
                                     std::max(inner.height - notes - kRowsReserve, 0));
    layout.audio = Rect(inner.x, y, width, audio);
    y += audio;
    layout.audioSplitter = Rect(inner.x, y, width, kSplitterHeight);
    y += kSplitterHeight;
    // The rows take the remainder down to the height raised to kMinimumHeight. A 60-unit window
    // therefore gives rows from 10 to 95, which reach below its own inner edge.
    layout.rows = Rect(inner.x, y, width, inner.y + height - y);
    layout.framesLeft = layout.rows.x + kNamesColumnWidth;
    // The heights after cutting go back to the caller, which stores them in place of the ones it
    // asked for.
    layout.notesHeight = notes;
    layout.audioHeight = audio;
    return layout;
}

// Moves the border between notes and sound, so their sum stays the same while no limit is hit: 100
// and 80 dragged by 30 become 130 and 50. Once the notes are cut, the sound is worked out from the
// cut value, not from d.
cHeights DragNotesSplitter(int32_t oldNotes, int32_t oldAudio, int32_t d, int32_t windowHeight, int32_t audioMinimum,
                           int32_t audioMaximum) {
    cHeights heights;
    heights.notes =
        std::min(std::clamp(oldNotes + d, 0, kMaximumNotesHeight), std::max(windowHeight - kRowsReserve, 0));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    heights.audio = std::clamp(oldNotes + oldAudio - heights.notes, audioMinimum, std::max(audioMinimum, audioMaximum));
    return heights;
}

// Moves the lower edge of the sound pane and leaves the notes alone until the sound is used up.
// From 100 and 50, a drag of -80 makes the sound -30, so the notes drop to 70 and the sound to 0.
cHeights DragAudioSplitter(int32_t oldNotes, int32_t oldAudio, int32_t d, int32_t windowHeight, int32_t audioMinimum,
                           int32_t audioMaximum) {
    cHeights heights{oldNotes, oldAudio + d};
    if (heights.audio < 0) {
        // Dragged up past the sound pane: the notes pane gives up the rest.
        heights.notes = std::clamp(oldNotes + heights.audio, 0, kMaximumNotesHeight);
        heights.audio = 0;
    }
    // The room is taken from the notes height just worked out. The strip's range is applied
    // afterwards, so its minimum wins over the room here; ComputeLayout cuts to the room again.
    heights.audio = std::min(heights.audio, std::max(windowHeight - heights.notes - kRowsReserve, 0));
    heights.audio = std::clamp(heights.audio, audioMinimum, std::max(audioMinimum, audioMaximum));
    return heights;
}

// The pixel has to be read before the zoom changes, since the scroll is moved by the difference.
// With 40-pixel frames, zoom 0.5 and amount 200, frame 10 goes from pixel 200 to about 329.3, the
// scroll grows by 129 and the frame lands at about 200.3. Dropping the fraction leaves an error
// below one pixel.
void ZoomView(cTimelineViewState& view, double frame, double amount) {
    const double before = view.FrameToPixel(frame);
    view.mZoom = std::clamp(view.mZoom * std::pow(1.005, amount * 0.5), 0.05, 1.0);
    view.mHorizontalScroll += int32_t(std::trunc(view.FrameToPixel(frame) - before));
}

// The right edge is computed as the next frame's left edge, with the same truncation, so
// neighbouring columns share their border. At 6.5 pixels per frame, frame 3 runs from 19 to 26 and
// frame 4 starts at 26. Results may be negative when scrolled.
cLineEdges CurrentFrameEdges(int32_t frame, double pixelsPerFrame, int32_t horizontalScroll) {
    cLineEdges edges;
    edges.left = int32_t(std::trunc(frame * pixelsPerFrame)) - horizontalScroll;
    edges.right = int32_t(std::trunc((frame + 1) * pixelsPerFrame)) - horizontalScroll;
    return edges;
}

} // namespace nClipPanel

namespace {

// May be null; the callers test it before they change the scroll or the zoom.
cTimelineViewState* CurrentView() {
    return GetTimelineViewState(GetCurrentProject());
}

// Without a view the width falls back to 40 scaled units, so the lines and strips still get a
// usable width.
double PixelsPerFrame(const cTimelineViewState* view) {
    return view != nullptr ? view->PixelsPerFrame() : UiScale(40);
}

int32_t HorizontalScroll(const cTimelineViewState* view) {
    return view != nullptr ? view->mHorizontalScroll : 0;
}

// The strips' area windows answer nothing of their own until a strip takes them.
int64_t QuietArea(cAIRequester*, uint32_t, void*) {
    return 1;
}

// The layer-rows area: its close drops the row windows it holds.
int64_t LayersAreaEvent(cAIRequester*, uint32_t code, void* data) {
    if (code == nClipPanel::kEventClose)
        GetTimelineLayers().Detach();
    // The context button below the layers' headers: a new layer from a preset.
    constexpr uint32_t kEventGadgetDown = 200;
    // The data is read as a pointer event for this one code, as other codes may carry something
    // else.
    const auto* event = code == kEventGadgetDown ? static_cast<const cAIPointerEvent*>(data) : nullptr;
    if (event != nullptr && event->gadget == kTimelineHeaderArea && (event->buttons & 2) != 0)
        ShowNewLayerMenu();
    return 1;
}

// A current-frame line fills itself with the line colour.
int64_t LineEvent(cAIRequester* window, uint32_t code, void*) {
    // The corners are inclusive, hence the - 1. PlaceLine also calls this directly to paint a new
    // line at once.
    if (code == 137 && window != nullptr)
        window->FillInnerRect(0, 0, window->mInnerWidth - 1, window->mInnerHeight - 1, nClipPanel::kLineColour);
    return 1;
}

// Without a hook the redraw is put off: the panel is marked dirty and RefreshIfDirty does the work
// later.
void RedrawLayerPanels(bool full) {
    if (nClipPanel::gHost.redrawLayerPanels != nullptr)
        nClipPanel::gHost.redrawLayerPanels(full);
    else
        GetClipPanel().MarkDirty();
}

// Seconds from a clock that never runs backwards. The value has no meaning as a time of day;
// Animate uses the difference of two readings.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Created at the first call and kept until the program ends, so the reference may be held.
cPanelClip& GetClipPanel() {
    static cPanelClip panel;
    return panel;
}

// A window without a panel in its user data gets the same answer, 1, as an event OnEvent does not
// handle.
int64_t cPanelClip::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelClip*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->OnEvent(window, code, data) : 1;
}

void cPanelClip::AttachWindow(cAIRequester* window) {
    if (window == nullptr)
        return;
    mWindow = window;
    // Areas and line positions belong to the window held before, so they are forgotten before the
    // new one is laid out.
    mLayersArea = mNotesArea = mAudioArea = nullptr;
    mLineX[0] = mLineX[1] = -1;
    window->SetEventCallback(HandleEvent);
    cAIRequester::SetUserData(window, this);
    // Comes last, when the callback and the user data are both set, so that the refresh can reach
    // OnEvent and build the panes.
    cAIRequester::SendRefresh(window);
}

// Returns 0 without a window, which the height calculations treat as no room.
int32_t cPanelClip::WindowHeightUnits() const {
    return mWindow != nullptr ? mWindow->GetInnerRect().height : 0;
}

// Adds an area or splitter only where its id is still free. To give existing panes a new size, the
// caller first removes their gadgets, as Rebuild and the splitter drag do.
void cPanelClip::Layout(bool scrollToCurrent) {
    if (mWindow == nullptr)
        return;
    cMultiProject* clip = GetCurrentProject();
    cTimelineViewState* view = GetTimelineViewState(clip);
    cTimelineAudioMultiTrack& audio = GetTimelineAudio();
    const cIntRect inner = mWindow->GetInnerRect();
    mPanes = nClipPanel::ComputeLayout(inner, mNotesHeight, mAudioHeight, audio.GetMinimumHeight(),
                                       audio.GetMaximumHeight());
    // The cut heights replace the wanted ones. Notes of 200 in a 150-unit window become 60 and
    // stay at 60 when the window grows again.
    mNotesHeight = mPanes.notesHeight;
    mAudioHeight = mPanes.audioHeight;
    mFramesLeft = mPanes.framesLeft;
    const double pixelsPerFrame = PixelsPerFrame(view);
    const int32_t scroll = HorizontalScroll(view);

    // The notes: the notes object follows the view and builds its strip in the pane, the tool column as wide as the
    // rows' names column.
    mNotesArea = nullptr;
    // A pane of height 0 gets no area at all, and its pointer stays null.
    if (mNotesHeight > 0 && !mWindow->HasGadget(nClipPanel::kNotesAreaId)) {
        mNotesArea = mWindow->AddAreaWithCallbacks(nClipPanel::kNotesAreaId, mPanes.notes, QuietArea, nullptr);
        GetTimelineNotes().SetView(clip, scroll, pixelsPerFrame);
        if (mNotesArea != nullptr)
            GetTimelineNotes().Build(mNotesArea, clip, nClipPanel::kNamesColumnWidth, scroll, pixelsPerFrame);
    }
    // The sound strip takes its area with the frames' column at the same x as the rows'.
    mAudioArea = nullptr;
    if (mPanes.audio.height > 0 && !mWindow->HasGadget(nClipPanel::kAudioAreaId)) {
        // The strip lets go of its former area before it is attached to the new one.
        audio.Detach();
        mAudioArea = mWindow->AddAreaWithCallbacks(nClipPanel::kAudioAreaId, mPanes.audio, QuietArea, nullptr);
        if (mAudioArea != nullptr) {
            const cIntRect area = mAudioArea->GetInnerRect();
            audio.Attach(clip, mAudioArea, area.x + nClipPanel::kNamesColumnWidth, scroll, pixelsPerFrame);
        }
    }
    for (const auto& [id, rect] : {std::pair{nClipPanel::kNotesSplitterId, mPanes.notesSplitter},
                                   std::pair{nClipPanel::kAudioSplitterId, mPanes.audioSplitter}}) {
        // During a drag the held splitter is still in the window; adding it again would replace
        // the gadget under the pointer.
        if (mWindow->HasGadget(id))
            continue;
        mWindow->AddDragButton(id, rect, cWString());
        mWindow->SetGadgetHighlight(id, true);
        mWindow->SetGadgetUserValue(id, nClipPanel::kSplitterDragValue);
    }
    cTimelineLayers& layers = GetTimelineLayers();
    if (!mWindow->HasGadget(nClipPanel::kLayersAreaId)) {
        layers.Detach();
        mLayersArea = mWindow->AddAreaWithCallbacks(nClipPanel::kLayersAreaId, mPanes.rows, LayersAreaEvent, nullptr);
        // The rows' window: its frame (buttons, rulers, scrollers) around the header and time-bar columns, the time
        // bars from the names column's right edge.
        if (mLayersArea != nullptr)
            layers.Build(clip, mLayersArea, nClipPanel::kNamesColumnWidth);
    }
    // Also reached when the area was there already, because Layout does not reset mLayersArea.
    if (mLayersArea != nullptr) {
        if (clip != nullptr)
            layers.ShowClip(clip);
        if (scrollToCurrent && clip != nullptr)
            layers.EnsureVisible(clip->mCurrentLayer, clip->mCurrentFrame);
    }
    RedrawLayerPanels(false);
    // The lines are placed again last, in front of the panes.
    RemoveLines();
    // Places nothing while the panel is hidden or folded, since SyncToCurrentFrame returns early
    // then.
    SyncToCurrentFrame();
}

// Takes the window's contents down and lays them out again from mNotesHeight and mAudioHeight, so
// changing a height and calling this is enough to move the panes.
void cPanelClip::Rebuild() {
    if (mWindow == nullptr)
        return;
    // The strips must let go before the gadgets they sit in are removed below.
    GetTimelineAudio().Detach();
    GetTimelineLayers().Detach();
    // The line ids 1000 and 1001 lie outside the range removed next, so they are taken away
    // separately.
    RemoveLines();
    mWindow->RemoveGadgetRange(0, 999);
    mNotesArea = mAudioArea = mLayersArea = nullptr;
    Layout(false);
}

void cPanelClip::RemoveLines() {
    for (int32_t index = 0; index < 2; ++index) {
        if (mWindow != nullptr)
            mWindow->RemoveGadget(nClipPanel::kFirstLineId + index);
        // The -1 matters to PlaceLine, which would otherwise take a line at its old x for one
        // still in place.
        mLineX[index] = -1;
    }
}

// Moves a line by removing its window and adding a new one, which also brings it to the front. A
// negative x leaves it hidden, and an unchanged x does nothing. The x is in pixels already, while
// the height is worked out in units: 400 units of window give a line of 383.
void cPanelClip::PlaceLine(int32_t index, int32_t x) {
    if (mWindow == nullptr || x == mLineX[index])
        return;
    mWindow->RemoveGadget(nClipPanel::kFirstLineId + index);
    mLineX[index] = -1;
    if (x < 0)
        return;
    const cIntRect inner = mWindow->GetInnerRect();
    const int32_t height =
        UiScale(std::max(std::max(inner.height, nClipPanel::kMinimumHeight) - nClipPanel::kLineBottomGap, 1));
    cAIRequester* line =
        mWindow->AddAreaWithCallbacksPx(nClipPanel::kFirstLineId + index, x, 0, UiScale(1), height, LineEvent, nullptr);
    if (line == nullptr)
        return;
    line->mBackgroundColor = nClipPanel::kLineColour;
    LineEvent(line, nClipPanel::kEventDraw, nullptr);
    mWindow->RedrawGadget(nClipPanel::kFirstLineId + index);
    // Recorded after the window was really made; after a failure it stays -1 and the next call
    // tries again.
    mLineX[index] = x;
}

// Drops the pointers without removing gadgets, because the window is closing. The heights are
// kept, so a window attached later opens with the same panes.
void cPanelClip::Forget() {
    mWindow = nullptr;
    mLayersArea = mNotesArea = mAudioArea = nullptr;
    mLineX[0] = mLineX[1] = -1;
    GetTimelineAudio().Detach();
    GetTimelineLayers().Detach();
}

// Takes the height unchecked; Layout cuts it during the rebuild. Without a window it is kept for
// the first layout, so GetNotesHeight may return 300 until then.
void cPanelClip::SetNotesHeight(int32_t height) {
    if (height == mNotesHeight)
        return;
    mNotesHeight = height;
    if (mWindow != nullptr) {
        Rebuild();
        RefreshNotes();
        Refresh();
    }
}

void cPanelClip::SetAudioHeight(int32_t height) {
    if (height == mAudioHeight)
        return;
    mAudioHeight = height;
    if (mWindow != nullptr) {
        Rebuild();
        RefreshAudio();
        Refresh();
    }
}

// The window itself must still be valid and its parent shown and open. With no isFolded hook the
// panel counts as unfolded.
bool cPanelClip::IsShown() const {
    if (mWindow == nullptr || !IsRequesterValid(mWindow))
        return false;
    const cAIRequester* parent = mWindow->mParent;
    if (parent == nullptr || !parent->mShown || !parent->mOpen)
        return false;
    return nClipPanel::gHost.isFolded == nullptr || !nClipPanel::gHost.isFolded();
}

// A hidden panel reports the pane as closed even though its height is kept.
bool cPanelClip::IsNotesOpen() const {
    return mNotesHeight != 0 && IsShown();
}

bool cPanelClip::IsAudioOpen() const {
    return mAudioHeight != 0 && IsShown();
}

// Runs a step with the seconds since the start until it answers false, sleeping 10 ms after a step that changed
// nothing; every step rebuilds the window.
template <class tStep> void cPanelClip::Animate(tStep step) {
    // Steps depend on elapsed time, not on their number, so slow rebuilds make the movement
    // coarser but not longer. The call blocks its thread until the last step is done.
    const double start = Now();
    for (;;) {
        const int32_t notes = mNotesHeight;
        const int32_t audio = mAudioHeight;
        const bool more = step(Now() - start);
        Rebuild();
        RefreshNotes();
        RefreshAudio();
        Refresh();
        // Tested after the rebuild, so the final height is shown as well and the loop ends if the
        // window has gone.
        if (!more || mWindow == nullptr)
            return;
        if (notes == mNotesHeight && audio == mAudioHeight)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void cPanelClip::CloseNotes() {
    if (mWindow == nullptr)
        return;
    // Each step works from this starting height and not from mNotesHeight, which Layout may have
    // cut meanwhile. At 2000 units a second, 200 units close in 0.1 s; after 30 ms 140 are left.
    const int32_t start = mNotesHeight;
    Animate([&](double t) {
        mNotesHeight = std::max(start - int32_t(std::trunc(t * 2000)), 0);
        return mNotesHeight > 0;
    });
}

void cPanelClip::OpenNotes() {
    if (mWindow == nullptr)
        return;
    const int32_t start = mNotesHeight;
    Animate([&](double t) {
        mNotesHeight = std::min(start + int32_t(std::trunc(t * 2000)), nClipPanel::kMaximumNotesHeight);
        // Decided before Layout cuts the height, so a window too low for 200 units still ends the
        // animation when the time is up.
        return mNotesHeight < nClipPanel::kMaximumNotesHeight;
    });
}

void cPanelClip::CloseAudio() {
    if (mWindow == nullptr)
        return;
    const int32_t start = mAudioHeight;
    // The speed follows the room, so a pane that fills it closes in 0.1 s. With a room of 200, a
    // pane of 85 has 45 left after 20 ms.
    const int32_t room = std::max(WindowHeightUnits() - mNotesHeight - nClipPanel::kRowsReserve, 0);
    Animate([&](double t) {
        mAudioHeight = std::max(start - int32_t(std::trunc(t * 10 * room)), 0);
        // A window without room has nothing to fold.
        return mAudioHeight > 0 && room > 0;
    });
    // Needed when the room is 0: the step takes nothing off then and ends at once.
    mAudioHeight = 0;
    Rebuild();
}

void cPanelClip::OpenAudio() {
    if (mWindow == nullptr)
        return;
    const int32_t start = mAudioHeight;
    // At most 85 units, or less in a low window: 200 units with notes of 50 leave 60. The full
    // target is reached in 0.1 s.
    const int32_t target = std::clamp(WindowHeightUnits() - mNotesHeight - nClipPanel::kRowsReserve, 0, 85);
    // Also covers a target of 0, where there is no room to open into.
    if (start >= target)
        return;
    Animate([&](double t) {
        mAudioHeight = std::min(start + int32_t(std::trunc(t * 10 * target)), target);
        return mAudioHeight < target;
    });
}

// Passes the frame width to the notes and sound strips, redraws the current layer's row and puts
// the two lines at the frame's edges. It relies on mFramesLeft from the last Layout.
void cPanelClip::SyncToCurrentFrame() {
    if (!IsShown())
        return;
    cMultiProject* clip = GetCurrentProject();
    const cTimelineViewState* view = GetTimelineViewState(clip);
    const double pixelsPerFrame = PixelsPerFrame(view);
    GetTimelineNotes().SetFrameWidth(pixelsPerFrame);
    GetTimelineAudio().SetPixelsPerFrame(pixelsPerFrame);
    // While ShowFrame runs, its frame stands in for the clip's own.
    const int32_t frame = mShowingFrame ? mShownFrame : (clip != nullptr ? clip->mCurrentFrame : 0);
    if (clip != nullptr && clip->mCurrentLayer != nullptr)
        GetTimelineLayers().RedrawLayerRow(clip->mCurrentLayer);
    // The rows' ruler and frame field follow the frame; the ruler was drawn over the lines, which go in front again.
    GetTimelineLayers().UpdateFrameField();
    RemoveLines();
    const nClipPanel::cLineEdges edges = nClipPanel::CurrentFrameEdges(frame, pixelsPerFrame, HorizontalScroll(view));
    // mFramesLeft is in units and the edges are in pixels, so it is scaled before they are added.
    const int32_t offset = UiScale(mFramesLeft);
    // An edge at or left of 0 would fall on the names column, so it is hidden. Frame 2 at 40
    // pixels, scrolled by 100, has edges at -20 and 20: the left line goes and the right one
    // stands 20 pixels into the frames.
    const int32_t left = edges.left > 0 ? edges.left + offset : -1;
    const int32_t right = edges.right > 0 ? edges.right + offset : -1;
    // A line taken away repaints what lay under it, which may be where the other line has just gone (a step of one
    // frame puts the left line where the right one was): both go before either is placed again.
    if (left != mLineX[0] || right != mLineX[1]) {
        RemoveLines();
        // What lay under the lines in the notes strip is shown again from its picture, before the lines go back in
        // front of it.
        if (GetTimelineNotes().mHost != nullptr) {
            GetTimelineNotes().mLightRedraw = 1;
            GetTimelineNotes().Update();
        }
    }
    PlaceLine(0, left);
    PlaceLine(1, right);
}

void cPanelClip::RaiseLines() {
    // Both positions are copied first, because RemoveLines resets them to -1.
    const int32_t left = mLineX[0];
    const int32_t right = mLineX[1];
    RemoveLines();
    PlaceLine(0, left);
    PlaceLine(1, right);
}

// Shows another frame without making it the clip's current one. The lines get it through
// mShownFrame, and the sound strip through a short swap of mCurrentFrame.
void cPanelClip::ShowFrame(int32_t frame) {
    mShowingFrame = true;
    mShownFrame = frame;
    SyncToCurrentFrame();
    mShowingFrame = false;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    const int32_t current = clip->mCurrentFrame;
    if (mAudioArea != nullptr) {
        clip->mCurrentFrame = frame;
        GetTimelineAudio().mDirty = 1;
        // The redraw has to happen between the swap and the restore, while the clip still holds
        // the shown frame.
        GetTimelineAudio().RedrawIfDirty();
        clip->mCurrentFrame = current;
    }
    if (mNotesArea != nullptr) {
        clip->mCurrentFrame = frame;
        GetTimelineNotes().mFullRedraw = 1;
        clip->mCurrentFrame = current;
    }
}

void cPanelClip::Scroll(double dx, double dy) {
    cTimelineViewState* view = CurrentView();
    if (view == nullptr)
        return;
    // Fractions of a pixel are dropped toward 0 and not carried over: 0.9 moves nothing, -1.7
    // moves by -1.
    view->mHorizontalScroll += int32_t(std::trunc(dx));
    view->mVerticalScroll += int32_t(std::trunc(dy));
    cTimelineLayers& layers = GetTimelineLayers();
    layers.UpdateHorizontalScroll(true);
    layers.UpdateVerticalScroll();
    // Read from the view after the layers' update, so a scroll position changed there would reach
    // both strips too.
    GetTimelineNotes().SetScroll(view->mHorizontalScroll);
    GetTimelineAudio().SetHorizontalScroll(view->mHorizontalScroll);
    SyncToCurrentFrame();
    layers.RequestLayout();
    layers.Refresh(true);
}

void cPanelClip::Zoom(double frame, double amount) {
    cTimelineViewState* view = CurrentView();
    if (view == nullptr)
        return;
    nClipPanel::ZoomView(*view, frame, amount);
    cTimelineLayers& layers = GetTimelineLayers();
    layers.UpdateHorizontalScroll(true);
    GetTimelineNotes().SetView(GetCurrentProject(), view->mHorizontalScroll, view->PixelsPerFrame());
    // This passes just the scroll to the sound strip; its new frame width comes from
    // SyncToCurrentFrame below.
    GetTimelineAudio().SetHorizontalScroll(view->mHorizontalScroll);
    SyncToCurrentFrame();
    layers.RequestLayout();
    layers.Refresh(true);
}

void cPanelClip::Refresh() {
    // Cleared first, so a mark set while the refresh runs survives for the next RefreshIfDirty. A
    // hidden panel loses its mark here as well.
    mDirty = false;
    if (!IsShown())
        return;
    cTimelineLayers& layers = GetTimelineLayers();
    layers.RequestLayout();
    layers.Refresh(true);
    SyncToCurrentFrame();
    layers.DrawRowBars();
    // The rows' windows were drawn over the current-frame lines: the lines are placed again in front of them (the
    // current row they ask for again was just drawn).
    RemoveLines();
    SyncToCurrentFrame();
    layers.TakeRedrawRequests();
}

void cPanelClip::RefreshIfDirty() {
    if (mDirty)
        Refresh();
}

// Returns 1 whether or not it did something. The strips get the clip passed in, but
// SyncToCurrentFrame uses GetCurrentProject, so the lines match the clip when it is the current
// project.
int32_t cPanelClip::ClipChanged(cMultiProject* clip) {
    if (IsShown() && clip != nullptr) {
        GetTimelineLayers().ShowClip(clip);
        SetSelectionKind(0);
        RedrawLayerPanels(true);
        const cTimelineViewState* view = GetTimelineViewState(clip);
        GetTimelineNotes().SetView(clip, HorizontalScroll(view), PixelsPerFrame(view));
        GetTimelineAudio().SetView(clip, HorizontalScroll(view), PixelsPerFrame(view));
        SyncToCurrentFrame();
    }
    return 1;
}

void cPanelClip::RefreshNotes() {
    GetTimelineNotes().SetClip(GetCurrentProject());
}

void cPanelClip::RefreshAudio() {
    GetTimelineAudio().RefreshRows();
}

int64_t cPanelClip::OnEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case nClipPanel::kEventRefresh:
        if (window != nullptr)
            mWindow = window;
        Rebuild();
        return 1;
    case nClipPanel::kEventClose:
        Forget();
        return 1;
    case nClipPanel::kEventGadgetPressed: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event == nullptr ||
            (event->gadget != nClipPanel::kNotesSplitterId && event->gadget != nClipPanel::kAudioSplitterId))
            return 1;
        const cAIButton* gadget = cAIRequester::FindGadget(mWindow, event->gadget);
        // The gadget's top is added to give a y within the window. The splitter moves during the
        // drag, so a y within the gadget could not be compared between events.
        mPressY = event->y + (gadget != nullptr ? gadget->mY1 : 0);
        if (event->doubleClick) {
            const bool notes = event->gadget == nClipPanel::kNotesSplitterId;
            if (notes)
                nClipPanel::gHost.toggleNotes != nullptr ? nClipPanel::gHost.toggleNotes()
                                                         : (IsNotesOpen() ? CloseNotes() : OpenNotes());
            else
                nClipPanel::gHost.toggleAudio != nullptr ? nClipPanel::gHost.toggleAudio()
                                                         : (IsAudioOpen() ? CloseAudio() : OpenAudio());
            return 0;
        }
        return 1;
    }
    case nClipPanel::kEventGadgetHeld: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event == nullptr || mWindow == nullptr ||
            (event->gadget != nClipPanel::kNotesSplitterId && event->gadget != nClipPanel::kAudioSplitterId))
            return 1;
        const cAIButton* gadget = cAIRequester::FindGadget(mWindow, event->gadget);
        const double y = event->y + (gadget != nullptr ? gadget->mY1 : 0);
        // Converts pixels to whole units: where 100 units are 150 pixels, 45 pixels give 30. The
        // floor rounds upward drags away from 0, so -1 pixel gives -1 unit and +1 pixel gives 0.
        const int32_t d = int32_t(std::floor((y - mPressY) / UiScale(100) * 100.0));
        const cTimelineAudioMultiTrack& audio = GetTimelineAudio();
        const int32_t height = WindowHeightUnits();
        const bool notes = event->gadget == nClipPanel::kNotesSplitterId;
        const nClipPanel::cHeights heights =
            notes ? nClipPanel::DragNotesSplitter(mNotesHeight, mAudioHeight, d, height, audio.GetMinimumHeight(),
                                                  audio.GetMaximumHeight())
                  : nClipPanel::DragAudioSplitter(mNotesHeight, mAudioHeight, d, height, audio.GetMinimumHeight(),
                                                  audio.GetMaximumHeight());
        // mPressY is left alone here, so movements too small for a whole unit add up until they
        // count.
        if (heights.notes == mNotesHeight && heights.audio == mAudioHeight)
            return 1;
        // The press position follows the splitter, so that the next step measures from where it now is.
        mPressY += UiScale(heights.notes + heights.audio - mNotesHeight - mAudioHeight);
        mNotesHeight = heights.notes;
        mAudioHeight = heights.audio;
        GetTimelineAudio().Detach();
        GetTimelineLayers().Detach();
        RemoveLines();
        // Everything below 1000 goes except the held splitter, which must survive for the drag to
        // continue.
        mWindow->RemoveGadgetRange(0, event->gadget - 1);
        mWindow->RemoveGadgetRange(event->gadget + 1, 999);
        // Layout does not touch a gadget that exists, so the held splitter is moved by hand. With
        // notes of 100 and sound of 80 the lower one goes to 185 units below the inner top.
        const cIntRect inner = mWindow->GetInnerRect();
        mWindow->MoveGadget(
            event->gadget, UiScale(inner.x),
            UiScale(inner.y + (notes ? mNotesHeight : mNotesHeight + mAudioHeight + nClipPanel::kSplitterHeight)),
            false);
        Layout(false);
        // Both strips sit in new areas after Layout and are marked for a full drawing before the
        // refresh.
        GetTimelineAudio().mDirty = 1;
        GetTimelineNotes().mFullRedraw = 1;
        Refresh();
        return 1;
    }
    default:
        return 1;
    }
}
