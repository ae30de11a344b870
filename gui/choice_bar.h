#pragma once
#include <cstdint>

#include "foundation/wide_string_list.h"

class cAIButton;
class cAIRequester;

// The state of a choice bar (gadget kind 16): a row of tabs, one per item text, of which one is current. Owned by
// its gadget (mChoice). Positions are relative to the gadget's left edge; lengths are pixels.
class cAIChoiceBar {
public:
    // Style bits.
    static constexpr uint32_t kCloseBoxes = 0x1;       // a close box at the right end of each tab
    static constexpr uint32_t kArrowsWhenNeeded = 0x2; // scroll arrows when the tabs do not fit
    static constexpr uint32_t kArrowsAlways = 0x4;
    static constexpr uint32_t kPopupButton = 0x8; // a button at the right end listing every item
    static constexpr uint32_t kFixedWidth = 0x10; // one common tab width; implied by either arrow bit

    cAIChoiceBar(const cWStringList& items, int32_t current, uint32_t style);

    // Records the owner and the gadget and lays out with the current tab kept visible.
    void Bind(cAIRequester* requester, cAIButton* gadget);
    // Chooses the tab widths, the visible range and whether the arrows show, for the gadget's width.
    void Layout(bool keepCurrentVisible);
    // Left edge of tab `index`, relative to the gadget's left edge.
    int32_t TabLeft(int32_t index) const;
    // The tab whose span holds x (relative to the gadget's left edge), or -1.
    int32_t TabAt(int32_t x) const;
    // Draws the bar into the owner's back buffer and flushes it (nothing while the owner is not open).
    void Draw();
    // The left button went down on the bar: the pop-up list, tab choice by dragging, the arrows and the close boxes.
    // Installed as the gadget's user callback (answers 1: the press is handled).
    static int32_t Press(cAIRequester* requester, cAIButton* gadget, int32_t argument, cAIRequester* target);

    cAIRequester* mRequester = nullptr;
    cAIButton* mGadget = nullptr;
    cWStringList mItems;
    uint8_t mNeedsLayout = 0;
    int32_t mCurrent = 0;
    int32_t mStyle = 0;
    int32_t mMinimumWidth = 0;
    int32_t mMaximumWidth = 0;
    uint8_t mArrowsShown = 0;
    int32_t mFirstVisible = 0;
    int32_t mLastVisible = 0;
    int32_t mTabWidth = 200;
    uint8_t mAllFit = 0;
    uint8_t mFixedWidth = 0;

private:
    // One tab over the rectangle, in the current tab's look or the others'.
    void DrawTab(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h, bool current);
    // An arrow box (left or right) or the pop-up button box.
    void DrawButtonBox(int32_t x, int32_t y, int32_t w, int32_t h, bool popup, bool left = true);
};
