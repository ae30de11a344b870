/*
 * Holds two process-wide function pointers, a random source and a relief switch query, that are
 * never null: the setters swap null for the built-in default, so the readers load and call without
 * a check.
 */
#include "image/paint_hooks.h"

#include <atomic>

#include "foundation/random.h"

namespace {

// Default shared sequence: the run-time library's 15-bit generator, one state per thread.
int32_t DefaultRandom() {
    return RuntimeRand();
}

bool DefaultReliefSwitch() {
    return false;
}

std::atomic<int32_t (*)()> gRandomSource{&DefaultRandom};
std::atomic<bool (*)()> gReliefSwitch{&DefaultReliefSwitch};

} // namespace

void SetDabRandomSource(int32_t (*source)()) {
    gRandomSource.store(source ? source : &DefaultRandom);
}

void SetDabReliefSwitchQuery(bool (*query)()) {
    gReliefSwitch.store(query ? query : &DefaultReliefSwitch);
}

int32_t DrawPaintRandom() {
    return gRandomSource.load(std::memory_order_relaxed)();
}

void DrawPaintRandoms(int32_t* draws, int32_t count) {
    // Loaded once, so a whole fill comes from one source even if another is installed meanwhile.
    int32_t (*source)() = gRandomSource.load(std::memory_order_relaxed);
    if (source == &DefaultRandom) {
        RuntimeRandFill(draws, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        draws[i] = source();
    }
}

bool IsReliefSwitchOn() {
    return gReliefSwitch.load(std::memory_order_relaxed)();
}
