/*
 * Shows the x-sheet sources of the current clip as a grid, one column for each source and one row
 * for each frame, and turns input on it into selections, scrolling and drags of frames. The scroll
 * offsets and the marked frame range live in the clip's view state, so code that changes them has
 * to redraw the strips that depend on them: the header, the frame numbers and the columns. A press
 * in a column picks one of two drag modes shared by the whole file, which then gets the moves and
 * the release. The drop mode asks the window under the pointer whether it takes the frames and
 * sends it the range as cell names.
 */
#include "timeline/xsheet_sources.h"

#include <algorithm>

#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "timeline/xsheet_edits.h"
#include "timeline/xsheet_gestures.h"
#include "timeline/xsheet_model.h"

using namespace nXSheetSourceIds;

namespace {

constexpr uint32_t kSourcePress = 200;
constexpr uint32_t kSourceRelease = 201;
constexpr uint32_t kSourceDrag = 209;
constexpr uint32_t kSourceScrollMoved = 213;
constexpr uint32_t kSourceScrollReleased = 214;
constexpr uint32_t kSourceWheel = 260;
// Returned for a wheel step that was handled; the other events are answered with 1.
constexpr int64_t kSourceTaken = 42;
constexpr int32_t kHeaderHeight = 23;
constexpr int32_t kFrameColumnWidth = 40;
constexpr int32_t kScrollerSize = 17;
constexpr int32_t kSelectionKindSourceFrames = 5;
// Bits of an event's modifiers. The columns mask out all others, so a lock key, for one, does not
// turn a plain press into another kind.
constexpr uint32_t kModifierShift = 1;
constexpr uint32_t kModifierControl = 2;
// Pointer shapes while source frames are dragged: over a window that takes them, and over any other.
constexpr int32_t kSourceCursorAccepted = 3;
constexpr int32_t kSourceCursorRefused = 12;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kDarkGrey = 0xFF333333u;

// The two modes are single objects filled in at each press. gCurrentDrag points to the one in
// progress or is null, so there is at most one drag at a time over all grids.
cXSelectImageSource gSelectDrag;
cXSourceDragnDrop gDropDrag;
cX3DragSourceFunction* gCurrentDrag = nullptr;

// Splits a 0xAARRGGBB colour into its parts: 0xFF333333 gives full alpha and 51 for red, green and
// blue.
cRGBAPixel SourcePixel(uint32_t argb) {
    cRGBAPixel pixel;
    pixel.a = uint8_t(argb >> 24);
    pixel.r = uint8_t(argb >> 16);
    pixel.g = uint8_t(argb >> 8);
    pixel.b = uint8_t(argb);
    return pixel;
}

// Both corners belong to the area, so a full fill ends at width - 1 and height - 1. Corners are
// cut to the image, which lets callers pass rows and columns that are partly scrolled out.
void FillArea(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) {
    const cRGBAPixel pixel = SourcePixel(argb);
    image.FillRect(std::max(x0, 0), std::max(y0, 0), std::min(x1, image.Width() - 1), std::min(y1, image.Height() - 1),
                   &pixel);
}

// The text's baseline that centres it in a row from top of the given height.
void DrawCentred(cRGBABlock& image, const cWString& text, int32_t left, int32_t width, int32_t top, int32_t height) {
    const int32_t textWidth = MeasureText(text.View().data(), text.Length());
    // A text of 11 in a column of 71 starts 30 from its left. One wider than the column starts
    // left of it, and the clip rectangle cuts it at both ends.
    const int32_t x = left + (width - textWidth) / 2;
    const int32_t y = top + height / 2 + UiScale(4);
    DrawTextLine(cWString(text).View().data(), &image, kBlack, x, y, left, top, left + width - 1, top + height - 1);
}

// Gives null without a clip; the geometry then counts the scroll offset as 0.
cXSheetViewState* ViewOf(cMultiProject* clip) {
    return clip != nullptr ? &clip->mXSheetViewState : nullptr;
}

int64_t SourceAreaEvent(cAIRequester* window, uint32_t code, void* data) {
    // The user data is the grid, and its destructor sets it to null, so an event that arrives
    // later is answered here without touching a dead object.
    auto* grid = static_cast<cXSheetSourcesGadget3*>(cAIRequester::GetUserData(window));
    return grid != nullptr ? grid->HandleAreaEvent(code, data) : 1;
}

int64_t SourceColumnsEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* grid = static_cast<cXSheetSourcesGadget3*>(cAIRequester::GetUserData(window));
    return grid != nullptr ? grid->HandleColumnsEvent(code, data) : 1;
}

} // namespace

cXSheetSourcesGadget3::cXSheetSourcesGadget3(cXSheetSources3* sources, cAIRequester* parent, int32_t id,
                                             const cIntRect& rect, uint8_t thumbnails)
    : mSources(sources), mParent(parent), mId(id), mRect(rect), mThumbnails(thumbnails) {
    // Less than this would leave hardly any rows once the header and the scroller have taken their
    // share.
    mRect.height = std::max(mRect.height, 100);
    // Without sources no area is made, and the drawing methods return at once. Redraw with rebuild
    // set makes the area after the first source has been added.
    if (mArea == nullptr && mSources != nullptr && mSources->GetCount() > 0)
        BuildArea();
}

