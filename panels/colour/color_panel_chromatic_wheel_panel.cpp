// The wheel as a sub-panel of the colour panel: its gadgets, its events and its link to the edited pen.
#include "foundation/wide_string.h"
#include "panels/colour/color_panel_chromatic_wheel.h"

void cColorPanelChromaticWheel::SetWheelHSV(double hue, double saturation, double value) {
    mHue = hue;
    mSaturation = saturation;
    mValue = value;
    UpdateTriangleVertices();
}

void cColorPanelChromaticWheel::SyncToCurrentColor() {
    UpdateTriangleVertices();
    if (mWheelImage == nullptr)
        return;
    DrawWheelPicture();
}

void cColorPanelChromaticWheel::Build(cAIRequester*) {}
void cColorPanelChromaticWheel::Clear() {}
void cColorPanelChromaticWheel::ShowInfo(const cWString&) {}
int64_t cColorPanelChromaticWheel::HandleEvent(cAIRequester*, uint32_t, void*) {
    return 0;
}
