#pragma once
#include <cstdint>

#include "document/pack_slot.h"
#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cFileInterface;
class cImageTiles;
class cMask8Block;
class cRGBABlock;
class cTileRunStore;
namespace nBase::nUserInteraction {
class cProgressBarInterface;
}

// Instance modes of a link run.
enum eInstanceMode : int32_t {
    kInstanceRepeat = 1,
    kInstancePingPong = 4,
    kInstanceRandom = 5,
};

// One entry of an image list. It holds at most one content: a shared tile set, a packed frame, or nothing (a fully
// transparent image). A link entry holds no content and shows an earlier image of its list.
class cLayerImage {
public:
    // Empty entry: fresh identity and content AUIDs, a new unique id, instance count 0, mode 1, no link, no mark.
    cLayerImage();
    // Drops the content, frees the user data.
    ~cLayerImage();
    cLayerImage(const cLayerImage&) = delete;
    cLayerImage& operator=(const cLayerImage&) = delete;

    // Drops the packed frame and the tile set. Requires the store lock.
    void ReleaseContent();
    // Replaces the user data list (its items' references move in) and frees the old one. Requires the store lock.
    void SetUserData(const cPointerArray& userData);
    // Shares the other entry's content (tile set or packed frame, one more reference) and its content AUID.
    void ShareContentOf(const cLayerImage& other);
    // Copies the user data list of the other, one more reference on each item.
    void CopyUserDataOf(const cLayerImage& other);
    // A copy of the other entry as a new entry of a list takes it: its content shared (with the content AUID), its
    // mark, name, link flag, instance mode and count, and a copy of its user data.
    void CopyEntryOf(const cLayerImage& other);

    // True when both show the same image (AUIDs first, then the content). Requires the store lock.
    static bool SameImage(const cLayerImage* a, const cLayerImage* b);

    // The walks along a list (a position's entry, the timeline's exposure count) read the links and these few
    // fields of every entry they pass: they sit together at the start.
    cLayerImage* mPrevious = nullptr;
    cLayerImage* mNext = nullptr;
    uint8_t mLink = 0;
    uint32_t mMark = 0;
    int32_t mInstanceCount = 0;
    cImageTiles* mTiles = nullptr;
    tPackSlot mPackedFrame = nullptr;
    cGUID mImageAUID;
    cGUID mContentAUID;
    uint32_t mUniqueId = 0;
    int32_t mInstanceMode = kInstanceRepeat;
    cWString mName;
    cPointerArray mUserData; // nBase::cUserDataElement*, one reference each
};

// The entry whose image the entry shows: itself when it is not a link. Requires the store lock.
cLayerImage* ResolveLink(cLayerImage* entry);

// An ordered list of image entries of one width and height: a layer's images, the undo store, render snapshots.
// Every operation takes the image store lock for its whole run unless it says it requires the caller to hold it.
// Positions are 0-based; a missing entry makes getters return the stated default and setters do nothing.
class cImageList {
public:
    // Empty list; tile size 64; a new unique id; the name kept as a narrow (UTF-8) copy.
    cImageList(const char* name, int32_t width, int32_t height, double pixelAspect);
    cImageList(const cWString& name, int32_t width, int32_t height, double pixelAspect);
    // One entry per frame of a packed animation source: entry i takes a reference to the slot firstSlot + i.
    cImageList(int32_t width, int32_t height, tPackSlot firstSlot, int32_t slotCount, double pixelAspect);
    // Allocating forms: the pixel aspect (and, without a size, the size) of the current clip; 1.0 when there is no
    // current clip. Null when out of memory, or without a size when there is no current clip.
    static cImageList* Create(const cWString& name, int32_t width, int32_t height);
    static cImageList* Create(const cWString& name);
    // Destroys every entry and frees the shared scratch buffer.
    ~cImageList();
    cImageList(const cImageList&) = delete;
    cImageList& operator=(const cImageList&) = delete;

