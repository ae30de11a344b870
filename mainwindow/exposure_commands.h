#pragma once
// The script commands that read the exposures of the current layer and step over them (cv_exposureinfo,
// cv_exposurenext, cv_exposureprev), and the timing settings of the current clip: its field order (cv_getfield), the
// frame-number display (cv_tcmode) and the start frame (cv_startframe).

// Fills the command table's rows of the exposure and timing commands.
void InstallExposureCommands();
