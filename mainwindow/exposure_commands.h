#pragma once
// The script commands that read, lengthen, break and step over the exposures of the current layer
// (cv_exposureinfo, cv_exposurebreak, cv_exposureadd, cv_exposureset, cv_exposurenext, cv_exposureprev), and the timing
// settings of the current clip: its field order (cv_getfield), the frame-number display (cv_tcmode) and the start frame
// (cv_startframe), the document frame rate and the playback preview rate (cv_framerate). Lengths given by a script are
// bounded before the layer grows.

// Fills the command table's rows of the exposure and timing commands.
void InstallExposureCommands();
