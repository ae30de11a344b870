#pragma once
// The view operations of a project window as the navigator and the actions call them: each takes a window and does
// nothing for a null one. Those that change what the user looks at by choice (rotation, flips, keep position, the
// view commands) first make the window's clip the current clip when it is not (the window comes to the front and
// becomes the active zoom window). User-interface thread only.
#include <cstdint>

#include "document/view/project_view.h"

class cProjectWindow;

// SetZoomKeepingCentre, only for a window with a requester; noRedraw leaves out the full redraw (while dragging).
void SetProjectWindowZoom(cProjectWindow* window, double zoom, bool noRedraw);
// Auto-fit off, then the zoom about the clip point.
void ZoomProjectWindowAt(cProjectWindow* window, double zoom, double x, double y);
void SetProjectWindowRotation(cProjectWindow* window, double degrees);
void ToggleProjectWindowFlipX(cProjectWindow* window);
void ToggleProjectWindowFlipY(cProjectWindow* window);
void SetProjectWindowFlipKeepPosition(cProjectWindow* window, bool keep);
// 0 fit to the canvas, 1 zoom 1, 2 fit the window to the clip, 4 reset rotation and flips, 5 switch auto-fit, 6 reset
// the view; other commands do nothing.
void ProjectWindowViewCommand(cProjectWindow* window, int32_t command);
// Scrolls by 32 pixels in a direction laid out like a numeric keypad (4 left, 6 right, 8 up, 2 down, 7 9 1 3).
void ScrollProjectWindow(cProjectWindow* window, int32_t direction);
// Puts the clip point in the middle of the canvas, only for a window with a requester.
void CentreProjectWindowOn(cProjectWindow* window, double x, double y);
void SetProjectWindowCentre(cProjectWindow* window, double x, double y);
void ZoomProjectWindowToRect(cProjectWindow* window, cViewPoint p, cViewPoint q, bool outward);
// The canvas position of the clip centre; (0, 0) for a null window.
cViewPoint GetProjectWindowCentre(const cProjectWindow* window);
bool GetProjectWindowAutoFit(const cProjectWindow* window);
bool GetProjectWindowFlipKeepPosition(const cProjectWindow* window);
bool GetProjectWindowVideoIn(const cProjectWindow* window);
