/*
 * Keeps a pixel rectangle and its copy in interface units in step: the constructors and setters
 * store pixels first and then call `Recompute`, which rebuilds the whole of `unitRect`. Code that
 * writes the public pixel fields directly has to call `Recompute` itself.
 */
#include "gui/layout_rect.h"

#include "gui/interface_scale.h"

cAILayoutRect::cAILayoutRect(int32_t px, int32_t py, int32_t w, int32_t h, uint32_t edges)
    : x(px), y(py), width(w), height(h), flags(edges) {
    Recompute();
}

cAILayoutRect::cAILayoutRect(int32_t px, int32_t py, int32_t w, int32_t h, uint32_t edges, int32_t left, int32_t top,
                             int32_t right, int32_t bottom)
    : x(px), y(py), width(w), height(h), flags(edges), boundsLeft(left), boundsTop(top), boundsRight(right),
      boundsBottom(bottom) {
    Recompute();
}

void cAILayoutRect::SetX(int32_t pixels) {
    x = pixels;
    Recompute();
}

void cAILayoutRect::SetY(int32_t pixels) {
    y = pixels;
    Recompute();
}

void cAILayoutRect::SetWidth(int32_t pixels) {
    width = pixels;
    Recompute();
}

void cAILayoutRect::SetHeight(int32_t pixels) {
    height = pixels;
    Recompute();
}

void cAILayoutRect::SetSizeInUnits(int32_t unitWidth, int32_t unitHeight) {
    width = UiScale(unitWidth);
    height = UiScale(unitHeight);
    Recompute();
}

void cAILayoutRect::Recompute() {
    // At scale 3, an x of 10 becomes unit 3 and a height of 40 becomes 14 units.
    unitRect.Set(UiUnscaleFloor(x), UiUnscaleFloor(y), UiUnscaleCeil(width), UiUnscaleCeil(height));
}
