#include "network/byte_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/process_lock.h"
#include "foundation/small_block_pool.h"
#include "foundation/wide_string.h"

namespace {

constexpr int32_t kBufferOverheadBytes = 16; // counts, length, capacity and room for the terminator
constexpr uint32_t kLengthNotSet = 0xC4653601u;
constexpr uint32_t kFreedMark = 0xD8437956u;
// Largest text a buffer may hold: the block, its pool header and the overhead must fit a 32-bit size.
constexpr int64_t kMaxCapacity = int64_t(INT32_MAX) - 64;

// Never written: the shared empty buffer is not counted (see AddRef).
cByteString::cBuffer gSharedEmpty = {cByteString::kSharedEmptyReferences, 0, 1, {0, 0, 0, 0}};

// The class's own pool and the one lock that guards its creation, deletion and every allocation and release. The
// lock is made on first use and kept for the life of the process, so values destroyed at exit can still use it.
cSmallBlockPool* gPool = nullptr;

nOS::cProcessLock& PoolLock() {
    static nOS::cProcessLock* lock = new nOS::cProcessLock;
    return *lock;
}

[[noreturn]] void OutOfMemory(int64_t bytes) {
    fprintf(stderr, "Out of memory: a byte string of %lld bytes cannot be allocated.\n", (long long)bytes);
    fflush(stderr);
    abort();
}

// The bytes of a buffer's text. The declared array is only the start of the capacity + 1 bytes that follow it, so
// they are reached through a pointer to its first element, never by indexing the array itself (an index past its
// declared size is undefined, and the bounds checker reports it).
char* TextBytes(cByteString::cBuffer* buffer) {
    return &buffer->text[0];
}

int32_t MeasureLength(const char* bytes, int32_t length) {
    if (!bytes) {
        return 0;
    }
    if (length < 0) {
        const size_t n = strlen(bytes);
        if (n > size_t(kMaxCapacity)) {
            OutOfMemory(int64_t(n));
        }
        return int32_t(n);
    }
    return length;
}

} // namespace

// --- buffers and counting ---

cByteString::cBuffer* cByteString::SharedEmptyBuffer() {
    return &gSharedEmpty;
}

bool cByteString::IsSharedEmpty() const {
    return mBuffer == &gSharedEmpty;
}

cByteString::cBuffer* cByteString::AllocBuffer(int64_t capacity) {
    if (capacity < 1) {
        capacity = 1;
    }
    if (capacity > kMaxCapacity) {
        OutOfMemory(capacity);
    }
    int32_t granted = 0;
    void* block;
    {
        nOS::cProcessLockGuard hold(PoolLock());
        if (!gPool) {
            gPool = new cSmallBlockPool();
        }
        block = gPool->Alloc(int32_t(capacity) + kBufferOverheadBytes, &granted);
        if (!block && gPool->LiveCount() == 0) {
            delete gPool;
            gPool = nullptr;
        }
    }
    if (!block) {
        OutOfMemory(capacity);
    }
    auto* buffer = static_cast<cBuffer*>(block);
    buffer->references = 1;
    buffer->length = int32_t(kLengthNotSet);
    buffer->capacity = granted - kBufferOverheadBytes;
    buffer->text[0] = 0;
    return buffer;
}

void cByteString::FreeBuffer(cBuffer* buffer) {
    buffer->references = int32_t(kFreedMark);
    nOS::cProcessLockGuard hold(PoolLock());
    if (!gPool) {
        return;
    }
    gPool->Free(buffer);
    if (gPool->LiveCount() == 0) {
        delete gPool;
        gPool = nullptr;
    }
}

void cByteString::AddRef(cBuffer* buffer) {
    // The shared empty buffer is reached from every thread; leaving its count alone keeps those values from racing
    // on it, and its count could never reach zero anyway.
    if (buffer != &gSharedEmpty) {
        ++buffer->references;
    }
}

void cByteString::Release(cBuffer* buffer) {
    if (buffer != &gSharedEmpty && --buffer->references <= 0) {
        FreeBuffer(buffer);
    }
}

int32_t cByteString::PoolLiveCount() {
    nOS::cProcessLockGuard hold(PoolLock());
    return gPool ? gPool->LiveCount() : 0;
}

bool cByteString::CanWriteInPlace(int64_t needed) const {
    return mBuffer != &gSharedEmpty && mBuffer->references <= 1 && mBuffer->capacity >= needed;
}

