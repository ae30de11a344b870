#include "tools/framework/tool_neighbours.h"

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
    return ::GetHealingSource();
}

void InstallHooks(cNeighbourHooks* hooks) {
    gInstalled = hooks;
}

} // namespace nToolNeighbours
