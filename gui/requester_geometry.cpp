// Geometry of requesters: the bounds core every resize goes through, moves with and without clamping to the screen,
// the normal rectangle, maximising to a monitor and restoring, the position and size queries, docking, and saving
// and loading panel layouts.
#include "gui/requester_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "foundation/thread.h"
#include "gui/button.h"
#include "gui/gadget_ops.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

// A rectangle in screen pixels whose right and bottom edges, x + width and y + height, lie just
// outside it.
struct cGeometryArea {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Bound of the positions and sizes a layout may give, in interface units: far beyond any screen, far below overflow.
constexpr int32_t kLayoutValueLimit = 1 << 20;

// Screen size when there is no display yet.
constexpr int32_t kMinScreenWidth = 320;
constexpr int32_t kMinScreenHeight = 240;

// Such a requester is a child: its mX and mY count from the gadget's corner, so moves skip the
// screen clamp and repaints go through the gadget.
bool HasParentGadget(const cAIRequester* requester) {
    return requester->mParentGadget != nullptr;
}

// The screen less the edge-attached windows; the drawable area when nobody tells otherwise.
cGeometryArea FreeMainArea() {
    cGeometryArea area;
    // The seam may be unset or may answer false. Whatever it wrote before answering false is
    // dropped, because the fallbacks below build their own area.
    if (ToolkitSeams().getFreeMainArea != nullptr &&
        ToolkitSeams().getFreeMainArea(&area.x, &area.y, &area.width, &area.height))
        return area;
    if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr)
        return {0, 0, display->width, display->height};
    return {0, 0, kMinScreenWidth, kMinScreenHeight};
}

// The monitor area under the point cut to the free main area. When the monitor is unknown, or does not meet the
// free area at all, the free area alone.
cGeometryArea MaximiseArea(int32_t x, int32_t y) {
    const cGeometryArea free = FreeMainArea();
    cGeometryArea monitor;
    if (!GetMonitorArea(x, y, monitor.x, monitor.y, monitor.width, monitor.height))
        return free;
    // The overlap of both rectangles. A free area of 0, 40, 1920 x 1040 on a monitor of 0, 0, 1920
    // x 1080 gives left 0, top 40, right 1920, bottom 1080, so 1920 x 1040 at 0, 40.
    const int32_t left = std::max(free.x, monitor.x);
    const int32_t top = std::max(free.y, monitor.y);
    const int32_t right = std::min(free.x + free.width, monitor.x + monitor.width);
    const int32_t bottom = std::min(free.y + free.height, monitor.y + monitor.height);
    if (right <= left || bottom <= top)
        return free;
    return {left, top, right - left, bottom - top};
}

// Lays the frame gadgets out again, draws them and sends the title-bar strip to the screen.
void RedrawTitleStrip(cAIRequester* requester) {
    if (!requester->mOpen)
        return;
    requester->LayoutSystemGadgets();
    requester->DrawSystemGadgets();
    const cAIButton* title = cAIRequester::FindGadget(requester, cAIRequester::kTitleGadget);
    // Gadget edges are inclusive, hence the + 1 in the flush: a title ending at row 23 gives a
    // strip 24 rows high. Without a title gadget the strip ends at the last row above the inner
    // area.
    const int32_t bottom = title != nullptr ? title->mY2 : requester->mInnerTop - 1;
    requester->FlushRect(0, 0, requester->mWidth, bottom + 1);
}

// A child's old and new frame rectangles (gadget-relative), joined and cut to its parent gadget, are repainted by
// the gadget and flushed in the parent.
void RepaintInParent(cAIRequester* child, int32_t oldX, int32_t oldY, int32_t oldWidth, int32_t oldHeight) {
    // The caller must have checked that the child has a parent gadget, since it is used here
    // without a test.
    cAIButton* gadget = child->mParentGadget;
    cAIRequester* parent = child->mParent != nullptr ? child->mParent : gadget->mOwner;
    if (!IsRequesterValid(parent))
        return;
    const int32_t gadgetWidth = gadget->mX2 - gadget->mX1 + 1;
    const int32_t gadgetHeight = gadget->mY2 - gadget->mY1 + 1;
    // A 50 x 40 child moved from 10, 10 to 30, 10 in a 100 x 60 gadget gives left 10, right 80,
    // top 10, bottom 50: one 70 x 40 repaint covers both the vacated and the new place.
    const int32_t left = std::max(std::min(oldX, child->mX), 0);
    const int32_t top = std::max(std::min(oldY, child->mY), 0);
    const int32_t right = std::min(std::max(oldX + oldWidth, child->mX + child->mWidth), gadgetWidth);
    const int32_t bottom = std::min(std::max(oldY + oldHeight, child->mY + child->mHeight), gadgetHeight);
    if (right <= left || bottom <= top)
        return;
    // From here on the coordinates count from the parent's frame, as the gadget's own edges do.
    // The gadget must draw before the parent flushes, or the old picture would be sent.
    const int32_t x = gadget->mX1 + left;
    const int32_t y = gadget->mY1 + top;
    gadget->DrawRect(x, y, right - left, bottom - top);
    parent->FlushRect(x, y, right - left, bottom - top);
}

