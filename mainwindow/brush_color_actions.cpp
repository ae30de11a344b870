#include "mainwindow/brush_color_actions.h"

#include <algorithm>

#include "foundation/color_space.h"
#include "mainwindow/action_table.h"
#include "tools/shapes/line_smoothing.h"

namespace {

cPenColorActionSeams gSeams;

// The values of the last hue, saturation or lightness step and the colour it made.
struct cKeptHSL {
    bool valid = false;
    cPenColorHSL hsl;
    cRGBAPixel made{};
};
cKeptHSL gKept;

bool HasPenColors() {
    return gSeams.getAPenColor != nullptr && gSeams.setAPenColor != nullptr;
}

int32_t ToByte(double value) {
    return std::min(int32_t(value * 255.0 + 0.5), 255);
}

// The values to step: those of the last step while the A colour is still the one it made, else the A colour's.
cPenColorHSL CurrentHSL() {
    const cRGBAPixel color = gSeams.getAPenColor();
    if (gKept.valid && gKept.made == color) {
        return gKept.hsl;
    }
    return PenColorToHSL(color);
}

void ApplyHSL(const cPenColorHSL& hsl) {
    gSeams.setAPenColor(PenColorFromHSL(hsl));
    gKept.valid = true;
    gKept.hsl = hsl;
    gKept.made = gSeams.getAPenColor();
}

} // namespace

void SetPenColorActionSeams(const cPenColorActionSeams& seams) {
    gSeams = seams;
    gKept = {};
}

const cPenColorActionSeams& GetPenColorActionSeams() {
    return gSeams;
}

void SwapABPen() {
    if (!HasPenColors() || gSeams.getBPenColor == nullptr || gSeams.storeBPenColor == nullptr) {
        ActionNotAvailable();
        return;
    }
    const cRGBAPixel oldB = gSeams.getBPenColor();
    gSeams.storeBPenColor(gSeams.getAPenColor());
    gSeams.setAPenColor(oldB);
}

void CopyAPenToBPen() {
    if (gSeams.getAPenColor == nullptr || gSeams.setBPenColor == nullptr) {
        ActionNotAvailable();
        return;
    }
    gSeams.setBPenColor(gSeams.getAPenColor());
}

void StepAPenChannel(ePenChannel channel, int32_t delta) {
    if (!HasPenColors()) {
        ActionNotAvailable();
        return;
    }
    cRGBAPixel color = gSeams.getAPenColor();
    uint8_t& value = channel == ePenChannel::kRed ? color.r : channel == ePenChannel::kGreen ? color.g : color.b;
    value = uint8_t(std::clamp(int32_t(value) + delta, 0, 255));
    gSeams.setAPenColor(color);
}

cPenColorHSL PenColorToHSL(cRGBAPixel color) {
    double h = 0.0;
    double s = 0.0;
    double l = 0.0;
    RGBToHSL(color.r / 255.0, color.g / 255.0, color.b / 255.0, &h, &s, &l);
    // A hue that rounds to a full turn stays at 359 rather than going round to 0.
    return {std::min(int32_t(h * 360.0 + 0.5), 359), ToByte(s), ToByte(l)};
}

cRGBAPixel PenColorFromHSL(const cPenColorHSL& hsl) {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    HSLToRGB(hsl.hue / 360.0, hsl.saturation / 255.0, hsl.lightness / 255.0, &r, &g, &b);
    return {uint8_t(ToByte(b)), uint8_t(ToByte(g)), uint8_t(ToByte(r)), 255};
}

void ShiftPenColorHue(int32_t delta) {
    if (!HasPenColors()) {
        ActionNotAvailable();
        return;
    }
    cPenColorHSL hsl = CurrentHSL();
    hsl.hue = ((hsl.hue + delta) % 360 + 360) % 360;
    ApplyHSL(hsl);
}

void StepPenColorSaturation(int32_t delta) {
    if (!HasPenColors()) {
        ActionNotAvailable();
        return;
    }
    cPenColorHSL hsl = CurrentHSL();
    hsl.saturation = std::clamp(hsl.saturation + delta, 0, 255);
    ApplyHSL(hsl);
}

void StepPenColorLightness(int32_t delta) {
    if (!HasPenColors()) {
        ActionNotAvailable();
        return;
    }
    cPenColorHSL hsl = CurrentHSL();
    hsl.lightness = std::clamp(hsl.lightness + delta, 0, 255);
    ApplyHSL(hsl);
}

void ForgetPenColorHSL() {
    gKept = {};
}

void PickBPenColor() {
    if (gSeams.pickBColor == nullptr) {
        ActionNotAvailable();
        return;
    }
    gSeams.pickBColor();
}

void ToggleBrushDrawDisplay() {
    if (gSeams.toggleBrushDrawDisplay == nullptr) {
        ActionNotAvailable();
        return;
    }
    gSeams.toggleBrushDrawDisplay();
}

void ToggleLineSmoothing() {
    cDrawSmoothingSettings::SetActive(GetDrawSmoothing().IsActive == 0);
}

void SetLineSmoothing(bool on) {
    cDrawSmoothingSettings::SetActive(on);
}

void ToggleLineSmoothingRealtime() {
    cDrawSmoothingSettings::SetRealTime(GetDrawSmoothing().IsRealTime == 0);
}

void SetLineSmoothingRealtime(bool on) {
    cDrawSmoothingSettings::SetRealTime(on);
}

void ToggleLineSmoothingHud() {
    cDrawSmoothingSettings::SetHudActivated(GetDrawSmoothing().IsHudActivated == 0);
}

void SetLineSmoothingHud(bool on) {
    cDrawSmoothingSettings::SetHudActivated(on);
}
