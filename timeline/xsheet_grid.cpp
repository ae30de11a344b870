#include "timeline/xsheet_grid.h"

#include <algorithm>
#include <new>

#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/pointer_array.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "timeline/xsheet_model.h"

namespace {

int64_t AreaEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* gadget = static_cast<cXSheetGadget3*>(cAIRequester::GetUserData(window));
    return gadget != nullptr ? gadget->HandleAreaEvent(code, event) : 0;
}

int64_t HeaderEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* gadget = static_cast<cXSheetGadget3*>(cAIRequester::GetUserData(window));
    return gadget != nullptr ? gadget->HandleHeaderEvent(code, event) : 0;
}

int64_t GridEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* gadget = static_cast<cXSheetGadget3*>(cAIRequester::GetUserData(window));
    return gadget != nullptr ? gadget->HandleGridEvent(code, event) : 0;
}

} // namespace

cXSheetGadget3::cXSheetGadget3(cXSheetColumns3* columns, cAIRequester* parent, int32_t gadgetId, const cIntRect& rect,
                               uint8_t thumbnails)
    : mColumns(columns), mParent(parent), mGadgetId(gadgetId), mOuterRect(rect), mThumbnails(thumbnails) {
    mOuterRect.height = std::max(mOuterRect.height, 100);
    mOuterRect.width = std::max(mOuterRect.width, 1);
    if (mColumns == nullptr || mParent == nullptr) {
        return;
    }
    Build();
}

cXSheetGadget3::~cXSheetGadget3() {
    if (mArea != nullptr) {
        cAIRequester::SetUserData(mArea, nullptr);
        if (mHeaderWindow != nullptr) {
            cAIRequester::SetUserData(mHeaderWindow, nullptr);
        }
        if (mGridWindow != nullptr) {
            cAIRequester::SetUserData(mGridWindow, nullptr);
        }
        if (IsRequesterValid(mParent)) {
            mParent->RemoveGadget(mGadgetId);
        }
    }
    delete mRulerImage;
    delete mSoundImage;
}

cMultiProject* cXSheetGadget3::GetClip() const {
    return mColumns != nullptr ? mColumns->GetClip() : nullptr;
}

cXSheetViewState* cXSheetGadget3::GetView() const {
    cMultiProject* clip = GetClip();
    return clip != nullptr ? &clip->mXSheetViewState : nullptr;
}

int32_t cXSheetGadget3::GetLayerCount() const {
    cMultiProject* clip = GetClip();
    return clip != nullptr ? clip->RebuildLayerArray().Count() : 0;
}

cLayer* cXSheetGadget3::GetLayer(int32_t column) const {
    cMultiProject* clip = GetClip();
    return clip != nullptr ? cMultiProject::GetLayerAt(clip, column) : nullptr;
}

bool cXSheetGadget3::GetShowXSheetOnly() const {
    const cXSheetViewState* view = GetView();
    return view != nullptr && view->mShowXSheetOnly != 0;
}

void cXSheetGadget3::SetShowThumbnails(bool on) {
    mThumbnails = on ? 1 : 0;
    Refresh(true);
}

void cXSheetGadget3::SetShowXSheetOnly(bool on) {
    cXSheetViewState* view = GetView();
    if (view == nullptr || (view->mShowXSheetOnly != 0) == on) {
        return;
    }
    view->mShowXSheetOnly = on ? 1 : 0;
    Refresh(true);
}

int32_t cXSheetGadget3::GetRowHeight() const {
    int32_t units = 17;
    if (mThumbnails != 0) {
        const cMultiProject* clip = GetClip();
        const int32_t size = clip != nullptr ? clip->mXSheetColumnWidth : 60;
        units = size * 4 / 5 + 7;
    }
    return std::max(UiScale(units), 1);
}

int32_t cXSheetGadget3::FrameToY(int32_t frame) const {
    const cXSheetViewState* view = GetView();
    return frame * GetRowHeight() - (view != nullptr ? view->mSheetScrollY : 0);
}

