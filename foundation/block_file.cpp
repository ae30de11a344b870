/*
 * Moves files in whole blocks between a descriptor and page-allocated memory, and puts a
 * byte-addressed reader on top. A cBlockFile owns one descriptor: an opening method must succeed
 * before blocks can be read or written, a write past the end grows the file first, and CloseAt
 * sets the final length in bytes. cFileUnbuffered reads through a cBlockFile and one cBlockBuffer,
 * which serves as a window that moves over the file. If the block file cannot be opened for
 * reading, and for both writing modes, it passes the calls to a cFileBasic instead.
 */
#include "foundation/block_file.h"

#include <algorithm>
#include <cstring>

#include "foundation/result_code.h"
#include "platform/direct_io.h"
#include "platform/file_io.h"

// ---- cBlockBuffer ----

cBlockBuffer::cBlockBuffer(uint32_t blockCount, uint32_t blockSize)
    : mBlockCount(blockCount), mBlockSize(blockSize),
      mMemory(static_cast<uint8_t*>(nPlatform::AllocatePages(size_t(blockCount) * blockSize))) {}

cBlockBuffer::~cBlockBuffer() {
    Release();
}

void cBlockBuffer::Release() {
    nPlatform::FreePages(mMemory, size_t(mBlockCount) * mBlockSize);
    mMemory = nullptr;
}

// ---- cBlockFile ----

namespace {

// True when count blocks of blockSize bytes from buffer block bufferFirst (in the file's block size) fit the buffer.
bool FitsBuffer(const cBlockBuffer& buffer, uint32_t blockSize, uint64_t bufferFirst, uint64_t count) {
    // Compared in bytes, since the buffer's own block size may differ from the file's. A buffer of
    // 4 blocks of 4096 holds 16384 bytes: with file blocks of 8192, one block from buffer block 1
    // ends at 16384 and fits, two end at 24576 and do not.
    const uint64_t capacity = uint64_t(buffer.BlockCount()) * buffer.BlockSize();
    return buffer.Memory() != nullptr && (bufferFirst + count) * blockSize <= capacity;
}

} // namespace

cBlockFile::cBlockFile(const cFilePath& path, uint32_t blockSize)
    : mPath(path), mBlockCount(0), mBlockSize(blockSize), mHandle(-1), mWritable(false), mDirect(false), mByteSize(0) {}

cBlockFile::~cBlockFile() {
    CloseHandle();
}

void cBlockFile::CloseHandle() {
    if (mHandle >= 0) {
        nPlatform::CloseDescriptor(mHandle);
        mHandle = -1;
    }
}

bool cBlockFile::Create(bool deleteOnClose) {
    // An open handle must be closed first, or its descriptor would be lost. A zero block size is
    // refused here because later steps divide by it.
    if (mHandle >= 0 || mBlockSize == 0) {
        return false;
    }
    mWritable = true;
    const char* name = mPath.GetNarrowText();
    const int fd = nPlatform::OpenUnbuffered(name, nPlatform::eUnbufferedOpen::kCreate, mDirect);
    if (fd < 0) {
        return false;
    }
    // The name goes right after opening, not at closing; the data stays reachable through the
    // descriptor until that is closed.
    if (deleteOnClose && !nPlatform::RemoveFileName(name)) {
        nPlatform::CloseDescriptor(fd);
        return false;
    }
    mHandle = fd;
    mBlockCount = 0;
    mByteSize = 0;
    return true;
}

bool cBlockFile::CreateUnnamed(const char* namePrefix) {
    if (mHandle >= 0 || mBlockSize == 0) {
        return false;
    }
    mWritable = true;
    const int fd = nPlatform::CreateUnnamedFile(mPath.GetNarrowText(), namePrefix, mDirect);
    if (fd < 0) {
        return false;
    }
    mHandle = fd;
    mBlockCount = 0;
    mByteSize = 0;
    return true;
}

bool cBlockFile::OpenRead() {
    if (mHandle >= 0 || mBlockSize == 0) {
        return false;
    }
    mWritable = false;
    const int fd = nPlatform::OpenUnbuffered(mPath.GetNarrowText(), nPlatform::eUnbufferedOpen::kRead, mDirect);
    if (fd < 0) {
        return false;
    }
    const int64_t size = nPlatform::DescriptorSize(fd);
    if (size < 0) {
        nPlatform::CloseDescriptor(fd);
        return false;
    }
    mHandle = fd;
    mByteSize = size;
    // Rounded up so that a partial last block counts: 10000 bytes in blocks of 4096 give (10000 +
    // 4095) / 4096 = 3 blocks. mByteSize keeps the exact length.
    mBlockCount = (size + mBlockSize - 1) / mBlockSize;
    return true;
}

bool cBlockFile::ReadBlocks(int64_t first, uint32_t count, cBlockBuffer& buffer, int64_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (!FitsBuffer(buffer, mBlockSize, 0, count)) {
        return false;
    }
    return ReadBlocksInto(first, count, buffer.Memory(), bytesRead);
}