// Expands a collapsed requester, then asks its owner (event 120 to maximise, 121 to restore) with the busy count
// raised. False when refused, without a callback, or when the requester went away.
bool ExpandAndAsk(cAIRequester* requester, uint32_t code) {
    // Expanding and the owner's callback can both delete the requester, so the pointer is paired
    // with its serial and tested after each of them.
    const cRequesterRef ref{requester, requester->mSerial};
    if (requester->mCollapsed) {
        requester->Expand();
        if (!ref.StillThere())
            return false;
    }
    if (requester->mEventCallback == nullptr)
        return false;
    // While the count is raised, a SetBounds call made by the owner on a maximised requester goes
    // to ApplyBounds instead of starting another restore.
    ++requester->mBusyCount;
    const int64_t answer = requester->SendEvent(code, nullptr);
    // When the requester is gone its count must not be touched either, so this test comes before
    // the decrement.
    if (!ref.StillThere())
        return false;
    --requester->mBusyCount;
    return answer != 0;
}

// The drawable size, 0 x 0 without a display.
void DrawableSize(int32_t* width, int32_t* height) {
    const cDisplayRecord* display = GetMainDisplay();
    *width = display != nullptr ? display->width : 0;
    *height = display != nullptr ? display->height : 0;
}

// What the position queries report for a requester that is not valid: the screen centre less 100.
void FallbackPosition(int32_t* x, int32_t* y) {
    // On a 1920 x 1080 display this reports 860, 440. Without a display the size stays 0 x 0 and
    // the answer is -100, -100.
    int32_t width = 0;
    int32_t height = 0;
    DrawableSize(&width, &height);
    if (x != nullptr)
        *x = width / 2 - 100;
    if (y != nullptr)
        *y = height / 2 - 100;
}

// Lets callers of the queries pass null for a value they do not need.
void Put(int32_t* target, int32_t value) {
    if (target != nullptr)
        *target = value;
}

// The inner rectangle a maximised requester gets on an area.
cAILayoutRect MaximisedRect(const cAIRequester* requester, const cGeometryArea& area) {
    // The border is the frame size less the inner size. With a 400 x 300 frame around a 392 x 270
    // inner area at 4, 26, an area of 1920 x 1080 at 0, 0 gives 1912 x 1050 at 4, 26. An area
    // smaller than the border still yields a size of 1.
    return cAILayoutRect(area.x + requester->mInnerLeft, area.y + requester->mInnerTop,
                         std::max(1, area.width - requester->mWidth + requester->mInnerWidth),
                         std::max(1, area.height - requester->mHeight + requester->mInnerHeight), 0);
}

// The rectangle a layout saves and starts from: the normal one where the requester is maximised (position and
// size) or collapsed (size), else the current inner one.
void NormalRect(const cAIRequester* r, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = r->mMaximised ? r->mSavedX : r->mX + r->mInnerLeft;
    *y = r->mMaximised ? r->mSavedY : r->mY + r->mInnerTop;
    // Collapsing affects the size alone here: a collapsed requester still reports its current
    // position, while a maximised one takes both from the saved rectangle.
    const bool saved = r->mMaximised || r->mCollapsed;
    *width = saved ? r->mSavedWidth : r->mInnerWidth;
    *height = saved ? r->mSavedHeight : r->mInnerHeight;
}

// Without the seam no id leads to a bin, so LoadLayout then leaves the requester undocked.
cAIReqBin* FindBinThroughSeam(int32_t id) {
    return ToolkitSeams().findBinById != nullptr ? ToolkitSeams().findBinById(id) : nullptr;
}

// Zero is what a layout stores for an undocked requester, and also what it stores when the seam is
// unset.
int32_t BinId(const cAIReqBin* bin) {
    if (bin == nullptr)
        return 0;
    return ToolkitSeams().getBinId != nullptr ? ToolkitSeams().getBinId(bin) : 0;
}

void SetCollapsed(cAIRequester* requester, bool collapsed) {
    if (collapsed)
        requester->Collapse();
    else
        requester->Expand();
}

} // namespace

// Saves the inner rectangle, not the frame. Doing nothing while maximised or collapsed is what
// keeps the rectangle to return to: ApplyBounds calls this after each change, and would otherwise
// overwrite it with the maximised or collapsed geometry.
void cAIRequester::StoreNormalRect() {
    if (mMaximised || mCollapsed)
        return;
    mSavedX = mX + mInnerLeft;
    mSavedY = mY + mInnerTop;
    mSavedWidth = mInnerWidth;
    mSavedHeight = mInnerHeight;
}

