// The frame of a requester: where the system gadgets sit and how they look, the pointer shape over the bare frame,
// and expanding a collapsed requester.
#include <algorithm>

#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kReqDragBar = 11;
constexpr int32_t kReqDragBarSelected = 12;
constexpr int32_t kReqSystem1 = 14;

// Gadget flag words of the frame gadgets.
constexpr uint32_t kHorizontalLine = 0x20000 | cAIButton::kPointerTransparent;
constexpr uint32_t kVerticalLine = 0x40000 | cAIButton::kPointerTransparent;
constexpr uint32_t kMiniSliderBordered = 0x20080042;
constexpr uint32_t kMiniSliderPlain = 0x20480842;
constexpr uint32_t kCheckButtonBits = 0x10100100;
// Both sizing flag words contain 0x8010, the hidden and pointer-transparent bits, so resizing
// works through kSizable and the zones in RequesterFrameCursor, not through a gadget that can be
// seen or hit.
constexpr uint32_t kSizingOnFlags = 0x208010;
constexpr uint32_t kSizingOffFlags = 0x408018;
constexpr uint32_t kCloseBits = 0x400800;
constexpr uint32_t kButtonBits = 0x400808;
// Used as an AND mask that clears 0x408818. kButtonBits then puts 0x400808 back, so the net effect
// is to drop 0x8010, the hidden and pointer-transparent bits left by a layout that was too narrow.
constexpr uint32_t kCollapseKeep = 0xffbf77e7;
constexpr uint32_t kTitleFlags = 0x80A;
constexpr uint32_t kInnerDragFlags = 0x18000;

// Pointer shapes of the sizing zones.
constexpr int32_t kSizeWestEast = 8;
constexpr int32_t kSizeNorthSouth = 9;
constexpr int32_t kSizeNorthEast = 10;
constexpr int32_t kSizeNorthWest = 11;

// The collapse gadget of a titled requester narrower than this is hidden.
constexpr int32_t kCollapseMinInnerWidth = 50;

// The gadget owns both images. The slots are nulled because the next layout or the gadget's own
// clean-up would otherwise see dangling pointers.
void DropImages(cAIButton* gadget) {
    delete gadget->mImage;
    delete gadget->mSelectedImage;
    gadget->mImage = nullptr;
    gadget->mSelectedImage = nullptr;
}

// Replaces an image slot with a private copy of the icon (null when the icon is missing).
void SetIcon(cRGBABlock*& slot, const char16_t* name) {
    // The slot must hold null or an image the gadget owns. Because a private copy goes in,
    // deleting it on the next layout leaves the theme's shared icon intact.
    delete slot;
    slot = LoadIconCopy(cWString(name));
}

// A missing icon counts as width 0, so its button shrinks to 3 pixels instead of stopping the
// layout.
int32_t IconWidth(const cAIButton* gadget) {
    return gadget->mImage != nullptr ? gadget->mImage->Width() : 0;
}

// Rows first .. first + count - 1 get the vertical mix from top (row 0) to bottom (last row); K = 256 i / (A - 1).
void FillGradientRows(cRGBABlock* image, int32_t count, uint32_t top, uint32_t bottom) {
    count = std::min(count, image->Height());
    for (int32_t i = 0; i < count; ++i) {
        // A single row would divide by zero, so it takes the top colour. With 22 rows, row 7 gets
        // 256 * 7 / 21 = 85, and a channel going from 32 to 0 becomes (32 * 171) >> 8 = 21. The
        // last row gets 256, which yields the bottom colour exactly.
        const int32_t k = count > 1 ? 256 * i / (count - 1) : 0;
        uint32_t mixed = 0;
        for (int32_t shift = 0; shift <= 24; shift += 8) {
            const int32_t a = int32_t((top >> shift) & 0xff);
            const int32_t b = int32_t((bottom >> shift) & 0xff);
            mixed |= uint32_t((a * (256 - k) + b * k) >> 8) << shift;
        }
        FillPixels32(image->Row(i), image->Width(), &mixed);
        // The mix is done on straight colours, alpha included, and premultiplied afterwards, row
        // by row. Rows beyond count keep what the new image held.
        PremultiplySpanInPlace(image->Row(i), image->Width());
    }
}

