/*
 * Holds the drawing display mask in one file-level variable and changes it through toggles, so
 * that a change of the row bits reaches the paint context. SetDisplayModeFlags runs the toggles
 * for the bits that differ, and the observer feeds the clip's field choice into that same path.
 * StoreDisplayModeFlags bypasses the notices, so nobody learns of a mask stored with it directly.
 */
#include "mainwindow/display_modes.h"

#include "document/layer_info.h"
#include "document/layer_properties.h"
#include "effects/keys/active_anim_panel.h"
#include "gui/input_state.h"

namespace {

// The paint context's notices around a change of the display modes.
constexpr uint32_t kReasonDisplayModes = 12;

uint32_t gDisplayModeFlags = 0;

} // namespace

uint32_t GetDisplayModeFlags() {
    return gDisplayModeFlags;
}

void StoreDisplayModeFlags(uint32_t mask) {
    gDisplayModeFlags = mask;
}

uint32_t SetDisplayModeFlags(uint32_t mask) {
    if (mask == gDisplayModeFlags) {
        return gDisplayModeFlags;
    }
    if (((mask ^ gDisplayModeFlags) & kDisplayModePreserveTransparency) != 0) {
        TogglePreserveTransparency();
    }
    if (((mask ^ gDisplayModeFlags) & kDisplayModeEvenRows) != 0) {
        ToggleEvenRowsDisplay();
    }
    if (((mask ^ gDisplayModeFlags) & kDisplayModeOddRows) != 0) {
        ToggleOddRowsDisplay();
    }
    // A bit that no toggle owns stays as it was: with 0x40 stored, asking for 0x10 gives 0x50, so
    // the result can differ from the request.
    return gDisplayModeFlags;
}

void ToggleOddRowsDisplay() {
    StoreDisplayModeFlags(GetDisplayModeFlags() ^ kDisplayModeOddRows);
    nTools::Hooks().ToolContextChanged(kReasonDisplayModes);
}

void ToggleEvenRowsDisplay() {
    StoreDisplayModeFlags(GetDisplayModeFlags() ^ kDisplayModeEvenRows);
    nTools::Hooks().ToolContextChanged(kReasonDisplayModes);
}

void TogglePreserveTransparency() {
    // The layer code sends the paint context's notices (0x1000C before, 12 after) and refreshes the layer panel.
    TogglePreserveTransparency(nullptr);
    nLayerInfo::Hooks().RedrawTimeline();
}

uint32_t cDisplayModeObserver::GetDisplayFlags() {
    return GetDisplayModeFlags();
}

void cDisplayModeObserver::SetFieldDisplayFlags(uint32_t fieldFlags) {
    // With 0x50 stored and field flags 0x20 the request is 0x60. Bit 0x20 goes on before 0x10 goes
    // off, so the first notice goes out while the mask is 0x70.
    SetDisplayModeFlags((GetDisplayModeFlags() & ~kDisplayModeFieldRows) | (fieldFlags & kDisplayModeFieldRows));
}

bool cDisplayModeObserver::IsMouseButtonDown() {
    const cInputState& state = GetInputState();
    return state.leftDown != 0 || state.rightDown != 0;
}

void cDisplayModeObserver::NotifyActiveAnimPanel(int32_t frame) {
    nKeyAnim::NotifyActiveAnimPanel(double(frame));
}

void InstallDisplayModeObserver() {
    static cDisplayModeObserver observer;
    nMainWindow::InstallHooks(&observer);
}
