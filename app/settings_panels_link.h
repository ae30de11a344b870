#pragma once
// The settings panels reach the subsystems that read their records: the connection settings shape the pen channels
// derived from the pointer, the light table settings reach the compositor and playback's frame switch, and the
// connection settings panel's toggle, action and pressure-curve menu entry; the image popups of the colour and
// used-tools histories are the picture chooser. Installed at start-up; Remove restores
// the defaults.

void InstallSettingsPanels();
void RemoveSettingsPanels();