bool cByteString::Contains(const char* bytes) const {
    // Compared as addresses, so that a pointer into another object is never mistaken for one into this buffer.
    const auto address = reinterpret_cast<uintptr_t>(bytes);
    const auto start = reinterpret_cast<uintptr_t>(mBuffer->text);
    return bytes && address >= start && address <= start + uintptr_t(mBuffer->capacity);
}

// --- construction ---

cByteString::cByteString() : mBuffer(&gSharedEmpty) {}

cByteString::cByteString(const char* bytes, int32_t length) : mBuffer(&gSharedEmpty) {
    Assign(bytes, length);
}

cByteString::cByteString(const cByteString& other) : mBuffer(other.mBuffer) {
    AddRef(mBuffer);
}

cByteString::cByteString(cByteString&& other) noexcept : mBuffer(other.mBuffer) {
    other.mBuffer = &gSharedEmpty;
}

cByteString::~cByteString() {
    Release(mBuffer);
}

cByteString& cByteString::operator=(const cByteString& other) {
    if (mBuffer != other.mBuffer) {
        AddRef(other.mBuffer);
        Release(mBuffer);
        mBuffer = other.mBuffer;
    }
    return *this;
}

cByteString& cByteString::operator=(cByteString&& other) noexcept {
    if (this != &other) {
        Release(mBuffer);
        mBuffer = other.mBuffer;
        other.mBuffer = &gSharedEmpty;
    }
    return *this;
}

cByteString cByteString::FromWide(const cWString& text, bool utf8) {
    cByteString result;
    if (!text.IsEmpty()) {
        const cNarrowText narrow(text, utf8);
        result.Assign(narrow.Data(), narrow.Length());
    }
    return result;
}

cByteString cByteString::FromInt(int32_t value, const char* format) {
    if (!format) {
        format = "%d";
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    char small[64];
    const int n = snprintf(small, sizeof small, format, value);
    cByteString result;
    if (n <= 0) {
        return result;
    }
    if (size_t(n) < sizeof small) {
        result.Assign(small, n);
        return result;
    }
    cBuffer* buffer = AllocBuffer(n);
    snprintf(buffer->text, size_t(n) + 1, format, value);
#pragma GCC diagnostic pop
    buffer->length = n;
    Release(result.mBuffer);
    result.mBuffer = buffer;
    return result;
}

// --- writing ---

void cByteString::Assign(const char* bytes, int32_t length, int32_t minimumCapacity) {
    length = MeasureLength(bytes, length);
    const int64_t needed = length > minimumCapacity ? length : minimumCapacity;
    if (CanWriteInPlace(needed) && !Contains(bytes)) {
        if (length > 0) {
            memcpy(mBuffer->text, bytes, size_t(length));
        }
        mBuffer->length = length;
        TextBytes(mBuffer)[length] = 0;
        return;
    }
    if (needed == 0) {
        Release(mBuffer);
        mBuffer = &gSharedEmpty;
        return;
    }
    cBuffer* buffer = AllocBuffer(needed);
    if (length > 0) {
        memcpy(buffer->text, bytes, size_t(length));
    }
    buffer->length = length;
    TextBytes(buffer)[length] = 0;
    Release(mBuffer);
    mBuffer = buffer;
}

void cByteString::Concat(const char* first, int32_t firstLength, const char* second, int32_t secondLength) {
    firstLength = MeasureLength(first, firstLength);
    secondLength = MeasureLength(second, secondLength);
    const int64_t total = int64_t(firstLength) + secondLength;
    if (total > kMaxCapacity) {
        OutOfMemory(total);
    }
    // In place when the buffer is ours alone and big enough, and no source lies inside it, except that the first
    // part may already stand at the start (appending to this value's own text).
    const bool firstInPlace = firstLength == 0 || first == mBuffer->text;
    if (CanWriteInPlace(total) && (firstInPlace || !Contains(first)) && !Contains(second)) {
        if (firstLength > 0 && first != mBuffer->text) {
            memcpy(mBuffer->text, first, size_t(firstLength));
        }
        if (secondLength > 0) {
            memcpy(TextBytes(mBuffer) + firstLength, second, size_t(secondLength));
        }
        mBuffer->length = int32_t(total);
        TextBytes(mBuffer)[total] = 0;
        return;
    }
    if (total == 0) {
        Release(mBuffer);
        mBuffer = &gSharedEmpty;
        return;
    }
    cBuffer* buffer = AllocBuffer(total);
    if (firstLength > 0) {
        memcpy(buffer->text, first, size_t(firstLength));
    }
    if (secondLength > 0) {
        memcpy(TextBytes(buffer) + firstLength, second, size_t(secondLength));
    }
    buffer->length = int32_t(total);
    TextBytes(buffer)[total] = 0;
    Release(mBuffer); // only now: first or second may lie in the old buffer
    mBuffer = buffer;
}

void cByteString::Resize(int32_t newLength) {
    if (newLength < 0) {
        newLength = 0;
    }
    const int32_t oldLength = mBuffer->length;
    if (newLength == oldLength) {
        return;
    }
    if (!CanWriteInPlace(newLength)) {
        if (newLength == 0) {
            Release(mBuffer);
            mBuffer = &gSharedEmpty;
            return;
        }
        cBuffer* buffer = AllocBuffer(newLength);
        memcpy(buffer->text, mBuffer->text, size_t(oldLength < newLength ? oldLength : newLength));
        buffer->length = oldLength < newLength ? oldLength : newLength;
        Release(mBuffer);
        mBuffer = buffer;
    }
    if (newLength > mBuffer->length) {
        memset(TextBytes(mBuffer) + mBuffer->length, 0, size_t(newLength - mBuffer->length));
    }
    mBuffer->length = newLength;
    TextBytes(mBuffer)[newLength] = 0;
}

int32_t cByteString::ReplaceAll(const char* pattern, const char* replacement) {
    const int32_t patternLength = MeasureLength(pattern, -1);
    const int32_t replacementLength = MeasureLength(replacement, -1);
    const int32_t length = mBuffer->length;
    if (patternLength == 0 || length == 0) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t i = Find(0, length, pattern, patternLength); i >= 0;
         i = Find(i + patternLength, length, pattern, patternLength)) {
        ++count;
    }
    if (count == 0) {
        return 0;
    }
    const int64_t total = int64_t(length) + int64_t(count) * (int64_t(replacementLength) - patternLength);
    if (total > kMaxCapacity) {
        OutOfMemory(total);
    }
    // Built in a new buffer: pattern or replacement may point into this value's own text.
    cBuffer* buffer = AllocBuffer(total);
    char* out = buffer->text;
    int32_t from = 0;
    for (int32_t i = Find(0, length, pattern, patternLength); i >= 0;
         i = Find(i + patternLength, length, pattern, patternLength)) {
        memcpy(out, TextBytes(mBuffer) + from, size_t(i - from));
        out += i - from;
        if (replacementLength > 0) {
            memcpy(out, replacement, size_t(replacementLength));
        }
        out += replacementLength;
        from = i + patternLength;
    }
    memcpy(out, TextBytes(mBuffer) + from, size_t(length - from));
    buffer->length = int32_t(total);
    TextBytes(buffer)[total] = 0;
    Release(mBuffer);
    mBuffer = buffer;
    return count;
}

