#include "timeline/timeline_drags.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_list.h"
#include "document/layer_merge.h"
#include "document/layer_retime.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/view/position_info.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "shell/desktop_services.h"
#include "timeline/internal/timeline_events.h"
#include "timeline/internal/timeline_layer_rows.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_drags_edits.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_view_state.h"

namespace nG = nTimelineGeometry;
namespace nE = nTimelineDragEdits;

namespace {

// Undo step names.
constexpr uint32_t kStepMoveLayers = 10085037;
constexpr uint32_t kStepPlaceImages = 10085102;
constexpr uint32_t kStepRollExposure = 10085044;
constexpr uint32_t kStepRemoveRepeats = 10085018;
constexpr uint32_t kStepAddRepeats = 10085016;
constexpr uint32_t kStepTrimShorter = 10085088;
constexpr uint32_t kStepTrim = 10085038;

// The drop menu's items.
constexpr uint32_t kTextMoveImages = 11085191;
constexpr uint32_t kTextCopyImages = 11085192;
constexpr uint32_t kTextInsertImages = 11085193;

// The sound setting while a layer slides: 1 the sound under the pointer plays, 2 the end stops the sound.
constexpr int32_t kSlideSoundPlays = 1;
constexpr int32_t kSlideSoundStops = 2;

// Cursor shapes.
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorDrag = 1;
constexpr int32_t kCursorMove = 3;
using nTimelineEvents::kCursorRefused;
constexpr int32_t kCursorInsert = 16;

// Drop feedback of a header: 1 onto, 2 insert above, 4 insert below.
constexpr int32_t kDropOnto = 1;
constexpr int32_t kDropAbove = 2;
constexpr int32_t kDropBelow = 4;
// The pixels at the top and the bottom of a header row where a drop goes between layers.
constexpr int32_t kInsertZone = 6;

tTimelineImageDropMenu gImageDropMenu = nullptr;
tAskTrimOptions gAskTrimOptions = nullptr;

struct cLayerDeleter {
    void operator()(cLayer* layer) const { DeleteLayer(layer); }
};
using tLayerCopy = std::unique_ptr<cLayer, cLayerDeleter>;

cTimelineLayers& DragRows() {
    return GetTimelineLayers();
}

// The current clip when the layer is one of its layers, else null: a drag whose layer left the clip does nothing.
cMultiProject* CurrentClipHolding(const cLayer* layer) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || layer == nullptr) {
        return nullptr;
    }
    for (const cLayer* each = clip->FirstLayer(); each != nullptr; each = GetNextLayer(clip, each)) {
        if (each == layer) {
            return clip;
        }
    }
    return nullptr;
}

bool IsMovable(const cLayer* layer) {
    return (layer->mFlags & (cLayer::kFlagLocked | cLayer::kFlagLockPosition)) == 0;
}

void RedrawAllRows(const cMultiProject* clip) {
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        DragRows().RedrawLayerRow(layer);
    }
}

// After an edit of a layer's frames the current frame may name another image: the current image is taken again before
// the canvas is composed.
void RefreshAll() {
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

// The left limit of the horizontal scroll while dragging: a little before frame 0 when every unlocked layer starts
// at frame 0 or later, else none.
bool AllUnlockedStartAtZero(const cMultiProject* clip) {
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        if (!nTimelineLayerRows::IsLocked(layer) && layer->mFirstFrame < 0) {
            return false;
        }
    }
    return true;
}

int32_t LeftScrollBound(const cMultiProject* clip) {
    return AllUnlockedStartAtZero(clip) ? -UiScale(34) : INT32_MIN;
}

int32_t Scroll() {
    const cTimelineViewState* view = DragRows().GetView();
    return view != nullptr ? view->mHorizontalScroll : 0;
}

// The range information of the layer over clip frames first..last, numbered from the clip's start frame.
void ShowRange(const cMultiProject* clip, const cLayer* layer, int32_t first, int32_t last) {
    const int32_t start = clip->GetStartFrame();
    ShowLayerRangeInfo(layer, first + start, last + start);
}

// The layer's range and, when the exposure handle at frame h lies in the layer, "( a - b )": the frames of the
// exposure before the handle and the frames from the handle to the end of its exposure.
void ShowExposureInfo(const cMultiProject* clip, const cLayer* layer, int32_t h) {
    const int32_t start = clip->GetStartFrame();
    cWString text = ProjectInfoText();
    text += ClipInfoText();
    text += LayerInfoText(layer, layer->mFirstFrame + start, layer->mLastFrame + start);
    if (h > layer->mFirstFrame && h <= layer->mLastFrame) {
        int32_t end = h;
        while (end < layer->mLastFrame && layer->IsExposure(end + 1)) {
            ++end;
        }
        text += cWString::Format(u"( %d - %d )", h - layer->GetInstanceStart(h - 1), end - h + 1);
    }
    if (const auto set = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText; set != nullptr) {
        set(text, cWString(), false);
    }
}

// The pointer kept within one column width either side of the time column: beyond that the autoscroll does the
// rest, and a position from far outside cannot ask for millions of frames at once.
int32_t InReach(int32_t x) {
    const int32_t width = DragRows().GetColumnWidth();
    return width > 0 ? std::clamp(x, -width, 2 * width) : x;
}

int32_t FloorDiv(double value) {
    return int32_t(std::clamp(std::floor(value), double(INT32_MIN / 2), double(INT32_MAX / 2)));
}

int32_t TruncDiv(double value) {
    return int32_t(std::clamp(std::trunc(value), double(INT32_MIN / 2), double(INT32_MAX / 2)));
}

