#pragma once
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cBin;
class cBinable;
class cConfigFile;
class cFilterStack;

namespace nFilterStack {
class cFilter;
}

// The three process-wide registries that turn stored class identifiers into live objects: filters (how a stored
// stack or preset, which names each filter only by its "ClassAUID", becomes filters again), the preset bin of each
// filter class (made on first use, then kept) and the bin-item classes. Entries are appended in registration order
// and kept until the program ends; a lookup finds the first entry with an equal identifier.

// A new filter of the class on the stack, or null when memory runs out. The identifier and the file are handed on
// from CreateFilter; the filter classes use neither.
using tFilterCreator = nFilterStack::cFilter* (*)(const cGUID& instanceAUID, cFilterStack* stack, cConfigFile* file);
// A new preset bin for the bin identifier and registered name.
using tBinCreator = cBin* (*)(const cGUID& binAUID, const cWString& name);
// A new bin item of the class, or null.
using tBinableCreator = cBinable* (*)(const cGUID& classAUID, const cGUID& contentAUID, const cGUID& instanceAUID,
                                      const cWString& name, cBin* bin);

// Each appends an entry (copies of the identifier and the name) and returns the token unchanged. No duplicate check.
int32_t RegisterFilterClass(int32_t token, const cGUID& classAUID, const cWString& name, tFilterCreator creator);
int32_t RegisterBinClass(int32_t token, const cGUID& binAUID, const cWString& name, tBinCreator creator);
int32_t RegisterBinableClass(int32_t token, const cGUID& classAUID, const cWString& name, tBinableCreator creator);

// A new filter of the registered class on the stack (with its own fresh instance identifier), or null when the class
// is not registered.
nFilterStack::cFilter* CreateFilter(const cGUID& classAUID, const cGUID& instanceAUID, cFilterStack* stack,
                                    cConfigFile* file);
// The bin of the identifier, made by its creator on the first call and kept; null when not registered.
cBin* FindBin(const cGUID& binAUID);
// The creator of a registered bin-item class, or null.
tBinableCreator FindBinableCreator(const cGUID& classAUID);

// The registered name of a filter class; empty when not registered.
cWString RegisteredFilterName(const cGUID& classAUID);
int32_t RegisteredFilterCount();

// Registers every filter class built into the program, in the order of the program's table, each in the filter
// registry and in the bin registry under one name. The registries are filled by this explicit call (from the
// program's start and from tests), never by static initialisers that a linker may drop from an archive. Only the
// first call registers; later calls do nothing.
void RegisterBuiltinFilters();
