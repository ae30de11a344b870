#pragma once
#include <cstdint>

// The Cineon settings window, opened by the saver options of the Cineon format: the output range (a popup), the
// reference black and white, the display gamma and the soft clip, each a field with step arrows. It runs modally.
// OK (or Return, "Q", "q") keeps what the fields show and answers 1; Cancel (or Escape, or closing the window) puts
// in the settings of a range of 225 (mode 1, gamma 1.70, black 95, white 685, no soft clip) and answers -1. Either
// way the reading table is built again.
int32_t ShowCineonDialog();
