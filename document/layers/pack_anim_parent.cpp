/*
 * Maps a range of frames from a frame source onto a number of slots, choosing or mixing frames,
 * converting fields, scaling and turning the picture as it is drawn. A slot is the address of an
 * entry in its source's pointer table, and that entry points back to the source, so the PackSlot
 * functions need only the slot. Drawing runs from RenderSlot or TakeSlot through Open and
 * LoadFrame, with the source's lock held because the frame and blend images are shared. Rendering
 * in rising order can have its frames read ahead by a thread pool. WritePackSources numbers the
 * sources in use, which must happen before slot references are written; ReadPackSources rebuilds
 * or reclaims sources under those numbers.
 */
#include "document/layers/pack_anim_parent.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "document/image_list.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/layers/run_length_row.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/parallel.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/alpha_load_mode.h"
#include "image/quarter_turn.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace nPackSources {
namespace {
cPackSourceHooks gDefaultHooks;
// Never null, so Hooks() can hand out a reference without a test.
cPackSourceHooks* gHooks = &gDefaultHooks;
} // namespace

cPackSourceHooks& Hooks() {
    return *gHooks;
}

// Null puts the default hooks back. The object is not owned here: it has to stay alive until other
// hooks are installed.
void InstallHooks(cPackSourceHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nPackSources

namespace {

// The list of all sources and the in-use registry. Sources are made and read on the interface thread, but the last
// reference may go on a proxy or playback thread, so the list has a lock of its own (taken after a source's lock).
nOS::cProcessLock& ListLock() {
    // A local static is built at first use, so sources made during start-up of other code still
    // find a working lock.
    static nOS::cProcessLock lock;
    return lock;
}

// Holds plain pointers: Init adds a source and the destructor takes it out.
cPointerArray& AllSources() {
    static cPointerArray list;
    return list;
}

// Holds slots, not sources, and each slot at most once.
cPointerArray& InUse() {
    static cPointerArray list;
    return list;
}

// Quotients of the frame choice are truncated after a small lift, so that products meant to be whole numbers do not
// fall just below them.
int32_t Truncated(double value) {
    // For example 2.999999 becomes 3.000009 and gives 3, not 2. The upper limit keeps the
    // conversion to 32 bits within range.
    return value <= 0.0 ? 0 : int32_t(std::min(value + 1e-5, 2147483647.0));
}

// The field a field mode gives for the first (k = 1) or second (k = 2) field: mode 1 keeps the order, mode 2 swaps
// it, mode 0 is the whole frame.
int32_t FieldOf(int32_t mode, int32_t k) {
    if (mode == 1)
        return k;
    // The second field (k = 2) of mode 2 gives 3 - 2 = 1, and the first gives 2.
    if (mode == 2)
        return 3 - k;
    return 0;
}

void PutBig32(uint8_t* at, int32_t value) {
    // Shifting the unsigned copy gives the same bytes for negative numbers on every platform, the
    // highest byte first.
    const uint32_t v = uint32_t(value);
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}

void PutBig16(uint8_t* at, int32_t value) {
    // Keeps the low 16 bits. GetBig16 reads them back as unsigned, so values from 0 to 65535
    // survive the round trip.
    at[0] = uint8_t(uint32_t(value) >> 8);
    at[1] = uint8_t(value);
}

int32_t GetBig32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]));
}

int32_t GetBig16(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]));
}

// The bytes of narrow text that fit a field of capacity bytes with its terminator, never cutting a UTF-8 sequence.
int32_t FittingLength(const char* text, int32_t length, int32_t capacity) {
    // Strictly less, because one byte of the field belongs to the terminator.
    if (length < capacity)
        return length;
    int32_t cut = capacity - 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence. With capacity 4 and the bytes a, b,
    // C3, A9, d the cut starts at 3, finds A9 there and steps back to 2, so the whole two-byte
    // letter is dropped and "ab" stays.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// Sources made from records never hold more slots than this: a slot costs memory before any frame is read.
constexpr int32_t kMaxRecordSlots = 1 << 20;

} // namespace

// ---- construction ------------------------------------------------------------------------------------------------

cPackAnimParent::cPackAnimParent(const cWString& path, int32_t alphaMode, int32_t first, int32_t last,
                                 int32_t sourceWidth, int32_t sourceHeight, int32_t sourceFieldMode,
                                 int32_t targetWidth, int32_t targetHeight, int32_t targetFieldMode, int32_t slotCount,
                                 int32_t blend, int32_t rotation)
    : mPath(path), mFromFile(1), mNeedsOpen(1) {
    // The file is not touched yet; the first Open() does that, so making a source for a slow or
    // missing file costs nothing.
    Init(alphaMode, first, last, sourceWidth, sourceHeight, sourceFieldMode, targetWidth, targetHeight, targetFieldMode,
         slotCount, blend, rotation);
}

cPackAnimParent::cPackAnimParent(cPackFrameSource* source, int32_t alphaMode, int32_t first, int32_t last,
                                 int32_t sourceWidth, int32_t sourceHeight, int32_t sourceFieldMode,
                                 int32_t targetWidth, int32_t targetHeight, int32_t targetFieldMode, int32_t slotCount,
                                 int32_t blend, int32_t rotation)
    : mFromFile(0), mNeedsOpen(0), mSource(source) {
    // The source passed in is owned from here on and deleted by the destructor. It counts as open
    // already.
    Init(alphaMode, first, last, sourceWidth, sourceHeight, sourceFieldMode, targetWidth, targetHeight, targetFieldMode,
         slotCount, blend, rotation);
}

// Common part of both constructors. It stores the description, fills the slot table and puts the
// source on the global list as its last step, when the fields that others read from the list are
// set.
void cPackAnimParent::Init(int32_t alphaMode, int32_t first, int32_t last, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t sourceFieldMode, int32_t targetWidth, int32_t targetHeight, int32_t targetFieldMode,
                           int32_t slotCount, int32_t blend, int32_t rotation) {
    mAlphaMode = alphaMode;
    mFirstFrame = first;
    mLastFrame = last;
    mSourceWidth = sourceWidth;
    mSourceHeight = sourceHeight;
    mSourceFieldMode = sourceFieldMode;
    mTargetWidth = targetWidth;
    mTargetHeight = targetHeight;
    mTargetFieldMode = targetFieldMode;
    // Both ends count, so frames 10 to 14 make 5. The sum is done in 64 bits because 0 to
    // 2147483647 would not fit in 32; a last frame before the first gives 0, and nothing is drawn
    // then.
    const int64_t count = int64_t(last) - first + 1;
    mSourceFrameCount = int32_t(std::clamp<int64_t>(count, 0, INT32_MAX));
    mSlotCount = std::max(slotCount, 0);
    mBlend = blend;
    mRotation = rotation;
    // 90 and 270 degrees leave a remainder and set this; 0 and 180 do not.
    mQuarterTurn = rotation % 180 != 0 ? 1 : 0;
    // With equal field modes and one slot per frame there is nothing to mix, so the plain path,
    // which can also read ahead, is taken.
    if (mSourceFieldMode == mTargetFieldMode && mSlotCount == mSourceFrameCount)
        mBlend = 0;
    mPreviews = new (std::nothrow) cPreview[size_t(mSlotCount) + 1];
    // Previews are looked up by slot number, so a source without the array must not have slots
    // either.
    if (mPreviews == nullptr)
        mSlotCount = 0;
    mSlots.SetCapacity(mSlotCount);
    // Each entry holds this source's address, which is what OfSlot reads. Slots given out are
    // addresses inside this table, so it must not grow or move after this point.
    mSlots.Append(this, mSlotCount);
    // If the table came out shorter than asked, the count follows it, so that GetItem never points
    // past the end.
    if (mSlots.Count() != mSlotCount)
        mSlotCount = mSlots.Count();
    nOS::cProcessLockGuard hold(ListLock());
    AllSources().Append(this);
}