// Draws the rows of the layers while the change is applied to them, then puts the layers back as they were: the
// preview of a move never leaves a change in the clip. The bars keep the preview until the next move or the end of
// the drag redraws them, so the rows are not asked again for the restored layers. Given the clip as `every`, every
// row is drawn (a range preview runs over every bar).
template <typename tChange>
void DrawChanged(const std::vector<cLayer*>& layers, tChange change, const cMultiProject* every = nullptr) {
    std::vector<tLayerCopy> saved;
    for (cLayer* layer : layers) {
        saved.emplace_back(new (std::nothrow) cLayer(*layer));
        if (!saved.back()) {
            return;
        }
    }
    change();
    if (every != nullptr) {
        RedrawAllRows(every);
    }
    for (cLayer* layer : layers) {
        DragRows().RedrawLayerRow(layer);
    }
    DragRows().DrawRowBars();
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i]->Assign(*saved[i]);
    }
}

// The pixel of the time column where frame f starts, kept within the pixels a row can hold.
int32_t FramePixel(int64_t frame, double w, int32_t scroll) {
    const double x = std::trunc(double(frame) * w) - double(scroll);
    return int32_t(std::clamp(x, double(INT32_MIN / 2), double(INT32_MAX / 2)));
}

// The range preview of a slide (mode 7) or a trim (mode 3) over every time bar, drawn with the view's guide lines:
// lines 1 and 2 where the range's first frame starts and where its last frame ends; for a slide the green line 3
// where the dragged layer started before the drag. Whatever guide lines were set come back when it ends.
constexpr uint8_t kRangePreviewTrim = 3;
constexpr uint8_t kRangePreviewSlide = 7;

class cRangePreview {
public:
    cRangePreview(uint8_t mode, int32_t first, int32_t last, int32_t startedAt) : mView(DragRows().GetView()) {
        if (mView == nullptr) {
            return;
        }
        mFlags = mView->mGuideLineFlags;
        std::copy(std::begin(mView->mGuideLines), std::end(mView->mGuideLines), mLines);
        const double w = DragRows().GetFrameWidth();
        const int32_t s = mView->mHorizontalScroll;
        mView->mGuideLineFlags = mode;
        mView->mGuideLines[0] = FramePixel(first, w, s);
        mView->mGuideLines[1] = FramePixel(int64_t(last) + 1, w, s);
        mView->mGuideLines[2] = FramePixel(startedAt, w, s);
    }
    ~cRangePreview() {
        if (mView != nullptr) {
            mView->mGuideLineFlags = mFlags;
            std::copy(std::begin(mLines), std::end(mLines), mView->mGuideLines);
        }
    }
    cRangePreview(const cRangePreview&) = delete;
    cRangePreview& operator=(const cRangePreview&) = delete;

private:
    cTimelineViewState* mView;
    uint8_t mFlags = 0;
    int32_t mLines[3] = {};
};

// Runs the edit with the layers' state before it recorded, as one undo step named by the text; a step that changed
// nothing records nothing.
template <typename tEdit> bool InOneStep(uint32_t text, const std::vector<cLayer*>& layers, tEdit edit) {
    std::vector<tLayerCopy> before;
    for (cLayer* layer : layers) {
        before.emplace_back(new (std::nothrow) cLayer(*layer));
        if (!before.back()) {
            return false;
        }
    }
    const int32_t opened = BeginUndoGroup();
    const bool changed = edit();
    if (changed) {
        for (size_t i = 0; i < layers.size(); ++i) {
            PushLayerSnapshotUndo(layers[i], before[i].release());
        }
    }
    if (opened != 0) {
        if (changed) {
            EndUndoGroup(nBase::nUserInteraction::LocalizedText(text));
        } else {
            CancelUndoGroup();
        }
    }
    return changed;
}

// The drop menu at the pointer: move, copy or insert on the source layer, copy or insert on another.
int32_t AskImageDrop(bool sourceLayer) {
    cAIMenu menu;
    auto add = [&](uint32_t text, int32_t id) {
        menu.AddItem(nBase::nUserInteraction::LocalizedText(text), id, 0, nullptr, nullptr);
    };
    if (sourceLayer) {
        add(kTextMoveImages, 12);
        add(kTextCopyImages, 10);
        add(kTextInsertImages, 11);
    } else {
        add(kTextCopyImages, 20);
        add(kTextInsertImages, 21);
    }
    return menu.Popup(0);
}

int32_t AskTrimOptions(bool shrink) {
    return gAskTrimOptions != nullptr ? gAskTrimOptions(shrink) : 0;
}

} // namespace

void SetTimelineImageDropMenu(tTimelineImageDropMenu menu) {
    gImageDropMenu = menu;
}

void SetAskTrimOptionsHook(tAskTrimOptions hook) {
    gAskTrimOptions = hook;
}

// ---- Layer order -------------------------------------------------------------------------------------------------

cTimelineDragLayerOrder::cTimelineDragLayerOrder(cLayer* layer, int32_t x, int32_t y, int32_t areaWidth,
                                                 int32_t areaHeight, int32_t modifiers)
    : mLayer(layer), mPressX(x), mPressY(y), mWidth(areaWidth), mHeight(areaHeight),
      mPosition(cMultiProject::GetLayerIndex(CurrentClipHolding(layer), layer)), mModifiers(modifiers & 3) {}

cTimelineDragLayerOrder::~cTimelineDragLayerOrder() {
    ClearFeedback();
}

void cTimelineDragLayerOrder::SetCursor(int32_t shape) {
    const int32_t before = SetCursorShape(shape);
    if (mSavedCursor < 0) {
        mSavedCursor = before;
    }
}

void cTimelineDragLayerOrder::RestoreCursor() {
    if (mSavedCursor >= 0) {
        SetCursorShape(mSavedCursor);
        mSavedCursor = -1;
    }
}

