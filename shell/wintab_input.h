#pragma once
// Tablet input through the tablet driver interface, in two modes: tablet positions (the tablet's own coordinates)
// and mouse positions (the pointer's, with the tablet's pressure and tilt). Only one pen interface runs at a time.
//
// The driver interface is not built yet: no context ever opens, so the hooks take no event and pointer input comes
// from the mouse. The settings are kept and restart the (empty) tablet input as they will when it exists.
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
