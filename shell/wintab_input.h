#pragma once
// Tablet input, in two modes: tablet positions (every pen event becomes a sample at the pen's own sub-pixel
// position) and mouse positions (pen events only refresh the pressure, tilt and rotation of a shared sample, and
// each pointer event queues that sample at the pointer's position). Only one pen interface runs at a time.
//
// The tablet tools are the window system's (XInput2 devices with a pressure valuator, platform/tablet_input.h): a
// mode's "context" is open while the display reports at least one tablet tool. Both modes queue with the tablet
// mark, so the window's own pointer path stays shut for a second after each pen sample and a pen movement, which
// the window system also reports as a pointer movement, is never queued twice.
#include <cstdint>

namespace nPlatform {
class cDisplayBackend;
struct cPlatformEvent;
} // namespace nPlatform

// Opens one pen interface for the main window as the settings choose (the driver interface or the stylus service,
// each falling back to the other).
void StartTabletInput();
// Closes both driver contexts and the stylus service, then starts again: after a settings change, a resize outside
// an interactive one, the end of an interactive move or resize, a display change and loading the placement.
void RestartTabletInput();

// Tablet positions from the tablet (on) or from the mouse (off); off until set.
void SetSubTabletMode(bool on);
bool GetSubTabletMode();
// The driver interface preferred over the stylus service; on until set.
void SetWintabPreferred(bool on);
bool IsWintabPreferred();

// Per mode: open (true when the context is open), close, and whether it is open.
bool OpenWintabTablet(nPlatform::cDisplayBackend* window);
bool OpenWintabMouse(nPlatform::cDisplayBackend* window);
void CloseWintabTablet();
void CloseWintabMouse();
bool IsWintabTabletOpen();
bool IsWintabMouseOpen();
// The window's event handling offers every event to the hook of each open context first; true when the hook took
// it.
bool WintabTabletHook(const nPlatform::cPlatformEvent& event);
bool WintabMouseHook(const nPlatform::cPlatformEvent& event);
// Mouse-position mode: when more than a second has passed since the last pen event, the shared sample is cleared
// (its buttons kept) and the answer is true.
bool ExpireWintabMouseSample();
