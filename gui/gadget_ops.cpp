/*
 * Implements the requester's calls that create, change, query, move and remove gadgets by id.
 * Creation calls place a gadget, set its look and draw it last; the rectangle variants scale
 * layout units to pixels first and then share the pixel path. Operations look the gadget up,
 * change its record and redraw it where its look depends on the change. Area gadgets compose
 * attached child requesters into the parent's back buffer through their own draw callbacks. Events
 * and callbacks can run owner code that deletes gadgets or requesters, so code that continues
 * after them checks validity again.
 */
#include "gui/gadget_ops.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/gadget_painter.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/string_gadget_draw.h"
#include "image/rgba_block.h"

using B = cAIButton;
using R = cAIRequester;

namespace {

constexpr int32_t kEventChoiceChanged = 215;
constexpr int32_t kEventBeforePoll = 216;
constexpr int32_t kEventMultiLineEdit = 281;
constexpr uint32_t kVideoFallbackText = 2642;

// Event 215: a choice gadget's current index changed.
struct cChoiceRecord {
    // The record is filled by position, id first and index second, so the order of the fields
    // matters.
    int32_t gadget = 0;
    int32_t index = 0;
};

// Event 281: the text of a multi-line text gadget, filled in by its embedded requester.
struct cMultiLineTextRecord {
    // Also filled by position. The id goes in with the request, and the text is the answer the
    // receiver writes.
    int32_t gadget = 0;
    cWString text;
};

cRGBAPixel Pixel(uint32_t argb) {
    return ArgbPixel(argb);
}

// The text record decides, not mKind. Null is accepted, so the result of a failed lookup can be
// passed straight in.
bool IsStringGadget(const cAIButton* gadget) {
    return gadget != nullptr && gadget->mText != nullptr;
}

// ScaleLayoutRect changes its argument, so the caller's rectangle is copied first.
cIntRect Scaled(const cIntRect& rect) {
    cIntRect scaled = rect;
    ScaleLayoutRect(scaled);
    return scaled;
}

// Bridges two conventions: the Px methods answer nonzero for success, the rectangle methods answer
// 0 for success and kGadgetOpNull for failure.
int32_t RectResult(bool made) {
    return made ? 0 : kGadgetOpNull;
}

// Redraws a gadget with its outside label erased, so a relabel or a move leaves no trace of the old text.
void EraseOutsideLabel(cAIRequester* requester, cAIButton* gadget) {
    if (gadget->mLabel.IsEmpty() || (gadget->mLabelFlags & B::kLabelOutside) == 0)
        return;
    // Has to run while the old text and placement are still in the gadget, because the erase is an
    // ordinary redraw with the erase bit set. The bit is cleared straight after, or the next
    // redraw would erase the label again. Labels inside the gadget need none of this and return
    // above.
    gadget->mLabelFlags |= B::kLabelErase;
    requester->RedrawGadget(gadget);
    gadget->mLabelFlags &= ~B::kLabelErase;
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

// Fills an inclusive frame rectangle of the back buffer with the requester's background and shows it.
void EraseFrameRect(cAIRequester* requester, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    cRGBABlock* image = requester->mBackBuffer;
    // A closed requester or one without pixels has nothing on show, so there is nothing to erase.
    if (!requester->mOpen || image == nullptr || !image->HasPixels())
        return;
    const cRGBAPixel background = Pixel(requester->mBackgroundColor);
    // The fill is cut to the buffer, while the flush below gets the full rectangle. Corners are
    // inclusive: 10 to 19 flushes 10 pixels.
    image->FillRectInClip(x1, y1, x2, y2, &background, 0, 0, image->Width() - 1, image->Height() - 1);
    requester->FlushRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

void SendChoiceChanged(cAIRequester* requester, cAIButton* gadget) {
    // The record lives on the stack for the length of SendEvent, so a receiver has to copy what it
    // wants to keep.
    cChoiceRecord record{gadget->mId, GetChoiceIndex(gadget)};
    requester->SendEvent(kEventChoiceChanged, &record);
}

// The standard change callback of a field made here: the owner sees the text (event 106) and may rewrite it; 42
// when the owner asks the entry to finish.
int32_t SendStringChanged(cAIRequester* requester, cAIButton* gadget) {
    if (requester == nullptr || gadget->mText == nullptr)
        return 0;
    cAITextRecord* text = gadget->mText;
    // The owner works on copies of the text and caret. They reach the gadget after the event, and
    // then just when the gadget still exists.
    cStringChangeRecord record{gadget->mId, text->mText, text->mCaret, false};
    // Taken before the event, since the gadget may not be read afterwards. Looking up the serial
    // and comparing pointers also catches a new gadget that was allocated at the old address.
    const int32_t serial = gadget->mSerial;
    requester->SendEvent(kEventStringChanged, &record);
    // The callback may have removed the gadget.
    if (!IsRequesterValid(requester) || cAIRequester::FindGadgetBySerial(requester, serial) != gadget)
        return 0;
    // An unchanged text skips the assignment and the scroll adjustment.
    if (record.text != text->mText) {
        text->mText = record.text;
        AdjustStringGadgetScroll(gadget);
    }
    // A negative caret means no entry is running and stays as it is. Otherwise the position is cut
    // to the new text, which must be stored by now: position 4 in a text rewritten to "12" becomes
    // 2.
    if (text->mCaret >= 0)
        text->mCaret = std::clamp(record.position, 0, text->mText.Length());
    return record.finish ? 42 : 0;
}

// True when the child is copied (not blended) into the area and its picture covers the whole clip rectangle
// (inclusive, frame coordinates): whatever lay there before is overwritten pixel for pixel.
bool ChildCoversClip(const cAIButton* gadget, const cAIRequester* child, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2) {
    // Must refuse the same children that ComposeChild skips. A hidden child reported as covering
    // would suppress the background fill and leave old pixels.
    if (!child->mOpen || !child->mShown || child->mBackBuffer == nullptr || !child->mBackBuffer->HasPixels())
        return false;
    // A background that is not fully opaque is blended, so what lies below it still shows.
    if ((child->mBackgroundColor >> 24) < 255)
        return false;
    // The copy can bring no more pixels than the back buffer holds, even where the requester's
    // size says more.
    const int64_t width = std::min<int64_t>(child->mWidth, child->mBackBuffer->Width());
    const int64_t height = std::min<int64_t>(child->mHeight, child->mBackBuffer->Height());
    // Computed in 64 bits so that far scrolled children cannot overflow. With the gadget at 10,
    // the child at -5 and a width of 100, the child covers columns 5 to 104.
    const int64_t dx = int64_t(gadget->mX1) + child->mX;
    const int64_t dy = int64_t(gadget->mY1) + child->mY;
    return dx <= x1 && dy <= y1 && dx + width - 1 >= x2 && dy + height - 1 >= y2;
}

// Composes one attached child requester into the area, cut to the clip rectangle (inclusive, frame coordinates).
void ComposeChild(cAIRequester* requester, cAIButton* gadget, cAIRequester* child, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2) {
    if (!child->mOpen || !child->mShown || child->mBackBuffer == nullptr || !child->mBackBuffer->HasPixels())
        return;
    const int32_t dx = gadget->mX1 + child->mX;
    const int32_t dy = gadget->mY1 + child->mY;
    cRGBABlock* target = requester->mBackBuffer.GetFor(x1, y1, x2, y2);
    // The alpha of the child's background chooses the path: below 255 it is blended, at 255 it is
    // copied. ChildCoversClip relies on the same test.
    if ((child->mBackgroundColor >> 24) < 255)
        child->mBackBuffer->BlendOntoInClip(0, 0, target, dx, dy, child->mWidth, child->mHeight, x1, y1, x2, y2, 256);
    else
        child->mBackBuffer->CopyRectInClip(0, 0, target, dx, dy, child->mWidth, child->mHeight, x1, y1, x2, y2);
}

// Paints an area gadget over a rectangle of the frame: background, attached children, then the image.
void PaintArea(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Unsettled is used just to look at the buffer; the returns below then come before any
    // rectangle is asked for with GetFor.
    const cRGBABlock* pixels = requester->mBackBuffer.Unsettled();
    if (!requester->mOpen || pixels == nullptr || !pixels->HasPixels())
        return;
    // In a collapsed requester only gadgets with negative ids, such as the system gadgets, are
    // still drawn.
    if (requester->mCollapsed && gadget->mId >= 0)
        return;
    // Cut to the gadget, the rectangle asked for and the inner area.
    const int32_t x1 = std::max({gadget->mX1, x, requester->mInnerLeft});
    const int32_t y1 = std::max({gadget->mY1, y, requester->mInnerTop});
    const int32_t x2 = std::min({gadget->mX2, x + w - 1, requester->mInnerLeft + requester->mInnerWidth - 1});
    const int32_t y2 = std::min({gadget->mY2, y + h - 1, requester->mInnerTop + requester->mInnerHeight - 1});
    if (x1 > x2 || y1 > y2)
        return;
    // Only the rectangle is painted: what the back buffer is owed elsewhere stays owed.
    cRGBABlock* image = requester->mBackBuffer.GetFor(x1, y1, x2, y2);
    // A child copied over the whole rectangle hides the background and every child composed before it: the
    // composition starts with that child (a scrolled or redrawn child area then costs one copy, not a fill and a copy).
    int32_t covering = -1;
    // Runs from the last child to the first because later children are composed on top; the first
    // hit is therefore the topmost covering child.
    for (int32_t i = gadget->mAttached.Count() - 1; i >= 0 && covering < 0; --i) {
        if (ChildCoversClip(gadget, static_cast<const cAIRequester*>(gadget->mAttached[i]), x1, y1, x2, y2))
            covering = i;
    }
    // Without a covering child the background has to be filled, or gaps between the children would
    // keep old pixels.
    if (covering < 0) {
        const cRGBAPixel background = Pixel(requester->GetGadgetBackground(gadget));
        image->FillRectInClip(x1, y1, x2, y2, &background, 0, 0, image->Width() - 1, image->Height() - 1);
    }
    // Begins at the covering child, or at the first one when covering is -1. Later children follow
    // in list order, which is their stacking order.
    for (int32_t i = std::max(covering, 0); i < gadget->mAttached.Count(); ++i)
        ComposeChild(requester, gadget, static_cast<cAIRequester*>(gadget->mAttached[i]), x1, y1, x2, y2);
    const cRGBABlock* picture = gadget->CurrentImage();
    if (picture != nullptr && picture->HasPixels()) {
        // Centres the picture and then applies its offset. A picture 40 wide in a gadget 100 wide
        // starts 30 in; one 100 wide in a gadget of 40 starts at -30 and is cut by the clip.
        const int32_t ix = gadget->mX1 + (gadget->mX2 - gadget->mX1 + 1 - picture->Width()) / 2 + gadget->mImageDX;
        const int32_t iy = gadget->mY1 + (gadget->mY2 - gadget->mY1 + 1 - picture->Height()) / 2 + gadget->mImageDY;
        picture->BlendOntoInClip(0, 0, image, ix, iy, picture->Width(), picture->Height(), x1, y1, x2, y2, 256);
    }
}

// The full redraw is the rectangle redraw asked for the whole gadget, so both callbacks paint
// alike.
void DrawAreaGadget(cAIRequester* requester, cAIButton* gadget) {
    PaintArea(requester, gadget, gadget->mX1, gadget->mY1, gadget->mX2 - gadget->mX1 + 1,
              gadget->mY2 - gadget->mY1 + 1);
}

void DrawAreaGadgetRect(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y, int32_t w, int32_t h) {
    PaintArea(requester, gadget, x, y, w, h);
}

// The area goes away: its children are deleted through their own handlers.
void DestroyAreaGadget(void* argument) {
    auto* gadget = static_cast<cAIButton*>(argument);
    // The list is copied and then emptied before any handler runs, so a child that detaches itself
    // or deletes a sibling cannot change the list being walked.
    const cPointerArray children = gadget->mAttached;
    gadget->mAttached.RemoveAt(0, gadget->mAttached.Count());
    for (int32_t i = 0; i < children.Count(); ++i) {
        auto* child = static_cast<cAIRequester*>(children[i]);
        // The handler of an earlier child may already have deleted this one.
        if (!IsRequesterValid(child))
            continue;
        // Both links are cut first, so the child's deletion cannot reach back into the gadget that
        // is going away.
        child->mParentGadget = nullptr;
        child->mParent = nullptr;
        // A child without a delete handler is merely detached here.
        if (child->mDeleteHandler != nullptr)
            child->mDeleteHandler(child);
    }
}

// Attaches a child requester to a gadget the way a child of CreateRequesterEx is set up.
void AttachToGadget(cAIRequester* parent, cAIButton* gadget, cAIRequester* child) {
    // The child leaves its old place before it enters the new one; otherwise it would be listed in
    // two places and be composed or deleted twice.
    UnlinkRequester(child);
    if (child->mParentGadget != nullptr)
        child->mParentGadget->DetachRequester(child);
    gadget->AttachRequester(child);
    InstallDefaultHandlers(child);
    // Shifts the child so that its inner area, not its frame, starts at the gadget's corner. With
    // an inner left of 4 the child sits at -4, and its inner column 0 falls on the gadget's mX1.
    child->mX = -child->mInnerLeft;
    child->mY = -child->mInnerTop;
    child->mParentGadget = gadget;
    child->mParent = parent;
}

// Moves a point between frame coordinates and screen coordinates through the parents of a child requester.
void FrameToScreenOffset(const cAIRequester* requester, int32_t* dx, int32_t* dy) {
    int32_t x = requester->mX;
    int32_t y = requester->mY;
    // Climbs until a requester has no parent gadget or no parent. A child at -4 in a gadget at 30
    // of a window at 100 gives -4 + 30 + 100 = 126.
    for (const cAIRequester* child = requester; child->mParentGadget != nullptr && child->mParent != nullptr;
         child = child->mParent) {
        x += child->mParentGadget->mX1 + child->mParent->mX;
        y += child->mParentGadget->mY1 + child->mParent->mY;
    }
    *dx = x;
    *dy = y;
}

bool LiesInFrame(const cAIRequester* requester, const cAIButton* gadget) {
    // mX2 and mY2 are inclusive, so the last valid value is the size minus 1.
    return gadget->mX1 >= 0 && gadget->mY1 >= 0 && gadget->mX2 < requester->mWidth && gadget->mY2 < requester->mHeight;
}

// Builds the event from the pointer and key state at the time of the call, not from the press that
// started the action. Position is relative to the gadget's corner and is not cut, so it can be
// negative or past the gadget once the pointer has left it.
cAIPointerEvent PointerEventFor(cAIRequester* requester, cAIButton* gadget) {
    cAIPointerEvent event;
    event.gadget = gadget->mId;
    int32_t px = 0;
    int32_t py = 0;
    GetPointerPosition(px, py);
    int32_t lx = 0;
    int32_t ly = 0;
    cAIRequester::ScreenToLocalInt(requester, px, py, &lx, &ly);
    event.x = lx - gadget->mX1;
    event.y = ly - gadget->mY1;
    const cInputState& state = GetInputState();
    // Left is 1 and right is 2, so both together give 3.
    event.buttons = (state.leftDown != 0 ? 1 : 0) | (state.rightDown != 0 ? 2 : 0);
    // Points into the shared input state and is not a copy; it shows whatever pen event is current
    // when it is read.
    event.pen = &GetInputState().currentPenEvent;
    // Shift is 1, Ctrl 2 and Alt 4, so Shift with Alt gives 5.
    event.modifiers = (state.shiftDown != 0 ? 1 : 0) | (state.ctrlDown != 0 ? 2 : 0) | (state.altDown != 0 ? 4 : 0);
    return event;
}

// The step callback TrackGadgetDrag hands to TrackValueDrag. The drag distance travels in the
// event's value field, which PointerEventFor leaves alone.
int32_t DragStep(cAIRequester* requester, cAIButton* gadget, int32_t delta) {
    cAIPointerEvent event = PointerEventFor(requester, gadget);
    event.value = delta;
    requester->SendEvent(kEventValueStep, &event);
    return 0;
}

// The other callback of TrackGadgetDrag. It sends the same kind of event as a step, without
// setting a value.
bool DragBeforePoll(cAIRequester* requester, cAIButton* gadget) {
    cAIPointerEvent event = PointerEventFor(requester, gadget);
    requester->SendEvent(kEventBeforePoll, &event);
    return false;
}

} // namespace

// Translates the caller's alignment bits into label flags. In each direction the lowest set bit
// wins, and no bit at all means centred: 0x3 gives left inside, 0x12 gives right inside at the
// top, 0 gives centred both ways. Underlining (0x100) is independent of placement.
uint32_t MapLabelAlignment(uint32_t a) {
    uint32_t bits = 0;
    if ((a & 0x1) != 0)
        bits |= B::kLabelLeftInside;
    else if ((a & 0x2) != 0)
        bits |= B::kLabelRightInside;
    else if ((a & 0x4) != 0)
        bits |= B::kLabelLeftOutside;
    else if ((a & 0x8) != 0)
        bits |= B::kLabelRightOutside;
    else
        bits |= B::kLabelCentred;
    if ((a & 0x10) != 0)
        bits |= B::kLabelTop;
    else if ((a & 0x20) != 0)
        bits |= B::kLabelBottom;
    else if ((a & 0x40) != 0)
        bits |= B::kLabelAbove;
    else if ((a & 0x80) != 0)
        bits |= B::kLabelBelow;
    else
        bits |= B::kLabelCentredVertically;
    if ((a & 0x100) != 0)
        bits |= B::kLabelUnderlined;
    return bits;
}

// Returns a new image that the caller has to own, or null for a size of 0 or less or when no
// pixels could be had.
cRGBABlock* MakeGripImage(int32_t width, int32_t height, uint32_t base, bool flat, bool horizontal) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* image = new cRGBABlock(width, height);
    if (!image->HasPixels()) {
        delete image;
        return nullptr;
    }
    // The flat look is one colour over the whole grip, without bands.
    if (flat) {
        image->Fill(&base);
        return image;
    }
    // Raises one channel by 64 and stops at 255, so 224 becomes 255 and not a value that spills
    // into the next channel.
    auto lighten = [](uint32_t c, int32_t shift) {
        return uint32_t(std::min<int32_t>(int32_t((c >> shift) & 255) + 64, 255)) << shift;
    };
    // Lowers one channel by 64 and stops at 0, so 32 becomes 0 instead of going negative.
    auto darken = [](uint32_t c, int32_t shift) {
        return uint32_t(std::max<int32_t>(int32_t((c >> shift) & 255) - 64, 0)) << shift;
    };
    // The light colour raises alpha along with the colour channels, while the dark one keeps the
    // alpha of the base.
    const uint32_t light = lighten(base, 24) | lighten(base, 16) | lighten(base, 8) | lighten(base, 0);
    const uint32_t dark = (base & 0xff000000) | darken(base, 16) | darken(base, 8) | darken(base, 0);
    const cRGBAPixel lightPixel = Pixel(light);
    const cRGBAPixel darkPixel = Pixel(dark);
    // Two raised bands across the grip: light then dark near each end.
    const int32_t extent = horizontal ? height : width;
    // Each band pair takes a third of the extent, at least 2 pixels, and the light part gets the
    // odd pixel. For an extent of 15, m is 5 and o is 3: light 0 to 2, dark 3 to 4, then light 10
    // to 12 and dark 13 to 14.
    const int32_t m = std::max(2, extent / 3);
    const int32_t o = (m + 1) / 2;
    auto band = [&](int32_t from, int32_t to, const cRGBAPixel& pixel) {
        // Very small grips push bands over the edge. With an extent of 1, m is 2: the second and
        // third bands vanish and the last one paints the single row dark.
        from = std::max(from, 0);
        to = std::min(to, extent - 1);
        if (from > to)
            return;
        if (horizontal)
            image->FillRect(0, from, width - 1, to, &pixel);
        else
            image->FillRect(from, 0, to, height - 1, &pixel);
    };
    band(0, o - 1, lightPixel);
    band(o, m - 1, darkPixel);
    band(extent - m, extent - m + o - 1, lightPixel);
    band(extent - m + o, extent - 1, darkPixel);
    return image;
}

// --- creation ---

namespace {

// Places a new gadget under the identifier without drawing it; null when the identifier is taken or the record
// cannot be made. Sizes of 0 or less take the default; `extra` widens a given size (the frameless pop-up button).
cAIButton* PlaceGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t defaultWidth, int32_t defaultHeight, int32_t extra = 0) {
    // The requester is checked before the lookup uses it. The lookup covers system gadgets too, so
    // their ids count as taken.
    if (!IsRequesterValid(requester) || cAIRequester::FindGadget(requester, id) != nullptr)
        return nullptr;
    cAIButton* gadget = NewGadget(requester, id);
    if (gadget == nullptr)
        return nullptr;
    // Callers count from the inner area, gadgets are stored in frame coordinates.
    gadget->mX1 = x + requester->mInnerLeft;
    gadget->mY1 = y + requester->mInnerTop;
    // A given size is already in pixels, while a default is scaled here. At x 10 with an inner
    // left of 4, width 50 covers 14 to 63, and an extra of 1 extends it to 64. The default width
    // does not get the extra.
    gadget->mX2 = gadget->mX1 + (width > 0 ? width - 1 + extra : UiScale(defaultWidth) - 1);
    gadget->mY2 = gadget->mY1 + (height > 0 ? height - 1 + extra : UiScale(defaultHeight) - 1);
    return gadget;
}

// The generic button: flags plus 0x42, the label centred.
cAIButton* PlaceButton(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       const cWString& label, uint32_t flags, int32_t kind) {
    // Sets everything but draws nothing, so a caller can still change the alignment before passing
    // the result to Shown.
    cAIButton* gadget = PlaceGadget(requester, id, x, y, width, height, 16, 15);
    if (gadget == nullptr)
        return nullptr;
    gadget->mFlags |= flags | B::kStandardButton;
    gadget->SetLabel(label);
    gadget->mLabelFlags = B::kLabelCentred;
    gadget->mKind = kind;
    return gadget;
}

cAIButton* Shown(cAIRequester* requester, cAIButton* gadget) {
    // Passes null through, which lets placing and drawing be chained in one expression. Drawing
    // comes last so that the gadget appears once, in its final look.
    if (gadget != nullptr)
        requester->RedrawGadget(gadget);
    return gadget;
}

// A gadget of fixed flags (no 0x42 added) and its kind, the label centred.
cAIButton* PlaceFlagged(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        const cWString& label, uint32_t flags, int32_t kind, int32_t defaultWidth,
                        int32_t defaultHeight, int32_t extra = 0) {
    // Differs from PlaceButton in leaving out the standard button bits and in taking the default
    // size from the caller.
    cAIButton* gadget = PlaceGadget(requester, id, x, y, width, height, defaultWidth, defaultHeight, extra);
    if (gadget == nullptr)
        return nullptr;
    gadget->mFlags |= flags;
    gadget->SetLabel(label);
    gadget->mLabelFlags = B::kLabelCentred;
    gadget->mKind = kind;
    return gadget;
}

} // namespace

