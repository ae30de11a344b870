#pragma once
// The clock: a small window with an analogue clock of the system time, redrawn ten times a second while it is open.
// It belongs to the developer functions of the hidden diagnostics menu, which toggles it. User-interface thread only.
#include <cstdint>

class cRGBABlock;

// With the clock made: raises its open window or opens the closed one, 0. Else makes the clock and opens it, 1.
int32_t ToggleClockPanel();
// Deletes the window and frees the clock (at finish).
void CloseClockPanel();
// Whether the clock's window is made and open.
bool IsClockPanelOpen();
// Draws the clock face and hands for the time of day (hours, minutes, seconds with their fraction) on the image.
void DrawClockFace(cRGBABlock& image, int32_t hours, int32_t minutes, double seconds, uint32_t background);