cXSheetSourcesGadget3::~cXSheetSourcesGadget3() {
    // The drag modes keep a plain pointer to their grid, so a drag that belongs to this one has to
    // end here or the next move would use freed memory.
    if (gCurrentDrag != nullptr && (gSelectDrag.grid == this || gDropDrag.grid == this))
        gCurrentDrag = nullptr;
    // If the parent window is already gone its gadgets went with it, and nothing here may be
    // touched.
    if (mArea != nullptr && mParent != nullptr && IsRequesterValid(mParent)) {
        // Both links are cut before the gadget is removed, so events sent during the removal find
        // no grid.
        cAIRequester::SetUserData(mArea, nullptr);
        if (mColumnsWindow != nullptr)
            cAIRequester::SetUserData(mColumnsWindow, nullptr);
        mParent->RemoveGadget(mId);
    }
}

cMultiProject* cXSheetSourcesGadget3::GetClip() const {
    // Asked for afresh at each call and not kept, so the grid follows a change of the current
    // clip, and a caller has to be ready for null.
    return GetCurrentProject();
}

void cXSheetSourcesGadget3::BuildArea() {
    mArea = mParent->AddAreaWithCallbacks(mId, mRect, SourceAreaEvent, this);
    if (mArea == nullptr)
        return;
    const cIntRect inner = mArea->GetInnerRect();
    // A strip as wide as a scroller stays free on the right and at the bottom; the rest is at
    // least 1 so that no rectangle becomes empty.
    const int32_t width = std::max(inner.width - kScrollerSize, 1);
    const int32_t height = std::max(inner.height - kScrollerSize, 1);
    // The three strips share their edges. With 383 x 103 left, the header is 343 x 23 beside the
    // 40 wide frame numbers, and the columns get 343 x 80 below the header.
    mHeaderRect.Set(inner.x + kFrameColumnWidth, inner.y, std::max(width - kFrameColumnWidth, 1), kHeaderHeight);
    mFrameRect.Set(inner.x, inner.y + kHeaderHeight, kFrameColumnWidth, std::max(height - kHeaderHeight, 1));
    mColumnRect.Set(mHeaderRect.x, mFrameRect.y, mHeaderRect.width, mFrameRect.height);
    cIntRect box;
    box.Set(inner.x, inner.y, width, height);
    mArea->AddText(kFrameBox, box, cWString(), true);
    cIntRect corner;
    corner.Set(inner.x, inner.y, kFrameColumnWidth + 1, kHeaderHeight + 1);
    mArea->AddText(kCorner, corner, cWString(), false);
    // The columns sit in a window of their own, with its own callback, so their presses arrive
    // apart from those of the header and scrollers.
    mColumnsWindow = mArea->AddAreaWithCallbacks(kColumns, mColumnRect, SourceColumnsEvent, this);
    cIntRect vertical;
    vertical.Set(inner.x + width, inner.y, kScrollerSize, height);
    // The values are placeholders; UpdateScrollers sets the real ones once both scrollers exist.
    mArea->AddScroller(kVerticalScroller, vertical, true, 1, 1, 0);
    cIntRect horizontal;
    horizontal.Set(inner.x, inner.y + height, width, kScrollerSize);
    mArea->AddScroller(kHorizontalScroller, horizontal, false, 1, 1, 0);
    UpdateScrollers();
    // The strips have no gadgets yet, so each is drawn with rebuild set.
    DrawFrameColumn(true);
    DrawHeader(true);
    DrawColumns(true);
}

// ---- Geometry -------------------------------------------------------------------------------------------------------

int32_t cXSheetSourcesGadget3::ColumnWidth() const {
    const cMultiProject* clip = GetClip();
    const int32_t size = clip != nullptr ? clip->mXSheetColumnWidth : 60;
    // Without thumbnails the width is fixed at 60 + 11 = 71 units; with them the clip's column
    // width takes the place of the 60.
    return UiScale((mThumbnails != 0 ? size : 60) + 11);
}

int32_t cXSheetSourcesGadget3::RowHeight() const {
    const cMultiProject* clip = GetClip();
    const int32_t size = clip != nullptr ? clip->mXSheetColumnWidth : 60;
    // With a column width of 60 a thumbnail row is 48 + 7 = 55 high, a plain one 17. The result is
    // at least 1 because RowAt divides by it.
    return std::max(UiScale(mThumbnails != 0 ? size * 4 / 5 + 7 : 17), 1);
}

int32_t cXSheetSourcesGadget3::RowY(int32_t frame) const {
    const cXSheetViewState* view = ViewOf(GetClip());
    // With rows of 17 and an offset of 17, frame 1 is at 0 and frame 0 above the visible part at
    // -17.
    return frame * RowHeight() - (view != nullptr ? view->mSourceScrollY : 0);
}

int32_t cXSheetSourcesGadget3::ColumnX(int32_t source) const {
    const cXSheetViewState* view = ViewOf(GetClip());
    return source * ColumnWidth() - (view != nullptr ? view->mSourceScrollX : 0);
}

int32_t cXSheetSourcesGadget3::RowAt(int32_t y) const {
    const cXSheetViewState* view = ViewOf(GetClip());
    // The division rounds towards zero, so a point slightly above the column also gives row 0: -5
    // / 17 is 0. Callers that care test for a negative y themselves.
    return (y + (view != nullptr ? view->mSourceScrollY : 0)) / RowHeight();
}

int32_t cXSheetSourcesGadget3::ColumnAt(int32_t x) const {
    const cXSheetViewState* view = ViewOf(GetClip());
    const int32_t position = x + (view != nullptr ? view->mSourceScrollX : 0);
    const int32_t count = mSources != nullptr ? mSources->GetCount() : 0;
    int32_t left = 0;
    // The left edge of the first column belongs to no column. An unscrolled grid therefore gives
    // -1 for x = 0, which the header drawing raises to 0.
    if (position <= left)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t right = left + ColumnWidth();
        // A column owns its right edge, where its dividing line is drawn, but not its left one:
        // with a width of 71 the point 71 is in column 0 and 72 in column 1.
        if (position > left && position <= right)
            return i;
        left = right;
    }
    // Right of the last column the count is returned, which is not a valid index, so callers have
    // to check both ends.
    return count;
}

