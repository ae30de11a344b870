/*
 * Lays out an x-sheet grid inside one area of a parent window and keeps its pictures in step with
 * the clip. Layer, frame and scroll data are read afresh from the clip, whose view state holds the
 * scroll position, so geometry methods and drawing agree as long as a scroll change is followed by
 * a redraw. A full refresh settles the scroll first, then updates scrollers, ruler, sound column,
 * headers and columns. Vertical scrolling moves existing pixels and draws only the uncovered rows;
 * a column's own image may lag behind until it is read, when a callback brings it up to date.
 */
#include "timeline/xsheet_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/pointer_array.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_painter.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "timeline/xsheet_gestures.h"
#include "timeline/xsheet_model.h"
#include "timeline/xsheet_panel.h"

namespace {

// The gadget shows its image over its whole face: the toolkit need not paint the face first.
void XgImageOnly(cAIRequester* window, int32_t id) {
    if (cAIButton* gadget = cAIRequester::FindGadget(window, id)) {
        gadget->mFlags |= cAIButton::kNoFill;
    }
}

// Help texts of the header switches and the kind labels.
constexpr uint32_t kXgKindTexts[] = {29731, 29732, 29733, 29734};
constexpr uint32_t kXgKindHelp = 29831;
constexpr uint32_t kXgDisplayHelp = 29840;
constexpr uint32_t kXgLockHelp = 29841;
constexpr uint32_t kXgLightTableHelp = 29842;
constexpr uint32_t kXgCurrentHeader = 0xFFE9E7E3;

// A window whose gadget has gone (its destructor lets go of them before removing the area) answers every event,
// the toolkit's question whether it may be deleted among them: a refusal would leave the windows behind.
int64_t XgAreaEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* gadget = static_cast<cXSheetGadget3*>(cAIRequester::GetUserData(window));
    return gadget != nullptr ? gadget->HandleAreaEvent(code, event) : 1;
}

int64_t XgHeaderEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* gadget = static_cast<cXSheetGadget3*>(cAIRequester::GetUserData(window));
    return gadget != nullptr ? gadget->HandleHeaderEvent(code, event) : 1;
}

int64_t XgGridEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* gadget = static_cast<cXSheetGadget3*>(cAIRequester::GetUserData(window));
    return gadget != nullptr ? gadget->HandleGridEvent(code, event) : 1;
}

// A copy of a theme icon for a gadget (which owns its image), or a small drawn stand-in when the theme has none.
cRGBABlock* XgIcon(const char16_t* name, int32_t size, bool filled) {
    if (const cRGBABlock* icon = LoadThemeIcon(cWString(name)); icon != nullptr && icon->HasPixels()) {
        return cRGBABlock::Clone(icon);
    }
    auto* image = new (std::nothrow) cRGBABlock(size, size);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return nullptr;
    }
    const cRGBAPixel ink = ArgbPixel(0xFFB6B6B6);
    const int32_t a = size / 4;
    const int32_t b = size - 1 - size / 4;
    if (filled) {
        image->FillRect(a, a, b, b, &ink);
    } else {
        image->FillRect(a, a, b, a, &ink);
        image->FillRect(a, b, b, b, &ink);
        image->FillRect(a, a, a, b, &ink);
        image->FillRect(b, a, b, b, &ink);
    }
    return image;
}

// A header switch's icon: number 18 to 23 of the x-sheet panel's icon list, or the drawn stand-in.
cRGBABlock* XgSwitchIcon(int32_t number, const char16_t* name, int32_t size, bool filled) {
    if (cRGBABlock* icon = LoadXSheetIcon(number); icon != nullptr) {
        if (icon->HasPixels()) {
            return icon;
        }
        delete icon;
    }
    return XgIcon(name, size, filled);
}

// Brightens a colour by adding 64 to each of the three colour channels, stopping at 255, and
// leaves the top byte as it is. 0xFF2080C0 becomes 0xFF60C0FF: 0x20 and 0x80 rise by 64, while
// 0xC0 is above 190 and is capped.
uint32_t XgRaise(uint32_t colour) {
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t c = int32_t((colour >> shift) & 0xFF);
        out |= uint32_t(c > 190 ? 255 : c + 64) << shift;
    }
    return out;
}

} // namespace

// Finds the colour by comparing the key with each of the 47 scheme keys in turn. A key that
// matches none gives opaque black, so a misspelt key shows up as black and not as an error.
uint32_t XSheetSchemeColor(const char16_t* key) {
    const cWString wanted(key);
    for (int32_t index = 0; index < 47; ++index) {
        if (GetColorKey(index) == wanted) {
            return GetSchemeColor(index);
        }
    }
    return 0xFF000000u;
}

cXSheetGadget3::cXSheetGadget3(cXSheetColumns3* columns, cAIRequester* parent, int32_t gadgetId, const cIntRect& rect,
                               uint8_t thumbnails)
    : mColumns(columns), mParent(parent), mGadgetId(gadgetId), mOuterRect(rect), mThumbnails(thumbnails) {
    // The minimum size is applied before Build, which derives the inner rectangles from it.
    // Without columns or a parent nothing is built, which is why later methods test the area and
    // window pointers first.
    mOuterRect.height = std::max(mOuterRect.height, 100);
    mOuterRect.width = std::max(mOuterRect.width, 1);
    if (mColumns == nullptr || mParent == nullptr) {
        return;
    }
    Build();
}