void cTimelineDragLayerOrder::ClearFeedback() {
    cMultiProject* clip = GetCurrentProject();
    for (int32_t& id : mFeedbackIds) {
        if (cLayer* layer = id != 0 ? cMultiProject::FindLayerById(clip, id) : nullptr) {
            layer->mDropMarker = 0;
        }
        id = 0;
    }
}

// A y above or below the area scrolls the rows; y is then kept inside the area. True when the rows scrolled.
bool cTimelineDragLayerOrder::ScrollRows(int32_t& y) {
    cTimelineViewState* view = DragRows().GetView();
    if (view == nullptr || mHeight <= 0) {
        return false;
    }
    const int32_t before = view->mVerticalScroll;
    if (y < 0) {
        view->mVerticalScroll = std::max(0, before + y);
        y = 0;
    } else if (y >= mHeight) {
        view->mVerticalScroll = before + (y - mHeight + 1);
        y = mHeight - 1;
    }
    if (view->mVerticalScroll == before) {
        return false;
    }
    DragRows().UpdateVerticalScroll();
    RedrawAllRows(GetCurrentProject());
    return view->mVerticalScroll != before;
}

// The layer under y with the offset inside its row; above all rows the first layer at offset 0, below them the last
// layer at its last row.
cTimelineDragLayerOrder::cTarget cTimelineDragLayerOrder::FindTarget(int32_t y) const {
    cTarget target;
    cMultiProject* clip = GetCurrentProject();
    const cTimelineViewState* view = DragRows().GetView();
    if (clip == nullptr || view == nullptr || clip->FirstLayer() == nullptr) {
        return target;
    }
    const nG::cRowHit hit = DragRows().RowAtY(y);
    if (hit.mLayer != nullptr) {
        target.mLayer = hit.mLayer;
        target.mOffset = hit.mOffset;
        target.mHeight = hit.mHeight;
        return target;
    }
    const bool above = y < -view->mVerticalScroll;
    target.mLayer = above ? clip->FirstLayer() : clip->LastLayer();
    target.mHeight = UiScale(nG::RowHeightUnits(clip, target.mLayer, DragRows().GetTracks()));
    target.mOffset = above ? 0 : target.mHeight - 1;
    return target;
}

void cTimelineDragLayerOrder::Move(int32_t x, int32_t y, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr || (mMoveCount == 0 && x == mPressX && y == mPressY)) {
        return;
    }
    ClearFeedback();
    if (x >= 0 && x < mWidth) {
        ScrollRows(y);
    }
    const cTarget target = FindTarget(y);
    int32_t shape = kCursorDrag;
    if (target.mLayer != nullptr) {
        cLayer* q = target.mLayer;
        auto show = [&](cLayer* layer, int32_t value, int32_t slot) {
            if (layer != nullptr) {
                layer->mDropMarker = value;
                mFeedbackIds[slot] = layer->mId;
            }
        };
        if (target.mOffset < kInsertZone) {
            show(q, kDropAbove, 0);
            show(GetPreviousLayer(clip, q), kDropBelow, 1);
        } else if (target.mOffset < target.mHeight - kInsertZone) {
            if (q == mLayer || nTimelineLayerRows::IsLocked(q)) {
                shape = kCursorRefused;
            } else {
                show(q, kDropOnto, 0);
            }
        } else {
            show(q, kDropBelow, 0);
            show(GetNextLayer(clip, q), kDropAbove, 1);
        }
    }
    SetCursor(shape);
    // The headers show the feedback at the next redraw; it is taken back at the next move, the release or Escape.
    RefreshLayerPanel(false);
    ++mMoveCount;
}

void cTimelineDragLayerOrder::End(int32_t x, int32_t y, int32_t, int32_t modifiers) {
    ClearFeedback();
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr || x < 0 || x >= mWidth) {
        RefreshLayerPanel(false);
        RestoreCursor();
        return;
    }
    ScrollRows(y);
    const cTarget target = FindTarget(y);
    cLayer* q = target.mLayer;
    if (q == nullptr) {
        RestoreCursor();
        return;
    }
    if (target.mOffset < kInsertZone || target.mOffset >= target.mHeight - kInsertZone) {
        // Insert above q (after the layer before it, null: at the top) or below q.
        cLayer* place = target.mOffset < kInsertZone ? GetPreviousLayer(clip, q) : q;
        std::vector<cLayer*> moving;
        if (IsLayerSelectionActive() && mLayer->mSelected != 0) {
            while (place != nullptr && place->mSelected != 0) {
                place = GetPreviousLayer(clip, place);
            }
            for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
                if (layer->mSelected != 0 && !nTimelineLayerRows::IsLocked(layer)) {
                    moving.push_back(layer);
                }
            }
        } else if (place != mLayer && GetPreviousLayer(clip, mLayer) != place) {
            moving.push_back(mLayer);
        }
        if (!moving.empty() && place != mLayer) {
            BeginUndoGroup();
            // Each move is recorded with the layer it followed, so that undoing them newest first restores the order.
            cLayer* anchor = place;
            for (cLayer* layer : moving) {
                cLayer* previous = GetPreviousLayer(clip, layer);
                cMultiProject::UnlinkLayer(clip, layer);
                cMultiProject::InsertLayerAfter(clip, anchor, layer);
                PushLayerReorderUndo(layer, previous, 1);
                anchor = layer;
            }
            EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepMoveLayers));
            RedrawAllRows(clip);
            RefreshLayerPanel(false);
            RefreshCurrentImage(false);
        }
    } else if (mMoveCount < 2 || q == mLayer) {
        // A click on the header.
        if ((modifiers & 3) != 0) {
            RefreshLayerPanel(false);
        } else if (q == clip->mCurrentLayer) {
            UpdateLayerSelection(q, kSelectRange);
        } else {
            GoToFrame(mLayer, clip->mCurrentFrame);
        }
    } else if (nTimelineLayerRows::IsLocked(q)) {
        RefreshLayerPanel(false);
    } else {
        cLayerMergeOptions options = GetLayerMergeOptions();
        if (nToolkit::Hooks().EditLayerMergeOptions(options, 1)) {
            SetLayerMergeOptions(options);
            MergeLayerOnto(mLayer, q, options);
            RedrawAllRows(clip);
        }
        RefreshLayerPanel(false);
    }
    RestoreCursor();
}

