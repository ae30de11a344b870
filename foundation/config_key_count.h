#pragma once

#include <cstdint>

#include "foundation/config_file.h"

// The keys one section of the file holds (0 when it is absent): the most entries a count stored beside them can
// name, since every entry a writer stores takes at least one key. The walk only reads, so a file held for reading
// is counted as it stands.
inline int32_t CountSectionKeys(const cConfigFileInterface& file, const cWString& section) {
    if (section.IsEmpty())
        return 0; // an empty name would walk every section
    int32_t count = 0;
    const_cast<cConfigFileInterface&>(file).EnumerateKeys(
        section,
        [](const cWString&, const cWString&, const cWString&, void* counted) {
            ++*static_cast<int32_t*>(counted);
            return 0;
        },
        &count);
    return count;
}