cAIButton* cAIRequester::AddButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                     const cWString& label, uint32_t flags) {
    // Hands back the gadget itself, unlike most Px methods here, which answer a number.
    return Shown(this, PlaceButton(this, id, x, y, width, height, label, flags, B::kKindPlain));
}

int32_t cAIRequester::AddButton(int32_t id, const cIntRect& rect, const cWString& label, uint32_t flags) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddButtonPx(id, r.x, r.y, r.width, r.height, label, flags) != nullptr);
}

int32_t cAIRequester::AddPlainGadgetPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                       const cWString& label) {
    return Shown(this, PlaceButton(this, id, x, y, width, height, label, 0, B::kKindPlain)) != nullptr;
}

// Each use defines two methods: Name takes layout units and answers 0 for success, Name##Px takes
// pixels and answers nonzero for success. The uses differ in the flags and the kind they give the
// button, so a change to the shared path belongs in PlaceButton.
#define CORVANA_CLASS_BUTTON(Name, flags, kind)                                                                        \
    int32_t cAIRequester::Name(int32_t id, const cIntRect& rect, const cWString& label) {                              \
        const cIntRect r = Scaled(rect);                                                                               \
        return RectResult(Name##Px(id, r.x, r.y, r.width, r.height, label) != 0);                                      \
    }                                                                                                                  \
    int32_t cAIRequester::Name##Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,                    \
                                   const cWString& label) {                                                            \
        return Shown(this, PlaceButton(this, id, x, y, width, height, label, flags, kind)) != nullptr;                 \
    }
