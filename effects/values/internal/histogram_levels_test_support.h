#pragma once
// The levels of a histogram value as text, for the tests of the value and of its parameter.
#include <string>

#include "effects/values/histogram_levels.h"

namespace nHistogramTest {

// "mode | input levels | output levels".
inline std::string HistogramText(const cHistogram& h) {
    std::string text = std::to_string(h.Mode()) + " |";
    for (int i = 0; i < 4; ++i) {
        text += " " + std::to_string(h.InputLevel(i));
    }
    text += " |";
    for (int i = 0; i < 4; ++i) {
        text += " " + std::to_string(h.OutputLevel(i));
    }
    return text;
}

} // namespace nHistogramTest
