#pragma once
// Connects the colour panel and the current colour to the application: the pens they edit, the announcements of a
// pen change, the colour history popup, the brush feedback rectangle, and the menu panel's button that mirrors the
// panel's open state. Also registers the program's colour sub-panels and fills the pen colour commands' rows. Called
// once at start, before the settings load.
void InstallColorPanelLink();
