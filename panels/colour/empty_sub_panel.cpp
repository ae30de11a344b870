#include "panels/colour/empty_sub_panel.h"

cColorPanelEmpty& GetColorPanelEmpty() {
    static cColorPanelEmpty empty;
    return empty;
}