    // Same name, size and aspect, new unique id; every entry shares its source's content. Null when out of memory.
    static cImageList* Clone(const cImageList* list);
    // False for the same list; true when size, count, name, aspect or any pair of entries' images differ.
    static bool Differs(const cImageList* a, const cImageList* b);

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t TileSize() const { return mTileSize; }
    int32_t Count() const { return mCount; }
    uint32_t UniqueId() const { return mUniqueId; }
    double PixelAspect() const { return mPixelAspect; }
    const char* Name() const { return mName; }
    int32_t Columns() const { return (mWidth + kTile - 1) / kTile; }
    int32_t Rows() const { return (mHeight + kTile - 1) / kTile; }
    int32_t TileCount() const { return Columns() * Rows(); }

    // Entries. These require the store lock.
    cLayerImage* First() const { return mFirst; }
    cLayerImage* Last() const { return mLast; }
    cLayerImage* GetEntry(int32_t position);
    // Position of an entry of this list, -1 when it is not in it.
    int32_t PositionOf(const cLayerImage* entry) const;
    // Inserts after the entry at position (clamped to count - 1); negative puts it first. Clears the cursor.
    void InsertEntryAfter(cLayerImage* entry, int32_t position);
    cLayerImage* NewEntryAfter(int32_t position);

    // Stores the image into the entry: 1 stored (or unchanged), 0 failed. A failure changes nothing: the entry keeps
    // its old content and content AUID, and every tile reference taken is given back. Requires the store lock.
    int32_t EncodeImage(cLayerImage* entry, const cRGBABlock& image);
    // The same with a dirty map (one byte per tile, nonzero = changed; null = all changed): clean tiles keep the old
    // tile uncoded. On success the map is cleared; on failure it is left as it was.
    int32_t EncodeImageDirty(cLayerImage* entry, const cRGBABlock& image, uint8_t* dirtyFlags);

    // A new entry after position; with an image (of the list's size) it is stored. Result: the entry's unique id, or
    // 0 when storing failed (the entry stays, empty) or the image has the wrong size.
    uint32_t InsertImage(const cRGBABlock* image, int32_t position);
    // Stores the image into the entry at position (drops its packed frame, instance count 0): 1 stored, 0 failed or
    // wrong size or missing entry; on failure the entry is unchanged.
    int32_t SetImage(const cRGBABlock& image, int32_t position);
    int32_t SetImageDirty(const cRGBABlock& image, int32_t position, uint8_t* dirtyFlags);
    // Decodes the image the entry shows, its pixels exactly as stored: 1, or 0 for a wrong size, a missing entry, a
    // scratch shortage or a tile that cannot be read or decoded (the image may then be partly written).
    int32_t GetImage(cRGBABlock* image, int32_t position);
    // The entry's thumbnail fitted to the image (cleared outside the list or without one); returns the image.
    cRGBABlock* GetThumbnail(int32_t position, cRGBABlock* image);
    bool ClearImage(int32_t position);
    bool DuplicateImage(int32_t position);
    // A new entry sharing this entry's content at otherPosition of the other list (after otherPosition - 1).
    uint32_t CopyImageTo(int32_t position, cImageList* other, int32_t otherPosition);
    bool SwapImages(int32_t position, cImageList* other, int32_t otherPosition);
    bool RemoveImage(int32_t position);
    // Removes an entry of this list (null: false), as RemoveImage does with the entry at its position.
    bool RemoveEntry(cLayerImage* entry);

