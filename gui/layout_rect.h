#pragma once
// A rectangle in pixels that carries its equivalent in interface units. Panels keep their elements' rectangles in
// it, and the toolkit passes it as the data of its rectangle events (maximising, fitting and resizing, edge layout,
// bounds changes).
#include <cstdint>

#include "foundation/geometry.h"

class cAILayoutRect {
public:
    cAILayoutRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    cAILayoutRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags, int32_t left, int32_t top,
                  int32_t right, int32_t bottom);

    // Each setter takes pixels and recomputes `unitRect`.
    void SetX(int32_t pixels);
    void SetY(int32_t pixels);
    void SetWidth(int32_t pixels);
    void SetHeight(int32_t pixels);
    // Width and height given in interface units.
    void SetSizeInUnits(int32_t unitWidth, int32_t unitHeight);
    // `unitRect` from the pixel rectangle at the current interface scale: the position rounded down, the size
    // rounded up, so that the units cover every pixel.
    void Recompute();

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0; // 0, or the edges being dragged in an interactive resize step
    // An enclosing rectangle with inclusive corners (the free area of the edge layout); 0 when not given.
    int32_t boundsLeft = 0;
    int32_t boundsTop = 0;
    int32_t boundsRight = 0;
    int32_t boundsBottom = 0;
    cIntRect unitRect{true};
};