// Takes a frame rectangle, offers the matching inner one to the owner with event 122, and commits
// what the owner made of it. Event 123 then reports the result before the drawing. The answer is
// false when nothing was applied, and true once the bounds are accepted, even if the requester
// goes away during event 123.
bool cAIRequester::ApplyBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsRequesterValid(this))
        return false;
    const cRequesterRef ref{this, mSerial};
    // Borders stay constant, so the inner size changes by as much as the frame: with a 400 wide
    // frame and a 392 wide inner area, a request for 500 proposes 392 + 500 - 400 = 492.
    cAILayoutRect proposal(x + mInnerLeft, y + mInnerTop, mInnerWidth + std::max(width, 1) - mWidth,
                           mInnerHeight + std::max(height, 1) - mHeight, 0);
    // The order of the tests matters: the survival check has to follow the event, because the
    // callback may delete the requester. Without a callback nobody can accept, which counts as a
    // refusal.
    if (mEventCallback == nullptr || SendEvent(122, &proposal) == 0 || !ref.StillThere())
        return false;

    // The owner may have altered the proposal, so the frame is worked out again from it: an inner
    // width of 492 gives 400 + 492 - 392 = 500.
    const int32_t newX = proposal.x - mInnerLeft;
    const int32_t newY = proposal.y - mInnerTop;
    const int32_t newWidth = mWidth + proposal.width - mInnerWidth;
    const int32_t newHeight = mHeight + proposal.height - mInnerHeight;
    // A proposal shrunk below the frame's own borders cannot be drawn.
    if (newWidth < 1 || newHeight < 1 || proposal.width < 0 || proposal.height < 0)
        return false;

    // The old frame is needed after the fields change, to repaint the place it leaves.
    const int32_t oldX = mX;
    const int32_t oldY = mY;
    const int32_t oldWidth = mWidth;
    const int32_t oldHeight = mHeight;
    const bool sizeChanged = proposal.width != mInnerWidth || proposal.height != mInnerHeight;
    if (newX != mX || newY != mY || sizeChanged) {
        // A closed requester keeps no buffers of the old size. The pointers are cleared because
        // later code tests them for null.
        if (!mOpen) {
            delete mBackBuffer;
            delete mSaveBuffer;
            mBackBuffer = nullptr;
            mSaveBuffer = nullptr;
        } else if (sizeChanged || mBackBuffer == nullptr) {
            // The new buffer is made and checked before the old one or a geometry field is
            // touched, so running out of memory leaves the requester as it was. A pure move keeps
            // the existing buffer.
            auto* buffer = new cRGBABlock(newWidth, newHeight);
            if (!buffer->HasPixels()) {
                delete buffer;
                return false;
            }
            delete mBackBuffer;
            mBackBuffer = buffer;
            if (mSaveBuffer == nullptr)
                mSaveBuffer = new cRGBABlock(newWidth, newHeight);
            else
                mSaveBuffer->Resize(newWidth, newHeight);
        }
        mX = newX;
        mY = newY;
        mWidth = newWidth;
        mHeight = newHeight;
        mInnerWidth = proposal.width;
        mInnerHeight = proposal.height;
        // Has to follow the assignments, since it copies the fields just written.
        StoreNormalRect();
    }

    // Sent even when the accepted rectangle equals the current one, so the owner can count on it
    // after each accepted event 122.
    SendEvent(123, nullptr);
    if (!ref.StillThere())
        return true;
    if (!mOpen)
        return true;
    // The frame goes first because the gadgets are drawn on top of it, and the system gadgets need
    // their new places before they are drawn.
    DrawFrame();
    LayoutSystemGadgets();
    DrawGadgets();
    // Who shows the result depends on where the requester lives: a bin is asked to lay out again,
    // a child is repainted through its parent gadget, and a free one repairs the screen itself.
    if (mBin != nullptr) {
        if (ToolkitSeams().markBinForLayout != nullptr)
            ToolkitSeams().markBinForLayout(mBin);
    } else if (HasParentGadget(this)) {
        // A parent with its update lock raised is left alone, so nothing is repainted in it from
        // here.
        cAIRequester* parent = mParent != nullptr ? mParent : mParentGadget->mOwner;
        if (IsRequesterValid(parent) && parent->mUpdateLock == 0)
            RepaintInParent(this, oldX, oldY, oldWidth, oldHeight);
    } else if (mShown) {
        UncoverArea(mFrontLink, oldX, oldY, oldWidth, oldHeight);
        FlushRect(0, 0, mWidth, mHeight);
    }
    return true;
}

// Takes the frame's corner, as MoveToUnclamped does, not the inner area's.
bool cAIRequester::MoveToClamped(int32_t x, int32_t y) {
    return MoveToUnclamped(x, y, false);
}

// Moves the frame without asking or telling the owner; MoveToScreen and AnimateMove send event 108
// themselves. The normal rectangle is not updated here: MaximiseAt and DockInto store it when they
// start.
bool cAIRequester::MoveToUnclamped(int32_t x, int32_t y, bool noClamp) {
    if (x == mX && y == mY)
        return true;
    if (!HasParentGadget(this) && !noClamp) {
        if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr) {
            // Enough of the frame stays on screen to be caught again with the pointer.
            x = std::max(std::min(x, display->width - UiScale(10)), UiScale(10) - mWidth);
            // With UiScale at one to one, a 400 x 300 frame on a 1920 x 1080 display keeps x
            // within -390 to 1910 and y within -290 to 1075.
            y = std::max(std::min(y, display->height - UiScale(5)), UiScale(10) - mHeight);
        }
    }
    // Tested again because clamping may have led back to the current place, for instance when
    // dragging further against a limit.
    if (x == mX && y == mY)
        return true;
    const int32_t oldX = mX;
    const int32_t oldY = mY;
    mX = x;
    mY = y;
    // Nothing is on screen to repair, so the new coordinates are the whole move.
    if (!mShown || !mOpen)
        return true;
    if (HasParentGadget(this)) {
        cAIRequester* parent = mParent != nullptr ? mParent : mParentGadget->mOwner;
        // The gadget is redrawn whole, which covers the old and the new place of the child at
        // once.
        mParentGadget->Draw();
        if (IsRequesterValid(parent))
            parent->FlushGadget(mParentGadget);
    } else {
        FlushRect(0, 0, mWidth, mHeight);
        UncoverArea(this, oldX, oldY, mWidth, mHeight);
    }
    return true;
}

// Changes only the title bar. MaximiseAt sets mMaximised before calling this, so the frame is laid
// out with the state already in place.
int32_t cAIRequester::MarkMaximised() {
    RenameSystemGadget(this, kMaximiseGadget, kRestoreGadget);
    RedrawTitleStrip(this);
    return 1;
}

