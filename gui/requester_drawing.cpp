// Opening and closing requesters, painting their frames and gadgets into the back buffer, and flushing rectangles of
// it to the screen around the requesters in front.
#include <algorithm>
#include <vector>

#include "foundation/geometry.h"
#include "gui/background_effect.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "gui/scroller.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"

namespace {

constexpr uint32_t kEventOpening = 128;
constexpr uint32_t kEventClose = 129;
constexpr uint32_t kEventRedrawAll = 137;
constexpr int32_t kInputPressAtPoint = 17;

constexpr int32_t kColorDesktop = 1;
constexpr int32_t kColorOutlineOut = 7;
constexpr int32_t kColorOutlineInLight = 8;
constexpr int32_t kColorOutlineInDark = 9;
constexpr int32_t kColorBackground = 10;

bool IsOpenChild(const cAIRequester* requester) {
    return requester->mParentGadget != nullptr && requester->mParent != nullptr;
}

// Makes an image of the frame size, or leaves null when it cannot be had.
cRGBABlock* NewFrameBuffer(int32_t width, int32_t height) {
    auto* image = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    if (!image->HasPixels()) {
        delete image;
        return nullptr;
    }
    return image;
}

void FillBand(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t schemeColor) {
    if (x0 > x1 || y0 > y1)
        return;
    const cRGBAPixel pixel = ArgbPixel(GetSchemeColor(schemeColor));
    image->FillRect(x0, y0, x1, y1, &pixel);
}

// The pointer record of the requester's events: the pointer relative to the requester's frame (through its parents),
// then to the gadget or, without one, to the inner area.
cAIPointerEvent MakePointerEvent(const cAIRequester* requester, const cAIButton* gadget) {
    int32_t px = 0;
    int32_t py = 0;
    GetPointerPosition(px, py);
    cPoint2D local;
    cAIRequester::ScreenToLocal(requester, cPoint2D(px, py), &local);
    cAIPointerEvent event;
    event.gadget = gadget != nullptr ? gadget->mId : 0;
    event.x = local.x - (gadget != nullptr ? gadget->mX1 : requester->mInnerLeft);
    event.y = local.y - (gadget != nullptr ? gadget->mY1 : requester->mInnerTop);
    event.buttons = GetHeldButtons();
    event.modifiers = GetHeldModifiers();
    event.pen = &GetInputState().currentPenEvent;
    return event;
}

// Draws one gadget through the part that owns its kind.
void PaintGadget(cAIRequester* requester, cAIButton* gadget) {
    if (gadget->mChoice != nullptr)
        gadget->mChoice->Draw();
    else if (gadget->mScroller != nullptr)
        RefreshScrollColors(requester, gadget);
    else if (gadget->mMenuBar != nullptr)
        DrawMenuBar(requester, gadget);
    else
        gadget->Draw();
}

void RelayoutEdgeWindowsThroughSeam() {
    if (ToolkitSeams().relayoutEdgeWindows != nullptr)
        ToolkitSeams().relayoutEdgeWindows();
}

void RelayoutBin(cAIReqBin* bin) {
    if (ToolkitSeams().relayoutBin != nullptr)
        ToolkitSeams().relayoutBin(bin);
}

// Flushes the part of a shown, open requester that overlaps the screen rectangle.
void FlushOverlapping(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!TakesPart(requester))
        return;
    const int64_t left = std::max<int64_t>(x, requester->mX);
    const int64_t top = std::max<int64_t>(y, requester->mY);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, int64_t(requester->mX) + requester->mWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, int64_t(requester->mY) + requester->mHeight);
    if (right <= left || bottom <= top)
        return;
    requester->FlushRect(int32_t(left - requester->mX), int32_t(top - requester->mY), int32_t(right - left),
                         int32_t(bottom - top));
}

