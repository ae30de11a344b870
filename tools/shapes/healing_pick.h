#pragma once
// The healing source pick: a temporary canvas tool that takes the healing source point where the main button is
// released; the second button cancels it, leaving the point as it was. The point is kept in the configuration (section
// "ShapeSettings", keys "HealingX" and "HealingY"). User-interface thread only.
#include <cstdint>

class cHudContext;

// The action "ChangeHealing": ends the healing pick when it is the running callback tool, else starts it at the
// pointer's current canvas position.
void ToggleHealingSourcePick();
bool IsHealingSourcePickRunning();
// The pointer position the pick saw last (the overlay's yellow mark).
void GetHealingSourcePickPoint(int32_t* x, int32_t* y);
// While the pick runs: the source point as a red handle and the pointer as a yellow reticule.
void DrawHealingPickOverlay(cHudContext* overlay);

// The shape settings panel follows the pick: its start, each pointer position it sees, and its end. Null members do
// nothing.
struct cHealingPickHooks {
    void (*started)() = nullptr;
    void (*moved)(int32_t x, int32_t y) = nullptr;
    void (*ended)() = nullptr;
};
void SetHealingPickHooks(const cHealingPickHooks& hooks);

// Start-up: the source point from the configuration (missing keys read as 0, any integer is taken). Shut-down: the
// source point written back with "%d".
void LoadHealingSourcePoint();
void SaveHealingSourcePoint();