int32_t cAIRequester::MarkRestored() {
    RenameSystemGadget(this, kRestoreGadget, kMaximiseGadget);
    RedrawTitleStrip(this);
    return 1;
}

// The centre of the frame picks the monitor: a 400 x 300 frame at 100, 100 asks for the one under
// 300, 250.
int32_t cAIRequester::Maximise() {
    return MaximiseAt(mX + mWidth / 2, mY + mHeight / 2);
}

// Asks the owner with event 120, then hands it the full area with event 105. The geometry is not
// changed here: that happens when the owner answers with SetBounds. Zero means refused or not
// valid.
int32_t cAIRequester::MaximiseAt(int32_t x, int32_t y) {
    if (!IsRequesterValid(this))
        return 0;
    const cRequesterRef ref{this, mSerial};
    // Must come before mMaximised is set, after which storing does nothing. For a collapsed
    // requester the rectangle saved earlier is kept.
    StoreNormalRect();
    if (!ExpandAndAsk(this, 120))
        return 0;
    // Tested after the question, so that a requester which was already maximised, or became so
    // during event 120, is not sent event 105 again.
    if (mMaximised)
        return 1;

    const cGeometryArea area = MaximiseArea(x, y);
    // Set before event 105, so that the ApplyBounds this leads to does not store the maximised
    // rectangle as the normal one.
    mMaximised = true;
    cAILayoutRect rect(area.x + mInnerLeft, area.y + mInnerTop, std::max(1, area.width - mWidth + mInnerWidth),
                       std::max(1, area.height - mHeight + mInnerHeight), 0);
    MarkMaximised();

    // SetBounds restores a maximised requester whose busy count is 0. Raising the count lets the
    // owner's answer to event 105 apply the large bounds instead.
    ++mBusyCount;
    BringToFront(this, false);
    SendEvent(105, &rect);
    if (ref.StillThere())
        --mBusyCount;
    return 1;
}

// The counterpart of MaximiseAt: event 121 asks, event 105 carries the saved rectangle. SetBounds
// also uses it, by writing its new bounds into the saved fields first.
int32_t cAIRequester::Restore() {
    if (!IsRequesterValid(this))
        return 0;
    if (!ExpandAndAsk(this, 121))
        return 0;
    // A requester that was merely collapsed is finished here, having been expanded on the way
    // through ExpandAndAsk.
    if (!mMaximised)
        return 1;

    // Cleared before event 105, so the owner's SetBounds goes straight to ApplyBounds and the
    // normal rectangle is stored again. No busy count is needed for that.
    mMaximised = false;
    // SetBounds may have stored a width or height below 1, hence the lower limit.
    cAILayoutRect rect(mSavedX, mSavedY, std::max(1, mSavedWidth), std::max(1, mSavedHeight), 0);
    MarkRestored();
    SendEvent(105, &rect);
    return 1;
}

// ---- position and size queries ----

int32_t cAIRequester::GetScreenPosition(int32_t* x, int32_t* y) const {
    // Reports the inner area's corner. For a child the value still counts from the parent gadget;
    // LocalToScreen adds up the levels above.
    if (!IsRequesterValid(this)) {
        FallbackPosition(x, y);
        return 0;
    }
    Put(x, mX + mInnerLeft);
    Put(y, mY + mInnerTop);
    return 1;
}