cPackAnimParent::~cPackAnimParent() {
    delete mFrameImage;
    delete mBlendImage;
    delete mSpareImage;
    delete mSource;
    if (mPreviews != nullptr) {
        for (int32_t i = 0; i < mSlotCount; ++i)
            cDiskMap::ReleaseEntry(mPreviews[i].entry);
        delete[] mPreviews;
    }
    // The source leaves the list and its slots leave the registry under one hold, so nobody with
    // the lock sees a registered slot whose source is gone.
    nOS::cProcessLockGuard hold(ListLock());
    AllSources().Remove(this);
    // Runs backwards because RemoveAt moves the later entries down. Reading through this source's
    // own slots still works here: the slot table is a member and is destroyed only after this body
    // ends.
    for (int32_t i = InUse().Count() - 1; i >= 0; --i) {
        if (OfSlot(InUse()[i]) == this)
            InUse().RemoveAt(i);
    }
}

// ---- slot references -----------------------------------------------------------------------------------------------

tPackSlot cPackAnimParent::GetItem(cPackAnimParent* parent, int32_t i) {
    // Out-of-range numbers give null, which the PackSlot functions accept as "no slot".
    if (parent == nullptr || i < 0 || i >= parent->mSlotCount)
        return nullptr;
    return &parent->mSlots.Items()[i];
}

cPackAnimParent* cPackAnimParent::OfSlot(tPackSlot slot) {
    // Reads the memory the slot points at, so a slot that is not null must belong to a source that
    // is still alive.
    return slot != nullptr ? static_cast<cPackAnimParent*>(*static_cast<void**>(slot)) : nullptr;
}

int32_t cPackAnimParent::IndexOfSlot(tPackSlot slot) {
    const cPackAnimParent* parent = OfSlot(slot);
    // The distance from the start of the table: the third entry gives 2. A null slot gives -1.
    return parent != nullptr ? int32_t(static_cast<void**>(slot) - parent->mSlots.Items()) : -1;
}

void PackSlotAddRef(tPackSlot slot) {
    if (cPackAnimParent* parent = cPackAnimParent::OfSlot(slot))
        parent->mReferenceCount.fetch_add(1);
}

void PackSlotRelease(tPackSlot slot) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    // fetch_sub returns the count before the subtraction, so just one thread sees 1 and deletes
    // the source even when two let go at once. After this call the slot may point at freed memory.
    if (parent != nullptr && parent->mReferenceCount.fetch_sub(1) == 1)
        delete parent;
}

tPackSlot PackSlotOffset(tPackSlot slot, int32_t n) {
    // Added in 64 bits, so a huge n cannot wrap round into the valid range. A null slot counts as
    // -1 here and an offset of 1 would make it 0, which is why the parent is tested as well.
    const int64_t index = int64_t(cPackAnimParent::IndexOfSlot(slot)) + n;
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    if (parent == nullptr || index < 0 || index >= parent->SlotCount())
        return nullptr;
    return cPackAnimParent::GetItem(parent, int32_t(index));
}

int32_t PackSlotCount(tPackSlot slot) {
    const cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    return parent != nullptr ? parent->SlotCount() : 0;
}

// 1 means the same slot, 0 two slots of one source, -1 different sources or a null on either side,
// even when both are null.
int32_t PackSlotCompare(tPackSlot a, tPackSlot b) {
    if (a == nullptr || b == nullptr)
        return -1;
    if (a == b)
        return 1;
    return cPackAnimParent::OfSlot(a) == cPackAnimParent::OfSlot(b) ? 0 : -1;
}

bool PackSlotBelongsTo(tPackSlot slot, const void* source) {
    return slot != nullptr && cPackAnimParent::OfSlot(slot) == source;
}

// Turns the number pair of a stored reference back into a slot. The numbers hold only after
// WritePackSources or ReadPackSources has given them out, and the slot comes back without a
// reference taken for the caller.
tPackSlot FindPackSlot(int32_t index, int32_t sourceId) {
    nOS::cProcessLockGuard hold(ListLock());
    const cPointerArray& list = AllSources();
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto* parent = static_cast<cPackAnimParent*>(list[i]);
        if (parent->SourceId() == sourceId)
            return cPackAnimParent::GetItem(parent, index);
    }
    return nullptr;
}

void MarkPackSlotInUse(tPackSlot slot) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    if (parent == nullptr)
        return;
    nOS::cProcessLockGuard hold(ListLock());
    // Counts each call, while the registry below takes a slot once: marking one slot twice gives a
    // usage of 2 and one entry.
    ++parent->mUsage;
    if (InUse().IndexOf(slot) < 0)
        InUse().Append(slot);
}

// Has to run before the slots in use are marked afresh, or sources that are no longer used would
// keep their old count and be saved.
void ResetPackUsage() {
    nOS::cProcessLockGuard hold(ListLock());
    const cPointerArray& list = AllSources();
    for (int32_t i = 0; i < list.Count(); ++i)
        static_cast<cPackAnimParent*>(list[i])->mUsage = 0;
    InUse().RemoveAt(0, InUse().Count());
}

const cPointerArray& GetPackSourceList() {
    // This is the list itself, not a copy, so it changes as sources are made and deleted.
    return AllSources();
}

int32_t GetPackReferenceCount(tPackSlot slot) {
    if (const cPackAnimParent* parent = cPackAnimParent::OfSlot(slot))
        return parent->ReferenceCount();
    // Without a slot the answer is the sum over all sources.
    nOS::cProcessLockGuard hold(ListLock());
    int32_t sum = 0;
    const cPointerArray& list = AllSources();
    for (int32_t i = 0; i < list.Count(); ++i)
        sum += static_cast<cPackAnimParent*>(list[i])->ReferenceCount();
    return sum;
}

void FreeAllPackSources() {
    // A source that an image list still refers to is left to its last reference: deleting it here would leave that
    // list pointing at freed memory.
    for (;;) {
        cPackAnimParent* parent = nullptr;
        {
            // The lock covers only the search. The destructor takes it again and shortens the
            // list, so each pass deletes one source and then searches from the end anew.
            nOS::cProcessLockGuard hold(ListLock());
            const cPointerArray& list = AllSources();
            for (int32_t i = list.Count() - 1; i >= 0 && parent == nullptr; --i) {
                auto* candidate = static_cast<cPackAnimParent*>(list[i]);
                if (candidate->ReferenceCount() <= 0)
                    parent = candidate;
            }
        }
        if (parent == nullptr)
            break;
        delete parent;
    }
    nOS::cProcessLockGuard hold(ListLock());
    // The registry is emptied even where sources stay alive, since their references are counted
    // separately.
    InUse().RemoveAt(0, InUse().Count());
}

// ---- opening and loading -------------------------------------------------------------------------------------------

bool cPackAnimParent::Open() {
    if (mFromFile == 0)
        return mSource != nullptr;
    // RenderSlot and RenderWithReadAhead call in with this lock already held, so it has to be a
    // lock that its holder can take again. A thread that waited here finds the work done by the
    // test that follows.
    nOS::cProcessLockGuard hold(*this);
    if (mNeedsOpen == 0)
        return mSource != nullptr;
    // Only a regular file is handed to the readers: a pipe or a device named by a clip file would block or never end.
    if (mPath.Length() == 0 || cFilePath(mPath).TypeOnDisk() != kFileTypeFile)
        return false;
    const cNarrowText path(mPath);
    // The alpha mode is a global setting, so it is changed only around the opening and put back
    // before the result is looked at; a failed opening leaves it as it was.
    const int32_t previous = SetAlphaLoadMode(mAlphaMode);
    cPackFrameSource* source = nPackSources::Hooks().OpenFile(path.Data());
    SetAlphaLoadMode(previous);
    if (source == nullptr)
        return false;
    // The former source goes only once the new one exists. After a failure mNeedsOpen stays set,
    // and the next call tries again.
    delete mSource;
    mSource = source;
    mNeedsOpen = 0;
    return true;
}