// The child's flush: the parent gadget repaints the area from the child and the parent flushes it.
void FlushChild(cAIRequester* child, int32_t x, int32_t y, int32_t width, int32_t height) {
    cAIRequester* parent = child->mParent;
    cAIButton* gadget = child->mParentGadget;
    if (!parent->mOpen || (parent->mCollapsed && gadget->mId >= 0))
        return;
    // Parent coordinates, cut to the gadget before the gadget is asked to paint.
    const int64_t left = std::max<int64_t>(int64_t(x) + gadget->mX1 + child->mX, gadget->mX1);
    const int64_t top = std::max<int64_t>(int64_t(y) + gadget->mY1 + child->mY, gadget->mY1);
    const int64_t right = std::min<int64_t>(int64_t(x) + width + gadget->mX1 + child->mX, int64_t(gadget->mX2) + 1);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height + gadget->mY1 + child->mY, int64_t(gadget->mY2) + 1);
    if (right <= left || bottom <= top)
        return;
    const int32_t ax = int32_t(left);
    const int32_t ay = int32_t(top);
    const int32_t aw = int32_t(right - left);
    const int32_t ah = int32_t(bottom - top);
    gadget->DrawRect(ax, ay, aw, ah);
    const cRGBABlock* image = gadget->CurrentImage();
    if (image != nullptr && image->HasPixels() && parent->mBackBuffer != nullptr) {
        const int32_t ix = gadget->mX1 + (gadget->mX2 - gadget->mX1 + 1 - image->Width()) / 2 + gadget->mImageDX;
        const int32_t iy = gadget->mY1 + (gadget->mY2 - gadget->mY1 + 1 - image->Height()) / 2 + gadget->mImageDY;
        image->BlendOntoInClip(0, 0, parent->mBackBuffer.GetFor(ax, ay, ax + aw - 1, ay + ah - 1), ix, iy,
                               image->Width(), image->Height(), ax, ay, ax + aw - 1, ay + ah - 1, 256);
    }
    parent->FlushRect(ax, ay, aw, ah);
}

} // namespace

void cAIRequester::Open() {
    if (mOpen)
        return;
    mShown = true;
    if (mEventCallback == nullptr || SendEvent(kEventOpening, nullptr) == 0)
        return;
    if (mBackBuffer == nullptr)
        mBackBuffer = NewFrameBuffer(mWidth, mHeight);
    if (mSaveBuffer == nullptr)
        mSaveBuffer = NewFrameBuffer(mWidth, mHeight);
    mOpen = true;
    DrawFrame();
    LayoutSystemGadgets();
    DrawGadgets();
    if (mBin != nullptr)
        RelayoutBin(mBin);
    if ((mFlags & kKeepOnHideAll) != 0 && !IsToolkitQuitting())
        RelayoutEdgeWindowsThroughSeam();
}

void cAIRequester::OpenOrShowBin() {
    Open();
    if (mBin != nullptr) {
        if (ToolkitSeams().showBin != nullptr)
            ToolkitSeams().showBin(mBin, true);
    } else {
        BringToFront(this, false);
    }
}

void cAIRequester::ShowOrRaise() {
    if (mOpen)
        Raise(this, false);
    else
        OpenOrShowBin();
}

void cAIRequester::Close() {
    if (!mOpen)
        return;
    if (mEventCallback == nullptr || SendEvent(kEventClose, nullptr) == 0)
        return;
    mOpen = false;
    delete mBackBuffer;
    mBackBuffer = nullptr;
    delete mSaveBuffer;
    mSaveBuffer = nullptr;
    if (mBin != nullptr) {
        RelayoutBin(mBin);
    } else if (IsOpenChild(this)) {
        cAIRequester* parent = mParent;
        cAIButton* gadget = mParentGadget;
        if (parent->mOpen) {
            const int32_t left = std::max(gadget->mX1 + mX, gadget->mX1);
            const int32_t top = std::max(gadget->mY1 + mY, gadget->mY1);
            const int32_t right = std::min(gadget->mX1 + mX + mWidth - 1, gadget->mX2);
            const int32_t bottom = std::min(gadget->mY1 + mY + mHeight - 1, gadget->mY2);
            if (left <= right && top <= bottom) {
                gadget->DrawRect(left, top, right - left + 1, bottom - top + 1);
                parent->FlushRect(left, top, right - left + 1, bottom - top + 1);
            }
        }
    } else if (mFrontLink != nullptr || mBackLink != nullptr || GetBackRequester() == this) {
        // Only a window in the screen's window list covered the screen: a child taken off its dying area (whose
        // place is relative to that area) uncovers nothing there.
        UncoverArea(mFrontLink, mX, mY, mWidth, mHeight);
    }
    if ((mFlags & kKeepOnHideAll) != 0 && !IsToolkitQuitting())
        RelayoutEdgeWindowsThroughSeam();
}

void cAIRequester::Redraw() {
    if (!mOpen)
        return;
    DrawFrame();
    LayoutSystemGadgets();
    DrawGadgets();
}