bool cTimelineDragLayerOrder::Cancel() {
    ClearFeedback();
    RefreshLayerPanel(false);
    RestoreCursor();
    return true;
}

// ---- Selected images ---------------------------------------------------------------------------------------------

cTimelineDragSelectedImages::cTimelineDragSelectedImages(cLayer* source, int32_t firstFrame, int32_t count,
                                                         int32_t grabOffset, int32_t rowTop, int32_t areaHeight,
                                                         int32_t modifiers)
    : mSource(source), mFirstFrame(firstFrame), mCount(count), mGrabOffset(grabOffset), mRowTop(rowTop),
      mAreaHeight(areaHeight) {
    if (CurrentClipHolding(source) == nullptr) {
        mSource = nullptr;
        return;
    }
    // The grabbed frames are those of the layer.
    if (source->mType != cLayer::kTypeImage) {
        const int64_t last = std::min(int64_t(firstFrame) + std::max(count, 1) - 1, int64_t(source->mLastFrame));
        mFirstFrame = std::clamp(firstFrame, source->mFirstFrame, source->mLastFrame);
        mCount = int32_t(std::max(int64_t(1), last - mFirstFrame + 1));
    }
    mTarget = mSource;
    mFrame = mFirstFrame;
    ShowPreview(mSource, (modifiers & 3) == 1 ? 1 : 0, mFirstFrame);
}

cTimelineDragSelectedImages::~cTimelineDragSelectedImages() = default;

void cTimelineDragSelectedImages::ShowPreview(cLayer* layer, int32_t mode, int32_t frame) {
    cTimelineViewState* view = DragRows().GetView();
    if (view == nullptr) {
        return;
    }
    if (view->mInsertLayer != nullptr && view->mInsertLayer != layer) {
        DragRows().RedrawLayerRow(view->mInsertLayer);
    }
    view->mInsertLayer = layer;
    view->mInsertMode = mode;
    view->mInsertFrame = frame;
    view->mInsertCount = mCount;
    DragRows().RedrawLayerRow(layer);
}

void cTimelineDragSelectedImages::ClearPreview() {
    cTimelineViewState* view = DragRows().GetView();
    if (view == nullptr) {
        return;
    }
    if (view->mInsertLayer != nullptr) {
        DragRows().RedrawLayerRow(view->mInsertLayer);
    }
    view->mInsertLayer = nullptr;
    view->mInsertMode = 0;
    view->mInsertFrame = 0;
    view->mInsertCount = 0;
}

void cTimelineDragSelectedImages::Move(int32_t x, int32_t y, int32_t, int32_t modifiers) {
    cMultiProject* clip = CurrentClipHolding(mSource);
    cTimelineViewState* view = DragRows().GetView();
    if (clip == nullptr || view == nullptr || mAreaHeight == 0) {
        return;
    }
    modifiers &= 3;
    const bool fromZero = AllUnlockedStartAtZero(clip);
    bool scrolled = DragRows().AutoScrollBounded(x, LeftScrollBound(clip), INT32_MAX) != 0;
    const int32_t verticalBefore = view->mVerticalScroll;
    if (y < 0) {
        view->mVerticalScroll = std::max(0, verticalBefore + y);
    } else if (y >= mAreaHeight) {
        view->mVerticalScroll = verticalBefore + (y - mAreaHeight + 1);
    }
    if (view->mVerticalScroll != verticalBefore) {
        DragRows().UpdateVerticalScroll();
        scrolled = scrolled || view->mVerticalScroll != verticalBefore;
    }
    // The layer under the pointer, kept to the clip's layers.
    const int32_t row = std::clamp(y, 0, std::max(0, mAreaHeight - 1));
    nG::cRowHit hit = DragRows().RowAtY(row);
    cLayer* target = hit.mLayer;
    if (target == nullptr) {
        target = row < -view->mVerticalScroll ? clip->FirstLayer() : clip->LastLayer();
    }
    int32_t shape = kCursorArrow;
    int32_t mode = 0;
    bool snap = true;
    if (!clip->IsLayerUnlocked(target)) {
        shape = kCursorRefused;
        snap = false;
    } else if (IsTimelineDnDImagePopup()) {
        mode = 0;
    } else if (target == mSource) {
        if (modifiers == 0 || modifiers == 3) {
            shape = kCursorMove;
            mode = 2;
        } else if (modifiers == 1) {
            if (target->mType != cLayer::kTypeImage) {
                shape = kCursorInsert;
                mode = 1;
                snap = false;
            }
        }
    } else if (modifiers == 1 && target->mType != cLayer::kTypeImage) {
        shape = kCursorInsert;
        mode = 1;
        snap = false;
    }
    const double w = DragRows().GetFrameWidth();
    const int32_t px = int32_t(std::clamp(snap ? int64_t(x) + int32_t(w) / 2 - mGrabOffset : int64_t(x),
                                          int64_t(INT32_MIN), int64_t(INT32_MAX)));
    int32_t frame = DragRows().FrameAtX(px);
    // The drop stays next to the clip's frames.
    int32_t clipFirst = 0;
    int32_t clipEnd = 0;
    nG::ClipFrameRange(clip, clipFirst, clipEnd);
    frame = std::clamp(frame, clipFirst - mCount, std::max(clipFirst - mCount, clipEnd));
    if (fromZero) {
        frame = std::max(frame, 0);
    }
    mTarget = target;
    mFrame = frame;
    mMode = mode;
    ShowPreview(target, mode, frame);
    if (scrolled) {
        RedrawAllRows(clip);
    }
    SetCursorShape(shape);
}

