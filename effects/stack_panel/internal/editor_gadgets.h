#pragma once
// Small helpers the parameter editors share for placing and reading their gadgets.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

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

// A new cleared image of the gadget's pixel size becomes its normal image (the editors draw their pictures into it);
// the width in pixels, 0 without the gadget.
inline int32_t GiveGadgetImage(cAIRequester* window, int32_t id) {
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetGadgetSize(window, id, &width, &height) == 0 || width <= 0 || height <= 0)
        return 0;
    cAIRequester::SetGadgetImage(window, id, new cRGBABlock(width, height), 0);
    return width;
}

} // namespace nFilterStack::nEditorGadgets