// Brings frame n, counted from mFirstFrame, into mFrameImage. The image and mDecodedFrame are
// shared by all drawing of this source, so the callers hold its lock.
bool cPackAnimParent::LoadFrame(int32_t n) {
    if (!Open() || n < 0 || n >= mSourceFrameCount)
        return false;
    if (mFrameImage == nullptr) {
        // The frame image has the size of the source's own frames; fitting them to the picture's
        // size is left to the drawing.
        const int32_t width = mSource->Width();
        const int32_t height = mSource->Height();
        if (width <= 0 || height <= 0)
            return false;
        mFrameImage = new (std::nothrow) cRGBABlock(width, height);
        if (mFrameImage == nullptr)
            return false;
        // An image without pixel memory must not be kept, because the next call would find a
        // pointer that is not null and skip the creation.
        if (!mFrameImage->HasPixels()) {
            delete mFrameImage;
            mFrameImage = nullptr;
            return false;
        }
    }
    // Neighbouring slots and the two fields of a slot often need the same frame, which is then
    // decoded once.
    if (n == mDecodedFrame)
        return true;
    // The frame image no longer holds a known frame while the source writes into it.
    mDecodedFrame = -1;
    if (!ReadFrame(n))
        return false;
    mDecodedFrame = n;
    return true;
}

// ---- reading ahead -------------------------------------------------------------------------------------------------

// The frames read ahead for the rendering thread (the owner) by the other participants of a pool run. Frame k goes
// into images[k % window] once the owner has gone past frame k - window; the owner takes frames in rising order,
// swapping the ready image with its frame image. Frames it passes over are dropped once their readers are done.
struct cPackAnimParent::cReadAhead {
    // A frame goes from kWaiting to kReading and then to kRead or kFailed. Frames that the owner
    // reads directly in Take stay kWaiting.
    enum : uint8_t { kWaiting, kReading, kRead, kFailed };

    cPackAnimParent* parent = nullptr;
    // The thread that called RenderWithReadAhead. ReadFrame and RunReadAheadJob compare against it
    // to tell the owner from the other participants.
    std::thread::id owner;
    // Touched by the owner thread only, so it needs no lock. It keeps a second job given to that
    // thread from rendering again.
    bool ownerDone = false;
    const std::function<void()>* render = nullptr;
    int32_t count = 0;
    std::vector<std::unique_ptr<cRGBABlock>> images;

    // Guards the members below it and the hand-over of the images.
    std::mutex lock;
    std::condition_variable changed;
    // Frames below next have been handed to a reader (or passed over); frames below released are done with.
    int32_t next = 0;
    int32_t released = 0;
    // Readers that are writing into an image at the moment, outside the lock; Stop waits until it
    // is 0.
    int32_t inFlight = 0;
    bool stopped = false;
    std::vector<uint8_t> state;
    // One list per frame, so warnings come up when the owner reaches the frame and not in the
    // order in which the readers finish.
    std::vector<std::vector<nBase::nUserInteraction::cKeptWarning>> warnings;

    int32_t Window() const { return int32_t(images.size()); }
    // Called by several threads at once without the source's lock, which is why read-ahead is used
    // only when the source says it reads frames concurrently.
    bool Read(int32_t k, cRGBABlock* image) const {
        return parent->mSource->GetFrame(int32_t(int64_t(parent->mFirstFrame) + k), image);
    }

    // Whether a frame may be handed to a reader now: one is left, and its image is free.
    bool CanHandOut() const { return next < count && next < released + Window(); }

    // Reads the next frame into its image (with `held` taken, and CanHandOut true); the lock is let go meanwhile.
    void ReadNext(std::unique_lock<std::mutex>& held) {
        // Number and state are claimed before the lock is let go, so no two readers get the same
        // frame and Take can see that this one is busy.
        const int32_t k = next++;
        state[size_t(k)] = kReading;
        ++inFlight;
        // With a window of 4, frames 0 to 3 use images 0 to 3, and frame 4 gets image 0 once frame
        // 0 is released. The pointer stays valid without the lock because Take does not swap out
        // an image that is being read into.
        cRGBABlock* image = images[size_t(k % Window())].get();
        held.unlock();
        std::vector<nBase::nUserInteraction::cKeptWarning> kept;
        bool read = false;
        {
            // Nothing is shown while reading ahead: the owner shows it when it takes the frame.
            nBase::nUserInteraction::cWarningKeeper keeper;
            read = Read(k, image);
            kept = keeper.TakeAll();
        }
        held.lock();
        state[size_t(k)] = read ? kRead : kFailed;
        warnings[size_t(k)] = std::move(kept);
        --inFlight;
        // The owner, the readers and Stop wait on one condition variable for different things, so
        // all are woken; waking just one could reach a thread that has nothing to do.
        changed.notify_all();
    }

    // A participant other than the owner: reads frames until the rendering ends.
    void Work() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return stopped || CanHandOut(); });
            // Tested before anything is handed out: once the rendering is over, the remaining
            // frames are not needed.
            if (stopped)
                return;
            ReadNext(held);
        }
    }

    // The owner: frame n into its frame image (which may be swapped for a read-ahead image of the same size).
    bool Take(int32_t n, cRGBABlock*& image) {
        std::unique_lock<std::mutex> held(lock);
        // A frame behind the owner has given up its image already, so going back, say to 3 after
        // 5, reads it directly.
        if (n < released) {
            held.unlock();
            return Read(n, image);
        }
        // The frames passed over are dropped once no reader writes into their images any more.
        changed.wait(held, [&] {
            // Raising `released` lets the images of the frames below n be used again, so a reader
            // still writing into one of them has to finish first.
            for (int32_t j = released; j < n && j < next; ++j)
                if (state[size_t(j)] == kReading)
                    return false;
            return true;
        });
        released = n;
        // No reader has been given frame n, so the owner reads it into its own image and moves
        // both marks past it; the readers carry on from n + 1.
        if (next <= n) {
            next = n + 1;
            released = n + 1;
            changed.notify_all();
            held.unlock();
            return Read(n, image);
        }
        // While its frame is still being read, the owner reads the next one itself rather than wait: with fewer
        // readers than reading needs, the owner would otherwise stand idle for most of each frame.
        while (state[size_t(n)] == kReading) {
            if (CanHandOut())
                ReadNext(held);
            else
                changed.wait(held, [&] { return state[size_t(n)] != kReading || CanHandOut(); });
        }
        // A failed frame leaves the owner's image where it is; only one that was read is swapped.
        const bool read = state[size_t(n)] == kRead;
        if (read) {
            std::unique_ptr<cRGBABlock>& ready = images[size_t(n % Window())];
            // The finished image leaves the ring and the owner's old one takes its place, so no
            // pixels are copied and the ring keeps its number of images. release() must come
            // before reset(), which would otherwise delete the finished image.
            cRGBABlock* taken = ready.release();
            ready.reset(image);
            image = taken;
        }
        std::vector<nBase::nUserInteraction::cKeptWarning> kept = std::move(warnings[size_t(n)]);
        // Only after the swap may the image at this place be used for frame n + Window().
        released = n + 1;
        changed.notify_all();
        // Warnings are shown without the lock, so the readers do not stand still while the user
        // reads them.
        held.unlock();
        nBase::nUserInteraction::ShowKeptWarnings(kept);
        return read;
    }

    // Ends the reading and waits for the readers still at work.
    void Stop() {
        std::unique_lock<std::mutex> held(lock);
        stopped = true;
        changed.notify_all();
        // The readers use images and counters of an object on the stack of RenderWithReadAhead, so
        // none may still be at work when this returns.
        changed.wait(held, [&] { return inFlight == 0; });
    }
};

