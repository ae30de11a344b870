#pragma once
// Small helpers the parameter editors share for placing and reading their gadgets.
#include <cstdint>

#include "foundation/geometry.h"
#include "gui/requester.h"

namespace nFilterStack::nEditorGadgets {

// A rectangle in interface units from its left edge to its right edge (exclusive).
inline cIntRect Span(int32_t left, int32_t right, int32_t y, int32_t height) {
    return cIntRect{false, left, y, right - left, height};
}
inline cIntRect Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

} // namespace nFilterStack::nEditorGadgets