cXSheetGadget3::~cXSheetGadget3() {
    // Drag modes and press state hold plain pointers to the gadget, so they are cleared before
    // anything else goes.
    nXSheetGrid::ForgetGadget(this);
    if (mArea != nullptr) {
        // The user data of all three windows is cleared before the area is removed: events sent
        // during the removal then find no gadget and do not call into a half-destroyed object.
        cAIRequester::SetUserData(mArea, nullptr);
        if (mHeaderWindow != nullptr) {
            cAIRequester::SetUserData(mHeaderWindow, nullptr);
        }
        if (mGridWindow != nullptr) {
            cAIRequester::SetUserData(mGridWindow, nullptr);
        }
        // The parent may have been closed before this gadget, so it is checked before it is used.
        if (IsRequesterValid(mParent)) {
            mParent->RemoveGadget(mGadgetId);
        }
    }
}

cMultiProject* cXSheetGadget3::GetClip() const {
    return mColumns != nullptr ? mColumns->GetClip() : nullptr;
}

// The view state lives inside the clip, so scroll position and display mode belong to the clip and
// outlast this gadget. The pointer is null without a clip and must not be kept across a change of
// clip.
cXSheetViewState* cXSheetGadget3::GetView() const {
    cMultiProject* clip = GetClip();
    return clip != nullptr ? &clip->mXSheetViewState : nullptr;
}

// Each call goes through the clip's RebuildLayerArray, so the loops below take the count once
// before they start.
int32_t cXSheetGadget3::GetLayerCount() const {
    cMultiProject* clip = GetClip();
    return clip != nullptr ? clip->RebuildLayerArray().Count() : 0;
}

cLayer* cXSheetGadget3::GetLayer(int32_t column) const {
    cMultiProject* clip = GetClip();
    return clip != nullptr && column >= 0 ? cMultiProject::GetLayerAt(clip, column) : nullptr;
}

bool cXSheetGadget3::GetShowXSheetOnly() const {
    const cXSheetViewState* view = GetView();
    return view != nullptr && view->mShowXSheetOnly != 0;
}

void cXSheetGadget3::SetShowThumbnails(bool on) {
    mThumbnails = on ? 1 : 0;
    Refresh(true);
}

// An unchanged setting returns early and so costs no rebuild. The setting is stored in the clip's
// view state, unlike the thumbnail switch, which belongs to the gadget.
void cXSheetGadget3::SetShowXSheetOnly(bool on) {
    cXSheetViewState* view = GetView();
    if (view == nullptr || (view->mShowXSheetOnly != 0) == on) {
        return;
    }
    view->mShowXSheetOnly = on ? 1 : 0;
    Refresh(true);
}

int32_t cXSheetGadget3::GetThumbnailSize() const {
    const cMultiProject* clip = GetClip();
    return clip != nullptr && clip->mXSheetColumnWidth > 0 ? clip->mXSheetColumnWidth : 60;
}

int32_t cXSheetGadget3::GetRowHeight() const {
    // In unscaled units: with the default thumbnail size of 60 a row is 60 * 4 / 5 + 7 = 55 high,
    // without thumbnails 17. The result is kept at 1 or more because YToFrame divides by it.
    const int32_t units = mThumbnails != 0 ? GetThumbnailSize() * 4 / 5 + 7 : 17;
    return std::max(UiScale(units), 1);
}

// Gives the top of a frame's row relative to the top of the grid. With rows of 55 pixels and a
// scroll of 110, frame 3 lies at 165 - 110 = 55, and YToFrame(55) leads back to 3.
int32_t cXSheetGadget3::FrameToY(int32_t frame) const {
    const cXSheetViewState* view = GetView();
    return frame * GetRowHeight() - (view != nullptr ? view->mSheetScrollY : 0);
}

int32_t cXSheetGadget3::YToFrame(int32_t y) const {
    const cXSheetViewState* view = GetView();
    return (y + (view != nullptr ? view->mSheetScrollY : 0)) / GetRowHeight();
}

// A width of 0 means that the column is not shown. Hidden layers keep their column number, so
// loops over columns must step past zero widths and not renumber.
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
    return UiScale(mThumbnails != 0 ? GetThumbnailSize() + 10 : 70);
}

// Adds up the widths of all columns to the left, then takes off the scroll, so the result is
// negative for a column scrolled out to the left. As this walks the columns each time, loops ask
// for column 0 only and add the widths themselves.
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
    // Starting from 0 means that the result is 0 or a negative frame, never a positive one, even
    // when all layers start later. GetLatestFrame likewise never goes below 0.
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
    // The current frame and a non-negative edit frame widen the range, so both can be scrolled to
    // even where no layer reaches them.
    if (clip != nullptr) {
        lo = std::min(lo, clip->mCurrentFrame);
        hi = std::max(hi, clip->mCurrentFrame);
    }
    if (view != nullptr && view->mEditFrame >= 0) {
        lo = std::min(lo, view->mEditFrame);
        hi = std::max(hi, view->mEditFrame);
    }
    // The last frame counts too, so the 3 gives two spare rows: frames 0 to 9 make 12 rows.
    return (hi - lo + 3) * GetRowHeight();
}

