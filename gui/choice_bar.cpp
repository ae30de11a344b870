/*
 * Lays out, paints and operates a row of tabs inside a single gadget, with optional scroll arrows,
 * a popup button and close boxes. Layout turns the gadget's width into a tab width and a range of
 * visible items, and the tab positions computed from these serve both painting and hit testing,
 * which keeps the two in step. Press follows the pointer while the button is down, shows the tab
 * under it as current, and acts on release by scrolling, sending a close event or calling the
 * choice callback. Positions are relative to the gadget's left edge until the moment of painting.
 */
#include "gui/choice_bar.h"

#include <algorithm>

#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_painter.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// Scheme colour numbers the bar paints with.
constexpr int32_t kGadgetTabs = 37;
constexpr int32_t kGadgetTabsSelected = 38;
constexpr int32_t kGadgetTabsTextColor = 39;
constexpr int32_t kGadgetTabsTextSelected = 40;

// CeilDiv(7, 3) is 3 and CeilDiv(-7, 3) is -2; plain division already rounds a negative quotient
// up.
int32_t CeilDiv(int32_t a, int32_t b) {
    // b > 0; rounds toward +infinity for either sign of a.
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Each colour channel scaled by num / den; alpha kept.
uint32_t ScaleColor(uint32_t color, int32_t num, int32_t den) {
    uint32_t result = color & 0xff000000;
    // Channels are handled one by one, so a product cannot spill into its neighbour; 0xff at 3 / 4
    // gives 191.
    for (int32_t shift = 0; shift < 24; shift += 8)
        result |= uint32_t(int32_t((color >> shift) & 0xff) * num / den) << shift;
    return result;
}

// Each colour channel halfway to white; alpha kept.
uint32_t HalfwayToWhite(uint32_t color) {
    uint32_t result = color & 0xff000000;
    // A channel of 0x80 becomes (128 + 255) / 2 = 191, and 255 stays as it is.
    for (int32_t shift = 0; shift < 24; shift += 8)
        result |= uint32_t((int32_t((color >> shift) & 0xff) + 255) / 2) << shift;
    return result;
}

// The inclusive rectangle filled with the ARGB colour, cut to the gadget's rectangle.
void FillInGadget(cRGBABlock* image, const cAIButton* gadget, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t color) {
    const cRGBAPixel pixel = ArgbPixel(color);
    image->FillRectInClip(x1, y1, x2, y2, &pixel, gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2);
}

// An outline `thickness` wide just inside the inclusive rectangle.
void OutlineInGadget(cRGBABlock* image, const cAIButton* gadget, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t thickness, uint32_t color) {
    // The four strips overlap in the corners, which get the same colour twice.
    FillInGadget(image, gadget, x1, y1, x2, y1 + thickness - 1, color);
    FillInGadget(image, gadget, x1, y2 - thickness + 1, x2, y2, color);
    FillInGadget(image, gadget, x1, y1, x1 + thickness - 1, y2, color);
    FillInGadget(image, gadget, x2 - thickness + 1, y1, x2, y2, color);
}

// A vertical button gradient over the columns x .. x + w - 1 that lie inside the gadget.
void GradientInGadget(cAIButton* gadget, uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h, bool pressed) {
    // The gradient painter takes no clip rectangle, so a tab that runs past the gadget has its
    // columns cut here. The rows are passed on uncut.
    const int32_t left = std::max(x, gadget->mX1);
    const int32_t right = std::min(x + w - 1, gadget->mX2);
    if (right >= left && h > 0)
        gadget->FillGradientVertical(color, left, y, right - left + 1, h, pressed);
}

// Composes the icon centred in the inclusive rectangle, cut to the gadget.
void IconInGadget(cRGBABlock* image, const cAIButton* gadget, const cRGBABlock* icon, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2) {
    if (icon == nullptr || !icon->HasPixels())
        return;
    // An icon of 15 in a box of 19 starts 2 pixels in. A larger icon starts outside the box, and
    // the clip below, the overlap of box and gadget, trims it.
    const int32_t x = x1 + (x2 - x1 + 1 - icon->Width()) / 2;
    const int32_t y = y1 + (y2 - y1 + 1 - icon->Height()) / 2;
    icon->BlendRectToInClip(0, 0, image, x, y, icon->Width(), icon->Height(), std::max(x1, gadget->mX1),
                            std::max(y1, gadget->mY1), std::min(x2, gadget->mX2), std::min(y2, gadget->mY2));
}

void FreeChoiceBar(cAIChoiceBar* choice) {
    delete choice;
}

} // namespace

