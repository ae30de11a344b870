#pragma once
// The share-services manager panel in the running program: its window's opening and closing switch the main tool
// bar's share-services button, and its window's place is kept in the current room from one run to the next.

void InstallShareManagerPanelLinks();

// The panel is made after the room's layout was read, and goes before the room is written: it reads and writes its
// own part of the current room's layout then.
void RestoreShareManagerPanelLayout();
void StoreShareManagerPanelLayout();