CORVANA_CLASS_BUTTON(AddActionButton, B::kActionClass, B::kKindAction)
CORVANA_CLASS_BUTTON(AddStatButton, B::kStateClass, B::kKindState)
CORVANA_CLASS_BUTTON(AddDialogButton, B::kDialogClass, B::kKindDialog)
CORVANA_CLASS_BUTTON(AddDragButton, B::kDragClass, B::kKindDrag)
CORVANA_CLASS_BUTTON(AddInvertedText, B::kInverted | B::kDisabled, B::kKindInvertedTextLabel)
#undef CORVANA_CLASS_BUTTON

int32_t cAIRequester::AddValueFieldPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const cWString& label) {
    // Uses the fixed-flag path, because a value field takes kClick in place of the standard button
    // bits.
    return Shown(this, PlaceFlagged(this, id, x, y, width, height, label, B::kClick, B::kKindValue, 16, 15)) != nullptr;
}

int32_t cAIRequester::AddValueField(int32_t id, const cIntRect& rect, const cWString& label) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddValueFieldPx(id, r.x, r.y, r.width, r.height, label) != 0);
}

int32_t cAIRequester::AddInvertedTextAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& label) {
    return RectResult(AddInvertedTextPx(id, x, y, width, height, label) != 0);
}

int32_t cAIRequester::AddTextPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                                bool transparent) {
    // Static text is a button that cannot be operated. With the transparent option hits also pass
    // through to the gadget below it.
    const uint32_t flags = B::kBackground | B::kDisabled | (transparent ? B::kPointerTransparent : 0);
    return Shown(this, PlaceButton(this, id, x, y, width, height, label, flags, B::kKindStaticTextLabel)) != nullptr;
}

int32_t cAIRequester::AddText(int32_t id, const cIntRect& rect, const cWString& label, bool transparent) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddTextPx(id, r.x, r.y, r.width, r.height, label, transparent) != 0);
}

int32_t cAIRequester::AddTextAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                                bool transparent) {
    return RectResult(AddTextPx(id, x, y, width, height, label, transparent) != 0);
}

int32_t cAIRequester::AddTextAligned(int32_t id, const cIntRect& rect, const cWString& label, uint32_t alignment) {
    const cIntRect r = Scaled(rect);
    cAIButton* gadget = PlaceButton(this, id, r.x, r.y, r.width, r.height, label, B::kBackground | B::kDisabled,
                                    B::kKindStaticTextLabel);
    // Replaced between placing and drawing; setting it after Shown would draw the text centred
    // first and leave that behind.
    if (gadget != nullptr)
        gadget->mLabelFlags = MapLabelAlignment(alignment);
    return RectResult(Shown(this, gadget) != nullptr);
}

namespace {

cAIButton* PlaceStringGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             const cWString& text, uint32_t extraFlags) {
    // The field is made by NewStringGadget and not through PlaceGadget, so the checks for a valid
    // requester and a free id are repeated here.
    if (!IsRequesterValid(requester) || cAIRequester::FindGadget(requester, id) != nullptr)
        return nullptr;
    // A width has to be supplied for the field, while a height of 0 is passed on and is then taken
    // from the font.
    if (width <= 0)
        width = UiScale(16);
    cAIButton* gadget =
        NewStringGadget(requester, id, x + requester->mInnerLeft, y + requester->mInnerTop, width, height, text);
    if (gadget == nullptr)
        return nullptr;
    gadget->mKind = B::kKindTextField;
    // From here on edits reach the owner as events. The callback is set after creation, so the
    // initial text is not reported as a change.
    gadget->mText->mChangeCallback = SendStringChanged;
    // NewStringGadget has already drawn the field, so extra flags need a second redraw to show.
    if (extraFlags != 0) {
        gadget->mFlags |= extraFlags;
        requester->RedrawGadget(gadget);
    }
    return gadget;
}

} // namespace

