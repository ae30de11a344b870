#pragma once
// Windows placed from stored settings, in interface units: the tests that pull a stored place or size back onto the
// screen, made so that a stored value of any size is answered without overflow.
#include <algorithm>
#include <cstdint>

#include "gui/interface_scale.h"

// Whether a span of size units from place, both scaled, ends beyond limit pixels (the screen's right or bottom edge).
inline bool ScaledSpanEndsBeyond(int32_t place, int32_t size, int32_t limit) {
    return (int64_t(place) + int64_t(size)) * std::max(GetUiScale(), 1) > int64_t(limit);
}

// A stored size in units held between minimum and the extent of limit pixels (never below minimum), so that it
// scales without overflow and the window fits on the screen.
inline int32_t HoldUnitsWithin(int32_t units, int32_t minimum, int32_t limit) {
    return std::clamp(units, minimum, std::max(minimum, limit / std::max(GetUiScale(), 1)));
}