cAIChoiceBar::cAIChoiceBar(const cWStringList& items, int32_t current, uint32_t style)
    : mItems(items), mCurrent(current), mStyle(int32_t(style)) {
    // Gadgets free their choice record through this hook; every record passes here first, so it is always set
    // before a gadget can own one.
    cAIButton::sFreeChoice = FreeChoiceBar;
    // Scrolling needs equal tabs: with measured widths, TabLeft adds up from the first item and
    // takes no account of the visible range.
    if ((mStyle & (kArrowsWhenNeeded | kArrowsAlways)) != 0)
        mStyle |= kFixedWidth;
    mMinimumWidth = UiScale(100);
    mMaximumWidth = UiScale(200);
    mArrowsShown = (mStyle & kArrowsAlways) != 0;
    mFirstVisible = 0;
    // An empty list gives -1, so loops over the visible range do not run.
    mLastVisible = mItems.Count() - 1;
    mAllFit = 1;
    mFixedWidth = (mStyle & kFixedWidth) != 0;
}

// Layout reads the gadget's corners, so they must be set before this call. Nothing is painted
// here.
void cAIChoiceBar::Bind(cAIRequester* requester, cAIButton* gadget) {
    mRequester = requester;
    mGadget = gadget;
    Layout(true);
}

// Ends in one of four ways: no items, measured widths with everything visible, equal widths that
// all fit, or equal widths with a scrolled range. Call it again after the items or the gadget's
// size change, since the tab width and range are stored.
void cAIChoiceBar::Layout(bool keepCurrentVisible) {
    if (mGadget == nullptr)
        return;
    int32_t w = std::max(mGadget->mX2 - mGadget->mX1 + 1, 10);
    // Two slots of 22 are set aside for the arrows, one at each end, and one more for the popup
    // button. The boxes drawn in them are 19 wide.
    if ((mStyle & kArrowsAlways) != 0)
        w -= UiScale(44);
    if ((mStyle & kPopupButton) != 0)
        w -= UiScale(22);
    const int32_t n = mItems.Count();
    if (n == 0) {
        // Nothing to show; the divisions below need at least one item.
        mAllFit = 1;
        mArrowsShown = (mStyle & kArrowsAlways) != 0;
        mFirstVisible = 0;
        mLastVisible = -1;
        return;
    }
    // In this mode the tabs take their width from their text, so TabLeft does not read the width
    // stored here.
    if (!mFixedWidth) {
        mAllFit = 1;
        mArrowsShown = 0;
        mFirstVisible = 0;
        mLastVisible = n - 1;
        mTabWidth = std::min(w / n, mMaximumWidth);
        return;
    }
    // The product is 64 bits wide, so a long list cannot overflow it. With 500 pixels and a
    // minimum of 100, four items fit at 125 each, while five no longer count as fitting because
    // the comparison is strict.
    if (int64_t(n) * mMinimumWidth < w) {
        mAllFit = 1;
        mArrowsShown = (mStyle & kArrowsAlways) != 0;
        mFirstVisible = 0;
        mLastVisible = n - 1;
        // Rounding up leaves no gap at the right: three tabs in 500 pixels get 167 each, and the
        // one pixel too many is cut off when painting.
        mTabWidth = std::min(CeilDiv(w, n), mMaximumWidth);
        return;
    }
    mAllFit = 0;
    mArrowsShown = (mStyle & (kArrowsWhenNeeded | kArrowsAlways)) != 0;
    if ((mStyle & kArrowsWhenNeeded) != 0)
        w -= UiScale(44);
    // The count is rounded up, so tabs can end up below the minimum: 450 pixels with a minimum of
    // 100 give 5 tabs of 90. The lower limits of 1 keep a tiny gadget from producing a zero or
    // negative count.
    const int32_t k = CeilDiv(std::max(w, 1), std::max(mMinimumWidth, 1));
    mTabWidth = std::min(CeilDiv(w, k), mMaximumWidth);
    if (mLastVisible > n - 1) {
        const int32_t oldLast = mLastVisible;
        mLastVisible = n - 1;
        mFirstVisible = std::max(oldLast - n, 0);
    }
    // A range that would start past the items (after the list shrank) is pulled back so it shows the last tabs.
    mFirstVisible = std::clamp(mFirstVisible, 0, std::max(n - k, 0));
    mLastVisible = mFirstVisible + k - 1;
    if (keepCurrentVisible && mCurrent >= 0 && mCurrent < n) {
        // Moves the range by the smallest step that brings the current tab in: with 0 to 3 visible
        // and tab 5 current, the shift is 2 and the range becomes 2 to 5. Both ends move together,
        // so the number of tabs stays the same.
        const int32_t shift = mCurrent < mFirstVisible  ? mCurrent - mFirstVisible
                              : mCurrent > mLastVisible ? mCurrent - mLastVisible
                                                        : 0;
        mFirstVisible += shift;
        mLastVisible += shift;
    }
}

