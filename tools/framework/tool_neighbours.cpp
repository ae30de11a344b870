/*
 * Keeps the one installed hook object, falling back to a built-in default, and scales overlay
 * colours by the opacity it reports.
 */
#include "tools/framework/tool_neighbours.h"

#include <algorithm>

#include "tools/framework/healing.h"

namespace nToolNeighbours {
namespace {
cNeighbourHooks gDefault;
cNeighbourHooks* gInstalled = nullptr;
} // namespace

cNeighbourHooks& Hooks() {
    return gInstalled != nullptr ? *gInstalled : gDefault;
}

int32_t cNeighbourHooks::GetHealingSource() {
    // The leading :: reaches the free function; without it this method would call itself.
    return ::GetHealingSource();
}

void InstallHooks(cNeighbourHooks* hooks) {
    // Only the pointer is kept, so the object must outlive its use.
    gInstalled = hooks;
}

uint32_t HudColour(uint32_t opaque) {
    const uint32_t a = uint32_t(std::clamp(Hooks().GetHudAlpha(), 0, 255));
    uint32_t colour = a << 24;
    // Adding 127 rounds to nearest: at alpha 128, 0xFFFF8000 becomes 0x80804000.
    for (int32_t shift = 0; shift < 24; shift += 8)
        colour |= ((((opaque >> shift) & 0xFF) * a + 127) / 255) << shift;
    return colour;
}

} // namespace nToolNeighbours
