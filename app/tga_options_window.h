#pragma once
#include <cstdint>

// The options window of TGA saving: a toggle for run-length compression, OK and Cancel. It runs modally and answers
// 1 when confirmed (the switch keeps what the toggle shows) or -1 otherwise (the switch gets back its value).
int32_t RunTgaOptionsWindow();
// Makes the window the opener behind ShowTgaOptions.
void InstallTgaOptionsWindow();