void cAIRequester::DrawFrame() {
    if (!mOpen)
        return;
    if (mFrameDrawHandler != nullptr) {
        mFrameDrawHandler(this);
        return;
    }
    cRGBABlock* image = mBackBuffer;
    if (image == nullptr || !image->HasPixels())
        return;
    const cRGBAPixel background = ArgbPixel(mBackgroundColor);
    image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &background);
    if ((mFlags & kFrameless) != 0)
        return;
    const int32_t d = UiScale(1);
    const int32_t w = mWidth;
    const int32_t h = mHeight;
    FillBand(image, 0, 0, w - 1, d - 1, kColorOutlineOut);
    FillBand(image, 0, h - d, w - 1, h - 1, kColorOutlineOut);
    FillBand(image, 0, 0, d - 1, h - 1, kColorOutlineOut);
    FillBand(image, w - d, 0, w - 1, h - 1, kColorOutlineOut);
    FillBand(image, d, d, w - d - 1, 2 * d - 1, kColorOutlineInLight);
    FillBand(image, d, d, 2 * d - 1, h - 1 - d, kColorOutlineInLight);
    FillBand(image, d, h - 2 * d, w - d - 1, h - 1 - d, kColorOutlineInDark);
    FillBand(image, w - 2 * d, d, w - d - 1, h - 1 - d, kColorOutlineInDark);
}

void cAIRequester::DrawGadgets() {
    if (!mOpen)
        return;
    const cRequesterRef self{this, mSerial};
    BeginUpdate(this);
    // Copies of the lists: a gadget's painter may add or remove gadgets.
    std::vector<cAIButton*> gadgets;
    for (int32_t i = 0; i < mSystemGadgets.Count(); ++i)
        gadgets.push_back(static_cast<cAIButton*>(mSystemGadgets[i]));
    if (!mCollapsed)
        for (int32_t i = 0; i < mGadgets.Count(); ++i)
            gadgets.push_back(static_cast<cAIButton*>(mGadgets[i]));
    for (cAIButton* gadget : gadgets) {
        if (!self.StillThere())
            return;
        if (!mOpen || (mCollapsed && gadget->mId >= 0))
            continue;
        if (mSystemGadgets.IndexOf(gadget) < 0 && mGadgets.IndexOf(gadget) < 0)
            continue;
        PaintGadget(this, gadget);
        if (self.StillThere() && (mSystemGadgets.IndexOf(gadget) >= 0 || mGadgets.IndexOf(gadget) >= 0))
            FlushGadget(gadget);
    }
    if (!self.StillThere())
        return;
    // The release flushes the whole requester once, when any gadget asked for a flush.
    mDirtyLeft = 0;
    mDirtyTop = 0;
    mDirtyRight = mWidth - 1;
    mDirtyBottom = mHeight - 1;
    EndUpdate(this);
}

void cAIRequester::DrawSystemGadgets() {
    if (!mOpen)
        return;
    const cRequesterRef self{this, mSerial};
    std::vector<cAIButton*> gadgets;
    for (int32_t i = 0; i < mSystemGadgets.Count(); ++i)
        gadgets.push_back(static_cast<cAIButton*>(mSystemGadgets[i]));
    for (cAIButton* gadget : gadgets) {
        if (!self.StillThere() || !mOpen)
            return;
        if (mSystemGadgets.IndexOf(gadget) < 0)
            continue;
        gadget->Draw();
        if (self.StillThere() && mSystemGadgets.IndexOf(gadget) >= 0)
            FlushGadget(gadget);
    }
}

void cAIRequester::FlushRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (mFlushHandler != nullptr)
        mFlushHandler(this, x, y, width, height);
}

void cAIRequester::FlushGadget(const cAIButton* gadget) {
    if (gadget == nullptr)
        return;
    const int32_t x1 = gadget->mX1;
    const int32_t y1 = gadget->mY1;
    const int32_t x2 = gadget->mX2;
    const int32_t y2 = gadget->mY2;
    const int32_t height = y2 - y1 + 1;
    // A titled horizontal separator draws its title below the line, within twice its height.
    FlushRect(x1, y1, x2 - x1 + 1, gadget->mKind == cAIButton::kKindHorizontalSeparator ? 2 * height : height);
    const uint32_t flags = gadget->mLabelFlags;
    if (gadget->mLabel.Length() == 0 || (flags & cAIButton::kLabelOutside) == 0)
        return;
    const int32_t t = MeasureText(gadget->mLabel.Text(), gadget->mLabel.Length());
    int32_t left;
    int32_t right;
    if ((flags & cAIButton::kLabelLeftOutside) != 0) {
        left = x1 - t - 4;
        right = x1;
    } else if ((flags & cAIButton::kLabelLeftInside) != 0) {
        left = x1 + 4;
        right = x1 + t + 12;
    } else if ((flags & cAIButton::kLabelRightOutside) != 0) {
        left = x2;
        right = x2 + t + 4;
    } else if ((flags & cAIButton::kLabelRightInside) != 0) {
        left = x2 - t - 4;
        right = x2;
    } else {
        const int32_t middle = (x1 + x2) / 2;
        left = middle - t / 2 - 2;
        right = middle + t / 2 + 2;
    }
    int32_t top = y1;
    int32_t bottom = y2;
    if ((flags & cAIButton::kLabelAbove) != 0) {
        top = y1 - 15;
        bottom = y1;
    } else if ((flags & cAIButton::kLabelBelow) != 0) {
        top = y2;
        bottom = y2 + 20;
    }
    FlushRect(left + gadget->mLabelDX, top + gadget->mLabelDY, right - left + 1, bottom - top + 1);
}

