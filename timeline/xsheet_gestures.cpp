// The x-sheet grid's events: scrolling, the header switches, the ruler and sound-column scrubs and annotations, and
// the gestures on the columns (drag-out, cell drag and drop, image selection, time slide, cell editor).
#include "timeline/xsheet_gestures.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_list.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/view/position_info.h"
#include "foundation/hash_table.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/value_requester.h"
#include "sound/track_mixer.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_view_drags.h"
#include "timeline/xsheet_cell_edits.h"
#include "timeline/xsheet_grid.h"
#include "timeline/xsheet_model.h"
#include "timeline/xsheet_panel.h"

namespace {

constexpr uint32_t kXeEventPress = 200;
constexpr uint32_t kXeEventRelease = 201;
constexpr uint32_t kXeEventHeld = 209;
constexpr uint32_t kXeEventScrolling = 213;
constexpr uint32_t kXeEventScrolled = 214;
constexpr uint32_t kXeEventWheel = 260;
constexpr uint32_t kXeEventCursor = 127;
constexpr int64_t kXeUsed = 42;
// Modifier bits that can be combined: Shift with Ctrl is 3. Masking with 3 therefore drops Alt,
// and masking with 7 keeps all three.
constexpr int32_t kXeShift = 1;
constexpr int32_t kXeCtrl = 2;
constexpr int32_t kXeAlt = 4;
constexpr int32_t kXeScrollStep = 30;
constexpr int32_t kXeCursorDragOut = 9;
constexpr int32_t kXeCursorAccepted = 3;
constexpr int32_t kXeCursorRefused = 12;
constexpr uint32_t kXeAnnotationPrompt = 29743;
// In order of the repeat count: the entry at index 0 stands for one copy and the one at index 4
// for five. GridDrop turns the chosen index into the count by adding 1.
constexpr uint32_t kXeRepeatTexts[] = {29735, 29736, 29737, 29738, 29739};
constexpr uint32_t kXeDragOutText = 25092;
constexpr uint32_t kXeNoNameText = 25090;

// The program-wide press state of the grid (one grid at a time).
struct cXePressState {
    cXSheetGadget3* gadget = nullptr;
    cLayer* layer = nullptr;
    int32_t column = -1;
    int32_t mode = 0; // 0 none, 1 drag-out armed, 2 cell pressed
    // The layer's cells as they were at the press. Each step of a drag-out starts again from this
    // copy, and the undo record takes it as the state before.
    cWStringList cells;
    // Frame of the drawing whose run of holds is being dragged; the run can't shrink past it.
    int32_t keyFrame = 0;
    // Last frame above the grabbed boundary at the press. The drag's length change is measured
    // from here.
    int32_t endFrame = 0;
    int32_t count = 0;
    int32_t cursorSlot = 0;
    // Makes the pop in XeEndPress happen once for each push, because that function also runs for
    // presses that pushed no cursor.
    bool cursorPushed = false;
};

cXePressState gXePress;
// While a gesture runs, this points at one of the static mode objects below. They are reused and
// not allocated, so ending a gesture means clearing the pointer, not deleting the object.
cX3DragLayerFunction* gXeGridMode = nullptr;
cX3DragLayerFunction* gXeAreaMode = nullptr;
cXDragLayerFunction gXeRulerScrub;
cXDragLayerFunction gXeSoundScrub;
cXDragnDrop gXeDragnDrop;
cXSelectImageLayer gXeSelect;
cXSlideLayerInTime gXeSlide;

void XeShowInfo(const cWString& text) {
    if (const auto show = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText; show != nullptr) {
        show(text, cWString(), false);
    }
}

void XeRefreshRemote() {
    cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr) {
        nPlayback::RemoteControlHooks().RefreshRemoteUIs(clip->GetRemoteControl());
    }
}

void XeShowLayerRange(const cLayer* layer) {
    if (layer != nullptr) {
        ShowLayerInfo(layer);
    }
}

void XeScrubMove(cXDragLayerFunction* mode, int32_t, int32_t y, int32_t, int32_t, cPenEvent*) {
    if (mode->mGadget != nullptr) {
        mode->mGadget->ScrubToY(y);
    }
}

void XeScrubRelease(cXDragLayerFunction*, int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}

// Scrolls the grid 10 pixels when y (grid pixels) lies within 5 units of its top or bottom edge; true when it did.
bool XeAutoScroll(cXSheetGadget3& gadget, int32_t y) {
    // Shared by drag-out, image selection and drag-over. The result tells the caller whether the
    // columns have to be redrawn at a new position.
    cXSheetViewState* view = gadget.GetView();
    if (view == nullptr) {
        return false;
    }
    const int32_t margin = UiScale(5);
    const int32_t low = gadget.GetRowHeight() * gadget.GetEarliestFrame();
    // Taking the larger value keeps the range valid when the sheet is shorter than the grid. With
    // 400 pixels of content in a 600 pixel grid and low at 0, high becomes 0 instead of -200.
    const int32_t high = std::max(gadget.GetContentHeight() - gadget.GetGridHeight(), low);
    int32_t scroll = view->mSheetScrollY;
    if (y < margin) {
        scroll = std::max(scroll - 10, low);
    } else if (y > gadget.GetGridHeight() - margin) {
        scroll = std::min(scroll + 10, high);
    }
    // Already at the limit: nothing moved, so callers skip their redraw.
    if (scroll == view->mSheetScrollY) {
        return false;
    }
    gadget.ScrollVerticalTo(scroll);
    return true;
}

// The grid-window y of a point given on a column's image.
int32_t XeGridY(int32_t y) {
    return y;
}

// The layer's cells in expanded form from first..last (frames), the layer left compacted as it was.
cWStringList XeExpandedCells(cLayer* layer, int32_t first, int32_t last) {
    cWStringList out;
    if (layer == nullptr) {
        return out;
    }
    // The expansion changes the layer itself, so the compacting call after the loop must be
    // reached on each path from here.
    layer->ExpandXSheetCells();
    for (int32_t f = first; f <= last; ++f) {
        // Frames outside the layer give empty cells, which keeps one entry for each frame asked
        // for. For a layer on frames 5 to 7, asking for 4 to 6 returns an empty cell and then the
        // first two cells.
        const int32_t i = f - layer->mFirstFrame;
        out.Append(i >= 0 && i < layer->mCells.Count() ? layer->mCells[i] : cWString());
    }
    layer->NormalizeXSheetCells();
    return out;
}

// Ends the cursor, the mode and the gadget's flags but leaves the pressed layer, column and gadget
// in place, since the release code reads them afterwards. The cells are cleared, so a caller that
// needs them copies them first.
void XeEndPress() {
    if (gXePress.cursorPushed) {
        PopCursor(gXePress.cursorSlot);
        gXePress.cursorPushed = false;
    }
    gXePress.mode = 0;
    gXePress.cells.Clear();
    if (gXePress.gadget != nullptr) {
        gXePress.gadget->mDragOutGadget = 0;
        gXePress.gadget->mPressActive = 0;
    }
}

// ---- Drag-out -------------------------------------------------------------------------------------------------------