// Turns the 1 or 0 of the plain query into 0 for success and kGadgetOpNull for failure, as the
// other checked variants do.
int32_t cAIRequester::GetPosition(int32_t* x, int32_t* y) const {
    return GetScreenPosition(x, y) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::GetFramePosition(int32_t* x, int32_t* y) const {
    if (!IsRequesterValid(this)) {
        FallbackPosition(x, y);
        return kGadgetOpNull;
    }
    Put(x, mX);
    Put(y, mY);
    return 0;
}

int32_t cAIRequester::GetInnerSize(int32_t* width, int32_t* height) const {
    const bool valid = IsRequesterValid(this);
    Put(width, valid ? mInnerWidth : 0);
    Put(height, valid ? mInnerHeight : 0);
    return valid ? 1 : 0;
}

int32_t cAIRequester::GetInnerSizeChecked(int32_t* width, int32_t* height) const {
    return GetInnerSize(width, height) != 0 ? 0 : kGadgetOpNull;
}

// Works from local values, so a requester that is not valid still gives a defined size, converted
// from 0 x 0.
int32_t cAIRequester::GetInnerSizeUnits(cIntPoint* size) const {
    int32_t width = 0;
    int32_t height = 0;
    const int32_t valid = GetInnerSize(&width, &height);
    if (size != nullptr) {
        size->x = UiUnscaleFloor(width);
        size->y = UiUnscaleFloor(height);
    }
    return valid != 0 ? 0 : kGadgetOpNull;
}

// Unlike GetNormalSize, this ignores the collapsed state, since a collapsed requester can be moved
// and its current position counts.
int32_t cAIRequester::GetNormalPosition(int32_t* x, int32_t* y) const {
    if (!IsRequesterValid(this)) {
        FallbackPosition(x, y);
        return 0;
    }
    Put(x, mMaximised ? mSavedX : mX + mInnerLeft);
    Put(y, mMaximised ? mSavedY : mY + mInnerTop);
    return 1;
}

int32_t cAIRequester::GetNormalPositionChecked(int32_t* x, int32_t* y) const {
    return GetNormalPosition(x, y) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::GetNormalSize(int32_t* width, int32_t* height) const {
    if (!IsRequesterValid(this)) {
        Put(width, 0);
        Put(height, 0);
        return 0;
    }
    const bool saved = mMaximised || mCollapsed;
    Put(width, saved ? mSavedWidth : mInnerWidth);
    Put(height, saved ? mSavedHeight : mInnerHeight);
    return 1;
}

int32_t cAIRequester::GetNormalSizeChecked(int32_t* width, int32_t* height) const {
    return GetNormalSize(width, height) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::GetNormalGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    GetNormalPosition(x, y);
    // Both queries test the same validity, so the answer of the second one stands for both.
    return GetNormalSize(width, height) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::GetGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    GetScreenPosition(x, y);
    return GetInnerSize(width, height) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::GetGeometryRect(cIntRect* rect) const {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    const int32_t answer = GetGeometry(&x, &y, &width, &height);
    if (rect != nullptr) {
        // The rectangle is filled in pixels and then converted in place to interface units, the
        // reverse of what SetRect does.
        rect->Set(x, y, width, height);
        UnscaleLayoutRect(*rect);
    }
    return answer;
}

int32_t cAIRequester::GetFrameGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    GetFramePosition(x, y);
    return GetInnerSize(width, height) != 0 ? 0 : kGadgetOpNull;
}

bool cAIRequester::IsMaximised() const {
    return IsRequesterValid(this) && mMaximised;
}

// Starts from a point in this frame and climbs the parents. A child at 5, 5 in a gadget whose
// corner is 10, 30, inside a parent at 100, 200, maps 0, 0 to 115, 235. The climb ends where the
// parent gadget or the parent is missing.
void cAIRequester::LocalToScreen(int32_t x, int32_t y, int32_t* screenX, int32_t* screenY) const {
    int32_t sx = x + mX;
    int32_t sy = y + mY;
    // A child's frame position is relative to its parent gadget, which sits in the parent's frame.
    for (const cAIRequester* child = this; child->mParentGadget != nullptr && child->mParent != nullptr;
         child = child->mParent) {
        sx += child->mParentGadget->mX1 + child->mParent->mX;
        sy += child->mParentGadget->mY1 + child->mParent->mY;
    }
    Put(screenX, sx);
    Put(screenY, sy);
}

// Answers 0 without a display, whereas GetScreenArea never reports less than 320 x 240.
int32_t GetScreenWidth() {
    int32_t width = 0;
    int32_t height = 0;
    DrawableSize(&width, &height);
    return width;
}

void GetScreenArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    int32_t w = 0;
    int32_t h = 0;
    DrawableSize(&w, &h);
    Put(x, 0);
    Put(y, 0);
    Put(width, std::max(w, kMinScreenWidth));
    Put(height, std::max(h, kMinScreenHeight));
}

// Finds the monitor under a point of the gadget and gives its area relative to this frame. The
// targets stay untouched when the answer is false.
bool cAIRequester::GetMonitorAreaAtGadget(int32_t id, int32_t x, int32_t y, int32_t* areaX, int32_t* areaY,
                                          int32_t* areaWidth, int32_t* areaHeight) const {
    if (!IsRequesterValid(this) || FindGadget(this, id) == nullptr)
        return false;
    int32_t screenX = 0;
    int32_t screenY = 0;
    GadgetToScreen(id, x, y, &screenX, &screenY);
    cGeometryArea area;
    if (!GetMonitorArea(screenX, screenY, area.x, area.y, area.width, area.height))
        return false;
    int32_t frameX = 0;
    int32_t frameY = 0;
    LocalToScreen(0, 0, &frameX, &frameY);
    // A monitor starting at 1920, 0 seen from a frame at 2000, 50 is reported at -80, -50; the
    // size needs no conversion.
    Put(areaX, area.x - frameX);
    Put(areaY, area.y - frameY);
    Put(areaWidth, area.width);
    Put(areaHeight, area.height);
    return true;
}

// ---- moves and bounds ----

int32_t cAIRequester::MoveToScreen(int32_t x, int32_t y, bool noClamp) {
    // Takes the inner area's corner. The answer is 1 for a requester that was valid at the start,
    // even if it goes away during the move.
    if (!IsRequesterValid(this))
        return 0;
    const cRequesterRef ref{this, mSerial};
    MoveToUnclamped(x - mInnerLeft, y - mInnerTop, noClamp);
    if (!ref.StillThere())
        return 1;
    // Built from the fields after the move, so the owner learns the place reached after clamping,
    // not the one asked for. It is sent even when the position did not change.
    cAIMoveEvent event{nullptr, mX + mInnerLeft, mY + mInnerTop, true, 0, 0, false};
    SendEvent(108, &event);
    return 1;
}

namespace {

double (*gAnimationNow)() = nullptr;
void (*gAnimationPause)(int32_t) = nullptr;

double AnimationNow() {
    return gAnimationNow != nullptr ? gAnimationNow() : nOS::GetMonotonicTime();
}

void AnimationPause(int32_t milliseconds) {
    if (gAnimationPause != nullptr)
        gAnimationPause(milliseconds);
    else
        nOS::Sleep(milliseconds);
}

} // namespace

// Replaces the time source and the pause of AnimateMove; a null pointer brings back the system
// one. AnimateMove loops until the clock has passed its end, so a replacement has to advance.
void SetAnimationClock(double (*now)(), void (*pause)(int32_t milliseconds)) {
    gAnimationNow = now;
    gAnimationPause = pause;
}

// Moves the inner corner along a line and returns when the move is over, so the caller waits for
// the whole duration.
void cAIRequester::AnimateMove(int32_t fromX, int32_t toX, int32_t fromY, int32_t toY, double seconds) {
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones. The requester is then not moved at all.
    if (!(seconds > 0) || !IsRequesterValid(this))
        return;
    const cRequesterRef ref{this, mSerial};
    const double start = AnimationNow();
    AnimationPause(10);
    for (double now = AnimationNow(); now < start + seconds; now = AnimationNow()) {
        if (!ref.StillThere())
            return;
        // Fast at first, slowing down into the target.
        const double f = std::sin(std::sqrt((now - start) / seconds) * std::numbers::pi / 2);
        // After a quarter of the time f is sin(pi / 4), about 0.707, so a move from 0 to 100
        // stands at trunc(101 * 0.707) = 71. The extra 1 makes up for the truncation on the way to
        // a larger coordinate.
        const auto step = [f](int32_t from, int32_t to) {
            return from + static_cast<int32_t>(std::trunc((to - from + 1) * f));
        };
        // Clamping is off, so a panel can slide in from or out past the screen edge.
        MoveToUnclamped(step(fromX, toX) - mInnerLeft, step(fromY, toY) - mInnerTop, true);
        if (!ref.StillThere())
            return;
        cAIMoveEvent event{nullptr, mX + mInnerLeft, mY + mInnerTop, true, 0, 0, false};
        SendEvent(108, &event);
        // One step every 10 ms: the screen shows each place, and the loop leaves the processor to the others.
        AnimationPause(10);
    }
    // The last step of the loop may stop short of the target, so a final move lands exactly on it
    // and sends the closing event 108.
    if (ref.StillThere())
        MoveToScreen(toX, toY, true);
}

// Takes the inner rectangle in pixels. A normal requester goes through ApplyBounds; a collapsed
// one, or a maximised one that is not busy, goes through Restore.
int32_t cAIRequester::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsRequesterValid(this))
        return 0;
    // Outside the owner's own answer to event 105 a maximised requester is restored to the new bounds rather than
    // moved while it stays maximised; a collapsed one is expanded to them.
    if (mCollapsed || (mMaximised && mBusyCount == 0)) {
        const cRequesterRef ref{this, mSerial};
        const int32_t saved[4] = {mSavedX, mSavedY, mSavedWidth, mSavedHeight};
        // Restore passes the saved rectangle on with event 105, so the new bounds have to be in
        // place before it is called.
        mSavedX = x;
        mSavedY = y;
        mSavedWidth = width;
        mSavedHeight = height;
        const int32_t answer = Restore();
        // A refused restore leaves the geometry as it was, the normal rectangle included.
        if (answer == 0 && ref.StillThere()) {
            mSavedX = saved[0];
            mSavedY = saved[1];
            mSavedWidth = saved[2];
            mSavedHeight = saved[3];
        }
        return answer;
    }
    // Adds the borders back to get a frame: an inner width of 492 with a frame of 400 around 392
    // asks for 492 + 400 - 392 = 500.
    const bool applied = ApplyBounds(x - mInnerLeft, y - mInnerTop, width + mWidth - mInnerWidth,
                                     std::max(1, height + mHeight - mInnerHeight));
    return applied ? 1 : 0;
}