int32_t cAIRequester::AddStringGadgetPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& text) {
    return PlaceStringGadget(this, id, x, y, width, height, text, 0) != nullptr;
}

int32_t cAIRequester::AddStringGadget(int32_t id, const cIntRect& rect, const cWString& text) {
    const cIntRect r = Scaled(rect);
    return RectResult(PlaceStringGadget(this, id, r.x, r.y, r.width, r.height, text, 0) != nullptr);
}

int32_t cAIRequester::AddPlainStringGadget(int32_t id, const cIntRect& rect, const cWString& text) {
    const cIntRect r = Scaled(rect);
    // The same field with kBackground added to its flags.
    return RectResult(PlaceStringGadget(this, id, r.x, r.y, r.width, r.height, text, B::kBackground) != nullptr);
}

int32_t cAIRequester::AddSeparatorHPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const cWString& title) {
    cAIButton* gadget = PlaceGadget(this, id, x, y, width, height, 16, 15);
    if (gadget == nullptr)
        return 0;
    StyleAsHorizontalSeparator(gadget);
    // A height the caller gave is written again after the preset, so that it wins over whatever
    // the preset chose. Without one the preset stands.
    if (height > 0)
        gadget->mY2 = gadget->mY1 + height - 1;
    gadget->SetLabel(title);
    gadget->mLabelFlags = B::kLabelCentred | B::kLabelBelow;
    gadget->mKind = B::kKindHorizontalSeparator;
    return Shown(this, gadget) != nullptr;
}

int32_t cAIRequester::AddSeparatorVPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    cAIButton* gadget = PlaceGadget(this, id, x, y, width, height, 16, 15);
    if (gadget == nullptr)
        return 0;
    StyleAsVerticalSeparator(gadget);
    // As with the horizontal line, a given width wins over the preset's thickness.
    if (width > 0)
        gadget->mX2 = gadget->mX1 + width - 1;
    gadget->mKind = B::kKindVerticalSeparator;
    return Shown(this, gadget) != nullptr;
}

int32_t cAIRequester::AddSeparator(int32_t id, int32_t orientation, const cIntRect& rect, const cWString& title) {
    const cIntRect r = Scaled(rect);
    // Orientation 0 is horizontal and 1 vertical. Other values make nothing and answer
    // kGadgetOpType.
    if (orientation == 0) {
        int32_t x = r.x;
        int32_t width = r.width;
        if (width <= 0) {
            // Across the inner area; where the inner outline blends into the outer one the line covers the frame's
            // inner edge too.
            x = 0;
            // The inner width is already in pixels, so it comes in after the rectangle was scaled
            // and must not be scaled again.
            width = mInnerWidth;
            const uint32_t outer = GetSchemeColor(7);
            if (GetSchemeColor(8) == outer || GetSchemeColor(9) == outer) {
                x = mInnerLeft;
                width = mInnerWidth - (mWidth - mInnerWidth);
            }
        }
        return RectResult(AddSeparatorHPx(id, x, r.y, width, r.height, title) != 0);
    }
    if (orientation == 1) {
        int32_t y = r.y;
        int32_t height = r.height;
        // No usable height means the full inner height, and the y that was given is dropped with
        // it.
        if (height <= 0) {
            y = 0;
            height = mInnerHeight;
        }
        return RectResult(AddSeparatorVPx(id, r.x, y, r.width, height) != 0);
    }
    return kGadgetOpType;
}

namespace {

// Check box and radio button: the preset, then the caller's size where given and the selection.
cAIButton* PlaceSelectable(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const cWString& label, bool selected, bool radio) {
    cAIButton* gadget = PlaceGadget(requester, id, x, y, width, height, 21, 17);
    if (gadget == nullptr)
        return nullptr;
    // The corners are saved because the presets bring a size of their own. They are restored
    // below, whether they came from the caller or from the scaled 21 by 17 default.
    const int32_t x2 = gadget->mX2;
    const int32_t y2 = gadget->mY2;
    gadget->SetLabel(label);
    if (radio)
        requester->StyleAsRadioButton(gadget);
    else
        StyleAsCheckBox(gadget);
    gadget->mX2 = x2;
    gadget->mY2 = y2;
    // Set after the preset, so the preset's flags cannot override the selection.
    if (selected)
        gadget->mFlags |= B::kSelected;
    // Radio buttons get this kind as well, so GetGadgetKind does not tell the two apart.
    gadget->mKind = B::kKindCheckBox;
    return Shown(requester, gadget);
}

} // namespace

int32_t cAIRequester::AddToggleGadgetPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& label, bool selected) {
    return PlaceSelectable(this, id, x, y, width, height, label, selected, false) != nullptr;
}

int32_t cAIRequester::AddToggleGadget(int32_t id, const cIntRect& rect, const cWString& label, bool selected) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddToggleGadgetPx(id, r.x, r.y, r.width, r.height, label, selected) != 0);
}

int32_t cAIRequester::AddRadioButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                       const cWString& label, bool selected) {
    return PlaceSelectable(this, id, x, y, width, height, label, selected, true) != nullptr;
}

int32_t cAIRequester::AddRadioButton(int32_t id, const cIntRect& rect, const cWString& label, bool selected) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddRadioButtonPx(id, r.x, r.y, r.width, r.height, label, selected) != 0);
}

int32_t cAIRequester::AddGadgetKind13(int32_t id, const cIntRect& rect, const cWString& label, int32_t style) {
    const cIntRect r = Scaled(rect);
    // The low byte of the style goes into bits 8 to 15 of the flags: style 3 becomes 0x300.
    const uint32_t flags = B::kBoxImage | (uint32_t(style & 0xff) << 8);
    return RectResult(Shown(this, PlaceButton(this, id, r.x, r.y, r.width, r.height, label, flags, B::kKindBox)) !=
                      nullptr);
}

int32_t cAIRequester::AddGadgetKind13Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& label, int32_t style) {
    // Here the style is reduced to on or off: style 3 sets 0x100, not 0x300 as in the rectangle
    // variant.
    const uint32_t flags = B::kBoxImage | (uint32_t(style != 0 ? 1 : 0) << 8);
    return Shown(this, PlaceButton(this, id, x, y, width, height, label, flags, B::kKindBox)) != nullptr;
}

int32_t cAIRequester::AddGadgetKind14Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& label) {
    // Checked here because NewLabelGadget is called directly, without PlaceGadget.
    if (!IsRequesterValid(this) || FindGadget(this, id) != nullptr)
        return 0;
    // Drawn once it looks like the jog: the mini slider draws no face of its own, so a plain button's face drawn
    // first would stay behind it as a light box on an open window.
    cAIButton* gadget = NewLabelGadget(this, id, x + mInnerLeft, y + mInnerTop, std::max(width, 0),
                                       std::max(height, 0), label, false);
    if (gadget == nullptr)
        return 0;
    // The mini-slider preset (its look, 21 x 17, and the value drag that sends 200, 212 steps and 201), then the
    // caller's size where given.
    const int32_t x2 = gadget->mX2;
    const int32_t y2 = gadget->mY2;
    StyleAsMiniSlider(gadget);
    // Width and height are treated separately. With width 40 and height 0 the saved right edge
    // returns while the preset's height stays, and the size fitted to the label is dropped.
    if (width > 0)
        gadget->mX2 = x2;
    if (height > 0)
        gadget->mY2 = y2;
    gadget->mLabelFlags = B::kLabelLeftOutside;
    gadget->mKind = B::kKindMiniSlider;
    // A jog: a press of either button runs the sideways value drag (200, a 212 per step, 201).
    gadget->mFlags |= B::kHighlight | B::kValueDrag | B::kPressAndHold | B::kRightButton;
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::AddGadgetKind14(int32_t id, const cIntRect& rect, const cWString& label) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddGadgetKind14Px(id, r.x, r.y, r.width, r.height, label) != 0);
}

int32_t cAIRequester::AddJogAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The defaults are put in as given pixel sizes, so they are not scaled.
    return RectResult(AddGadgetKind14Px(id, x, y, width > 0 ? width : 21, height > 0 ? height : 17, cWString()) != 0);
}

int32_t cAIRequester::AddStringGadgetAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& text) {
    // Without a height this variant uses a fixed 17 pixels, where AddStringGadgetPx would take the
    // height from the font.
    return RectResult(AddStringGadgetPx(id, x, y, width, height > 0 ? height : 17, text) != 0);
}

int32_t cAIRequester::AddVerticalSeparatorAt(int32_t id, int32_t x, int32_t y, int32_t height) {
    // The width of 1 is passed as a given size and so overrides the preset's thickness.
    return RectResult(AddSeparatorVPx(id, x, y, 1, height) != 0);
}