void cTimelineDragSelectedImages::Place(cLayer* target, int32_t frame, int32_t action) {
    cMultiProject* clip = CurrentClipHolding(mSource);
    const bool onSource = target == mSource;
    const int32_t offset = frame - mFirstFrame;
    bool placed = false;
    InOneStep(kStepPlaceImages, {target}, [&] {
        if (action == 11) {
            placed = nE::InsertImages(mSource, mFirstFrame, target, frame, mCount);
        } else {
            placed = nE::ReplaceImages(mSource, mFirstFrame, target, frame, mCount, action != 12);
        }
        return placed;
    });
    if (!placed) {
        PlayFeedbackSound(2);
        return;
    }
    DragRows().RedrawLayerRow(target);
    if (onSource && clip != nullptr) {
        // The current frame and the selection follow the images.
        GoToFrame(target, clip->mCurrentFrame + offset);
        SetImageSelectionStart(frame);
        SetImageSelectionEnd(frame + mCount - 1);
    }
}

void cTimelineDragSelectedImages::End(int32_t x, int32_t, int32_t, int32_t modifiers) {
    cMultiProject* clip = CurrentClipHolding(mSource);
    cLayer* target = CurrentClipHolding(mTarget) != nullptr ? mTarget : nullptr;
    const int32_t frame = mFrame;
    ClearPreview();
    modifiers &= 3;
    if (clip != nullptr && target != nullptr) {
        const bool writable = clip->IsLayerUnlocked(target);
        const int32_t low = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        const bool samePlace = target == mSource && frame == (IsImageSelectionActive() ? low : mFirstFrame);
        if (!writable || samePlace) {
            // Only the current frame moves: to the frame under the pointer, kept inside the layer.
            SetSelectionKind(kSelectionNone);
            const int32_t under =
                std::clamp(DragRows().FrameAtX(std::clamp(x, 0, std::max(0, DragRows().GetColumnWidth() - 1))),
                           target->mFirstFrame, target->mLastFrame);
            if (under != clip->mCurrentFrame || target != clip->mCurrentLayer) {
                GoToFrame(target, under);
            }
        } else if (IsTimelineDnDImagePopup()) {
            const int32_t item =
                gImageDropMenu != nullptr ? gImageDropMenu(target == mSource) : AskImageDrop(target == mSource);
            if (target == mSource && (item == 10 || item == 11 || item == 12)) {
                Place(target, frame, item);
            } else if (target != mSource && (item == 20 || item == 21)) {
                Place(target, frame, item == 20 ? 10 : 11);
            }
        } else if (modifiers == 1) {
            Place(target, frame, 11);
        } else {
            Place(target, frame, (target == mSource && modifiers == 0) ? 12 : 10);
        }
    }
    if (clip != nullptr) {
        RefreshAll();
    }
    SetCursorShape(kCursorArrow);
}

bool cTimelineDragSelectedImages::Cancel() {
    ClearPreview();
    RefreshLayerPanel(false);
    SetCursorShape(kCursorArrow);
    return true;
}

// ---- Exposure length ---------------------------------------------------------------------------------------------

cTimelineDragExposureLength::cTimelineDragExposureLength(cLayer* layer, int32_t endFrame, int32_t x, bool secondMode)
    : mLayer(layer), mEndFrame(endFrame), mPressX(x), mSecondMode(secondMode) {
    if (CurrentClipHolding(layer) == nullptr) {
        mLayer = nullptr;
        return;
    }
    // Only an exposure of the layer has a handle to drag; in the second mode also the layer's start (the frame
    // before it), which moves the start.
    if (endFrame < layer->mFirstFrame - (secondMode ? 1 : 0) || endFrame > layer->mLastFrame) {
        mLayer = nullptr;
        return;
    }
    mFrameWidth = DragRows().GetFrameWidth();
    mBarStart = nG::FrameLeft(layer->mFirstFrame, mFrameWidth, Scroll());
    mExposureFirst = layer->GetInstanceStart(mEndFrame);
    if (cTimelineViewState* view = DragRows().GetView()) {
        view->mHoverFrame = mEndFrame + 1;
        view->mHoverLayer = layer;
        view->mHoverPart = 0;
    }
}

cTimelineDragExposureLength::~cTimelineDragExposureLength() = default;

void cTimelineDragExposureLength::ClearHover() {
    if (cTimelineViewState* view = DragRows().GetView()) {
        view->mHoverFrame = INT32_MIN;
        view->mHoverLayer = nullptr;
        view->mHoverPart = 0;
    }
}

void cTimelineDragExposureLength::Move(int32_t x, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    cTimelineViewState* view = DragRows().GetView();
    if (clip == nullptr || view == nullptr) {
        return;
    }
    x = InReach(x);
    mPressX += DragRows().AutoScrollBounded(x, int32_t(mExposureFirst * mFrameWidth) - UiScale(34), INT32_MAX);
    int32_t n = FloorDiv((double(x) - mPressX) / mFrameWidth + 0.5);
    if (n < 0 && !mSecondMode) {
        // No more repeats than the exposure has can go.
        n = -nE::CountRepeatsDownFrom(mLayer, mEndFrame, -n);
    }
    ++mMoveCount;
    mApplied = n;
    if (n == 0) {
        view->mHoverFrame = mEndFrame + 1;
        view->mHoverLayer = mLayer;
        DragRows().RedrawLayerRow(mLayer);
        ShowExposureInfo(clip, mLayer, mEndFrame + 1);
        return;
    }
    DrawChanged({mLayer}, [&] {
        const int32_t end =
            mSecondMode ? nE::RollExposureEnd(mLayer, mEndFrame, n) : nE::ChangeExposureEnd(mLayer, mEndFrame, n);
        view->mHoverFrame = end + 1;
        view->mHoverLayer = mLayer;
        ShowExposureInfo(clip, mLayer, end + 1);
    });
}

