/*
 * Keeps the program-wide settings in process-wide atomics, so a getter and a setter on different
 * threads need no lock. The settings are independent: two of them changed one after the other can
 * be read half changed.
 */
#include "shell/program_settings.h"

#include <atomic>

namespace {

std::atomic<bool> gProgressWindowEnabled{true};
std::atomic<int32_t> gRazud{0};
// Both halves in one word, so a reader never sees a new x with an old y.
std::atomic<uint64_t> gPopupCentre{0};
std::atomic<int32_t> gCustomBrushLimit{200000};
std::atomic<int32_t> gCustomBrushMode{0};

} // namespace

bool IsProgressWindowEnabled() {
    return gProgressWindowEnabled.load();
}

void SetProgressWindowEnabled(bool enabled) {
    gProgressWindowEnabled.store(enabled);
}

int32_t GetRazud() {
    return gRazud.load();
}

void SetRazud(int32_t razud) {
    gRazud.store(razud);
}

void GetPopupCentre(int32_t& x, int32_t& y) {
    const uint64_t centre = gPopupCentre.load();
    x = int32_t(uint32_t(centre >> 32));
    y = int32_t(uint32_t(centre));
}

void SetPopupCentre(int32_t x, int32_t y) {
    // The inner casts stop a negative y from spreading its sign over x: (5, -1) packs to
    // 0x00000005FFFFFFFF and unpacks to 5 and -1.
    gPopupCentre.store((uint64_t(uint32_t(x)) << 32) | uint32_t(y));
}

int32_t GetCustomBrushLimit() {
    return gCustomBrushLimit.load();
}

void SetCustomBrushLimit(int32_t limit) {
    gCustomBrushLimit.store(limit);
}

int32_t GetCustomBrushMode() {
    return gCustomBrushMode.load();
}

void SetCustomBrushMode(int32_t mode) {
    gCustomBrushMode.store(mode);
}
