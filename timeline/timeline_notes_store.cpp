/*
 * Edits a clip's notes as coded tiles: an edit decodes each tile it covers, changes the pixels and
 * codes them into a new entry for the clip's store. EditTiles is that loop for fills, blends and
 * pastes; moves and time shifts empty the store first and paste the tiles back in new places. An
 * edit that records its undo with a tile list holds references on the replaced entries, so undo
 * swaps entries and redraws nothing, while a move records only its distance. mWorkTile and
 * mCodeBuffer are shared by the edits, so a change running inside EditTiles must not start another
 * edit.
 */
#include "timeline/timeline_notes_store.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "document/layers/run_length_row.h"
#include "foundation/disk_block_store.h"
#include "foundation/user_interaction.h"
#include "image/pixel_matrix.h"
#include "image/rle_block.h"
#include "timeline/timeline_notes.h"

namespace {

constexpr int32_t kStoreTileWidth = cNotesTileTable::kTileWidth;
constexpr int32_t kStoreTileHeight = cNotesTileTable::kTileHeight;
constexpr uint32_t kTextNotesUndoName = 10085081;
constexpr uint32_t kTextNotesScrollUndoName = 10085082;

// A tile-relative column of a note column, kept inside what a 32-bit rectangle routine can take.
int32_t NoteTileColumn(int64_t x, int64_t key) {
    // Both limits lie outside the tile's columns 0 to 511, so a fill that runs past the tile still
    // covers it up to the edge. For a fill of columns -10 to 5, tile -1 gets 502 to 513 and tile 0
    // gets -1 to 5.
    return int32_t(std::clamp<int64_t>(x - key * kStoreTileWidth, -1, kStoreTileWidth + 1));
}

// The store the undo records of a clip may still act on: the clip must be the bound one or one of the current
// document's, since the history outlives clips that were deleted.
cNotesTileTable* NoteLiveStore(const cTimelineNotes& notes, cMultiProject* clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    // The pointer may belong to a clip that is gone, so it is only compared, and mNotesTiles is
    // taken from it only after a match.
    if (clip == notes.GetClip()) {
        return &clip->mNotesTiles;
    }
    cMultiProject* current = GetCurrentProject();
    if (current == nullptr) {
        return nullptr;
    }
    if (current == clip) {
        return &clip->mNotesTiles;
    }
    if (const cStoryboard* document = current->GetStoryboard()) {
        for (int32_t i = 0; i < document->CountClips(); ++i) {
            if (document->GetClip(i) == clip) {
                return &clip->mNotesTiles;
            }
        }
    }
    return nullptr;
}

} // namespace

int32_t NotesTileKey(int64_t x) {
    // Integer division truncates towards zero, so negative columns are rounded down by hand: -513
    // gives -((513 + 511) / 512) = -2, where plain division would give -1 and name the wrong tile.
    const int64_t key = x >= 0 ? x / kStoreTileWidth : -((-x + kStoreTileWidth - 1) / kStoreTileWidth);
    return int32_t(std::clamp<int64_t>(key, INT32_MIN, INT32_MAX));
}

bool DecodeNotesTile(const cDiskMapEntry* entry, cRGBABlock& tile, std::vector<uint8_t>& buffer) {
    const int32_t size = cDiskMapEntry::Size(entry);
    if (size > 0 && size <= kNotesCodedTileBytes && tile.HasPixels()) {
        buffer.resize(size_t(kNotesCodedTileBytes));
        if (cDiskMapEntry::Read(entry, buffer.data(), size) &&
            RunLengthDecodeRow(tile.Pixels(), buffer.data(), buffer.data() + size, kNotesTilePixels) != nullptr) {
            return true;
        }
    }
    // Failures of the size check, the read and the decoding all end here, so a caller that ignores
    // the result works on transparent pixels and not on those of the tile decoded before.
    tile.Clear();
    return false;
}