// The title bar's gradient image of w x U(22) pixels; returns the top colour.
uint32_t MakeTitleImage(cAIRequester* requester, cAIButton* title, int32_t width) {
    const cColorScheme& scheme = GetColorScheme();
    const int32_t light = scheme.mLight;
    const int32_t rows = UiScale(22);
    uint32_t top;
    uint32_t bottom;
    int32_t gradientRows;
    // A docked bar ignores the selection and brightens downwards over its upper half. A free bar
    // darkens over its full height, and its colour depends on kFrameVariant2, where a clear bit
    // means selected.
    if (requester->mBin != nullptr) {
        top = scheme.GetColor(kReqDragBar);
        bottom = ShiftColor(top, light);
        gradientRows = rows / 2;
    } else {
        const bool selected = (requester->mFlags & cAIRequester::kFrameVariant2) == 0;
        top = scheme.GetColor(selected ? kReqDragBarSelected : kReqDragBar);
        bottom = ShiftColor(top, -light);
        gradientRows = rows;
    }
    // The old image goes before the size check, so a bar that has become too narrow keeps no stale
    // gradient. The caller still gets a colour for the title in that case.
    delete title->mImage;
    title->mImage = nullptr;
    if (width < 1 || rows < 1)
        return top;
    auto* image = new cRGBABlock(width, rows);
    // An image without pixels is discarded and the slot stays null, leaving the title with its
    // plain colour.
    if (!image->HasPixels()) {
        delete image;
        return top;
    }
    FillGradientRows(image, gradientRows, top, bottom);
    title->mImage = image;
    return top;
}

bool InRange(int32_t v, int32_t low, int32_t high) {
    return low <= v && v <= high;
}

} // namespace

