#include "tools/framework/tool_neighbours.h"

namespace nToolNeighbours {
namespace {
cNeighbourHooks gDefault;
cNeighbourHooks* gInstalled = nullptr;
} // namespace

cNeighbourHooks& Hooks() {
    return gInstalled != nullptr ? *gInstalled : gDefault;
}

void InstallHooks(cNeighbourHooks* hooks) {
    gInstalled = hooks;
}

} // namespace nToolNeighbours
