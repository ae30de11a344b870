#pragma once
// The project windows in the main window: the window that reports its view last is the view the navigator follows
// and drives, until it closes; new windows take the main window's area between the menus and the info bar.

// Installs the link, lets the document open a window for a clip shown without one, and opens the window of the
// current clip (start-up).
void StartProjectWindows();
// The links alone (tests).
void ConnectProjectWindowsToNavigator();
