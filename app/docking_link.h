#pragma once
// The docking bins, the edge-attached windows and the maximise mode in the running program: the toolkit's core
// reaches them through its seams, they are laid out in the area between the menus and the info bar, rooms freeze,
// sort and reopen them around a layout load, and their settings are read at start and written at the end.

// Installs the seams, the main area and the room hooks (once at start; tests call it too).
void InstallDockingLinks();
// Reads the bins from section "ReqBin" and freezes them until the layout has been loaded; reads the maximise mode.
void StartDockingBins();
// Numbers the docked panels in display order and writes the bins and the maximise mode.
void SaveDockingBins();
// Deletes every bin; their panels float and close with the other windows.
void ShutdownDockingBins();
