/*
 * Keeps saved copies of an effect stack in order and moves a position through them, so that
 * stepping back or forward reads a whole copy instead of reversing single changes.
 */
#include "document/effect_stack_history.h"

#include <new>

#include "foundation/config_file.h"
#include "foundation/file_cache.h"

cEffectStackHistory::~cEffectStackHistory() {
    Clear();
}

void cEffectStackHistory::Clear() {
    while (mEntries.Count() > 0)
        delete static_cast<cFileCache*>(mEntries.PopLast());
    mPosition = 0;
}

void cEffectStackHistory::DropAfterPosition() {
    while (mEntries.Count() > mPosition)
        delete static_cast<cFileCache*>(mEntries.PopLast());
}

bool cEffectStackHistory::Record(cConfigFile& state) {
    DropAfterPosition();
    auto* entry = new (std::nothrow) cFileCache;
    if (entry == nullptr)
        return false;
    // A text that does not go in whole would read back as a different stack: such a state is not recorded.
    if (state.WriteTo(*entry) != 0) {
        delete entry;
        return false;
    }
    entry->Seek(0, 0);
    mEntries.Append(entry);
    mPosition = mEntries.Count();
    return true;
}

bool cEffectStackHistory::ReadEntry(int32_t index, cConfigFile& state) {
    if (index < 0 || index >= mEntries.Count())
        return false;
    auto* entry = static_cast<cFileCache*>(mEntries[index]);
    entry->Seek(0, 0);
    // Cleared first so that settings left from another state cannot mix with those read from the
    // entry.
    state.Clear();
    const int32_t result = state.Read(*entry);
    entry->Seek(0, 0);
    return result == 0;
}

bool cEffectStackHistory::StepBack(cConfigFile& state) {
    // The current entry sits at index mPosition - 1: at position 3 that is index 2, so stepping
    // back reads index 1 and stepping forward index 3. The position moves only after a successful
    // read.
    if (mPosition <= 1 || !ReadEntry(mPosition - 2, state))
        return false;
    --mPosition;
    return true;
}

bool cEffectStackHistory::StepForward(cConfigFile& state) {
    if (mPosition >= mEntries.Count() || !ReadEntry(mPosition, state))
        return false;
    ++mPosition;
    return true;
}
