#pragma once
// The integer line walk (Bresenham): the eight-connected points of a one-pixel line between two points.
#include <cstdint>
#include <cstdlib>
#include <type_traits>

// Whether the walk visits the line's end point. Lines drawn one after another to form a path leave it out, so that
// the point where two lines meet is visited once.
enum eLineEnd : int32_t {
    kLineWithEnd = 0,
    kLineWithoutEnd = 1,
};

// Visits the points of the line from (x0, y0) to (x1, y1) in order, from the start point on, one step along the
// major axis at a time; the end point last unless it is left out (then a line whose start is its end visits
// nothing). visit takes (int32_t x, int32_t y); when it returns a bool, false stops the walk. The steps are counted
// in 64 bits, so any two 32-bit points are walked without overflow.
template <typename tVisit>
void ForEachLinePoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, eLineEnd end, tVisit&& visit) {
    const int64_t dx = std::abs(int64_t(x1) - x0);
    const int64_t dy = -std::abs(int64_t(y1) - y0);
    const int32_t stepX = x0 < x1 ? 1 : -1;
    const int32_t stepY = y0 < y1 ? 1 : -1;
    int64_t error = dx + dy;
    int32_t x = x0;
    int32_t y = y0;
    for (;;) {
        const bool last = x == x1 && y == y1;
        if (last && end == kLineWithoutEnd)
            return;
        if constexpr (std::is_same_v<std::invoke_result_t<tVisit&, int32_t, int32_t>, bool>) {
            if (!visit(x, y))
                return;
        } else {
            visit(x, y);
        }
        if (last)
            return;
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}
