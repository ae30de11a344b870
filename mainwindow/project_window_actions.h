#pragma once
// The project windows' controls in the main window: they run the main window's actions by name and read the display
// options it keeps (the tick marks of the display options menu).

// Installs the links (start-up; tests).
void ConnectProjectWindowControls();
