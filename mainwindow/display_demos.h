#pragma once
// Full-screen animations that exercise the drawing of the screen surface and the input polling: a starfield,
// fireworks and bouncing lines, started from the hidden diagnostics menu. Each takes over the user-interface thread
// until Escape or a space is typed (or a button is pressed), draws straight onto the main window's surface and
// finally redraws every window.
#include <cstdint>

// "+" and "-" turn the starfield faster or slower by half a degree a frame, "." stops the turning.
void RunStarfieldDemo();
void RunFireworksDemo();
void RunBouncingLinesDemo();

// The bouncing-lines demo's own generator: its state (2020261225 when the program starts, kept across runs) and one
// step of it.
uint32_t GetBouncingLinesSeed();
void SetBouncingLinesSeed(uint32_t state);
uint32_t NextBouncingLinesRandom();