void cTimelineDragExposureLength::End(int32_t, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    const int32_t n = mApplied;
    const int32_t f = mEndFrame;
    if (clip != nullptr && n != 0) {
        const bool selection = IsLayerSelectionActive();
        std::vector<cLayer*> layers;
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
            const bool endsHere =
                (!layer->IsOutside(f) && layer->IsInstanceEnd(f)) || (mSecondMode && layer->mFirstFrame == f + 1);
            if ((layer == mLayer || (selection && layer->mSelected != 0)) && !nTimelineLayerRows::IsLocked(layer) && endsHere) {
                layers.push_back(layer);
            }
        }
        const uint32_t text = mSecondMode ? kStepRollExposure : (n < 0 ? kStepRemoveRepeats : kStepAddRepeats);
        BeginImageEdit();
        InOneStep(text, layers, [&] {
            bool changed = false;
            for (cLayer* layer : layers) {
                const int32_t end = mSecondMode ? nE::RollExposureEnd(layer, f, n) : nE::ChangeExposureEnd(layer, f, n);
                changed = changed || end != f;
                DragRows().RedrawLayerRow(layer);
            }
            return changed;
        });
    }
    if (clip != nullptr) {
        RefreshAll();
    }
    ClearHover();
}

bool cTimelineDragExposureLength::Cancel() {
    if (CurrentClipHolding(mLayer) != nullptr) {
        DragRows().RedrawLayerRow(mLayer);
        RefreshAll();
    }
    ClearHover();
    return true;
}

// ---- Slide -------------------------------------------------------------------------------------------------------

namespace {

// The layers a slide moves: with both modifiers every layer starting at or after the dragged layer's first frame;
// with toggle alone those of its colour group; otherwise the dragged layer, or the selected ones. Never locked or
// position-locked layers.
std::vector<cLayer*> SlidingLayers(cMultiProject* clip, cLayer* dragged, bool selection, int32_t modifiers) {
    std::vector<cLayer*> layers;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        const bool later = layer->mFirstFrame >= dragged->mFirstFrame;
        bool taken = false;
        if (modifiers == 3) {
            taken = later || layer == dragged;
        } else if (modifiers == 2) {
            taken = layer == dragged || (later && layer->mColorGroup == dragged->mColorGroup);
        } else {
            taken = layer == dragged || (selection && layer->mSelected != 0);
        }
        if (taken && IsMovable(layer)) {
            layers.push_back(layer);
        }
    }
    return layers;
}

// The sound under the pointer while sliding, for the scrub duration of the sound setting, when that setting is 1.
void PlaySlideSound(cMultiProject* clip, int32_t x) {
    if (GetScrubMode() != kSlideSoundPlays) {
        return;
    }
    PlayClipSoundAt(clip, (double(x) + Scroll()) / DragRows().GetFrameWidth(), GetAudioScrubDuration());
}

// With the sound setting 2 the end of a slide stops the sound.
void StopSlideSound(cMultiProject* clip) {
    if (GetScrubMode() == kSlideSoundStops) {
        StopClipSound(clip);
    }
}

} // namespace

cTimelineDragSlideLayer::cTimelineDragSlideLayer(cLayer* layer, int32_t x, int32_t y, int32_t modifiers)
    : mLayer(layer), mPressX(x), mPressY(y), mPressModifiers(modifiers & 3), mLastModifiers(modifiers & 3) {
    if (CurrentClipHolding(layer) == nullptr) {
        mLayer = nullptr;
        return;
    }
    mFirstFrame = layer->mFirstFrame;
    mLastFrame = layer->mLastFrame;
    mPressScroll = Scroll();
}

cTimelineDragSlideLayer::~cTimelineDragSlideLayer() = default;

void cTimelineDragSlideLayer::Move(int32_t x, int32_t, int32_t, int32_t modifiers) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    cTimelineViewState* view = DragRows().GetView();
    if (clip == nullptr || view == nullptr) {
        return;
    }
    x = InReach(x);
    modifiers &= 3;
    mSelectionMode = IsLayerSelectionActive() && mLayer->mSelected != 0;
    const std::vector<cLayer*> layers = SlidingLayers(clip, mLayer, mSelectionMode, modifiers);
    const double w = DragRows().GetFrameWidth();
    int32_t delta = FloorDiv((double(x) - mPressX) / w + 0.5);
    // Without modifiers layers that start at frame 0 or later stop there.
    int32_t earliest = INT32_MAX;
    int32_t latest = INT32_MIN;
    for (const cLayer* layer : layers) {
        earliest = std::min(earliest, layer->mFirstFrame);
        latest = std::max(latest, layer->mLastFrame);
    }
    const bool limited = modifiers == 0 && !layers.empty() && earliest >= 0;
    if (limited) {
        delta = std::max(delta, -earliest);
    }
    if (!layers.empty()) {
        // Whatever the pointer says, the frames stay where the time axis can place them in pixels.
        const int64_t reach = int64_t(double(1 << 30) / w);
        delta = int32_t(
            std::clamp(int64_t(delta), std::min(-reach - earliest, int64_t(0)), std::max(reach - latest, int64_t(0))));
    }
    ++mMoveCount;
    mLastDelta = delta;
    mLastModifiers = modifiers;
    const int32_t before = view->mHorizontalScroll;
    if (DragRows().AutoScroll(x) != 0) {
        if (limited && view->mHorizontalScroll < std::min(mPressScroll, -20)) {
            view->mHorizontalScroll = std::min(mPressScroll, -20);
            DragRows().UpdateHorizontalScroll(false);
        }
        mPressX += before - view->mHorizontalScroll;
    }
    std::optional<cRangePreview> preview;
    DrawChanged(
        layers,
        [&] {
            int32_t first = INT32_MAX;
            int32_t last = INT32_MIN;
            for (cLayer* layer : layers) {
                layer->mFirstFrame += delta;
                layer->mLastFrame += delta;
                first = std::min(first, layer->mFirstFrame);
                last = std::max(last, layer->mLastFrame);
            }
            if (!layers.empty()) {
                preview.emplace(kRangePreviewSlide, first, last, mFirstFrame);
                ShowRange(clip, mLayer, first, last);
            }
        },
        clip);
    PlaySlideSound(clip, x);
}

