#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;

// The tool panel's status line is gadget 3 of its window; tool and drawing-mode switches write into it.
inline constexpr int32_t kToolStatusGadget = 3;

// Sets the status line of the tool panel whose toolkit window is given: the answer of SetGadgetLabel, or 0 (nothing
// done) when the panel has no window.
int32_t SetToolStatusLabel(cAIRequester* panelWindow, const cWString& text);
