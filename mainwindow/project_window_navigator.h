#pragma once
// The project windows in the main window: the window that reports its view last is the view the navigator follows
// and drives, until it closes; new windows take the main window's area between the menus and the info bar.

#include <cstdint>

// The main window's free area in pixels: the screen between the menus along the top (the strip and the menu panel's
// docked bar) and the info bar. The canvas's area is this less the layer panel's band at the bottom.
bool GetDockFreeArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// Installs the link, lets the document open a window for a clip shown without one, and opens the window of the
// current clip (start-up).
void StartProjectWindows();
// The links alone (tests).
void ConnectProjectWindowsToNavigator();
