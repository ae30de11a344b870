#pragma once
// The program-wide state shared by the project windows' controls and view gestures: the rotation disk flags and the
// one view gesture that may run at a time across all windows. User-interface thread only.
#include <cstdint>

// Rotation disk flags: bit 0 is the user's setting (shown or not), bit 1 is set by a window for the duration of a
// view gesture; the clip's overlays draw the disk when both are set.
static constexpr int32_t kRotationDiskShown = 1;
static constexpr int32_t kRotationDiskGesture = 2;
int32_t GetRotationDiskFlags();
// Sets the flags; a change of the gesture bit asks every project window to recompose its overlay.
void SetRotationDiskFlags(int32_t flags);
// Sets or clears the gesture bit alone (recompose as above when it changes).
void SetRotationDiskGestureBit(bool on);

// Ends any view gesture: the state is cleared (no gesture active, not rotating, latches cleared, no wrap copy).
void ClearViewGesture();
// A view gesture is running in some window.
bool IsViewGestureActive();