bool cPackAnimParent::ReadFrame(int32_t n) {
    // Only the thread that began the read-ahead takes from it; another thread drawing the same
    // source reads directly. mFrameImage is passed by reference because Take may put a different
    // image in its place.
    if (mReadAhead != nullptr && mReadAhead->owner == std::this_thread::get_id())
        return mReadAhead->Take(n, mFrameImage);
    return mSource->GetFrame(int32_t(int64_t(mFirstFrame) + n), mFrameImage);
}

void cPackAnimParent::RunReadAheadJob(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)process;
    (void)first;
    (void)last;
    cReadAhead* ahead = static_cast<cReadAhead*>(user);
    // The job numbers do not matter: a participant's part follows from its thread. The owner's
    // first job renders, and every other job reads.
    if (ahead->owner == std::this_thread::get_id() && !ahead->ownerDone) {
        ahead->ownerDone = true;
        (*ahead->render)();
        // Without this the readers would wait for ever for images to come free, and the pool run
        // would not end.
        ahead->Stop();
        return;
    }
    ahead->Work();
}

// Runs `render` on this thread while the pool reads the coming frames. Where that does not apply,
// `render` is simply called, so it runs once in either case.
void cPackAnimParent::RenderWithReadAhead(const std::function<void()>& render) {
    // Frames ahead: two per processor, within a memory budget.
    constexpr int64_t kReadAheadBytes = int64_t(256) << 20;
    const int32_t processors = nOS::GetProcessorCount();
    cReadAhead ahead;
    bool readAhead = false;
    int32_t width = 0;
    int32_t height = 0;
    {
        nOS::cProcessLockGuard hold(*this);
        // Slot a must be exactly frame a: only then does drawing the slots in order ask for frames
        // in rising order, each of them whole.
        const bool oneForOne = mBlend == 0 && mSourceFieldMode == 0 && mTargetFieldMode == 0 &&
                               mSlotCount == mSourceFrameCount && mSourceFrameCount > 1;
        // Tested from cheap to costly: the file is opened only if the rest allows it, and mSource
        // is used only after Open() has succeeded.
        readAhead = mReadAhead == nullptr && processors >= 2 && oneForOne && Open() &&
                    mSource->ReadsFramesConcurrently() && mSource->Width() > 0 && mSource->Height() > 0;
        if (readAhead) {
            width = mSource->Width();
            height = mSource->Height();
        }
    }
    if (readAhead) {
        // A 1920 x 1080 frame takes 8294400 bytes, so the budget holds 32 of them. With 8
        // processors and 300 frames the window is min(16, 300, 32) = 16. A frame larger than the
        // whole budget gives 0 and so no read-ahead.
        const int64_t frameBytes = int64_t(width) * height * 4;
        const int64_t window =
            std::min<int64_t>({int64_t(2) * processors, mSourceFrameCount, kReadAheadBytes / frameBytes});
        for (int64_t i = 0; i < window; ++i) {
            std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
            // Running out of memory only makes the window shorter; the images already made are
            // used if there are at least two.
            if (!image || !image->HasPixels())
                break;
            ahead.images.push_back(std::move(image));
        }
        readAhead = ahead.images.size() >= 2;
    }
    if (readAhead) {
        ahead.parent = this;
        ahead.owner = std::this_thread::get_id();
        ahead.render = &render;
        ahead.count = mSourceFrameCount;
        ahead.state.assign(size_t(ahead.count), cReadAhead::kWaiting);
        ahead.warnings.resize(size_t(ahead.count));
        // Held just while the pointer is tested and set. It must be free again before the pool
        // starts, because the drawing takes this lock.
        nOS::cProcessLockGuard hold(*this);
        // Another thread may have begun a read-ahead of its own meanwhile.
        readAhead = mReadAhead == nullptr;
        if (readAhead)
            mReadAhead = &ahead;
    }
    if (!readAhead) {
        render();
        return;
    }
    // One job per participant; this thread's job renders.
    nOS::RunParallelCallback(&RunReadAheadJob, 0, processors - 1, &ahead);
    nOS::cProcessLockGuard hold(*this);
    // The read-ahead object ends with this function, so the pointer to it must go first.
    mReadAhead = nullptr;
}

void PackSlotRenderWithReadAhead(tPackSlot slot, const std::function<void()>& render) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    // `render` runs even without a slot, so the caller need not test for one.
    if (parent == nullptr) {
        render();
        return;
    }
    // The renders may give back the last references of the image-list entries: the source stays until the
    // read-ahead is over.
    PackSlotAddRef(slot);
    parent->RenderWithReadAhead(render);
    PackSlotRelease(slot);
}

// Field index f of an interlaced source: frame f / 2, and the field that the parity and the source's field order
// give.
bool cPackAnimParent::LoadField(int32_t fieldIndex, int32_t& field) {
    // Field index 5 is the second field of frame 2: field 2 in mode 1, field 1 in mode 2.
    field = FieldOf(mSourceFieldMode, (fieldIndex & 1) + 1);
    return LoadFrame(fieldIndex / 2);
}

bool cPackAnimParent::EnsureBlendImage() {
    // The blend image copies the size of the frame image, so a frame must have been loaded before.
    if (mFrameImage == nullptr)
        return false;
    // An image of the right size is used again, which saves an allocation for each blended slot.
    if (mBlendImage != nullptr && mBlendImage->Width() == mFrameImage->Width() &&
        mBlendImage->Height() == mFrameImage->Height())
        return true;
    delete mBlendImage;
    mBlendImage = new (std::nothrow) cRGBABlock(mFrameImage->Width(), mFrameImage->Height());
    if (mBlendImage != nullptr && !mBlendImage->HasPixels()) {
        delete mBlendImage;
        mBlendImage = nullptr;
    }
    return mBlendImage != nullptr;
}

// ---- blending between source frames --------------------------------------------------------------------------------

bool cPackAnimParent::Average(double b, double c, int32_t slot, int32_t field) {
    // The blend image still holds the mix for this slot and field, so drawing it again costs no
    // decoding.
    if (mBlendKey[0] == slot && mBlendKey[1] == field && mBlendImage != nullptr)
        return true;
    // The key is cleared before the image is written to, so a failure half-way cannot pass off a
    // partial mix as finished.
    mBlendKey[0] = mBlendKey[1] = -1;
    const bool interlaced = mSourceFieldMode != 0;
    // An interlaced source is mixed field by field: positions count fields, two per frame, so 1.5
    // frames becomes field position 3.
    if (interlaced) {
        b *= 2.0;
        c *= 2.0;
    }
    const int32_t units =
        interlaced ? int32_t(std::min<int64_t>(int64_t(mSourceFrameCount) * 2, INT32_MAX)) : mSourceFrameCount;
    // Loads unit u (a frame, or a field of an interlaced source) and hands back the field to take from it.
    auto load = [&](int32_t u, int32_t& unitField) {
        // Positions outside the material use its first or last unit.
        u = std::clamp(u, 0, std::max(units - 1, 0));
        if (interlaced)
            return LoadField(u, unitField);
        unitField = 0;
        return LoadFrame(u);
    };
    // From here each unit is mixed in by its share of the span so far. For b = 0.5 and c = 2.25,
    // unit 0 is copied with k = 0.5; unit 1 gets weight 256 - 85 = 171, and k becomes 1.5; unit 2
    // gets 256 - 219 = 37. The shares come to about 0.29, 0.57 and 0.14, which is 0.5, 1 and 0.25
    // out of 1.75.
    const int32_t i = int32_t(std::floor(b));
    const int32_t e = int32_t(std::floor(c));
    int32_t unitField = 0;
    if (!load(i, unitField) || !EnsureBlendImage())
        return false;
    mFrameImage->DeinterlaceTo(unitField, mBlendImage, 0);
    double k = 1.0 - (b - i);
    for (int32_t j = i + 1; j < e && j < units; ++j) {
        if (!load(j, unitField))
            return false;
        const int32_t weight = 256 - int32_t(256.0 * k / (k + 1.0));
        mFrameImage->DeinterlaceBlendTo(unitField, mBlendImage, 0, weight);
        k += 1.0;
    }
    if (c - e > 1.0 / 255.0 && e < units && c > b) {
        if (!load(e, unitField))
            return false;
        const int32_t weight = 256 - int32_t(256.0 * k / (c - b));
        mFrameImage->DeinterlaceBlendTo(unitField, mBlendImage, 0, weight);
    }
    // Set only when the mix is complete, so each failure above leaves the key empty.
    mBlendKey[0] = slot;
    mBlendKey[1] = field;
    return true;
}

