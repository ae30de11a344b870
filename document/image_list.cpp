/*
 * Keeps a sequence of images as a doubly linked list whose entries hold a reference-counted set of
 * run-length coded tiles, a slot of a packed source, or a link flag that makes them show an
 * earlier entry. GetEntry turns a position into a node and remembers it in a cursor; pixel reads
 * then follow links with ResolveLink, while new pixels go through Encode, which reuses equal tiles
 * nearby. The image store lock is taken again by nested calls, so it has to be re-entrant. Code
 * that shifts entries must drop the cursor, and code that changes link flags must update the kept
 * exposure count.
 */
#include "document/image_list.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "document/image_tiles.h"
#include "document/multi_project.h"
#include "document/tile_run_store.h"
#include "foundation/disk_block_store.h"
#include "foundation/process_lock.h"
#include "foundation/unique_number.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

using nImageStoreInternal::cScratchPin;

// Localised titles of the progress gauges.
constexpr uint32_t kUnpackGaugeTitle = 2960;
constexpr uint32_t kLinkSimilarGaugeTitle = 10528628;

// A null name is stored as an empty string, so a null result means only that malloc failed. The
// copy comes from malloc and is therefore freed with std::free in the list destructor, not with
// delete.
char* CopyName(const char* name) {
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        if (length > 0) {
            std::memcpy(copy, name, length);
        }
        copy[length] = '\0';
    }
    return copy;
}

const cImageTiles* TilesOf(const cLayerImage* entry) {
    return entry != nullptr ? entry->mTiles : nullptr;
}

