#pragma once
// The toolkit's own settings in section "AITools" of the configuration set: the interface scale and the maximise
// mode. In maximise mode the project windows do not float: one of them fills what the edge-attached windows leave
// free. Switching the mode converts the windows through events 112 (restore), 113 (leave the maximised state) and
// 114 (be maximised); the windows themselves act on those events.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
struct cIntRect;

// Panel flags (cAIRequester::mPanelFlags) the mode reads and writes.
inline constexpr uint32_t kPanelMayMaximise = 0x02;
inline constexpr uint32_t kPanelNormal = 0x04;
inline constexpr uint32_t kPanelMaximisedInArea = 0x08;
inline constexpr uint32_t kPanelPlaceholder = 0x10;

// Event codes of the mode switch.
inline constexpr uint32_t kEventRestoreWindow = 112;
inline constexpr uint32_t kEventLeaveMaximised = 113;
inline constexpr uint32_t kEventBeMaximised = 114;

// Reads [Zoom] Maximize (default "OFF"), then [AITools] Zoom:Maximize with that as its default; sets the mode
// without events.
void LoadMaximizeSetting();
// Writes [AITools] Zoom:Maximize = "ON" or "OFF".
void SaveMaximizeSetting();
// On for a nonzero number or a text that begins with "ON" in any letter case.
bool ParseMaximizeValue(const cWString& value);
// Reads [AITools] ResolutionScaling (default "1") into the interface scale (clamped to 1..3).
void LoadInterfaceScale();
// Writes [AITools] ResolutionScaling = the configured scale.
void SaveInterfaceScale();

bool GetMaximizeMode();
void SetMaximizeModeFlag(bool on);
// Switches the mode (a no-op when it is already `on`); `window` is the one to maximise or to bring to the front,
// or null.
void SetMaximizeMode(cAIRequester* window, bool on);
// Sends event 112 to every window (front to back) that may be maximised and is normal or maximised, other than
// `except`, clearing its normal and maximised bits, until none is left.
void RestoreMaximisedWindows(cAIRequester* except);
// Nonzero while a switch or restore runs.
int32_t GetMaximizeSwitchDepth();
void AddMaximizeSwitchDepth(int32_t delta);

// A project window that can be maximised: a fill window of the edge layout in maximise mode, else a normal window
// at the rectangle (units).
cAIRequester* CreateProjectWindow(const cIntRect& rect, uint32_t flags, const cWString& title,
                                  int64_t (*callback)(cAIRequester*, uint32_t, void*));
// A 10 x 10 unit window out of sight that stands for a project window (placeholder, may be maximised).
cAIRequester* CreateProjectPlaceholder(int64_t (*callback)(cAIRequester*, uint32_t, void*));

// Gives the toolkit's core the mode and the switch depth (called once at start; tests call it too).
void InstallMaximizeModeSeams();
// Mode off, depth 0 (tests).
void ResetToolkitSettings();
