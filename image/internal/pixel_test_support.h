#pragma once
// Test support for pixel kernels: random valid premultiplied pixels and a guard for the processor switch.
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/system_info.h"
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
