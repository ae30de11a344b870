#include "document/file/image_record_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/process_lock.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

using nImageStoreInternal::cScratchPin;

// Thumbnail sides a record may announce; the store makes 96-pixel thumbnails, older writers larger ones. A larger
// side drops the thumbnail rather than let a file size an allocation.
constexpr int32_t kMaxThumbnailSide = 1024;

void PutInt(uint8_t* at, int32_t value) {
    const auto bits = uint32_t(value);
    at[0] = uint8_t(bits >> 24);
    at[1] = uint8_t(bits >> 16);
    at[2] = uint8_t(bits >> 8);
    at[3] = uint8_t(bits);
}

void AppendInt(std::vector<uint8_t>& out, int32_t value) {
    uint8_t bytes[4];
    PutInt(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

int32_t BigEndianInt32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]));
}

bool ReadExactly(cFileInterface& stream, void* buffer, int32_t count) {
    return count <= 0 || stream.Read(buffer, count) == count;
}

bool WriteExactly(cFileInterface& stream, const void* buffer, int32_t count) {
    return stream.Write(buffer, count) == count;
}

void WarnDamagedRecord() {
    nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextRecordTooShort));
}

// Walks one coded row of count pixels; the position after it, or null when a run passes the row's end or the data.
const uint8_t* SkipCodedRow(const uint8_t* at, const uint8_t* end, int32_t count) {
    while (count > 0) {
        if (at >= end) {
            return nullptr;
        }
        const int32_t header = int8_t(*at);
        if (header == -128) {
            ++at;
            continue;
        }
        const int32_t pixels = header >= 0 ? header + 1 : 1 - header;
        const int64_t bytes = header >= 0 ? 1 + 4 * int64_t(pixels) : 5;
        if (pixels > count || end - at < bytes) {
            return nullptr;
        }
        at += bytes;
        count -= pixels;
    }
    return at;
}

// Rewrites, in place, every pixel of the coded runs so that memory byte k takes stored byte map[k].
void ReorderCodedRuns(uint8_t* at, const uint8_t* end, const uint8_t* map) {
    ReorderRunLengthRowBytes(at, end - at, map[0], map[1], map[2], map[3], 0, 1, 2, 3);
}

// The coded rows of a transparent tile of width x height: what an empty slot shows.
void AppendTransparentTile(std::vector<uint8_t>& out, int32_t width, int32_t height) {
    for (int32_t row = 0; row < height; ++row) {
        out.push_back(width >= 2 ? uint8_t(int8_t(1 - width)) : 0);
        out.insert(out.end(), 4, 0);
    }
}

