#pragma once
// What the tests of the add-filter catalogue share.
#include <cstdint>

#include "effects/filters/filter_registry.h"
#include "effects/stack_panel/filter_catalogue.h"

namespace nCatalogueTest {

// The menu id of the first catalogue filter whose class is not built into the program, 0 when every one is.
inline int32_t UnbuiltFilterId() {
    for (int32_t id = 1; id <= 90; ++id) {
        const nFilterStack::cCatalogueEntry* entry = nFilterStack::FindCatalogueEntry(id);
        if (entry != nullptr && RegisteredFilterName(entry->classAUID).IsEmpty())
            return id;
    }
    return 0;
}

} // namespace nCatalogueTest