void cAIRequester::FillInnerRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    const int32_t left = std::min(x1, x2) + mInnerLeft;
    const int32_t top = std::min(y1, y2) + mInnerTop;
    const int32_t right = std::max(x1, x2) + mInnerLeft;
    const int32_t bottom = std::max(y1, y2) + mInnerTop;
    if (mBackBuffer != nullptr) {
        const cRGBAPixel pixel = ArgbPixel(color);
        mBackBuffer->FillRectOver(left, top, right, bottom, &pixel);
    }
    FlushRect(left, top, right - left + 1, bottom - top + 1);
}

cIntRect cAIRequester::GetRect(int32_t kind) const {
    cIntRect rect;
    switch (kind) {
    case 0:
        rect.Set(0, 0, UiUnscale(mInnerWidth), UiUnscale(mInnerHeight));
        break;
    case 1: {
        const int32_t width = UiUnscale(2 * mInnerWidth - mWidth);
        if ((mFlags & kNoTitleBar) != 0)
            rect.Set(UiUnscale(mInnerLeft), UiUnscale(mInnerTop), width, UiUnscale(2 * mInnerHeight - mHeight));
        else
            rect.Set(UiUnscale(mInnerLeft), !mMaximised && mInnerTop == UiScale(1) ? 1 : 0, width,
                     UiUnscale(mInnerTop + 2 * mInnerHeight - mHeight));
        break;
    }
    case 2:
        rect.Set(3, 2, std::max(0, UiUnscaleCeil(mInnerWidth) - 6), std::max(0, UiUnscaleCeil(mInnerHeight) - 4));
        break;
    case 3:
        rect.Set(6, 5, std::max(0, UiUnscaleCeil(mInnerWidth) - 12), std::max(0, UiUnscaleCeil(mInnerHeight) - 9));
        break;
    default:
        rect.empty = true;
        break;
    }
    return rect;
}

cIntRect cAIRequester::GetInnerRect() const {
    cIntRect rect;
    rect.Set(UiUnscale(mInnerLeft), UiUnscale(mInnerTop), UiUnscale(mInnerWidth), UiUnscale(mInnerHeight));
    return rect;
}

bool cAIRequester::SendEvent208(cAIPointerEvent* event) {
    if (!mOpen)
        return true;
    return SendEvent(kEventPointerMoved, event) != 0;
}

int64_t cAIRequester::SendPointerEvent(cAIButton* gadget, int32_t value) {
    cAIPointerEvent event = MakePointerEvent(this, gadget);
    event.value = value;
    return SendEvent(kEventPointer, &event);
}

void cAIRequester::SendInnerPointerEvent() {
    cAIPointerEvent event = MakePointerEvent(this, nullptr);
    SendEvent(kEventInnerPointer, &event);
}

void cAIRequester::DeliverPress(int32_t, int32_t) {
    // The input handler reads the press position from the input state.
    if (mInputHandler != nullptr)
        mInputHandler(this, nullptr, kInputPressAtPoint);
}

void RedrawAllRequesters(bool resetBackground) {
    int32_t cursor = 0;
    PushCursor(cursor, kWaitCursor);
    for (const cRequesterRef& ref : SnapshotRegistry()) {
        if (!ref.StillThere())
            continue;
        cAIRequester* requester = ref.requester;
        if (resetBackground && !requester->mOwnBackground)
            requester->mBackgroundColor = GetSchemeColor(kColorBackground);
        requester->DrawFrame();
        requester->LayoutSystemGadgets();
        if (!ref.StillThere())
            continue;
        if (requester->SendEvent(kEventRedrawAll, nullptr) != kTaken) {
            if (ref.StillThere())
                requester->DrawGadgets();
        } else if (ref.StillThere() && TakesPart(requester)) {
            requester->FlushRect(0, 0, requester->mWidth, requester->mHeight);
        }
    }
    if (const cDisplayRecord* display = GetMainDisplay())
        FillUncovered(GetBackRequester(), 0, 0, display->width, display->height, GetSchemeColor(kColorDesktop));
    PopCursor(cursor);
}