bool cPackAnimParent::Interpolate(double x, int32_t slot, int32_t field) {
    // Shares the blend image and its key with Average; the key holds slot and field only, not the
    // way of mixing.
    if (mBlendKey[0] == slot && mBlendKey[1] == field && mBlendImage != nullptr)
        return true;
    mBlendKey[0] = mBlendKey[1] = -1;
    const bool interlaced = mSourceFieldMode != 0;
    if (interlaced)
        x *= 2.0;
    const int32_t units =
        interlaced ? int32_t(std::min<int64_t>(int64_t(mSourceFrameCount) * 2, INT32_MAX)) : mSourceFrameCount;
    x = std::max(x, 0.0);
    // A position past the end uses the last unit, and the test on base + 1 below then leaves out
    // the mixing.
    const int32_t base = std::min(int32_t(std::floor(x)), std::max(units - 1, 0));
    auto load = [&](int32_t u, int32_t& unitField) {
        if (interlaced)
            return LoadField(u, unitField);
        unitField = 0;
        return LoadFrame(u);
    };
    int32_t unitField = 0;
    if (!load(base, unitField) || !EnsureBlendImage())
        return false;
    mFrameImage->DeinterlaceTo(unitField, mBlendImage, 0);
    // The fraction is the share of the following unit: x = 2.25 mixes 64 of 256 from unit 3 into
    // unit 2. A whole number gives 0 and spares the second load.
    const int32_t weight = int32_t((x - std::floor(x)) * 256.0);
    if (weight > 0 && base + 1 < units) {
        if (!load(base + 1, unitField))
            return false;
        mFrameImage->DeinterlaceBlendTo(unitField, mBlendImage, 0, weight);
    }
    mBlendKey[0] = slot;
    mBlendKey[1] = field;
    return true;
}

// ---- drawing -------------------------------------------------------------------------------------------------------

void cPackAnimParent::PlaceOrigin(int32_t& x0, int32_t& y0) const {
    // Centres the picture: 1440 columns in a target of 1920 start at 240. A picture larger than
    // the target gets a negative origin, so its edges fall outside: 1920 in 720 starts at -600.
    x0 = (mTargetWidth - mSourceWidth) / 2;
    y0 = (mTargetHeight - mSourceHeight) / 2;
    // Material of the other field order moves down by a row: the picture's fields land on the target's.
    if (mSourceFieldMode != 0 && mTargetFieldMode != 0 && mSourceFieldMode != mTargetFieldMode)
        y0 |= 1;
}

void cPackAnimParent::FillBorders(cRGBABlock* image) const {
    int32_t x0 = 0, y0 = 0;
    PlaceOrigin(x0, y0);
    // Alpha mode 3 gives opaque black borders; the other modes leave them transparent.
    const cRGBAPixel fill = mAlphaMode == 3 ? cRGBAPixel{0, 0, 0, 255} : cRGBAPixel{0, 0, 0, 0};
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    // One past the last row of the picture, added in 64 bits. It can lie outside the image on
    // either side, hence the limits below.
    const int64_t bottom = int64_t(y0) + mSourceHeight;
    const int64_t right = int64_t(x0) + mSourceWidth;
    if (mSourceHeight < height) {
        if (y0 > 0)
            image->FillRect(0, 0, width - 1, y0 - 1, &fill);
        if (bottom < height)
            image->FillRect(0, int32_t(std::max<int64_t>(bottom, 0)), width - 1, height - 1, &fill);
    }
    // FillRect includes both end columns: a picture 1440 wide at 240 in a 1920 image leaves 0 to
    // 239 and 1680 to 1919 to fill.
    if (mSourceWidth < width) {
        if (x0 > 0)
            image->FillRect(0, 0, x0 - 1, height - 1, &fill);
        if (right < width)
            image->FillRect(int32_t(std::max<int64_t>(right, 0)), 0, width - 1, height - 1, &fill);
    }
}

// Scales one field, or the whole picture for field 0, into its place in the target. A negative
// opacity replaces what is there; 0 and above blend over it in the given mode. Callers that want
// blending must therefore not pass a negative number.
void cPackAnimParent::DrawPicture(const cRGBABlock* picture, cRGBABlock* image, int32_t sourceField, int32_t targetRows,
                                  int32_t opacity, int32_t mode) const {
    int32_t x0 = 0, y0 = 0;
    PlaceOrigin(x0, y0);
    // Turns by 90 or 270 degrees exchange rows and columns and have calls of their own; 0 and 180
    // go through the plain scaling with the same angle.
    if (mQuarterTurn != 0) {
        if (opacity < 0)
            picture->RotateScaledTo(sourceField, image, targetRows, x0, y0, mSourceWidth, mSourceHeight, mRotation);
        else
            picture->BlendRotatedScaledTo(sourceField, image, targetRows, x0, y0, mSourceWidth, mSourceHeight, opacity,
                                          mRotation, mode);
        return;
    }
    if (opacity < 0)
        picture->ScaleToRect(sourceField, image, targetRows, x0, y0, mSourceWidth, mSourceHeight, mRotation);
    else
        picture->BlendScaledToRect(sourceField, image, targetRows, x0, y0, mSourceWidth, mSourceHeight, opacity,
                                   mRotation, mode);
}

