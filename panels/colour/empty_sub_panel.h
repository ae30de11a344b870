#pragma once
// The colour panel's mode 7: only the panel's own swatch row and mode field are shown; the sub-panel has no gadgets
// and no content height.
#include "panels/colour/color_sub_panel.h"

class cColorPanelEmpty : public cColorSubPanel {
public:
    int32_t ContentHeight() const override { return 0; }
};
cColorPanelEmpty& GetColorPanelEmpty();
