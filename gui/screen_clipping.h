#pragma once
// Screen output of overlapping requesters: copies and fills cut around the requesters that lie in front (nothing
// while the screen is locked, gui/input_state.h), and the dotted outline shown while a window is dragged.
#include <cstdint>

class cAIRequester;
class cRGBABlock;

// Copies the width x height rectangle at (sourceX, sourceY) of the image to (destX, destY) of the screen, except the
// parts covered by `first` and every requester in front of it (shown and open ones only).
void BlitUncovered(cAIRequester* first, const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t destX,
                   int32_t destY, int32_t width, int32_t height);
// Fills the parts of the screen rectangle not covered by `first` or the requesters in front of it (colour ARGB).
void FillUncovered(cAIRequester* first, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
// Calls the callback with the inclusive corners of every part of the rectangle not covered by `first` or the
// requesters in front of it; nothing while the main window is minimised.
using tUncoveredRectCallback = void (*)(int32_t left, int32_t top, int32_t right, int32_t bottom, void* data);
void ForEachUncoveredRect(cAIRequester* first, int32_t x, int32_t y, int32_t width, int32_t height,
                          tUncoveredRectCallback callback, void* data);

// The dotted outline of a dragged window: drawn inverting, erased by repainting what lies under its bands.
void DrawDragFrame(int32_t x, int32_t y, int32_t width, int32_t height);
void EraseDragFrame(int32_t x, int32_t y, int32_t width, int32_t height);
