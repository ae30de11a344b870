#pragma once
// The share-services manager panel in the running program: its window's opening and closing switch the main tool
// bar's share-services button.

void InstallShareManagerPanelLinks();