    uint32_t GetImageId(int32_t position);
    int32_t FindImageId(uint32_t uniqueId);
    cGUID GetImageAUID(int32_t position);
    void SetImageAUID(int32_t position, const cGUID& id);
    // Content AUID of the entry the position shows.
    cGUID GetContentAUID(int32_t position);
    // A copy of the name (empty when missing).
    cWString GetImageName(int32_t position);
    void SetImageName(int32_t position, const cWString& name);
    uint32_t GetImageMark(int32_t position);
    void SetImageMark(int32_t position, uint32_t mark);
    int32_t GetInstanceCount(int32_t position);
    void SetInstanceCount(int32_t position, int32_t count);
    int32_t GetInstanceMode(int32_t position);
    void SetInstanceMode(int32_t position, int32_t mode);
    // The entry's user data list (null when missing); owned by the entry.
    cPointerArray* GetUserData(int32_t position);
    uint8_t IsLink(int32_t position);
    // The number of entries from the first to the one at position that start an exposure: the first entry and every
    // entry that is not a link (0 for a position outside the list). Takes the lock. The last answer is kept, so that
    // a count near it walks only the entries between (a timeline row scrolled asks one a little further on); a link
    // made or undone moves it along (a timeline row redrawn after a broken exposure asks it again), every other
    // change of the entries' order or links forgets it.
    int32_t CountExposureStarts(int32_t position);
    bool IsImageEmpty(int32_t position);
    // Bytes one entry (or the whole list for a negative position) accounts for, shared tiles divided among sharers.
    int64_t MemorySize(int32_t position);
    // The same for an entry of this list, found without a search (0 for null).
    int64_t MemorySizeOf(const cLayerImage* entry);
    // Brings every tile of the entry's own tile set into the disk map's cache.
    void LoadImageTiles(int32_t position);
    // For layer compositing: the array is emptied and receives the disk-map entries of the shown image's tiles in
    // order, each WITH one reference that the caller gives back (ReleaseTileEntries) when done. An entry with no
    // content appends columns x rows nulls without emptying the array. False for a packed frame or a missing entry.
    bool GetTileEntries(int32_t position, cPointerArray& entries);
    // Gives back the references GetTileEntries handed out and empties the array.
    static void ReleaseTileEntries(cPointerArray& entries);
    // For layer compositing: copies of the shown image's coded tiles placed in the store, which owns them and keeps
    // them whatever happens to the entry later. A tile set empties the array and appends one pointer per tile (null
    // for a tile that is empty or cannot be read); a packed frame is decoded into the work image (of the list's size)
    // and its tiles coded into the store, their pointers appended; an entry with no content appends columns x rows
    // nulls. False for a missing entry, and when the packed frame cannot be decoded or coded (nothing is appended
    // then, though pointers already placed in the store stay there).
    bool GetTileData(int32_t position, cTileRunStore& store, cPointerArray& tiles, cRGBABlock* workImage);
    // Hands every packed frame to the in-use registry; returns how many.
    int32_t MarkPackedFramesInUse();
    // Decodes every packed frame (of the source, or of any source for null) and stores it as tiles. False when the
    // user cancelled.
    bool UnpackImages(const void* packSource);
    // True when size bytes hold exactly the coded rows of a tile of that size (fillers aside), every pixel
    // premultiplied: the check for tile data read from files. Takes no lock.
    static bool IsValidTileData(const uint8_t* data, int32_t size, int32_t width, int32_t height);

    // Image records (document/file/image_record_stream.h): one entry as a length-prefixed record of a stream, its
    // tiles in their coded form. The writer writes the entry at position as one record in one write: 1 written, 0 when
    // the entry is missing, -1 when a tile or the thumbnail cannot be read, memory is short or the write falls short
    // (nothing is then reported as written).
    int32_t WriteImageRecord(int32_t position, cFileInterface& stream);
    // Reads one record whose length field the caller has read, as a new entry at position (the list's count appends
    // it). Positive when a record was read (1, or the new entry's unique id for shared and empty records); 0 for a
    // type this reader does not know (the stream is stepped back over the type), a failed copy of a shared record or
    // a link entry that cannot be allocated; -1 on failure. The caller goes on at the end of the record whatever the
    // reader consumed.
    int32_t ReadImageRecord(int32_t position, cFileInterface& stream, int32_t length);
    // The same for pixels whose channels lie at the given byte positions (a permutation of 0 to 3); they are
    // rewritten to B, G, R, A. Every unknown type is read as a tile record; damaged tiles never ask the user.
    int32_t ReadImageRecordReordered(int32_t position, cFileInterface& stream, int32_t length, int32_t redByte,
                                     int32_t greenByte, int32_t blueByte, int32_t alphaByte);
    // The record reader's tile check: length bytes hold the complete coded rows of this list's tile at tileIndex,
    // no run crossing a row end or the length; bytes after the last row are allowed and pixels are not judged.
    bool IsValidTileData(int32_t tileIndex, const uint8_t* data, int32_t length) const;

