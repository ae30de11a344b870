#pragma once
#include <cstdint>

#include "foundation/file.h"
#include "foundation/file_path.h"

// Whole-block file transfers with the system's file cache bypassed, where the file system allows it (elsewhere the
// same calls do ordinary transfers). Unbuffered transfers need block-aligned offsets and lengths and page-aligned
// memory, so blocks move between the file and a cBlockBuffer.

// blockCount blocks of blockSize bytes of page-aligned memory from the virtual-memory system.
class cBlockBuffer {
public:
    // Memory() is null when the memory was refused.
    cBlockBuffer(uint32_t blockCount, uint32_t blockSize);
    ~cBlockBuffer();
    cBlockBuffer(const cBlockBuffer&) = delete;
    cBlockBuffer& operator=(const cBlockBuffer&) = delete;

    // Gives the memory back to the system; Memory() is null afterwards.
    void Release();

    uint32_t BlockCount() const { return mBlockCount; }
    uint32_t BlockSize() const { return mBlockSize; }
    uint8_t* Memory() const { return mMemory; }
    uint8_t* Block(uint32_t index) const { return mMemory + uint64_t(index) * mBlockSize; }

private:
    uint32_t mBlockCount;
    uint32_t mBlockSize;
    uint8_t* mMemory;
};

// A file of fixed-size blocks. Transfers are whole blocks at block boundaries; a transfer that names more blocks than
// the buffer holds is refused. Failures are false and leave the counts unchanged.
class cBlockFile {
public:
    cBlockFile(const cFilePath& path, uint32_t blockSize);
    // Closes the handle (the file keeps its length).
    ~cBlockFile();
    cBlockFile(const cBlockFile&) = delete;
    cBlockFile& operator=(const cBlockFile&) = delete;

    // Creates the file at the path anew (replacing one there), read and write. With deleteOnClose the name is
    // removed as soon as the file is open, so the file goes with its handle, also when the process is killed.
    // False when already open or the system refuses.
    bool Create(bool deleteOnClose);
    // A scratch file without a name in the folder the path names (O_TMPFILE, else a unique name removed at once),
    // read and write; it goes with its handle. The name prefix is used only for the fallback's name.
    bool CreateUnnamed(const char* namePrefix);
    // Opens the existing file for reading: byteSize is its size and blockCount byteSize / blockSize raised to a
    // whole number. False when already open or the file cannot be opened.
    bool OpenRead();
    // Reads count blocks from block first into the buffer. False when first >= blockCount or the read fails; a read
    // reaching past the end of the file reads fewer bytes and succeeds. bytesRead, when given, receives the bytes
    // that arrived.
    bool ReadBlocks(int64_t first, uint32_t count, cBlockBuffer& buffer, int64_t* bytesRead = nullptr);
    // ReadBlocks into the caller's memory, which must be aligned as a cBlockBuffer's blocks are (to the block size
    // at least) where transfers bypass the system's cache.
    bool ReadBlocksInto(int64_t first, uint32_t count, uint8_t* memory, int64_t* bytesRead = nullptr);
    // Grows the file to count blocks; true when it has them already, false when not writable or growing fails.
    bool EnsureBlocks(int64_t count);
    // Writes count blocks from the buffer's start (WriteBlocksFrom from buffer block 0).
    bool WriteBlocks(int64_t first, uint32_t count, const cBlockBuffer& buffer);
    // Grows the file to first + count blocks when needed and writes count blocks from the buffer's block bufferFirst
    // on. False when anything fails or the whole count was not written.
    bool WriteBlocksFrom(int64_t first, uint32_t count, uint32_t bufferFirst, const cBlockBuffer& buffer);
    // Gives the file its exact length and closes it (always, once open). False when closed or when the length could
    // not be set.
    bool CloseAt(int64_t byteSize);

    // The file system's block size for this file in bytes; 0 when closed or when the system does not tell.
    int64_t FileSystemBlockSize() const;

    bool IsOpen() const { return mHandle >= 0; }
    bool IsWritable() const { return mWritable; }
    // True while transfers bypass the system's cache; false where the file system refused that.
    bool IsDirect() const { return mDirect; }
    int64_t BlockCount() const { return mBlockCount; }
    uint32_t BlockSize() const { return mBlockSize; }
    int64_t ByteSize() const { return mByteSize; }
    const cFilePath& Path() const { return mPath; }

private:
    void CloseHandle();

    cFilePath mPath;
    int64_t mBlockCount;
    uint32_t mBlockSize;
    int mHandle; // -1 when closed
    bool mWritable;
    bool mDirect;
    int64_t mByteSize;
};

// A file read fast in large aligned windows through a cBlockFile: 128 blocks of 4096 bytes (512 KiB) per read.
// Ordinary Read calls are served from the window. A file that cannot be opened that way, and every write, goes
// through a plain cFileBasic instead. The file is never deleted on close.
class cFileUnbuffered : public cFileInterface {
public:
    static constexpr uint32_t kBlockSize = 4096;
    static constexpr uint32_t kWindowBlocks = 128;

    cFileUnbuffered();
    ~cFileUnbuffered() override;
    cFileUnbuffered(const cFileUnbuffered&) = delete;
    cFileUnbuffered& operator=(const cFileUnbuffered&) = delete;

    // Releases everything (mode 0); 0.
    int32_t Close() override;
    // Block mode (mode 1) when the file opens unbuffered; 'aloc' when the window's memory is refused; otherwise the
    // plain file's open result. 'aopn' when already open (only the stored path changes).
    int32_t OpenRead(const cFilePath& path) override;
    // Through a plain file; 'aopn' when already open.
    int32_t OpenWrite(const cFilePath& path) override;
    int32_t OpenReadWrite(const cFilePath& path) override;
    // 0 when closed. In block mode the bytes copied from the windows; a failed block read ends it early.
    int32_t Read(void* buffer, int32_t length) override;
    // The plain file's result; 0 (nothing written) in block mode or when closed.
    int32_t Write(const void* buffer, int32_t length) override;
    // In block mode origin 0 sets, 1 adds, 2 sets to the size plus offset, without bounds check, and answers 0;
    // otherwise the plain file's answer; 0 when closed.
    int32_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() const override;
    int64_t Size() override;
    bool IsOpen() const override { return mState != nullptr; }
    // The plain file's mode; 1 in block mode; 0 when closed.
    int32_t Mode() const override;
    // Forwarded to the plain file, which never deletes on close; ignored in block mode.
    void SetDeleteOnClose() override;

    // True in block mode.
    bool IsBlockMode() const;
    // True in block mode while the transfers bypass the system's cache.
    bool IsDirect() const;

private:
    struct cOpenState;
    int32_t OpenPlain(const cFilePath& path, int32_t mode);

    int32_t mMode;
    cFilePath mPath;
    bool mDeleteOnClose;
    cOpenState* mState; // null when closed
};
