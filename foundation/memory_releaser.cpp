#include "foundation/memory_releaser.h"

#include "foundation/global_objects.h"

namespace {

CORVANA_FOUNDATION_GLOBAL cMemoryReleaserList gReleasers;

} // namespace

void cMemoryReleaserList::Add(tMemoryReleaser releaser) {
    if (releaser == nullptr) {
        return;
    }
    for (int32_t i = 0; i < mReleasers.Count(); ++i) {
        if (mReleasers[i] == releaser) {
            return;
        }
    }
    mReleasers.Append(releaser);
}

void cMemoryReleaserList::ReleaseAll() const {
    // The count is read afresh at each step, so a releaser that registers another one does not upset the walk.
    for (int32_t i = 0; i < mReleasers.Count(); ++i) {
        mReleasers[i]();
    }
}

cMemoryReleaserList& GetMemoryReleasers() {
    return gReleasers;
}

void AddMemoryReleaser(tMemoryReleaser releaser) {
    gReleasers.Add(releaser);
}

void ReleaseMemory() {
    gReleasers.ReleaseAll();
}
