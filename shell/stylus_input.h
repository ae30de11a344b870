#pragma once
// Pen input through the system's stylus service. Not built yet: starting it fails (so tablet input falls back to the
// tablet driver interface, and pointer input to the mouse), and stopping it does nothing.
namespace nPlatform {
class cDisplayBackend;
}

// Starts stylus input for the window; true when it runs (already running: true).
bool StartStylusInput(nPlatform::cDisplayBackend* window);
// Stops stylus input when it runs.
void StopStylusInput();
