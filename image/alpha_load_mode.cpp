/*
 * Decides how the alpha of loaded pixels is treated and converts spans of pixels accordingly. A
 * thread's own mode, set while a scoped object lives, takes precedence over the program-wide
 * atomic one. The conversion reads neither: its caller passes the mode in.
 */
#include "image/alpha_load_mode.h"

#include <algorithm>
#include <atomic>

#include "image/pixel_conversion.h"

namespace {

// Read by readers on any thread (movie sources capture it when they open).
std::atomic<int32_t> gAlphaLoadMode{2};
// This thread's own mode while a cThreadAlphaLoadMode lives on it.
thread_local int32_t tAlphaLoadMode = 0;
thread_local bool tAlphaLoadModeSet = false;

} // namespace

int32_t GetAlphaLoadMode() {
    return tAlphaLoadModeSet ? tAlphaLoadMode : gAlphaLoadMode.load(std::memory_order_relaxed);
}

// Keeps both the outer value and its set flag, so nested objects unwind correctly if they are
// destroyed in reverse order on the thread that made them.
cThreadAlphaLoadMode::cThreadAlphaLoadMode(int32_t mode) : mOuter(tAlphaLoadMode), mOuterSet(tAlphaLoadModeSet) {
    tAlphaLoadMode = mode;
    tAlphaLoadModeSet = true;
}

cThreadAlphaLoadMode::~cThreadAlphaLoadMode() {
    tAlphaLoadMode = mOuter;
    tAlphaLoadModeSet = mOuterSet;
}

int32_t SetAlphaLoadMode(int32_t mode) {
    return gAlphaLoadMode.exchange(mode, std::memory_order_relaxed);
}

void ApplyAlphaLoadMode(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t mode) {
    if (count <= 0) {
        return;
    }
    switch (mode) {
    case 1:
        ClampColorToAlpha(source, destination, count);
        break;
    case 2:
        PremultiplySpan(source, destination, count);
        break;
    case 3:
        CopyPixels32(destination, source, count);
        MakeSpanOpaque(destination, count);
        break;
    case 4:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t a = source[i].a;
            destination[i] = cRGBAPixel{a, a, a, a};
        }
        break;
    default:
        for (int32_t i = 0; i < count; ++i) {
            cRGBAPixel p = source[i];
            // The alpha ends up no smaller than any colour byte: {200, 100, 50, 128} becomes {200,
            // 100, 50, 200}.
            p.a = std::max({p.b, p.g, p.r, p.a});
            destination[i] = p;
        }
        break;
    }
}