// Works in two steps: the loop restyles the gadgets that depend on nothing else and notes the
// title-bar ones, then those are placed from right to left, each using the space its neighbour
// left. It can be repeated at will, since coordinates are computed afresh, icons are replaced, and
// the flag words written here still put a gadget in the same class next time.
void cAIRequester::LayoutSystemGadgets() {
    if (!mOpen)
        return;
    mCursorHandler = RequesterFrameCursor;
    mFramePressHandler = DefaultFramePressHandler;

    const int32_t W = mWidth;
    const int32_t H = mHeight;
    const int32_t IW = mInnerWidth;
    const int32_t IH = mInnerHeight;
    const int32_t L = mInnerLeft;
    const int32_t T = mInnerTop;

    cAIButton* title = nullptr;
    cAIButton* close = nullptr;
    cAIButton* maximise = nullptr;
    cAIButton* restore = nullptr;
    cAIButton* innerDrag = nullptr;
    cAIButton* user = nullptr;
    cAIButton* collapse = nullptr;
    // The first gadget with a given id wins; later duplicates are left where they are.
    auto remember = [](cAIButton*& slot, cAIButton* gadget) {
        if (slot == nullptr)
            slot = gadget;
    };

    for (int32_t i = 0; i < mSystemGadgets.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(mSystemGadgets[i]);
        const uint32_t flags = gadget->mFlags;
        const bool hidden = (flags & cAIButton::kHidden) != 0;
        // A line needs both of its bits, hence the comparison with the whole mask. This test comes
        // first, and the classes below skip hidden gadgets, which fall through to the switch on
        // the id.
        if ((flags & kHorizontalLine) == kHorizontalLine) {
            gadget->mFlags = kHorizontalLine;
            gadget->mY2 = gadget->mY1 + 1;
        } else if ((flags & kVerticalLine) == kVerticalLine) {
            gadget->mFlags = kVerticalLine;
            gadget->mX2 = gadget->mX1;
        } else if ((flags & cAIButton::kValueDrag) != 0 && !hidden) {
            gadget->mFlags = GetColorScheme().mBorder != 0 ? kMiniSliderBordered : kMiniSliderPlain;
            gadget->mX2 = gadget->mX1 + 20;
            gadget->mY2 = gadget->mY1 + 16;
            SetIcon(gadget->mImage, u"SystemMiniSlider.dip");
        } else if ((flags & cAIButton::kCheckBoxClass) != 0 && !hidden) {
            // Existing bits survive apart from the selection, unlike the slider above, whose flags
            // are replaced outright.
            gadget->mFlags = (flags & ~cAIButton::kSelected) | kCheckButtonBits | cAIButton::kHighlight;
            gadget->mX2 = gadget->mX1 + 20;
            gadget->mY2 = gadget->mY1 + 16;
            gadget->mUserValue = 1;
            SetIcon(gadget->mSelectedImage, u"SystemCheck.dip");
        } else if ((flags & cAIButton::kIsTextField) != 0 && !hidden) {
            gadget->mY2 = gadget->mY1 + 16;
        } else {
            switch (gadget->mId) {
            case kSizingGadget:
                gadget->mX1 = W - 3;
                gadget->mY1 = H - 3;
                gadget->mX2 = W - 1;
                gadget->mY2 = H - 1;
                gadget->mFlags = kSizingOnFlags;
                DropImages(gadget);
                // The sizing gadgets decide whether the requester is sizable, whatever the flag
                // said before. If both kinds are present, the later one in the list wins.
                mFlags |= kSizable;
                break;
            case kSizingOffGadget:
                gadget->mX1 = W - 16;
                gadget->mY1 = H - 16;
                gadget->mX2 = W - 3;
                gadget->mY2 = H - 3;
                gadget->mFlags = kSizingOffFlags;
                DropImages(gadget);
                mFlags &= ~kSizable;
                break;
            case kTitleGadget:
                remember(title, gadget);
                break;
            case kCloseGadget:
                remember(close, gadget);
                break;
            case kMaximiseGadget:
                remember(maximise, gadget);
                break;
            case kRestoreGadget:
                remember(restore, gadget);
                break;
            case kInnerDragGadget:
                remember(innerDrag, gadget);
                break;
            case kTitleButtonGadget:
                remember(user, gadget);
                break;
            case kCollapseGadget:
                remember(collapse, gadget);
                break;
            default:
                break;
            }
        }
    }

    // The title bar's origin: the usual frame has a double border, variant 0x10 a single one.
    const bool single = (mFlags & kFrameVariant1) != 0;
    const int32_t k = single ? 1 : 2;
    // With a double border the inset counts twice. For W = 202, L = 1 and IW = 200, right is 2 *
    // 201 - 202 = 200, one past the last usable column. In the same way H = 125, IH = 100 and T =
    // 24 give y = 2 * 1 = 2, taken from the bottom border.
    const int32_t right = single ? IW + L : 2 * (IW + L) - W;
    int32_t y = single ? H - IH - T : 2 * (H - IH - T);
    const int32_t buttonHeight = UiScale(22);
    const uint32_t buttonColor = GetSchemeColor(kReqSystem1);

    // Buttons from right to left; c is the right edge of the next one.
    int32_t c = right - 1;
    // Coordinates are inclusive. Placing a button moves c left past it and a scaled gap, so the
    // order of the calls is the order on screen. At scale 1 a close button starting at 186 leaves
    // c = 186 - 3 - 1 = 182.
    auto placeButton = [&](cAIButton* gadget, int32_t x1) {
        gadget->mX1 = x1;
        gadget->mX2 = c;
        gadget->mY1 = y;
        gadget->mY2 = y + buttonHeight - 1;
        gadget->mColor = buttonColor;
        c = x1 - UiScale(3) - 1;
    };
    if (close != nullptr) {
        close->mFlags |= kCloseBits;
        SetIcon(close->mImage, u"SystemClose.dip");
        placeButton(close, right - IconWidth(close) - 3);
    }
    const struct {
        cAIButton* gadget;
        const char16_t* icon;
    } buttons[] = {{restore, u"SystemIconify.dip"}, {maximise, u"SystemMaximize.dip"}, {user, u"SystemUserUI.dip"}};
    // Absent buttons take no space: c stays put and the next one moves up to the right.
    for (const auto& button : buttons) {
        if (button.gadget == nullptr)
            continue;
        button.gadget->mFlags |= kButtonBits;
        SetIcon(button.gadget->mImage, button.icon);
        placeButton(button.gadget, c - IconWidth(button.gadget) - 2);
    }
    if (collapse != nullptr) {
        // The hidden gadget is parked in a corner without moving c, so the title's label gains the
        // room. Without a title the button is placed at any width.
        if (title != nullptr && IW < kCollapseMinInnerWidth) {
            collapse->mFlags |= cAIButton::kPointerTransparent | cAIButton::kHidden;
            collapse->mX1 = 0;
            collapse->mY1 = 0;
            collapse->mX2 = 1;
            collapse->mY2 = 1;
        } else {
            collapse->mFlags = (collapse->mFlags & kCollapseKeep) | kButtonBits;
            SetIcon(collapse->mImage, mCollapsed ? u"SystemUncollapsed.dip" : u"SystemCollapsed.dip");
            placeButton(collapse, c - IconWidth(collapse) - 2);
        }
    }

    const bool anyButton =
        close != nullptr || restore != nullptr || maximise != nullptr || user != nullptr || collapse != nullptr;
    if (title != nullptr) {
        title->mLabelClipX1 = UiScale(3);
        title->mLabelClipY1 = y;
        // c now lies left of the last button placed, so this must run after the buttons or the
        // label would be drawn beneath them.
        title->mLabelClipX2 = c - UiScale(3);
        title->mLabelClipY2 = y + buttonHeight - 1;
        title->mHasLabelClip = 1;
        // Equals IW for a single border and 2 * IW - W for a double one, for example 2 * 200 - 202
        // = 198 pixels, columns 2 to 199.
        const int32_t width = k * IW - (k - 1) * W;
        title->mX1 = L * k;
        title->mX2 = L * k + width - 1;
        title->mY1 = k * (H - IH - T);
        title->mY2 = title->mY1 + buttonHeight - 1;
        title->mColor = MakeTitleImage(this, title, width);
        title->mFlags = kTitleFlags;
        y += buttonHeight;
    } else if (anyButton) {
        y += buttonHeight;
    }

    if (innerDrag != nullptr) {
        // The area starts at y, which has moved below the title bar if there is a title or any
        // button, and otherwise still lies at the top border. Its other edges use the double inset
        // whatever the frame variant.
        innerDrag->mX1 = 2 * L;
        innerDrag->mY1 = y;
        innerDrag->mX2 = 2 * (IW + L) - W - 1;
        innerDrag->mY2 = 2 * (IH + T) - H - 1;
        innerDrag->mFlags = kInnerDragFlags;
    }
}

