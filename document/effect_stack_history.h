#pragma once
// A clip's own history of its effect stack, apart from the image undo: each entry is a complete saved copy of the
// stack (the configuration text of its "Stack" section, with a UTF-8 byte-order mark) in an in-memory file, and the
// position counts the entries up to and including the current state. Recording after stepping back drops the
// entries that were stepped over. The history lives as long as the clip.
#include <cstdint>

#include "foundation/pointer_array.h"

class cConfigFile;
class cFileCache;

class cEffectStackHistory {
public:
    cEffectStackHistory() = default;
    ~cEffectStackHistory();
    cEffectStackHistory(const cEffectStackHistory&) = delete;
    cEffectStackHistory& operator=(const cEffectStackHistory&) = delete;

    int32_t Count() const { return mEntries.Count(); }
    // The entries up to and including the current state; 0 in a new clip.
    int32_t Position() const { return mPosition; }

    // Drops the entries after the position, then appends the state and makes it current. False (nothing changed but
    // the dropped entries) when the state cannot be written.
    bool Record(cConfigFile& state);
    // The state before the current one read into `state` (which is cleared first), the position one lower; false,
    // changing nothing, with the position at 1 or below or when the entry cannot be read.
    bool StepBack(cConfigFile& state);
    // The state after the current one, the position one higher; false at the end of the history.
    bool StepForward(cConfigFile& state);
    // Every entry deleted, the position 0.
    void Clear();

private:
    bool ReadEntry(int32_t index, cConfigFile& state);
    void DropAfterPosition();

    cPointerArray mEntries; // cFileCache*, owned
    int32_t mPosition = 0;
};