void XeDragOutInfo(const cLayer* layer, int32_t r) {
    // Frame numbers are shown with the clip's start frame added. For a layer on frames 4 to 15
    // that was stretched by 3, with start 1, the text shows 5 and 19 and then (12 + 3).
    const cMultiProject* clip = layer->mClip;
    const int32_t start = clip != nullptr ? clip->GetStartFrame() : 0;
    cWString text = GetLocalizedText(kXeDragOutText);
    text += u" : ";
    text += layer->mName.IsEmpty() ? GetLocalizedText(kXeNoNameText) : layer->mName;
    text += u" [ ";
    text += cWString::Format(u"%d", layer->mFirstFrame + start);
    text += u" , ";
    text += cWString::Format(u"%d", layer->mLastFrame + start);
    text += u"  (";
    if (r > 0) {
        text += cWString::Format(u"%d + %d", gXePress.count, r);
    } else if (r < 0) {
        text += cWString::Format(u"%d - %d", gXePress.count, -r);
    } else {
        text += cWString::Format(u"%d", gXePress.count);
    }
    text += u")";
    text += u" ]";
    XeShowInfo(text);
}

// Previews a drag-out by rewriting the layer's cells on the spot. No undo record is made here; the
// release hands the press's copy and the final cells over together.
void XeDragOutMove(cXSheetGadget3& gadget, int32_t y) {
    cLayer* layer = gXePress.layer;
    if (layer == nullptr) {
        return;
    }
    if (XeAutoScroll(gadget, y)) {
        gadget.RedrawColumns(false);
    }
    const int32_t u = std::max(UiScale(1), 1);
    // Half a row is added so that the nearest boundary is found, not the row under the pointer. q
    // is the frame that begins just below that boundary.
    const int32_t q = gadget.YToFrame(y + gadget.GetRowHeight() / 2);
    // Acts when the pointer is within about one unit of a boundary line. Between lines the last
    // preview stays as it is.
    if (std::abs(y - gadget.FrameToY(q)) > u) {
        return;
    }
    // The new end stops at the drawing's own frame, so the drawing keeps at least one cell however
    // far up the pointer goes.
    const int32_t newEnd = std::max(q - 1, gXePress.keyFrame);
    const int32_t r = newEnd - gXePress.endFrame;
    // Starts from the press's cells because r is the whole change since the press. Working on the
    // layer's present cells would add the change again at each step.
    cWStringList cells = gXePress.cells;
    const int32_t after = newEnd + 1 - layer->mFirstFrame;
    if (r < 0) {
        // Take cells 1,-,-,-,2 from frame 0, grabbed above the 2, so the old end is 3. Dragging to
        // the boundary at frame 2 gives newEnd 1, r = -2 and after = 2; two cells go and 1,-,2 is
        // left. The limit guards against removing past the end of the list.
        const int32_t n = std::min(-r, std::max(cells.Count() - after, 0));
        if (n > 0) {
            cells.RemoveRange(after, n);
        }
    } else if (r > 0) {
        // The new holds go in right behind the old end, so later drawings move down. With the same
        // cells, dragging to the boundary at frame 6 inserts two holds at index 4.
        const int32_t at = std::clamp(gXePress.endFrame + 1 - layer->mFirstFrame, 0, cells.Count());
        cells.InsertAt(at, cWString(u"-"), r);
    }
    layer->mCells = cells;
    // The first frame stays put; the last one has to be set again whenever the number of cells
    // changes.
    layer->mLastFrame = layer->mFirstFrame + cells.Count() - 1;
    XeDragOutInfo(layer, r);
    gadget.DrawColumn(gXePress.column, layer, 0);
}

void XeDragOutRelease(cXSheetGadget3& gadget) {
    cLayer* layer = gXePress.layer;
    const int32_t column = gXePress.column;
    // Both lists are copied before XeEndPress, which empties the press's cells.
    const cWStringList before = gXePress.cells;
    const cWStringList after = layer != nullptr ? layer->mCells : cWStringList();
    XeEndPress();
    if (layer != nullptr) {
        // The record puts the press's cells back on undo and the cells of now on redo.
        DragoutXSheetCells(column, before, after);
        ShowLayerInfo(layer);
    }
    SetSelectionKind(kSelectionNone);
    gadget.Refresh(false);
}

} // namespace

// ---- Drag modes -----------------------------------------------------------------------------------------------------

void cX3DragLayerFunction::Move(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cX3DragLayerFunction::Release(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}

// Forwards to plain functions, which lets one class serve both scrubs. A mode with no function set
// ignores the event.
void cXDragLayerFunction::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) {
    if (mMove != nullptr) {
        mMove(this, x, y, button, modifiers, pen);
    }
}

void cXDragLayerFunction::Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) {
    if (mRelease != nullptr) {
        mRelease(this, x, y, button, modifiers, pen);
    }
}

void cXDragnDrop::Move(int32_t x, int32_t y, int32_t, int32_t, cPenEvent*) {
    // Keeps the greatest distance reached in either direction, so a drag that comes back to its
    // starting point is still a drag and not a click.
    mDistance = std::max({mDistance, std::abs(x - mPressX), std::abs(y - mPressY)});
    if (std::abs(y - mPressY) < 3 || mGadget == nullptr || mGadget->GetGridWindow() == nullptr) {
        return;
    }
    int32_t sx = 0;
    int32_t sy = 0;
    // The point comes relative to the column's gadget. Screen coordinates are needed because the
    // pointer may be over another window by now.
    mGadget->GetGridWindow()->GadgetToScreen(cXSheetGadget3::kColumnBaseId + mColumn, x, y, &sx, &sy);
    cAIRequester* target = nullptr;
    int32_t gadgetId = 0;
    int32_t shape = kXeCursorRefused;
    if (FindGadgetAtScreen(sx, sy, &target, &gadgetId) && target != nullptr) {
        cXSheetDragOver over;
        over.screenX = sx;
        over.screenY = sy;
        // The target answers by setting accept in this local record, which is read as soon as the
        // call returns. Without a target, or without an answer, the refused shape stands.
        target->SendEvent(nXSheetGrid::kEventDragOver, &over);
        shape = over.accept != 0 ? kXeCursorAccepted : kXeCursorRefused;
    }
    int32_t slot = 0;
    // The previous shape is popped before the new one is pushed, so the gesture holds a single
    // cursor entry. Its slot is stored for the next move or the release to pop.
    PopCursor(mCursorSlot);
    PushCursor(slot, shape);
    mCursorSlot = slot;
}

void cXDragnDrop::Release(int32_t x, int32_t y, int32_t, int32_t modifiers, cPenEvent* pen) {
    // Popped ahead of the early returns below, so that each way out of the release gives the
    // cursor back.
    PopCursor(mCursorSlot);
    mCursorSlot = 0;
    if (mDistance < 3 || mGadget == nullptr || mGadget->GetGridWindow() == nullptr) {
        return;
    }
    int32_t sx = 0;
    int32_t sy = 0;
    mGadget->GetGridWindow()->GadgetToScreen(cXSheetGadget3::kColumnBaseId + mColumn, x, y, &sx, &sy);
    cAIRequester* target = nullptr;
    int32_t gadgetId = 0;
    if (!FindGadgetAtScreen(sx, sy, &target, &gadgetId) || target == nullptr) {
        return;
    }
    cXSheetDragOver over;
    over.screenX = sx;
    over.screenY = sy;
    // The target is asked again at the release point, which may differ from the last move. Its
    // handler can run any code, hence the check that the window still exists before the drop is
    // sent.
    target->SendEvent(nXSheetGrid::kEventDragOver, &over);
    if (over.accept == 0 || !IsRequesterValid(target)) {
        return;
    }
    cXSheetDropEvent drop;
    drop.pen = pen;
    drop.screenX = sx;
    drop.screenY = sy;
    drop.modifiers = modifiers;
    drop.sourceLayer = mLayer;
    // Moving is decided by Ctrl at the press, whereas drop.modifiers carries the keys held at the
    // release. Holding Ctrl throughout therefore both moves the cells and brings up the repeat
    // menu in GridDrop.
    drop.move = mModifiers == kXeCtrl && mLayer != nullptr ? 1 : 0;
    int32_t first = mFrame;
    int32_t last = mFrame;
    // With an active image selection the whole range travels, in whichever direction it was made;
    // otherwise just the pressed frame does.
    if (IsImageSelectionActive()) {
        first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        last = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    }
    drop.sourceFirst = first;
    drop.sourceLast = last;
    // The cells are copied before the drop is sent, so dropping onto the same layer doesn't change
    // what is being dropped.
    drop.cells = XeExpandedCells(mLayer, first, last);
    target->SendEvent(nXSheetGrid::kEventDrop, &drop);
    XeRefreshRemote();
}