// Asking for index + 1 gives the end of a tab, so the item count itself is a valid argument. With
// equal widths, a first visible tab 2, a width of 90 and arrows at 22, tab 3 starts at 112; tabs
// before the range land left of the first slot.
int32_t cAIChoiceBar::TabLeft(int32_t index) const {
    const int32_t a = mArrowsShown ? UiScale(22) : 0;
    if (mFixedWidth)
        return a + (index - mFirstVisible) * mTabWidth;
    // Room of 4 on either side of the text, and more for a close box if the style has them.
    const int32_t extra = UiScale(8) + ((mStyle & kCloseBoxes) != 0 ? UiScale(15) : 0);
    int32_t left = a;
    const int32_t end = std::min(index, mItems.Count());
    for (int32_t i = 0; i < end; ++i)
        left += MeasureText(mItems[i].Text(), mItems[i].Length()) + extra;
    return left;
}

// The right edge is exclusive, so a pixel on the border belongs to the tab on its right. The
// result is -1 where no visible tab lies.
int32_t cAIChoiceBar::TabAt(int32_t x) const {
    const int32_t last = std::min(mLastVisible, mItems.Count() - 1);
    for (int32_t i = std::max(mFirstVisible, 0); i <= last; ++i)
        if (TabLeft(i) <= x && x < TabLeft(i + 1))
            return i;
    return -1;
}

void cAIChoiceBar::Draw() {
    if (mRequester == nullptr || mGadget == nullptr || !mRequester->mOpen || mRequester->mBackBuffer == nullptr ||
        !mRequester->mBackBuffer->HasPixels())
        return;
    // A postponed layout is done here, before any position is used, and brings the current tab
    // into view.
    if (mNeedsLayout != 0) {
        Layout(true);
        mNeedsLayout = 0;
    }
    // The gadget itself is the ground and has to come first, or it would paint over the tabs.
    DrawGadget(mRequester, mGadget);

    const cAIButton* g = mGadget;
    const int32_t height = g->mY2 - g->mY1 + 1;
    const int32_t first = std::max(mFirstVisible, 0);
    const int32_t last = std::min(mLastVisible, mItems.Count() - 1);
    auto drawTab = [&](int32_t i, bool current) {
        const int32_t left = TabLeft(i);
        DrawTab(i, g->mX1 + left, g->mY1, TabLeft(i + 1) - left, height, current);
    };
    for (int32_t i = first; i <= last; ++i)
        if (i != mCurrent)
            drawTab(i, false);
    // The current tab follows all the others, so that no neighbour paints over its edges.
    if (mCurrent >= first && mCurrent <= last)
        drawTab(mCurrent, true);

    const int32_t box = UiScale(19);
    // The boxes come after the tabs and cover a last tab that reaches into their slots.
    if ((mStyle & kPopupButton) != 0)
        DrawButtonBox(g->mX2 - box + 1, g->mY1, box, height, true);
    if (mArrowsShown) {
        DrawButtonBox(g->mX1, g->mY1, box, height, false);
        // With a popup button the right arrow moves one slot of 22 to the left; Press repeats this
        // sum for its hit test.
        const int32_t rightEnd = (mStyle & kPopupButton) != 0 ? g->mX2 - UiScale(22) : g->mX2;
        DrawButtonBox(rightEnd - box + 1, g->mY1, box, height, false, false);
    }
    mRequester->FlushGadget(mGadget);
}

