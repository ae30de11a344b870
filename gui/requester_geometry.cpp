// Geometry of requesters: the bounds core every resize goes through, moves with and without clamping to the screen,
// the normal rectangle, and maximising to a monitor and restoring.
#include <algorithm>

#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

struct cArea {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Screen size when there is no display yet.
constexpr int32_t kMinScreenWidth = 320;
constexpr int32_t kMinScreenHeight = 240;

bool IsChild(const cAIRequester* requester) {
    return requester->mParentGadget != nullptr;
}

// The screen less the edge-attached windows; the drawable area when nobody tells otherwise.
cArea FreeMainArea() {
    cArea area;
    if (ToolkitSeams().getFreeMainArea != nullptr &&
        ToolkitSeams().getFreeMainArea(&area.x, &area.y, &area.width, &area.height))
        return area;
    if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr)
        return {0, 0, display->width, display->height};
    return {0, 0, kMinScreenWidth, kMinScreenHeight};
}

// The monitor area under the point cut to the free main area. When the monitor is unknown, or does not meet the
// free area at all, the free area alone.
cArea MaximiseArea(int32_t x, int32_t y) {
    const cArea free = FreeMainArea();
    cArea monitor;
    if (!GetMonitorArea(x, y, monitor.x, monitor.y, monitor.width, monitor.height))
        return free;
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
    const int32_t bottom = title != nullptr ? title->mY2 : requester->mInnerTop - 1;
    requester->FlushRect(0, 0, requester->mWidth, bottom + 1);
}

// A child's old and new frame rectangles (gadget-relative), joined and cut to its parent gadget, are repainted by
// the gadget and flushed in the parent.
void RepaintInParent(cAIRequester* child, int32_t oldX, int32_t oldY, int32_t oldWidth, int32_t oldHeight) {
    cAIButton* gadget = child->mParentGadget;
    cAIRequester* parent = child->mParent != nullptr ? child->mParent : gadget->mOwner;
    if (!IsRequesterValid(parent))
        return;
    const int32_t gadgetWidth = gadget->mX2 - gadget->mX1 + 1;
    const int32_t gadgetHeight = gadget->mY2 - gadget->mY1 + 1;
    const int32_t left = std::max(std::min(oldX, child->mX), 0);
    const int32_t top = std::max(std::min(oldY, child->mY), 0);
    const int32_t right = std::min(std::max(oldX + oldWidth, child->mX + child->mWidth), gadgetWidth);
    const int32_t bottom = std::min(std::max(oldY + oldHeight, child->mY + child->mHeight), gadgetHeight);
    if (right <= left || bottom <= top)
        return;
    const int32_t x = gadget->mX1 + left;
    const int32_t y = gadget->mY1 + top;
    gadget->DrawRect(x, y, right - left, bottom - top);
    parent->FlushRect(x, y, right - left, bottom - top);
}

// Expands a collapsed requester, then asks its owner (event 120 to maximise, 121 to restore) with the busy count
// raised. False when refused, without a callback, or when the requester went away.
bool ExpandAndAsk(cAIRequester* requester, uint32_t code) {
    const cRequesterRef ref{requester, requester->mSerial};
    if (requester->mCollapsed) {
        requester->Expand();
        if (!ref.StillThere())
            return false;
    }
    if (requester->mEventCallback == nullptr)
        return false;
    ++requester->mBusyCount;
    const int64_t answer = requester->SendEvent(code, nullptr);
    if (!ref.StillThere())
        return false;
    --requester->mBusyCount;
    return answer != 0;
}

} // namespace

void cAIRequester::StoreNormalRect() {
    if (mMaximised || mCollapsed)
        return;
    mSavedX = mX + mInnerLeft;
    mSavedY = mY + mInnerTop;
    mSavedWidth = mInnerWidth;
    mSavedHeight = mInnerHeight;
}

