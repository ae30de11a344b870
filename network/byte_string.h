#pragma once
#include <cstdint>
#include <string_view>

class cWString;

// A narrow byte string for text that goes to and comes from the network and the cryptography library. Copies share
// one reference-counted buffer {int32 references; int32 length; int32 capacity; NUL-terminated bytes}; a write takes
// a buffer of its own when the current one is shared (copy on write). Buffers come from a block pool that belongs
// to this class. A value and its copies are used by one thread at a time.
class cByteString {
public:
    struct cBuffer {
        int32_t references;
        int32_t length;
        int32_t capacity;
        char text[4]; // capacity + 1 bytes follow; the block is capacity + 16 bytes
    };

    // Reference count of the shared empty buffer, high enough that counting can never free it.
    static constexpr int32_t kSharedEmptyReferences = 999999999;

    cByteString();
    // The bytes as the text (length -1: up to the NUL).
    explicit cByteString(const char* bytes, int32_t length = -1);
    cByteString(const cByteString& other);
    cByteString(cByteString&& other) noexcept;
    ~cByteString();
    cByteString& operator=(const cByteString& other);
    cByteString& operator=(cByteString&& other) noexcept;

    // UTF-8 copy of a wide text (the ANSI code page is UTF-8 on this platform, so both choices give UTF-8). An empty
    // text gives the shared empty value.
    static cByteString FromWide(const cWString& text, bool utf8);
    // The value printed with a printf format taking one int ("%d" when none is given).
    static cByteString FromInt(int32_t value, const char* format = nullptr);

    const char* Text() const { return mBuffer->text; }
    int32_t Length() const { return mBuffer->length; }
    int32_t Capacity() const { return mBuffer->capacity; }
    int32_t References() const { return mBuffer->references; }
    bool IsEmpty() const { return mBuffer->length == 0; }
    bool IsSharedEmpty() const;
    std::string_view View() const { return std::string_view(mBuffer->text, size_t(mBuffer->length)); }

    // Replaces the text by `length` bytes (-1: up to the NUL) in a buffer with room for at least minimumCapacity.
    void Assign(const char* bytes, int32_t length = -1, int32_t minimumCapacity = 0);
    // The value becomes first followed by second (lengths -1: up to the NUL). Either may be this value's own text.
    void Concat(const char* first, int32_t firstLength, const char* second, int32_t secondLength);
    // Index of the first occurrence of the pattern at or after start within the first `length` bytes; a negative
    // start searches backwards for the last occurrence whose last byte lies at or before length + start. -1 when
    // absent or when the length or the pattern is empty.
    int32_t Find(int32_t start, int32_t length, const char* pattern, int32_t patternLength) const;
    int32_t Find(const char* pattern, int32_t start = 0) const;
    // Sets the length, keeping the text that fits; bytes added at the end are zero.
    void Resize(int32_t newLength);
    // Replaces every occurrence, left to right and without overlap; returns the number of replacements.
    int32_t ReplaceAll(const char* pattern, const char* replacement);

    cByteString& operator+=(const cByteString& other);
    cByteString& operator+=(const char* text);
    bool operator==(const cByteString& other) const { return View() == other.View(); }
    bool operator!=(const cByteString& other) const { return View() != other.View(); }

    // Live blocks of the class's own pool; 0 when the pool does not exist.
    static int32_t PoolLiveCount();

private:
    static cBuffer* SharedEmptyBuffer();
    // A new buffer with room for `capacity` bytes of text, count 1 and the not-yet-set length marker.
    static cBuffer* AllocBuffer(int64_t capacity);
    static void FreeBuffer(cBuffer* buffer);
    // Counting: the shared empty buffer is never counted, so values on any thread may point at it.
    static void AddRef(cBuffer* buffer);
    static void Release(cBuffer* buffer);
    // True when a write of `needed` bytes may reuse the buffer in place.
    bool CanWriteInPlace(int64_t needed) const;
    bool Contains(const char* bytes) const;

    cBuffer* mBuffer;
};

cByteString operator+(const cByteString& a, const cByteString& b);
cByteString operator+(const cByteString& a, const char* b);