void cAIChoiceBar::DrawTab(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h, bool current) {
    if (w <= 0 || h <= 0)
        return;
    cRGBABlock* image = mRequester->mBackBuffer;
    const cColorScheme& scheme = GetColorScheme();
    const int32_t u = UiScale(1);
    const int32_t cw = (mStyle & kCloseBoxes) != 0 ? UiScale(18) : 0;
    const int32_t right = x + w - 1;
    const int32_t bottom = y + h - 1;
    // The text gets the tab's width less the close box and 4 on either side, and is shortened when
    // it does not fit.
    const cWString text = FitTextWithEllipsis(mItems[index], w - cw - UiScale(8));
    InitTextRenderer();
    const int32_t ascent = GetTextRendererAscent();
    const int32_t descent = GetTextRendererDescent();
    const cAIButton* g = mGadget;

    if (current) {
        const uint32_t color = GetSchemeColor(kGadgetTabsSelected);
        GradientInGadget(mGadget, color, x, y, w, h, false);
        if (!scheme.mFlat) {
            FillInGadget(image, g, x, y, right, y + u - 1, color);
            FillInGadget(image, g, x, y, x + u - 1, bottom, color);
            FillInGadget(image, g, right - u + 1, y, right, bottom, ScaleColor(color, 3, 4));
        }
        // Centres the line of text: height 20, ascent 11 and descent 3 give (20 - 14) / 2 + 11 =
        // 14 below the top.
        const int32_t baseline = y + (h - ascent - descent) / 2 + ascent;
        DrawTextLine(text.Text(), image, GetSchemeColor(kGadgetTabsTextSelected), x + UiScale(4), baseline, g->mX1,
                     g->mY1, g->mX2, g->mY2);
    } else {
        const uint32_t color = GetSchemeColor(kGadgetTabs);
        // Other tabs start one unit lower and stop two units above the bottom, so the current tab,
        // at full height, stands out and joins the line beneath them.
        const int32_t bodyTop = y + u;
        const int32_t bodyBottom = bottom - 2 * u;
        GradientInGadget(mGadget, color, x, bodyTop, w, bodyBottom - bodyTop + 1, true);
        if (!scheme.mFlat) {
            const uint32_t half = ScaleColor(color, 1, 2);
            FillInGadget(image, g, x, bodyTop, right, bodyTop + u - 1, half);
            FillInGadget(image, g, x, bodyTop, x + u - 1, bodyBottom, half);
            FillInGadget(image, g, right - u + 1, bodyTop, right, bodyBottom, HalfwayToWhite(color));
            FillInGadget(image, g, x, bodyBottom - u + 1, right, bodyBottom, 0xffffffff);
        }
        if (scheme.mBorder)
            OutlineInGadget(image, g, x, bodyTop, right, bodyBottom, u, 0xff000000);
        // The row of tabs sits on a line of the current tab's colour.
        FillInGadget(image, g, x, bodyBottom + 1, right, bottom, GetSchemeColor(kGadgetTabsSelected));
        // Here the text sits on the lower edge of the body, with the descent as its last rows.
        const int32_t baseline = bodyBottom - descent + 1;
        DrawTextLine(text.Text(), image, GetSchemeColor(kGadgetTabsTextColor), x + UiScale(4), baseline, g->mX1, g->mY1,
                     g->mX2, g->mY2);
    }

    if (cw > 0) {
        // The icon's area ends 4 before the tab's right edge, the same place where the hit test in
        // Press ends.
        const int32_t areaRight = right - UiScale(4);
        IconInGadget(image, g, LoadIcon(cWString(u"SystemClose.dip")), areaRight - cw + 1, y, areaRight, bottom);
    }
}