// Draws slot a and returns 1, or 0 if a needed frame could not be had. After a 0 the image may
// already hold borders or a first field, so its contents should not be used.
int32_t cPackAnimParent::RenderSlot(int32_t a, cRGBABlock* image, int32_t opacity, int32_t mode) {
    if (image == nullptr || !image->HasPixels())
        return 0;
    nOS::cProcessLockGuard hold(*this);
    if (!Open() || a < 0 || a >= mSlotCount || mSourceFrameCount <= 0)
        return 0;
    if (mBlend != 0)
        return RenderBlended(a, image, opacity, mode);
    // Only when the picture replaces the image: blending has to leave what lies around the picture
    // untouched.
    if (opacity < 0)
        FillBorders(image);
    const int64_t n = mSourceFrameCount;
    const int64_t m = mSlotCount;
    if (mTargetFieldMode != 0) {
        for (int32_t k = 1; k <= 2; ++k) {
            // The slots offer 2m field positions, and slot a owns 2a and 2a + 1.
            const double position = double(2 * int64_t(a) + (k - 1));
            int32_t frame = 0, sourceField = 0;
            if (mSourceFieldMode != 0) {
                // With fewer slots than frames the first and last positions meet the first and
                // last fields: for n = 10 and m = 5, position 9 gives 19 / 9 * 9 = field 19.
                // Otherwise fields are repeated evenly: for n = 5 and m = 10, position 7 gives
                // 3.5, so field 3, the second of frame 1.
                const double e = m < n ? double(2 * n - 1) : double(2 * n);
                const double g = m < n ? double(2 * m - 1) : double(2 * m);
                const int32_t f = int32_t(std::min<int64_t>(2 * n - 1, Truncated(e / g * position)));
                frame = f / 2;
                sourceField = FieldOf(mSourceFieldMode, (f & 1) + 1);
            } else {
                // Four whole frames in five interlaced slots step by 4 / 10 per field, so the ten
                // fields take frames 0 0 0 1 1 2 2 2 3 3.
                const double e = m < n ? double(n - 1) : double(n);
                const double g = m < n ? double(2 * m - 1) : double(2 * m);
                frame = int32_t(std::min<int64_t>(n - 1, Truncated(e / g * position)));
            }
            if (!LoadFrame(frame))
                return 0;
            MakePreview(a, mFrameImage, sourceField);
            // Each pass writes only the rows of its own target field, so the two passes together
            // fill the picture.
            DrawPicture(mFrameImage, image, sourceField, FieldOf(mTargetFieldMode, k), opacity, mode);
        }
        return 1;
    }
    if (mSourceFieldMode != 0 || m != n || mQuarterTurn != 0) {
        // Counts in half frames and halves the result for the frame. With n = 10 and m = 4 the
        // step is 19 / 3, so f is 0, 6, 12, 19 and the frames are 0, 3, 6 and 9: the last slot
        // reaches the last frame. The divisor is at least 1, so a single slot shows frame 0.
        const int64_t k = m < n ? 1 : 0;
        const int64_t d = m < n ? std::max<int64_t>(m - 1, 1) : std::max<int64_t>(m, 1);
        const int32_t f = int32_t(std::min<int64_t>(2 * n - 1, Truncated(double(2 * n - k) / double(d) * a)));
        const int32_t sourceField = mSourceFieldMode != 0 ? (f & 1) + 1 : 0;
        if (!LoadFrame(f / 2))
            return 0;
        MakePreview(a, mFrameImage, sourceField);
        DrawPicture(mFrameImage, image, sourceField, 0, opacity, mode);
        return 1;
    }
    // Slot and frame counts are equal on this path, so this comes to frame a.
    const int32_t frame = int32_t(std::min<int64_t>(n - 1, Truncated(double(n) / double(std::max<int64_t>(m, 1)) * a)));
    if (!LoadFrame(frame))
        return 0;
    MakePreview(a, mFrameImage, 0);
    // Same size and no turn: the frame is copied without going through the scaling.
    if (opacity < 0 && mFrameImage->Width() == image->Width() && mFrameImage->Height() == image->Height() &&
        mRotation == 0)
        mFrameImage->DeinterlaceTo(0, image, 0);
    else
        DrawPicture(mFrameImage, image, 0, 0, opacity, mode);
    return 1;
}

// Does the work of RenderSlot with a replacing draw, but lets the source decode straight into the
// caller's image where nothing has to be changed, which saves a copy.
int32_t cPackAnimParent::TakeSlot(int32_t a, cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels())
        return 0;
    nOS::cProcessLockGuard hold(*this);
    if (!Open() || a < 0 || a >= mSlotCount || mSourceFrameCount <= 0)
        return 0;
    // Frames read ahead arrive in images of their own, and a frame already in the frame image is copied from it.
    const bool readingAhead = mReadAhead != nullptr && mReadAhead->owner == std::this_thread::get_id();
    // One source frame per slot, whole frames, no turn and equal sizes. If any of these fails, the
    // frame has to pass through the frame image.
    const bool asItStands = mBlend == 0 && mSourceFieldMode == 0 && mTargetFieldMode == 0 && mQuarterTurn == 0 &&
                            mRotation == 0 && mSlotCount == mSourceFrameCount && mSource->Width() == image->Width() &&
                            mSource->Height() == image->Height();
    if (!asItStands || readingAhead || a == mDecodedFrame)
        return RenderSlot(a, image, -1, 0);
    if (mFrameImage != nullptr) {
        // The frame image is not needed while frames go straight to the caller, so its memory is
        // given back; LoadFrame makes a new one when required.
        delete mFrameImage;
        mFrameImage = nullptr;
        // Must be reset along with the image, or LoadFrame would take a newly made, empty image
        // for the frame decoded earlier.
        mDecodedFrame = -1;
    }
    if (!mSource->GetFrame(int32_t(int64_t(mFirstFrame) + a), image))
        return 0;
    MakePreview(a, image, 0);
    return 1;
}

int32_t cPackAnimParent::RenderBlended(int32_t a, cRGBABlock* image, int32_t opacity, int32_t mode) {
    if (opacity < 0)
        FillBorders(image);
    const double n = mSourceFrameCount;
    const double m = mSlotCount;
    // Source frames per slot: 10 frames in 4 slots give 2.5, so averaging for slot 1 covers 2.5 to
    // 5.
    const double u = n / m;
    if (mTargetFieldMode == 0) {
        // Interpolation spreads the slots from the first frame to just short of the last. With n =
        // 5 and m = 9 slot 8 lands at 3.999999, so frame 3 is mixed with 255 of 256 parts of frame
        // 4. A single slot shows position 0.
        const bool ok = mInterpolate != 0 ? Interpolate(m > 1 ? (n - 1.000001) / (m - 1) * a : 0.0, a, 0)
                                          : Average(u * a, u * (a + 1), a, 0);
        if (!ok)
            return 0;
        MakePreview(a, mBlendImage, 0);
        if (opacity < 0 && mBlendImage->Width() == image->Width() && mBlendImage->Height() == image->Height() &&
            mRotation == 0)
            mBlendImage->DeinterlaceTo(0, image, 0);
        else
            DrawPicture(mBlendImage, image, 0, 0, opacity, mode);
        return 1;
    }
    // Averaging gives the first field the first half of the slot's span and the second field the
    // rest.
    const double middle = u * (a + 0.5);
    // Two fields of a slot lie half a step apart. The last one lands at n - 0.5000005, which an
    // interlaced source doubles to just short of its last field: 8.999999 with n = 5, where the
    // fields run from 0 to 9.
    const double step = m > 0.5 ? (2 * n - 1.000001) / std::max(2 * m - 1, 1.0) : 0.0;
    for (int32_t k = 1; k <= 2; ++k) {
        bool ok = false;
        // The field number k is part of the blend key, so the two fields of a slot are not taken
        // for one another.
        if (mInterpolate != 0)
            ok = Interpolate(step * (k == 1 ? a : a + 0.5), a, k);
        else
            ok = k == 1 ? Average(u * a, middle, a, k) : Average(middle, u * (a + 1), a, k);
        if (!ok)
            return 0;
        MakePreview(a, mBlendImage, 0);
        DrawPicture(mBlendImage, image, 0, FieldOf(mTargetFieldMode, k), opacity, mode);
    }
    return 1;
}

// ---- previews ------------------------------------------------------------------------------------------------------