bool cXSelectImageLayer::SelectTo(int32_t y, int32_t* end) {
    // Coming back to within 3 pixels of the press cancels the selection. The false result tells
    // Move and Release to stop there.
    if (std::abs(y - mPressY) < 3) {
        SetSelectionKind(kSelectionNone);
        mGadget->DrawColumn(mColumn, mLayer, 0);
        XeShowLayerRange(mLayer);
        return false;
    }
    *end = std::clamp(mGadget->YToFrame(y), mLayer->mFirstFrame, mLayer->mLastFrame);
    // The start is set once, when the pointer first gets far enough away; after that just the end
    // follows. A press on frame 8 of a layer on 5 to 12, dragged to row 20, selects 8 to 12.
    if (!IsImageSelectionActive()) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(mFrame);
    }
    SetImageSelectionEnd(*end);
    return true;
}

void cXSelectImageLayer::Move(int32_t, int32_t y, int32_t, int32_t, cPenEvent*) {
    if (mGadget == nullptr || mLayer == nullptr) {
        return;
    }
    // Sideways movement doesn't count, since a selection runs along frames.
    mDistance = std::max(mDistance, std::abs(y - mPressY));
    int32_t end = 0;
    if (!SelectTo(y, &end)) {
        return;
    }
    if (XeAutoScroll(*mGadget, y)) {
        mGadget->RedrawColumns(false);
    }
    const int32_t start = mLayer->mClip != nullptr ? mLayer->mClip->GetStartFrame() : 0;
    ShowLayerRangeInfo(mLayer, std::min(mFrame, end) + start, std::max(mFrame, end) + start);
    mGadget->DrawColumn(mColumn, mLayer, 0);
}

void cXSelectImageLayer::Release(int32_t, int32_t y, int32_t, int32_t, cPenEvent*) {
    if (mGadget == nullptr || mLayer == nullptr) {
        return;
    }
    // A click: no selection, and the clip goes to the pressed frame. A drag that went out and came
    // back keeps its larger distance, so it ends in SelectTo below without this jump.
    if (mDistance < 3) {
        SetSelectionKind(kSelectionNone);
        GoToFrame(mLayer, mFrame);
        mGadget->Refresh(false);
        return;
    }
    int32_t end = 0;
    if (!SelectTo(y, &end)) {
        return;
    }
    cMultiProject* clip = mLayer->mClip;
    if (clip != nullptr && (clip->mCurrentFrame != end || clip->mCurrentLayer != mLayer)) {
        GoToFrame(mLayer, end, kSelectRange, false);
        // Going to the frame may end the image selection, so it is put back from the pressed frame
        // and the end found above.
        if (!IsImageSelectionActive()) {
            SetSelectionKind(kSelectionImages);
            SetImageSelectionStart(mFrame);
            SetImageSelectionEnd(end);
        }
        mGadget->Refresh(false);
    } else {
        mGadget->DrawColumn(mColumn, mLayer, 0);
    }
    XeShowLayerRange(mLayer);
    XeRefreshRemote();
}

namespace {

// The layers a time slide moves: the selected layers when the layer is one of an active layer selection, else the
// layer alone.
std::vector<cLayer*> XeSlideGroup(cLayer* layer) {
    std::vector<cLayer*> group;
    cMultiProject* clip = layer != nullptr ? layer->mClip : nullptr;
    if (clip == nullptr) {
        return group;
    }
    // Pressing a layer outside the selection slides that layer alone, even while other layers are
    // selected. Release uses the same test for its withSelection argument, so preview and result
    // cover the same layers.
    if (IsLayerSelectionActive() && layer->mSelected != 0) {
        for (cLayer* each = clip->FirstLayer(); each != nullptr; each = GetNextLayer(clip, each)) {
            if (each->mSelected != 0) {
                group.push_back(each);
            }
        }
    } else {
        group.push_back(layer);
    }
    return group;
}

} // namespace

// Draws the slide as an offset and leaves the layers where they are; Release does the real move.
// Keys of the active animation panel are shifted for the drawing and shifted back before this
// returns.
void cXSlideLayerInTime::Move(int32_t, int32_t y, int32_t, int32_t modifiers, cPenEvent*) {
    if (mGadget == nullptr || mLayer == nullptr) {
        return;
    }
    // Both ends go through YToFrame, so the shift is a whole number of frames.
    int32_t d = mGadget->YToFrame(y) - mGadget->YToFrame(mPressY);
    const std::vector<cLayer*> group = XeSlideGroup(mLayer);
    // Unless Shift is held, the slide stops when the earliest layer reaches frame 0: starts of 4
    // and 9 with d = -6 give e = 4 and d = -4. The gesture begins with Shift and Ctrl down, so
    // this limit sets in once Shift is let go.
    if ((modifiers & kXeShift) == 0 && !group.empty()) {
        int32_t e = 0;
        bool any = false;
        for (const cLayer* each : group) {
            // In a group, locked layers don't limit the slide. A layer sliding alone counts even
            // when locked, otherwise there would be no limit to take.
            if (group.size() > 1 && (each->mFlags & cLayer::kFlagLocked) != 0) {
                continue;
            }
            e = any ? std::min(e, each->mFirstFrame) : each->mFirstFrame;
            any = true;
        }
        // When the earliest layer already starts before frame 0 there is no limit, since -e would
        // then be positive and push the layers down.
        if (any && e >= 0 && d < -e) {
            d = -e;
        }
    }
    ++mMoveCount;
    mDelta = d;
    // The active animation panel's keys follow a slide of the current layer or of a selection, for the preview.
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    const bool selection = IsLayerSelectionActive() && mLayer->mSelected != 0;
    const bool current = mLayer->mClip != nullptr && mLayer->mClip->mCurrentLayer == mLayer;
    if (panel != nullptr && (modifiers & kXeCtrl) == 0 && (selection || current) &&
        (mPanelBegun == 0 || panel == mPanel)) {
        // The panel's update is opened once for the gesture and remembered. If another panel
        // becomes active meanwhile, the condition above keeps its keys untouched.
        if (mPanelBegun == 0) {
            panel->BeginUpdate();
            mPanelBegun = 1;
            mPanel = panel;
        }
        panel->ShiftKeys(0, d);
    } else {
        // Null tells the end of this function that no keys were shifted, so there are none to
        // shift back.
        panel = nullptr;
    }
    cAIRequester* grid = mGadget->GetGridWindow();
    if (grid != nullptr) {
        cAIRequester::BeginUpdate(grid);
    }
    const int32_t count = mGadget->GetLayerCount();
    for (int32_t c = 0; c < count; ++c) {
        cLayer* layer = mGadget->GetLayer(c);
        if (std::find(group.begin(), group.end(), layer) != group.end() && mGadget->ColumnImage(c) != nullptr) {
            // The shift d goes in as a drawing offset; the layer's own frames stay unchanged.
            mGadget->DrawColumn(c, layer, d);
        }
    }
    if (grid != nullptr) {
        cAIRequester::EndUpdate(grid);
    }
    if (panel != nullptr) {
        // Takes the preview shift back, so the next move starts from the true keys. Without it the
        // shifts of successive moves would add up.
        panel->ShiftKeys(0, -d);
        panel->RevertUpdate();
    }
}