// A gadget under the pointer lets the owner choose the shape through event 127; over the bare
// frame the position decides. An invalid requester yields 0.
int32_t RequesterFrameCursor(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y) {
    if (!IsRequesterValid(requester))
        return 0;
    // Read before the event, so that nothing of the requester is needed once the owner's callback
    // has run.
    const auto fallback = int32_t(requester->mDefaultCursor);
    if (gadget == nullptr)
        gadget = cAIRequester::GadgetAt(requester, x, y);
    if (gadget != nullptr) {
        cAICursorQuery query;
        query.requester = requester;
        query.gadget = gadget->mId;
        // The owner gets the position relative to the gadget's top left corner. It may leave the
        // shape at -1 to keep the default.
        query.x = x - gadget->mX1;
        query.y = y - gadget->mY1;
        query.modifiers = GetHeldModifiers();
        query.userValue = gadget->mUserValue;
        requester->SendEvent(127, &query);
        return query.shape != -1 ? query.shape : fallback;
    }
    if ((requester->mFlags & cAIRequester::kSizable) == 0 || requester->mCollapsed || requester->mMaximised)
        return fallback;

    // Sizing zones in pixels; a docked requester can only be resized at its bottom.
    const int32_t W = requester->mWidth;
    const int32_t H = requester->mHeight;
    const bool docked = requester->mBin != nullptr;
    auto pick = [&](int32_t free, int32_t inBin) { return docked ? inBin : free; };
    // Corners are L-shaped and tested before the edges, which would otherwise claim them. The x >=
    // 0 check is needed because x < 5 alone also accepts positions left of the frame.
    if (x >= 0 && ((x < 5 && InRange(y, 0, 10)) || (x < 10 && InRange(y, 0, 4))))
        return pick(kSizeNorthWest, fallback);
    if ((InRange(x, W - 10, W) && InRange(y, 0, 5)) || (InRange(x, W - 5, W) && InRange(y, 0, 9)))
        return pick(kSizeNorthEast, fallback);
    // The right and bottom ranges include W and H themselves, one past the last pixel. Docked, a
    // bottom corner turns into a plain vertical resize.
    if ((InRange(x, W - 10, W) && InRange(y, H - 5, H)) || (InRange(x, W - 5, W) && InRange(y, H - 10, H)))
        return pick(kSizeNorthWest, kSizeNorthSouth);
    if ((InRange(x, 0, 4) && H - 10 < y && y <= H) || (InRange(x, 0, 9) && InRange(y, H - 5, H)))
        return pick(kSizeNorthEast, kSizeNorthSouth);
    if (InRange(x, 0, 4) && InRange(y, 0, H))
        return pick(kSizeWestEast, fallback);
    if (InRange(x, W - 5, W) && InRange(y, 0, H))
        return pick(kSizeWestEast, fallback);
    if (InRange(x, 0, W) && InRange(y, 0, 4))
        return pick(kSizeNorthSouth, fallback);
    if (InRange(x, 0, W) && InRange(y, H - 5, H))
        return kSizeNorthSouth;
    return fallback;
}