int32_t cXSheetSourcesGadget3::TotalHeight() const {
    cMultiProject* clip = GetClip();
    int32_t frames = 0;
    if (clip != nullptr) {
        // The longest source sets the height for all columns.
        for (const cXSheetSource& source : clip->mXSheetSources)
            frames = std::max(frames, GetXSheetSourceFrameCount(*clip, source));
    }
    // One row is added below the last frame: four frames of 17 give 85. Without sources it is
    // still one row.
    return (frames + 1) * RowHeight();
}

int32_t cXSheetSourcesGadget3::TotalWidth() const {
    return (mSources != nullptr ? mSources->GetCount() : 0) * ColumnWidth();
}

int32_t cXSheetSourcesGadget3::VisibleWidth() const {
    // The rectangle is in units while column widths and offsets are in pixels, so it is scaled
    // before the two are compared.
    return UiScale(mColumnRect.width);
}

int32_t cXSheetSourcesGadget3::VisibleHeight() const {
    return UiScale(mColumnRect.height);
}

void cXSheetSourcesGadget3::ThumbnailBox(int32_t& width, int32_t& height) const {
    const cMultiProject* clip = GetClip();
    const int32_t size = clip != nullptr ? clip->mXSheetColumnWidth : 60;
    // The largest box allowed, five wide to four high. What follows shrinks one side so that the
    // clip's picture keeps its proportions.
    width = UiScale(size);
    height = UiScale(size * 4 / 5);
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return;
    // Pixels that are not square are accounted for in the height; an aspect of zero or less counts
    // as 1.
    const double imageHeight = clip->mHeight * (clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0);
    // At scale 1 and a size of 60 the box is 60 x 48. A clip of 1920 x 1080 is wider in
    // proportion, so the height drops to 33; a square clip is narrower, so the width drops to 48.
    if (double(clip->mWidth) / imageHeight > double(width) / height)
        height = std::max(int32_t(double(width) / clip->mWidth * imageHeight), 1);
    else
        width = std::max(int32_t(double(height) / imageHeight * clip->mWidth), 1);
}

int32_t cXSheetSourcesGadget3::HitFrame(const cRGBABlock* columnImage, int32_t source, int32_t x, int32_t y) const {
    cMultiProject* clip = GetClip();
    const cXSheetSource* record = clip != nullptr ? GetXSheetSource(*clip, source) : nullptr;
    if (record == nullptr || y < 0)
        return -1;
    const int32_t row = RowAt(y);
    // The row below the last frame can be scrolled into view but holds no frame, so it does not
    // count as a hit.
    if (row < 0 || row >= GetXSheetSourceFrameCount(*clip, *record))
        return -1;
    if (mThumbnails == 0)
        return row;
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    ThumbnailBox(boxWidth, boxHeight);
    const int32_t px = UiScale(1);
    const int32_t width = columnImage != nullptr ? columnImage->Width() : ColumnWidth();
    // These offsets must stay the same as the ones DrawColumn uses to place the thumbnail, or
    // presses would miss the picture. In a column of 71 a box of 48 starts at 11.
    const int32_t left = (width - boxWidth - px) / 2;
    const int32_t top = RowY(row) + (RowHeight() - boxHeight - px) / 2;
    return x >= left && x < left + boxWidth && y >= top && y < top + boxHeight ? row : -1;
}

// ---- Drawing --------------------------------------------------------------------------------------------------------

void cXSheetSourcesGadget3::UpdateScrollers() {
    cXSheetViewState* view = ViewOf(GetClip());
    if (mArea == nullptr || view == nullptr)
        return;
    // The view state is the master here: the scrollers are told the sizes and the offset, both in
    // pixels, and are not asked for anything.
    mArea->SetScrollerValues(kHorizontalScroller, TotalWidth(), VisibleWidth(), view->mSourceScrollX);
    mArea->SetScrollerValues(kVerticalScroller, TotalHeight(), VisibleHeight(), view->mSourceScrollY);
}

void cXSheetSourcesGadget3::Redraw(bool rebuild) {
    // An empty grid has no area yet. It is built here when a source has come in since, but a plain
    // redraw without rebuild leaves it unbuilt.
    if (mArea == nullptr) {
        if (rebuild && mSources != nullptr && mSources->GetCount() > 0)
            BuildArea();
        return;
    }
    // With rebuild unset the existing gadgets stay and get new images; with it they are removed
    // and added again, as a change of size requires.
    UpdateScrollers();
    DrawFrameColumn(rebuild);
    DrawHeader(rebuild);
    DrawColumns(rebuild);
}

void cXSheetSourcesGadget3::SetThumbnails(uint8_t on) {
    // Row height and column width both depend on this flag, so all three strips are rebuilt along
    // with the scroller ranges.
    mThumbnails = on;
    if (mArea == nullptr)
        return;
    UpdateScrollers();
    DrawFrameColumn(true);
    DrawHeader(true);
    DrawColumns(true);
}