void cXSlideLayerInTime::Release(int32_t, int32_t, int32_t, int32_t modifiers, cPenEvent*) {
    PopCursor(mCursorSlot);
    mCursorSlot = 0;
    // The panel's keys move with the layers (unless Ctrl is held at the release) and its change closes; a panel no
    // longer active is left alone.
    nAnimPanels::cAnimPanel* panel =
        mPanelBegun != 0 && nAnimPanels::GetActiveAnimPanel() == mPanel ? mPanel : nullptr;
    if (panel != nullptr && (modifiers & kXeCtrl) == 0 && mDelta != 0) {
        panel->ShiftKeys(0, mDelta);
    }
    // The update opened in Move is closed even when no keys were shifted, for example with Ctrl
    // held or after returning to the start.
    if (panel != nullptr) {
        panel->EndUpdate();
    }
    mPanelBegun = 0;
    mPanel = nullptr;
    // Checked after the panel has been dealt with: ForgetGadget may have cleared the gadget during
    // the slide, and the panel's update must still be closed.
    if (mGadget == nullptr || mLayer == nullptr) {
        return;
    }
    // No move event came, so this was a click, which drops the selection.
    if (mMoveCount == 0) {
        SetSelectionKind(kSelectionNone);
    }
    if (mDelta != 0) {
        const bool withSelection = IsLayerSelectionActive() && mLayer->mSelected != 0;
        SlideLayersInTime(mDelta, mLayer, withSelection, 0);
    } else if (mLayer->mClip != nullptr) {
        // Nothing was slid, so the panel is just told the current frame again after the previews.
        nMainWindow::Hooks().NotifyActiveAnimPanel(mLayer->mClip->mCurrentFrame);
    }
    mGadget->Refresh(false);
}

// ---- The gadget's events ------------------------------------------------------------------------------------------

void SelectBookmarkRange() {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr) {
        return;
    }
    const int32_t frame = clip->mCurrentFrame;
    // The layer's own ends stand in wherever no bookmark is found on that side.
    int32_t first = layer->mFirstFrame;
    int32_t last = layer->mLastFrame;
    int32_t mark = 0;
    // A bookmark begins a stretch: from the one at or before the frame to the frame before the next one.
    if (clip->GetPreviousMark(frame + 1, mark)) {
        first = std::max(mark, layer->mFirstFrame);
    }
    if (clip->GetNextMark(frame, mark)) {
        // The next bookmark belongs to the next stretch. With marks at 10 and 20 on a layer from 0
        // to 40, frame 10 gives 10 to 19.
        last = std::min(mark - 1, layer->mLastFrame);
    }
    const int32_t low = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
    const int32_t high = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    // When that stretch is already selected, a second call widens the selection to the whole
    // layer, and a third narrows it again.
    if (IsImageSelectionActive() && low == first && high == last) {
        first = layer->mFirstFrame;
        last = layer->mLastFrame;
    }
    SelectImageRange(first, last);
}

void cXSheetGadget3::ScrubToY(int32_t y) {
    cMultiProject* clip = GetClip();
    if (clip == nullptr) {
        return;
    }
    // The transport goes there for good at each step (the scrub has nothing to finish at its release): the current
    // frame, the playback position and the transport panels follow.
    const int32_t frame = YToFrame(y);
    const bool fields = clip->mFieldDisplayMode != 0 && clip->IsInterlaced();
    // Staying on the same row causes no new seek, except in the field display modes other than 1,
    // where the position is set even if the frame is the same.
    if (frame != clip->mCurrentFrame || (fields && clip->mFieldDisplayMode != 1)) {
        cTimelineTransport& transport = GetTimelineTransport();
        const int32_t playFrame = transport.ToPlayFrame(frame);
        // With fields there are two play positions to a frame. The doubling is done in 64 bits and
        // then limited, since a play frame above about 1.07 billion would overflow 32 bits.
        transport.Seek(fields ? int32_t(std::clamp<int64_t>(int64_t(playFrame) * 2, INT32_MIN, INT32_MAX))
                              : playFrame);
    }
    Refresh(false);
}

void cXSheetGadget3::StartScrub(int32_t y) {
    // Players are stopped before the first seek, so playback doesn't carry the position away from
    // the pointer.
    GetTimelineTransport().StopPlayers();
    ScrubToY(y);
}

void cXSheetGadget3::ScrollBy(int32_t dx, int32_t dy) {
    const cXSheetViewState* view = GetView();
    if (view == nullptr) {
        return;
    }
    if (dy != 0) {
        ScrollVerticalTo(view->mSheetScrollY + dy);
    }
    if (dx != 0) {
        ScrollHorizontalTo(view->mSheetScrollX + dx);
    }
}

