#pragma once

// Gives the actions of the main window the program's own windows and settings: the new-layer preset panel, the
// browser for web addresses, the canvas cursor's styles, the pen colours and the switch that shows the tool while
// drawing; the new-layer presets' actions go into the action registry. Called once at start-up; seams installed by
// others are kept.
void InstallActionSeams();
