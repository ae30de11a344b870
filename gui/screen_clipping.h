#pragma once
// Screen output of overlapping requesters: copies and fills cut around the requesters that lie in front (nothing
// while the screen is locked, gui/input_state.h), and the dotted outline shown while a window is dragged.
#include <cstdint>

#include "shell/canvas_pixel_block.h"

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

// Visible pieces of a window rectangle, as flush rectangles (source position, screen position, size) in a piece list.
// A list made for collecting starts with room for 16 pieces; its storage is the list's own and is freed with it.
void InitVisibleRectList(cFlushRectList& list);
void FreeVisibleRectList(cFlushRectList& list);
// What CollectVisibleRects hands to each visible piece: the source position and screen rectangle of the whole
// rectangle, and the list the pieces go to.
struct cVisibleRectCollection {
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t width = 0;
    int32_t height = 0;
    cFlushRectList* list = nullptr;
};
// Appends the piece (inclusive screen corners) with its source position to the collection's list, growing the list
// by 17 pieces when it is full (a piece that finds no memory is left out); the list's storage.
cFlushRect* AppendVisibleRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              cVisibleRectCollection* collection);
// Appends to the list the pieces of the requester's rectangle (x, y, width, height in its own coordinates; its top
// left corner shows the source position) that no window in front of the requester covers. Nothing when the main
// window is minimised or the requester is not shown.
void CollectVisibleRects(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                         int32_t sourceY, cFlushRectList& list);

// The dotted outline of a dragged window: drawn inverting, erased by repainting what lies under its bands.
void DrawDragFrame(int32_t x, int32_t y, int32_t width, int32_t height);
void EraseDragFrame(int32_t x, int32_t y, int32_t width, int32_t height);
