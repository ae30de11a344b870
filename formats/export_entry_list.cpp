/*
 * Copies and resets export entry lists in place, reusing the storage the target already has.
 */
#include "formats/export_entry_list.h"

void CopyExportEntryList(cExportEntryList& destination, const cExportEntryList& source) {
    // Assigning a vector from a range of its own elements is not allowed, so a self-copy has to
    // stop here.
    if (&destination == &source) {
        return;
    }
    destination.mEntries.resize(source.mEntries.size());
    for (size_t i = 0; i < source.mEntries.size(); ++i) {
        cExportEntry& to = destination.mEntries[i];
        const cExportEntry& from = source.mEntries[i];
        to.mFrames.assign(from.mFrames.begin(), from.mFrames.end()); // keeps storage that is large enough
        to.mText = from.mText;
        to.mValue = from.mValue;
        to.mSecondText = from.mSecondText;
    }
}

void InitExportEntryList(cExportEntryList& list) {
    list.mEntries.clear();
    list.mEntries.reserve(16);
}