void cXSheetSourcesGadget3::DrawHeader(bool rebuild) {
    if (mArea == nullptr)
        return;
    const int32_t width = std::max(UiScale(mHeaderRect.width), 1);
    const int32_t height = std::max(UiScale(mHeaderRect.height), 1);
    // The image is not deleted here; it is handed to SetGadgetImage at the end.
    auto* image = new cRGBABlock(width, height);
    const cXSheetSelection& selection = mSources->GetSelection();
    cMultiProject* clip = GetClip();
    // ColumnAt gives the count when the columns end before the right edge, so the last index is
    // limited to count - 1.
    const int32_t last = std::min(ColumnAt(width), mSources->GetCount() - 1);
    for (int32_t i = std::max(ColumnAt(0), 0); clip != nullptr && i <= last; ++i) {
        const int32_t x = ColumnX(i);
        const int32_t w = ColumnWidth();
        // The highlight stops one pixel short of the column's last, where the black dividing line
        // goes.
        if (selection.kind == 1 && selection.first == i)
            FillArea(*image, x, 0, x + w - 2, height - 2, GetSchemeColor(34));
        if (const cXSheetSource* source = GetXSheetSource(*clip, i))
            DrawCentred(*image, source->mName, x, w, 0, height);
        FillArea(*image, x + w - 1, 0, x + w - 1, height - 1, kBlack);
    }
    FillArea(*image, 0, height - 1, width - 1, height - 1, kDarkGrey);
    if (rebuild || !mArea->HasGadget(kHeader)) {
        mArea->RemoveGadget(kHeader);
        // This call takes pixels, so the rectangle, which is in units, is scaled by hand.
        mArea->AddPlainGadgetPx(kHeader, UiScale(mHeaderRect.x), UiScale(mHeaderRect.y), width, height, cWString());
    }
    cAIRequester::SetGadgetImage(mArea, kHeader, image, 0);
}

void cXSheetSourcesGadget3::DrawFrameColumn(bool rebuild) {
    if (mArea == nullptr)
        return;
    const int32_t width = std::max(UiScale(mFrameRect.width), 1);
    const int32_t height = std::max(UiScale(mFrameRect.height), 1);
    auto* image = new cRGBABlock(width, height);
    cMultiProject* clip = GetClip();
    // The numbers start at the clip's start frame while rows count from 0: with a start frame of
    // 1, row 0 is labelled 1.
    const int32_t start = clip != nullptr ? clip->GetStartFrame() : 0;
    const int32_t rowHeight = RowHeight();
    // Runs to the bottom of the strip and not to the last frame, so the numbers go on below short
    // sources.
    for (int32_t row = RowAt(0); row <= RowAt(height); ++row) {
        const int32_t y = RowY(row);
        const cWString label = cWString::Format(u"%d", row + start);
        const int32_t textWidth = MeasureText(label.View().data(), label.Length());
        // Aligned to the right, 2 units from the edge, so that numbers of different length line
        // up.
        DrawTextLine(label.View().data(), image, kBlack, width - UiScale(2) - textWidth, y + rowHeight / 2 + UiScale(5),
                     0, y, width - 1, y + rowHeight - 1);
        FillArea(*image, 0, y + rowHeight - 1, width - 1, y + rowHeight - 1, kBlack);
    }
    FillArea(*image, width - 1, 0, width - 1, height - 1, kDarkGrey);
    if (rebuild || !mArea->HasGadget(kFrameNumbers)) {
        mArea->RemoveGadget(kFrameNumbers);
        mArea->AddPlainGadgetPx(kFrameNumbers, UiScale(mFrameRect.x), UiScale(mFrameRect.y), width, height,
                                cWString());
    }
    cAIRequester::SetGadgetImage(mArea, kFrameNumbers, image, 0);
}

void cXSheetSourcesGadget3::DrawColumns(bool rebuild) {
    if (mColumnsWindow == nullptr)
        return;
    const int32_t count = mSources->GetCount();
    // Columns beyond the present count are covered too, at least 1000 ids in all, so gadgets of
    // sources since removed do not stay behind.
    if (rebuild)
        mColumnsWindow->RemoveGadgetRange(kFirstColumn, kFirstColumn + std::max(count + 5, 1000) - 1);
    cMultiProject* clip = GetClip();
    const int32_t visible = VisibleWidth();
    for (int32_t i = 0; clip != nullptr && i < count; ++i) {
        const int32_t x = ColumnX(i);
        // Columns wholly left of the view are skipped and the loop ends at the first one right of
        // it. A skipped column's gadget is neither moved nor redrawn.
        if (x + ColumnWidth() <= 0)
            continue;
        if (x > visible)
            break;
        if (!rebuild && mColumnsWindow->HasGadget(kFirstColumn + i)) {
            int32_t w = 0;
            cAIRequester::GetGadgetSize(mColumnsWindow, kFirstColumn + i, &w, nullptr);
            // A gadget of another width is out of date, and so is the place of those after it.
            // They are removed from here on, and DrawColumn adds them again.
            if (w != ColumnWidth())
                mColumnsWindow->RemoveGadgetRange(kFirstColumn + i, kFirstColumn + std::max(count + 5, 1000) - 1);
        }
        DrawColumn(i, GetXSheetSource(*clip, i));
    }
}