// The first slot below limit of the set that holds the tile node in a slot of the same size as slot i of a list of
// width x height; -1 when none does. A node shared between slots of other sizes (a placeholder in an edge slot) is
// written for each size on its own, since the writer cuts it to the slot.
int32_t FindSlot(const cImageTiles* set, const cImageTile* tile, int32_t limit, int32_t i, int32_t width,
                 int32_t height) {
    int32_t left, top, tileWidth, tileHeight;
    cImageTiles::TileRect(i, set->Columns(), width, height, left, top, tileWidth, tileHeight);
    for (int32_t k = 0; k < limit; ++k) {
        if (set->Tile(k) != tile) {
            continue;
        }
        int32_t kLeft, kTop, kWidth, kHeight;
        cImageTiles::TileRect(k, set->Columns(), width, height, kLeft, kTop, kWidth, kHeight);
        if (kWidth == tileWidth && kHeight == tileHeight) {
            return k;
        }
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Writing

int32_t cImageList::WriteImageRecord(int32_t position, cFileInterface& stream) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = GetEntry(position);
    if (entry == nullptr) {
        return 0;
    }
    if (entry->mPackedFrame != nullptr) {
        return WritePackSlotReference(entry->mPackedFrame, stream) ? 1 : -1;
    }
    uint8_t fixed[24] = {};
    if (entry->mLink) {
        PutInt(fixed, 12);
        PutInt(fixed + 4, kImageRecordLink);
        PutInt(fixed + 8, entry->mInstanceMode);
        PutInt(fixed + 12, entry->mInstanceCount);
        return WriteExactly(stream, fixed, 16) ? 1 : -1;
    }
    const cImageTiles* set = entry->mTiles;
    if (set == nullptr) {
        PutInt(fixed, 20);
        PutInt(fixed + 4, kImageRecordEmpty);
        return WriteExactly(stream, fixed, 24) ? 1 : -1;
    }
    if (set->RefCount() > 1) {
        int32_t at = 0;
        for (const cLayerImage* e = mFirst; e != nullptr && e != entry; e = e->mNext, ++at) {
            if (e->mTiles == set) {
                PutInt(fixed, 12);
                PutInt(fixed + 4, kImageRecordShared);
                PutInt(fixed + 8, at);
                PutInt(fixed + 12, 0);
                return WriteExactly(stream, fixed, 16) ? 1 : -1;
            }
        }
    }

    // A tile record. The entry just before (not resolved through links) offers its tiles as back references.
    const cImageTiles* before = entry->mPrevious != nullptr ? entry->mPrevious->mTiles : nullptr;
    const int32_t count = set->TileCount();
    // The record is made whole before it is written; it gets room for the stored tiles at once, so that it is not
    // grown and copied again tile by tile.
    std::vector<int32_t> lengths(static_cast<size_t>(count));
    size_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cImageTile* tile = set->Tile(i);
        lengths[size_t(i)] = tile != nullptr ? tile->DataLength() : 0;
        stored += size_t(std::max(lengths[size_t(i)], 0));
    }
    std::vector<uint8_t> record;
    record.reserve(size_t(16 + set->mThumbnailLength + count * 64) + stored);
    AppendInt(record, 0); // the length, filled in at the end
    AppendInt(record, mTileSize);
    if (set->mThumbnailData != nullptr && set->mThumbnailLength > 0) {
        AppendInt(record, 8 + set->mThumbnailLength);
        AppendInt(record, set->mThumbnailWidth);
        AppendInt(record, set->mThumbnailHeight);
        const size_t at = record.size();
        record.resize(at + size_t(set->mThumbnailLength));
        if (!cDiskMapEntry::Read(set->mThumbnailData, record.data() + at, set->mThumbnailLength)) {
            return -1;
        }
    } else {
        AppendInt(record, 0);
    }
    AppendInt(record, count);

    std::vector<cRGBAPixel> pixels;
    std::vector<uint8_t> recoded;
    const int32_t columns = Columns();
    for (int32_t i = 0; i < count; ++i) {
        const cImageTile* tile = set->Tile(i);
        const int32_t length = lengths[size_t(i)];
        if (length > 0 && cDiskMap::RefCount(tile->mData) > 1) {
            int32_t k = FindSlot(set, tile, i, i, mWidth, mHeight);
            int32_t back = 0;
            if (k < 0 && before != nullptr && before->TileCount() == count) {
                k = FindSlot(before, tile, count, i, mWidth, mHeight);
                back = 1;
            }
            if (k >= 0) {
                AppendInt(record, 0);
                AppendInt(record, back);
                AppendInt(record, k);
                continue;
            }
        }
        int32_t left, top, width, height;
        cImageTiles::TileRect(i, columns, mWidth, mHeight, left, top, width, height);
        const size_t lengthAt = record.size();
        AppendInt(record, 0);
        if (length <= 0) {
            AppendTransparentTile(record, width, height);
        } else {
            const size_t at = record.size();
            record.resize(at + size_t(length));
            uint8_t* bytes = record.data() + at;
            // A tile that cannot be read fails the record: writing anything in its place would lose the drawing.
            if (!cDiskMapEntry::Read(tile->mData, bytes, length)) {
                return -1;
            }
            if (!IsValidTileData(i, bytes, length)) {
                // Placeholders are full 64-pixel tiles; in an edge slot their runs pass the row ends. The slot is
                // written as it shows, cut to its size, so that reading it back finds sound rows.
                pixels.resize(size_t(width) * size_t(height));
                const uint8_t* from = bytes;
                for (int32_t row = 0; row < height && from != nullptr; ++row) {
                    from = RunLengthDecodeTileRow(pixels.data() + size_t(row) * size_t(width), from, bytes + length,
                                                  width);
                }
                if (from == nullptr) {
                    return -1;
                }
                recoded.clear();
                for (int32_t row = 0; row < height; ++row) {
                    EncodeRLEBlock32(pixels.data() + size_t(row) * size_t(width), width, recoded);
                }
                record.resize(at);
                record.insert(record.end(), recoded.begin(), recoded.end());
            }
        }
        PutInt(record.data() + lengthAt, int32_t(record.size() - lengthAt - 4));
    }
    if (record.size() % 2 != 0) {
        record.push_back(0);
    }
    if (record.size() > size_t(INT32_MAX)) {
        return -1;
    }
    PutInt(record.data(), int32_t(record.size() - 4));
    return WriteExactly(stream, record.data(), int32_t(record.size())) ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

bool cImageList::IsValidTileData(int32_t tileIndex, const uint8_t* data, int32_t length) const {
    if (data == nullptr || length <= 0 || length > kMaxTileDataBytes || tileIndex < 0 || tileIndex >= TileCount()) {
        return false;
    }
    int32_t left, top, width, height;
    cImageTiles::TileRect(tileIndex, Columns(), mWidth, mHeight, left, top, width, height);
    if (width <= 0 || height <= 0) {
        return false;
    }
    const uint8_t* at = data;
    for (int32_t row = 0; row < height && at != nullptr; ++row) {
        at = SkipCodedRow(at, data + length, width);
    }
    return at != nullptr;
}

int32_t cImageList::ReadImageRecord(int32_t position, cFileInterface& stream, int32_t length) {
    return ReadRecord(position, stream, length, nullptr);
}

int32_t cImageList::ReadImageRecordReordered(int32_t position, cFileInterface& stream, int32_t length, int32_t redByte,
                                             int32_t greenByte, int32_t blueByte, int32_t alphaByte) {
    const int32_t positions[4] = {blueByte, greenByte, redByte, alphaByte};
    uint8_t map[4];
    bool seen[4] = {};
    for (int32_t k = 0; k < 4; ++k) {
        if (positions[k] < 0 || positions[k] > 3 || seen[positions[k]]) {
            return -1;
        }
        seen[positions[k]] = true;
        map[k] = uint8_t(positions[k]);
    }
    return ReadRecord(position, stream, length, map);
}

int32_t cImageList::ReadRecord(int32_t position, cFileInterface& stream, int32_t length, const uint8_t* reorder) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    // Back references count from the new entry's real place.
    position = position < 0 ? 0 : position > mCount ? mCount : position;
    uint8_t head[16];
    if (length < 4 || !ReadExactly(stream, head, 4)) {
        WarnDamagedRecord();
        return -1;
    }
    const int32_t type = BigEndianInt32(head);
    const int64_t payload = int64_t(length) - 4;
    switch (type) {
    case kImageRecordLink: {
        if (payload < 8 || !ReadExactly(stream, head, 8)) {
            WarnDamagedRecord();
            return -1;
        }
        cLayerImage* entry = NewEntryAfter(position - 1);
        if (entry == nullptr) {
            return 0;
        }
        entry->mContentAUID = EmptyImageAUID();
        entry->mLink = 1;
        ForgetExposureStarts();
        entry->mInstanceMode = BigEndianInt32(head);
        entry->mInstanceCount = BigEndianInt32(head + 4);
        return 1;
    }
    case kImageRecordEmpty: {
        if (payload < 16 || !ReadExactly(stream, head, 16)) {
            WarnDamagedRecord();
            return -1;
        }
        const uint32_t id = InsertImage(nullptr, position - 1);
        return id == 0 ? -1 : id > uint32_t(INT32_MAX) ? 1 : int32_t(id);
    }
    case kImageRecordShared: {
        if (payload < 8 || !ReadExactly(stream, head, 8)) {
            WarnDamagedRecord();
            return -1;
        }
        const int32_t a = BigEndianInt32(head);
        const int32_t b = BigEndianInt32(head + 4);
        uint32_t id = 0;
        if (b >= 0) {
            id = CopyImageTo(a, this, position);
        } else {
            cLayerImage* entry = NewEntryAfter(position - 1);
            if (entry == nullptr) {
                return 0;
            }
            const int64_t slot = -int64_t(a);
            const int64_t source = -int64_t(b);
            if (slot >= 0 && slot <= INT32_MAX && source <= INT32_MAX) {
                entry->mPackedFrame = FindPackSlot(int32_t(slot), int32_t(source));
                PackSlotAddRef(entry->mPackedFrame);
            }
            entry->mContentAUID.Create();
            id = entry->mUniqueId;
        }
        return id == 0 ? 0 : id > uint32_t(INT32_MAX) ? 1 : int32_t(id);
    }
    default:
        if (type != mTileSize && reorder == nullptr) {
            // Another reader may know this type: leave the stream where it found it.
            stream.Seek(-4, 1);
            return 0;
        }
        return ReadTileRecord(position, stream, length, reorder);
    }
}