bool cAIRequester::ApplyBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsRequesterValid(this))
        return false;
    const cRequesterRef ref{this, mSerial};
    cAILayoutRect proposal(x + mInnerLeft, y + mInnerTop, mInnerWidth + std::max(width, 1) - mWidth,
                           mInnerHeight + std::max(height, 1) - mHeight, 0);
    if (mEventCallback == nullptr || SendEvent(122, &proposal) == 0 || !ref.StillThere())
        return false;

    const int32_t newX = proposal.x - mInnerLeft;
    const int32_t newY = proposal.y - mInnerTop;
    const int32_t newWidth = mWidth + proposal.width - mInnerWidth;
    const int32_t newHeight = mHeight + proposal.height - mInnerHeight;
    // A proposal shrunk below the frame's own borders cannot be drawn.
    if (newWidth < 1 || newHeight < 1 || proposal.width < 0 || proposal.height < 0)
        return false;

    const int32_t oldX = mX;
    const int32_t oldY = mY;
    const int32_t oldWidth = mWidth;
    const int32_t oldHeight = mHeight;
    const bool sizeChanged = proposal.width != mInnerWidth || proposal.height != mInnerHeight;
    if (newX != mX || newY != mY || sizeChanged) {
        if (!mOpen) {
            delete mBackBuffer;
            delete mSaveBuffer;
            mBackBuffer = nullptr;
            mSaveBuffer = nullptr;
        } else if (sizeChanged || mBackBuffer == nullptr) {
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
        StoreNormalRect();
    }

    SendEvent(123, nullptr);
    if (!ref.StillThere())
        return true;
    if (!mOpen)
        return true;
    DrawFrame();
    LayoutSystemGadgets();
    DrawGadgets();
    if (mBin != nullptr) {
        if (ToolkitSeams().markBinForLayout != nullptr)
            ToolkitSeams().markBinForLayout(mBin);
    } else if (IsChild(this)) {
        cAIRequester* parent = mParent != nullptr ? mParent : mParentGadget->mOwner;
        if (IsRequesterValid(parent) && parent->mUpdateLock == 0)
            RepaintInParent(this, oldX, oldY, oldWidth, oldHeight);
    } else if (mShown) {
        UncoverArea(mFrontLink, oldX, oldY, oldWidth, oldHeight);
        FlushRect(0, 0, mWidth, mHeight);
    }
    return true;
}

bool cAIRequester::MoveToClamped(int32_t x, int32_t y) {
    return MoveToUnclamped(x, y, false);
}

bool cAIRequester::MoveToUnclamped(int32_t x, int32_t y, bool noClamp) {
    if (x == mX && y == mY)
        return true;
    if (!IsChild(this) && !noClamp) {
        if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr) {
            // Enough of the frame stays on screen to be caught again with the pointer.
            x = std::max(std::min(x, display->width - UiScale(10)), UiScale(10) - mWidth);
            y = std::max(std::min(y, display->height - UiScale(5)), UiScale(10) - mHeight);
        }
    }
    if (x == mX && y == mY)
        return true;
    const int32_t oldX = mX;
    const int32_t oldY = mY;
    mX = x;
    mY = y;
    if (!mShown || !mOpen)
        return true;
    if (IsChild(this)) {
        cAIRequester* parent = mParent != nullptr ? mParent : mParentGadget->mOwner;
        mParentGadget->Draw();
        if (IsRequesterValid(parent))
            parent->FlushGadget(mParentGadget);
    } else {
        FlushRect(0, 0, mWidth, mHeight);
        UncoverArea(this, oldX, oldY, mWidth, mHeight);
    }
    return true;
}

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

int32_t cAIRequester::Maximise() {
    return MaximiseAt(mX + mWidth / 2, mY + mHeight / 2);
}

int32_t cAIRequester::MaximiseAt(int32_t x, int32_t y) {
    if (!IsRequesterValid(this))
        return 0;
    const cRequesterRef ref{this, mSerial};
    StoreNormalRect();
    if (!ExpandAndAsk(this, 120))
        return 0;
    if (mMaximised)
        return 1;

    const cArea area = MaximiseArea(x, y);
    mMaximised = true;
    cAILayoutRect rect(area.x + mInnerLeft, area.y + mInnerTop, std::max(1, area.width - mWidth + mInnerWidth),
                       std::max(1, area.height - mHeight + mInnerHeight), 0);
    MarkMaximised();

    ++mBusyCount;
    BringToFront(this, false);
    SendEvent(105, &rect);
    if (ref.StillThere())
        --mBusyCount;
    return 1;
}

int32_t cAIRequester::Restore() {
    if (!IsRequesterValid(this))
        return 0;
    if (!ExpandAndAsk(this, 121))
        return 0;
    if (!mMaximised)
        return 1;

    mMaximised = false;
    cAILayoutRect rect(mSavedX, mSavedY, std::max(1, mSavedWidth), std::max(1, mSavedHeight), 0);
    MarkRestored();
    SendEvent(105, &rect);
    return 1;
}
