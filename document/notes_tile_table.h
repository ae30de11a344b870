#pragma once
#include <cstdint>
#include <map>

class cDiskMapEntry;

// The timeline notes drawing of a clip: tiles of 512 x 200 pixels, the tile with key k covering the drawing's columns
// k x 512 to k x 512 + 511. Each tile is kept as one run-length coded stream in the disk block store; an empty tile
// has no entry. The table holds one reference on each entry and gives it back when the tile is replaced or the
// table goes.
class cNotesTileTable {
public:
    static constexpr int32_t kTileWidth = 512;
    static constexpr int32_t kTileHeight = 200;
    static constexpr int32_t kPixelsPerFrame = 40;

    cNotesTileTable() = default;
    ~cNotesTileTable();
    cNotesTileTable(const cNotesTileTable&) = delete;
    cNotesTileTable& operator=(const cNotesTileTable&) = delete;

    // Takes over the caller's reference to the entry and puts it under the key, giving back the reference of the tile
    // the key held before. A null entry only removes the key.
    void Set(int32_t key, cDiskMapEntry* entry);
    // The entry under the key (no reference taken), or null.
    cDiskMapEntry* Get(int32_t key) const;
    int32_t Count() const { return int32_t(mTiles.size()); }
    void Clear();
    // Makes this table share the tiles of the source (a reference on each); the tiles it held are given back.
    void CopyFrom(const cNotesTileTable& source);
    // Keys in ascending order with their entries.
    const std::map<int32_t, cDiskMapEntry*>& Tiles() const { return mTiles; }

private:
    std::map<int32_t, cDiskMapEntry*> mTiles;
};
