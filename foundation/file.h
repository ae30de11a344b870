#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "foundation/pointer_array.h"

class cFilePath;
class cWString;

// The one abstract file every byte of the program goes through. Results of opening, closing and seeking are 0 or a
// four-character code (foundation/result_code.h): 'open', 'seek', 'case', 'writ', 'clsd', 'aloc', '!IMP', 'bsof',
// 'aeof'.
// Read and Write return the bytes actually moved (-1 on an error); callers compare them with what they asked for.
// Modes: 0 closed or detached, 1 reading, 2 writing, 3 reading and writing. Seek origins: 0 start, 1 current, 2 end.
// Whoever receives a file object deletes it. File objects take no locks.
//
// Implementations: cFileBasic (operating-system file), cFileBasicReadAhead (the same, read only, through a read-ahead
// window), cFileBasicBuffered (the same through a C stream, for line reading), cFileMemory (growable memory file), cFileSubFile (a window onto a byte range of another file).
// The file paged through the disk block cache (cFileCache) lives with the disk block store, in its own header.
class cFileInterface {
public:
    virtual ~cFileInterface();

    virtual int32_t Close() = 0;
    virtual int32_t OpenReadWrite(const cFilePath& path) = 0;
    virtual int32_t OpenRead(const cFilePath& path) = 0;
    virtual int32_t OpenWrite(const cFilePath& path) = 0;
    virtual int32_t Read(void* buffer, int32_t length) = 0;
    virtual int32_t Write(const void* buffer, int32_t length) = 0;
    virtual int32_t Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t Tell() const = 0;
    virtual int64_t Size() = 0;
    // Seek(0, 0) and its result.
    virtual int32_t Rewind();
    virtual bool IsOpen() const = 0;
    virtual int32_t Mode() const = 0;
    // Marks the file to be deleted when it is closed.
    virtual void SetDeleteOnClose() = 0;
    // The next `length` bytes (more than 0) as they lie in the file's own memory, without moving the position, or
    // null when the file cannot lend them at once (it is not open, fewer bytes are left, or they would not fit in
    // its buffer); the caller then reads them. A file that reads ahead may fill its buffer for them. The bytes stay
    // valid until the file is next read, written or closed. This one lends nothing.
    virtual const uint8_t* Peek(int32_t length);
    // Reads one line byte by byte: at most capacity - 1 bytes are stored, carriage returns are dropped, a line feed
    // is stored and ends the line, a zero byte ends the line without being stored. The buffer is always terminated
    // (capacity > 0). Returns the stored count, 0 at the end of the file.
    virtual int32_t ReadLine(char* buffer, int32_t capacity);
    // Writes the text as UTF-8 (utf8) or in the ANSI code page, without terminator or line end; returns what Write
    // returned. An empty text writes nothing and returns 0.
    virtual int32_t WriteString(const cWString& text, bool utf8);
};

// An operating-system file through a file descriptor. An open while a handle is still open closes that handle first
// (without deleting anything).
class cFileBasic : public cFileInterface {
public:
    cFileBasic();
    // Closes a handle that is still open but never deletes the file: only Close honours SetDeleteOnClose.
    ~cFileBasic() override;
    cFileBasic(const cFileBasic&) = delete;
    cFileBasic& operator=(const cFileBasic&) = delete;

    // Closes the handle (mode 0) and deletes the file when it was marked for deletion. 0, or 'writ' when the
    // system reports that written data could not be stored.
    int32_t Close() override;
    // Opens read-write, creating a missing file and never truncating (mode 3).
    int32_t OpenReadWrite(const cFilePath& path) override;
    // Opens an existing file, not a folder, for reading (mode 1).
    int32_t OpenRead(const cFilePath& path) override;
    // Creates or truncates the file, read-write access (mode 2).
    int32_t OpenWrite(const cFilePath& path) override;
    int32_t Read(void* buffer, int32_t length) override;
    int32_t Write(const void* buffer, int32_t length) override;
    // 0; 'case' for an unknown origin; 'seek' when the system refuses (a target before the start, a closed file).
    int32_t Seek(int64_t offset, int32_t origin) override;
    // -1 when the file is not open.
    int64_t Tell() const override;
    int64_t Size() override;
    bool IsOpen() const override { return mHandle >= 0; }
    int32_t Mode() const override { return mMode; }
    void SetDeleteOnClose() override { mDeleteOnClose = true; }

    // The path given to the latest open, kept even when that open failed.
    const cFilePath& Path() const { return *mPath; }

private:
    int32_t Open(const cFilePath& path, int32_t mode);

    int32_t mHandle;
    int32_t mMode;
    cFilePath* mPath; // owned, never null
    bool mDeleteOnClose;
};

