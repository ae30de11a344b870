#pragma once
// Test support for pixel kernels: random valid premultiplied pixels and a guard for the processor switch.
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/paint_hooks.h"
#include "image/rgba_block.h"

// Restores the processor switch after a test that changes it.
class cSwitchGuard {
public:
    cSwitchGuard() : mOld(nOS::UseSSE()) {}
    ~cSwitchGuard() { nOS::SetUseSSE(mOld); }
    cSwitchGuard(const cSwitchGuard&) = delete;
    cSwitchGuard& operator=(const cSwitchGuard&) = delete;

private:
    bool mOld;
};

// Valid premultiplied pixels (no colour above its alpha), with transparent and opaque ones well represented.
inline std::vector<cRGBAPixel> RandomPremultiplied(std::mt19937& random, int32_t count) {
    std::vector<cRGBAPixel> pixels(count);
    for (cRGBAPixel& p : pixels) {
        int32_t pick = random() % 8;
        uint8_t a = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(random() % 256);
        auto channel = [&]() { return uint8_t(a == 0 ? 0 : random() % (a + 1)); };
        p = {channel(), channel(), channel(), a};
    }
    return pixels;
}

// Scripted draws for the shared paint random source: once installed, the kernels see gPaintScript in order
// (repeating), and gPaintDraws counts the draws.
inline std::vector<int32_t> gPaintScript{0};
inline size_t gPaintDraws = 0;
inline int32_t ScriptedPaintRandom() {
    return gPaintScript[gPaintDraws++ % gPaintScript.size()];
}
// Resets the script to {0} and installs it as the random source (a test's TearDown installs null again).
inline void InstallPaintScript() {
    gPaintScript = {0};
    gPaintDraws = 0;
    SetDabRandomSource(&ScriptedPaintRandom);
}
// A relief switch query that reports the switch on.
inline bool ReliefSwitchOn() {
    return true;
}