int32_t cAIRequester::AddChoiceListPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const cWStringList& items, int32_t current) {
    if (!IsRequesterValid(this) || FindGadget(this, id) != nullptr)
        return 0;
    // Positions go in as frame coordinates, since NewChoiceGadget does not add the inner offset.
    // SendChoiceChanged turns later index changes into events; creating the gadget does not report
    // its starting index.
    cAIButton* gadget = NewChoiceGadget(this, id, x + mInnerLeft, y + mInnerTop, width, height > 0 ? height : 17,
                                        current, items, SendChoiceChanged, 0);
    if (gadget == nullptr)
        return 0;
    gadget->mKind = B::kKindChoice;
    // The kind is set after creation, so the gadget is drawn again with it in place.
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::AddChoiceList(int32_t id, const cIntRect& rect, const cWStringList& items, int32_t current) {
    const cIntRect r = Scaled(rect);
    return RectResult(AddChoiceListPx(id, r.x, r.y, r.width, r.height, items, current) != 0);
}

int32_t cAIRequester::AddGripPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool horizontal) {
    cAIButton* gadget = PlaceGadget(this, id, x, y, width, height, 16, 15);
    if (gadget == nullptr)
        return 0;
    gadget->mFlags |= 0x84A | B::kHighlight;
    gadget->mLabelFlags = B::kLabelCentred;
    gadget->mKind = B::kKindGrip;
    cRGBABlock* image = MakeGripImage(width, height, GetSchemeColor(12), GetColorScheme().mFlat != 0, horizontal);
    if (image != nullptr) {
        // The gadget owns its image, so the one it held is freed before the new one goes in.
        delete gadget->mImage;
        gadget->mImage = image;
        gadget->mImageFlags = 0;
    }
    RedrawGadget(gadget);
    return image != nullptr;
}

int32_t cAIRequester::AddGrip(int32_t id, const cIntRect& rect) {
    const cIntRect r = Scaled(rect);
    // Orientation comes from the scaled rectangle: at least as wide as high counts as horizontal,
    // and so does a square.
    return RectResult(AddGripPx(id, r.x, r.y, r.width, r.height, r.width >= r.height) != 0);
}

namespace {

cAIButton* PlaceArea(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    // An empty label and fixed flags; the look comes from the callbacks set below.
    cAIButton* gadget = PlaceFlagged(requester, id, x, y, width, height, cWString(), 0x84A, B::kKindArea, 16, 15);
    if (gadget == nullptr)
        return nullptr;
    // The callbacks are in place before Shown, so the first drawing already goes through
    // PaintArea.
    gadget->mDrawCallback = DrawAreaGadget;
    gadget->mDrawRectCallback = DrawAreaGadgetRect;
    gadget->mDestroyCallback = DestroyAreaGadget;
    // The destroy callback receives just a pointer, so the gadget passes itself.
    gadget->mDestroyArgument = gadget;
    return Shown(requester, gadget);
}

cAIRequester* PlaceAreaWithRequester(cAIRequester* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                     int32_t height, tAIEventCallback callback, void* userData) {
    // At least one pixel each way. A size of 0 would make PlaceGadget take its default, and the
    // child's surface would no longer match the area.
    width = std::max(width, 1);
    height = std::max(height, 1);
    cAIButton* gadget = PlaceArea(parent, id, x, y, width, height);
    if (gadget == nullptr)
        return nullptr;
    cAIRequester* child = NewSurfaceRequester(width, height);
    child->mFlags = cAIRequester::kFrameless;
    // The child takes the parent's colour at this moment as its own background. A later change of
    // the parent's colour is not copied over here.
    child->mBackgroundColor = parent->mBackgroundColor;
    child->mOwnBackground = true;
    if (child->mBackBuffer == nullptr)
        child->mBackBuffer = new cRGBABlock(width, height);
    // ComposeChild skips requesters that are not both open and shown, so the child would stay
    // invisible without these two.
    child->mOpen = true;
    child->mShown = true;
    child->DrawFrame();
    // Attached after its frame is drawn, so the child has its picture before the parent can
    // compose it.
    AttachToGadget(parent, gadget, child);
    // The caller's callback and data come last, after the default handlers are installed and the
    // setup above is over.
    child->mEventCallback = callback;
    child->mUserData = userData;
    // PlaceArea drew the area while it was still empty; this redraw brings the child into view.
    parent->RedrawGadget(gadget);
    return child;
}

} // namespace

int32_t cAIRequester::AddAreaPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    return PlaceArea(this, id, x, y, width, height) != nullptr;
}

int32_t cAIRequester::AddArea(int32_t id, const cIntRect& rect) {
    const cIntRect r = Scaled(rect);
    return RectResult(PlaceArea(this, id, r.x, r.y, r.width, r.height) != nullptr);
}

int32_t cAIRequester::AddAreaAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    return RectResult(PlaceArea(this, id, x, y, width, height) != nullptr);
}

cAIRequester* cAIRequester::AddAreaWithCallbacks(int32_t id, const cIntRect& rect, tAIEventCallback callback,
                                                 void* userData) {
    const cIntRect r = Scaled(rect);
    return PlaceAreaWithRequester(this, id, r.x, r.y, r.width, r.height, callback, userData);
}

cAIRequester* cAIRequester::AddAreaWithCallbacksPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                                   tAIEventCallback callback, void* userData) {
    return PlaceAreaWithRequester(this, id, x, y, width, height, callback, userData);
}

cAIRequester* cAIRequester::AddAreaWithCallbacksAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                                   tAIEventCallback callback, void* userData) {
    return PlaceAreaWithRequester(this, id, x, y, width, height, callback, userData);
}

int32_t cAIRequester::AddGadgetKind21Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cWString& label) {
    // The trailing 1 widens a given size by one pixel each way: width 20 covers 21 columns. The 17
    // by 16 default is used without it.
    return Shown(this, PlaceFlagged(this, id, x, y, width, height, label, B::kClick | B::kBackground, B::kKindPopup, 17,
                                    16, 1)) != nullptr;
}

int32_t cAIRequester::AddGadgetKind23(int32_t id, const cIntRect& rect, const cWString& label) {
    const cIntRect r = Scaled(rect);
    return RectResult(Shown(this, PlaceFlagged(this, id, r.x, r.y, r.width, r.height, label, B::kClick | B::kSticky,
                                               B::kKindStickyPopup, 17, 17)) != nullptr);
}

int32_t cAIRequester::AddVideoViewPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, void* source) {
    // No video source can bind a view yet, so the view is always the text fallback.
    (void)source;
    cAIButton* gadget =
        PlaceButton(this, id, x, y, width, height, cWString(), B::kInverted | B::kDisabled, B::kKindInvertedTextLabel);
    if (gadget == nullptr)
        return 0;
    // The text is set after placing, and the final redraw shows it.
    gadget->SetLabel(nBase::nUserInteraction::LocalizedText(kVideoFallbackText));
    gadget->mLabelFlags = B::kLabelCentred | B::kLabelCentredVertically;
    RedrawGadget(gadget);
    return 1;
}

// --- operations by identifier ---

int32_t cAIRequester::EnableGadget(int32_t id, int32_t state) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return -1;
    // Enabled state lives in the label flags and is separate from the kDisabled gadget flag that
    // SetGadgetUnselectable changes.
    const bool enabled = (gadget->mLabelFlags & B::kLabelDisabled) == 0;
    if (enabled != (state != 0)) {
        // Runs before the flag changes, so a label outside the gadget is erased in its old look
        // and not drawn over. An unknown id answers -1, otherwise the requested state comes back
        // whether or not it changed.
        EraseOutsideLabel(this, gadget);
        SetFlag(gadget->mLabelFlags, B::kLabelDisabled, state == 0);
        RedrawGadget(gadget);
    }
    return state;
}

bool cAIRequester::IsGadgetEnabled(int32_t id) const {
    const cAIButton* gadget = FindGadget(this, id);
    // An id without a gadget counts as not enabled.
    return gadget != nullptr && (gadget->mLabelFlags & B::kLabelDisabled) == 0;
}

int32_t cAIRequester::SelectGadget(cAIRequester* requester, int32_t id, bool on) {
    cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return 0;
    // The redraw, if any, is left to the gadget's own methods; the answer tells whether the gadget
    // was found, not whether its state changed.
    if (on)
        gadget->Select();
    else
        gadget->Deselect();
    return 1;
}

bool cAIRequester::IsGadgetSelected(int32_t id) const {
    const cAIButton* gadget = FindGadget(this, id);
    return gadget != nullptr && (gadget->mFlags & B::kSelected) != 0;
}

int32_t cAIRequester::SetGadgetPressed(int32_t id, bool on) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    cAIButton::SetPressed(gadget, on);
    return 1;
}

int32_t cAIRequester::ActivateGadget(int32_t id) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Text fields start an entry with the caret at the end and answer 1. Other gadgets with an
    // input handler become the active input gadget, yet the answer is 0 as for a gadget that takes
    // no input.
    if (IsStringGadget(gadget)) {
        ActivateStringGadgetAt(gadget, this, kCaretAtEnd);
        return 1;
    }
    if (!gadget->mInputHandler.IsEmpty())
        SetActiveInputGadget(this, gadget);
    return 0;
}

int32_t cAIRequester::EndTextEntry(int32_t id) {
    cAIButton* gadget = FindGadget(this, id);
    // The entry must belong to this very gadget in this very requester; anything else answers 0
    // and leaves the running entry alone.
    if (gadget == nullptr || GetActiveInputGadget() != gadget || GetActiveInputRequester() != this)
        return 0;
    if (IsStringGadget(gadget)) {
        EndStringGadgetEdit(gadget, this, kEntryEndLeft);
    } else {
        // Cleared before the handler is told, so the handler finds no active gadget and may start
        // another entry without having it undone here.
        SetActiveInputGadget(nullptr, nullptr);
        gadget->mInputHandler(gadget, cWString(), 0, 0, true);
    }
    return 1;
}