bool cAIRequester::SetBoundsChecked(int32_t x, int32_t y, int32_t width, int32_t height) {
    return SetBounds(x, y, width, height) != 0;
}

bool cAIRequester::SetRect(const cIntRect& rect) {
    return SetBounds(UiScale(rect.x), UiScale(rect.y), UiScale(rect.width), UiScale(rect.height)) != 0;
}

// Keeps the inner corner where it is. The position is already in pixels, so only the size is
// scaled from interface units.
bool cAIRequester::SetSize(int32_t width, int32_t height) {
    int32_t x = 0;
    int32_t y = 0;
    GetScreenPosition(&x, &y);
    return SetBounds(x, y, UiScale(width), UiScale(height)) != 0;
}

// Takes the frame's corner, does not clamp and sends no event of its own. Unlike MoveToUnclamped
// it updates the normal rectangle and takes bins into account.
bool cAIRequester::MoveTo(cAIRequester* requester, int32_t x, int32_t y) {
    if (!IsRequesterValid(requester))
        return false;
    cAIRequester* r = requester;
    if (x == r->mX && y == r->mY)
        return true;
    const int32_t oldX = r->mX;
    const int32_t oldY = r->mY;
    r->mX = x;
    r->mY = y;
    r->StoreNormalRect();
    if (!r->mOpen)
        return true;
    if (r->mBin != nullptr) {
        if (ToolkitSeams().markBinForLayout != nullptr)
            ToolkitSeams().markBinForLayout(r->mBin);
    } else if (HasParentGadget(r)) {
        RepaintInParent(r, oldX, oldY, r->mWidth, r->mHeight);
    } else if (r->mShown) {
        UncoverArea(r->mFrontLink, oldX, oldY, r->mWidth, r->mHeight);
        // Checked again in case the requester went away while the uncovered area was repaired.
        if (IsRequesterValid(r))
            r->FlushRect(0, 0, r->mWidth, r->mHeight);
    }
    return true;
}

