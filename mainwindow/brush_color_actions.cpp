/*
 * Forwards the pen colour actions to function pointers kept in one table for the whole program,
 * and the line smoothing actions to the shared smoothing settings. Each pen action tests the
 * pointers it will call before calling any, so a partly filled table leaves the colours untouched
 * and the action is reported as unavailable. The smoothing actions need no installed operations: a
 * toggle reads the current switch and hands its opposite to the setter.
 */
#include "mainwindow/brush_color_actions.h"

#include "mainwindow/action_table.h"
#include "tools/shapes/line_smoothing.h"

namespace {

cPenColorActionSeams gBrushColorSeams;

// Covers the A pen alone; a caller that also touches B tests those pointers itself.
bool HasPenColors() {
    return gBrushColorSeams.getAPenColor != nullptr && gBrushColorSeams.setAPenColor != nullptr;
}

} // namespace

void SetPenColorActionSeams(const cPenColorActionSeams& seams) {
    gBrushColorSeams = seams;
}

const cPenColorActionSeams& GetPenColorActionSeams() {
    return gBrushColorSeams;
}

void SwapABPen() {
    if (!HasPenColors() || gBrushColorSeams.getBPenColor == nullptr || gBrushColorSeams.storeBPenColor == nullptr) {
        ActionNotAvailable();
        return;
    }
    // B is read first, because the store below overwrites it.
    const cRGBAPixel oldB = gBrushColorSeams.getBPenColor();
    gBrushColorSeams.storeBPenColor(gBrushColorSeams.getAPenColor());
    gBrushColorSeams.setAPenColor(oldB);
}

void CopyAPenToBPen() {
    if (gBrushColorSeams.getAPenColor == nullptr || gBrushColorSeams.setBPenColor == nullptr) {
        ActionNotAvailable();
        return;
    }
    gBrushColorSeams.setBPenColor(gBrushColorSeams.getAPenColor());
}

void PickBPenColor() {
    if (gBrushColorSeams.pickBColor == nullptr) {
        ActionNotAvailable();
        return;
    }
    gBrushColorSeams.pickBColor();
}

void ToggleBrushDrawDisplay() {
    if (gBrushColorSeams.toggleBrushDrawDisplay == nullptr) {
        ActionNotAvailable();
        return;
    }
    gBrushColorSeams.toggleBrushDrawDisplay();
}

void ToggleLineSmoothing() {
    // Comparing with 0 makes any nonzero switch count as on, so it turns off.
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
