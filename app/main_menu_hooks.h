#pragma once
// The main menu in the running program: what its menus reach of the program's own windows and lists, the main
// window's title, and the title strip opened at the configuration phase.

// Installs the menus' hooks and the main window's title, applies the "UseCorvanaMenu" setting (creating the title
// strip when it is on) and sets the title of the current document.
void OpenMainMenu();
// At the end of the run: writes the main window's settings and deletes the title strip.
void CloseMainMenu();