// An operating-system file opened for reading only, through a read-ahead window: reads are served from a window of
// the file read with one positioned transfer, so that a reader that takes a file in many small pieces and moves
// about in it (chunk headers, lines, records) does not pay two system calls for each piece. Position, seeks and
// results are as cFileBasic's for a file opened for reading (a target before the start is refused with 'seek', one
// past the end is allowed and reads nothing); reads at least as long as the window go straight to the caller. The
// window holds what the file had when it was read: a file that changes while open may show its older bytes.
class cFileBasicReadAhead : public cFileInterface {
public:
    static constexpr int32_t kDefaultWindow = 256 * 1024;

    explicit cFileBasicReadAhead(int32_t windowBytes = kDefaultWindow);
    ~cFileBasicReadAhead() override;
    cFileBasicReadAhead(const cFileBasicReadAhead&) = delete;
    cFileBasicReadAhead& operator=(const cFileBasicReadAhead&) = delete;

    int32_t Close() override;
    // Answers '!IMP': this file only reads.
    int32_t OpenReadWrite(const cFilePath& path) override;
    // Opens an existing file, not a folder, for reading (mode 1); 'open' when it cannot, 'aloc' without a window.
    int32_t OpenRead(const cFilePath& path) override;
    // Answers '!IMP': this file only reads.
    int32_t OpenWrite(const cFilePath& path) override;
    int32_t Read(void* buffer, int32_t length) override;
    // Lends bytes from the window, filling it from the position first when they are not all in it; null for more
    // than the window holds or past the file's end.
    const uint8_t* Peek(int32_t length) override;
    // -1: this file only reads.
    int32_t Write(const void* buffer, int32_t length) override;
    int32_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() const override { return mHandle < 0 ? -1 : mPosition; }
    int64_t Size() override;
    bool IsOpen() const override { return mHandle >= 0; }
    int32_t Mode() const override { return mHandle < 0 ? 0 : 1; }
    // Nothing: a file opened for reading is never deleted here.
    void SetDeleteOnClose() override {}

private:
    int32_t mHandle;
    int32_t mWindowCapacity;
    std::unique_ptr<uint8_t[]> mWindow;
    int64_t mWindowStart;  // the file position of the window's first byte
    int32_t mWindowLength; // the bytes the window holds
    int64_t mPosition;
};

// An operating-system file through a C stream; its ReadLine keeps carriage returns, as the C line reader does.
// Opens, seeks and the other results are as cFileBasic's.
class cFileBasicBuffered : public cFileInterface {
public:
    cFileBasicBuffered();
    // Closes the stream and, like Close, deletes the file when it was marked for deletion.
    ~cFileBasicBuffered() override;
    cFileBasicBuffered(const cFileBasicBuffered&) = delete;
    cFileBasicBuffered& operator=(const cFileBasicBuffered&) = delete;

    // Closes the stream (mode 0) and deletes the file when it was marked for deletion. 0, or 'writ' when the
    // buffered data could not be written out.
    int32_t Close() override;
    int32_t OpenReadWrite(const cFilePath& path) override;
    int32_t OpenRead(const cFilePath& path) override;
    int32_t OpenWrite(const cFilePath& path) override;
    int32_t Read(void* buffer, int32_t length) override;
    int32_t Write(const void* buffer, int32_t length) override;
    // 0; 'case' for an unknown origin; 'seek' when the stream refuses.
    int32_t Seek(int64_t offset, int32_t origin) override;
    // -1 when the file is not open.
    int64_t Tell() const override;
    // -1 when the size cannot be found.
    int64_t Size() override;
    bool IsOpen() const override { return mStream != nullptr; }
    int32_t Mode() const override { return mMode; }
    void SetDeleteOnClose() override { mDeleteOnClose = true; }
    int32_t ReadLine(char* buffer, int32_t capacity) override;

    const cFilePath& Path() const { return *mPath; }

private:
    int32_t Open(const cFilePath& path, int32_t mode);
    // A C stream needs a flush or a seek between reading and writing; these put one in when the direction changes.
    void BeforeRead();
    void BeforeWrite();

    FILE* mStream;
    int32_t mMode;
    cFilePath* mPath; // owned, never null
    bool mDeleteOnClose;
    bool mWriting; // the latest transfer was a write
};

// A memory file. Mode 1 reads a caller's buffer (never freed by the file). Mode 2 writes into 8192-byte pages that
// Close flattens into one owned block (size + 256 bytes, never-written pages as zeros); Read, Seek and GetData then
// work on that block. Writing works in either mode and always goes to the pages. A memory file holds less than
// 2^31 - 256 bytes: a write beyond that is cut short.
class cFileMemory : public cFileInterface {
public:
    static constexpr int32_t kPageSize = 8192;
    static constexpr int32_t kBlockSlack = 256;
    static constexpr int64_t kMaxSize = 0x7FFFFFFF - kBlockSlack;

