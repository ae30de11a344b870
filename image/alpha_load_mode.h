#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// How image readers treat the alpha of loaded pixels, one program-wide mode (0 to 4, initially 2):
// 0 (and any other value) alpha becomes the largest of the four bytes; 1 each colour byte is limited to alpha;
// 2 premultiply; 3 alpha becomes 255; 4 all four bytes become alpha.
int32_t GetAlphaLoadMode();
// Returns the previous mode.
int32_t SetAlphaLoadMode(int32_t mode);
// The mode for the readers on this thread only while the object lives (a source's frames read on several threads at
// once, each reader with its source's mode); the program-wide mode and the other threads' are untouched.
class cThreadAlphaLoadMode {
public:
    explicit cThreadAlphaLoadMode(int32_t mode);
    ~cThreadAlphaLoadMode();
    cThreadAlphaLoadMode(const cThreadAlphaLoadMode&) = delete;
    cThreadAlphaLoadMode& operator=(const cThreadAlphaLoadMode&) = delete;

private:
    int32_t mOuter;
    bool mOuterSet;
};
// Converts count loaded blue, green, red, alpha pixels by the mode; source and destination may be the same span.
void ApplyAlphaLoadMode(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t mode);
