#pragma once
// Windows placed from stored settings, in interface units: the tests that pull a stored place or size back onto the
// screen, made so that a stored value of any size is answered without overflow.
#include <algorithm>
#include <cstdint>

#include "gui/interface_scale.h"
#include "gui/requester_geometry.h"

// Whether a span of size units from place, both scaled, ends beyond limit pixels (the screen's right or bottom edge).
inline bool ScaledSpanEndsBeyond(int32_t place, int32_t size, int32_t limit) {
    return (int64_t(place) + int64_t(size)) * std::max(GetUiScale(), 1) > int64_t(limit);
}

// A stored size in units held between minimum and the extent of limit pixels (never below minimum), so that it
// scales without overflow and the window fits on the screen.
inline int32_t HoldUnitsWithin(int32_t units, int32_t minimum, int32_t limit) {
    return std::clamp(units, minimum, std::max(minimum, limit / std::max(GetUiScale(), 1)));
}

// A stored left (or, vertical, top) edge in units held to the screen's extent along that axis, 0 to the screen's
// width (height) in units: the window's corner lies on a reachable part of the screen and its place scales without
// overflow.
inline int32_t HoldStoredPlace(int32_t place, bool vertical) {
    int32_t width = 0;
    int32_t height = 0;
    GetScreenArea(nullptr, nullptr, &width, &height);
    return std::clamp(place, 0, std::max((vertical ? height : width) / std::max(GetUiScale(), 1), 0));
}
