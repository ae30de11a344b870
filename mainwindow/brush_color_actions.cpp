#include "mainwindow/brush_color_actions.h"

#include "mainwindow/action_table.h"
#include "tools/shapes/line_smoothing.h"

namespace {

cPenColorActionSeams gSeams;

bool HasPenColors() {
    return gSeams.getAPenColor != nullptr && gSeams.setAPenColor != nullptr;
}

} // namespace

void SetPenColorActionSeams(const cPenColorActionSeams& seams) {
    gSeams = seams;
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