void cXSheetSourcesGadget3::DrawColumn(int32_t source, const cXSheetSource* record) {
    cMultiProject* clip = GetClip();
    if (mColumnsWindow == nullptr || clip == nullptr || record == nullptr)
        return;
    const int32_t w = ColumnWidth();
    // The image covers the visible height, not all frames, so a long source costs no more memory
    // than a short one; FillArea cuts off what lies outside.
    const int32_t height = std::max(VisibleHeight(), 1);
    auto* image = new cRGBABlock(w, height);
    const int32_t frames = GetXSheetSourceFrameCount(*clip, *record);
    const int32_t px = std::max(UiScale(1), 1);
    const int32_t rowHeight = RowHeight();
    // A source without frames shows nothing but its dividing line.
    if (frames > 0) {
        // The top of frame 0 and the first pixel below the last frame. Either may lie outside the
        // image when the column is scrolled.
        const int32_t t = RowY(0);
        const int32_t b = RowY(frames);
        FillArea(*image, 0, 0, w - 1, height - 1, GetSchemeColor(24));
        // The frames bar in the lightened colour of group 0, shaded from left to right.
        uint32_t base = GetSchemeColor(45);
        uint32_t light = base & 0xFF000000u;
        // Each channel is raised by 128 and stops at 255: 100 becomes 228 and 200 becomes 255. The
        // base's alpha is kept.
        for (int32_t shift : {16, 8, 0}) {
            const uint32_t channel = (base >> shift) & 0xFF;
            light |= (channel < 127 ? channel + 128 : 255) << shift;
        }
        base = light;
        FillArea(*image, 3 * px, t, w - 4 * px - 1, b - px - 1, base);
        const int32_t left = 3 * px + px;
        const int32_t right = w - 4 * px - 1 - px;
        for (int32_t x = left; x <= right; ++x) {
            const double f = right > left ? double(x - left) / (right - left) : 0.0;
            // The shade runs from 24 darker at the left to 24 lighter at the right. A channel of
            // 255 goes from 231 back up to 255, where the clamp holds it.
            const int32_t delta = int32_t(-24 + 48 * f);
            uint32_t colour = base & 0xFF000000u;
            for (int32_t shift : {16, 8, 0})
                colour |= uint32_t(std::clamp(int32_t((base >> shift) & 0xFF) + delta, 0, 255)) << shift;
            FillArea(*image, x, t + px, x, b - px - 1 - px, colour);
        }
        const cXSheetViewState& view = clip->mXSheetViewState;
        if (view.mRangeSource == source) {
            // A range may have been dragged upwards, with its first frame below its last, so the
            // ends are sorted before drawing.
            const int32_t y0 = RowY(std::min(view.mRangeFirst, view.mRangeLast));
            // The top of the row after the range, less one pixel, is the last pixel of the range.
            // The mark is a strip 12 units wide at each side, which leaves the middle to the
            // labels or thumbnails.
            const int32_t y1 = RowY(std::max(view.mRangeFirst, view.mRangeLast) + 1) - 1;
            FillArea(*image, 2 * px, y0, 2 * px + UiScale(12) - 1, y1, GetSchemeColor(34));
            FillArea(*image, w - 3 * px - UiScale(12), y0, w - 3 * px - 1, y1, GetSchemeColor(34));
        }
        // Thumbnails: each visible frame at the clip's size, scaled into one box-sized image reused for every row.
        if (mThumbnails != 0 && clip->mWidth > 0 && clip->mHeight > 0) {
            int32_t boxWidth = 0;
            int32_t boxHeight = 0;
            ThumbnailBox(boxWidth, boxHeight);
            // Both buffers are made once before the loop, since each holds a full picture and is
            // overwritten for each row.
            cRGBABlock frame(clip->mWidth, clip->mHeight);
            cRGBABlock thumbnail(std::max(boxWidth, 1), std::max(boxHeight, 1));
            for (int32_t row = std::max(RowAt(0), 0); row < frames && RowY(row) < height; ++row) {
                // A frame that gives no image is skipped, and the bar shows through in its place.
                if (!frame.HasPixels() || !thumbnail.HasPixels() ||
                    !GetXSheetSourceFrameImage(*clip, *record, row, frame))
                    continue;
                frame.CopyScaledTo(0, &thumbnail, 0);
                thumbnail.CopyRectClipDst(0, 0, image, (w - boxWidth - px) / 2,
                                          RowY(row) + (rowHeight - boxHeight - px) / 2, boxWidth, boxHeight);
            }
        }
        // The black frame and the lines between the rows.
        FillArea(*image, 2 * px, t - px, w - 3 * px - 1, t - 1, kBlack);
        FillArea(*image, 2 * px, b - px, w - 3 * px - 1, b - 1, kBlack);
        FillArea(*image, 2 * px, t - px, 3 * px - 1, b - 1, kBlack);
        FillArea(*image, w - 4 * px, t - px, w - 3 * px - 1, b - 1, kBlack);
        // Lines and labels come after the thumbnails so that these cannot cover them.
        for (int32_t row = std::max(RowAt(0), 0); row < frames && RowY(row) < height; ++row) {
            const int32_t y = RowY(row);
            FillArea(*image, 2 * px, y - px, w - 3 * px - 1, y - 1, kBlack);
            cWString label;
            // A frame without a label keeps its dividing line and loses just the text.
            if (!mSources->GetFrameLabel(source, row, label))
                continue;
            const int32_t textWidth = MeasureText(label.View().data(), label.Length());
            // Over a thumbnail the label sits near the bottom, at 50 of a 55 pixel row; in a plain
            // row of 17 it is centred with its baseline at 13.
            const int32_t baseline =
                mThumbnails != 0 ? y + rowHeight - UiScale(2) - UiScale(3) : y + rowHeight / 2 + UiScale(5);
            DrawTextLine(label.View().data(), image, kBlack, (w - textWidth) / 2, baseline, 0, y, w - 1,
                         y + rowHeight - 1);
        }
    }
    FillArea(*image, w - 1, 0, w - 1, height - 1, kDarkGrey);
    const int32_t id = kFirstColumn + source;
    if (!mColumnsWindow->HasGadget(id))
        mColumnsWindow->AddPlainGadgetPx(id, ColumnX(source), 0, w, height, cWString());
    else
        mColumnsWindow->MoveGadget(id, UiUnscale(ColumnX(source)), 0, true);
    cAIRequester::SetGadgetImage(mColumnsWindow, id, image, 0);
}

