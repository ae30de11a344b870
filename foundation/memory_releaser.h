#pragma once
#include <cstdint>

#include "foundation/value_array.h"

// A function that frees whatever its cache can give back. It guards its cache with the cache's own lock: it runs on
// whichever thread's allocation failed.
using tMemoryReleaser = void (*)();

// Registers a cache's releaser once (a second registration of the same function does nothing); entries are never
// removed. Registration happens while caches are made on the user-interface thread and takes no lock.
void AddMemoryReleaser(tMemoryReleaser releaser);
// Calls every registered releaser once, in registration order, on the calling thread. A large allocation that
// failed calls it once and tries again; an ordinary failing allocation does not.
void ReleaseMemory();

// The list behind the two functions above: {count, capacity 16, functions}; when full it grows to count + 17 slots.
class cMemoryReleaserList {
public:
    void Add(tMemoryReleaser releaser);
    void ReleaseAll() const;

    int32_t Count() const { return mReleasers.Count(); }
    int32_t Capacity() const { return mReleasers.Capacity(); }
    tMemoryReleaser Get(int32_t index) const { return mReleasers[index]; }

private:
    cValueArray<tMemoryReleaser> mReleasers;
};

// The process-wide list (made at start-up, freed at exit).
cMemoryReleaserList& GetMemoryReleasers();
