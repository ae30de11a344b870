#pragma once
// The colour panel's mode 1: a two-dimensional colour field with a narrow vertical strip at its right and a one-line
// label under both. The picker mode (color_ramps.h) decides what the field's axes and the strip stand for: three HSL
// layouts, three RGB planes and an HSV square. Pressing or dragging in the field and moving the strip set the edited
// pen's colour; the field's context menu chooses the mode, kept in section "ColorPicker" under
// "sgCurrentColorPickerMode". User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "panels/colour/color_ramps.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"

class cWStringList;

// Gadget ids of the content area.
inline constexpr int32_t kPickerField = 200;
inline constexpr int32_t kPickerStrip = 201;
inline constexpr int32_t kPickerLabel = 202;

// The name of a picker mode (the empty text outside 0..6).
const cWString& GetPickerModeName(uint32_t mode);

// Where the marker of the colour sits in a field of width x height pixels: the colour's place on the mode's axes.
// (-10, -10) for a mode outside 0..6.
cIntPoint PickerMarkerPosition(uint32_t mode, int32_t width, int32_t height, const cPenColorHSL& hsl, cRGBAPixel color);

// The label under the field: the mode's name, a blank and the text. While the label measures more than width, the
// name is cut to its first (length - 4) characters followed by "...", until nothing of it is left but the ellipsis.
cWString FitPickerLabel(const cWString& name, const cWString& text, int32_t width,
                        int32_t (*measure)(const cWString& text));

// The mode menu: the names of the seven modes in order, the current one marked (-1 for none); the chosen position or
// -1. The default pops up a list at the pointer; null restores it.
using tPickerModeMenu = int32_t (*)(const cWStringList& names, int32_t current);
void SetPickerModeMenu(tPickerModeMenu menu);

class cColorPanelPickerModes : public cColorSubPanel {
public:
    // Removes the gadgets, and the two pictures with them.
    void Clear() override;
    void Build(cAIRequester* area) override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void SyncToCurrentColor() override;
    void ShowInfo(const cWString& text) override;
    void LoadSettings() override;
    void SaveSettings() override;

    uint32_t GetMode() const { return mMode; }
    void SetMode(uint32_t mode) { mMode = mode; }
    int32_t GetStripValue() const { return mStripValue; }
    // The field's picture (null when the sub-panel is not shown).
    const cRGBABlock* GetFieldImage() const { return mFieldImage; }

    // Draws the field for the mode, then (with marker) the marker, and shows it. With rederive, the HSL modes first
    // write the edited colour from the HSL copy, so the field and the colour agree.
    void Render(bool marker, bool rederive);

private:
    void RenderStrip();
    void SyncStripValue();
    void SyncStripPosition();
    // A press (press true) or drag with the first button at field pixel (x, y), already inside the field.
    void Pick(int32_t x, int32_t y, bool press);
    void StripMoved(int32_t value);
    void ChooseModeFromMenu();
    void Forget();

    cRGBABlock* mFieldImage = nullptr;
    cRGBABlock* mStripImage = nullptr;
    uint32_t mMode = 6;
    int32_t mPickDepth = 0;
    int32_t mPickX = 0;
    int32_t mPickY = 0;
    int32_t mStripValue = 128;
};
cColorPanelPickerModes& GetColorPanelPickerModes();