void cAIRequester::Expand() {
    if (!mCollapsed || (mFlags & kCollapsible) == 0)
        return;
    // Callbacks may delete the requester, and a new one could take the same address, so the serial
    // is compared too. The validity test comes first because mSerial must not be read from a
    // deleted object.
    const int32_t serial = mSerial;
    auto stillThere = [&] { return IsRequesterValid(this) && mSerial == serial; };
    // The owner has to agree: without a callback, or when event 133 returns 0, the requester stays
    // collapsed.
    if (mEventCallback == nullptr || SendEvent(133, nullptr) == 0 || !stillThere())
        return;
    // Cleared before the bounds change, so events sent during it already find the requester
    // expanded.
    mCollapsed = false;
    // The saved size is an inner size, so the present border is added. A collapsed frame 26 high
    // with 1 inner row and a saved height of 200 becomes 26 + 200 - 1 = 225.
    ApplyBounds(mX, mY, mWidth + mSavedWidth - mInnerWidth, mHeight + mSavedHeight - mInnerHeight);
    if (!stillThere())
        return;
    if (mMaximised) {
        // Restoring and maximising again makes it fill its monitor at the expanded size; the rectangle to return
        // to stays the one it had.
        const int32_t savedX = mSavedX;
        const int32_t savedY = mSavedY;
        const int32_t savedWidth = mSavedWidth;
        const int32_t savedHeight = mSavedHeight;
        Restore();
        if (!stillThere())
            return;
        Maximise();
        if (!stillThere())
            return;
        // Written back after both calls, since Restore and Maximise may change these fields.
        mSavedX = savedX;
        mSavedY = savedY;
        mSavedWidth = savedWidth;
        mSavedHeight = savedHeight;
    }
    SendEvent(135, nullptr);
}
