#pragma once
#include <cstdint>

#include "document/neighbours.h"

// The drawing display modes: one 32-bit mask that the canvas, the paint context and the effect previews consult.
// It starts at 0 and is not saved. User-interface thread only.

// Preserve transparency: never kept in the mask; readers such as the paint context add it themselves when the current
// layer preserves transparency.
constexpr uint32_t kDisplayModePreserveTransparency = 0x01;
// The canvas shows the odd rows only: each odd row of the displayed composite is copied over the even row above it.
constexpr uint32_t kDisplayModeOddRows = 0x10;
// The canvas shows the even rows only: each even row is copied over the odd row below it.
constexpr uint32_t kDisplayModeEvenRows = 0x20;
constexpr uint32_t kDisplayModeFieldRows = kDisplayModeOddRows | kDisplayModeEvenRows;

uint32_t GetDisplayModeFlags();
// Stores the mask unchanged, with no side effect.
void StoreDisplayModeFlags(uint32_t mask);
// Brings the mask to `mask` by running, for each bit that differs, the toggle that owns it (0x01, then 0x20, then
// 0x10, each compared with the mask stored at that moment), so that every side effect of a mode happens as when the
// user toggles it. Nothing happens when the mask is the stored one. Returns the stored mask afterwards.
uint32_t SetDisplayModeFlags(uint32_t mask);

// Invert bit 0x10 (0x20) of the stored mask, then tell the paint context (reason 12).
void ToggleOddRowsDisplay();
void ToggleEvenRowsDisplay();
// Inverts the current layer's preserve-transparency flag between the paint context's before and after notices, then
// refreshes the layer panel and the timeline.
void TogglePreserveTransparency();

// The clip's link to the mask: it reads the field bits when it composes the display, and sets bits 0x30 from its
// field order and displayed field (through SetDisplayModeFlags, the other bits kept) when the field changes. A view
// that took a press keeps the pointer while a mouse button is held.
class cDisplayModeObserver : public nMainWindow::cMainWindowObserver {
public:
    uint32_t GetDisplayFlags() override;
    void SetFieldDisplayFlags(uint32_t fieldFlags) override;
    bool IsMouseButtonDown() override;
    // The active animation panel's key list follows the current image.
    void NotifyActiveAnimPanel(int32_t frame) override;
};
// Installs one cDisplayModeObserver as the document's main-window observer.
void InstallDisplayModeObserver();