void RedrawActionGadgets() {
    for (const cRequesterRef& ref : SnapshotRegistry()) {
        if (!ref.StillThere() || !ref.requester->mOpen)
            continue;
        cAIRequester* requester = ref.requester;
        std::vector<cAIButton*> gadgets;
        for (int32_t i = 0; i < requester->mSystemGadgets.Count(); ++i)
            gadgets.push_back(static_cast<cAIButton*>(requester->mSystemGadgets[i]));
        if (!requester->mCollapsed)
            for (int32_t i = 0; i < requester->mGadgets.Count(); ++i)
                gadgets.push_back(static_cast<cAIButton*>(requester->mGadgets[i]));
        for (cAIButton* gadget : gadgets) {
            if (!ref.StillThere())
                break;
            if (requester->mSystemGadgets.IndexOf(gadget) < 0 && requester->mGadgets.IndexOf(gadget) < 0)
                continue;
            if (gadget->mAction.Length() == 0)
                continue;
            gadget->Draw();
            if (ref.StillThere())
                requester->FlushGadget(gadget);
        }
    }
}

void DefaultFlushRect(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (requester == nullptr)
        return;
    if (requester->mUpdateLock != 0) {
        requester->AddDirtyRect(x, y, x + width - 1, y + height - 1);
        return;
    }
    const bool child = IsOpenChild(requester);
    if (!TakesPart(requester) || (requester->mBin != nullptr && !child))
        return;
    if (child) {
        FlushChild(requester, x, y, width, height);
        return;
    }
    // A requester behind a modal one is shown with the background effect (ApplyDimEffect decides whether it is),
    // which is undone right after the copy. An effect of each pixel alone is worked over the copied rectangle only
    // (a small refresh behind an open dialog used to tint, save and put back the whole window); the blur and the
    // mosaic take the whole window, so that the rectangle shows what the whole would.
    const bool local = BackgroundEffectIsPerPixel(GetBackgroundEffect());
    const bool dimmed = local ? requester->ApplyDimEffect(x, y, width, height)
                              : requester->ApplyDimEffect(0, 0, requester->mWidth, requester->mHeight);
    requester->BlitToScreen(x, y, width, height);
    if (dimmed)
        requester->UndoDimEffect();
}

void UncoverArea(cAIRequester* stop, int32_t x, int32_t y, int32_t width, int32_t height) {
    // While the program ends its windows close one after another: what lay behind each is not drawn again.
    if (width <= 0 || height <= 0 || IsToolkitQuitting())
        return;
    FillUncovered(GetBackRequester(), x, y, width, height, GetSchemeColor(kColorDesktop));
    std::vector<cRequesterRef> behind;
    for (cAIRequester* member = GetBackRequester(); member != nullptr && member != stop; member = member->mFrontLink)
        behind.push_back({member, member->mSerial});
    for (const cRequesterRef& ref : behind)
        if (ref.StillThere())
            FlushOverlapping(ref.requester, x, y, width, height);
}

void UncoverAreaFromFront(cAIRequester* stop, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    std::vector<cRequesterRef> members;
    for (cAIRequester* member = GetFrontRequester(); member != nullptr; member = member->mBackLink) {
        members.push_back({member, member->mSerial});
        if (member == stop)
            break;
    }
    for (const cRequesterRef& ref : members)
        if (ref.StillThere())
            FlushOverlapping(ref.requester, x, y, width, height);
    FillUncovered(GetBackRequester(), x, y, width, height, GetSchemeColor(kColorDesktop));
}

int32_t OfferPressToRequesters() {
    cAIPointerEvent event;
    int32_t px = 0;
    int32_t py = 0;
    GetPointerPosition(px, py);
    event.x = px;
    event.y = py;
    event.buttons = GetHeldButtons();
    event.modifiers = GetHeldModifiers();
    event.pen = &GetInputState().currentPenEvent;
    for (const cRequesterRef& ref : SnapshotRegistry()) {
        if (!ref.StillThere())
            continue;
        // Each requester gets its own copy: a callback may change the record.
        cAIPointerEvent offered = event;
        if (ref.requester->SendEvent(kEventOfferPress, &offered) == kTaken)
            return int32_t(kTaken);
    }
    return 0;
}

int32_t PollInputKind(int32_t mode) {
    switch (PollInput(mode)) {
    case 1:
        return 1;
    case -1:
        return 2;
    case 2:
        return 3;
    case -2:
        return 4;
    default:
        return 0;
    }
}