// Handles the scroll buttons, ruler, sound column, scrollers and wheel. A press may install a
// scrub in the area mode; held events then go to it until the release takes it out. A result of 0
// means the event was not handled here.
int64_t cXSheetGadget3::HandleAreaEvent(uint32_t code, void* data) {
    cXSheetViewState* view = GetView();
    cMultiProject* clip = GetClip();
    if (view == nullptr || clip == nullptr) {
        return 0;
    }
    const int32_t h = GetRowHeight();
    switch (code) {
    case kXeEventPress: {
        auto* event = static_cast<cAIPointerEvent*>(data);
        if (event == nullptr) {
            return 0;
        }
        const int32_t x = int32_t(event->x);
        const int32_t y = int32_t(event->y);
        switch (event->gadget) {
        case kScrollDownId:
            ScrollVerticalTo(std::min(view->mSheetScrollY + kXeScrollStep,
                                      std::max(GetContentHeight() - GetGridHeight(), 0)));
            return 1;
        case kScrollUpId:
            // The upper end is the row of the earliest frame, which need not be row 0.
            ScrollVerticalTo(std::max(view->mSheetScrollY - kXeScrollStep, h * GetEarliestFrame()));
            return 1;
        case kScrollLeftId:
            ScrollHorizontalTo(std::max(view->mSheetScrollX - kXeScrollStep, 0));
            return 1;
        case kScrollRightId:
            ScrollHorizontalTo(std::min(view->mSheetScrollX + kXeScrollStep,
                                        std::max(GetContentWidth() - GetGridWidth() - 1, 0)));
            return 1;
        case kRulerId:
            // A press with Alt counts as handled but starts no scrub.
            if ((event->modifiers & kXeAlt) != 0) {
                return 1;
            }
            if (event->buttons == 2) {
                ShowFrameMenu(YToFrame(y));
                return 1;
            }
            if (event->doubleClick) {
                SelectBookmarkRange();
                RedrawColumns(false);
                return 1;
            }
            StartScrub(y);
            gXeRulerScrub.mMove = XeScrubMove;
            gXeRulerScrub.mRelease = XeScrubRelease;
            gXeRulerScrub.mGadget = this;
            gXeAreaMode = &gXeRulerScrub;
            return 1;
        case kSoundColumnId:
            return SoundColumnPress(x, y, event->buttons, event->doubleClick);
        default:
            return 0;
        }
    }
    case kXeEventHeld: {
        auto* event = static_cast<cAIPointerEvent*>(data);
        if (event != nullptr && gXeAreaMode != nullptr) {
            // Alt is masked off, so a drag mode sees just Shift and Ctrl.
            gXeAreaMode->Move(int32_t(event->x), int32_t(event->y), event->buttons, event->modifiers & 3,
                              event->pen);
        }
        return 1;
    }
    case kXeEventRelease: {
        auto* event = static_cast<cAIPointerEvent*>(data);
        if (event == nullptr) {
            return 0;
        }
        if (gXeAreaMode != nullptr) {
            cX3DragLayerFunction* mode = gXeAreaMode;
            // Cleared before the release runs, so an event that arrives while it is working finds
            // no mode to act on twice.
            gXeAreaMode = nullptr;
            mode->Release(int32_t(event->x), int32_t(event->y), event->buttons, event->modifiers & 3, event->pen);
        } else if (event->gadget == kSoundColumnId) {
            mSelectedAnnotation = kNoAnnotation;
            DrawSoundColumn();
        }
        return 1;
    }
    case kXeEventScrolling:
    case kXeEventScrolled: {
        auto* event = static_cast<cAIScrollEvent*>(data);
        if (event == nullptr) {
            return 0;
        }
        if (event->gadget == kVerticalScrollerId) {
            // The scroller counts from the earliest frame, the view from frame 0. With 16 pixel
            // rows, earliest frame 3 and scroller value 10, the view's scroll is 58.
            const int32_t scroll = event->valueY + h * GetEarliestFrame();
            if (scroll != view->mSheetScrollY) {
                view->mSheetScrollY = scroll;
                // The flag is true for the event that ends the scrolling and false while the knob
                // is still being dragged.
                RedrawVertical(code == kXeEventScrolled);
            }
        } else if (event->gadget == kHorizontalScrollerId) {
            if (event->valueX != view->mSheetScrollX) {
                view->mSheetScrollX = std::max(event->valueX, 0);
                RedrawHorizontal(code == kXeEventScrolled);
            }
        }
        return 1;
    }
    case kXeEventWheel: {
        auto* event = static_cast<cAIPointerEvent*>(data);
        if (event == nullptr) {
            return 0;
        }
        const int32_t limit = std::max(GetContentHeight() - GetGridHeight(), 0);
        // One wheel step is one row, and positive values scroll up: from 100 with 16 pixel rows a
        // value of 1 goes to 84.
        ScrollVerticalTo(std::clamp(view->mSheetScrollY - event->value * h, 0, limit));
        return kXeUsed;
    }
    default:
        return 0;
    }
}

int64_t cXSheetGadget3::SoundColumnPress(int32_t x, int32_t y, int32_t buttons, bool doubleClick) {
    (void)x;
    // Used without a null check, like the view: HandleAreaEvent has already returned when either
    // is missing.
    cMultiProject* clip = GetClip();
    cXSheetViewState* view = GetView();
    mSelectedAnnotation = kNoAnnotation;
    nSound::cTrackMixer* mixer = clip->mAudioMixer;
    const int32_t h = GetRowHeight();
    const double fps =
        GetClipFrameRate(clip);
    bool hit = false;
    cWString hitText;
    if (mixer != nullptr) {
        double best = 0.0;
        mixer->GetAnnotations().ForEach([&](const auto& entry) {
            // Annotations are keyed by time in seconds. At 24 frames a second, 10 pixel rows and a
            // scroll of 300, the one at 2.0 seconds lies at y = 480 - 300 = 180.
            const double position = fps * entry.Key() * h - view->mSheetScrollY;
            const double distance = std::fabs(position - y);
            if (!hit || distance < best) {
                best = distance;
                hit = true;
                mSelectedAnnotation = entry.Key();
                hitText = entry.Value();
            }
        });
        // The search finds the nearest annotation at any distance; it counts as hit just when it
        // is less than 6 pixels away.
        if (hit && best >= 6.0) {
            hit = false;
            mSelectedAnnotation = kNoAnnotation;
        }
    }
    if (buttons == 2) {
        return 1;
    }
    if (!doubleClick) {
        // A single press on an annotation highlights it and starts no scrub, so the current frame
        // stays where it is.
        if (hit) {
            DrawSoundColumn();
            return 1;
        }
        StartScrub(y);
        gXeSoundScrub.mMove = XeScrubMove;
        gXeSoundScrub.mRelease = XeScrubRelease;
        gXeSoundScrub.mGadget = this;
        gXeAreaMode = &gXeSoundScrub;
        return 1;
    }
    if (mixer == nullptr) {
        return 1;
    }
    // A hit uses the stored key itself, so the table replaces or removes that entry instead of
    // gaining a second one close by. Elsewhere the position is turned back into seconds: scroll
    // 300 plus y 180, over 10 pixels and 24 frames, gives 2.0.
    const double time = hit ? mSelectedAnnotation : (view->mSheetScrollY + y) / double(h) / fps;
    cWString text = hit ? hitText : cWString();
    const cWString prompt = cWString::Format(GetLocalizedText(kXeAnnotationPrompt).Text(), time);
    if (RequestString(prompt, &text) != 0) {
        auto& table = mixer->GetAnnotations();
        // Confirming an empty text deletes the annotation that was hit, and does nothing where
        // there was none.
        if (text.IsEmpty()) {
            if (hit) {
                table.Remove(time);
            }
        } else {
            table.Set(time, text);
        }
    }
    DrawSoundColumn();
    return 1;
}

int64_t cXSheetGadget3::HandleHeaderEvent(uint32_t code, void* data) {
    if (code == kXeEventWheel) {
        return HandleAreaEvent(code, data);
    }
    auto* event = static_cast<cAIPointerEvent*>(data);
    if (event == nullptr || (code != kXeEventPress && code != kXeEventRelease) || event->gadget < kColumnBaseId) {
        return 0;
    }
    // Each header has ten ids, the tens giving the column and the units the part: base + 23 is
    // part 3 of column 2. In the grid itself an id stands for a whole column, without the
    // division.
    const int32_t column = (event->gadget - kColumnBaseId) / 10;
    const int32_t k = (event->gadget - kColumnBaseId) % 10;
    cLayer* layer = GetLayer(column);
    cMultiProject* clip = GetClip();
    if (layer == nullptr || clip == nullptr) {
        return 0;
    }
    if (code == kXeEventPress) {
        // The name acts at the press, the switches at the release. Keeping the current frame means
        // that just the layer changes.
        if (k == kHeaderName) {
            GoToFrame(layer, clip->mCurrentFrame);
            mColumns->Select(column);
            mColumns->CommitSelection();
            RebuildHeaders();
        }
        return 1;
    }
    switch (k) {
    case kHeaderCollapse:
        ToggleLayerExpanded(layer);
        break;
    case kHeaderDisplay:
        ToggleLayerVisibility(layer);
        break;
    case kHeaderLock:
        ToggleLayerLock(layer);
        break;
    case kHeaderLightTable:
        if (event->buttons == 2) {
            nTimelineMenus::Hooks().RunAction("ToggleLTPanel");
        } else {
            ToggleLayerLightTable(layer);
        }
        break;
    // Other parts leave here, ahead of the refreshes that a changed switch needs.
    default:
        return 1;
    }
    RefreshLayerPanel(true);
    Refresh(true);
    return 1;
}

