#pragma once
// The colour sub-panels and the contract through which the colour panel drives them. The colour panel is one window
// with a content area that shows one sub-panel at a time, chosen by the panel's mode number: the sliders with their
// hexadecimal entry (0), the picker modes (1), the mixers (2), the palette (3), the chromatic wheel (4), the colour
// variation (5), nothing (6) and the empty sub-panel (7); the scribble colours replace the mode's sub-panel while their
// flag is set. Each sub-panel is one object for the whole run that registers itself under its mode number; a mode
// without a registered sub-panel builds nothing. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;

// The colour panel's modes (the number the setting "sgCurrentTab" keeps).
inline constexpr int32_t kColorModeSliders = 0;
inline constexpr int32_t kColorModePickerModes = 1;
inline constexpr int32_t kColorModeMixer = 2;
inline constexpr int32_t kColorModePalette = 3;
inline constexpr int32_t kColorModeChromaticWheel = 4;
inline constexpr int32_t kColorModeVariation = 5;
inline constexpr int32_t kColorModeNone = 6;
inline constexpr int32_t kColorModeEmpty = 7;
inline constexpr int32_t kColorModeCount = 8;
// The slot the scribble colours register under: not a mode, the panel shows it while its flag is set.
inline constexpr int32_t kColorSlotScribbleColors = 8;
inline constexpr int32_t kColorSlotCount = 9;

// What the panel adds around a sub-panel's content (interface units): a content height plus kColorPanelFrameHeight
// (kColorPanelScribbleFrameHeight for the scribble colours, which have no mode field) and a content width plus
// kColorPanelFrameWidth give the window's inner size, which never goes below the minimum.
inline constexpr int32_t kColorPanelMinWidth = 191;
inline constexpr int32_t kColorPanelMinHeight = 95;
inline constexpr int32_t kColorPanelFrameHeight = 59;
inline constexpr int32_t kColorPanelScribbleFrameHeight = 40;
inline constexpr int32_t kColorPanelFrameWidth = 12;

// A content measure that the sub-panel leaves to the user (the window keeps the size the user gave it).
inline constexpr int32_t kColorContentFree = -1;

class cColorSubPanel {
public:
    cColorSubPanel() = default;
    // Lets go of the area it was built into.
    virtual ~cColorSubPanel();
    cColorSubPanel(const cColorSubPanel&) = delete;
    cColorSubPanel& operator=(const cColorSubPanel&) = delete;

    // Called for every sub-panel before the window is rebuilt: removes every gadget of the area the sub-panel was
    // built into (the area itself belongs to the window). A sub-panel that holds more (the mixers' brush) adds to it.
    virtual void Clear();
    // Called after the rebuild for the sub-panel shown, with the new content area: the base stores the area, makes
    // HandleEvent its event callback and the sub-panel its user data. Sub-panels call it, then make their gadgets.
    virtual void Build(cAIRequester* area);
    // The content area's events. The base forgets the area on its deletion (101) and answers 1.
    virtual int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data);
    // Shows the edited pen's colour after a change (not called while the view refresh is suspended, nor for the
    // mixers and the empty sub-panel, which do not follow the pen).
    virtual void SyncToCurrentColor() {}
    // Shows the panel's info text (the edited colour as RGB, HSL or hexadecimal).
    virtual void ShowInfo(const cWString& text) { (void)text; }
    // The sub-panel's settings, read once at start-up and written once at shut-down.
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}

    // The content size rule, in interface units. ContentHeight: the height the sub-panel needs, or kColorContentFree
    // when the user chooses it. ContentWidth: the same for the width. SnapWidth: turns a proposed content width into
    // one the sub-panel can fill exactly (the palette's whole cells); the base keeps the proposal.
    virtual int32_t ContentHeight() const { return kColorContentFree; }
    virtual int32_t ContentWidth() const { return kColorContentFree; }
    virtual int32_t SnapWidth(int32_t width) const { return width; }

    // The area the sub-panel was built into, or null while it is not shown.
    cAIRequester* GetArea() const { return mArea; }

protected:
    cAIRequester* mArea = nullptr;
};

// Registers the sub-panel of a mode (or the scribble colours' slot), replacing any there; null empties the slot. The
// sub-panel must outlive its registration.
void RegisterColorSubPanel(int32_t slot, cColorSubPanel* subPanel);
// The sub-panel of a slot, or null (also for a slot out of range).
cColorSubPanel* GetColorSubPanel(int32_t slot);
// Empties every slot (tests).
void UnregisterAllColorSubPanels();