void cAIChoiceBar::DrawButtonBox(int32_t x, int32_t y, int32_t w, int32_t h, bool popup, bool left) {
    if (w <= 0 || h <= 0)
        return;
    cRGBABlock* image = mRequester->mBackBuffer;
    const cColorScheme& scheme = GetColorScheme();
    const cAIButton* g = mGadget;
    const int32_t u = UiScale(1);
    const int32_t right = x + w - 1;
    const int32_t bottom = y + h - 1;
    const uint32_t color = GetSchemeColor(popup ? kGadgetDrag : kGadgetAction);
    GradientInGadget(mGadget, color, x, y, w, h, false);
    if (!scheme.mFlat) {
        FillInGadget(image, g, x, y, right, y + u - 1, Lighter(color));
        FillInGadget(image, g, x, y, x + u - 1, bottom, Lighter(color));
    }
    // A border replaces the lighter lower and right edges; a flat scheme without a border gets
    // neither.
    if (scheme.mBorder) {
        OutlineInGadget(image, g, x, y, right, bottom, u, GetSchemeColor(kGadgetBorder));
    } else if (!scheme.mFlat) {
        FillInGadget(image, g, x, bottom - u + 1, right, bottom, Lighter(color));
        FillInGadget(image, g, right - u + 1, y, right, bottom, Lighter(color));
    }
    const char16_t* name = popup ? u"GadgetTabsPopup.dip" : left ? u"SystemLeft.dip" : u"SystemRight.dip";
    IconInGadget(image, g, LoadIcon(cWString(name)), x, y, right, bottom);
}

namespace {

// The pointer's x relative to the gadget's left edge.
int32_t PointerXInGadget(const cAIRequester* requester, const cAIButton* gadget) {
    const cInputState& state = GetInputState();
    int32_t x = 0;
    int32_t y = 0;
    // The pointer is kept in window coordinates and is converted to the requester's before the
    // gadget's left edge is taken off.
    cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &x, &y);
    return x - gadget->mX1;
}

// What a pointer position over the bar means while a press is tracked.
enum class eBarSpot { kLeftArrow, kRightArrow, kCloseBox, kTab, kNothing };

} // namespace