// The generator of the random instance mode: one draw after seeding.
uint32_t FirstRandomValue(uint32_t seed) {
    // The unsigned arithmetic wraps modulo 2^32 by design, and the result lies in 0 to 32767. Seed
    // 0 gives state 2531011, whose upper half is 38.
    const uint32_t state = seed * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

// Counts the entries in front of this one, so the cost grows with the position. Callers that
// already know the position pass it to ResolveWithSteps to avoid this walk.
int32_t PositionByWalkingBack(const cLayerImage* entry) {
    int32_t position = 0;
    for (const cLayerImage* e = entry->mPrevious; e != nullptr; e = e->mPrevious) {
        ++position;
    }
    return position;
}

// The link walk; steps receives how many entries back from e the result lies. The position of e is needed only
// for the random mode and is found on demand when it is not given (negative).
cLayerImage* ResolveWithSteps(cLayerImage* e, int32_t position, int32_t& steps) {
    steps = 0;
    // An entry that is not a link shows itself, with steps 0. Unlink depends on this and therefore
    // resolves before it clears the link flag.
    if (e == nullptr || !e->mLink) {
        return e;
    }
    cLayerImage* q = e;
    int32_t d = 0;
    // Looks for the entry that governs e: the nearest one, e included, with an instance count
    // above 1, or else the first entry that is not a link. d counts how far back it lies.
    while (q->mInstanceCount <= 1) {
        q = q->mPrevious;
        ++d;
        // Links reach back to the start of the list and no image was found, so the entry resolves
        // to itself with steps still 0. Callers recognise this by comparing the result with the
        // entry they passed.
        if (q == nullptr) {
            return e;
        }
        if (!q->mLink) {
            break;
        }
    }
    cLayerImage* c = q;
    int32_t back = d;
    // The n entries in front of q are the images to be replayed. k selects one of them, counted
    // backwards from q: 1 is the entry just before q and n the earliest.
    const int32_t n = q->mInstanceCount;
    const int32_t mode = q->mInstanceMode;
    // The test n > 1 also protects the ping-pong period 2n - 2, which would be 0 for n = 1 and
    // make the modulo undefined. With an unknown mode no replay happens and the plain walk below
    // decides.
    if (n > 1 && (mode == 0 || mode == kInstanceRepeat || mode == kInstancePingPong || mode == kInstanceRandom)) {
        int32_t k;
        if (mode == kInstancePingPong) {
            // Runs back and forth without showing the end images twice. For n = 3 the period is 4,
            // and d = 0, 1, 2, 3, 4 gives k = 2, 3, 2, 1, 2: after images A B C the links show B A
            // B C B.
            int32_t m = (d + 1) % (2 * n - 2);
            if (m >= n) {
                m = 2 * n - 2 - m;
            }
            k = m + 1;
        } else if (mode == kInstanceRandom) {
            // The draw is seeded with the position, so an entry shows the same image on each read,
            // but inserting or removing entries in front of it can change which one.
            if (position < 0) {
                position = PositionByWalkingBack(e);
            }
            k = int32_t(FirstRandomValue(uint32_t(position) + uint32_t(d) + 123456u) % uint32_t(n)) + 1;
        } else {
            // Repeats the images in their order. For n = 3, d = 0, 1, 2, 3 gives k = 3, 2, 1, 3,
            // so after A B C the links show A B C A.
            k = n - (d % n);
        }
        for (int32_t j = 0; j < k; ++j) {
            // Fewer than k entries lie in front of q, for instance after some were removed. The
            // first entry of the list is taken, even if it is a link itself.
            if (c->mPrevious == nullptr) {
                steps = back;
                return c;
            }
            // back runs along with c and stays the distance from e. With q at position 3, e at 4,
            // n = 3 and repeat mode, d is 1 and k is 2, so c ends at position 1 and back at 3.
            c = c->mPrevious;
            ++back;
        }
    }
    if (!c->mLink) {
        steps = back;
        return c;
    }
    int32_t walk = back;
    // The chosen entry may be a link too. It is followed to the nearest real image in front of it,
    // without applying its own instance settings, so the walk always ends.
    for (cLayerImage* p = c->mPrevious; p != nullptr; p = p->mPrevious) {
        ++walk;
        if (!p->mLink) {
            steps = walk;
            return p;
        }
    }
    // Only links were found back to the start; the chosen entry itself is the answer, not the
    // first entry of the list.
    steps = back;
    return c;
}

// Drops the pointers without releasing what they point to. Arrays that own references must have
// given them back first, as ReleaseTileEntries does.
void ClearPointerArray(cPointerArray& array) {
    if (array.Count() > 0) {
        array.RemoveAt(0, array.Count());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Entries

cLayerImage::cLayerImage() {
    // A new entry starts with identities of its own. Copying an entry takes over only the content
    // AUID; the image AUID and the unique id stay different.
    mImageAUID.Create();
    mContentAUID.Create();
    mUniqueId = NextUniqueNumber();
}

cLayerImage::~cLayerImage() {
    ReleaseContent();
    UserDataClear(mUserData);
}

// Gives back the references on the content but leaves the content AUID and the link flag alone. A
// caller that keeps the entry has to set the AUID to match, as ClearImage and MakeLink do.
void cLayerImage::ReleaseContent() {
    PackSlotRelease(mPackedFrame);
    mPackedFrame = nullptr;
    cImageTiles::Release(mTiles);
    mTiles = nullptr;
}

// Adds no references to the elements, unlike CopyUserDataOf, so what the passed array held counts
// for the entry from here on.
void cLayerImage::SetUserData(const cPointerArray& userData) {
    UserDataClear(mUserData);
    mUserData = userData;
}

void cLayerImage::ShareContentOf(const cLayerImage& other) {
    // Without this test the release below would drop the entry's own content before it could be
    // shared.
    if (&other == this) {
        return;
    }
    ReleaseContent();
    // One kind of content is taken over, with the packed frame first. Sharing costs a reference
    // and no pixel copy; since Encode replaces the whole set of an entry, a later store into one
    // sharer does not alter the other.
    if (other.mPackedFrame != nullptr) {
        mPackedFrame = other.mPackedFrame;
        PackSlotAddRef(mPackedFrame);
    } else if (other.mTiles != nullptr) {
        mTiles = other.mTiles;
        mTiles->AddRef();
    }
    mContentAUID = other.mContentAUID;
}

void cLayerImage::CopyUserDataOf(const cLayerImage& other) {
    UserDataClear(mUserData);
    for (int32_t i = 0; i < other.mUserData.Count(); ++i) {
        auto* element = static_cast<nBase::cUserDataElement*>(other.mUserData[i]);
        // Null elements are appended as well, so that the copy keeps the count and the indexes of
        // the source.
        if (element != nullptr) {
            element->AddRef();
        }
        mUserData.Append(element);
    }
}

// Leaves the image AUID, the unique id and the neighbours of this entry untouched. It sets the
// link flag without telling a list, so callers rely on the insertion before it having dropped the
// kept exposure count.
void cLayerImage::CopyEntryOf(const cLayerImage& other) {
    ShareContentOf(other);
    mMark = other.mMark;
    mName = other.mName;
    mLink = other.mLink;
    mInstanceMode = other.mInstanceMode;
    mInstanceCount = other.mInstanceCount;
    CopyUserDataOf(other);
}

bool cLayerImage::SameImage(const cLayerImage* a, const cLayerImage* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    // A shared identity settles the question without reading any tile, which makes comparing a
    // list with its fresh clone cheap.
    if (a->mContentAUID == b->mContentAUID || a->mImageAUID == b->mImageAUID) {
        return true;
    }
    // A packed frame equals only the same slot, whichever side holds it: an empty image must not pass for a frame
    // (linking would drop the frame).
    if (a->mPackedFrame != nullptr || b->mPackedFrame != nullptr) {
        return PackSlotCompare(a->mPackedFrame, b->mPackedFrame) == 1;
    }
    // Tiles are compared as soon as one side is a real image. Two links are compared by their
    // instance settings alone, not by the images they resolve to.
    if (!a->mLink || !b->mLink) {
        return SameTileContent(a->mTiles, b->mTiles);
    }
    return a->mInstanceCount == b->mInstanceCount && a->mInstanceMode == b->mInstanceMode;
}

cLayerImage* ResolveLink(cLayerImage* entry) {
    int32_t steps;
    // A negative position makes the random mode count the position itself, should it be needed.
    return ResolveWithSteps(entry, -1, steps);
}

// ---------------------------------------------------------------------------------------------------------------
// Lists: construction

cImageList::cImageList(const char* name, int32_t width, int32_t height, double pixelAspect)
    : mUniqueId(NextUniqueNumber()), mName(CopyName(name)), mWidth(width), mHeight(height), mPixelAspect(pixelAspect) {}

// The narrow text is a temporary that lives until the delegated constructor returns. That is long
// enough because CopyName takes a copy of its own.
cImageList::cImageList(const cWString& name, int32_t width, int32_t height, double pixelAspect)
    : cImageList(cNarrowText(name).Data(), width, height, pixelAspect) {}

cImageList::cImageList(int32_t width, int32_t height, tPackSlot firstSlot, int32_t slotCount, double pixelAspect)
    : cImageList("", width, height, pixelAspect) {
    // Slot references are addresses of consecutive slot entries of one source.
    auto* slot = static_cast<void**>(firstSlot);
    // A null first slot leaves the list empty, and a failed allocation ends it early, so mCount
    // can be smaller than slotCount.
    for (int32_t i = 0; slot != nullptr && i < slotCount; ++i) {
        // Passing mCount - 1 appends; for the empty list this is -1, which inserts at the front.
        cLayerImage* entry = NewEntryAfter(mCount - 1);
        if (entry == nullptr) {
            break;
        }
        entry->mPackedFrame = slot + i;
        PackSlotAddRef(entry->mPackedFrame);
    }
}

cImageList* cImageList::Create(const cWString& name, int32_t width, int32_t height) {
    const cMultiProject* clip = GetCurrentProject();
    return new (std::nothrow) cImageList(name, width, height, clip != nullptr ? clip->mPixelAspect : 1.0);
}

// Takes the size from the current project and so returns null when there is none, while the form
// with a given size falls back to a pixel aspect of 1.0.
cImageList* cImageList::Create(const cWString& name) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return nullptr;
    }
    return new (std::nothrow) cImageList(name, clip->mWidth, clip->mHeight, clip->mPixelAspect);
}

cImageList::~cImageList() {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = mFirst;
    while (entry != nullptr) {
        // The successor has to be read before the entry that stores it is deleted.
        cLayerImage* next = entry->mNext;
        delete entry;
        entry = next;
    }
    mFirst = nullptr;
    mLast = nullptr;
    ForgetExposureStarts();
    std::free(mName);
    ReleaseImageStoreScratch();
}

// The copy shares tile sets and packed slots with the source through CopyEntryOf, so it costs
// little memory. Its entries get new unique ids, and ids of the source list cannot be looked up in
// it.
cImageList* cImageList::Clone(const cImageList* list) {
    if (list == nullptr) {
        return nullptr;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    auto* copy = new (std::nothrow) cImageList(list->mName, list->mWidth, list->mHeight, list->mPixelAspect);
    if (copy == nullptr) {
        return nullptr;
    }
    for (const cLayerImage* source = list->mFirst; source != nullptr; source = source->mNext) {
        cLayerImage* entry = copy->NewEntryAfter(copy->mCount - 1);
        if (entry == nullptr) {
            // A partial copy is never handed out; its destructor gives back the references taken
            // so far.
            delete copy;
            return nullptr;
        }
        entry->CopyEntryOf(*source);
    }
    return copy;
}

// Compares size, length, list name, pixel aspect and the images. Names, marks and user data of the
// entries do not count as a difference.
bool cImageList::Differs(const cImageList* a, const cImageList* b) {
    if (a == b) {
        return false;
    }
    if (a == nullptr || b == nullptr) {
        return true;
    }
    if (a->mWidth != b->mWidth || a->mHeight != b->mHeight || a->mCount != b->mCount ||
        std::strcmp(a->mName, b->mName) != 0 || a->mPixelAspect != b->mPixelAspect) {
        return true;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    for (const cLayerImage *x = a->mFirst, *y = b->mFirst; x != nullptr && y != nullptr; x = x->mNext, y = y->mNext) {
        if (!cLayerImage::SameImage(x, y)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Entries by position

cLayerImage* cImageList::GetEntry(int32_t position) {
    // Positions outside the list give null, also for an empty list, so callers can pass unchecked
    // positions and test the result.
    if (position < 0 || position >= mCount) {
        return nullptr;
    }
    if (mCursor != nullptr && position == mCursorPosition) {
        return mCursor;
    }
    // The walk starts at whichever of the first entry, the cursor and the last entry lies nearest.
    cLayerImage* entry = mFirst;
    int32_t at = 0;
    if (mCount - 1 - position < position) {
        entry = mLast;
        at = mCount - 1;
    }
    // With 100 entries, position 60 and the cursor at 55, the last entry is 39 steps away, the
    // first 60 and the cursor 5, so the walk takes 5 steps. Sequential access thus costs one step
    // per call.
    if (mCursor != nullptr && std::abs(mCursorPosition - position) < std::abs(at - position)) {
        entry = mCursor;
        at = mCursorPosition;
    }
    while (at < position) {
        entry = entry->mNext;
        ++at;
    }
    while (at > position) {
        entry = entry->mPrevious;
        --at;
    }
    // Even a plain lookup writes the cursor, which is why readers need the lock too. Entry and
    // position must always be set as a pair.
    mCursor = entry;
    mCursorPosition = position;
    return entry;
}

// Searches from the front and leaves the cursor alone. Null and entries of another list give -1.
int32_t cImageList::PositionOf(const cLayerImage* entry) const {
    int32_t position = 0;
    for (const cLayerImage* e = mFirst; e != nullptr; e = e->mNext, ++position) {
        if (e == entry) {
            return position;
        }
    }
    return -1;
}

// Links the entry in behind the given position and makes the list its owner. A negative position
// inserts at the front, one past the end appends.
void cImageList::InsertEntryAfter(cLayerImage* entry, int32_t position) {
    // This limit comes before the test for the front: in an empty list it turns any position from
    // 0 up into -1, so GetEntry is not asked for an entry that does not exist.
    if (position > mCount - 1) {
        position = mCount - 1;
    }
    if (position < 0) {
        entry->mPrevious = nullptr;
        entry->mNext = mFirst;
        if (mFirst != nullptr) {
            mFirst->mPrevious = entry;
        }
        mFirst = entry;
    } else {
        cLayerImage* after = GetEntry(position);
        entry->mPrevious = after;
        entry->mNext = after->mNext;
        if (after->mNext != nullptr) {
            after->mNext->mPrevious = entry;
        }
        after->mNext = entry;
    }
    if (entry->mNext == nullptr) {
        mLast = entry;
    }
    ++mCount;
    // Positions behind the new entry have moved by one, so a remembered pair of entry and position
    // may no longer match.
    mCursor = nullptr;
    mCursorPosition = 0;
    ForgetExposureStarts();
}

cLayerImage* cImageList::NewEntryAfter(int32_t position) {
    auto* entry = new (std::nothrow) cLayerImage();
    if (entry != nullptr) {
        InsertEntryAfter(entry, position);
    }
    return entry;
}

// ---------------------------------------------------------------------------------------------------------------
// Storing and reading images

int32_t cImageList::EncodeImage(cLayerImage* entry, const cRGBABlock& image) {
    // Without a dirty map each tile is coded and compared, and the shared scratch is not needed.
    return Encode(entry, image, nullptr, false);
}

int32_t cImageList::EncodeImageDirty(cLayerImage* entry, const cRGBABlock& image, uint8_t* dirtyFlags) {
    return Encode(entry, image, dirtyFlags, true);
}

// Builds a complete new tile set beside the old one and exchanges them only at the end, so a
// failure leaves the entry as it was. It does not touch a packed frame; SetImageDirty and
// UnpackImages detach that before they call.
int32_t cImageList::Encode(cLayerImage* entry, const cRGBABlock& image, uint8_t* dirtyFlags, bool useScratch) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (entry == nullptr || image.Width() != mWidth || image.Height() != mHeight ||
        (TileCount() > 0 && !image.HasPixels())) {
        return 0;
    }
    cImageTiles* built = cImageTiles::Create(*this, MakeThumbnail(image, kThumbnailSize));
    if (built == nullptr) {
        return 0;
    }
    // The tile sets of the image shown before and the next real image serve as sources of equal
    // tiles, so the unchanged parts of neighbouring frames are stored once. Links ahead are
    // skipped because they hold no tiles of their own.
    const cImageTiles* previous = entry->mPrevious != nullptr ? TilesOf(ResolveLink(entry->mPrevious)) : nullptr;
    const cImageTiles* next = nullptr;
    for (const cLayerImage* e = entry->mNext; e != nullptr; e = e->mNext) {
        if (!e->mLink) {
            next = e->mTiles;
            break;
        }
    }
    const cImageTiles* old = entry->mTiles;
    const int32_t count = built->TileCount();
    // Sets of another geometry (never expected within one list) offer no candidates.
    if (previous != nullptr && previous->TileCount() != count) {
        previous = nullptr;
    }
    if (next != nullptr && next->TileCount() != count) {
        next = nullptr;
    }
    if (old != nullptr && old->TileCount() != count) {
        old = nullptr;
    }

    // The dirty-map form grows the shared scratch as its contract says, so that a shortage fails the store before
    // anything is built; the coded bytes themselves go into a buffer of this call, which holds the worst-case coding
    // of a whole tile.
    cScratchPin pin;
    if (useScratch && GetImageStoreScratch(kTileScratchBytes) == nullptr) {
        cImageTiles::Release(built);
        return 0;
    }
    std::vector<uint8_t> coded(static_cast<size_t>(kTileScratchBytes));

    bool changed = false;
    const int32_t columns = Columns();
    for (int32_t i = 0; i < count; ++i) {
        cImageTile* oldTile = old != nullptr ? old->Tile(i) : nullptr;
        // A flag of 0 promises that the tile has not changed, so it is taken over without coding.
        // If the entry has no old tile there is nothing to take over, and the pixels are coded
        // despite the flag.
        if (dirtyFlags != nullptr && dirtyFlags[i] == 0 && oldTile != nullptr) {
            // Each slot of the new set owns one reference, including slots that hold the same
            // tile. Releasing the set gives them back.
            AddTileReference(oldTile);
            built->SetTile(i, oldTile);
            continue;
        }
        int32_t left, top, width, height;
        cImageTiles::TileRect(i, columns, mWidth, mHeight, left, top, width, height);
        // The last argument is the number of pixels to skip from the end of one tile row to the
        // start of the next: 36 for a tile 64 wide in an image 100 wide.
        const int32_t length =
            RunLengthEncodeRows(image.Row(top) + left, coded.data(), width, height, image.Width() - width);
        const uint8_t* bytes = coded.data();
        cImageTile* tile = nullptr;
        if (cImageTile::Matches(oldTile, length, bytes)) {
            tile = oldTile;
        } else {
            // Set before looking for equal tiles elsewhere: a tile found in a neighbour is still a
            // change to this entry.
            changed = true;
            // The tile just stored is tried first, which lets areas of one colour share a single
            // tile. At the start of a row, slot i - 1 is the last tile of the row above.
            if (i > 0 && cImageTile::Matches(built->Tile(i - 1), length, bytes)) {
                tile = built->Tile(i - 1);
            } else if (previous != nullptr && cImageTile::Matches(previous->Tile(i), length, bytes)) {
                tile = previous->Tile(i);
            } else if (next != nullptr && cImageTile::Matches(next->Tile(i), length, bytes)) {
                tile = next->Tile(i);
            }
        }
        if (tile != nullptr) {
            AddTileReference(tile);
        } else {
            tile = NewTile(bytes, length);
            if (tile == nullptr) {
                // The tile cannot be stored: give back every reference taken so far and leave the entry, its
                // content AUID and the caller's dirty map as they were.
                cImageTiles::Release(built);
                return 0;
            }
        }
        built->SetTile(i, tile);
    }

    if (changed) {
        cImageTiles::Release(entry->mTiles);
        entry->mTiles = built;
        // A new content AUID keeps SameImage from taking the changed entry for its former sharers.
        // The link flag goes because the entry now has pixels of its own, and links behind it may
        // resolve to it.
        entry->mContentAUID.Create();
        entry->mLink = 0;
        ForgetExposureStarts();
    } else {
        // The image equals what is stored, so the old set, its content AUID and the link flag all
        // stay.
        cImageTiles::Release(built);
    }
    if (dirtyFlags != nullptr) {
        // Cleared only after a successful store, so that a failed one can be repeated with the
        // same map. The map must hold one byte per tile.
        std::memset(dirtyFlags, 0, size_t(count));
    }
    return 1;
}

// Inserts behind the position and returns the unique id of the new entry; 0 stands for failure. A
// null image creates an entry without content, which reads as cleared pixels.
uint32_t cImageList::InsertImage(const cRGBABlock* image, int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (image != nullptr && (image->Width() != mWidth || image->Height() != mHeight)) {
        return 0;
    }
    cLayerImage* entry = NewEntryAfter(position);
    if (entry == nullptr) {
        return 0;
    }
    entry->mContentAUID = EmptyImageAUID();
    if (image == nullptr) {
        return entry->mUniqueId;
    }
    return EncodeImage(entry, *image) != 0 ? entry->mUniqueId : 0;
}

int32_t cImageList::SetImage(const cRGBABlock& image, int32_t position) {
    return SetImageDirty(image, position, nullptr);
}

int32_t cImageList::SetImageDirty(const cRGBABlock& image, int32_t position, uint8_t* dirtyFlags) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (image.Width() != mWidth || image.Height() != mHeight) {
        return 0;
    }
    cLayerImage* entry = GetEntry(position);
    if (entry == nullptr) {
        return 0;
    }
    // The packed frame goes only once the new content is in place, so that a failed store changes nothing.
    const tPackSlot packed = entry->mPackedFrame;
    // Taking the slot off the entry moves its reference into the local variable; it is either put
    // back or released below.
    entry->mPackedFrame = nullptr;
    const int32_t result =
        dirtyFlags != nullptr ? EncodeImageDirty(entry, image, dirtyFlags) : EncodeImage(entry, image);
    if (result == 0) {
        entry->mPackedFrame = packed;
        return 0;
    }
    PackSlotRelease(packed);
    // The entry stops heading an instance run; a count above 1 would make links behind it replay
    // the entries in front of it instead of showing the new image.
    entry->mInstanceCount = 0;
    return result;
}

// Can set ok to false but never to true, so the caller has to start it as true. On failure the
// tiles decoded so far remain in the image, and its content must not be used.
void cImageList::DecodeTiles(const cImageTiles* tiles, cRGBABlock* image, bool& ok) {
    cScratchPin pin;
    const int32_t columns = tiles->Columns();
    for (int32_t i = 0; i < tiles->TileCount(); ++i) {
        const cImageTile* tile = tiles->Tile(i);
        const int32_t length = tile != nullptr ? tile->DataLength() : 0;
        if (length <= 0) {
            continue;
        }
        // The scratch is asked for again for each tile because lengths differ, and it may be
        // overwritten once the tile has been decoded.
        uint8_t* scratch = GetImageStoreScratch(length);
        if (scratch == nullptr) {
            ok = false;
            return;
        }
        // A tile that cannot be read or decoded fails the read rather than leave the old pixels as if it had been.
        if (!cDiskMapEntry::Read(tile->mData, scratch, length)) {
            ok = false;
            return;
        }
        int32_t left, top, width, height;
        cImageTiles::TileRect(i, columns, mWidth, mHeight, left, top, width, height);
        const uint8_t* at = scratch;
        const uint8_t* end = scratch + length;
        // Each row starts where the last one stopped reading. The decoder returns null for bad
        // data, which ends the loop early and is caught behind it; end keeps it within the bytes
        // that were read.
        for (int32_t row = 0; row < height && at != nullptr; ++row) {
            at = RunLengthDecodeTileRow(image->Row(top + row) + left, at, end, width);
        }
        if (at == nullptr) {
            ok = false;
            return;
        }
    }
}

// Returns 0 for a bad position, a wrong image size or content that cannot be read. The image has
// to be created in the size of the list beforehand.
int32_t cImageList::GetImage(cRGBABlock* image, int32_t position) {
    if (image == nullptr) {
        return 0;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (image->Width() != mWidth || image->Height() != mHeight) {
        return 0;
    }
    cLayerImage* entry = ResolveLink(GetEntry(position));
    if (entry == nullptr) {
        return 0;
    }
    if (entry->mTiles != nullptr) {
        if (!image->HasPixels() && entry->mTiles->TileCount() > 0) {
            return 0;
        }
        bool ok = true;
        DecodeTiles(entry->mTiles, image, ok);
        return ok ? 1 : 0;
    }
    if (entry->mPackedFrame != nullptr) {
        return PackSlotGetImage(entry->mPackedFrame, image);
    }
    // Reached when the entry has neither tiles nor a frame, as with a cleared entry or a link with
    // no image in front of it. That is a valid image, hence the 1.
    image->Clear();
    return 1;
}

// Has no failure result for an existing image: a bad position or a missing preview gives a cleared
// thumbnail, so callers cannot tell these from an empty image.
cRGBABlock* cImageList::GetThumbnail(int32_t position, cRGBABlock* image) {
    if (image == nullptr) {
        return nullptr;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = ResolveLink(GetEntry(position));
    if (entry != nullptr && entry->mPackedFrame != nullptr) {
        if (PackSlotGetPreview(entry->mPackedFrame, image) == nullptr) {
            image->Clear();
        }
    } else if (entry != nullptr && entry->mTiles != nullptr) {
        entry->mTiles->GetThumbnail(image);
    } else {
        image->Clear();
    }
    return image;
}

bool cImageList::ClearImage(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = GetEntry(position);
    if (entry == nullptr) {
        return false;
    }
    // The entry keeps its place, unique id, name, mark and link flag; only what it shows is
    // dropped.
    entry->ReleaseContent();
    entry->mContentAUID = EmptyImageAUID();
    entry->mInstanceCount = 0;
    return true;
}

bool cImageList::DuplicateImage(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* source = GetEntry(position);
    if (source == nullptr) {
        return false;
    }
    cLayerImage* entry = NewEntryAfter(position);
    if (entry == nullptr) {
        return false;
    }
    // The source pointer is still good after the insertion, because nodes never move in memory.
    // The copy shares the content and can be a link if the source is one.
    entry->CopyEntryOf(*source);
    return true;
}

// Inserts in front of otherPosition, unlike InsertImage, which inserts behind its position: 0 puts
// the copy first. The result is the unique id in the other list, or 0.
uint32_t cImageList::CopyImageTo(int32_t position, cImageList* other, int32_t otherPosition) {
    if (other == nullptr) {
        return 0;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    // The lists will share the tile set itself, so image size and tile size both have to agree.
    if (other->mWidth != mWidth || other->mHeight != mHeight || other->mTileSize != mTileSize) {
        return 0;
    }
    cLayerImage* source = GetEntry(position);
    if (source == nullptr) {
        return 0;
    }
    cLayerImage* entry = other->NewEntryAfter(otherPosition - 1);
    if (entry == nullptr) {
        return 0;
    }
    entry->CopyEntryOf(*source);
    return entry->mUniqueId;
}

// Exchanges what the two entries contain and leaves the nodes in place. Neighbour pointers and the
// cursors of both lists therefore stay right, while unique ids travel with the images.
bool cImageList::SwapImages(int32_t position, cImageList* other, int32_t otherPosition) {
    if (other == nullptr) {
        return false;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (other->mWidth != mWidth || other->mHeight != mHeight || other->mTileSize != mTileSize) {
        return false;
    }
    cLayerImage* a = GetEntry(position);
    cLayerImage* b = other->GetEntry(otherPosition);
    if (a == nullptr || b == nullptr) {
        return false;
    }
    if (a == b) {
        return true;
    }
    std::swap(a->mTiles, b->mTiles);
    std::swap(a->mPackedFrame, b->mPackedFrame);
    std::swap(a->mUniqueId, b->mUniqueId);
    std::swap(a->mMark, b->mMark);
    std::swap(a->mName, b->mName);
    std::swap(a->mImageAUID, b->mImageAUID);
    std::swap(a->mContentAUID, b->mContentAUID);
    std::swap(a->mLink, b->mLink);
    // The link flags have changed places, so the kept counts of both lists may be wrong.
    ForgetExposureStarts();
    other->ForgetExposureStarts();
    std::swap(a->mInstanceCount, b->mInstanceCount);
    std::swap(a->mInstanceMode, b->mInstanceMode);
    std::swap(a->mUserData, b->mUserData);
    return true;
}

bool cImageList::RemoveImage(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    return RemoveEntry(GetEntry(position));
}

// Unhooks and deletes the entry, which must belong to this list; that is not checked. Links behind
// it then resolve to whatever lies further in front.
bool cImageList::RemoveEntry(cLayerImage* entry) {
    if (entry == nullptr) {
        return false;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (entry->mPrevious != nullptr) {
        entry->mPrevious->mNext = entry->mNext;
    } else {
        mFirst = entry->mNext;
    }
    if (entry->mNext != nullptr) {
        entry->mNext->mPrevious = entry->mPrevious;
    } else {
        mLast = entry->mPrevious;
    }
    --mCount;
    // The cursor may point at the entry deleted below, and positions behind it move down by one.
    mCursor = nullptr;
    mCursorPosition = 0;
    ForgetExposureStarts();
    delete entry;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Attributes

template <class tValue>
tValue cImageList::ReadField(int32_t position, tValue cLayerImage::*field, tValue missing, bool resolve) {
    // The value is copied out while the lock is held. With resolve set, the field comes from the
    // entry that a link shows, not from the link.
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = resolve ? ResolveLink(GetEntry(position)) : GetEntry(position);
    return entry != nullptr ? entry->*field : missing;
}

// Does nothing when the position is invalid. It does not drop the kept exposure count, so it must
// not be used for mLink; the link methods change that flag themselves.
template <class tValue> void cImageList::WriteField(int32_t position, tValue cLayerImage::*field, const tValue& value) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (cLayerImage* entry = GetEntry(position)) {
        entry->*field = value;
    }
}

uint32_t cImageList::GetImageId(int32_t position) {
    return ReadField(position, &cLayerImage::mUniqueId, uint32_t(0));
}

int32_t cImageList::FindImageId(uint32_t uniqueId) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    // Tests the remembered entry first, and a hit in the search moves the cursor, so looking up
    // the position and then using it needs a single walk.
    if (mCursor != nullptr && mCursor->mUniqueId == uniqueId) {
        return mCursorPosition;
    }
    int32_t position = 0;
    for (cLayerImage* e = mFirst; e != nullptr; e = e->mNext, ++position) {
        if (e->mUniqueId == uniqueId) {
            mCursor = e;
            mCursorPosition = position;
            return position;
        }
    }
    return -1;
}

cGUID cImageList::GetImageAUID(int32_t position) {
    return ReadField(position, &cLayerImage::mImageAUID, cGUID());
}

void cImageList::SetImageAUID(int32_t position, const cGUID& id) {
    WriteField(position, &cLayerImage::mImageAUID, id);
}

// Follows links, unlike GetImageAUID: a link reports the AUID of the content it shows, and thus
// changes its answer when that image is stored anew.
cGUID cImageList::GetContentAUID(int32_t position) {
    return ReadField(position, &cLayerImage::mContentAUID, cGUID(), true);
}

cWString cImageList::GetImageName(int32_t position) {
    return ReadField(position, &cLayerImage::mName, cWString());
}

void cImageList::SetImageName(int32_t position, const cWString& name) {
    WriteField(position, &cLayerImage::mName, name);
}

uint32_t cImageList::GetImageMark(int32_t position) {
    return ReadField(position, &cLayerImage::mMark, uint32_t(0));
}

void cImageList::SetImageMark(int32_t position, uint32_t mark) {
    WriteField(position, &cLayerImage::mMark, mark);
}

int32_t cImageList::GetInstanceCount(int32_t position) {
    return ReadField(position, &cLayerImage::mInstanceCount, int32_t(0));
}

// A count above 1 makes this entry the head of an instance run: it and the links that walk back to
// it replay that many entries in front of it.
void cImageList::SetInstanceCount(int32_t position, int32_t count) {
    WriteField(position, &cLayerImage::mInstanceCount, count);
}

int32_t cImageList::GetInstanceMode(int32_t position) {
    return ReadField(position, &cLayerImage::mInstanceMode, int32_t(kInstanceRepeat));
}

void cImageList::SetInstanceMode(int32_t position, int32_t mode) {
    WriteField(position, &cLayerImage::mInstanceMode, mode);
}

// The pointer leads into the entry itself and is dead once the entry is removed. The lock no
// longer protects it after the return unless the caller holds it too.
cPointerArray* cImageList::GetUserData(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = GetEntry(position);
    return entry != nullptr ? &entry->mUserData : nullptr;
}

uint8_t cImageList::IsLink(int32_t position) {
    return ReadField(position, &cLayerImage::mLink, uint8_t(0));
}

// Counts the entries from the first up to and including position that are not links; the first
// entry counts even if it is one. For image, link, link, image, link the answers are 1, 1, 1, 2,
// 2.
int32_t cImageList::CountExposureStarts(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (position < 0 || position >= mCount) {
        return 0;
    }
    auto starts = [](const cLayerImage* entry, int32_t at) { return at == 0 || entry->mLink == 0 ? 1 : 0; };
    // From the first entry, or from the kept answer when that lies nearer.
    const cLayerImage* entry = mFirst;
    int32_t at = 0;
    int32_t count = starts(entry, 0);
    // The distance from the front equals position, so the kept answer is used when it is strictly
    // nearer. Asking for neighbouring positions in turn thus costs one step each.
    if (mStartsEntry != nullptr && std::abs(mStartsPosition - position) < position) {
        entry = mStartsEntry;
        at = mStartsPosition;
        count = mStartsCount;
    }
    while (at < position) {
        entry = entry->mNext;
        ++at;
        count += starts(entry, at);
    }
    while (at > position) {
        // The count includes the entry at hand, so it is subtracted before stepping back. In the
        // example above, going from position 3 with count 2 to position 2 gives 1.
        count -= starts(entry, at);
        entry = entry->mPrevious;
        --at;
    }
    mStartsEntry = entry;
    mStartsPosition = position;
    mStartsCount = count;
    return count;
}

// Links and packed frames are never reported as empty, whatever they show, because neither is
// resolved or decoded here. An invalid position gives false as well.
bool cImageList::IsImageEmpty(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = GetEntry(position);
    if (entry == nullptr || entry->mPackedFrame != nullptr || entry->mLink) {
        return false;
    }
    return SameTileContent(entry->mTiles, nullptr);
}

namespace {

// Bytes an entry accounts for: each tile's bytes divided among the slots that hold the tile, the sum divided among
// the entries that share the tile set.
double EntryMemorySize(const cLayerImage* entry) {
    const cImageTiles* tiles = entry->mTiles;
    if (tiles == nullptr) {
        return 0.0;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < tiles->TileCount(); ++i) {
        const cImageTile* tile = tiles->Tile(i);
        if (tile == nullptr) {
            continue;
        }
        // A tile of 1000 bytes held by 4 slots adds 250, and a set shared by 2 entries halves the
        // sum to 125 for each. The test also avoids a division by zero.
        const int32_t references = cDiskMap::RefCount(tile->mData);
        if (references > 0) {
            sum += double(tile->DataLength() / references);
        }
    }
    return sum / double(tiles->RefCount());
}

} // namespace

// A negative position asks for the whole list. Its shares are added as doubles and cut to an
// integer once, so the total can exceed the sum of the separate answers.
int64_t cImageList::MemorySize(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    if (position >= 0) {
        return MemorySizeOf(GetEntry(position));
    }
    double total = 0.0;
    for (const cLayerImage* e = mFirst; e != nullptr; e = e->mNext) {
        total += EntryMemorySize(e);
    }
    return int64_t(total);
}

int64_t cImageList::MemorySizeOf(const cLayerImage* entry) {
    if (entry == nullptr) {
        return 0;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    return int64_t(EntryMemorySize(entry));
}

// Asks for the tiles ahead of use. Links are not followed, so a link without tiles of its own
// loads nothing.
void cImageList::LoadImageTiles(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = GetEntry(position);
    if (entry == nullptr || entry->mTiles == nullptr) {
        return;
    }
    for (int32_t i = 0; i < entry->mTiles->TileCount(); ++i) {
        if (const cImageTile* tile = entry->mTiles->Tile(i)) {
            cDiskMapEntry::Prefetch(tile->mData);
        }
    }
}

// Hands out one element per tile, null where there is no tile. Each carries a reference, which the
// caller gives back with ReleaseTileEntries. Packed frames have no tile entries and give false.
bool cImageList::GetTileEntries(int32_t position, cPointerArray& entries) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = ResolveLink(GetEntry(position));
    if (entry == nullptr) {
        return false;
    }
    if (entry->mTiles != nullptr) {
        ClearPointerArray(entries);
        for (int32_t i = 0; i < entry->mTiles->TileCount(); ++i) {
            const cImageTile* tile = entry->mTiles->Tile(i);
            cDiskMapEntry* data = tile != nullptr ? tile->mData : nullptr;
            // The reference keeps the data alive after the lock is released, even if the image is
            // replaced meanwhile.
            cDiskMap::AddRef(data);
            entries.Append(data);
        }
        return true;
    }
    if (entry->mPackedFrame != nullptr) {
        return false;
    }
    entries.Append(nullptr, TileCount());
    return true;
}

// Copies the coded bytes into the caller's store, one pointer per tile in tile order, so they can
// be used without the lock. The pointers belong to the store and must not be freed one by one.
bool cImageList::GetTileData(int32_t position, cTileRunStore& store, cPointerArray& tiles, cRGBABlock* workImage) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = ResolveLink(GetEntry(position));
    if (entry == nullptr) {
        return false;
    }
    if (entry->mTiles != nullptr) {
        ClearPointerArray(tiles);
        for (int32_t i = 0; i < entry->mTiles->TileCount(); ++i) {
            const cImageTile* tile = entry->mTiles->Tile(i);
            const int32_t length = tile != nullptr ? tile->DataLength() : 0;
            uint8_t* copy = length > 0 ? store.Allocate(length) : nullptr;
            if (copy != nullptr && !cDiskMapEntry::Read(tile->mData, copy, length)) {
                // The bytes go back before the next Allocate, since GiveBack is told a length and
                // no address.
                store.GiveBack(length);
                copy = nullptr;
            }
            tiles.Append(copy);
        }
        return true;
    }
    if (entry->mPackedFrame != nullptr) {
        // A decode that failed would otherwise be composed as a transparent image.
        if (workImage == nullptr || GetImage(workImage, position) == 0) {
            return false;
        }
        // The frame is coded into an array of its own, so a failure leaves the caller's array as
        // it was.
        cPointerArray coded;
        if (!EncodeTiles(*workImage, store, coded)) {
            return false;
        }
        tiles.AppendAll(coded);
        return true;
    }
    tiles.Append(nullptr, TileCount());
    return true;
}

// The counterpart of GetTileEntries. The array is emptied afterwards, so a second call releases
// nothing twice.
void cImageList::ReleaseTileEntries(cPointerArray& entries) {
    for (int32_t i = 0; i < entries.Count(); ++i) {
        cDiskMap::ReleaseEntry(static_cast<cDiskMapEntry*>(entries[i]));
    }
    ClearPointerArray(entries);
}

// Returns the number of entries with a packed frame; a slot held by two entries is marked and
// counted twice.
int32_t cImageList::MarkPackedFramesInUse() {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    int32_t count = 0;
    for (const cLayerImage* e = mFirst; e != nullptr; e = e->mNext) {
        if (e->mPackedFrame != nullptr) {
            MarkPackSlotInUse(e->mPackedFrame);
            ++count;
        }
    }
    return count;
}

// Turns packed frames into stored tiles, those of packSource or, if it is null, of any source. The
// result tells only whether the user cancelled: frames that stay packed do not make it false.
bool cImageList::UnpackImages(const void* packSource) {
    using namespace nBase::nUserInteraction;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cProgressBarInterface* gauge = nullptr;
    bool shown = false;
    cRGBABlock* work = nullptr;
    bool cancelled = false;
    // When every frame to unpack is a slot of one source, that source reads its frames ahead on the worker pool
    // while this thread stores them in order.
    tPackSlot single = nullptr;
    for (const cLayerImage* e = mFirst; e != nullptr; e = e->mNext) {
        if (e->mPackedFrame == nullptr || (packSource != nullptr && !PackSlotBelongsTo(e->mPackedFrame, packSource)))
            continue;
        if (single == nullptr) {
            // A negative comparison marks slots of different sources. One such slot is enough to
            // give up reading ahead.
            single = e->mPackedFrame;
        } else if (PackSlotCompare(single, e->mPackedFrame) < 0) {
            single = nullptr;
            break;
        }
    }
    const auto unpack = [&] {
        int32_t position = 0;
        for (cLayerImage* e = mFirst; e != nullptr; e = e->mNext, ++position) {
            if (e->mPackedFrame != nullptr &&
                (packSource == nullptr || PackSlotBelongsTo(e->mPackedFrame, packSource))) {
                // The gauge appears with the first frame to unpack, so a list with nothing to do
                // shows none.
                if (!shown) {
                    CreateProgressBar(gauge);
                    if (gauge != nullptr) {
                        gauge->SetTitle(LocalizedText(kUnpackGaugeTitle));
                        gauge->SetTotal(mCount);
                        gauge->Show();
                    }
                    shown = true;
                }
                // One work image serves all frames. If it cannot be allocated the frames stay
                // packed, and the next one tries again.
                if (work == nullptr) {
                    work = new (std::nothrow) cRGBABlock(mWidth, mHeight);
                }
                if (work != nullptr && work->HasPixels()) {
                    mCursor = e;
                    mCursorPosition = position;
                    // A frame that cannot be rendered stays packed: storing the work image would store another
                    // frame.
                    if (PackSlotTakeImage(e->mPackedFrame, work) == 1 && work->Width() == mWidth &&
                        work->Height() == mHeight) {
                        PackSlotRelease(e->mPackedFrame);
                        e->mPackedFrame = nullptr;
                        e->mInstanceCount = 0;
                        EncodeImage(e, *work);
                    }
                }
            }
            // Reports entries passed, not frames unpacked, to match the total of mCount.
            // Cancelling keeps the frames stored so far; the rest stay packed and a later call can
            // go on.
            if (gauge != nullptr && gauge->SetPosition(position + 1)) {
                cancelled = true;
                break;
            }
        }
    };
    if (single != nullptr)
        PackSlotRenderWithReadAhead(single, unpack);
    else
        unpack();
    delete work;
    if (gauge != nullptr) {
        gauge->Hide();
        delete gauge;
    }
    return !cancelled;
}

bool cImageList::IsValidTileData(const uint8_t* data, int32_t size, int32_t width, int32_t height) {
    // The sign of size has to be tested before the cast to size_t, which would turn a negative
    // size into a huge one.
    if (data == nullptr || size <= 0 || size > kMaxTileDataBytes || width <= 0 || height <= 0 ||
        width > kImageTileSize || height > kImageTileSize) {
        return false;
    }
    return ValidateRLEBlock32(data, size_t(size), width, height);
}

// ---------------------------------------------------------------------------------------------------------------
// Links and instances

int32_t cImageList::ResolveLinkIndex(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = GetEntry(position);
    if (entry == nullptr || !entry->mLink) {
        // An invalid position comes back unchanged, so the result is not proof that the entry
        // exists.
        return position;
    }
    int32_t steps;
    ResolveWithSteps(entry, position, steps);
    return position - steps;
}

// Finds the nearest real image at or before position and ignores instance settings, so for a
// replaying link it can differ from ResolveLinkIndex. It gives -1 for a bad position and 0 when
// only links lead to the start.
int32_t cImageList::ResolveToImage(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = GetEntry(position);
    if (entry == nullptr) {
        return -1;
    }
    for (; entry != nullptr; entry = entry->mPrevious, --position) {
        if (!entry->mLink) {
            return position;
        }
    }
    return 0;
}

void cImageList::MakeLink(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = GetEntry(position);
    if (entry == nullptr || entry->mLink) {
        return;
    }
    entry->ReleaseContent();
    entry->mContentAUID = EmptyImageAUID();
    entry->mInstanceCount = 0;
    entry->mLink = 1;
    // The entry no longer starts an exposure, hence -1; Unlink reports the opposite change.
    ExposureStartsChanged(position, -1);
}

uint32_t cImageList::InsertLink(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = NewEntryAfter(position);
    if (entry == nullptr) {
        return 0;
    }
    entry->mContentAUID = EmptyImageAUID();
    entry->mLink = 1;
    // Needed again although the insertion already did it, because the link flag was set
    // afterwards.
    ForgetExposureStarts();
    return entry->mUniqueId;
}

void cImageList::Unlink(int32_t position) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = GetEntry(position);
    if (entry == nullptr || !entry->mLink) {
        return;
    }
    int32_t steps;
    cLayerImage* shown = ResolveWithSteps(entry, position, steps);
    entry->mLink = 0;
    ExposureStartsChanged(position, 1);
    // No image lies in front, so the entry becomes an empty image rather than sharing content with
    // itself.
    if (shown == entry) {
        entry->ReleaseContent();
        entry->mContentAUID = EmptyImageAUID();
        return;
    }
    // The entry goes on showing the same picture, now held as its own reference to the shared
    // content; a later store to either leaves the other alone.
    entry->ShareContentOf(*shown);
}

bool cImageList::SameImage(int32_t a, int32_t b) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* x = GetEntry(a);
    const cLayerImage* y = GetEntry(b);
    if (x == nullptr || y == nullptr) {
        return false;
    }
    if (x->mPackedFrame != nullptr || y->mPackedFrame != nullptr) {
        // Packed frames are compared by slot address here, so a packed frame and a stored image
        // are never the same, even with equal pixels.
        return x->mPackedFrame == y->mPackedFrame;
    }
    // Two links count as the same without being resolved; a link and a real image always differ.
    if (x->mLink && y->mLink) {
        return true;
    }
    if (x->mLink != y->mLink) {
        return false;
    }
    return SameTileContent(x->mTiles, y->mTiles) || cLayerImage::SameImage(x, y);
}

bool cImageList::SameImageAs(int32_t position, cImageList* other, int32_t otherPosition) {
    if (other == nullptr || position < 0) {
        return false;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* x = GetEntry(position);
    const cLayerImage* y = other->GetEntry(otherPosition);
    if (x == nullptr || y == nullptr) {
        return false;
    }
    if (x->mPackedFrame != nullptr || y->mPackedFrame != nullptr) {
        return x->mPackedFrame == y->mPackedFrame;
    }
    // Equal pointers mean a shared set, or no tiles on either side. The latter includes links,
    // which are not followed.
    if (x->mTiles == y->mTiles) {
        return true;
    }
    return cLayerImage::SameImage(x, y);
}

// Drops the content of q and makes it a link without instance settings. The content AUID of r is
// taken over, so q compares as equal to r. Callers have to drop the kept exposure count.
void cImageList::MakePlainLink(cLayerImage* q, const cLayerImage* r) {
    q->ReleaseContent();
    q->mContentAUID = r->mContentAUID;
    q->mLink = 1;
    q->mInstanceCount = 0;
    q->mInstanceMode = kInstanceRepeat;
}

// Goes back to the image that a plain link at r would show. If there are only links it returns r,
// so the result is null only for a null r.
cLayerImage* cImageList::NearestImageAtOrBefore(cLayerImage* r) {
    for (cLayerImage* s = r; s != nullptr; s = s->mPrevious) {
        if (!s->mLink) {
            return s;
        }
    }
    return r;
}

// Turns images equal to the one shown before them into links and returns how many. A A A B B
// becomes A, link, link, B, link with the result 3.
int32_t cImageList::LinkRepeatedImages(int32_t start, int32_t count) {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    int32_t linked = 0;
    cLayerImage* q = GetEntry(start);
    for (int32_t i = 0; q != nullptr && i < count; ++i, q = q->mNext) {
        cLayerImage* r = q->mPrevious;
        if (q->mLink || r == nullptr) {
            continue;
        }
        // Compares with the image in front of the run, since the direct neighbour may have become
        // a link in the step before and hold no tiles any more.
        if (cLayerImage::SameImage(NearestImageAtOrBefore(r), q)) {
            MakePlainLink(q, r);
            ++linked;
        }
    }
    mCursor = nullptr;
    ForgetExposureStarts();
    return linked;
}

int32_t cImageList::LinkLike(int32_t start, int32_t count, cImageList* other) {
    if (other == nullptr) {
        return 0;
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    int32_t linked = 0;
    cLayerImage* q = GetEntry(start);
    for (int32_t i = 0; q != nullptr && i < count; ++i, q = q->mNext) {
        cLayerImage* r = q->mPrevious;
        // i counts from 0 while q began at start, so entry 0 of the other list stands for entry
        // start here. An image is linked only where the other list has a link and the pixels agree
        // as well.
        if (q->mLink || r == nullptr || other->IsLink(i) == 0) {
            continue;
        }
        if (cLayerImage::SameImage(NearestImageAtOrBefore(r), q)) {
            MakePlainLink(q, r);
            ++linked;
        }
    }
    mCursor = nullptr;
    ForgetExposureStarts();
    return linked;
}

int32_t cImageList::LinkSimilarImages(int32_t start, int32_t count, double threshold) {
    using namespace nBase::nUserInteraction;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cProgressBarInterface* gauge = nullptr;
    CreateProgressBar(gauge);
    if (gauge != nullptr) {
        gauge->SetTitle(LocalizedText(kLinkSimilarGaugeTitle));
        gauge->SetTotal(count);
        gauge->Show();
    }
    // Dividing by this value makes the threshold independent of the image size. An image of 100 by
    // 100 gives 10200000, so a difference of 102000 becomes 0.01.
    const double area = double(mWidth) * double(mHeight) * 1020.0;
    int32_t linked = 0;
    cLayerImage* r = nullptr;
    bool keepR = false;
    cLayerImage* q = GetEntry(start);
    for (int32_t i = 0; q != nullptr && i < count; ++i, q = q->mNext) {
        // After a link r stays on the entry in front of the run. Following entries are measured
        // against the image that will be shown in their place, so small changes from frame to
        // frame cannot add up unnoticed.
        if (!keepR) {
            r = q->mPrevious;
        }
        keepR = false;
        // An image without area is never linked, which also keeps the division below from dividing
        // by zero.
        if (!q->mLink && r != nullptr && area > 0.0) {
            cLayerImage* s = NearestImageAtOrBefore(r);
            int64_t difference;
            if (s->mContentAUID == q->mContentAUID || s->mImageAUID == q->mImageAUID) {
                difference = 0;
            } else if (s->mPackedFrame != nullptr || q->mPackedFrame != nullptr) {
                // Packed frames are not decoded here: only the same slot counts as similar.
                difference = PackSlotCompare(s->mPackedFrame, q->mPackedFrame) == 1 ? 0 : INT64_MAX;
            } else {
                // A missing tile set counts as a transparent image.
                difference = cImageTiles::Difference(s->mTiles, q->mTiles);
            }
            // The comparison is strict: with a threshold of 0 not even identical images are
            // linked.
            if (double(difference) / area < threshold) {
                MakePlainLink(q, r);
                ++linked;
                keepR = true;
            }
        }
        if (gauge != nullptr) {
            // The answer of the gauge is ignored, so unlike UnpackImages this run cannot be
            // cancelled.
            gauge->SetPosition(i + 1);
        }
    }
    if (gauge != nullptr) {
        gauge->Hide();
        delete gauge;
    }
    mCursor = nullptr;
    // MakePlainLink changed link flags without telling the list, so the kept count is dropped once
    // for the whole run.
    ForgetExposureStarts();
    return linked;
}