int32_t cXSheetGadget3::GetGridWidth() const {
    // The window's inner size is already in pixels, while the stored rectangle is in unscaled
    // units and has to be scaled when the window does not exist.
    return mGridWindow != nullptr ? mGridWindow->mInnerWidth : UiScale(mGridRect.width);
}

int32_t cXSheetGadget3::GetGridHeight() const {
    return mGridWindow != nullptr ? mGridWindow->mInnerHeight : UiScale(mGridRect.height);
}

int32_t cXSheetGadget3::ColumnAtX(int32_t x) const {
    const int32_t count = GetLayerCount();
    int32_t left = GetColumnLeft(0);
    for (int32_t c = 0; c < count; ++c) {
        const int32_t width = GetColumnWidth(c);
        // A column owns its left edge but not its right one, so a shared border belongs to the
        // right-hand column. With widths 70, 0 and 35 and no scroll, x = 70 gives column 2: the
        // hidden column 1 can never be hit.
        if (width > 0 && x >= left && x < left + width) {
            return c;
        }
        left += width;
    }
    return -1;
}

uint32_t cXSheetGadget3::WantedParts(const cLayer* layer) {
    if (layer == nullptr) {
        return 0;
    }
    // The layer type decides which parts of a column can be hit. Image layers have only the
    // behaviour zone, without frame boundaries or cells; types not listed offer nothing.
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

// ---- Layout -------------------------------------------------------------------------------------------------------

void cXSheetGadget3::Build() {
    const int32_t w = mOuterRect.width;
    const int32_t h = mOuterRect.height;
    mArea = mParent->AddAreaWithCallbacks(mGadgetId, mOuterRect, XgAreaEvent, this);
    if (mArea == nullptr) {
        return;
    }
    cIntRect frame;
    // At least 3, so that the inner rectangle, which is 2 smaller, never becomes empty.
    frame.Set(0, 0, std::max(w - kScrollerSize, 3), std::max(h - kScrollerSize, 3));
    mArea->AddGadgetKind13(kFrameBoxId, frame, cWString(), 0);
    cIntRect inner;
    inner.Set(1, 1, frame.width - 2, frame.height - 2);
    cIntRect corner;
    corner.Set(0, 0, kLeftStripWidth + 1, kHeaderHeight + 1);
    mArea->AddGadgetKind13(kCornerBoxId, corner, cWString(), 0);
    mLeftStripRect.Set(inner.x, kHeaderHeight + 1, kLeftStripWidth, std::max(inner.Bottom() - kHeaderHeight, 1));
    mHeaderRect.Set(kLeftStripWidth + 1, inner.y, std::max(inner.Right() - kLeftStripWidth, 1), kHeaderHeight);
    // The grid takes its x and width from the header and its y and height from the left strip.
    // Columns therefore line up with their headers and rows with the ruler, and one scroll value
    // serves both partners.
    mGridRect.Set(mHeaderRect.x, mLeftStripRect.y, mHeaderRect.width, mLeftStripRect.height);
    mHeaderWindow = mArea->AddAreaWithCallbacks(kHeaderWindowId, mHeaderRect, XgHeaderEvent, this);
    mGridWindow = mArea->AddAreaWithCallbacks(kGridWindowId, mGridRect, XgGridEvent, this);

    // The scrollers, each with its two arrow buttons at its far end.
    const int32_t verticalHeight = std::max(frame.Bottom() - mGridRect.y + 1, 3 * kScrollerSize);
    cIntRect vertical;
    // The two arrow buttons are cut from the scroller's length. The minimum of three scroller
    // sizes above leaves at least one for the scroller itself.
    vertical.Set(w - kScrollerSize, mGridRect.y, kScrollerSize, verticalHeight - 2 * kScrollerSize);
    // The values 1, 1 and 0 only fill the gap until the Refresh at the end of this method sets the
    // real ones through UpdateScrollers.
    mArea->AddScroller(kVerticalScrollerId, vertical, true, 1, 1, 0);
    cIntRect arrow;
    arrow.Set(vertical.x, vertical.y + vertical.height, kScrollerSize, kScrollerSize);
    mArea->AddActionButton(kScrollUpId, arrow, cWString(u"\u25B2"));
    arrow.y += kScrollerSize;
    mArea->AddActionButton(kScrollDownId, arrow, cWString(u"\u25BC"));
    const int32_t horizontalWidth = std::max(frame.Right() - kLeftStripWidth, 3 * kScrollerSize);
    cIntRect horizontal;
    horizontal.Set(kLeftStripWidth + 1, h - kScrollerSize, horizontalWidth - 2 * kScrollerSize, kScrollerSize);
    mArea->AddScroller(kHorizontalScrollerId, horizontal, false, 1, 1, 0);
    arrow.Set(horizontal.x + horizontal.width, horizontal.y, kScrollerSize, kScrollerSize);
    mArea->AddActionButton(kScrollLeftId, arrow, cWString(u"\u25C0"));
    arrow.x += kScrollerSize;
    mArea->AddActionButton(kScrollRightId, arrow, cWString(u"\u25B6"));
    // The arrows scroll at the press and again while they are held.
    for (const int32_t id : {kScrollUpId, kScrollDownId, kScrollLeftId, kScrollRightId}) {
        mArea->SetGadgetAutoRepeat(id, true);
    }

    // The frame ruler and the sound column: images of their own, with presses reported while held.
    const int32_t stripTop = UiScale(mLeftStripRect.y);
    // The strip is scaled to pixels here because its gadgets are placed in pixels and their images
    // must have exactly the same size.
    const int32_t stripHeight = UiScale(mLeftStripRect.height);
    const int32_t stripLeft = UiScale(mLeftStripRect.x);
    const int32_t widths[2] = {UiScale(kRulerWidth), UiScale(kSoundColumnWidth)};
    const int32_t ids[2] = {kRulerId, kSoundColumnId};
    int32_t x = stripLeft;
    for (int32_t i = 0; i < 2; ++i) {
        mArea->AddInvertedTextPx(ids[i], x, stripTop, widths[i], stripHeight, cWString());
        mArea->SetGadgetHoldReport(ids[i], true);
        mArea->SetGadgetRightButton(ids[i], true);
        XgImageOnly(mArea, ids[i]);
        // The gadget takes ownership of the image, which is then drawn into in place by later
        // redraws.
        cAIRequester::SetGadgetImage(mArea, ids[i], new (std::nothrow) cRGBABlock(widths[i], stripHeight), 0);
        x += widths[i];
    }
    Refresh(true);
}

void cXSheetGadget3::Refresh(bool rebuild) {
    if (mArea == nullptr || !IsRequesterValid(mArea)) {
        return;
    }
    cAIRequester::BeginUpdate(mArea);
    // This comes first because it may change the scroll position, which the scrollers, the ruler,
    // the headers and the columns all read afterwards.
    KeepCurrentFrameVisible();
    UpdateScrollers();
    DrawRuler();
    DrawSoundColumn();
    RebuildHeaders();
    // While a press is active the column gadgets are not thrown away wholesale, since the press
    // belongs to one of them; they are redrawn where they stand.
    RedrawColumns(rebuild && mPressActive == 0);
    cAIRequester::EndUpdate(mArea);
    const cXSheetViewState* view = GetView();
    if (mEditorOpen != 0 && view != nullptr && mGridWindow != nullptr) {
        mGridWindow->ActivateGadget(kCellEditorId);
    }
}

void cXSheetGadget3::KeepCurrentFrameVisible() {
    cXSheetViewState* view = GetView();
    const cMultiProject* clip = GetClip();
    if (view == nullptr || clip == nullptr) {
        return;
    }
    const int32_t h = GetRowHeight();
    // Scrolls no further than needed to show the whole row. With 17-pixel rows, a grid 170 high
    // and no scroll, frame 12 starts at 204, so the scroll becomes 204 + 17 - 170 = 51 and the row
    // ends at the lower edge.
    const int32_t y0 = clip->mCurrentFrame * h;
    if (y0 < view->mSheetScrollY) {
        view->mSheetScrollY = y0;
    } else if (y0 >= view->mSheetScrollY + GetGridHeight() - h) {
        view->mSheetScrollY = y0 + h - GetGridHeight();
    }
}

void cXSheetGadget3::UpdateScrollers() {
    const cXSheetViewState* view = GetView();
    if (mArea == nullptr || view == nullptr) {
        return;
    }
    mArea->SetScrollerValuesOwnAxis(kHorizontalScrollerId, std::max(GetContentWidth(), 1), GetGridWidth(),
                                    view->mSheetScrollX);
    // A scroller counts from 0, but the sheet may begin at a negative frame, so the start of the
    // earliest frame is taken off. With earliest frame -4 and 17-pixel rows, a scroll of -68
    // becomes position 0.
    mArea->SetScrollerValuesOwnAxis(kVerticalScrollerId, std::max(GetContentHeight(), 1), GetGridHeight(),
                                    view->mSheetScrollY - GetRowHeight() * GetEarliestFrame());
}

// ---- Scrolling ----------------------------------------------------------------------------------------------------

void cXSheetGadget3::ScrollVerticalTo(int32_t scroll) {
    cXSheetViewState* view = GetView();
    if (view == nullptr || scroll == view->mSheetScrollY) {
        return;
    }
    // Not limited to 0, because frames before 0 lie at negative scroll positions. Horizontally
    // there is nothing left of column 0, so ScrollHorizontalTo does limit it.
    view->mSheetScrollY = scroll;
    RedrawVertical(true);
}

void cXSheetGadget3::ScrollHorizontalTo(int32_t scroll) {
    cXSheetViewState* view = GetView();
    if (view == nullptr || scroll == view->mSheetScrollX) {
        return;
    }
    view->mSheetScrollX = std::max(scroll, 0);
    RedrawHorizontal(true);
}

void cXSheetGadget3::RedrawVertical(bool updateScrollers) {
    if (mArea == nullptr) {
        return;
    }
    cAIRequester::BeginUpdate(mArea);
    if (updateScrollers) {
        UpdateScrollers();
    }
    const cXSheetViewState* view = GetView();
    // The distance from the scroll position last drawn to the new one. It has to be taken before
    // DrawColumns runs, because that sets mDrawnScrollY to the new position.
    const int32_t shift = view != nullptr && mDrawnScrollY != kNotDrawn ? view->mSheetScrollY - mDrawnScrollY : 0;
    // With nothing drawn yet there are no pixels to move, so everything is drawn in full.
    if (mDrawnScrollY == kNotDrawn) {
        DrawRuler();
        DrawSoundColumn();
        RedrawColumns(false);
    } else {
        // Every picture of the grid is a function of the content position: a scroll moves the pixels in sight and
        // draws only the rows it uncovers.
        if (cRGBABlock* ruler = cAIRequester::GetGadgetImage(mArea, kRulerId, false); ruler != nullptr) {
            ScrollImage(*ruler, shift, [&](cRGBABlock& band) { DrawRulerInto(band); });
            mArea->RedrawGadget(kRulerId);
        }
        // The sound column's notes strip is scaled to the column's height: drawn whole.
        DrawSoundColumn();
        DrawColumns(false, true);
    }
    cAIRequester::EndUpdate(mArea);
}

// Shifts an image to the scroll position already set in the view and draws only what is missing.
// For a height of 100 and a shift of 30, rows 30 to 99 move up to 0 and rows 70 to 99 are drawn;
// for -30, rows 0 to 69 move down and rows 0 to 29 are drawn.
void cXSheetGadget3::ScrollImage(cRGBABlock& image, int32_t shift, const std::function<void(cRGBABlock&)>& draw) {
    cXSheetViewState* view = GetView();
    const int32_t width = image.mWidth;
    const int32_t height = image.mHeight;
    if (view == nullptr || shift == 0 || width <= 0 || height <= 0) {
        return;
    }
    // A scroll by a full height or more leaves no row to keep.
    if (std::abs(shift) >= height) {
        draw(image);
        return;
    }
    cRGBAPixel* pixels = image.mPixels;
    const size_t kept = size_t(height - std::abs(shift)) * size_t(width) * sizeof(cRGBAPixel);
    int32_t top = 0;
    if (shift > 0) {
        // The source and target rows overlap in the same image, which memmove allows and memcpy
        // does not.
        std::memmove(pixels, pixels + int64_t(shift) * width, kept);
        top = height - shift;
    } else {
        std::memmove(pixels + int64_t(-shift) * width, pixels, kept);
    }
    const int32_t rows = std::abs(shift);
    cRGBABlock band(width, rows);
    // Without memory for the band the whole image is drawn instead: slower, but with the same
    // result.
    if (!band.HasPixels()) {
        draw(image);
        return;
    }
    // The band drawn as if it were the top of the view: the scroll is moved to its first row meanwhile.
    const int32_t scroll = view->mSheetScrollY;
    view->mSheetScrollY = scroll + top;
    draw(band);
    // The real scroll has to be back before anyone else reads the view, so the draw callback must
    // not throw or keep the value it saw.
    view->mSheetScrollY = scroll;
    band.CopyRectTo(0, 0, &image, 0, top, width, rows);
}

void cXSheetGadget3::RedrawHorizontal(bool updateScrollers) {
    if (mArea == nullptr) {
        return;
    }
    cAIRequester::BeginUpdate(mArea);
    if (updateScrollers) {
        UpdateScrollers();
    }
    // A horizontal scroll changes the place of every column, so headers and column gadgets are
    // made anew. The ruler and the sound column do not depend on it and are left alone.
    RebuildHeaders();
    RedrawColumns(true);
    cAIRequester::EndUpdate(mArea);
}

// ---- Headers ------------------------------------------------------------------------------------------------------

void cXSheetGadget3::RebuildHeaders() {
    if (mHeaderWindow == nullptr) {
        return;
    }
    cAIRequester::BeginUpdate(mHeaderWindow);
    // Headers are not updated one by one: all go, and only those at least partly in sight are
    // built again. A pointer or state tied to a header gadget does not survive this.
    cAIRequester::RemoveAllGadgets(mHeaderWindow);
    const int32_t count = GetLayerCount();
    const int32_t right = mHeaderWindow->mInnerWidth;
    int32_t x = GetColumnLeft(0);
    for (int32_t c = 0; c < count && x < right; ++c) {
        const int32_t width = GetColumnWidth(c);
        if (width > 0 && x + width > 0) {
            BuildHeader(c, x, width);
        }
        x += width;
    }
    cAIRequester::EndUpdate(mHeaderWindow);
    mHeaderWindow->Redraw();
}

void cXSheetGadget3::BuildHeader(int32_t column, int32_t x, int32_t width) {
    const cLayer* layer = GetLayer(column);
    const cMultiProject* clip = GetClip();
    if (layer == nullptr || clip == nullptr) {
        return;
    }
    // Each column has ten gadget ids, column 3 for instance base + 30 to base + 39. The part
    // offsets must stay below 10, or they would run into the next column's header.
    const int32_t base = kColumnBaseId + 10 * column;
    const int32_t height = UiScale(kHeaderHeight);
    const int32_t s = UiScale(17);
    uint32_t background = XSheetSchemeColor(u"mReqBackground");
    const bool layerSelection = IsLayerSelectionActive();
    // A layer's selected mark counts only while a layer selection is active. The current layer
    // then gets a raised form of the selection colour, so it still stands out among other selected
    // ones.
    if (layer == clip->mCurrentLayer) {
        background = layerSelection && layer->mSelected != 0 ? XgRaise(XSheetSchemeColor(u"mGadgetStatSelected"))
                                                             : kXgCurrentHeader;
    } else if (layerSelection && layer->mSelected != 0) {
        background = XSheetSchemeColor(u"mGadgetStatSelected");
    }
    cAIRequester* w = mHeaderWindow;
    w->AddTextPx(base + kHeaderBackground, x, 0, width, height, cWString());
    w->SetGadgetColor(base + kHeaderBackground, background, 0);
    // The frame starts one pixel to the left and above, so it shares its left line with the column
    // before it and no double line appears.
    w->AddGadgetKind13Px(base + kHeaderFrame, x - 1, -1, width + 1, height + 1, cWString(), 0);
    const bool collapsed = layer->mSmall != 0;
    w->AddActionButtonPx(base + kHeaderCollapse, x, 0, s, s, cWString());
    cAIRequester::SetGadgetImage(
        w, base + kHeaderCollapse,
        XgIcon(collapsed ? u"SystemUncollapsed.dip" : u"SystemCollapsed.dip", s, collapsed), 0);
    if (!collapsed) {
        const int32_t nameWidth = std::max(width - s - UiScale(2), 1);
        cWString name = FitTextWithEllipsis(mColumns->GetColumnName(column), nameWidth);
        w->AddInvertedTextPx(base + kHeaderName, x + s, 0, nameWidth, s, name);
        // The name answers the press itself (making the layer current).
        w->SetGadgetHoldReport(base + kHeaderName, true);
        w->SetGadgetLabelAlign(base + kHeaderName, 0, name);
        w->SetGadgetColor(base + kHeaderName, background, 0);
        w->SetGadgetTextColor(base + kHeaderName, 0xFF000000u, true);
    }
    // Stays as the label for a layer type that has no text of its own below.
    cWString kind(u"*");
    switch (layer->mType) {
    case cLayer::kTypeImage:
        kind = GetLocalizedText(kXgKindTexts[0]);
        break;
    case cLayer::kTypeSequence:
        kind = GetLocalizedText(kXgKindTexts[1]);
        break;
    case cLayer::kTypeXSheet:
        kind = GetLocalizedText(kXgKindTexts[2]);
        break;
    case cLayer::kTypeScribbles:
        kind = GetLocalizedText(kXgKindTexts[3]);
        break;
    default:
        break;
    }
    w->AddTextPx(base + kHeaderKind, x, s, s, s, kind);
    w->SetGadgetColor(base + kHeaderKind, background, 0);
    w->SetGadgetHelp(base + kHeaderKind, GetLocalizedText(kXgKindHelp), cWString());
    // The switches fill the second row after the kind label, the remaining width spread over the gaps before them.
    const int32_t switches = collapsed ? 1 : (layer->mType == cLayer::kTypeSequence ? 3 : 2);
    // An expanded header counts three gaps even when it has only two switches. The display and
    // lock switches thus stand at the same offset in equally wide columns, whether or not a
    // light-table switch follows.
    const int32_t gaps = collapsed ? 1 : 3;
    const int32_t remaining = std::max(width - UiScale(collapsed ? 35 : 69), 0);
    int32_t sx = x + s;
    for (int32_t i = 0; i < switches; ++i) {
        sx += SpreadRemainder(remaining, gaps, i);
        // Relies on the display, lock and light-table offsets following one another in this order.
        // A collapsed header stops after display, and only sequence layers reach light table.
        const int32_t k = kHeaderDisplay + i;
        cRGBABlock* icon = nullptr;
        uint32_t help = kXgDisplayHelp;
        if (k == kHeaderDisplay) {
            const bool off = (layer->mFlags & cLayer::kFlagHidden) != 0;
            icon = XgSwitchIcon(off ? 19 : 18, off ? u"LayerActiveOff.dip" : u"LayerActiveOn.dip", s, !off);
        } else if (k == kHeaderLock) {
            const bool locked = (layer->mFlags & cLayer::kFlagLocked) != 0;
            icon = XgSwitchIcon(locked ? 20 : 21, locked ? u"LayerLockOn.dip" : u"LayerLockOff.dip", s, locked);
            help = kXgLockHelp;
        } else {
            const bool on = (layer->mFlags & cLayer::kFlagLightTable) != 0;
            icon = XgSwitchIcon(on ? 22 : 23, on ? u"LayerLighttableOn.dip" : u"LayerLighttableOff.dip", s, on);
            help = kXgLightTableHelp;
        }
        w->AddActionButtonPx(base + k, sx, s, s, s, cWString());
        w->SetGadgetRightButton(base + k, true);
        cAIRequester::SetGadgetImage(w, base + k, icon, 0);
        w->SetGadgetHelp(base + k, GetLocalizedText(help), cWString());
        sx += s;
    }
}

// ---- Columns ------------------------------------------------------------------------------------------------------

cRGBABlock* cXSheetGadget3::ColumnImage(int32_t column) const {
    return mGridWindow != nullptr ? cAIRequester::GetGadgetImage(mGridWindow, kColumnBaseId + column, false) : nullptr;
}

void cXSheetGadget3::RedrawColumns(bool rebuild) {
    DrawColumns(rebuild, false);
}

void cXSheetGadget3::DrawColumns(bool rebuild, bool scrolled) {
    if (mGridWindow == nullptr) {
        return;
    }
    const cXSheetViewState* view = GetView();
    // Moving pixels needs an earlier drawing to start from; without one every column is drawn in
    // full.
    scrolled = scrolled && mDrawnScrollY != kNotDrawn;
    const int32_t shift = view != nullptr && scrolled ? view->mSheetScrollY - mDrawnScrollY : 0;
    cAIRequester::BeginUpdate(mGridWindow);
    const int32_t count = GetLayerCount();
    if (rebuild) {
        // Covers at least 1000 ids, so gadgets left over from layers that have since been removed
        // go as well. With 3 layers this clears base to base + 999, with 2000 layers base to base
        // + 2004.
        mGridWindow->RemoveGadgetRange(kColumnBaseId, kColumnBaseId + std::max(count + 5, 1000) - 1);
    }
    const int32_t right = GetGridWidth();
    const int32_t height = std::max(GetGridHeight(), 1);
    int32_t x = GetColumnLeft(0);
    bool remake = false;
    // While every column keeps its gadget and place, the grid window's picture moves with the scroll and only the
    // uncovered rows are composed (see ScrollPictureWells); otherwise each scrolled column is composed again.
    bool layoutKept = scrolled;
    // The ids of columns whose image still shows an older scroll position.
    std::vector<int32_t> moved;
    int32_t c = 0;
    for (; c < count && x < right; ++c) {
        const int32_t width = GetColumnWidth(c);
        const int32_t id = kColumnBaseId + c;
        if (width <= 0 || x + width <= 0) {
            // A gadget still present for a column that is now hidden or out of sight means that
            // the layout has changed, so moving the window's picture would carry stale pixels
            // along. The test must come before the removal.
            layoutKept = layoutKept && !mGridWindow->HasGadget(id);
            mGridWindow->RemoveGadget(id);
            x += width;
            continue;
        }
        int32_t gadgetWidth = 0;
        int32_t gadgetHeight = 0;
        const bool exists = mGridWindow->HasGadget(id);
        if (exists) {
            cAIRequester::GetGadgetSize(mGridWindow, id, &gadgetWidth, &gadgetHeight);
            if (remake || gadgetWidth != width || gadgetHeight != height) {
                // This column and every one after it are made again.
                remake = true;
                mGridWindow->RemoveGadget(id);
            }
        }
        bool fresh = false;
        if (!mGridWindow->HasGadget(id)) {
            fresh = true;
            mGridWindow->AddInvertedTextPx(id, x, 0, width, height, cWString());
            mGridWindow->SetGadgetHoldReport(id, true);
            mGridWindow->SetGadgetRightButton(id, true);
            XgImageOnly(mGridWindow, id);
            cAIRequester::SetGadgetImage(mGridWindow, id, new (std::nothrow) cRGBABlock(width, height), 0);
            // Lets a scroll leave the column's image alone: whoever reads it later triggers
            // SyncColumnImage first. The callback keeps a plain pointer to this gadget.
            cAIRequester::SetGadgetImageSync(mGridWindow, id, &cXSheetGadget3::SyncColumnImage, this);
        } else {
            int32_t gx = 0;
            int32_t gy = 0;
            mGridWindow->GetGadgetGeometry(id, &gx, &gy, nullptr, nullptr, false);
            if (gx != x) {
                // A moved column counts as fresh and is drawn in full, because the picture-moving
                // path handles vertical shifts only.
                fresh = true;
                mGridWindow->MoveGadget(id, x, 0, true);
            }
        }
        if (scrolled && !fresh) {
            // Only the scroll changed: the grid window's picture moves (below) and the image stays where it stood
            // until it is read (SyncColumnImage).
            moved.push_back(id);
        } else {
            layoutKept = false;
            DrawColumn(c, GetLayer(c), 0);
        }
        x += width;
    }
    if (view != nullptr) {
        // Set only now, because the shift at the top was measured against the old value.
        mDrawnScrollY = view->mSheetScrollY;
    }
    // Columns past the visible ones and past the last layer go.
    for (int32_t id = kColumnBaseId + c; layoutKept && id < kColumnBaseId + count; ++id) {
        // Columns beyond the right edge that still have a gadget also rule out moving the picture.
        layoutKept = !mGridWindow->HasGadget(id);
    }
    // The rows each column uncovers are drawn into a band as if the view began at the band's first row.
    const auto drawBand = [&](const cAIButton* well, cRGBABlock& band, int32_t top) {
        cXSheetViewState* state = GetView();
        const int32_t column = well->mId - kColumnBaseId;
        if (state == nullptr) {
            return;
        }
        const int32_t scroll = state->mSheetScrollY;
        // The top row of the band is added to the scroll, so that row 0 of the band shows what
        // belongs at that height of the column; the old value is put back right after drawing.
        state->mSheetScrollY = scroll + top;
        DrawColumnInto(band, column, GetLayer(column), 0);
        state->mSheetScrollY = scroll;
    };
    // The picture is moved only if the layout was kept. If that is ruled out or does not succeed,
    // the moved columns are redrawn one by one, so the screen is right either way.
    if (!layoutKept || !ScrollPictureWells(mGridWindow, shift, drawBand)) {
        // Each moved column is shown again from its image, brought up to date as it is read.
        for (const int32_t id : moved) {
            mGridWindow->RedrawGadget(id);
        }
    }
    mGridWindow->RemoveGadgetRange(kColumnBaseId + c, kColumnBaseId + 999999);
    cAIRequester::EndUpdate(mGridWindow);
}

// Records the scroll position that a column's image now shows. The table grows as needed, and the
// entries in between count as not drawn: marking column 5 in a table of three adds columns 3 and 4
// in that state.
void cXSheetGadget3::MarkColumnDrawn(int32_t column) {
    const cXSheetViewState* view = GetView();
    if (column < 0 || view == nullptr) {
        return;
    }
    if (size_t(column) >= mColumnDrawnAt.size()) {
        mColumnDrawnAt.resize(size_t(column) + 1, kNotDrawn);
    }
    mColumnDrawnAt[size_t(column)] = view->mSheetScrollY;
}

// Static because the toolkit takes a plain function pointer; the context is the gadget handed over
// when the column was made.
void cXSheetGadget3::SyncColumnImage(const cAIButton* gadget, void* context) {
    auto* self = static_cast<cXSheetGadget3*>(context);
    if (self != nullptr && gadget != nullptr) {
        self->SyncColumn(gadget->mId - kColumnBaseId, gadget->mImage);
    }
}

// Brings a lagging column image to the current scroll in one step, however many scrolls lie
// between. An image drawn at 0 and then scrolled past to 17 and 51 is shifted once by 51; an
// up-to-date one costs only the comparison.
void cXSheetGadget3::SyncColumn(int32_t column, cRGBABlock* image) {
    const cXSheetViewState* view = GetView();
    if (column < 0 || image == nullptr || !image->HasPixels() || view == nullptr) {
        return;
    }
    const int32_t drawnAt = size_t(column) < mColumnDrawnAt.size() ? mColumnDrawnAt[size_t(column)] : kNotDrawn;
    if (drawnAt == view->mSheetScrollY) {
        return;
    }
    // Marked first: drawing reads no column image, but a sync must never run twice over.
    MarkColumnDrawn(column);
    const cLayer* layer = GetLayer(column);
    if (drawnAt == kNotDrawn) {
        DrawColumnInto(*image, column, layer, 0);
        return;
    }
    ScrollImage(*image, view->mSheetScrollY - drawnAt,
                [&](cRGBABlock& band) { DrawColumnInto(band, column, layer, 0); });
}

// ---- Cell editor --------------------------------------------------------------------------------------------------

void cXSheetGadget3::OpenCellEditor(int32_t column, int32_t frame) {
    // Only one editor exists at a time: a second call does nothing until CloseCellEditor has run,
    // so a caller moving to another cell must close the first.
    if (mEditorOpen != 0 || mGridWindow == nullptr) {
        return;
    }
    const int32_t left = GetColumnLeft(column);
    const int32_t width = GetColumnWidth(column);
    cWString text;
    // A cell that cannot be read opens with an empty text, whatever the failed call left in the
    // string.
    if (!mColumns->GetCell(column, frame, text)) {
        text = cWString();
    }
    const int32_t x = left + UiScale(3);
    const int32_t w = std::max(width - UiScale(8), 1);
    mGridWindow->AddStringGadgetPx(kCellEditorId, x, FrameToY(frame), w, UiScale(16), text);
    mGridWindow->ActivateGadget(kCellEditorId);
    // From now on Refresh activates the editor again after each redraw.
    mEditorOpen = 1;
}

// Removes the editor without storing its text, so a caller that wants to keep the input must read
// it first. The flag is cleared even if the gadget is already gone, since otherwise no editor
// could be opened again.
void cXSheetGadget3::CloseCellEditor() {
    if (mGridWindow != nullptr && mGridWindow->HasGadget(kCellEditorId)) {
        mGridWindow->RemoveGadget(kCellEditorId);
    }
    mEditorOpen = 0;
}
