#pragma once
// Small helpers the parameter editors share for placing and reading their gadgets.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"

namespace nFilterStack::nEditorGadgets {

// A rectangle in interface units from its left edge to its right edge (exclusive).
inline cIntRect Span(int32_t left, int32_t right, int32_t y, int32_t height) {
    return cIntRect{false, left, y, right - left, height};
}
inline cIntRect Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// A field's text read as a whole number (digits after an optional sign), limited to 32 bits.
inline int32_t FieldInteger(cAIRequester* window, int32_t id) {
    return int32_t(
        std::clamp<int64_t>(ParseSignedDecimal(cAIRequester::GetGadgetText(window, id).Text()), INT32_MIN, INT32_MAX));
}

} // namespace nFilterStack::nEditorGadgets
