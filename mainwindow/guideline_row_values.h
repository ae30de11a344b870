#pragma once
// The parameter lines of a guideline's row in the guideline panel: for each kind, the values the artist reads and
// types (positions, sizes, angles, borders, ray counts) or switches (the one-point lattice), with their gadgets,
// texts and what a typed value, a spinner step or a switch does to the guideline. User-interface thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/wide_string.h"

class cGuideline;

struct cGuidelineRowValue {
    // What typing keeps: digits, '-' and '.'; digits and '.'; digits only.
    enum eFilter : int32_t { kSignedReal, kUnsignedReal, kDigits };

    int32_t labelGadget; // the value field is the next gadget, its spinner the one after
    uint32_t label;
    uint32_t help;
    uint32_t suffix; // 0 for none
    eFilter filter;
    // A two-state button instead of a field and a spinner.
    bool isSwitch = false;
    // The spinner also shows the toolkit's angle dial while it is held (the line's angle).
    bool angleDial = false;
    std::function<cWString()> shown;
    // The typed number (0 for a text that is no number), a spinner's step, a switch used.
    std::function<void(double)> typed;
    std::function<void(int32_t)> stepped;
    std::function<bool()> switched;
};

// The lines of the guideline's kind, in row order; none for the kinds without parameter lines.
std::vector<cGuidelineRowValue> GuidelineRowValues(cGuideline& guideline);