int32_t cAIRequester::SetGadgetLabel(int32_t id, const cWString& text) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // The old label is needed for the erase, so this precedes SetLabel. Afterwards a longer old
    // text outside the gadget could no longer be covered.
    EraseOutsideLabel(this, gadget);
    gadget->SetLabel(text);
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::SetGadgetTextIfChanged(int32_t id, const cWString& text) {
    const cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Equal text skips the erase and redraw and still answers 1, which makes repeated updates
    // cheap. 0 is left for an unknown id.
    if (gadget->mLabel == text)
        return 1;
    return SetGadgetLabel(id, text);
}

int32_t cAIRequester::SetGadgetLabelAlign(int32_t id, uint32_t alignment, const cWString& text) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Erased under the old text and the old placement, before either is replaced.
    EraseOutsideLabel(this, gadget);
    // The state bits of the label survive a new placement.
    const uint32_t state = gadget->mLabelFlags & (B::kLabelDisabled | B::kLabelTextColor);
    gadget->mLabelFlags = MapLabelAlignment(alignment) | state;
    gadget->SetLabel(text);
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::SetGadgetAlignment(int32_t id, uint32_t alignment) {
    const cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    // A copy is needed: the callee takes the text by reference and writes it into the same gadget,
    // so passing mLabel itself would make source and target one object.
    const cWString label = gadget->mLabel;
    return SetGadgetLabelAlign(id, alignment, label) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::SetTitle(cAIRequester* requester, const cWString& text) {
    // Climbs from the given requester to the nearest one that has a title gadget, so a child
    // embedded in an area sets the title of the window around it. Requesters without a title are
    // passed over.
    for (cAIRequester* r = requester; IsRequesterValid(r); r = r->mParent) {
        cAIButton* title = FindGadget(r, kTitleGadget);
        if (title == nullptr)
            continue;
        // The same title answers 0 as well, so 0 does not mean that no title gadget was found.
        if (title->mLabel == text)
            return 0;
        title->SetLabel(text);
        r->DrawSystemGadgets();
        return 1;
    }
    return 0;
}

int32_t cAIRequester::SetGadgetHelp(int32_t id, const cWString& help, const cWString& action) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Help texts are stored without a redraw.
    gadget->mHelp = help;
    gadget->mHelpAction = action;
    return 1;
}

int32_t cAIRequester::SetGadgetColor(int32_t id, uint32_t color, uint32_t options) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // 0 stands for no change: either no such gadget or the colour was already set. In the second
    // case the options are not looked at.
    if ((gadget->mFlags & B::kCustomColor) != 0 && gadget->mColor == color)
        return 0;
    gadget->mFlags |= B::kCustomColor;
    gadget->mColor = color;
    // The option can switch image scaling on; leaving it out does not switch it off.
    if ((options & 0x4) != 0)
        gadget->mFlags |= B::kScaleImage;
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::ClearGadgetColor(int32_t id) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    if ((gadget->mFlags & B::kCustomColor) != 0) {
        // Only the flag goes. The stored colour stays, so GetGadgetColor still answers it.
        gadget->mFlags &= ~B::kCustomColor;
        RedrawGadget(gadget);
    }
    return 1;
}

uint32_t cAIRequester::GetGadgetColor(const cAIRequester* requester, int32_t id) {
    const cAIButton* gadget = FindGadget(requester, id);
    return gadget != nullptr ? gadget->mColor : 0;
}

int32_t cAIRequester::SetGadgetTextColor(int32_t id, uint32_t color, bool on) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Tracks whether a colour is in force, so that clearing an absent colour or setting the same
    // one again answers 1 without a redraw.
    const bool had = (gadget->mLabelFlags & B::kLabelTextColor) != 0;
    if (on) {
        if (had && gadget->mTextColor == color)
            return 1;
        gadget->mLabelFlags |= B::kLabelTextColor;
        gadget->mTextColor = color;
    } else {
        if (!had)
            return 1;
        gadget->mLabelFlags &= ~B::kLabelTextColor;
    }
    RedrawGadget(gadget);
    return 1;
}

namespace {

// Sets or clears one gadget flag; redraws when asked and something changed.
int32_t SwitchFlag(cAIRequester* requester, int32_t id, uint32_t bit, bool on, bool redraw) {
    cAIButton* gadget = cAIRequester::FindGadget(requester, id);
    if (gadget == nullptr)
        return 0;
    const uint32_t before = gadget->mFlags;
    // Switching to the value a flag already has leaves the word unchanged, and the comparison
    // below then saves the redraw. Callers ask for a redraw for flags that change the look and not
    // for those that change input handling.
    SetFlag(gadget->mFlags, bit, on);
    if (redraw && before != gadget->mFlags)
        requester->RedrawGadget(gadget);
    return 1;
}

} // namespace

int32_t cAIRequester::SetGadgetHighlight(int32_t id, bool on) {
    return SwitchFlag(this, id, B::kHighlight, on, true);
}

int32_t cAIRequester::SetGadgetHorizontalGradient(int32_t id, bool on) {
    return SwitchFlag(this, id, B::kHorizontalGradient, on, true);
}

int32_t cAIRequester::SetGadgetHoldReport(int32_t id, bool on) {
    return SwitchFlag(this, id, B::kPressAndHold, on, false);
}

int32_t cAIRequester::SetGadgetAutoRepeat(int32_t id, bool on) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Auto-repeat and press-and-hold reporting exclude each other.
    SetFlag(gadget->mFlags, B::kAutoRepeat, on);
    // Switching auto-repeat off therefore switches press-and-hold on; this call cannot leave both
    // clear.
    SetFlag(gadget->mFlags, B::kPressAndHold, !on);
    return 1;
}

int32_t cAIRequester::SetGadgetUnselectable(int32_t id, bool on) {
    // Sets the kDisabled gadget flag without a redraw. IsGadgetEnabled does not look at it.
    return SwitchFlag(this, id, B::kDisabled, on, false);
}

int32_t cAIRequester::SetGadgetRightButton(int32_t id, bool on) {
    return SwitchFlag(this, id, B::kRightButton, on, false);
}

int32_t cAIRequester::SetGadgetUserValue(int32_t id, int32_t value) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return -1;
    // The old value is handed back, so a caller can restore it. -1 also stands for an unknown id,
    // which a stored -1 cannot be told from.
    const int32_t previous = gadget->mUserValue;
    gadget->mUserValue = value;
    return previous;
}

int32_t cAIRequester::SetGadgetImage(cAIRequester* requester, int32_t id, cRGBABlock* image, uint32_t flags) {
    if (requester == nullptr)
        return 0;
    cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return 0;
    // A reference to the chosen pointer, so the code below works on either image: bit 0x1 selects
    // the one for the selected state.
    cRGBABlock*& slot = (flags & 0x1) != 0 ? gadget->mSelectedImage : gadget->mImage;
    // The gadget takes ownership of the image and frees the one it held. Passing the same image
    // again must not free it, which makes this call usable as a plain redraw after its pixels
    // changed. Null removes the image.
    if (slot != image)
        delete slot;
    slot = image;
    // One set of flags serves both images, so the latest call decides for both.
    gadget->mImageFlags = flags & 0x6;
    SetFlag(gadget->mFlags, B::kScaleImage, (flags & 0x4) != 0);
    requester->RedrawGadget(gadget);
    return 1;
}

cRGBABlock* cAIRequester::GetGadgetImage(const cAIRequester* requester, int32_t id, bool selected) {
    const cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return nullptr;
    // Gives the owner a chance to bring the image up to date before it is handed out. The gadget
    // keeps ownership of what is returned.
    if (gadget->mImageSync != nullptr)
        gadget->mImageSync(gadget, gadget->mImageSyncContext);
    return selected ? gadget->mSelectedImage : gadget->mImage;
}

int32_t cAIRequester::SetGadgetImageSync(cAIRequester* requester, int32_t id,
                                         void (*sync)(const cAIButton* gadget, void* context), void* context) {
    cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return 0;
    // Both are kept as plain pointers, so the context must stay valid as long as the callback is
    // set.
    gadget->mImageSync = sync;
    gadget->mImageSyncContext = context;
    return 1;
}

int32_t cAIRequester::DrawImageInGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height) {
    // Requires an open requester and a positive size; other requests answer 0 and draw nothing.
    if (!IsRequesterValid(requester) || !requester->mOpen || width <= 0 || height <= 0)
        return 0;
    cRGBABlock* target = requester->mBackBuffer;
    cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr || target == nullptr || !target->HasPixels())
        return 0;
    const cRGBABlock* image = gadget->CurrentImage();
    if (image == nullptr || !image->HasPixels())
        return 0;
    // The source rectangle cut to the image.
    if (x < 0) {
        // Cutting at the left moves the start to 0 and shortens the width by the same amount: x -5
        // with width 20 becomes 0 with width 15.
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // Cut at the far side: in an image 100 wide, x 90 with width 15 leaves 10. A start beyond the
    // image gives a negative width and ends below.
    width = std::min(width, image->Width() - x);
    height = std::min(height, image->Height() - y);
    if (width <= 0 || height <= 0)
        return 0;
    // The whole image is centred first and x is added to that origin, so a part lands exactly
    // where it lies in the full picture.
    const int32_t dx = gadget->mX1 + (gadget->mX2 - gadget->mX1 + 1 - image->Width()) / 2 + gadget->mImageDX + x;
    const int32_t dy = gadget->mY1 + (gadget->mY2 - gadget->mY1 + 1 - image->Height()) / 2 + gadget->mImageDY + y;
    if ((gadget->mImageFlags & 0x2) != 0) {
        image->CopyRectInClip(x, y, target, dx, dy, width, height, gadget->mX1 + 1, gadget->mY1 + 1, gadget->mX2,
                              gadget->mY2);
    } else {
        // The old pixels are covered before blending; otherwise translucent parts would build up
        // with each call.
        const cRGBAPixel background = Pixel(requester->GetGadgetBackground(gadget));
        target->FillRectInClip(dx, dy, dx + width - 1, dy + height - 1, &background, gadget->mX1, gadget->mY1,
                               gadget->mX2, gadget->mY2);
        // Keeps a gadget's one-unit border free of the image. Gadgets with kBackground get no
        // inset.
        const int32_t inset = (gadget->mFlags & B::kBackground) != 0 ? 0 : UiScale(1);
        image->BlendOntoInClip(x, y, target, dx, dy, width, height, gadget->mX1 + inset, gadget->mY1 + inset,
                               gadget->mX2 - inset, gadget->mY2 - inset, 256);
    }
    requester->FlushRect(dx, dy, width, height);
    return 1;
}