    // Blends the image the entry shows onto the target with an opacity and paint mode, tile by tile on the worker
    // pool: 1, or 0 for a target of another size or a missing entry.
    int32_t BlendImage(cRGBABlock* target, int32_t position, int32_t opacity, int32_t mode);

    // Links and instances.
    int32_t ResolveLinkIndex(int32_t position);
    int32_t ResolveToImage(int32_t position);
    void MakeLink(int32_t position);
    uint32_t InsertLink(int32_t position);
    void Unlink(int32_t position);
    bool SameImage(int32_t a, int32_t b);
    // Copies every entry of the source into the target (of the crop's size): the rectangle at (x, y) of each drawing
    // (each field on its own for a field order), multiplied by the selection's coverage (of the source's size) when
    // one is given; exposures stay exposures, a drawing equal to the one before shares its copy, names, instance
    // settings and marks go along. The work image has the target's size. The progress report shows position + i of
    // total and may stop the copy. False when stopped or an image cannot be stored.
    static bool CopyCropped(cImageList* source, cImageList* target, cRGBABlock* work, int32_t position, int32_t total,
                            int32_t x, int32_t y, const cMask8Block* selection, int32_t fieldOrder,
                            nBase::nUserInteraction::cProgressBarInterface* progress);
    bool SameImageAs(int32_t position, cImageList* other, int32_t otherPosition);
    int32_t LinkRepeatedImages(int32_t start, int32_t count);
    int32_t LinkLike(int32_t start, int32_t count, cImageList* other);
    int32_t LinkSimilarImages(int32_t start, int32_t count, double threshold);

private:
    static constexpr int32_t kTile = 64;

    // Turns q into a plain link that shows what r's content AUID names.
    static void MakePlainLink(cLayerImage* q, const cLayerImage* r);
    // Nearest entry at or before r that is not a link; r when there is none.
    static cLayerImage* NearestImageAtOrBefore(cLayerImage* r);
    // The positional getters and setters: one field of the entry at position (of the entry it shows, when resolve
    // is set); the getter gives missing when there is no entry. Both take the lock.
    template <class tValue>
    tValue ReadField(int32_t position, tValue cLayerImage::*field, tValue missing, bool resolve = false);
    template <class tValue> void WriteField(int32_t position, tValue cLayerImage::*field, const tValue& value);
    int32_t Encode(cLayerImage* entry, const cRGBABlock& image, uint8_t* dirtyFlags, bool useScratch);
    // The record readers' common body; reorder is null for pixels already in B, G, R, A order.
    int32_t ReadRecord(int32_t position, cFileInterface& stream, int32_t length, const uint8_t* reorder);
    int32_t ReadTileRecord(int32_t position, cFileInterface& stream, int32_t length, const uint8_t* reorder);
    void DecodeTiles(const cImageTiles* tiles, cRGBABlock* image, bool& ok);

    cLayerImage* mFirst = nullptr;
    cLayerImage* mLast = nullptr;
    int32_t mTileSize = kTile;
    uint32_t mUniqueId = 0;
    int32_t mCount = 0;
    char* mName = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    double mPixelAspect = 1.0;
    cLayerImage* mCursor = nullptr;
    int32_t mCursorPosition = 0;
    // CountExposureStarts' last answer: the entry, its position and its count (no entry: none kept).
    void ForgetExposureStarts() { mStartsEntry = nullptr; }
    // The entry at position stopped (-1) or began (+1) to start an exposure.
    void ExposureStartsChanged(int32_t position, int32_t difference) {
        if (position > 0 && position <= mStartsPosition) {
            mStartsCount += difference;
        }
    }
    const cLayerImage* mStartsEntry = nullptr;
    int32_t mStartsPosition = 0;
    int32_t mStartsCount = 0;
};