int64_t cXSheetGadget3::HandleGridEvent(uint32_t code, void* data) {
    switch (code) {
    case kXeEventWheel:
        return HandleAreaEvent(code, data);
    case kXeEventCursor: {
        auto* query = static_cast<cAICursorQuery*>(data);
        if (query != nullptr && query->gadget >= kColumnBaseId) {
            query->shape = nXSheetGrid::GridPointerShape(*this, query->gadget, query->x, query->y, query->modifiers);
        }
        return 1;
    }
    case nXSheetGrid::kEventDragOver:
        if (data != nullptr) {
            nXSheetGrid::GridDragOver(*this, *static_cast<cXSheetDragOver*>(data));
        }
        return 1;
    case nXSheetGrid::kEventDrop:
        if (data != nullptr) {
            nXSheetGrid::GridDrop(*this, *static_cast<const cXSheetDropEvent*>(data));
        }
        return 1;
    case kXeEventPress:
    case kXeEventRelease:
    case kXeEventHeld:
        break;
    default:
        // Only the pointer events carry a pointer record (the cell editor's text changes and broadcasts do not).
        return 1;
    }
    auto* event = static_cast<cAIPointerEvent*>(data);
    if (event == nullptr) {
        return 0;
    }
    // Rounded down rather than cut off: -0.5 becomes -1 and stays outside, where a plain cast
    // would give 0.
    const int32_t x = int32_t(std::floor(event->x));
    const int32_t y = int32_t(std::floor(event->y));
    if (event->gadget == kCellEditorId) {
        if (code == kXeEventRelease) {
            // For the editor's release the buttons field carries the code that says how the entry
            // ended, not a mouse button.
            EndCellEditor(event->buttons);
        }
        return 1;
    }
    if (event->gadget < kColumnBaseId) {
        return 0;
    }
    switch (code) {
    case kXeEventPress:
        return nXSheetGrid::GridPress(*this, event->gadget, x, y, event->buttons, event->modifiers,
                                      event->doubleClick, event->pen);
    case kXeEventHeld:
        nXSheetGrid::GridMove(*this, event->gadget, x, y, event->buttons, event->modifiers, event->pen);
        return 1;
    case kXeEventRelease:
        nXSheetGrid::GridRelease(*this, event->gadget, x, y, event->buttons, event->modifiers, event->doubleClick,
                                 event->pen);
        return 1;
    default:
        return 0;
    }
}

void cXSheetGadget3::EndCellEditor(int32_t endCode) {
    cXSheetViewState* view = GetView();
    // Closing the editor or refreshing the grid can bring another end event. The flag turns it
    // away, so one entry isn't stored twice; it stays set until the next editor is open.
    if (mEndingEditor != 0 || mEditorOpen == 0 || view == nullptr || mGridWindow == nullptr) {
        return;
    }
    mEndingEditor = 1;
    // Text and position are taken before the editor closes, and the position again before the
    // view's fields change below.
    const cWString text = cAIRequester::GetGadgetText(mGridWindow, kCellEditorId);
    const int32_t column = view->mEditColumn;
    const int32_t frame = view->mEditFrame;
    CloseCellEditor();
    if (column >= 0 && frame >= 0) {
        // The record is made only when the text differs from the stored cell.
        ChangeXSheetCell(column, frame, text);
    }
    const int32_t h = GetRowHeight();
    const int32_t count = GetLayerCount();
    bool reopen = false;
    if (endCode == kEntryEndEnter) {
        const bool up = (GetHeldModifiers() & kXeShift) != 0;
        // Enter goes one frame down, Shift+Enter one up and not past frame 0. Going down has no
        // limit at the layer's end.
        view->mEditFrame = up ? std::max(frame - 1, 0) : frame + 1;
        const int32_t top = view->mEditFrame * h;
        if (top < view->mSheetScrollY) {
            view->mSheetScrollY = top;
        }
        // Scrolls by whole rows until the edited one fits. With 20 pixel rows, a grid of 110 and
        // the row at 100, one step to 20 is enough.
        while (top + h > view->mSheetScrollY + GetGridHeight()) {
            view->mSheetScrollY += h;
        }
        reopen = true;
    } else if (endCode == kEntryEndTab || endCode == kEntryEndBackTab) {
        const int32_t step = endCode == kEntryEndTab ? 1 : -1;
        int32_t next = column;
        for (int32_t i = 1; i <= count; ++i) {
            // Wraps round in both directions. The second modulo is needed because the remainder of
            // a negative number is negative: from column 0 of 4, Shift+Tab gives -1, then 3. The
            // last step returns to the starting column, so a lone sheet keeps the editor.
            const int32_t c = ((column + step * i) % count + count) % count;
            const cLayer* layer = GetLayer(c);
            if (layer != nullptr && layer->mType == cLayer::kTypeXSheet && GetColumnWidth(c) > 0) {
                next = c;
                break;
            }
        }
        view->mEditColumn = next;
        // GetColumnLeft is relative to the visible part, so the scroll is added to get a position
        // in the whole sheet, which is what the scroll values are compared with.
        const int32_t left = GetColumnLeft(next) + view->mSheetScrollX;
        const int32_t width = GetColumnWidth(next);
        if (left < view->mSheetScrollX) {
            view->mSheetScrollX = left;
        } else if (left + width > view->mSheetScrollX + GetGridWidth()) {
            view->mSheetScrollX = std::max(left + width - GetGridWidth(), 0);
        }
        reopen = true;
    } else {
        view->mEditColumn = -1;
        view->mEditFrame = -1;
    }
    Refresh(true);
    // Opened after the refresh, so the editor is placed with the new scroll position and column
    // layout.
    if (reopen && view->mEditColumn >= 0 && view->mEditFrame >= 0) {
        OpenCellEditor(view->mEditColumn, view->mEditFrame);
    }
    mEndingEditor = 0;
}

// ---- The grid's gestures ------------------------------------------------------------------------------------------