cDiskMapEntry* EncodeNotesTile(const cRGBABlock& tile, std::vector<uint8_t>& buffer) {
    if (!tile.HasPixels()) {
        return nullptr;
    }
    // The buffer must hold the encoder's worst case before the call, since RunLengthEncodeRow is
    // given no limit to stop at.
    buffer.resize(std::max(size_t(kNotesCodedTileBytes), RLEBlock32MaxBytes(kNotesTilePixels)));
    const int32_t size = RunLengthEncodeRow(tile.Pixels(), buffer.data(), kNotesTilePixels);
    return cDiskMap::CreateEntry(buffer.data(), size);
}

void ReleaseNotesTiles(tNotesTileList& list) {
    for (const cNotesTile& tile : list) {
        cDiskMap::ReleaseEntry(tile.entry);
    }
    list.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Undo records.

cUndoNotes::cUndoNotes(cTimelineNotes* notes, tNotesTileList&& tiles)
    : cUndoInterface(nBase::nUserInteraction::LocalizedText(kTextNotesUndoName)), mNotes(notes),
      mClip(notes->GetClip()), mTiles(std::move(tiles)) {}

cUndoNotes::~cUndoNotes() {
    ReleaseNotesTiles(mTiles);
}

int64_t cUndoNotes::MemorySize() {
    int64_t size = 32;
    for (const cNotesTile& tile : mTiles) {
        // Two tiles coded in 100 and 300 bytes count as 32 + 116 + 316 = 464.
        size += 16 + cDiskMapEntry::Size(tile.entry);
    }
    return size;
}

int32_t cUndoNotes::Undo() {
    // With the clip gone the record changes nothing but still reports 1. Otherwise the swap leaves
    // the state just replaced in mTiles, which is why Redo can be the same call.
    if (NoteLiveStore(*mNotes, mClip) != nullptr) {
        mNotes->SwapTiles(mTiles, mClip);
    }
    return 1;
}

int32_t cUndoNotes::Redo() {
    return Undo();
}

cUndoNotesScrolling::cUndoNotesScrolling(cTimelineNotes* notes, int32_t dx)
    : cUndoInterface(nBase::nUserInteraction::LocalizedText(kTextNotesScrollUndoName)), mNotes(notes),
      mClip(notes->GetClip()), mShift(dx) {}

int32_t cUndoNotesScrolling::Undo() {
    if (cNotesTileTable* store = NoteLiveStore(*mNotes, mClip)) {
        // The shift is widened before it is negated, so the lowest 32-bit value does not overflow.
        // Moving back restores the pixels but not the exact set of keys, because MoveTiles drops
        // tiles that are wholly transparent.
        mNotes->MoveTiles(*store, -int64_t(mShift));
        mNotes->NotesChanged(mClip);
    }
    return 1;
}

int32_t cUndoNotesScrolling::Redo() {
    if (cNotesTileTable* store = NoteLiveStore(*mNotes, mClip)) {
        mNotes->MoveTiles(*store, mShift);
        mNotes->NotesChanged(mClip);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Edits of the bound clip's tiles.

void cTimelineNotes::NotesChanged(cMultiProject* clip) {
    // The clip is passed in because an undo may change one that is not bound; its canvas is
    // redrawn only while the notes are shown there.
    mFullRedraw = 1;
    if (mDisplayProject && clip != nullptr) {
        clip->SetRedrawPending();
    }
}

cNotesTileTable* cTimelineNotes::Store() const {
    return mClip != nullptr ? &mClip->mNotesTiles : nullptr;
}

template <typename tChange>
void cTimelineNotes::EditTiles(cNotesTileTable& store, int64_t x0, int64_t x1, tNotesTileList* capture,
                               tChange&& change) {
    const int64_t first = NotesTileKey(x0);
    const int64_t last = NotesTileKey(x1);
    // The counter is 64 bits wide because NotesTileKey can return INT32_MAX, where a 32-bit
    // counter would overflow before the loop could end.
    for (int64_t k = first; k <= last; ++k) {
        const int32_t key = int32_t(k);
        cDiskMapEntry* old = store.Get(key);
        if (old != nullptr) {
            DecodeNotesTile(old, mWorkTile, mCodeBuffer);
        } else {
            mWorkTile.Clear();
        }
        if (capture != nullptr) {
            // The list needs its own reference before Set gives back the store's. A null entry is
            // listed too, and tells undo to take the new tile away.
            cDiskMap::AddRef(old);
            capture->push_back({key, old});
        }
        change(mWorkTile, k);
        // Set gives back the old entry's reference; a tile the disk block store does not take reads as empty.
        store.Set(key, EncodeNotesTile(mWorkTile, mCodeBuffer));
    }
}

void cTimelineNotes::PushTilesUndo(tNotesTileList&& tiles) {
    auto* record = new cUndoNotes(this, std::move(tiles));
    // A record that was pushed belongs to the history; one that was not is deleted here, and its
    // destructor releases the tile references.
    if (!record->WasPushed()) {
        delete record;
    }
}

void cTimelineNotes::BlendInto(cNotesTileTable& store, const cRGBABlock& image, int64_t x, int32_t y,
                               tNotesTileList* capture) {
    EditTiles(store, x, x + image.Width(), capture, [&](cRGBABlock& tile, int64_t key) {
        const int64_t dx = x - key * kStoreTileWidth;
        // The end passed to EditTiles is one past the last column, so a visited tile may hold none
        // of the image: 512 columns at x 0 also visit key 1, where dx is -512 and nothing is
        // drawn. The test also keeps dx within 32 bits for the cast.
        if (dx > -image.Width() && dx < kStoreTileWidth) {
            image.BlendOnto(0, 0, &tile, int32_t(dx), y, image.Width(), image.Height(), 256);
        }
    });
}

// Copies where BlendInto blends, so transparent pixels of the image replace what was there. It
// captures nothing; MoveTiles and ShiftTime rely on records of their own.
void cTimelineNotes::PasteInto(cNotesTileTable& store, const cRGBABlock& image, int64_t x, int32_t y) {
    EditTiles(store, x, x + image.Width(), nullptr, [&](cRGBABlock& tile, int64_t key) {
        const int64_t dx = x - key * kStoreTileWidth;
        if (dx > -image.Width() && dx < kStoreTileWidth) {
            image.CopyRectTo(0, 0, &tile, int32_t(dx), y, image.Width(), image.Height());
        }
    });
}

// Neither records undo nor asks for a redraw, so both are left to the caller; BlitImage is the
// variant that does them.
void cTimelineNotes::BlendImage(const cRGBABlock& image, int32_t x, int32_t y) {
    if (mLock || mClip == nullptr || !image.HasPixels()) {
        return;
    }
    BlendInto(*Store(), image, x, y, nullptr);
}

void cTimelineNotes::PasteImage(const cRGBABlock& image, int32_t x, int32_t y) {
    if (mLock || mClip == nullptr || !image.HasPixels()) {
        return;
    }
    PasteInto(*Store(), image, x, y);
}

void cTimelineNotes::BlitImage(const cRGBABlock& image, int32_t x, int32_t y) {
    // An image wholly above or below the strip would only push a record without effect: 200 rows
    // at y -200 end at 0, which is below 1. The sum is 64 bits wide so that a large y cannot
    // overflow. x needs no such test, as tiles exist on both sides of column 0.
    if (mLock || mClip == nullptr || !image.HasPixels() || int64_t(y) + image.Height() < 1 ||
        y > kStoreTileHeight - 1) {
        return;
    }
    tNotesTileList tiles;
    BlendInto(*Store(), image, x, y, &tiles);
    PushTilesUndo(std::move(tiles));
    NotesChanged(mClip);
}

void cTimelineNotes::FillInto(cNotesTileTable& store, int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel color,
                              tNotesTileList* capture) {
    EditTiles(store, x0, x1, capture, [&](cRGBABlock& tile, int64_t key) {
        tile.FillRect(NoteTileColumn(x0, key), y0, NoteTileColumn(x1, key), y1, &color);
    });
}

// Like BlendImage this leaves undo and redraw to the caller, and it passes the rows on unclamped.
void cTimelineNotes::FillTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel color) {
    if (mLock || mClip == nullptr) {
        return;
    }
    FillInto(*Store(), std::min(x0, x1), y0, std::max(x0, x1), y1, color, nullptr);
}

void cTimelineNotes::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel color) {
    if (mLock || mClip == nullptr || y1 < 0 || y0 > kStoreTileHeight - 1) {
        return;
    }
    // Both ends are inclusive, so rows -50 to 300 become 0 to 199. Only the x ends are put in
    // order; y0 is taken as the upper row.
    y0 = std::max(y0, 0);
    y1 = std::min(y1, kStoreTileHeight - 1);
    tNotesTileList tiles;
    FillInto(*Store(), std::min(x0, x1), y0, std::max(x0, x1), y1, color, &tiles);
    PushTilesUndo(std::move(tiles));
    NotesChanged(mClip);
}

void cTimelineNotes::ClearAll() {
    if (mLock || mClip == nullptr) {
        return;
    }
    cNotesTileTable& store = *Store();
    tNotesTileList tiles;
    for (const auto& [key, entry] : store.Tiles()) {
        // This second reference keeps the entry alive for the record once Clear has dropped the
        // store's. An empty store still pushes a record, with an empty list.
        cDiskMap::AddRef(entry);
        tiles.push_back({key, entry});
    }
    store.Clear();
    PushTilesUndo(std::move(tiles));
    NotesChanged(mClip);
}

void cTimelineNotes::ApplyColorMatrix(const double* matrix) {
    if (mLock || mClip == nullptr) {
        return;
    }
    float numbers[20];
    for (int32_t i = 0; i < 20; ++i) {
        numbers[i] = float(matrix[i]);
    }
    cNotesTileTable& store = *Store();
    tNotesTileList tiles;
    // The tiles are listed first because Set changes the table, which must not happen while it is
    // being iterated.
    for (const auto& [key, entry] : store.Tiles()) {
        tiles.push_back({key, entry});
    }
    for (cNotesTile& tile : tiles) {
        // Taken before Set replaces the entry, since the list still borrows the store's reference
        // up to here. An entry that cannot be decoded becomes a transparent tile, while the record
        // keeps the old one.
        cDiskMap::AddRef(tile.entry);
        DecodeNotesTile(tile.entry, mWorkTile, mCodeBuffer);
        ApplyPixelMatrix(mWorkTile, mWorkTile, numbers, 1);
        store.Set(tile.key, EncodeNotesTile(mWorkTile, mCodeBuffer));
    }
    PushTilesUndo(std::move(tiles));
    NotesChanged(mClip);
}

void cTimelineNotes::InkAll(int32_t color) {
    // An index out of range takes the nearest colour: 7 inks in black, -1 in blue.
    ApplyColorMatrix(kNotesInkMatrices[std::clamp(color, 0, 2)]);
}

void cTimelineNotes::RemoveColor(int32_t color) {
    ApplyColorMatrix(kNotesRemoveMatrices[std::clamp(color, 0, 2)]);
}

void cTimelineNotes::MoveTiles(cNotesTileTable& store, int64_t dx) {
    tNotesTileList tiles;
    for (const auto& [key, entry] : store.Tiles()) {
        cDiskMap::AddRef(entry);
        tiles.push_back({key, entry});
    }
    // Emptied before pasting, so that no old pixels remain where the moved tiles do not land.
    store.Clear();
    // A tile of its own is needed because PasteInto decodes its targets into mWorkTile. A tile
    // rarely lands on one key: tile 2 moved by 80 starts at column 1104 and spreads over tiles 2
    // and 3.
    cRGBABlock tile(kStoreTileWidth, kStoreTileHeight);
    for (cNotesTile& listed : tiles) {
        const bool decoded = DecodeNotesTile(listed.entry, tile, mCodeBuffer);
        cDiskMap::ReleaseEntry(listed.entry);
        listed.entry = nullptr;
        if (decoded && !tile.IsEmpty()) {
            PasteInto(store, tile, int64_t(listed.key) * kStoreTileWidth + dx, 0);
        }
    }
}

void cTimelineNotes::MoveAll(int32_t dx) {
    if (mLock || mClip == nullptr) {
        return;
    }
    MoveTiles(*Store(), dx);
    NotesChanged(mClip);
    // The distance is enough for undo, so no tiles are kept; the record takes the clip bound at
    // this moment.
    auto* record = new cUndoNotesScrolling(this, dx);
    if (!record->WasPushed()) {
        delete record;
    }
}

void cTimelineNotes::ShiftTime(int32_t at, int32_t amount) {
    if (mLock || mClip == nullptr) {
        return;
    }
    cNotesTileTable& store = *Store();
    tNotesTileList tiles;
    for (const auto& [key, entry] : store.Tiles()) {
        cDiskMap::AddRef(entry);
        tiles.push_back({key, entry});
    }
    store.Clear();
    cRGBABlock tile(kStoreTileWidth, kStoreTileHeight);
    // The column where the notes from `at` onwards land: 1300 when 300 columns are inserted at
    // 1000, 700 when 300 are deleted there.
    const int64_t gap = int64_t(at) + amount;
    for (const cNotesTile& listed : tiles) {
        // A skipped tile is not pasted but stays in the list with its reference, so undo still
        // brings it back.
        if (!DecodeNotesTile(listed.entry, tile, mCodeBuffer) || tile.IsEmpty()) {
            continue;
        }
        const int64_t d = int64_t(listed.key) * kStoreTileWidth;
        const int64_t e = d + kStoreTileWidth - 1;
        // Pastes the tile's columns from..to (note columns) with their first at `to`.
        auto paste = [&](int64_t from, int64_t last, int64_t place) {
            if (last < from) {
                return;
            }
            cRGBABlock part(int32_t(last - from + 1), kStoreTileHeight);
            tile.CopyRectTo(int32_t(from - d), 0, &part, 0, 0, part.Width(), kStoreTileHeight);
            PasteInto(store, part, place, 0);
        };
        if (amount > 0) {
            if (d >= at) {
                paste(d, e, d + amount);
            } else if (e < at) {
                paste(d, e, d);
            } else {
                // The insertion point splits this tile. With at 1000 and amount 300, tile 1 keeps
                // 512 to 999 in place and its columns 1000 to 1023 go to 1300.
                paste(d, at - 1, d);
                paste(at, e, gap);
            }
        } else if (e <= gap) {
            paste(d, e, d);
        } else if (d >= at) {
            paste(d, e, d + amount);
        } else {
            // The tile reaches into the deleted span. With at 1000 and amount -300, tile 1 keeps
            // 512 to 699, loses 700 to 999, and its columns 1000 to 1023 go to 700. A tile wholly
            // inside the span pastes nothing.
            if (d < gap) {
                paste(d, gap - 1, d);
            }
            if (e >= at) {
                paste(at, e, gap);
            }
        }
    }
    // Keys that had no tile before get one by the shift: the record names them too, so that its undo takes them away.
    const size_t before = tiles.size();
    for (const auto& [key, entry] : store.Tiles()) {
        // Only the first `before` items are searched, as those added here have keys unique in the
        // store. The iterators are fetched anew on each pass because push_back may move the list.
        const auto had = std::find_if(tiles.begin(), tiles.begin() + ptrdiff_t(before),
                                      [k = key](const cNotesTile& tile) { return tile.key == k; });
        if (had == tiles.begin() + ptrdiff_t(before)) {
            tiles.push_back({key, nullptr});
        }
    }
    PushTilesUndo(std::move(tiles));
    NotesChanged(mClip);
}

void cTimelineNotes::SwapTiles(tNotesTileList& tiles, cMultiProject* clip) {
    if (clip == nullptr) {
        return;
    }
    cNotesTileTable& store = clip->mNotesTiles;
    tNotesTileList swapped;
    swapped.reserve(tiles.size());
    // Each key must be listed once: with a key listed twice, the next swap would not restore the
    // earlier state. The lock is not tested here, so undo also works on locked notes.
    for (const cNotesTile& tile : tiles) {
        cDiskMapEntry* current = store.Get(tile.key);
        // The store's reference moves to the new list; the listed one moves into the store.
        cDiskMap::AddRef(current);
        swapped.push_back({tile.key, current});
        store.Set(tile.key, tile.entry);
    }
    // The old items are dropped without a release, because their references now belong to the
    // store.
    tiles = std::move(swapped);
    NotesChanged(clip);
}