int32_t cAIRequester::RedrawGadget(int32_t id) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::GetGadgetKind(int32_t id) const {
    const cAIButton* gadget = FindGadget(this, id);
    return gadget != nullptr ? gadget->mKind : -1;
}

bool cAIRequester::HasGadget(int32_t id) const {
    return FindGadget(this, id) != nullptr;
}

cWString cAIRequester::GetGadgetText(const cAIRequester* requester, int32_t id) {
    const cAIButton* gadget = FindGadget(requester, id);
    // Gadgets without a text record answer an empty text; their label is not used in its place.
    return IsStringGadget(gadget) ? gadget->mText->mText : cWString();
}

cWString cAIRequester::GetMultiLineText(cAIRequester* requester, int32_t id) {
    const cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr || gadget->mAttached.Count() == 0)
        return {};
    // Asks just the first attached child. The child writes its text into the record while
    // SendEvent runs, and if it is no longer valid the record goes back empty.
    auto* child = static_cast<cAIRequester*>(gadget->mAttached[0]);
    cMultiLineTextRecord record{id, cWString()};
    if (IsRequesterValid(child))
        child->SendEvent(kEventMultiLineEdit, &record);
    return record.text;
}

int32_t cAIRequester::SetStringGadgetText(cAIRequester* requester, int32_t id, const cWString& text) {
    cAIButton* gadget = FindGadget(requester, id);
    if (!IsStringGadget(gadget))
        return 0;
    // Written straight into the record without calling the change callback, so an owner can set
    // text from its own change handler without being told of it again.
    gadget->mText->mText = text;
    // The scroll position belonged to the old text and has to be fitted to the new one before the
    // redraw.
    AdjustStringGadgetScroll(gadget);
    requester->RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::SetStringGadgetSuffix(int32_t id, const cWString& text) {
    cAIButton* gadget = FindGadget(this, id);
    if (!IsStringGadget(gadget))
        return 0;
    // Held apart from the edited text, so GetGadgetText does not return it.
    gadget->mText->mSuffix = text;
    RedrawGadget(gadget);
    return 1;
}

namespace {

int32_t SetStringOption(cAIRequester* requester, int32_t id, uint32_t bit, bool on) {
    cAIButton* gadget = cAIRequester::FindGadget(requester, id);
    if (!IsStringGadget(gadget))
        return 0;
    // These are flags of the text record, separate from those of the gadget. A redraw follows when
    // the bit really changed.
    const uint32_t before = gadget->mText->mFlags;
    SetFlag(gadget->mText->mFlags, bit, on);
    if (before != gadget->mText->mFlags)
        requester->RedrawGadget(gadget);
    return 1;
}

} // namespace

int32_t cAIRequester::SetStringGadgetReadOnly(cAIRequester* requester, int32_t id, bool on) {
    return SetStringOption(requester, id, cAITextRecord::kReadOnly, on);
}

int32_t cAIRequester::SetStringGadgetOption(cAIRequester* requester, int32_t id, bool on) {
    return SetStringOption(requester, id, cAITextRecord::kNoCopy, on);
}

int32_t cAIRequester::SetChoiceIndex(int32_t id, int32_t index) {
    // The leading :: is needed: inside the class the plain name finds the members and hides the
    // free function of the same name.
    return ::SetChoiceIndex(this, FindGadget(this, id), index);
}

int32_t cAIRequester::SetChoiceItems(int32_t id, int32_t index, const cWStringList& items) {
    return ::SetChoiceItems(this, FindGadget(this, id), index, items);
}

int32_t cAIRequester::GetChoiceItemAt(int32_t id, int32_t x) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return -1;
    // Passes x on unchanged; the free function does the hit test on the tabs.
    return GetChoiceIndexAt(this, gadget, x);
}

namespace {

void RedrawWhole(cAIRequester* requester) {
    if (!requester->mOpen)
        return;
    // Used where gadgets have moved, since the places they left need painting as well. The flush
    // covers the whole frame.
    requester->Redraw();
    requester->FlushRect(0, 0, requester->mWidth, requester->mHeight);
}

} // namespace

int32_t cAIRequester::MoveGadget(int32_t id, int32_t x, int32_t y, bool noRedraw) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Works with the distance to the new corner, so the size is kept. A left edge at 14 moved to x
    // 20 with an inner left of 4 gives 20 + 4 - 14 = 10, which is added to both sides.
    const int32_t dx = x + mInnerLeft - gadget->mX1;
    const int32_t dy = y + mInnerTop - gadget->mY1;
    gadget->mX1 += dx;
    gadget->mX2 += dx;
    gadget->mY1 += dy;
    gadget->mY2 += dy;
    // noRedraw chooses how the move is shown: set, the whole requester is painted, including the
    // place left behind; clear, the gadget alone is drawn at its new place.
    if (noRedraw)
        RedrawWhole(this);
    else
        RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::ScrollGadgets(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId) {
    // Walks the ordinary gadgets, so system gadgets keep their place. The id range includes both
    // ends.
    for (int32_t i = 0; i < mGadgets.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(mGadgets[i]);
        if (gadget->mId < firstId || gadget->mId > lastId)
            continue;
        // The distance is subtracted: dx 10 moves a gadget from 50..69 to 40..59, as content moves
        // left when the view scrolls right.
        gadget->mX1 -= dx;
        gadget->mX2 -= dx;
        gadget->mY1 -= dy;
        gadget->mY2 -= dy;
    }
    RedrawWhole(this);
    return 1;
}

int32_t cAIRequester::ResizeGadget(int32_t id, int32_t width, int32_t height) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Clears the old rectangle while its corners are still known; a gadget that shrinks would
    // otherwise leave its old rim on screen.
    EraseFrameRect(this, gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2);
    // Corners are inclusive, so width 20 from 10 ends at 29. The size is in pixels and taken as
    // given.
    gadget->mX2 = gadget->mX1 + width - 1;
    gadget->mY2 = gadget->mY1 + height - 1;
    RedrawGadget(gadget);
    return 1;
}

int32_t cAIRequester::RemoveGadget(int32_t id) {
    if (!IsRequesterValid(this))
        return 0;
    cAIButton* gadget = FindGadget(this, id);
    // An entry is ended while the gadget still exists, so the owner can be told about it.
    if (gadget != nullptr && GetActiveInputGadget() == gadget)
        EndTextEntry(id);
    // Deletes by id and not through the pointer found above, which may be stale if ending the
    // entry made the owner remove the gadget. The answer is 1 even when there was nothing to
    // delete.
    DeleteGadget(this, id);
    return 1;
}

int32_t cAIRequester::RemoveGadgetRange(int32_t firstId, int32_t lastId) {
    if (!IsRequesterValid(this))
        return 0;
    // The step is made in the body, because a removal moves the following gadgets down by one.
    for (int32_t i = 0; i < mGadgets.Count();) {
        auto* gadget = static_cast<cAIButton*>(mGadgets[i]);
        if (gadget->mId >= firstId && gadget->mId <= lastId) {
            RemoveGadget(gadget->mId);
            i = 0; // ending an entry may call out; start over on the list as it now is
        } else {
            ++i;
        }
    }
    return 1;
}

int32_t cAIRequester::RemoveAllGadgets(cAIRequester* requester) {
    if (!IsRequesterValid(requester))
        return 0;
    // An entry in this requester or one of its children ends first.
    for (cAIRequester* r = GetActiveInputRequester(); r != nullptr; r = r->mParent) {
        if (r == requester) {
            EndActiveStringGadgetEdit();
            break;
        }
    }
    // Ending the entry can run owner code that deletes the requester, so it is checked a second
    // time before its list is used.
    if (!IsRequesterValid(requester))
        return 0;
    BeginUpdate(requester);
    // Takes the first gadget each time instead of an index, since the list shrinks under the loop.
    // System gadgets are in another list and remain.
    while (requester->mGadgets.Count() > 0)
        DeleteGadget(requester, static_cast<cAIButton*>(requester->mGadgets[0])->mId);
    EndUpdate(requester);
    return 1;
}

int32_t cAIRequester::AttachChildRequester(cAIRequester* parent, int32_t id, cAIRequester* child) {
    cAIButton* gadget = FindGadget(parent, id);
    // A requester cannot be attached to itself; the parent links would then form a loop that
    // climbing code could not leave.
    if (gadget == nullptr || !IsRequesterValid(child) || child == parent)
        return 0;
    AttachToGadget(parent, gadget, child);
    return 1;
}

