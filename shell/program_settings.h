#pragma once
// Program-wide settings that the start values set (shell/program_entry.h, `ReadStartValues`) and that subsystems
// built later read and switch: the progress gauges, the overwrite check of the savers and the placing of pop-up
// windows. They are held here until those subsystems exist; each then takes its own over. Any thread may read them.
#include <cstdint>

// The gauge option: whether progress windows are shown at all (when off, progress goes to the status bar only).
// On at start; the start value "gauge" and the script command cv_gauge switch it.
bool IsProgressWindowEnabled();
void SetProgressWindowEnabled(bool enabled);

// The razud flag: non-zero makes the savers overwrite existing files without asking. Off at start; the start value
// "razud" (stored inverted) and the main setting "Razud" set it.
int32_t GetRazud();
void SetRazud(int32_t razud);

// The fixed centre of pop-up windows in client coordinates ("popx", "popy"); 0 means not set, and pop-ups are
// centred on the monitor under the pointer instead.
void GetPopupCentre(int32_t& x, int32_t& y);
void SetPopupCentre(int32_t x, int32_t y);

// The custom-brush limit and mode of the preferences ("System"/"CustomBrush" and "BrushMode"): the limit is a
// count, 200000 at start; the mode is 0 (custom), 1 (always) or 2 (never), 0 at start.
int32_t GetCustomBrushLimit();
void SetCustomBrushLimit(int32_t limit);
int32_t GetCustomBrushMode();
void SetCustomBrushMode(int32_t mode);