void cPackAnimParent::MakePreview(int32_t a, const cRGBABlock* picture, int32_t sourceField) {
    // The first picture drawn for a slot supplies its preview, and later drawings leave it as it
    // is.
    if (a < 0 || a >= mSlotCount || mPreviews[a].entry != nullptr || picture == nullptr)
        return;
    // Both sizes are divisors below.
    if (mTargetWidth <= 0 || mTargetHeight <= 0)
        return;
    cRGBABlock preview(kPreviewSize, kPreviewSize);
    if (!preview.HasPixels())
        return;
    int32_t x0 = 0, y0 = 0;
    PlaceOrigin(x0, y0);
    // The same layout as the full picture, shrunk to the preview square: a picture 1440 wide in a
    // target of 1920 starts at one eighth and takes three quarters of the width. The products are
    // in 64 bits.
    const int32_t x = int32_t(int64_t(kPreviewSize) * x0 / mTargetWidth);
    const int32_t y = int32_t(int64_t(kPreviewSize) * y0 / mTargetHeight);
    const int32_t w = int32_t(int64_t(kPreviewSize) * mSourceWidth / mTargetWidth);
    const int32_t h = int32_t(int64_t(kPreviewSize) * mSourceHeight / mTargetHeight);
    if (mQuarterTurn != 0)
        picture->RotateScaledTo(sourceField, &preview, 0, x, y, w, h, mRotation);
    else
        picture->ScaleToRect(sourceField, &preview, 0, x, y, w, h, mRotation);
    constexpr int32_t kPixels = kPreviewSize * kPreviewSize;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(kPixels) * 5 + 15]);
    if (!buffer)
        return;
    // Only the encoded length goes to the disk map; the larger work buffer is freed on return.
    const int32_t length = RunLengthEncodeRow(preview.Pixels(), buffer.get(), kPixels);
    cDiskMapEntry* entry = cDiskMap::CreateEntry(buffer.get(), length);
    // The slot's entry stays null after a failure, so the next drawing tries again.
    if (entry == nullptr)
        return;
    mPreviews[a].length = length;
    mPreviews[a].entry = entry;
}

bool cPackAnimParent::HasPreview(int32_t a) const {
    return a >= 0 && a < mSlotCount && mPreviews[a].entry != nullptr;
}

// Returns the image once it is filled. Otherwise it returns null with the image cleared, so old
// contents are not mistaken for a preview.
cRGBABlock* cPackAnimParent::GetPreview(int32_t a, cRGBABlock* image) {
    if (image == nullptr)
        return nullptr;
    nOS::cProcessLockGuard hold(*this);
    if (a < 0 || a >= mSlotCount) {
        image->Clear();
        return nullptr;
    }
    if (mPreviews[a].entry == nullptr && LoadFrame(a))
        MakePreview(a, mFrameImage, FieldOf(mSourceFieldMode, 1));
    const cPreview& preview = mPreviews[a];
    const int32_t length = cDiskMapEntry::Size(preview.entry);
    std::unique_ptr<uint8_t[]> bytes(length > 0 ? new (std::nothrow) uint8_t[size_t(length)] : nullptr);
    if (!bytes || !cDiskMapEntry::Read(preview.entry, bytes.get(), length)) {
        image->Clear();
        return nullptr;
    }
    constexpr int32_t kPixels = kPreviewSize * kPreviewSize;
    // The decoder writes the full number of preview pixels, so it may write straight into the
    // image only if the size matches; other sizes go through a block of the right size and are
    // scaled.
    if (image->Width() == kPreviewSize && image->Height() == kPreviewSize) {
        if (RunLengthDecodeRow(image->Pixels(), bytes.get(), bytes.get() + length, kPixels) == nullptr) {
            image->Clear();
            return nullptr;
        }
        return image;
    }
    cRGBABlock full(kPreviewSize, kPreviewSize);
    if (!full.HasPixels() || RunLengthDecodeRow(full.Pixels(), bytes.get(), bytes.get() + length, kPixels) == nullptr) {
        image->Clear();
        return nullptr;
    }
    full.ScaleBilinearTo(0, image, 0, 0, 0, image->Width(), image->Height(), 0);
    return image;
}

// ---- slot rendering for the image store ----------------------------------------------------------------------------

int32_t PackSlotGetImage(tPackSlot slot, cRGBABlock* image) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    // Opacity -1 asks for a replacing draw.
    return parent != nullptr ? parent->RenderSlot(cPackAnimParent::IndexOfSlot(slot), image, -1, 0) : 0;
}

int32_t PackSlotTakeImage(tPackSlot slot, cRGBABlock* image) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    return parent != nullptr ? parent->TakeSlot(cPackAnimParent::IndexOfSlot(slot), image) : 0;
}

int32_t PackSlotBlendImage(tPackSlot slot, cRGBABlock* image, int32_t opacity, int32_t mode) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    // A negative opacity would mean "replace" to RenderSlot, so it is raised to 0 to keep this a
    // blend.
    return parent != nullptr ? parent->RenderSlot(cPackAnimParent::IndexOfSlot(slot), image, std::max(opacity, 0), mode)
                             : 0;
}

cRGBABlock* PackSlotGetPreview(tPackSlot slot, cRGBABlock* image) {
    cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    if (parent == nullptr) {
        if (image != nullptr)
            image->Clear();
        return nullptr;
    }
    return parent->GetPreview(cPackAnimParent::IndexOfSlot(slot), image);
}

// ---- the "PRTL" chunk ----------------------------------------------------------------------------------------------

bool WritePackSlotReference(tPackSlot slot, cFileInterface& stream) {
    const cPackAnimParent* parent = cPackAnimParent::OfSlot(slot);
    // Numbers are given out by WritePackSources, which has to run first; a source it found unused
    // has -1 and cannot be referred to.
    if (parent == nullptr || parent->SourceId() <= 0)
        return false;
    uint8_t record[16];
    // The first number is the count of bytes that follow it. Index and source number are stored
    // negated: slot 5 of source 3 becomes -5 and -3.
    PutBig32(record, 12);
    PutBig32(record + 4, 2);
    PutBig32(record + 8, -cPackAnimParent::IndexOfSlot(slot));
    PutBig32(record + 12, -parent->SourceId());
    return stream.Write(record, sizeof record) == int32_t(sizeof record);
}

void cPackAnimParent::BuildRecord(uint8_t* record) const {
    // Clearing first gives the unused bytes and the rest of the path field a fixed value.
    // ReadPackSources relies on this when it compares records byte by byte.
    std::memset(record, 0, kRecordSize);
    PutBig32(record, mSourceId);
    PutBig32(record + 4, mFirstFrame);
    PutBig32(record + 8, mLastFrame);
    PutBig32(record + 12, mReserved[0]);
    PutBig32(record + 16, mReserved[1]);
    PutBig32(record + 20, mAlphaMode);
    // The path keeps a terminator inside its field whatever its length.
    const cNarrowText path(mPath);
    const int32_t length = FittingLength(path.Data(), path.Length(), kPathBytes);
    std::memcpy(record + 84, path.Data(), size_t(length));
    PutBig16(record + 4180, mTargetWidth);
    PutBig16(record + 4182, mTargetHeight);
    PutBig16(record + 4184, mSourceWidth);
    PutBig16(record + 4186, mSourceHeight);
    PutBig16(record + 4188, mSourceFieldMode);
    PutBig16(record + 4190, mTargetFieldMode);
    PutBig32(record + 4192, mSlotCount);
}