void cAIRequester::SetFrameSize(int32_t width, int32_t height) {
    if (!IsRequesterValid(this))
        return;
    // A collapsed or maximised requester keeps its frame; only the size it returns to changes.
    if (mCollapsed || mMaximised) {
        // The saved size is an inner one, so the borders come off: a frame width of 500 asked of a
        // 400 wide frame with 392 inside saves 492.
        mSavedWidth = mInnerWidth + width - mWidth;
        mSavedHeight = mInnerHeight + height - mHeight;
        return;
    }
    ApplyBounds(mX, mY, width, height);
}

// ---- stacking and maximised requesters ----

int32_t cAIRequester::Raise(cAIRequester* requester, bool flash) {
    if (IsRequesterValid(requester))
        BringToFront(requester, flash);
    return 0;
}

void cAIRequester::Lower(cAIRequester* requester) {
    if (IsRequesterValid(requester))
        SendToBack(requester);
}

void SetRequesterLevel(cAIRequester* requester, int32_t level) {
    if (IsRequesterValid(requester))
        cAIRequester::SetLevel(requester, level);
}

// Without the seam the level is 0, the same as when it answers false.
int32_t GetProjectWindowLevel() {
    return ToolkitSeams().isPanelToFront != nullptr && ToolkitSeams().isPanelToFront() ? 1000 : 0;
}

// Fits a requester that is already maximised to its monitor again, as after a change of the free
// area. Zero means not valid or not maximised.
int32_t cAIRequester::FitToMonitor() {
    if (!IsRequesterValid(this) || !mMaximised)
        return 0;
    const cGeometryArea area = MaximiseArea(mX + mWidth / 2, mY + mHeight / 2);
    // A frame that already fills the area is left in peace, with no event to its owner.
    if (area.x == mX && area.y == mY && area.width == mWidth && area.height == mHeight)
        return 1;
    cAILayoutRect rect = MaximisedRect(this, area);
    const cRequesterRef ref{this, mSerial};
    // Raised for the same reason as in MaximiseAt: the owner's SetBounds would otherwise restore
    // the requester instead of fitting it.
    ++mBusyCount;
    SendEvent(105, &rect);
    if (ref.StillThere())
        --mBusyCount;
    return 1;
}

int32_t FitMaximisedRequesters() {
    if (IsToolkitQuitting())
        return 0;
    // The owners' answers may delete or re-sort requesters: walk a copy of the list.
    std::vector<cRequesterRef> members;
    // Each pointer is stored with its serial, so an entry whose requester has since gone is
    // recognised before it is used.
    for (cAIRequester* r = GetBackRequester(); r != nullptr; r = r->mFrontLink)
        members.push_back({r, r->mSerial});
    for (const cRequesterRef& ref : members)
        if (ref.StillThere() && ref.requester->mMaximised)
            ref.requester->FitToMonitor();
    return 1;
}

void cAIRequester::StartResize(uint32_t edges) {
    if (!IsRequesterValid(this))
        return;
    // Set before tracking starts, so that it replaces a handler left in the field by earlier use.
    mResizeHandler = DefaultResizeHandler;
    TrackResize(this, edges);
}

void cAIRequester::StartEdgeResize(cAIRequester* requester, uint32_t edge) {
    if (IsRequesterValid(requester))
        requester->StartResize(edge);
}

// ---- docking ----

void cAIRequester::DockInto(cAIReqBin* bin) {
    // A null bin means undocking. Asking for the current bin, or undocking a requester that has
    // none, does nothing.
    if (!IsRequesterValid(this) || bin == mBin)
        return;
    StoreNormalRect();
    if (mBin != nullptr) {
        if (ToolkitSeams().removeFromBin != nullptr)
            ToolkitSeams().removeFromBin(this);
        // After leaving the bin the frame goes back to the corner of the normal rectangle, which
        // was stored above or, when maximised or collapsed, kept from before.
        mX = mSavedX - mInnerLeft;
        mY = mSavedY - mInnerTop;
        mBin = nullptr;
    } else {
        // Read before Unlink takes the requester off the list, because UncoverArea needs this
        // neighbour as its starting point.
        cAIRequester* front = mFrontLink;
        Unlink(this);
        if (mOpen && mShown)
            UncoverArea(front, mX, mY, mWidth, mHeight);
    }
    if (bin != nullptr) {
        StoreNormalRect();
        // Set before the gadgets are laid out and before addToBin runs, so both find the new bin
        // in the field.
        mBin = bin;
        LayoutSystemGadgets();
        DrawSystemGadgets();
        if (ToolkitSeams().addToBin != nullptr)
            ToolkitSeams().addToBin(bin, this);
        // A docked requester does not go back into the stacking list; the insertion below is for
        // one that is now free.
        return;
    }
    InsertByLevel(this);
    if (mOpen) {
        LayoutSystemGadgets();
        DrawSystemGadgets();
        FlushRect(0, 0, mWidth, mHeight);
    }
}

// ---- layouts ----

void cAIRequester::SaveLayout(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    if (!IsRequesterValid(this))
        return;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Saves the normal rectangle, so a maximised or collapsed requester is written with the size
    // it returns to; the flags below record its state separately.
    NormalRect(this, &x, &y, &width, &height);
    // Stored in interface units, so the layout can be loaded under a different interface scale.
    file.SetInt(section, prefix + u"WinX", UiUnscale(x));
    file.SetInt(section, prefix + u"WinY", UiUnscale(y));
    file.SetInt(section, prefix + u"WinW", UiUnscale(width));
    file.SetInt(section, prefix + u"WinH", UiUnscale(height));
    file.SetBool(section, prefix + u"WinMaximized", mMaximised);
    file.SetBool(section, prefix + u"WinCollapsed", mCollapsed);
    file.SetBool(section, prefix + u"WinVisible", mOpen);
    file.SetInt(section, prefix + u"WinBinID", BinId(mBin));
    file.SetInt(section, prefix + u"WinBinOrder", mBinOrder);
}