int32_t cImageList::ReadTileRecord(int32_t position, cFileInterface& stream, int32_t length, const uint8_t* reorder) {
    const int64_t payload = int64_t(length) - 4;
    // The largest payload a list of this size can need: a thumbnail, every tile a full data item, the padding.
    const int64_t largest = 16 + int64_t(RLEBlock32MaxBytes(int64_t(kMaxThumbnailSide) * kMaxThumbnailSide)) +
                            int64_t(TileCount()) * (4 + kMaxTileDataBytes) + 1;
    const int64_t streamSize = stream.Size();
    const int64_t streamAt = stream.Tell();
    const bool pastStream = streamSize >= 0 && streamAt >= 0 && payload > streamSize - streamAt;
    cLayerImage* entry = NewEntryAfter(position - 1);
    if (entry == nullptr) {
        return -1;
    }
    entry->mContentAUID = EmptyImageAUID();
    if (payload < 8 || payload > largest || pastStream) {
        WarnDamagedRecord();
        return -1;
    }
    // A record the stream can lend (a decompressed chunk in memory, or bytes in the file's read-ahead window) is read
    // where it lies; any other is read into the store's scratch buffer, and so is one whose pixels are reordered,
    // since that rewrites them.
    cScratchPin pin;
    uint8_t* scratch = nullptr;
    const uint8_t* data = reorder == nullptr ? stream.Peek(int32_t(payload)) : nullptr;
    if (data != nullptr) {
        stream.Seek(payload, 1);
    } else {
        scratch = GetImageStoreScratch(int32_t(payload));
        if (scratch == nullptr) {
            nBase::nUserInteraction::WarningDefault();
            return -1;
        }
        if (!ReadExactly(stream, scratch, int32_t(payload))) {
            WarnDamagedRecord();
            return -1;
        }
        data = scratch;
    }
    // A record's tiles and thumbnail are rarely looked at right after reading (a project opens thousands of them).
    const cDiskMap::cStreamedStores streamed;
    const uint8_t* at = data;
    const uint8_t* const end = data + payload;
    // Where the bytes at p lie in the scratch buffer, for the reordering (which only reads from it).
    auto inScratch = [&](const uint8_t* p) { return scratch + (p - data); };

    const int32_t thumbnailSize = BigEndianInt32(at);
    at += 4;
    const uint8_t* thumbnail = nullptr;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    int32_t thumbnailLength = 0;
    if (thumbnailSize != 0) {
        // The section must hold its two sides and leave room for the tile count.
        if (thumbnailSize < 8 || int64_t(thumbnailSize) > end - at - 4) {
            WarnDamagedRecord();
            return -1;
        }
        thumbnailWidth = BigEndianInt32(at);
        thumbnailHeight = BigEndianInt32(at + 4);
        thumbnail = at + 8;
        thumbnailLength = thumbnailSize - 8;
        at += thumbnailSize;
    } else if (end - at < 4) {
        WarnDamagedRecord();
        return -1;
    }
    const int32_t tileCount = BigEndianInt32(at);
    at += 4;

    cImageTiles* set = cImageTiles::Create(*this, nullptr);
    if (set == nullptr) {
        return -1;
    }
    entry->mTiles = set;
    entry->mContentAUID.Create();

    // Damaged or missing tiles become one transparent placeholder shared by every such slot of the record.
    cImageTile* placeholder = nullptr;
    auto putPlaceholder = [&](int32_t slot) {
        if (placeholder == nullptr) {
            placeholder = NewPlaceholderTile();
            if (placeholder == nullptr) {
                return; // an empty slot shows transparent too
            }
        } else {
            AddTileReference(placeholder);
        }
        set->SetTile(slot, placeholder);
    };
    auto placeholdersFrom = [&](int32_t slot) {
        for (int32_t k = slot; k < set->TileCount(); ++k) {
            if (set->Tile(k) == nullptr) {
                putPlaceholder(k);
            }
        }
    };

    if (tileCount != set->TileCount()) {
        std::printf("%s\n", kTileCountMismatchLine);
        std::fflush(stdout);
        placeholdersFrom(0);
        return -1;
    }
    const int32_t columns = Columns();
    auto SameTileShape = [&](int32_t a, int32_t b) {
        int32_t left, top, widthA, heightA, widthB, heightB;
        cImageTiles::TileRect(a, columns, mWidth, mHeight, left, top, widthA, heightA);
        cImageTiles::TileRect(b, columns, mWidth, mHeight, left, top, widthB, heightB);
        return widthA == widthB && heightA == heightB;
    };
    bool asked = false;
    bool carryOn = true;
    for (int32_t j = 0; j < tileCount; ++j) {
        if (end - at < 4) {
            at = end;
            putPlaceholder(j);
            continue;
        }
        const int32_t itemLength = BigEndianInt32(at);
        at += 4;
        if (itemLength > 0) {
            if (itemLength > kMaxTileDataBytes || int64_t(itemLength) > end - at) {
                putPlaceholder(j);
                continue;
            }
            if (!IsValidTileData(j, at, itemLength)) {
                if (reorder == nullptr) {
                    if (!asked) {
                        asked = true;
                        carryOn = nBase::nUserInteraction::AskYesNo(
                            nBase::nUserInteraction::LocalizedText(kTextDamagedTileData),
                            nBase::nUserInteraction::LocalizedText(kTextContinueReading),
                            nBase::nUserInteraction::LocalizedText(kTextStopReading));
                    }
                    if (!carryOn) {
                        placeholdersFrom(j);
                        return -1;
                    }
                }
                putPlaceholder(j);
                at += itemLength;
                continue;
            }
            if (reorder != nullptr) {
                ReorderCodedRuns(inScratch(at), inScratch(at + itemLength), reorder);
            }
            cImageTile* tile = j > 0 ? set->Tile(j - 1) : nullptr;
            if (tile != nullptr && cImageTile::Matches(tile, itemLength, at)) {
                AddTileReference(tile);
            } else {
                tile = NewTile(at, itemLength);
                if (tile == nullptr) {
                    placeholdersFrom(j);
                    return -1;
                }
            }
            set->SetTile(j, tile);
            at += itemLength;
        } else if (itemLength == 0) {
            if (end - at < 8) {
                at = end;
                putPlaceholder(j);
                continue;
            }
            const int32_t back = BigEndianInt32(at);
            const int32_t slot = BigEndianInt32(at + 4);
            at += 8;
            // Only a tile of a slot of the same size is shared: rows coded for another width cannot be shown here.
            // (Files share across sizes only placeholders, which a placeholder of this slot's own replaces alike.)
            cImageTile* tile = nullptr;
            if (slot < 0 || slot >= tileCount || !SameTileShape(slot, j)) {
                tile = nullptr;
            } else if (back == 0) {
                tile = slot < j ? set->Tile(slot) : nullptr;
            } else if (back > 0 && back <= position) {
                const cLayerImage* source = GetEntry(position - back);
                const cImageTiles* sourceSet = source != nullptr ? source->mTiles : nullptr;
                if (sourceSet != nullptr && slot < sourceSet->TileCount()) {
                    tile = sourceSet->Tile(slot);
                }
            }
            if (tile != nullptr) {
                AddTileReference(tile);
                set->SetTile(j, tile);
            } else {
                putPlaceholder(j);
            }
        } else {
            // A negative length says nothing trustworthy about the item.
            putPlaceholder(j);
        }
    }

    if (thumbnail != nullptr && thumbnailLength > 0 && thumbnailWidth >= 1 && thumbnailWidth <= kMaxThumbnailSide &&
        thumbnailHeight >= 1 && thumbnailHeight <= kMaxThumbnailSide) {
        if (reorder != nullptr) {
            ReorderCodedRuns(inScratch(thumbnail), inScratch(thumbnail + thumbnailLength), reorder);
        }
        set->mThumbnailData = cDiskMap::CreateEntry(thumbnail, thumbnailLength);
        if (set->mThumbnailData != nullptr) {
            set->mThumbnailWidth = thumbnailWidth;
            set->mThumbnailHeight = thumbnailHeight;
            set->mThumbnailLength = thumbnailLength;
        }
    }
    return 1;
}
