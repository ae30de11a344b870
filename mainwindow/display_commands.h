#pragma once
// The script command cv_display: the stencil display and its colour, the sub-pixel zoom ratio of the project
// windows, the layer attenuation of the current clip and whether it shows all its layers or the current one; and
// cv_clear, which clears the current image (to the B pen's colour with a non-zero number, else to transparency); and
// cv_background, the plain colour or checkerboard shown behind the current clip's layers.

// Fills the command table's rows of cv_display, cv_clear and cv_background.
void InstallDisplayCommands();