cByteString& cByteString::operator+=(const cByteString& other) {
    const cByteString keep(other); // other may be this value
    Concat(mBuffer->text, mBuffer->length, keep.mBuffer->text, keep.mBuffer->length);
    return *this;
}

cByteString& cByteString::operator+=(const char* text) {
    Concat(mBuffer->text, mBuffer->length, text, -1);
    return *this;
}

// --- searching ---

int32_t cByteString::Find(int32_t start, int32_t length, const char* pattern, int32_t patternLength) const {
    patternLength = MeasureLength(pattern, patternLength);
    if (length > mBuffer->length) {
        length = mBuffer->length;
    }
    if (length <= 0 || patternLength <= 0 || patternLength > length) {
        return -1;
    }
    const char* s = mBuffer->text;
    if (start >= 0) {
        for (int64_t i = start; i + patternLength <= length; ++i) {
            if (memcmp(s + i, pattern, size_t(patternLength)) == 0) {
                return int32_t(i);
            }
        }
        return -1;
    }
    int64_t i = int64_t(length) + start + 1 - patternLength;
    if (i > length - patternLength) {
        i = length - patternLength;
    }
    for (; i >= 0; --i) {
        if (memcmp(s + i, pattern, size_t(patternLength)) == 0) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t cByteString::Find(const char* pattern, int32_t start) const {
    return Find(start, mBuffer->length, pattern, -1);
}

cByteString operator+(const cByteString& a, const cByteString& b) {
    cByteString result;
    result.Concat(a.Text(), a.Length(), b.Text(), b.Length());
    return result;
}

cByteString operator+(const cByteString& a, const char* b) {
    cByteString result;
    result.Concat(a.Text(), a.Length(), b, -1);
    return result;
}
