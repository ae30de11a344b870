// The fuzz targets linked into the regression program, each by its name.
#pragma once

#include <cstddef>
#include <cstdint>

struct cFuzzTarget {
    const char* name;
    int (*input)(const uint8_t* data, size_t size);
    // A target that keeps a whole program running between inputs ends it here, after the last input and before the
    // process ends (objects of the thread are gone by the time exit handlers run); null for the others.
    void (*end)();
};

extern const cFuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