void cTimelineDragSlideLayer::End(int32_t, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr) {
        return;
    }
    if (mLastDelta == 0) {
        RedrawAllRows(clip);
        RefreshLayerPanel(false);
        nMainWindow::Hooks().NotifyActiveAnimPanel(clip->mCurrentFrame);
    } else {
        BeginImageEdit();
        SlideLayersInTime(mLastDelta, mLayer, mSelectionMode, mLastModifiers);
        RedrawAllRows(clip);
    }
    if (mPressModifiers == 0) {
        SetSelectionKind(kSelectionNone);
    }
    StopSlideSound(clip);
}

bool cTimelineDragSlideLayer::Cancel() {
    if (cMultiProject* clip = CurrentClipHolding(mLayer)) {
        RedrawAllRows(clip);
        RefreshLayerPanel(false);
        nMainWindow::Hooks().NotifyActiveAnimPanel(clip->mCurrentFrame);
        StopSlideSound(clip);
    }
    return true;
}

// ---- Trim --------------------------------------------------------------------------------------------------------

namespace {

// The layers a trim changes: the dragged one, or every selected one when it is selected in an active layer
// selection; only layers the clip lets change that are not locked.
std::vector<cLayer*> TrimmedLayers(cMultiProject* clip, cLayer* dragged) {
    const bool selection = IsLayerSelectionActive() && dragged->mSelected != 0;
    std::vector<cLayer*> layers;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        if ((layer == dragged || (selection && layer->mSelected != 0)) && clip->IsLayerUnlocked(layer)) {
            layers.push_back(layer);
        }
    }
    return layers;
}

// The layer's range after moving its first (edge 1) or last frame (edge 2) by count frames.
void TrimmedRange(const cLayer* layer, int32_t edge, int32_t count, int32_t& first, int32_t& last) {
    first = layer->mFirstFrame;
    last = layer->mLastFrame;
    if (edge == 1) {
        first =
            std::min(int32_t(std::clamp(int64_t(first) + count, int64_t(INT32_MIN / 2), int64_t(INT32_MAX / 2))), last);
    } else {
        last =
            std::max(int32_t(std::clamp(int64_t(last) + count, int64_t(INT32_MIN / 2), int64_t(INT32_MAX / 2))), first);
    }
}

} // namespace

cTimelineDragTrimLayer::cTimelineDragTrimLayer(cLayer* layer, int32_t x, int32_t y, int32_t edge)
    : mLayer(layer), mPressX(x), mPressY(y), mEdge(edge == 1 ? 1 : 2) {
    if (CurrentClipHolding(layer) == nullptr) {
        mLayer = nullptr;
        return;
    }
    mFirstFrame = layer->mFirstFrame;
    mLastFrame = layer->mLastFrame;
}

cTimelineDragTrimLayer::~cTimelineDragTrimLayer() = default;

int32_t cTimelineDragTrimLayer::CountAt(int32_t x) const {
    return TruncDiv((double(x) - mPressX) / DragRows().GetFrameWidth());
}

void cTimelineDragTrimLayer::Move(int32_t x, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr) {
        return;
    }
    x = InReach(x);
    const double w = DragRows().GetFrameWidth();
    if (mEdge == 1) {
        mPressX += DragRows().AutoScrollBounded(x, INT32_MIN, UiScale(34) + int32_t(mLastFrame * w));
    } else {
        mPressX += DragRows().AutoScrollBounded(x, int32_t(mFirstFrame * w) - UiScale(34), INT32_MAX);
    }
    mLastCount = CountAt(x);
    const std::vector<cLayer*> layers = TrimmedLayers(clip, mLayer);
    std::optional<cRangePreview> preview;
    DrawChanged(
        layers,
        [&] {
            // The dragged layer's new range is shown whether or not the clip lets it change.
            int32_t first = 0;
            int32_t last = 0;
            TrimmedRange(mLayer, mEdge, mLastCount, first, last);
            preview.emplace(kRangePreviewTrim, first, last, first);
            ShowRange(clip, mLayer, first, last);
            for (cLayer* layer : layers) {
                TrimmedRange(layer, mEdge, mLastCount, first, last);
                ResizeFrames(layer, kResizeFill, first, last);
            }
        },
        clip);
}