// ---- Events ---------------------------------------------------------------------------------------------------------

void cXSheetSourcesGadget3::ScrollBy(int32_t dx, int32_t dy) {
    cXSheetViewState* view = ViewOf(GetClip());
    if (view == nullptr)
        return;
    if (dy != 0) {
        // The offset stays between 0 and one less than the part that does not fit. If everything
        // fits, the inner maximum makes that limit 0. A wheel step ends at the same limits.
        view->mSourceScrollY =
            std::max(0, std::min(std::max(TotalHeight() - VisibleHeight() - 1, 0), view->mSourceScrollY + dy));
        UpdateScrollers();
        DrawFrameColumn(false);
        // Going up or down leaves the gadgets in place and changes their images alone, so no
        // rebuild is needed.
        DrawColumns(false);
    }
    if (dx != 0) {
        view->mSourceScrollX =
            std::max(0, std::min(std::max(TotalWidth() - VisibleWidth() - 1, 0), view->mSourceScrollX + dx));
        UpdateScrollers();
        DrawHeader(false);
        // Sideways the columns move, and DrawColumns skips those out of view, so without a rebuild
        // their gadgets would stay where they last stood.
        DrawColumns(true);
    }
}

int64_t cXSheetSourcesGadget3::HandleAreaEvent(uint32_t code, void* data) {
    cXSheetViewState* view = ViewOf(GetClip());
    switch (code) {
    case kSourcePress:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data)) {
            switch (event->gadget) {
            case kScrollDown:
                // An arrow moves by 15 pixels up or down and 30 sideways, once for each press.
                ScrollBy(0, 15);
                break;
            case kScrollUp:
                ScrollBy(0, -15);
                break;
            case kScrollLeft:
                ScrollBy(-30, 0);
                break;
            case kScrollRight:
                ScrollBy(30, 0);
                break;
            default:
                break;
            }
        }
        return 1;
    case kSourceRelease:
        // A plain left click on the header selects a source, and it does so at the release, not at
        // the press.
        if (const auto* event = static_cast<const cAIPointerEvent*>(data);
            event != nullptr && event->gadget == kHeader && (event->buttons & 1) != 0 && event->modifiers == 0) {
            // Pointer events carry points relative to their gadget.
            const int32_t source = ColumnAt(int32_t(event->x));
            // ColumnAt can give -1 or the count; a click there, beside the columns, clears the
            // selection.
            if (source >= 0 && source < mSources->GetCount())
                mSources->Select(source);
            else
                mSources->ClearSelection();
            // Select and ClearSelection are interim steps, and the panel's details follow when the
            // selection is committed.
            mSources->CommitSelection();
            DrawHeader(false);
        }
        return 1;
    case kSourceScrollMoved:
    case kSourceScrollReleased:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data); event != nullptr && view != nullptr) {
            int32_t total = 0;
            int32_t visible = 0;
            int32_t position = 0;
            // Here the scroller leads: it has already moved, and its position is copied into the
            // view state.
            mArea->GetScrollerValues(event->gadget, &total, &visible, &position);
            if (event->gadget == kVerticalScroller) {
                view->mSourceScrollY = position;
                DrawFrameColumn(false);
                DrawColumns(false);
            } else if (event->gadget == kHorizontalScroller) {
                view->mSourceScrollX = position;
                DrawHeader(false);
                DrawColumns(true);
            }
            // While the bar is held its values are left alone; they are set again from the view
            // state after it is let go.
            if (code == kSourceScrollReleased)
                UpdateScrollers();
        }
        return 1;
    case kSourceWheel:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data); event != nullptr && view != nullptr) {
            // Positive steps go up by 15 pixels each: -3 from the top gives 45. The outer maximum
            // gives 0 when the rows all fit and the limit would be negative.
            view->mSourceScrollY = std::max(0, std::min(TotalHeight() - VisibleHeight() - 1,
                                                        view->mSourceScrollY - 15 * event->value));
            UpdateScrollers();
            DrawFrameColumn(false);
            DrawColumns(false);
            return kSourceTaken;
        }
        return 1;
    default:
        return 1;
    }
}

