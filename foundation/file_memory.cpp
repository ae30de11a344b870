/*
 * Holds a file in memory and gives a window onto part of another file. cFileMemory collects writes
 * in zero-filled pages, and Close joins them into one contiguous block; Read and Peek serve only
 * that block, so written data has to be closed before it can be read, while CopyTo takes it from
 * the pages before Close. cFileSubFile stores no bytes: it turns its own position into one in the
 * parent, moves the parent there for each transfer and, when asked, moves it back.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/file.h"
#include "foundation/internal/file_internal.h"
#include "foundation/result_code.h"

namespace {

nInternal::tFileBlockAllocator gAllocator = nullptr;

// Pages and content blocks are released with std::free, so a replacement allocator has to return
// memory that std::free accepts.
void* AllocateBlock(size_t size) {
    return gAllocator != nullptr ? gAllocator(size) : std::malloc(size);
}

// Moves bytes with the parent positioned at offset (transfer gives the count moved, or -1), then puts the parent
// back where it was when asked. -1 when the parent cannot be positioned.
template <typename tTransfer>
int32_t AtParentOffset(cFileInterface* parent, int64_t offset, bool restorePosition, tTransfer transfer) {
    const int64_t saved = restorePosition ? parent->Tell() : 0;
    if (parent->Seek(offset, 0) != 0) {
        return -1;
    }
    const int32_t moved = transfer();
    if (restorePosition) {
        parent->Seek(saved, 0);
    }
    return moved;
}

} // namespace

// Returns the allocator that was set, so a test can put it back; null selects malloc again.
nInternal::tFileBlockAllocator nInternal::SetFileMemoryAllocatorForTesting(tFileBlockAllocator allocator) {
    tFileBlockAllocator previous = gAllocator;
    gAllocator = allocator;
    return previous;
}

// ---- cFileMemory ----

cFileMemory::cFileMemory() : mSize(0), mPosition(0), mMode(2), mContent(nullptr), mContentSize(0) {}

// The data stays the caller's: it is not copied, and mode 1 keeps it from being freed here.
cFileMemory::cFileMemory(const void* data, int64_t size)
    : mSize(0), mPosition(0), mMode(1), mContent(nullptr), mContentSize(0) {
    AttachBuffer(data, size);
}

// Both can exist at once, since writing after a Close makes new pages beside the block.
cFileMemory::~cFileMemory() {
    FreePages();
    FreeOwnedContent();
}

void cFileMemory::FreePages() {
    for (int32_t i = 0; i < mPages.Count(); ++i) {
        std::free(mPages[i]);
    }
    mPages.RemoveAt(0, mPages.Count());
}

// Mode 2 is the mode in which mContent is this object's own block; in mode 1 it belongs to the
// caller and is only forgotten.
void cFileMemory::FreeOwnedContent() {
    if (mMode == 2) {
        std::free(const_cast<uint8_t*>(mContent));
    }
    mContent = nullptr;
    mContentSize = 0;
}

void cFileMemory::AttachBuffer(const void* data, int64_t size) {
    FreePages();
    FreeOwnedContent();
    if (data == nullptr || size < 0) {
        size = 0;
    }
    // Set only after FreeOwnedContent, which looks at the old mode; changed earlier, a block owned
    // in mode 2 would leak.
    mMode = 1;
    mContent = static_cast<const uint8_t*>(data);
    mContentSize = size;
    mSize = size;
    mPosition = 0;
}

int32_t cFileMemory::Close() {
    if (mMode != 2) {
        return 0;
    }
    // Nothing written since the previous Close: the content stands. A first Close always makes a block, so that
    // an empty file has content too.
    if (mPages.Count() == 0 && mContent != nullptr) {
        return 0;
    }
    // The new block is made before anything is freed, so a failed allocation loses neither pages nor content.
    auto* block = static_cast<uint8_t*>(AllocateBlock(size_t(mSize) + kBlockSlack));
    if (block == nullptr) {
        return FourCC("aloc");
    }
    // Pages never written are skipped below, so holes get their zeros from here, as does the slack
    // after the content.
    std::memset(block, 0, size_t(mSize) + kBlockSlack);
    for (int32_t k = 0; k < mPages.Count(); ++k) {
        const int64_t offset = int64_t(k) * kPageSize;
        // The last page may be partly used: with mSize at two pages plus 10 bytes, page 2 gives
        // 10.
        const int64_t count = std::min<int64_t>(kPageSize, mSize - offset);
        if (mPages[k] != nullptr && count > 0) {
            std::memcpy(block + offset, mPages[k], size_t(count));
        }
    }
    FreePages();
    FreeOwnedContent();
    mContent = block;
    mContentSize = mSize;
    return 0;
}

// Takes ownership only when it returns true; on false the block remains the caller's. The block
// must hold size + kBlockSlack bytes and be fit for std::free. Only a file in mode 2 without
// content, pages, size or position accepts one, and it ends up positioned at the end, as after
// writing those bytes.
bool cFileMemory::TakeBlock(uint8_t* block, int64_t size) {
    if (mMode != 2 || mContent != nullptr || mPages.Count() != 0 || mSize != 0 || mPosition != 0 ||
        block == nullptr || size < 0 || size > kMaxSize) {
        return false;
    }
    std::memset(block + size, 0, kBlockSlack);
    mContent = block;
    mContentSize = size;
    mSize = size;
    mPosition = size;
    return true;
}

int32_t cFileMemory::Read(void* buffer, int32_t length) {
    if (length < 0) {
        return -1;
    }
    // Only the content itself is read: bytes written after the latest Close are not in it yet.
    if (mContent == nullptr || mPosition >= mContentSize || length == 0) {
        return 0;
    }
    const int32_t count = int32_t(std::min<int64_t>(length, mContentSize - mPosition));
    std::memcpy(buffer, mContent + mPosition, size_t(count));
    mPosition += count;
    return count;
}

// All or nothing: null unless the whole length is available, and the position does not move. The
// pointer refers to the content itself, so it lasts only until that is replaced or freed.
const uint8_t* cFileMemory::Peek(int32_t length) {
    if (mContent == nullptr || length <= 0 || mPosition < 0 || length > mContentSize - mPosition) {
        return nullptr;
    }
    return mContent + mPosition;
}

int32_t cFileMemory::Write(const void* buffer, int32_t length) {
    if (length < 0) {
        return -1;
    }
    if (mPosition >= kMaxSize) {
        return 0;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    // Near the limit the write is cut: at kMaxSize - 10, a length of 30 stores 10 bytes.
    const int64_t wanted = std::min<int64_t>(length, kMaxSize - mPosition);
    int64_t done = 0;
    while (done < wanted) {
        const int32_t index = int32_t(mPosition / kPageSize);
        const int32_t offset = int32_t(mPosition % kPageSize);
        const int32_t chunk = int32_t(std::min<int64_t>(wanted - done, kPageSize - offset));
        // Pages skipped by a seek are entered as null and take no memory until written.
        if (mPages.Count() < index + 1) {
            mPages.Append(nullptr, index + 1 - mPages.Count());
        }
        if (mPages[index] == nullptr) {
            mPages.At(index) = AllocateBlock(kPageSize);
            if (mPages[index] == nullptr) {
                break; // out of memory: a short write
            }
            // A fresh page reads as zeros wherever it is not written.
            std::memset(mPages[index], 0, kPageSize);
        }
        std::memcpy(static_cast<uint8_t*>(mPages[index]) + offset, in + done, size_t(chunk));
        done += chunk;
        mPosition += chunk;
    }
    mSize = std::max(mSize, mPosition);
    return int32_t(done);
}

// A failed seek leaves the position as it was. A target past the end is accepted and does not
// change the size by itself.
int32_t cFileMemory::Seek(int64_t offset, int32_t origin) {
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        if (__builtin_add_overflow(mPosition, offset, &target)) {
            return FourCC("seek");
        }
        break;
    case 2:
        // From the end the offset is subtracted: Seek(0, 2) goes to the end, Seek(n, 2) n bytes before it.
        if (__builtin_sub_overflow(mSize, offset, &target)) {
            return FourCC("seek");
        }
        break;
    default:
        return FourCC("case");
    }
    if (target < 0) {
        return FourCC("seek");
    }
    mPosition = target;
    return 0;
}

// Copies the written pages without needing a Close; once Close has freed them the result is
// 'clsd'. At most mSize bytes are filled, so with 30 written and a length of 50 the last 20 bytes
// of the buffer stay untouched.
int32_t cFileMemory::CopyTo(void* buffer, int32_t length) const {
    if (mPages.Count() == 0) {
        return FourCC("clsd");
    }
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t total = std::max<int64_t>(0, std::min<int64_t>(length, mSize));
    for (int64_t offset = 0; offset < total; offset += kPageSize) {
        const int32_t index = int32_t(offset / kPageSize);
        const size_t count = size_t(std::min<int64_t>(kPageSize, total - offset));
        if (index < mPages.Count() && mPages[index] != nullptr) {
            std::memcpy(out + offset, mPages[index], count);
        } else {
            std::memset(out + offset, 0, count);
        }
    }
    return 0;
}

// ---- cFileSubFile ----

cFileSubFile::cFileSubFile()
    : mParent(nullptr), mStart(0), mLength(0), mPosition(0), mMode(0), mRestoreParentPosition(true) {}

// Leaves the parent just after the last byte of a written window, so the next write there follows
// on. This has to precede Close, which forgets the parent; a window closed earlier does not move
// it.
cFileSubFile::~cFileSubFile() {
    if (mMode == 2 && mParent != nullptr) {
        mParent->Seek(mStart + mLength, 0);
    }
    Close();
}

// Only records the window; the parent is not touched until a transfer. It is not owned and has to
// outlive the attachment.
int32_t cFileSubFile::AttachRead(cFileInterface* parent, int64_t start, int64_t length, bool restoreParentPosition) {
    mParent = parent;
    mStart = start;
    mLength = std::max<int64_t>(0, length);
    mPosition = 0;
    mMode = 1;
    mRestoreParentPosition = restoreParentPosition;
    return 0;
}

// The window starts empty and grows as Write moves past its end.
int32_t cFileSubFile::AttachWrite(cFileInterface* parent, int64_t start, bool restoreParentPosition) {
    mParent = parent;
    mStart = start;
    mLength = 0;
    mPosition = 0;
    mMode = 2;
    mRestoreParentPosition = restoreParentPosition;
    return 0;
}

int32_t cFileSubFile::Close() {
    mParent = nullptr;
    mMode = 0;
    return 0;
}

int32_t cFileSubFile::Detach() {
    Close();
    return FourCC("!IMP");
}

int32_t cFileSubFile::OpenReadWrite(const cFilePath&) {
    return FourCC("!IMP");
}

int32_t cFileSubFile::OpenRead(const cFilePath&) {
    return FourCC("!IMP");
}

int32_t cFileSubFile::OpenWrite(const cFilePath&) {
    return FourCC("!IMP");
}

int32_t cFileSubFile::Read(void* buffer, int32_t length) {
    if (mParent == nullptr || mMode == 0 || length < 0) {
        return -1;
    }
    // Keeps the read inside the window: with start 1000, length 50 and position 40, a request for
    // 20 reads 10 bytes at parent offset 1040.
    const int32_t count = int32_t(std::min<int64_t>(length, mLength - mPosition));
    if (count <= 0) {
        return 0;
    }
    const int32_t got = AtParentOffset(mParent, mStart + mPosition, mRestoreParentPosition,
                                       [&] { return mParent->Read(buffer, count); });
    if (got > 0) {
        mPosition += got;
    }
    return got;
}

const uint8_t* cFileSubFile::Peek(int32_t length) {
    if (mParent == nullptr || mMode == 0 || length <= 0 || length > mLength - mPosition) {
        return nullptr;
    }
    // Stays null if the parent cannot be positioned, as the transfer then does not run.
    const uint8_t* bytes = nullptr;
    AtParentOffset(mParent, mStart + mPosition, mRestoreParentPosition, [&] {
        bytes = mParent->Peek(length);
        return 0;
    });
    return bytes;
}

int32_t cFileSubFile::Write(const void* buffer, int32_t length) {
    if (mParent == nullptr || mMode == 0 || length < 0) {
        return -1;
    }
    const int32_t put = AtParentOffset(mParent, mStart + mPosition, mRestoreParentPosition,
                                       [&] { return mParent->Write(buffer, length); });
    if (put > 0) {
        mPosition += put;
        mLength = std::max(mLength, mPosition);
    }
    return put;
}

// Unlike cFileMemory, origin 2 adds the offset, so with length 100 an offset of -8 gives 92. A
// target outside the window returns an error but still moves the position to the nearer end:
// offset 8 gives 100 and 'aeof'.
int32_t cFileSubFile::Seek(int64_t offset, int32_t origin) {
    int64_t target = 0;
    bool overflow = false;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        overflow = __builtin_add_overflow(mPosition, offset, &target);
        break;
    case 2:
        overflow = __builtin_add_overflow(mLength, offset, &target);
        break;
    default:
        break; // any other origin goes to the start of the window
    }
    // After an overflow target holds a wrapped value, so the sign of the offset tells the
    // direction instead.
    if (overflow ? offset < 0 : target < 0) {
        mPosition = 0;
        return FourCC("bsof");
    }
    if (overflow || target > mLength) {
        mPosition = mLength;
        return FourCC("aeof");
    }
    mPosition = target;
    return 0;
}
