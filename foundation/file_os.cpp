#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "platform/direct_io.h"
#include "platform/file_io.h"

namespace {

nPlatform::eFileOpen HowToOpen(int32_t mode) {
    switch (mode) {
    case 1:
        return nPlatform::eFileOpen::kRead;
    case 2:
        return nPlatform::eFileOpen::kWrite;
    default:
        return nPlatform::eFileOpen::kReadWrite;
    }
}

} // namespace

// ---- cFileBasic ----

cFileBasic::cFileBasic() : mHandle(-1), mMode(0), mPath(new cFilePath()), mDeleteOnClose(false) {}

cFileBasic::~cFileBasic() {
    if (mHandle >= 0) {
        nPlatform::CloseDescriptor(mHandle);
    }
    delete mPath;
}

int32_t cFileBasic::Open(const cFilePath& path, int32_t mode) {
    *mPath = path;
    // A handle that is still open would be lost: it is closed first, without deleting anything.
    if (mHandle >= 0) {
        nPlatform::CloseDescriptor(mHandle);
        mHandle = -1;
        mMode = 0;
    }
    const int fd = nPlatform::OpenFileDescriptor(mPath->GetNarrowText(), HowToOpen(mode));
    if (fd < 0) {
        return FourCC("open");
    }
    mHandle = fd;
    mMode = mode;
    return 0;
}

int32_t cFileBasic::OpenReadWrite(const cFilePath& path) {
    return Open(path, 3);
}

int32_t cFileBasic::OpenRead(const cFilePath& path) {
    return Open(path, 1);
}

int32_t cFileBasic::OpenWrite(const cFilePath& path) {
    return Open(path, 2);
}

int32_t cFileBasic::Close() {
    if (mHandle < 0) {
        return 0;
    }
    const bool closed = nPlatform::CloseDescriptor(mHandle);
    const bool wrote = mMode != 1;
    mHandle = -1;
    mMode = 0;
    if (mDeleteOnClose && mPath->GetComponentCount() > 0) {
        mPath->Delete();
    }
    return closed || !wrote ? 0 : FourCC("writ");
}

int32_t cFileBasic::Read(void* buffer, int32_t length) {
    if (mHandle < 0 || length < 0) {
        return -1;
    }
    return int32_t(nPlatform::ReadDescriptor(mHandle, buffer, size_t(length)));
}

int32_t cFileBasic::Write(const void* buffer, int32_t length) {
    if (mHandle < 0 || length < 0) {
        return -1;
    }
    return int32_t(nPlatform::WriteDescriptor(mHandle, buffer, size_t(length)));
}

int32_t cFileBasic::Seek(int64_t offset, int32_t origin) {
    if (origin < 0 || origin > 2) {
        return FourCC("case");
    }
    if (mHandle < 0 || nPlatform::SeekDescriptor(mHandle, offset, origin) < 0) {
        return FourCC("seek");
    }
    return 0;
}

int64_t cFileBasic::Tell() const {
    return mHandle < 0 ? -1 : nPlatform::SeekDescriptor(mHandle, 0, 1);
}

int64_t cFileBasic::Size() {
    return mHandle < 0 ? -1 : nPlatform::DescriptorSize(mHandle);
}

// ---- cFileBasicReadAhead ----

cFileBasicReadAhead::cFileBasicReadAhead(int32_t windowBytes)
    : mHandle(-1), mWindowCapacity(std::max(windowBytes, 1)), mWindowStart(0), mWindowLength(0), mPosition(0) {}

cFileBasicReadAhead::~cFileBasicReadAhead() {
    Close();
}

int32_t cFileBasicReadAhead::Close() {
    if (mHandle >= 0) {
        nPlatform::CloseDescriptor(mHandle);
        mHandle = -1;
    }
    mWindowLength = 0;
    mPosition = 0;
    return 0;
}

int32_t cFileBasicReadAhead::OpenReadWrite(const cFilePath&) {
    return FourCC("!IMP");
}

int32_t cFileBasicReadAhead::OpenRead(const cFilePath& path) {
    Close();
    if (!mWindow) {
        mWindow.reset(new (std::nothrow) uint8_t[size_t(mWindowCapacity)]);
        if (!mWindow) {
            return FourCC("aloc");
        }
    }
    const int fd = nPlatform::OpenFileDescriptor(path.GetNarrowText(), nPlatform::eFileOpen::kRead);
    if (fd < 0) {
        return FourCC("open");
    }
    mHandle = fd;
    return 0;
}

int32_t cFileBasicReadAhead::OpenWrite(const cFilePath&) {
    return FourCC("!IMP");
}