int32_t cAIRequester::AttachSibling(cAIRequester* child) {
    // Works for a requester that sits in a gadget itself; a top-level one answers 0.
    if (mParentGadget == nullptr || mParent == nullptr || !IsRequesterValid(child) || child == this)
        return 0;
    // The child joins the same gadget. Attached children are composed in list order, so their
    // order there decides which one covers the other.
    AttachToGadget(mParent, mParentGadget, child);
    return 1;
}

int32_t cAIRequester::GetGadgetGeometry(int32_t id, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                        bool absolute) const {
    if (!IsRequesterValid(this))
        return 0;
    const cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Stored positions count from the frame; without the absolute option the inner offset is taken
    // off. A null output pointer is skipped.
    if (x != nullptr)
        *x = gadget->mX1 - (absolute ? 0 : mInnerLeft);
    if (y != nullptr)
        *y = gadget->mY1 - (absolute ? 0 : mInnerTop);
    if (width != nullptr)
        *width = gadget->mX2 - gadget->mX1 + 1;
    if (height != nullptr)
        *height = gadget->mY2 - gadget->mY1 + 1;
    // 0 is also the answer for a gadget partly outside the frame, and the outputs are filled in by
    // then. Callers that need just the numbers should not take 0 as proof of a missing gadget.
    return LiesInFrame(this, gadget) ? 1 : 0;
}

int32_t cAIRequester::GetGadgetSize(const cAIRequester* requester, int32_t id, int32_t* width, int32_t* height) {
    // Answers 1 for any gadget found, inside the frame or not, in contrast to GetGadgetGeometry.
    const cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return 0;
    if (width != nullptr)
        *width = gadget->mX2 - gadget->mX1 + 1;
    if (height != nullptr)
        *height = gadget->mY2 - gadget->mY1 + 1;
    return 1;
}

int32_t cAIRequester::GetGadgetSizeChecked(const cAIRequester* requester, int32_t id, int32_t* width, int32_t* height) {
    // The same query with the other convention, 0 for success.
    return GetGadgetSize(requester, id, width, height) != 0 ? 0 : kGadgetOpNull;
}

int32_t cAIRequester::GetGadgetWidth(const cAIRequester* requester, int32_t id) {
    const cAIButton* gadget = FindGadget(requester, id);
    return gadget != nullptr ? gadget->mX2 - gadget->mX1 + 1 : 0;
}

namespace {

// The gadget when the requester is valid and the gadget lies fully inside the frame.
const cAIButton* VisibleGadget(const cAIRequester* requester, int32_t id) {
    if (!IsRequesterValid(requester))
        return nullptr;
    const cAIButton* gadget = cAIRequester::FindGadget(requester, id);
    return gadget != nullptr && LiesInFrame(requester, gadget) ? gadget : nullptr;
}

int32_t UnitRect(const cAIRequester* requester, int32_t id, cIntRect* rect, bool frame) {
    const cAIButton* gadget = VisibleGadget(requester, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    // Null is allowed and turns the call into a test for a gadget that lies inside the frame.
    if (rect != nullptr) {
        rect->empty = false;
        // The inner offset is in pixels, so it is taken off before unscaling. At scale 2 a left
        // edge at 24 with an inner left of 4 gives 20 pixels, or 10 units; counted from the frame
        // it is 12.
        rect->x = UiUnscale(gadget->mX1 - (frame ? 0 : requester->mInnerLeft));
        rect->y = UiUnscale(gadget->mY1 - (frame ? 0 : requester->mInnerTop));
        rect->width = UiUnscale(gadget->mX2 - gadget->mX1 + 1);
        rect->height = UiUnscale(gadget->mY2 - gadget->mY1 + 1);
    }
    return 0;
}

int32_t UnitPosition(const cAIRequester* requester, int32_t id, int32_t* x, int32_t* y, bool frame) {
    cIntRect rect;
    const int32_t result = UnitRect(requester, id, &rect, frame);
    // On failure the caller's variables keep their values.
    if (result == 0) {
        if (x != nullptr)
            *x = rect.x;
        if (y != nullptr)
            *y = rect.y;
    }
    return result;
}

} // namespace

int32_t cAIRequester::GetGadgetRect(int32_t id, cIntRect* rect) const {
    return UnitRect(this, id, rect, false);
}

int32_t cAIRequester::GetGadgetFrameRect(int32_t id, cIntRect* rect) const {
    return UnitRect(this, id, rect, true);
}

int32_t cAIRequester::GetGadgetPositionUnits(int32_t id, int32_t* x, int32_t* y) const {
    return UnitPosition(this, id, x, y, false);
}

int32_t cAIRequester::GetGadgetFramePositionUnits(int32_t id, int32_t* x, int32_t* y) const {
    return UnitPosition(this, id, x, y, true);
}

int32_t cAIRequester::GetGadgetSizeUnits(const cAIRequester* requester, int32_t id, int32_t* width, int32_t* height) {
    if (!IsRequesterValid(requester))
        return kGadgetOpNull;
    // Any gadget will do here; unlike GetGadgetRect it need not lie inside the frame.
    const cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    if (width != nullptr)
        *width = UiUnscale(gadget->mX2 - gadget->mX1 + 1);
    if (height != nullptr)
        *height = UiUnscale(gadget->mY2 - gadget->mY1 + 1);
    return 0;
}

int32_t cAIRequester::GetScrollAreaOffset(const cAIRequester* requester, int32_t id, int32_t* x, int32_t* y,
                                          int32_t* width, int32_t* height) {
    const cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    // A scroller answers its track relative to the gadget; every other gadget its own area.
    const cAIScroller* scroller = gadget->mScroller;
    // A track that starts at 20 in a gadget at 4 answers 16. Gadgets without a scroller answer 0,
    // 0 and their full size. Values are pixels.
    if (x != nullptr)
        *x = scroller != nullptr ? scroller->trackX - gadget->mX1 : 0;
    if (y != nullptr)
        *y = scroller != nullptr ? scroller->trackY - gadget->mY1 : 0;
    if (width != nullptr)
        *width = scroller != nullptr ? scroller->trackWidth : gadget->mX2 - gadget->mX1 + 1;
    if (height != nullptr)
        *height = scroller != nullptr ? scroller->trackHeight : gadget->mY2 - gadget->mY1 + 1;
    return 0;
}

namespace {

// The screen position of a gadget's top-left corner (of the frame when there is no such gadget); true when found.
bool GadgetScreenOffset(const cAIRequester* requester, int32_t id, int32_t* dx, int32_t* dy) {
    const cAIButton* gadget = cAIRequester::FindGadget(requester, id);
    *dx = 0;
    *dy = 0;
    // The frame's offset is computed before the gadget is looked at, so it is valid even when the
    // id is unknown. The requester itself is read without a check and must exist.
    FrameToScreenOffset(requester, dx, dy);
    if (gadget == nullptr)
        return false;
    *dx += gadget->mX1;
    *dy += gadget->mY1;
    return true;
}

} // namespace

int32_t cAIRequester::GadgetToScreen(int32_t id, int32_t x, int32_t y, int32_t* screenX, int32_t* screenY) const {
    int32_t dx = 0;
    int32_t dy = 0;
    // The outputs are written in both cases. With an unknown id they count from the frame's
    // corner, and the answer 0 tells so.
    const bool found = GadgetScreenOffset(this, id, &dx, &dy);
    if (screenX != nullptr)
        *screenX = x + dx;
    if (screenY != nullptr)
        *screenY = y + dy;
    return found ? 1 : 0;
}

int32_t cAIRequester::ScreenToGadget(int32_t id, int32_t screenX, int32_t screenY, int32_t* x, int32_t* y) const {
    int32_t dx = 0;
    int32_t dy = 0;
    // The inverse of GadgetToScreen with the same offset: for 130, x 5 goes to screen 135 and 135
    // comes back as 5.
    const bool found = GadgetScreenOffset(this, id, &dx, &dy);
    if (x != nullptr)
        *x = screenX - dx;
    if (y != nullptr)
        *y = screenY - dy;
    return found ? 1 : 0;
}

int32_t cAIRequester::TrackGadgetDrag(int32_t id) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr)
        return 0;
    // Kept for the check after the drag, when the gadget pointer may no longer be read.
    const int32_t serial = gadget->mSerial;
    TrackValueDrag(this, gadget, DragStep, DragBeforePoll);
    // The owner may have removed the gadget or the requester during the drag.
    if (!IsRequesterValid(this) || FindGadgetBySerial(this, serial) != gadget)
        return 1;
    // Built anew after the drag, so it carries the pointer position and buttons at the end and not
    // those at the start.
    cAIPointerEvent event = PointerEventFor(this, gadget);
    SendEvent(kEventGadgetUp, &event);
    return 1;
}

void cAIRequester::SetPointerMoveEvents(bool on) {
    SetFlag(mNotifyFlags, 0x1, on);
}

void cAIRequester::SetSizingFlags(uint32_t bits) {
    // The two sizing bits move up by one place, since bit 0x1 of mNotifyFlags belongs to the
    // pointer-move setting and must not be touched. An argument of 3 sets 0x6, and a bit that is
    // absent clears its counterpart.
    SetFlag(mNotifyFlags, 0x4, (bits & 0x2) != 0);
    SetFlag(mNotifyFlags, 0x2, (bits & 0x1) != 0);
}