// The order is: read everything, set the normal rectangle, maximise, restore or place, collapse,
// dock, and at last open or close. Steps that call out to owners or bins can delete the requester,
// so its survival is tested after them.
void cAIRequester::LoadLayout(const cConfigFileInterface& file, const cWString& section, const cWString& prefix,
                              bool defaultVisible, int32_t defaultBinId) {
    if (!IsRequesterValid(this))
        return;
    const cRequesterRef ref{this, mSerial};
    // Border-only requesters keep their geometry and are never docked.
    const bool borderOnly = (mFlags & kKeepOnHideAll) != 0;
    const bool sizable = (mFlags & kSizable) != 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    NormalRect(this, &x, &y, &width, &height);
    if (!borderOnly) {
        // The file may hold anything: values are bounded before scaling so that the arithmetic cannot overflow.
        const auto read = [&](const char16_t* key, int32_t current) {
            // A missing key falls back to the current value. The limit is 1048576 units, so a
            // stored 5000000 is cut to that before UiScale sees it.
            const int32_t value = file.GetInt(section, prefix + key, UiUnscale(current));
            return UiScale(std::clamp(value, -kLayoutValueLimit, kLayoutValueLimit));
        };
        x = read(u"WinX", x);
        y = read(u"WinY", y);
        width = read(u"WinW", width);
        height = read(u"WinH", height);
    }
    // A file without a bin id leaves a docked requester in its bin; the default id counts for a
    // free one.
    const int32_t binId = file.GetInt(section, prefix + u"WinBinID", mBin != nullptr ? BinId(mBin) : defaultBinId);
    const int32_t binOrder = file.GetInt(section, prefix + u"WinBinOrder", mBinOrder);
    const bool visible = file.GetBool(section, prefix + u"WinVisible", defaultVisible);
    const bool collapsed = file.GetBool(section, prefix + u"WinCollapsed", false);
    const bool maximised = file.GetBool(section, prefix + u"WinMaximized", mMaximised);

    // A free requester with a title bar is kept where its title can be caught.
    if (FindGadget(this, kTitleGadget) != nullptr && FindBinThroughSeam(binId) == nullptr) {
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
        DrawableSize(&screenWidth, &screenHeight);
        // On a 1920 x 1080 screen a 400 x 300 panel keeps x within 5 to 1520 and y within 25 to
        // 780. The outer maximum wins when the panel is larger than the screen, or when there is
        // no display, which gives 5, 25.
        x = std::max(5, std::min(x, screenWidth - std::max(width, 5)));
        y = std::max(25, std::min(y, screenHeight - std::max(height, 25)));
    }
    // Set before the state changes below, because Restore sends this very rectangle to the owner.
    mSavedX = x;
    mSavedY = y;
    if (sizable) {
        mSavedWidth = width;
        mSavedHeight = height;
    }

    bool placed = false;
    if (maximised && FindGadget(this, kMaximiseGadget) != nullptr && !mMaximised) {
        Maximise();
        if (!ref.StillThere())
            return;
        // Maximise stores the rectangle it started from as the normal one, so the values from the
        // file are written a second time.
        mSavedX = x;
        mSavedY = y;
        mSavedWidth = width;
        mSavedHeight = height;
        placed = true;
    } else if (maximised && mMaximised) {
        // Already maximised: it keeps its monitor; the normal rectangle was set above.
        placed = true;
    } else if (!maximised && mMaximised) {
        // Restoring already offers the loaded rectangle to the owner through event 105, so no
        // separate placing follows.
        Restore();
        if (!ref.StillThere())
            return;
        placed = true;
    }
    if (!placed) {
        // A requester that is collapsed and stays so gets the height of its title strip, 2 * 2 +
        // 22 = 26 at a scale of one to one. Otherwise the borders are added: an inner height of
        // 350 with a 300 high frame around 270 gives 380.
        const int32_t frameHeight =
            collapsed && mCollapsed ? 2 * UiScale(2) + UiScale(22) : height + mHeight - mInnerHeight;
        // A requester that cannot be sized takes only the position from the file.
        if (!sizable || borderOnly)
            MoveTo(this, x - mInnerLeft, y - mInnerTop);
        else
            ApplyBounds(x - mInnerLeft, y - mInnerTop, mWidth + width - mInnerWidth, frameHeight);
        if (!ref.StillThere())
            return;
    }

    const bool collapsible = (mFlags & kCollapsible) != 0;
    if (collapsible) {
        SetCollapsed(this, collapsed);
        if (!ref.StillThere())
            return;
    }
    if (!borderOnly) {
        // Set before docking, so the order from the file is already in place when addToBin runs.
        mBinOrder = binOrder;
        // An id that leads to no bin gives null, which takes a docked requester out of its bin and
        // leaves a free one alone.
        DockInto(FindBinThroughSeam(binId));
        if (!ref.StillThere())
            return;
        if (collapsible) {
            // Applied again after docking, so that the state from the file holds whatever the bin
            // did with the requester.
            SetCollapsed(this, collapsed);
            if (!ref.StillThere())
                return;
        }
    }
    // Comes last, so that a panel which was closed appears with its final geometry and bin.
    if (visible)
        Open();
    else
        Close();
}
