/*
 * Fills the registry of colour sub-panels by handing it, for each mode, the address of the object
 * that the panel's accessor returns. The registry gets pointers, not copies, so these objects must
 * outlive their registration.
 */
#include "panels/colour/color_sub_panels.h"

#include "panels/colour/color_mixer.h"
#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/color_panel_picker_modes.h"
#include "panels/colour/color_panel_sliders.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/color_variation.h"
#include "panels/colour/empty_sub_panel.h"
#include "panels/colour/scribble_colors_sub_panel.h"

// One line per sub-panel.
void RegisterBuiltInColorSubPanels() {
    RegisterColorSubPanel(kColorModeSliders, &GetColorPanelSliders());
    RegisterColorSubPanel(kColorModePickerModes, &GetColorPanelPickerModes());
    RegisterColorSubPanel(kColorModeChromaticWheel, &GetChromaticWheelPanel());
    RegisterColorSubPanel(kColorModeEmpty, &GetColorPanelEmpty());
    // The accessor's first call constructs the panel, and the constructor reads both pens, so the
    // current colour's hooks must be usable by now.
    RegisterColorSubPanel(kColorModeVariation, &GetColorPanelVariation());
    RegisterColorSubPanel(kColorModeMixer, &GetColorPanelMixer());
    RegisterColorSubPanel(kColorModePalette, &GetPalettePanel());
    RegisterColorSubPanel(kColorSlotScribbleColors, &GetColorPanelScribbleColors());
}