    cFileMemory();
    cFileMemory(const void* data, int64_t size);
    ~cFileMemory() override;
    cFileMemory(const cFileMemory&) = delete;
    cFileMemory& operator=(const cFileMemory&) = delete;

    // Makes the file read another caller's buffer (mode 1, position 0); content and pages of its own are freed.
    void AttachBuffer(const void* data, int64_t size);

    // Mode 2: flattens the pages written since the previous Close into a new contiguous block (a first Close makes
    // one even when nothing was written). When that block cannot be allocated, the pages and the previous block are
    // kept and the result is 'aloc'. Mode 1: nothing.
    int32_t Close() override;
    int32_t OpenReadWrite(const cFilePath&) override { return 0; }
    int32_t OpenRead(const cFilePath&) override { return 0; }
    int32_t OpenWrite(const cFilePath&) override { return 0; }
    int32_t Read(void* buffer, int32_t length) override;
    // Lends the bytes Read would give, from the content itself.
    const uint8_t* Peek(int32_t length) override;
    int32_t Write(const void* buffer, int32_t length) override;
    // Origin 0 sets the position, 1 adds to it, 2 sets it to size minus offset. A target below 0 is refused with
    // 'seek' and an unknown origin with 'case'; the position is then unchanged. Seeking past the end is allowed.
    int32_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() const override { return mPosition; }
    int64_t Size() override { return mSize; }
    bool IsOpen() const override { return true; }
    int32_t Mode() const override { return mMode; }
    void SetDeleteOnClose() override {}

    // Mode 2 with nothing written and no content yet: takes over block (from malloc, at least size +
    // kBlockSlack bytes) as the content, as writing its first size bytes and a Close would leave the file (position
    // and size at size, the slack zeroed), and frees it when done. False, with the block still the caller's, in
    // any other state or for a size outside 0 .. kMaxSize.
    bool TakeBlock(uint8_t* block, int64_t size);
    // Mode 1: the caller's buffer; mode 2: the block made by the latest Close (null before it).
    const uint8_t* GetData() const { return mContent; }
    // Copies min(length, size) bytes from the start of the file out of the pages (never-written ones as zeros);
    // 'clsd' when there are no pages (nothing written, or already flattened).
    int32_t CopyTo(void* buffer, int32_t length) const;

private:
    void FreePages();
    void FreeOwnedContent();

    int64_t mSize;
    int64_t mPosition;
    int32_t mMode;
    const uint8_t* mContent;
    int64_t mContentSize; // bytes of mContent that Read may use
    cPointerArray mPages;
};

// A window onto a byte range of a parent file, which it never owns, closes or deletes; the parent must stay open
// while the window is attached. With restoreParentPosition each access puts the parent back where it was, so
// several windows can share one parent.
class cFileSubFile : public cFileInterface {
public:
    cFileSubFile();
    // A window attached for writing leaves its parent right after everything written through it.
    ~cFileSubFile() override;
    cFileSubFile(const cFileSubFile&) = delete;
    cFileSubFile& operator=(const cFileSubFile&) = delete;

    // A window of length bytes at start of the parent, for reading (mode 1). Returns 0.
    int32_t AttachRead(cFileInterface* parent, int64_t start, int64_t length, bool restoreParentPosition = true);
    // A window that grows as it is written, from start of the parent (mode 2). Returns 0.
    int32_t AttachWrite(cFileInterface* parent, int64_t start, bool restoreParentPosition = true);
    // Forgets the parent without moving it, like Close; answers '!IMP'.
    int32_t Detach();

    int32_t Close() override;
    int32_t OpenReadWrite(const cFilePath&) override;
    int32_t OpenRead(const cFilePath&) override;
    int32_t OpenWrite(const cFilePath&) override;
    // Reads are clamped to the window; writes extend it. A parent that cannot be positioned gives -1, as does a
    // detached window.
    int32_t Read(void* buffer, int32_t length) override;
    // Lends what the parent lends at the place, when the bytes lie inside the window.
    const uint8_t* Peek(int32_t length) override;
    int32_t Write(const void* buffer, int32_t length) override;
    // A target before the window gives 'bsof' (position 0), one after it 'aeof' (position at the end).
    int32_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() const override { return mPosition; }
    int64_t Size() override { return mLength; }
    bool IsOpen() const override { return mMode != 0; }
    int32_t Mode() const override { return mMode; }
    void SetDeleteOnClose() override {}

private:
    cFileInterface* mParent;
    int64_t mStart;
    int64_t mLength;
    int64_t mPosition;
    int32_t mMode;
    bool mRestoreParentPosition;
};
