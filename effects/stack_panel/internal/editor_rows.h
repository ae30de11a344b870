#pragma once
// Placing the gadgets of an editor line: rectangles given from a left edge to a right edge that is the rectangle's
// last column, and the taking of the context's next gadget id.
#include <cstdint>

#include "foundation/geometry.h"
#include "gui/hierarchical_gui.h"

namespace nFilterStack::nEditorRows {

// From column left to column right, both inside (width right - left + 1).
inline cIntRect Through(int32_t left, int32_t right, int32_t y, int32_t height) {
    cIntRect rect;
    rect.Set(left, y, right - left + 1, height);
    return rect;
}

inline cIntRect At(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// The context's next gadget id, taken.
inline int32_t TakeId(nHierarchicalGUI::cGUIContext& context) {
    const int32_t id = context.GadgetId();
    context.AddGadgetIds(1);
    return id;
}

} // namespace nFilterStack::nEditorRows
