#pragma once
// The script command cv_display: the stencil display and its colour, the sub-pixel zoom ratio of the project
// windows, the layer attenuation of the current clip and whether it shows all its layers or the current one.

// Fills the command table's row of cv_display.
void InstallDisplayCommands();