// Returns 0 when there is no requester, gadget or bar to act on, and 1 once the press has been
// taken, even if nothing changed. Tabs are shown as current while the button is down, but the
// callback waits for the release.
int32_t cAIChoiceBar::Press(cAIRequester* requester, cAIButton* gadget, int32_t, cAIRequester*) {
    if (requester == nullptr || gadget == nullptr || gadget->mChoice == nullptr)
        return 0;
    cAIChoiceBar* bar = gadget->mChoice;
    const int32_t n = bar->mItems.Count();
    const int32_t gadgetWidth = gadget->mX2 - gadget->mX1 + 1;
    // Kept by value for the checks after polling: the gadget may be gone by then, so it is looked
    // up by this number and its pointer merely compared.
    const int32_t id = gadget->mId;

    // In a gadget 200 wide this takes x from 181 to 199, the 19 pixels of the painted box.
    if ((bar->mStyle & kPopupButton) != 0 && PointerXInGadget(requester, gadget) > gadgetWidth - 1 - UiScale(19)) {
        cAIMenu menu;
        // Each entry uses its index as its number, so the menu's answer can serve directly as the
        // new current tab. The range check further down discards any other answer.
        for (int32_t i = 0; i < n; ++i)
            menu.AddItem(bar->mItems[i], i, kMenuItemNoSplit | (i == bar->mCurrent ? kMenuItemMarked : 0), nullptr,
                         nullptr);
        const int32_t chosen = menu.Popup(bar->mCurrent);
        // The menu may have run the owner's callbacks: the gadget must still be there.
        if (!IsRequesterValid(requester) || cAIRequester::FindGadget(requester, id) != gadget)
            return 1;
        if (chosen >= 0 && chosen < n && chosen != bar->mCurrent) {
            bar->mCurrent = chosen;
            // The chosen item may lie outside the visible range, and the layout scrolls it in
            // before the bar is painted.
            bar->Layout(true);
            bar->Draw();
            if (gadget->mChoiceCallback != nullptr)
                gadget->mChoiceCallback(requester, gadget);
        }
        return 1;
    }

    const int32_t arrowWidth = UiScale(19);
    const int32_t rightArrowEnd = gadgetWidth - ((bar->mStyle & kPopupButton) != 0 ? UiScale(22) : 0);
    // Arrows are tested before tabs, because a tab may extend beneath the right arrow. The tab
    // number is set to -1 for an arrow.
    auto spotAt = [&](int32_t x, int32_t* tab) {
        *tab = -1;
        if (bar->mArrowsShown) {
            if (x >= 1 && x <= arrowWidth - 1)
                return eBarSpot::kLeftArrow;
            if (x >= rightArrowEnd - arrowWidth && x < rightArrowEnd)
                return eBarSpot::kRightArrow;
        }
        *tab = bar->TabAt(x);
        if (*tab < 0 || *tab >= n)
            return eBarSpot::kNothing;
        if ((bar->mStyle & kCloseBoxes) != 0) {
            const int32_t right = bar->TabLeft(*tab + 1);
            if (x >= right - UiScale(19) && x < right - UiScale(4))
                return eBarSpot::kCloseBox;
        }
        return eBarSpot::kTab;
    };

    // The tab that was current before the press, needed to undo the preview and to tell at the end
    // whether anything changed.
    const int32_t remembered = bar->mCurrent;
    int32_t tab = -1;
    eBarSpot spot = eBarSpot::kNothing;
    for (;;) {
        // The spot is worked out before the button is tested, so a click released at once still
        // hits something.
        spot = spotAt(PointerXInGadget(requester, gadget), &tab);
        if (spot == eBarSpot::kLeftArrow || spot == eBarSpot::kRightArrow) {
            // Moving onto an arrow takes the preview back, while a close box or empty space leaves
            // it as it is.
            if (bar->mCurrent != remembered) {
                bar->mCurrent = remembered;
                bar->Draw();
            }
        } else if (spot == eBarSpot::kTab && tab != bar->mCurrent) {
            bar->mCurrent = tab;
            bar->Draw();
        }
        if (GetInputState().leftDown == 0)
            break;
        PollInput(1);
        // Polling may run code that destroys the requester or the gadget, and the bar with it, so
        // nothing of theirs is used until both are confirmed.
        if (!IsRequesterValid(requester) || cAIRequester::FindGadget(requester, id) != gadget)
            return 1;
    }

    switch (spot) {
    case eBarSpot::kLeftArrow:
        // Both ends move by one tab and no layout is run, since that could pull the range straight
        // back to the current tab.
        if (bar->mFirstVisible > 0) {
            --bar->mFirstVisible;
            --bar->mLastVisible;
            bar->Draw();
        }
        break;
    case eBarSpot::kRightArrow:
        if (bar->mLastVisible < n - 1) {
            ++bar->mFirstVisible;
            ++bar->mLastVisible;
            bar->Draw();
        }
        break;
    case eBarSpot::kCloseBox: {
        // Passing over other tabs on the way to the close box must not change the selection, so it
        // is restored before the event goes out.
        if (bar->mCurrent != remembered) {
            bar->mCurrent = remembered;
            bar->Draw();
        }
        // The event carries the gadget's number and the tab's index; the item list is left
        // unchanged here.
        int32_t data[2] = {id, tab};
        requester->SendEvent(221, data);
        break;
    }
    default:
        // This also covers a release over empty space: the tab last previewed stays current and is
        // reported. The callback comes last, as it may destroy the gadget.
        if (bar->mCurrent != remembered && gadget->mChoiceCallback != nullptr)
            gadget->mChoiceCallback(requester, gadget);
        break;
    }
    return 1;
}