int64_t cXSheetSourcesGadget3::HandleColumnsEvent(uint32_t code, void* data) {
    // Only the press, drag and release carry a pointer record (the pointer-shape query, for one, carries a smaller
    // record of its own).
    if (code != kSourcePress && code != kSourceDrag && code != kSourceRelease)
        return 1;
    const auto* event = static_cast<const cAIPointerEvent*>(data);
    cMultiProject* clip = GetClip();
    if (event == nullptr || clip == nullptr)
        return 1;
    const uint32_t modifiers = uint32_t(event->modifiers) & (kModifierShift | kModifierControl);
    if (code == kSourceDrag) {
        // Without a drag, as after a press that hit no frame, the moves are ignored.
        if (gCurrentDrag != nullptr)
            gCurrentDrag->Move(int32_t(event->x), int32_t(event->y), event->buttons, modifiers);
        return 1;
    }
    if (code == kSourceRelease) {
        if (cX3DragSourceFunction* drag = gCurrentDrag) {
            // Cleared before the mode's Release runs, because that may send a drop to another
            // window, and events caused by it must not find the drag still active.
            gCurrentDrag = nullptr;
            drag->Release(int32_t(event->x), int32_t(event->y), event->buttons, modifiers, event->pen);
        }
        return 1;
    }
    if (code != kSourcePress)
        return 1;
    // Column gadgets are numbered from kFirstColumn in the order of the sources, and an index
    // without a source ends in the null check below.
    const int32_t source = event->gadget - kFirstColumn;
    const cXSheetSource* record = GetXSheetSource(*clip, source);
    if (record == nullptr)
        return 1;
    cXSheetViewState& view = clip->mXSheetViewState;
    const int32_t frames = GetXSheetSourceFrameCount(*clip, *record);
    // A double click starts no drag. With shift alone it marks the whole source, frame 0 to the
    // last; a source without frames is left as it is.
    if (event->doubleClick) {
        if (modifiers == kModifierShift && frames > 0) {
            view.mRangeSource = source;
            view.mRangeFirst = 0;
            view.mRangeLast = frames - 1;
            DrawColumns(false);
        }
        return 1;
    }
    // The point is relative to the column's gadget, as the drags' points are.
    const int32_t x = int32_t(event->x);
    const int32_t y = int32_t(event->y);
    // The column's image is passed so that the thumbnail is looked for at the width really drawn.
    const int32_t row = HitFrame(cAIRequester::GetGadgetImage(mColumnsWindow, event->gadget, false), source, x, y);
    // With thumbnails on, a press beside the picture ends here and does not even select the
    // source.
    if (row < 0)
        return 1;
    const bool left = (event->buttons & 1) != 0;
    const bool right = (event->buttons & 2) != 0;
    if (left && modifiers == 0) {
        mSources->Select(source);
        mSources->CommitSelection();
        DrawHeader(false);
        SetSelectionKind(kSelectionKindSourceFrames);
        // Starts from a fresh object, so no distance or cursor of an earlier drag carries over.
        gDropDrag = cXSourceDragnDrop();
        gDropDrag.columns = mColumnsWindow;
        gDropDrag.grid = this;
        gDropDrag.source = source;
        gDropDrag.pressX = int32_t(event->x);
        gDropDrag.pressY = int32_t(event->y);
        gDropDrag.modifiers = modifiers;
        gDropDrag.row = row;
        // A press inside the marked range keeps it, so several frames can be dragged together.
        // With 1 to 2 marked, a press on 2 keeps both and a press on 3 marks 3 alone.
        if (view.mRangeSource != source || row < std::min(view.mRangeFirst, view.mRangeLast) ||
            row > std::max(view.mRangeFirst, view.mRangeLast)) {
            view.mRangeSource = source;
            view.mRangeFirst = row;
            view.mRangeLast = row;
            // Redraws all visible columns, as the old range may have been marked in another
            // source.
            DrawColumns(false);
        }
        gCurrentDrag = &gDropDrag;
    } else if (right && modifiers == 0) {
        cAIMenu menu;
        menu.AddItem(nBase::nUserInteraction::LocalizedText(29740), 1, 0, nullptr, nullptr);
        menu.AddItem(nBase::nUserInteraction::LocalizedText(29741), 2, 0, nullptr, nullptr);
        menu.AddItem(nBase::nUserInteraction::LocalizedText(29742), 3, 0, nullptr, nullptr);
        // Choice 1 marks the whole source, 2 the frame under the pointer, and 3 copies the source
        // frames without changing the range.
        const int32_t chosen = menu.Popup(-1);
        if (chosen == 1 || chosen == 2) {
            view.mRangeSource = source;
            view.mRangeFirst = chosen == 1 ? 0 : row;
            view.mRangeLast = chosen == 1 ? frames - 1 : row;
        } else if (chosen == 3) {
            CopyXSheetSourceFrames();
        }
        DrawColumns(false);
    } else if (left && modifiers == kModifierShift) {
        // With shift the pressed frame becomes the fixed end of a new range, whatever was marked
        // before.
        view.mRangeSource = source;
        view.mRangeFirst = row;
        view.mRangeLast = row;
        DrawColumns(false);
        mSources->Select(source);
        mSources->CommitSelection();
        DrawHeader(false);
        SetSelectionKind(kSelectionKindSourceFrames);
        gSelectDrag = cXSelectImageSource();
        gSelectDrag.grid = this;
        gSelectDrag.source = source;
        gSelectDrag.pressX = int32_t(event->x);
        gSelectDrag.pressY = int32_t(event->y);
        gSelectDrag.modifiers = modifiers;
        // The row is kept apart from the view state because a small movement hides the range
        // there, and a later one needs the start again.
        gSelectDrag.anchor = row;
        gCurrentDrag = &gSelectDrag;
    }
    return 1;
}

// ---- Drag modes -----------------------------------------------------------------------------------------------------

void cXSelectImageSource::Move(int32_t x, int32_t y, int32_t, uint32_t) {
    cMultiProject* clip = grid != nullptr ? grid->GetClip() : nullptr;
    const cXSheetSource* record = clip != nullptr ? GetXSheetSource(*clip, source) : nullptr;
    if (record == nullptr)
        return;
    // Holds the greatest distance so far and does not shrink when the pointer comes back.
    moved = std::max({moved, std::abs(x - pressX), std::abs(y - pressY)});
    cXSheetViewState& view = clip->mXSheetViewState;
    // Height alone decides. Within 2 pixels of the press no range is shown; beyond that it runs
    // from the anchor to the pointer's row, and going back hides it again.
    if (std::abs(y - pressY) > 2) {
        const int32_t frames = GetXSheetSourceFrameCount(*clip, *record);
        view.mRangeSource = source;
        view.mRangeFirst = anchor;
        // A point above the column gives a negative row (stopped at frame 0).
        const int32_t row = y < 0 ? -1 : grid->RowAt(y);
        // Below the last frame the range stops there. The inner maximum keeps the clamp's upper
        // end at 0 or more when a source has no frames.
        view.mRangeLast = std::clamp(row, 0, std::max(frames - 1, 0));
    } else {
        view.mRangeSource = -1;
    }
    // The range lies in this source for the whole drag, so redrawing its one column is enough.
    grid->DrawColumn(source, record);
}