int32_t cFileBasicReadAhead::Read(void* buffer, int32_t length) {
    if (mHandle < 0 || length < 0) {
        return -1;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    bool direct = false;
    while (done < length) {
        const int64_t inWindow = mPosition - mWindowStart;
        if (inWindow >= 0 && inWindow < mWindowLength) {
            const int32_t count = int32_t(std::min<int64_t>(mWindowLength - inWindow, length - done));
            std::memcpy(out + done, mWindow.get() + inWindow, size_t(count));
            done += count;
            mPosition += count;
            continue;
        }
        const int32_t rest = length - done;
        if (rest >= mWindowCapacity) {
            // A long read goes straight to the caller; the window keeps what it holds.
            const int64_t got = nPlatform::ReadAt(mHandle, out + done, size_t(rest), mPosition, direct);
            if (got < 0) {
                return done > 0 ? done : -1;
            }
            done += int32_t(got);
            mPosition += got;
            break;
        }
        const int64_t got = nPlatform::ReadAt(mHandle, mWindow.get(), size_t(mWindowCapacity), mPosition, direct);
        if (got < 0) {
            mWindowLength = 0;
            return done > 0 ? done : -1;
        }
        mWindowStart = mPosition;
        mWindowLength = int32_t(got);
        if (got == 0) {
            break;
        }
    }
    return done;
}

const uint8_t* cFileBasicReadAhead::Peek(int32_t length) {
    if (mHandle < 0 || length <= 0 || length > mWindowCapacity) {
        return nullptr;
    }
    const int64_t inWindow = mPosition - mWindowStart;
    if (inWindow < 0 || inWindow + length > mWindowLength) {
        bool direct = false;
        const int64_t got = nPlatform::ReadAt(mHandle, mWindow.get(), size_t(mWindowCapacity), mPosition, direct);
        mWindowStart = mPosition;
        mWindowLength = got < 0 ? 0 : int32_t(got);
        if (length > mWindowLength) {
            return nullptr;
        }
        return mWindow.get();
    }
    return mWindow.get() + inWindow;
}

int32_t cFileBasicReadAhead::Write(const void*, int32_t) {
    return -1;
}

int32_t cFileBasicReadAhead::Seek(int64_t offset, int32_t origin) {
    if (origin < 0 || origin > 2) {
        return FourCC("case");
    }
    if (mHandle < 0) {
        return FourCC("seek");
    }
    const int64_t base = origin == 0 ? 0 : origin == 1 ? mPosition : nPlatform::DescriptorSize(mHandle);
    int64_t target = 0;
    if (base < 0 || __builtin_add_overflow(base, offset, &target) || target < 0) {
        return FourCC("seek");
    }
    // A target inside the window is a place the file has; any other gets the system's verdict, so that the
    // positions it refuses (past the largest file it can hold) are refused here too.
    if ((target < mWindowStart || target > mWindowStart + mWindowLength) &&
        nPlatform::SeekDescriptor(mHandle, target, 0) < 0) {
        return FourCC("seek");
    }
    mPosition = target;
    return 0;
}

int64_t cFileBasicReadAhead::Size() {
    return mHandle < 0 ? -1 : nPlatform::DescriptorSize(mHandle);
}

// ---- cFileBasicBuffered ----

cFileBasicBuffered::cFileBasicBuffered()
    : mStream(nullptr), mMode(0), mPath(new cFilePath()), mDeleteOnClose(false), mWriting(false) {}

cFileBasicBuffered::~cFileBasicBuffered() {
    Close();
    delete mPath;
}

int32_t cFileBasicBuffered::Open(const cFilePath& path, int32_t mode) {
    *mPath = path;
    if (mStream != nullptr) {
        std::fclose(mStream);
        mStream = nullptr;
        mMode = 0;
    }
    mStream = nPlatform::OpenFileStream(mPath->GetNarrowText(), HowToOpen(mode));
    if (mStream == nullptr) {
        return FourCC("open");
    }
    mMode = mode;
    mWriting = false;
    return 0;
}

int32_t cFileBasicBuffered::OpenReadWrite(const cFilePath& path) {
    return Open(path, 3);
}

int32_t cFileBasicBuffered::OpenRead(const cFilePath& path) {
    return Open(path, 1);
}

int32_t cFileBasicBuffered::OpenWrite(const cFilePath& path) {
    return Open(path, 2);
}

int32_t cFileBasicBuffered::Close() {
    if (mStream == nullptr) {
        return 0;
    }
    // fclose writes out what is still buffered: its failure is a lost write.
    const bool closed = std::fclose(mStream) == 0;
    const bool wrote = mMode != 1;
    mStream = nullptr;
    mMode = 0;
    if (mDeleteOnClose && mPath->GetComponentCount() > 0) {
        mPath->Delete();
    }
    return closed || !wrote ? 0 : FourCC("writ");
}

void cFileBasicBuffered::BeforeRead() {
    if (mWriting) {
        std::fflush(mStream);
        mWriting = false;
    }
}

void cFileBasicBuffered::BeforeWrite() {
    if (!mWriting) {
        fseeko(mStream, 0, SEEK_CUR);
        mWriting = true;
    }
}

int32_t cFileBasicBuffered::Read(void* buffer, int32_t length) {
    if (mStream == nullptr || length < 0) {
        return -1;
    }
    BeforeRead();
    return int32_t(std::fread(buffer, 1, size_t(length), mStream));
}

int32_t cFileBasicBuffered::Write(const void* buffer, int32_t length) {
    if (mStream == nullptr || length < 0) {
        return -1;
    }
    BeforeWrite();
    return int32_t(std::fwrite(buffer, 1, size_t(length), mStream));
}

int32_t cFileBasicBuffered::Seek(int64_t offset, int32_t origin) {
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        return FourCC("case");
    }
    if (mStream == nullptr || fseeko(mStream, off_t(offset), kWhence[origin]) != 0) {
        return FourCC("seek");
    }
    mWriting = false; // a seek separates reading from writing
    return 0;
}

int64_t cFileBasicBuffered::Tell() const {
    return mStream == nullptr ? -1 : int64_t(ftello(mStream));
}

int64_t cFileBasicBuffered::Size() {
    if (mStream == nullptr) {
        return -1;
    }
    const off_t position = ftello(mStream);
    if (position < 0 || fseeko(mStream, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t size = ftello(mStream);
    fseeko(mStream, position, SEEK_SET);
    mWriting = false;
    return int64_t(size);
}

int32_t cFileBasicBuffered::ReadLine(char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (mStream == nullptr) {
        return 0;
    }
    BeforeRead();
    if (std::fgets(buffer, capacity, mStream) == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    return int32_t(std::strlen(buffer));
}
