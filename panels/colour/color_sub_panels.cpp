#include "panels/colour/color_sub_panels.h"

#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/empty_sub_panel.h"

// One line per sub-panel.
void RegisterBuiltInColorSubPanels() {
    RegisterColorSubPanel(kColorModeChromaticWheel, &GetChromaticWheelPanel());
    RegisterColorSubPanel(kColorModeEmpty, &GetColorPanelEmpty());
}