void cXSelectImageSource::Release(int32_t x, int32_t y, int32_t button, uint32_t modifiers, const cPenEvent*) {
    // The last point counts as a move, so the range ends at the release even if no move was
    // reported there.
    Move(x, y, button, modifiers);
    cMultiProject* clip = grid != nullptr ? grid->GetClip() : nullptr;
    if (clip == nullptr)
        return;
    // A real drag keeps its range. Shift and a click, or a return to the height of the press,
    // falls through and hides it.
    if (moved > 2 && std::abs(y - pressY) > 2) {
        nPlayback::Hooks().RefreshRemoteControl(clip);
        return;
    }
    clip->mXSheetViewState.mRangeSource = -1;
    grid->DrawColumn(source, GetXSheetSource(*clip, source));
}

void cXSourceDragnDrop::Move(int32_t x, int32_t y, int32_t, uint32_t) {
    moved = std::max({moved, std::abs(x - pressX), std::abs(y - pressY)});
    // The pointer's shape is left alone until the drag has gone 3 pixels up or down.
    if (std::abs(y - pressY) < 3 || columns == nullptr || !IsRequesterValid(columns))
        return;
    // The pointer shows whether the window under it takes the frames.
    int32_t screenX = 0;
    int32_t screenY = 0;
    // The events are relative to the column, while the search for the window underneath needs
    // screen points.
    columns->GadgetToScreen(nXSheetSourceIds::kFirstColumn + source, x, y, &screenX, &screenY);
    cAIRequester* target = nullptr;
    int32_t gadgetId = 0;
    int32_t shape = kSourceCursorRefused;
    if (FindGadgetAtScreen(screenX, screenY, &target, &gadgetId) && target != nullptr) {
        cXSheetDragOver query;
        query.screenX = screenX;
        query.screenY = screenY;
        // The target answers by setting accept in the query. With no window there, or accept left
        // at 0, the refusing shape is shown.
        target->SendEvent(nXSheetGrid::kEventDragOver, &query);
        shape = query.accept != 0 ? kSourceCursorAccepted : kSourceCursorRefused;
    }
    int32_t slot = 0;
    // The earlier shape is taken off before the new one goes on, so repeated moves do not pile up
    // cursors.
    PopCursor(savedCursor);
    PushCursor(slot, shape);
    savedCursor = slot;
}

void cXSourceDragnDrop::Release(int32_t x, int32_t y, int32_t, uint32_t modifiers, const cPenEvent* event) {
    // Done before any early return, so the drag's pointer shape is gone whichever way the release
    // ends.
    PopCursor(savedCursor);
    savedCursor = 0;
    moved = std::max({moved, std::abs(x - pressX), std::abs(y - pressY)});
    cMultiProject* clip = grid != nullptr ? grid->GetClip() : nullptr;
    if (clip == nullptr || columns == nullptr || !IsRequesterValid(columns))
        return;
    // Movement in either direction counts here, so a drag straight to the side is a drop and not a
    // click.
    if (moved <= 2) {
        // A click: the source stays selected, the frame range hides.
        clip->mXSheetViewState.mRangeSource = -1;
        grid->DrawColumn(source, GetXSheetSource(*clip, source));
        return;
    }
    int32_t screenX = 0;
    int32_t screenY = 0;
    columns->GadgetToScreen(nXSheetSourceIds::kFirstColumn + source, x, y, &screenX, &screenY);
    cAIRequester* target = nullptr;
    int32_t gadgetId = 0;
    if (FindGadgetAtScreen(screenX, screenY, &target, &gadgetId) && target != nullptr) {
        cXSheetDragOver query;
        query.screenX = screenX;
        query.screenY = screenY;
        // The target is asked again at the point of release, since the last move may have been
        // over another window.
        target->SendEvent(nXSheetGrid::kEventDragOver, &query);
        if (query.accept != 0) {
            cXSheetDropEvent drop;
            drop.pen = const_cast<cPenEvent*>(event);
            drop.screenX = screenX;
            drop.screenY = screenY;
            drop.modifiers = int32_t(modifiers);
            // The frames travel as cell texts, worked out at the drop from the marked range, so
            // the receiver needs to know nothing of this grid.
            drop.cells = XSheetSourceRangeCells(*clip);
            target->SendEvent(nXSheetGrid::kEventDrop, &drop);
        }
    }
    // Reached whether or not a window took the frames.
    nPlayback::Hooks().RefreshRemoteControl(clip);
}

cWStringList XSheetSourceRangeCells(cMultiProject& clip) {
    cWStringList cells;
    const cXSheetViewState& view = clip.mXSheetViewState;
    // A negative source means that no range is marked, and the list stays empty.
    if (view.mRangeSource < 0)
        return cells;
    const cXSheetSources3& sources = GetXSheetSources(clip);
    // Goes from the lower to the higher frame whichever way the range was dragged, so 2 to 0 gives
    // the cells of 0, 1 and 2.
    for (int32_t frame = std::min(view.mRangeFirst, view.mRangeLast);
         frame <= std::max(view.mRangeFirst, view.mRangeLast); ++frame) {
        cWString text;
        // A frame without a name adds an empty text and is not skipped, so each cell keeps its
        // distance from the first one in the range.
        if (!sources.GetCellName(view.mRangeSource, frame, text))
            text = cWString();
        cells.Append(text);
    }
    return cells;
}

cX3DragSourceFunction* CurrentXSheetSourceDrag() {
    // Null outside a drag, and already null while the drag's own Release runs.
    return gCurrentDrag;
}
