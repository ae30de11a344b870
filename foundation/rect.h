#pragma once
#include <cstdint>

// A value with a rectangle whose corners are ordered: x1 <= x2 and y1 <= y2.
struct cRect {
    int32_t value;
    int32_t x1;
    int32_t x2;
    int32_t y1;
    int32_t y2;

    // Fills the record from two unordered x and two unordered y coordinates and returns it.
    cRect& Set(int32_t newValue, int32_t xa, int32_t xb, int32_t ya, int32_t yb) {
        value = newValue;
        x1 = xa < xb ? xa : xb;
        x2 = xa < xb ? xb : xa;
        y1 = ya < yb ? ya : yb;
        y2 = ya < yb ? yb : ya;
        return *this;
    }
};
