#pragma once
// The external display: one view of the current clip, named "External Display", whose only job is to forward every
// changed region of the clip to the video-out feed, in the refresh mode "full" or "fast" (the fast mode lets the clip
// hand it the changes later, gathered). The mode is stored as "Mode" in section "DisplayRefresh". User-interface
// thread only.
#include <cstdint>

// Reads the mode, makes the view, sends the whole clip once and registers the view with the current clip: 1, or 0
// when there is no clip or the view cannot be made.
int32_t OpenExternalDisplay();
// Switches the mode (one last complete picture goes in the present mode first) and stores it.
void SetDisplayRefreshFull(bool full);
// True unless the stored mode is exactly "fast".
bool IsDisplayRefreshFull();