// The caller must provide room for count whole blocks, as only the pointer is known here;
// ReadBlocks checks that against its buffer. Only the first block has to lie within the file. A
// read that runs past the end still succeeds, and bytesRead tells how much arrived; it is 0 after
// a failure.
bool cBlockFile::ReadBlocksInto(int64_t first, uint32_t count, uint8_t* memory, int64_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (mHandle < 0 || first < 0 || first >= mBlockCount || memory == nullptr) {
        return false;
    }
    const int64_t n = nPlatform::ReadAt(mHandle, memory, size_t(count) * mBlockSize, first * mBlockSize, mDirect);
    if (n < 0) {
        return false;
    }
    if (bytesRead != nullptr) {
        *bytesRead = n;
    }
    return true;
}

// Grows the file but never shortens it: a count already reached succeeds without touching the
// length.
bool cBlockFile::EnsureBlocks(int64_t count) {
    if (mHandle < 0) {
        return false;
    }
    if (mBlockCount >= count) {
        return true;
    }
    // The division keeps count * mBlockSize below from overflowing int64_t.
    if (!mWritable || count > INT64_MAX / mBlockSize) {
        return false;
    }
    if (!nPlatform::SetFileLength(mHandle, count * mBlockSize)) {
        return false;
    }
    mBlockCount = count;
    mByteSize = count * mBlockSize;
    return true;
}

bool cBlockFile::WriteBlocks(int64_t first, uint32_t count, const cBlockBuffer& buffer) {
    return WriteBlocksFrom(first, count, 0, buffer);
}

bool cBlockFile::WriteBlocksFrom(int64_t first, uint32_t count, uint32_t bufferFirst, const cBlockBuffer& buffer) {
    if (mHandle < 0 || first < 0 || !FitsBuffer(buffer, mBlockSize, bufferFirst, count)) {
        return false;
    }
    if (!EnsureBlocks(first + count)) {
        return false;
    }
    const size_t bytes = size_t(count) * mBlockSize;
    const uint8_t* from = buffer.Memory() + size_t(bufferFirst) * mBlockSize;
    // A partial write counts as failure. The file keeps the length EnsureBlocks gave it, so the
    // block count may then include blocks whose data was not written.
    return nPlatform::WriteAt(mHandle, from, bytes, first * mBlockSize, mDirect) == int64_t(bytes);
}

int64_t cBlockFile::FileSystemBlockSize() const {
    return mHandle >= 0 ? nPlatform::FileSystemBlockSize(mHandle) : 0;
}

bool cBlockFile::CloseAt(int64_t byteSize) {
    if (mHandle < 0) {
        return false;
    }
    // Writing grows the file by whole blocks, so the true end is set here: three blocks of 4096
    // make 12288 bytes, cut to 10000 if that is the content's size. The descriptor is closed even
    // when this fails, and both results count.
    const bool sized = nPlatform::SetFileLength(mHandle, byteSize);
    const bool closed = nPlatform::CloseDescriptor(mHandle);
    mHandle = -1;
    return sized && closed;
}

// ---- cFileUnbuffered ----

struct cFileUnbuffered::cOpenState {
    // After a successful open exactly one of plain and blockFile is set, and the other methods
    // choose their path by it. The state owns all three objects.
    cFileBasic* plain = nullptr;
    cBlockFile* blockFile = nullptr;
    cBlockBuffer* buffer = nullptr;
    // The buffer holds file bytes windowStart up to windowStart + windowLength; length 0 means it
    // holds nothing usable. These and position serve block mode only, as a plain file keeps its
    // own position.
    int64_t windowStart = 0;
    int32_t windowLength = 0;
    int64_t position = 0;

    ~cOpenState() {
        delete plain;
        delete blockFile;
        delete buffer;
    }
};

cFileUnbuffered::cFileUnbuffered() : mMode(0), mDeleteOnClose(false), mState(nullptr) {}

cFileUnbuffered::~cFileUnbuffered() {
    Close();
}

int32_t cFileUnbuffered::Close() {
    delete mState;
    mState = nullptr;
    mMode = 0;
    return 0;
}

int32_t cFileUnbuffered::OpenRead(const cFilePath& path) {
    mPath = path;
    if (mState != nullptr) {
        return FourCC("aopn");
    }
    mState = new cOpenState;
    auto* blockFile = new cBlockFile(path, kBlockSize);
    if (!blockFile->OpenRead()) {
        delete blockFile;
        // The caller does not see the switch to the plain file, except through IsBlockMode; the
        // result returned is then the plain open's.
        mState->plain = new cFileBasic;
        const int32_t result = mState->plain->OpenRead(path);
        if (result != 0) {
            Close();
        }
        return result;
    }
    mState->blockFile = blockFile;
    mState->buffer = new cBlockBuffer(kWindowBlocks, kBlockSize);
    if (mState->buffer->Memory() == nullptr) {
        Close();
        return FourCC("aloc");
    }
    mMode = 1;
    return 0;
}

