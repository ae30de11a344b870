#pragma once
// Test support for pixel kernels: random valid premultiplied pixels and a guard for the processor switch.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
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

// A grey pixel: every colour byte v, alpha a.
inline cRGBAPixel Grey(int32_t v, int32_t a = 255) {
    return cRGBAPixel{uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(a)};
}

// A pixel from its channels in red, green, blue, alpha order.
inline cRGBAPixel Px(int32_t r, int32_t g, int32_t b, int32_t a) {
    return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

inline const cRGBAPixel kClearPixel = {0, 0, 0, 0};

// "(b, g, r, a)" for failure messages. Formatted at once: the tests compare millions of pixels through this text,
// and joining the pieces one by one took most of their time in the unoptimised test programs.
inline std::string PixelText(cRGBAPixel p) {
    char text[24];
    const int length = std::snprintf(text, sizeof text, "(%u, %u, %u, %u)", unsigned(p.b), unsigned(p.g),
                                     unsigned(p.r), unsigned(p.a));
    return std::string(text, size_t(length));
}

// A w x h image whose pixel (i, j) is f(i, j).
inline std::unique_ptr<cRGBABlock> MakeImageFrom(int32_t w, int32_t h,
                                                 const std::function<cRGBAPixel(int32_t, int32_t)>& f) {
    auto image = std::make_unique<cRGBABlock>(w, h);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            image->At(i, j) = f(i, j);
    return image;
}

// A w x h image of random valid premultiplied pixels; with opaque set, random opaque colours instead.
inline std::unique_ptr<cRGBABlock> RandomImageOf(int32_t w, int32_t h, uint32_t seed, bool opaque = false) {
    std::mt19937 random(seed);
    const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, w * h);
    return MakeImageFrom(w, h, [&](int32_t i, int32_t j) {
        cRGBAPixel p = pixels[size_t(i + w * j)];
        if (opaque)
            p = cRGBAPixel{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
        return p;
    });
}

// Largest difference of the four bytes of two pixels.
inline int32_t ByteDistance(cRGBAPixel a, cRGBAPixel b) {
    return std::max({std::abs(a.b - b.b), std::abs(a.g - b.g), std::abs(a.r - b.r), std::abs(a.a - b.a)});
}

// Runs check once with the plain kernels and once with the vector twins, then restores the switch.
inline void ForPlainAndVector(const std::function<void(bool vector)>& check) {
    cSwitchGuard guard;
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        check(vector);
    }
}

// Runs draw with the worker pool taken as 1, 2, 3, 5 and 8 processors in turn (so that jobs cut their rows into
// bands of several sizes), then gives the pool the machine's own count again.
inline void ForParticipantCounts(const std::function<void(int32_t participants)>& draw) {
    for (int32_t participants : {1, 2, 3, 5, 8}) {
        nOS::SetProcessorOverride(participants);
        draw(participants);
    }
    nOS::SetProcessorOverride(0);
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
