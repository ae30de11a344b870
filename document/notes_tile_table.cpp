/*
 * Maps tile keys to disk map entries and keeps their reference counts in balance: entries come in
 * through Set or CopyFrom, and each path that drops an entry from the map releases it first.
 */
#include "document/notes_tile_table.h"

#include "foundation/disk_block_store.h"

cNotesTileTable::~cNotesTileTable() {
    Clear();
}

void cNotesTileTable::Set(int32_t key, cDiskMapEntry* entry) {
    auto found = mTiles.find(key);
    if (found != mTiles.end()) {
        cDiskMap::ReleaseEntry(found->second);
        if (entry == nullptr) {
            mTiles.erase(found);
        } else {
            found->second = entry;
        }
        return;
    }
    if (entry != nullptr) {
        mTiles.emplace(key, entry);
    }
}

cDiskMapEntry* cNotesTileTable::Get(int32_t key) const {
    auto found = mTiles.find(key);
    return found != mTiles.end() ? found->second : nullptr;
}

void cNotesTileTable::Clear() {
    for (auto& [key, entry] : mTiles) {
        cDiskMap::ReleaseEntry(entry);
    }
    mTiles.clear();
}

void cNotesTileTable::CopyFrom(const cNotesTileTable& source) {
    // Clear would otherwise empty the source before the loop below could read its tiles.
    if (&source == this) {
        return;
    }
    Clear();
    for (const auto& [key, entry] : source.mTiles) {
        cDiskMap::AddRef(entry);
        mTiles.emplace(key, entry);
    }
}