int32_t cFileUnbuffered::OpenPlain(const cFilePath& path, int32_t mode) {
    mPath = path;
    if (mState != nullptr) {
        return FourCC("aopn");
    }
    mState = new cOpenState;
    mState->plain = new cFileBasic;
    const int32_t result = mode == 2 ? mState->plain->OpenWrite(path) : mState->plain->OpenReadWrite(path);
    if (result != 0) {
        Close();
    }
    return result;
}

int32_t cFileUnbuffered::OpenWrite(const cFilePath& path) {
    return OpenPlain(path, 2);
}

int32_t cFileUnbuffered::OpenReadWrite(const cFilePath& path) {
    return OpenPlain(path, 3);
}

// In block mode, copies piece by piece from the window and reloads it whenever the position leaves
// it. A count below length means the end was reached or a block read failed.
int32_t cFileUnbuffered::Read(void* buffer, int32_t length) {
    if (mState == nullptr) {
        return 0;
    }
    if (mState->plain != nullptr) {
        return mState->plain->Read(buffer, length);
    }
    cOpenState& state = *mState;
    const int64_t byteSize = state.blockFile->ByteSize();
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t copied = 0;
    while (copied < length) {
        if (state.position < state.windowStart || state.position >= state.windowStart + state.windowLength) {
            if (state.position < 0 || state.position >= byteSize) {
                break;
            }
            // The window starts on a block boundary, not at the position. If blocks were 4096
            // bytes, position 5000 would give k = 1 and a window from 4096, and copying would
            // begin 904 bytes into the buffer.
            const int64_t k = state.position / kBlockSize;
            const int64_t blocks = std::min<int64_t>(kWindowBlocks, state.blockFile->BlockCount() - k + 1);
            state.windowStart = k * kBlockSize;
            // Emptied before the read, so that after a failure the old bytes are not taken for
            // those at the new windowStart.
            state.windowLength = 0;
            int64_t arrived = 0;
            if (!state.blockFile->ReadBlocks(k, uint32_t(blocks), *state.buffer, &arrived)) {
                break;
            }
            // A file that shrank since it was opened delivers less than its recorded size.
            const int64_t end = std::min({(k + blocks) * kBlockSize, byteSize, state.windowStart + arrived});
            state.windowLength = int32_t(end - state.windowStart);
            // Without this a position beyond the bytes that arrived would make `available` zero or
            // negative, and the loop would not advance.
            if (state.position >= end) {
                break;
            }
        }
        const int64_t available = state.windowStart + state.windowLength - state.position;
        const int32_t n = int32_t(std::min<int64_t>(length - copied, available));
        std::memcpy(out + copied, state.buffer->Memory() + (state.position - state.windowStart), size_t(n));
        copied += n;
        state.position += n;
    }
    return copied;
}

int32_t cFileUnbuffered::Write(const void* buffer, int32_t length) {
    if (mState == nullptr || mState->plain == nullptr) {
        return 0;
    }
    return mState->plain->Write(buffer, length);
}

int32_t cFileUnbuffered::Seek(int64_t offset, int32_t origin) {
    if (mState == nullptr) {
        return 0;
    }
    if (mState->plain != nullptr) {
        return mState->plain->Seek(offset, origin);
    }
    // Only the position moves, so a seek within the window costs no read. Nothing is checked here:
    // at a position below 0 or past the end, Read returns 0. An unknown origin leaves the position
    // as it was.
    switch (origin) {
    case 0:
        mState->position = offset;
        break;
    case 1:
        mState->position += offset;
        break;
    case 2:
        mState->position = mState->blockFile->ByteSize() + offset;
        break;
    default:
        break;
    }
    return 0;
}

int64_t cFileUnbuffered::Tell() const {
    if (mState == nullptr) {
        return 0;
    }
    return mState->plain != nullptr ? mState->plain->Tell() : mState->position;
}

int64_t cFileUnbuffered::Size() {
    if (mState == nullptr) {
        return 0;
    }
    // In block mode this is the size recorded at opening, even if the file has changed since.
    return mState->plain != nullptr ? mState->plain->Size() : mState->blockFile->ByteSize();
}

int32_t cFileUnbuffered::Mode() const {
    if (mState == nullptr) {
        return 0;
    }
    return mState->plain != nullptr ? mState->plain->Mode() : 1;
}

void cFileUnbuffered::SetDeleteOnClose() {
    if (mState == nullptr) {
        return;
    }
    if (mState->plain != nullptr) {
        mState->plain->SetDeleteOnClose();
    } else {
        mDeleteOnClose = true;
    }
}

bool cFileUnbuffered::IsBlockMode() const {
    return mState != nullptr && mState->blockFile != nullptr;
}

bool cFileUnbuffered::IsDirect() const {
    return IsBlockMode() && mState->blockFile->IsDirect();
}
