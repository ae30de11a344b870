#include "image/paint_hooks.h"

#include <atomic>

namespace {

// Default shared sequence: the run-time library's 15-bit linear congruential generator, one state per thread.
int32_t DefaultRandom() {
    thread_local uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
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

bool IsReliefSwitchOn() {
    return gReliefSwitch.load(std::memory_order_relaxed)();
}
