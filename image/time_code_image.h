#pragma once

// Drawn time codes become images of this library: installs the time-code image hook of foundation/time_code.h, so
// that `DrawTimeCode` returns a new `cRGBABlock` holding the composed picture. The program calls it once at start.
void InstallTimeCodeImageHook();
