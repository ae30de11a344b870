#pragma once
// The script commands that ask for the current tool and change settings of painting as a whole: cv_getactivetool
// (the current brush's whole setting set, or "cv_nop"), cv_brushinfo (the custom brush's size, centre and images),
// cv_preserve (the current layer's preserve transparency), cv_custommode (the colour matrix of the custom drawing
// mode) and cv_connexionsettings (the fade, orientation and direction of the connection settings).

// Fills the command table's rows of these commands.
void InstallToolSettingCommands();
