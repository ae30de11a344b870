#pragma once
// What the panels' sizable windows share: taking new bounds and keeping to their smallest size. The toolkit sends the
// new bounds (event 105), asks for the smallest size (event 107) and, once the bounds are in place, asks for the
// gadgets again (event 123). User-interface thread only.
#include <algorithm>
#include <cstdint>

#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"

// The gadgets go and the window takes the bounds, in one update.
inline void TakeNewBounds(cAIRequester* window, const cAILayoutRect& rect) {
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    window->SetBounds(rect.x, rect.y, rect.width, rect.height);
    cAIRequester::EndUpdate(window);
}

// The size the toolkit proposes, not below the smallest (interface units).
inline void KeepToSmallestSize(cAILayoutRect& rect, int32_t width, int32_t height) {
    rect.width = std::max(rect.width, UiScale(width));
    rect.height = std::max(rect.height, UiScale(height));
}