namespace nXSheetGrid {

cX3DragLayerFunction*& GridDragMode() {
    return gXeGridMode;
}

cX3DragLayerFunction*& AreaDragMode() {
    return gXeAreaMode;
}

// Clears the raw pointers that the static press state and modes keep to this gadget. Later move or
// release events then find null and return, so this has to run before the gadget goes away.
void ForgetGadget(const cXSheetGadget3* gadget) {
    if (gXePress.gadget == gadget) {
        gXePress.gadget = nullptr;
        gXePress.layer = nullptr;
        gXePress.mode = 0;
        gXePress.cells.Clear();
        gXeGridMode = nullptr;
    }
    if (gXeRulerScrub.mGadget == gadget || gXeSoundScrub.mGadget == gadget) {
        gXeAreaMode = nullptr;
        gXeRulerScrub.mGadget = nullptr;
        gXeSoundScrub.mGadget = nullptr;
    }
    if (gXeDragnDrop.mGadget == gadget) {
        gXeDragnDrop.mGadget = nullptr;
    }
    if (gXeSelect.mGadget == gadget) {
        gXeSelect.mGadget = nullptr;
    }
    if (gXeSlide.mGadget == gadget) {
        gXeSlide.mGadget = nullptr;
    }
}

cLayer* PressedLayer() {
    return gXePress.layer;
}

int32_t PressMode() {
    return gXePress.mode;
}

// Sorts out a press in a fixed order: double-click, time slide, behaviour zone, frame boundary,
// then the cell itself. An earlier test hides the later ones, so a new gesture must be placed with
// that in mind. Drags leave their mode object in gXeGridMode for GridMove and GridRelease.
int64_t GridPress(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                  bool doubleClick, cPenEvent* pen) {
    (void)pen;
    const int32_t column = gadgetId - cXSheetGadget3::kColumnBaseId;
    cLayer* layer = gadget.GetLayer(column);
    cMultiProject* clip = gadget.GetClip();
    cXSheetViewState* view = gadget.GetView();
    // The state is written before the null checks, so a press on nothing also wipes what the last
    // press left behind.
    gXePress.gadget = &gadget;
    gXePress.layer = layer;
    gXePress.column = column;
    gXePress.mode = 0;
    gXeGridMode = nullptr;
    if (layer == nullptr || clip == nullptr || view == nullptr) {
        return 1;
    }
    gadget.mPressActive = 1;
    const int32_t mods = modifiers & (kXeShift | kXeCtrl);
    const bool xsheet = layer->mType == cLayer::kTypeXSheet;
    const bool locked = (layer->mFlags & cLayer::kFlagLocked) != 0;
    if (doubleClick) {
        if (mods == 0) {
            if (xsheet && !locked) {
                view->mEditFrame = gadget.YToFrame(y);
                view->mEditColumn = column;
                gadget.OpenCellEditor(column, view->mEditFrame);
            } else {
                nToolkit::Hooks().PlayFeedbackSound(0);
            }
        } else if (mods == kXeShift) {
            // Select-all works on the current layer's images, so the layer is made current and the
            // selection kind set before the action runs.
            GoToFrame(layer, 0);
            SetSelectionKind(kSelectionImages);
            nFrameScope::Hooks().RunSelectAllAction();
            gadget.DrawColumn(column, layer, 0);
        }
        return 1;
    }
    // Tested before the hit test and without a look at the layer's type, so the slide starts from
    // any point of any layer's column.
    if (mods == (kXeShift | kXeCtrl)) {
        // Assigning a fresh object clears the move count, shift and panel of the previous slide.
        gXeSlide = cXSlideLayerInTime();
        gXeSlide.mWindow = gadget.GetGridWindow();
        gXeSlide.mGadget = &gadget;
        gXeSlide.mColumn = column;
        gXeSlide.mLayer = layer;
        gXeSlide.mPressX = x;
        gXeSlide.mPressY = y;
        gXeSlide.mModifiers = mods;
        gXeSlide.mFirst = layer->mFirstFrame;
        gXeSlide.mLast = layer->mLastFrame;
        PushCursor(gXeSlide.mCursorSlot, kXeCursorAccepted);
        gXeGridMode = &gXeSlide;
        return 1;
    }
    int32_t frame = 0;
    const uint32_t hit =
        gadget.HitTestColumn(column, layer, x, y, cXSheetGadget3::WantedParts(layer), &frame);
    if (hit == cXSheetGadget3::kHitCell) {
        gXePress.mode = 2;
    }
    if (hit == cXSheetGadget3::kHitBehaviourZone) {
        // The menu takes the release of the press: the release of the click that chooses a row is no click on the
        // grid.
        gadget.mPressActive = 0;
        gXePress.layer = nullptr;
        ShowLayerBehaviourMenu(layer, frame == 0 ? 1 : 2);
        return 1;
    }
    if (hit == cXSheetGadget3::kHitFrameBoundary) {
        if (button == 1 && mods == 0 && xsheet) {
            PushCursor(gXePress.cursorSlot, kXeCursorDragOut);
            gXePress.cursorPushed = true;
            gadget.mDragOutGadget = gadgetId;
            // At the layer's first frame there is nothing above the boundary to stretch. The mode
            // then stays 0, and the release merely pops the cursor.
            if (frame > layer->mFirstFrame) {
                gXePress.mode = 1;
                gXePress.cells = layer->mCells;
                gXePress.endFrame = frame - 1;
                int32_t key = gXePress.endFrame;
                // Walks up over the holds to the drawing they belong to. With first frame 5, cells
                // 3,-,-,4 and the boundary at frame 8, it starts at 7 and ends at 5.
                while (key > layer->mFirstFrame) {
                    const int32_t i = key - layer->mFirstFrame;
                    if (i < layer->mCells.Count() && layer->mCells[i] != cWString(u"-")) {
                        break;
                    }
                    --key;
                }
                gXePress.keyFrame = key;
                gXePress.count = layer->mLastFrame - layer->mFirstFrame + 1;
                SetSelectionKind(kSelectionNone);
            }
        } else if (button == 2 && mods == 0) {
            int32_t cellFrame = 0;
            // A right click close to a boundary is tested again for cells alone, so the image menu
            // opens there as it does in the middle of a cell.
            if (gadget.HitTestColumn(column, layer, x, y, cXSheetGadget3::kHitCell, &cellFrame) ==
                cXSheetGadget3::kHitCell) {
                gadget.mPressActive = 0;
                gXePress.layer = nullptr;
                ShowLayerPopupMenu(layer, kLayerMenuImages, cellFrame);
            }
        }
        return 1;
    }
    if (hit != cXSheetGadget3::kHitCell) {
        return 1;
    }
    if (button == 1 && (mods == 0 || mods == kXeCtrl)) {
        if (!xsheet) {
            return 1;
        }
        // The source list's frame range is dropped, so that it and the grid don't both show a
        // selection to act on.
        view->mRangeSource = -1;
        view->mRangeFirst = -1;
        view->mRangeLast = -1;
        RedrawXSheetSources();
        gXeDragnDrop = cXDragnDrop();
        gXeDragnDrop.mWindow = gadget.GetGridWindow();
        gXeDragnDrop.mGadget = &gadget;
        gXeDragnDrop.mColumn = column;
        gXeDragnDrop.mLayer = layer;
        gXeDragnDrop.mPressX = x;
        gXeDragnDrop.mPressY = y;
        gXeDragnDrop.mModifiers = mods;
        gXeDragnDrop.mFrame = frame;
        // Shape 0 holds a place on the cursor stack, so the first move or the release has an entry
        // to pop.
        PushCursor(gXeDragnDrop.mCursorSlot, 0);
        const int32_t a = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        const int32_t b = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
        // A press inside the current layer's selection leaves it alone, so the whole range can be
        // dragged. Should it turn out to be a click, GridRelease cuts the selection down to this
        // frame.
        if (!(layer == clip->mCurrentLayer && IsImageSelectionActive() && frame >= a && frame <= b)) {
            GoToFrame(layer, frame);
            SetImageSelectionStart(frame);
            SetImageSelectionEnd(frame);
        }
        gXeGridMode = &gXeDragnDrop;
        return 1;
    }
    if ((mods & kXeShift) != 0) {
        GoToFrame(layer, frame);
        // Start and end are set while the kind is none: nothing is selected until the pointer has
        // moved 3 pixels, when SelectTo switches the kind on.
        SetSelectionKind(kSelectionNone);
        SetImageSelectionStart(frame);
        SetImageSelectionEnd(frame);
        GetXSheetSources(*clip).ClearSelection();
        view->mRangeSource = -1;
        view->mRangeFirst = -1;
        view->mRangeLast = -1;
        RedrawXSheetSources();
        gXeSelect = cXSelectImageLayer();
        gXeSelect.mGadget = &gadget;
        gXeSelect.mColumn = column;
        gXeSelect.mLayer = layer;
        gXeSelect.mPressX = x;
        gXeSelect.mPressY = y;
        gXeSelect.mModifiers = mods;
        gXeSelect.mFrame = frame;
        gXeGridMode = &gXeSelect;
        return 1;
    }
    if (button == 2 && mods == 0) {
        gadget.mPressActive = 0;
        gXePress.layer = nullptr;
        ShowLayerPopupMenu(layer, kLayerMenuImages, frame);
    }
    return 1;
}

void GridMove(cXSheetGadget3& gadget, int32_t, int32_t x, int32_t y, int32_t button, int32_t modifiers,
              cPenEvent* pen) {
    // A mode object goes first. The drag-out has none and is recognised by the press mode instead.
    if (gXeGridMode != nullptr) {
        gXeGridMode->Move(x, XeGridY(y), button, modifiers & (kXeShift | kXeCtrl), pen);
        return;
    }
    if (gXePress.mode == 1 && gXePress.gadget == &gadget) {
        XeDragOutMove(gadget, y);
    }
}

void GridRelease(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                 bool doubleClick, cPenEvent* pen) {
    if (gXeGridMode != nullptr) {
        cX3DragLayerFunction* mode = gXeGridMode;
        // The global pointer is cleared and the press ended before the mode's release, which may
        // send a drop or open a menu and so let further events in. The local pointer stays good
        // because the mode objects are static.
        gXeGridMode = nullptr;
        XeEndPress();
        mode->Release(x, y, button, modifiers & (kXeShift | kXeCtrl), pen);
        // The layer is tested after the release, since ForgetGadget clears it when the grid went
        // away in the meantime.
        if (mode == &gXeDragnDrop && gXeDragnDrop.mDistance < 3 && gXePress.layer != nullptr) {
            // A cell drag that never moved is a click on the cell.
            cLayer* layer = gXePress.layer;
            const int32_t frame = gXeDragnDrop.mFrame;
            GoToFrame(layer, frame);
            SetSelectionKind(kSelectionNone);
            SetImageSelectionStart(frame);
            SetImageSelectionEnd(frame);
            gadget.Refresh(false);
        }
        gXePress.layer = nullptr;
        return;
    }
    if (gXePress.mode == 1 && gXePress.gadget == &gadget) {
        XeDragOutRelease(gadget);
        gXePress.layer = nullptr;
        return;
    }
    // The release empties the press state: a later release without a press of its own (one that ends a click on a
    // menu over the grid) goes nowhere.
    cLayer* layer = gXePress.layer;
    // Reached when the press started no drag, as on a cell of a layer that isn't an x-sheet. Just
    // an unmodified single click with a button other than the second goes to the frame.
    const bool plain = button != 2 && (modifiers & 7) == 0 && !doubleClick;
    XeEndPress();
    gXePress.layer = nullptr;
    if (plain && layer != nullptr && gXePress.gadget == &gadget) {
        const int32_t frame = gadget.YToFrame(y);
        GoToFrame(layer, frame);
        SetSelectionKind(kSelectionNone);
        SetImageSelectionStart(frame);
        SetImageSelectionEnd(frame);
        gadget.Refresh(false);
    }
    (void)gadgetId;
    (void)x;
}

int32_t GridPointerShape(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t modifiers) {
    (void)modifiers;
    const int32_t column = gadgetId - cXSheetGadget3::kColumnBaseId;
    const cLayer* layer = gadget.GetLayer(column);
    if (layer == nullptr || layer->mType != cLayer::kTypeXSheet) {
        return 0;
    }
    int32_t frame = 0;
    // The same test that arms the drag-out in GridPress, including the exclusion of the layer's
    // first frame, so the pointer promises a stretch just where one can start.
    if (gadget.HitTestColumn(column, layer, x, y, cXSheetGadget3::kHitFrameBoundary, &frame) ==
            cXSheetGadget3::kHitFrameBoundary &&
        frame > layer->mFirstFrame) {
        return kXeCursorDragOut;
    }
    return 0;
}

namespace {

// A screen point in the grid window's inner area; false without the window.
bool GridPointOf(cXSheetGadget3& gadget, int32_t screenX, int32_t screenY, int32_t* x, int32_t* y) {
    cAIRequester* grid = gadget.GetGridWindow();
    if (grid == nullptr) {
        return false;
    }
    cAIRequester::ScreenToLocalInt(grid, screenX, screenY, x, y);
    *x -= grid->mInnerLeft;
    *y -= grid->mInnerTop;
    return true;
}

} // namespace

void GridDragOver(cXSheetGadget3& gadget, cXSheetDragOver& over) {
    int32_t lx = 0;
    int32_t ly = 0;
    if (!GridPointOf(gadget, over.screenX, over.screenY, &lx, &ly)) {
        return;
    }
    const int32_t column = gadget.ColumnAtX(lx);
    const cLayer* layer = gadget.GetLayer(column);
    // Any height in an x-sheet column accepts the drop; the frame is worked out later in GridDrop.
    if (column >= 0 && layer != nullptr && layer->mType == cLayer::kTypeXSheet) {
        over.accept = 1;
    }
    if (ly >= 0 && ly < gadget.GetGridHeight()) {
        XeAutoScroll(gadget, ly);
    }
}

void GridDrop(cXSheetGadget3& gadget, const cXSheetDropEvent& drop) {
    int32_t lx = 0;
    int32_t ly = 0;
    if (!GridPointOf(gadget, drop.screenX, drop.screenY, &lx, &ly)) {
        return;
    }
    const int32_t column = gadget.ColumnAtX(lx);
    if (column < 0 || column >= gadget.GetLayerCount()) {
        return;
    }
    int32_t repeat = 1;
    if ((drop.modifiers & kXeCtrl) != 0) {
        cWStringList names;
        for (const uint32_t text : kXeRepeatTexts) {
            names.Append(GetLocalizedText(text));
        }
        cPointerArray icons;
        const int32_t chosen = nToolkit::Hooks().ShowPopupMenu(names, icons, -1);
        // Dismissing the menu doesn't cancel the drop: the cells go in once. The bound of 5 has to
        // match the number of entries in kXeRepeatTexts.
        if (chosen >= 0 && chosen < 5) {
            repeat = chosen + 1;
        }
    }
    cXSheetDropRecord record;
    record.column = column;
    record.frame = gadget.YToFrame(ly);
    record.repeat = repeat;
    // Shift at the release overwrites the cells under the drop; without it they are pushed down.
    record.insert = (drop.modifiers & kXeShift) != 0 ? 0 : 1;
    record.move = drop.move;
    record.cells = drop.cells;
    // The source layer is recorded by its id, not by pointer, with -1 for a drop that has no layer
    // behind it.
    record.sourceLayerId = drop.sourceLayer != nullptr ? drop.sourceLayer->mId : -1;
    record.sourceFirst = drop.sourceFirst;
    record.sourceLast = drop.sourceLast;
    // A move also takes cells out of the source layer, so their state before the drop is saved
    // here, ahead of the change. A copy leaves the field empty.
    if (drop.move != 0 && drop.sourceLayer != nullptr) {
        record.sourceBefore = drop.sourceLayer->mCells;
    }
    DropXSheetCells(record);
}

} // namespace nXSheetGrid
