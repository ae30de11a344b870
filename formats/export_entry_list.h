#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

// The entry lists that the project saver of the compositing tool writes: each entry names a set of frames, with two
// texts and a value.
struct cExportEntry {
    std::vector<int32_t> mFrames;
    cWString mText;
    int32_t mValue = 0;
    cWString mSecondText;
};

struct cExportEntryList {
    std::vector<cExportEntry> mEntries;
};

// Makes the destination a deep copy of the source: as many entries as the source has, each owning its own frames.
void CopyExportEntryList(cExportEntryList& destination, const cExportEntryList& source);
// Empties the list, with room for 16 entries.
void InitExportEntryList(cExportEntryList& list);