// Numbers the sources that the clip's layers use and writes one record for each. Returns 0 or a
// four-letter code for what failed.
int32_t WritePackSources(cFileInterface& stream, const cMultiProject& clip) {
    ResetPackUsage();
    for (cLayer* layer = clip.FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        if (layer->mSequenceImages != nullptr)
            layer->mSequenceImages->MarkPackedFramesInUse();
    }
    cPointerArray numbered;
    {
        nOS::cProcessLockGuard hold(ListLock());
        const cPointerArray& list = AllSources();
        int32_t next = 1;
        for (int32_t i = 0; i < list.Count(); ++i) {
            auto* parent = static_cast<cPackAnimParent*>(list[i]);
            // Sources in use are numbered from 1 in list order. The others get -1, so that no
            // reference to them can be written.
            if (parent->mUsage > 0) {
                parent->mSourceId = next++;
                numbered.Append(parent);
            } else {
                parent->mSourceId = -1;
            }
        }
    }
    // Without sources in use there is no chunk at all, not an empty one.
    if (numbered.Count() == 0)
        return 0;
    uint8_t head[8] = {'P', 'R', 'T', 'L', 0, 0, 0, 0};
    PutBig32(head + 4, int32_t(int64_t(numbered.Count()) * cPackAnimParent::kRecordSize));
    if (stream.Write(head, sizeof head) != int32_t(sizeof head))
        return FourCC("writ");
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[cPackAnimParent::kRecordSize]);
    if (!record)
        return FourCC("aloc");
    for (int32_t i = 0; i < numbered.Count(); ++i) {
        static_cast<cPackAnimParent*>(numbered[i])->BuildRecord(record.get());
        if (stream.Write(record.get(), cPackAnimParent::kRecordSize) != cPackAnimParent::kRecordSize)
            return FourCC("writ");
    }
    return 0;
}

// Makes or reclaims a source for each usable record and gives it the record's number, through
// which FindPackSlot resolves the slot references. A record that cannot be used is skipped; only a
// short read or lack of memory ends the reading with a code.
int32_t ReadPackSources(cFileInterface& stream, cMultiProject* clip, int64_t length, const cFilePathList* searchList,
                        std::vector<cWString>* missing) {
    ResetPackUsage();
    {
        // -1 marks a source as unclaimed. Numbers from an earlier save or load would otherwise
        // clash with those in this file.
        nOS::cProcessLockGuard hold(ListLock());
        const cPointerArray& list = AllSources();
        for (int32_t i = 0; i < list.Count(); ++i)
            static_cast<cPackAnimParent*>(list[i])->mSourceId = -1;
    }
    // Bytes left over after the last whole record are not read.
    const int64_t count = length > 0 ? length / cPackAnimParent::kRecordSize : 0;
    // A copy, so folders the user adds on the way serve the later records without changing the
    // caller's list.
    cFilePathList folders;
    if (searchList != nullptr)
        folders = *searchList;
    bool neverAsk = folders.IsNoPrompt();
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[cPackAnimParent::kRecordSize]);
    std::unique_ptr<uint8_t[]> candidate(new (std::nothrow) uint8_t[cPackAnimParent::kRecordSize]);
    std::unique_ptr<uint8_t[]> theirs(new (std::nothrow) uint8_t[cPackAnimParent::kRecordSize]);
    if (!record || !candidate || !theirs)
        return FourCC("aloc");
    for (int64_t r = 0; r < count; ++r) {
        if (stream.Read(record.get(), cPackAnimParent::kRecordSize) != cPackAnimParent::kRecordSize)
            return FourCC("read");
        uint8_t* at = record.get();
        // A path that fills its field is cut at the field's last byte, so it always ends inside the record.
        at[84 + cPackAnimParent::kPathBytes - 1] = 0;
        const int32_t id = GetBig32(at);
        const int32_t first = GetBig32(at + 4);
        const int32_t last = GetBig32(at + 8);
        const int32_t alphaMode = GetBig32(at + 20);
        int32_t targetWidth = GetBig16(at + 4180);
        int32_t targetHeight = GetBig16(at + 4182);
        int32_t sourceWidth = GetBig16(at + 4184);
        int32_t sourceHeight = GetBig16(at + 4186);
        const int32_t sourceFieldMode = GetBig16(at + 4188);
        const int32_t targetFieldMode = GetBig16(at + 4190);
        int32_t slotCount = GetBig32(at + 4192);
        // A width of 0 stands for the clip's own size, and the height is then taken from the clip
        // too.
        if (sourceWidth == 0 && clip != nullptr) {
            sourceWidth = clip->mWidth;
            sourceHeight = clip->mHeight;
        }
        if (targetWidth == 0 && clip != nullptr) {
            targetWidth = clip->mWidth;
            targetHeight = clip->mHeight;
        }
        const int64_t frames = int64_t(last) - first + 1;
        // A slot count of 0 means one slot per frame.
        if (slotCount == 0)
            slotCount = int32_t(std::clamp<int64_t>(frames, 0, INT32_MAX));
        // A record that describes no frames or more slots than any clip holds names nothing that can be shown.
        if (id <= 0 || frames <= 0 || slotCount <= 0 || slotCount > kMaxRecordSlots)
            continue;
        const char* pathText = reinterpret_cast<const char*>(at + 84);
        cWString pathWide = MultiByteToWString(pathText, 0);
        cFilePath located;
        if (cFilePath(pathWide).LocateIn(folders, located, false) != 0) {
            // A missing file costs only its own record: the sources after it are still read.
            if (neverAsk) {
                if (missing != nullptr)
                    missing->push_back(pathWide);
                continue;
            }
            cWString chosen;
            const int32_t answer = nPackSources::Hooks().AskAlternativePath(pathWide, folders, chosen);
            // Answer 1 uses the chosen file; answer 2 also remembers its folder for the records
            // that follow. An empty choice counts as no file.
            if ((answer == 1 || answer == 2) && chosen.Length() > 0) {
                located = cFilePath(chosen);
                if (answer == 2)
                    folders.AddUnique(located.GetParent());
            } else {
                // Either answer ends the asking: the remaining missing files are handled as when
                // prompting is off.
                if (answer == 4 || answer == 0)
                    neverAsk = true;
                // A file the user was asked about is not named again when the project has opened.
                if (missing != nullptr && answer == 0)
                    missing->push_back(pathWide);
                continue;
            }
        }
        if (located.TypeOnDisk() != kFileTypeFile) {
            if (missing != nullptr)
                missing->push_back(pathWide);
            continue;
        }
        // From here the source carries the place where the file was found, not the one in the
        // record, so the comparison below works with current paths.
        pathWide = located.GetText();
        // The other files of the sequence the frames come from: a missing one leaves its frames blank or shows the
        // wrong picture.
        if (missing != nullptr)
            nPackSources::Hooks().ListMissingSequenceFiles(located.GetNarrowText(), last, *missing);
        // Made even if an equal source exists, since its record serves for the comparison. That is
        // cheap, because the file is not opened yet.
        auto* made = new (std::nothrow)
            cPackAnimParent(pathWide, alphaMode, first, last, sourceWidth, sourceHeight, sourceFieldMode, targetWidth,
                            targetHeight, targetFieldMode, slotCount, 0, 0);
        if (made == nullptr)
            continue;
        made->BuildRecord(candidate.get());
        // An unclaimed source with the same description serves the record; the one just made stands in otherwise.
        cPackAnimParent* claimed = nullptr;
        {
            nOS::cProcessLockGuard hold(ListLock());
            const cPointerArray& list = AllSources();
            for (int32_t i = 0; i < list.Count() && claimed == nullptr; ++i) {
                auto* parent = static_cast<cPackAnimParent*>(list[i]);
                // The new source is on the list itself and must not match itself. Sources with a
                // number already serve another record, so two equal records get a source each.
                if (parent == made || parent->mSourceId != -1)
                    continue;
                parent->BuildRecord(theirs.get());
                // Identifier aside, every field must match; the paths are compared without regard to case.
                if (std::memcmp(theirs.get() + 4, candidate.get() + 4, 80) == 0 &&
                    std::memcmp(theirs.get() + 4180, candidate.get() + 4180, 32) == 0 &&
                    parent->Path().CompareNoCase(made->Path()) == 0)
                    claimed = parent;
            }
        }
        if (claimed != nullptr) {
            // Nothing refers to the new source yet, so it can go; the claimed one keeps its
            // decoded frame and its previews.
            delete made;
            claimed->mSourceId = id;
        } else {
            made->mSourceId = id;
        }
    }
    return 0;
}
