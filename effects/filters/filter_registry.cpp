/*
 * Keeps three append-only lists that map class and bin identifiers to names and creator functions,
 * and builds filters and bins from them. The Register functions add entries; the lookups scan from
 * the front, so of two entries with one identifier the earlier wins and the later is not reached.
 * All three lists live in one function-local object, and no entry is taken out before that object
 * is destroyed.
 */
#include "effects/filters/filter_registry.h"

#include <mutex>
#include <new>

#include "effects/bins/bin.h"
#include "effects/filters/filter.h"
#include "foundation/pointer_array.h"

namespace {

struct cFilterEntry {
    cGUID classAUID;
    cWString name;
    tFilterCreator creator;
};

struct cBinEntry {
    cGUID binAUID;
    cWString name;
    tBinCreator creator;
    // Null until FindBin first asks for it; owned by the entry and deleted with it in
    // ~cRegistries.
    cBin* bin;
};

struct cBinableEntry {
    cGUID classAUID;
    cWString name;
    tBinableCreator creator;
};

// The three registries, freed with their entries (and the bins made) when the program ends.
struct cRegistries {
    cPointerArray filters;
    cPointerArray bins;
    cPointerArray binables;

    // The arrays hold untyped pointers, so each list must be cast back to the very entry type its
    // Register function appended; another type would run the wrong destructor. Deleting a null
    // bin, one that was not asked for, does nothing.
    ~cRegistries() {
        for (int32_t i = 0; i < filters.Count(); ++i) {
            delete static_cast<cFilterEntry*>(filters[i]);
        }
        for (int32_t i = 0; i < bins.Count(); ++i) {
            auto* entry = static_cast<cBinEntry*>(bins[i]);
            delete entry->bin;
            delete entry;
        }
        for (int32_t i = 0; i < binables.Count(); ++i) {
            delete static_cast<cBinableEntry*>(binables[i]);
        }
    }
};

cRegistries& Registries() {
    // Built on the first call, so a registration made while other statics initialise still finds
    // live lists.
    static cRegistries registries;
    return registries;
}

cFilterEntry* FindFilterEntry(const cGUID& classAUID) {
    const cPointerArray& filters = Registries().filters;
    for (int32_t i = 0; i < filters.Count(); ++i) {
        auto* entry = static_cast<cFilterEntry*>(filters[i]);
        if (entry->classAUID == classAUID) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

int32_t RegisterFilterClass(int32_t token, const cGUID& classAUID, const cWString& name, tFilterCreator creator) {
    Registries().filters.Append(new cFilterEntry{classAUID, name, creator});
    return token;
}

int32_t RegisterBinClass(int32_t token, const cGUID& binAUID, const cWString& name, tBinCreator creator) {
    Registries().bins.Append(new cBinEntry{binAUID, name, creator, nullptr});
    return token;
}

int32_t RegisterBinableClass(int32_t token, const cGUID& classAUID, const cWString& name, tBinableCreator creator) {
    Registries().binables.Append(new cBinableEntry{classAUID, name, creator});
    return token;
}

nFilterStack::cFilter* CreateFilter(const cGUID& classAUID, const cGUID& instanceAUID, cFilterStack* stack,
                                    cConfigFile* file) {
    // An entry may exist with a null creator; that counts as unknown here, though
    // RegisteredFilterName still gives its name.
    const cFilterEntry* entry = FindFilterEntry(classAUID);
    if (entry == nullptr || entry->creator == nullptr) {
        return nullptr;
    }
    // The created filter keeps the fresh instance identifier its constructor drew.
    return entry->creator(instanceAUID, stack, file);
}

cBin* FindBin(const cGUID& binAUID) {
    const cPointerArray& bins = Registries().bins;
    for (int32_t i = 0; i < bins.Count(); ++i) {
        auto* entry = static_cast<cBinEntry*>(bins[i]);
        if (entry->binAUID == binAUID) {
            // A creator that returns null leaves the field null, so the next call asks it again;
            // once made, the same bin is returned every time.
            if (entry->bin == nullptr && entry->creator != nullptr) {
                entry->bin = entry->creator(entry->binAUID, entry->name);
            }
            return entry->bin;
        }
    }
    return nullptr;
}

tBinableCreator FindBinableCreator(const cGUID& classAUID) {
    const cPointerArray& binables = Registries().binables;
    for (int32_t i = 0; i < binables.Count(); ++i) {
        auto* entry = static_cast<cBinableEntry*>(binables[i]);
        if (entry->classAUID == classAUID) {
            return entry->creator;
        }
    }
    return nullptr;
}

cWString RegisteredFilterName(const cGUID& classAUID) {
    const cFilterEntry* entry = FindFilterEntry(classAUID);
    return entry != nullptr ? entry->name : cWString();
}

int32_t RegisteredFilterCount() {
    // Counts entries, not distinct classes: a class registered twice adds two.
    return Registries().filters.Count();
}