void cTimelineDragTrimLayer::End(int32_t x, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr) {
        return;
    }
    // A release outside the time column keeps what the last move showed.
    const int32_t c = (x >= 0 && x < DragRows().GetColumnWidth()) ? CountAt(x) : mLastCount;
    BeginImageEdit();
    const std::vector<cLayer*> layers = TrimmedLayers(clip, mLayer);
    bool changes = false;
    bool asks = false;
    for (const cLayer* layer : layers) {
        int32_t first = 0;
        int32_t last = 0;
        TrimmedRange(layer, mEdge, c, first, last);
        if (first != layer->mFirstFrame || last != layer->mLastFrame) {
            changes = true;
            asks = asks || layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
        }
    }
    // Without a question installed the layers keep their frames in place and new frames are empty.
    const bool asked = changes && asks && gAskTrimOptions != nullptr;
    const int32_t option = asked ? AskTrimOptions(mEdge == 1 ? c > 0 : c < 0) : 0;
    const int32_t opened = BeginUndoGroup();
    if (changes && option >= 0) {
        const int32_t saved = SetCursorShape(2);
        for (cLayer* layer : layers) {
            int32_t first = 0;
            int32_t last = 0;
            TrimmedRange(layer, mEdge, c, first, last);
            if (first == layer->mFirstFrame && last == layer->mLastFrame) {
                continue;
            }
            // The answer is the stretch mode of the layers it was asked for; the others keep their frames in place.
            const bool stretches =
                asked && (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles);
            if (!(stretches ? layer->Stretch(option, first, last) != 0 : RetimeLayer(layer, kResizeFill, first, last))) {
                break;
            }
        }
        SetCursorShape(saved);
    }
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(c < 0 ? kStepTrimShorter : kStepTrim));
    }
    RefreshCurrentImage(false);
    ShowRange(clip, mLayer, mLayer->mFirstFrame, mLayer->mLastFrame);
    RedrawAllRows(clip);
    RefreshLayerPanel(false);
}

bool cTimelineDragTrimLayer::Cancel() {
    if (cMultiProject* clip = CurrentClipHolding(mLayer)) {
        ShowRange(clip, mLayer, mLayer->mFirstFrame, mLayer->mLastFrame);
        RedrawAllRows(clip);
        RefreshCurrentImage(false);
    }
    return true;
}

// ---- Select images -----------------------------------------------------------------------------------------------

cTimelineDragSelectImages::cTimelineDragSelectImages(cLayer* layer, int32_t x, int32_t y, int32_t modifiers,
                                                     int32_t anchorFrame)
    : mLayer(layer), mPressX(x), mPressY(y), mModifiers(modifiers & 3), mAnchorFrame(anchorFrame) {
    if (CurrentClipHolding(layer) == nullptr) {
        mLayer = nullptr;
        return;
    }
    mAnchorFrame = std::clamp(anchorFrame, layer->mFirstFrame, layer->mLastFrame);
}

cTimelineDragSelectImages::~cTimelineDragSelectImages() = default;

int32_t cTimelineDragSelectImages::Select(int32_t x) {
    const double w = DragRows().GetFrameWidth();
    const int32_t s = Scroll();
    const double e = (double(x) + s) / w;
    const double pressed = (double(mPressX) + s) / w;
    int32_t start = mAnchorFrame;
    int32_t end = FloorDiv(e);
    bool exists = end != start || std::fabs(e - pressed) >= 0.2;
    const int32_t first = mLayer->mFirstFrame;
    const int32_t last = mLayer->mLastFrame;
    if ((start > last && end > last) || (start < first && end < first)) {
        exists = false;
    }
    start = std::clamp(start, first, last);
    end = std::clamp(end, first, last);
    if (exists) {
        if (GetSelectionKind() != kSelectionImages) {
            SetSelectionKind(kSelectionImages);
        }
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
        ShowRange(mLayer->mClip, mLayer, std::min(start, end), std::max(start, end));
    } else {
        if (GetSelectionKind() == kSelectionImages) {
            SetSelectionKind(kSelectionNone);
        }
        ShowRange(mLayer->mClip, mLayer, first, last);
    }
    return end;
}

void cTimelineDragSelectImages::Move(int32_t x, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr) {
        return;
    }
    mPressX += DragRows().AutoScrollBounded(x, LeftScrollBound(clip), INT32_MAX);
    Select(x);
    DragRows().RedrawLayerRow(mLayer);
}

void cTimelineDragSelectImages::End(int32_t x, int32_t, int32_t, int32_t) {
    cMultiProject* clip = CurrentClipHolding(mLayer);
    if (clip == nullptr) {
        return;
    }
    const int32_t end = Select(std::clamp(x, -1, std::max(0, DragRows().GetColumnWidth())));
    if (clip->mCurrentFrame != end || clip->mCurrentLayer != mLayer) {
        // The selection stays as made: the move only changes the current place.
        const int32_t kind = GetSelectionKind();
        const int32_t a = GetImageSelectionStart();
        const int32_t b = GetImageSelectionEnd();
        GoToFrame(mLayer, end);
        if (kind == kSelectionImages) {
            if (GetSelectionKind() != kSelectionImages) {
                SetSelectionKind(kSelectionImages);
            }
            SetImageSelectionStart(a);
            SetImageSelectionEnd(b);
        }
        // The info bar's range was shown before the move: again, with the frame now current.
        if (kind == kSelectionImages) {
            ShowRange(clip, mLayer, std::min(a, b), std::max(a, b));
        } else {
            ShowRange(clip, mLayer, mLayer->mFirstFrame, mLayer->mLastFrame);
        }
    }
    DragRows().RedrawLayerRow(mLayer);
    RefreshLayerPanel(false);
}

bool cTimelineDragSelectImages::Cancel() {
    if (cMultiProject* clip = CurrentClipHolding(mLayer)) {
        ShowRange(clip, mLayer, mLayer->mFirstFrame, mLayer->mLastFrame);
        RefreshLayerPanel(false);
    }
    return true;
}