int32_t cXSheetGadget3::YToFrame(int32_t y) const {
    const cXSheetViewState* view = GetView();
    return (y + (view != nullptr ? view->mSheetScrollY : 0)) / GetRowHeight();
}

int32_t cXSheetGadget3::GetColumnWidth(int32_t column) const {
    const cLayer* layer = GetLayer(column);
    if (layer == nullptr) {
        return 0;
    }
    if (GetShowXSheetOnly() && layer->mType != cLayer::kTypeXSheet) {
        return 0;
    }
    if (layer->mSmall != 0) {
        return UiScale(35);
    }
    if (mThumbnails != 0) {
        const cMultiProject* clip = GetClip();
        return UiScale((clip != nullptr ? clip->mXSheetColumnWidth : 60) + 10);
    }
    return UiScale(70);
}

int32_t cXSheetGadget3::GetColumnLeft(int32_t column) const {
    int32_t x = 0;
    for (int32_t c = 0; c < column; ++c) {
        x += GetColumnWidth(c);
    }
    const cXSheetViewState* view = GetView();
    return x - (view != nullptr ? view->mSheetScrollX : 0);
}

int32_t cXSheetGadget3::GetContentWidth() const {
    int32_t width = 0;
    const int32_t count = GetLayerCount();
    for (int32_t c = 0; c < count; ++c) {
        width += GetColumnWidth(c);
    }
    return width;
}

int32_t cXSheetGadget3::GetEarliestFrame() const {
    int32_t lo = 0;
    const int32_t count = GetLayerCount();
    for (int32_t c = 0; c < count; ++c) {
        if (const cLayer* layer = GetLayer(c)) {
            lo = std::min(lo, layer->mFirstFrame);
        }
    }
    return lo;
}

int32_t cXSheetGadget3::GetLatestFrame() const {
    int32_t hi = 0;
    const int32_t count = GetLayerCount();
    for (int32_t c = 0; c < count; ++c) {
        if (const cLayer* layer = GetLayer(c)) {
            hi = std::max(hi, layer->mLastFrame);
        }
    }
    return hi;
}

int32_t cXSheetGadget3::GetContentHeight() const {
    const cMultiProject* clip = GetClip();
    const cXSheetViewState* view = GetView();
    int32_t lo = GetEarliestFrame();
    int32_t hi = GetLatestFrame();
    if (clip != nullptr) {
        lo = std::min(lo, clip->mCurrentFrame);
        hi = std::max(hi, clip->mCurrentFrame);
    }
    if (view != nullptr && view->mEditFrame >= 0) {
        lo = std::min(lo, view->mEditFrame);
        hi = std::max(hi, view->mEditFrame);
    }
    return (hi - lo + 3) * GetRowHeight();
}

int32_t cXSheetGadget3::GetGridWidth() const {
    return UiScale(mGridRect.width);
}

int32_t cXSheetGadget3::GetGridHeight() const {
    return UiScale(mGridRect.height);
}

int32_t cXSheetGadget3::ColumnAtX(int32_t x) const {
    const int32_t count = GetLayerCount();
    int32_t left = GetColumnLeft(0);
    for (int32_t c = 0; c < count; ++c) {
        const int32_t width = GetColumnWidth(c);
        if (width > 0 && x >= left && x < left + width) {
            return c;
        }
        left += width;
    }
    return -1;
}

void cXSheetGadget3::Build() {
    const int32_t w = mOuterRect.width;
    const int32_t h = mOuterRect.height;
    mArea = mParent->AddAreaWithCallbacks(mGadgetId, mOuterRect, AreaEvent, this);
    if (mArea == nullptr) {
        return;
    }
    cIntRect frame;
    frame.Set(0, 0, std::max(w - kScrollerSize, 1), std::max(h - kScrollerSize, 1));
    mArea->AddGadgetKind13(kFrameBoxId, frame, cWString(), 0);
    cIntRect inner;
    inner.Set(1, 1, std::max(frame.width - 2, 1), std::max(frame.height - 2, 1));
    cIntRect corner;
    corner.Set(0, 0, kLeftStripWidth + 1, kHeaderHeight + 1);
    mArea->AddGadgetKind13(kCornerBoxId, corner, cWString(), 0);
    mLeftStripRect.Set(inner.x, kHeaderHeight + 1, kLeftStripWidth, std::max(inner.Bottom() - kHeaderHeight, 1));
    mHeaderRect.Set(kLeftStripWidth + 1, inner.y, std::max(inner.Right() - kLeftStripWidth, 1), kHeaderHeight);
    mGridRect.Set(mHeaderRect.x, mLeftStripRect.y, mHeaderRect.width, mLeftStripRect.height);
    mHeaderWindow = mArea->AddAreaWithCallbacks(kHeaderWindowId, mHeaderRect, HeaderEvent, this);
    mGridWindow = mArea->AddAreaWithCallbacks(kGridWindowId, mGridRect, GridEvent, this);
    cIntRect vertical;
    vertical.Set(w - kScrollerSize, mGridRect.y, kScrollerSize, std::max(frame.Bottom() - mGridRect.y + 1, 1));
    mArea->AddScroller(kVerticalScrollerId, vertical, true, 1, 1, 0);
    cIntRect horizontal;
    horizontal.Set(kLeftStripWidth + 1, h - kScrollerSize, std::max(frame.Right() - kLeftStripWidth, 1), kScrollerSize);
    mArea->AddScroller(kHorizontalScrollerId, horizontal, false, 1, 1, 0);
    Refresh(true);
}

void cXSheetGadget3::Refresh(bool rebuild) {
    if (mArea == nullptr) {
        return;
    }
    KeepCurrentFrameVisible();
    UpdateScrollers();
    DrawRuler();
    DrawSoundColumn();
    RebuildHeaders();
    RedrawColumns(rebuild);
}

void cXSheetGadget3::KeepCurrentFrameVisible() {}
void cXSheetGadget3::UpdateScrollers() {}
void cXSheetGadget3::DrawRuler() {}
void cXSheetGadget3::DrawSoundColumn() {}
void cXSheetGadget3::RebuildHeaders() {}
void cXSheetGadget3::RedrawColumns(bool rebuild) {
    BuildColumns(rebuild);
}
void cXSheetGadget3::BuildColumns(bool) {}
void cXSheetGadget3::BuildHeader(int32_t, int32_t, int32_t) {}
cRGBABlock* cXSheetGadget3::ColumnImage(int32_t column) const {
    return mGridWindow != nullptr ? cAIRequester::GetGadgetImage(mGridWindow, kColumnBaseId + column, false) : nullptr;
}
void cXSheetGadget3::DrawColumn(int32_t, const cLayer*, int32_t) {}
void cXSheetGadget3::OpenCellEditor(int32_t, int32_t) {}
void cXSheetGadget3::EndCellEditor(int32_t) {}
void cXSheetGadget3::ScrubToY(int32_t) {}
void cXSheetGadget3::ScrollVerticalTo(int32_t) {}
void cXSheetGadget3::ScrollHorizontalTo(int32_t) {}
void cXSheetGadget3::ScrollBy(int32_t, int32_t) {}
void cXSheetGadget3::RedrawVertical(bool) {}

uint32_t cXSheetGadget3::WantedParts(const cLayer* layer) {
    if (layer == nullptr) {
        return 0;
    }
    switch (layer->mType) {
    case cLayer::kTypeImage:
        return kHitBehaviourZone;
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles:
    case cLayer::kTypeXSheet:
        return kHitBehaviourZone | kHitFrameBoundary | kHitCell;
    default:
        return 0;
    }
}

uint32_t cXSheetGadget3::HitTestColumn(int32_t, const cLayer*, int32_t, int32_t, uint32_t, int32_t* frame) const {
    if (frame != nullptr) {
        *frame = 0;
    }
    return 0;
}

int64_t cXSheetGadget3::HandleAreaEvent(uint32_t, void*) {
    return 0;
}
int64_t cXSheetGadget3::HandleHeaderEvent(uint32_t, void*) {
    return 0;
}
int64_t cXSheetGadget3::HandleGridEvent(uint32_t, void*) {
    return 0;
}

void DrawXSheetShadedBar(cRGBABlock&, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
