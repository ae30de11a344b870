/*
 * Implements the wide string on length-prefixed buffers taken from a small block pool, together
 * with its comparison, hashing, number parsing and conversion to and from UTF-8. A string points
 * either at a buffer it alone owns or at one shared read-only empty buffer. The inline routines at
 * the top take the current buffer and return the one to keep, releasing the old one when they
 * replace it, so the caller must store the result. Lengths are 32-bit, and a text that cannot fit
 * ends the process instead of returning an error.
 */
#include "foundation/wide_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/internal/pool_thread_cache.h"
#include "foundation/small_block_pool.h"
#include "platform/wide_text.h"

namespace {

// The one read-only empty buffer shared by every string that has no buffer of its own.
const cWString::cBuffer kSharedEmpty = {0, 1, {0}};

// The member test, repeated here so that the buffer routines of this file inline it.
inline bool OwnsBuffer(const cWString::cBuffer* buffer) {
    // False for null as well as for the shared buffer, so this one test guards both writing and
    // releasing.
    return buffer && buffer != &kSharedEmpty;
}

constexpr int32_t kBufferHeaderBytes = 12; // length, capacity and the terminator
constexpr int32_t kFormatUnits = 8192;
// MultiByteToWString reserves at most this many units and cuts longer text, where other oversized
// texts abort.
constexpr size_t kMaxWideFromNarrow = 16777216;

// Does not return, so callers carry on after their size test without an error path.
[[noreturn]] void TooLong(int64_t units) {
    fprintf(stderr, "Out of memory: a text of %lld characters does not fit a string buffer.\n", (long long)units);
    fflush(stderr);
    abort();
}

// Null counts as length 0 whatever length is given, a negative length means "count up to the NUL",
// and any other length is taken as it stands, so the text may then hold NULs or lack a terminator.
int32_t MeasureLength(const char16_t* text, int32_t length) {
    if (!text) {
        return 0;
    }
    if (length < 0) {
        const size_t n = std::char_traits<char16_t>::length(text); // inlined: most texts here are short literals
        if (n > size_t(INT32_MAX)) {
            TooLong(int64_t(n));
        }
        return int32_t(n);
    }
    return length;
}

// Callers add two lengths in 64 bits first; a 32-bit sum could wrap to a negative value before
// this test saw it.
int32_t CheckedLength(int64_t n) {
    if (n > INT32_MAX) {
        TooLong(n);
    }
    return int32_t(n);
}

// The buffer routines of cWString, here so that the routines of this file inline them: a buffer for n characters
// asks the pool for 2 n + 12 bytes and keeps as capacity what the granted block holds. A block the thread's cache
// holds is taken and given back inline; the pool's own calls handle the rest.
inline cWString::cBuffer* NewBuffer(int32_t n) {
    // Computed in 64 bits, since 2 n overflows 32 bits for large n. The limit leaves room for the
    // pool's own header.
    const int64_t bytes = 2 * int64_t(n < 0 ? 0 : n) + kBufferHeaderBytes;
    if (bytes > INT32_MAX - cSmallBlockPool::kHeaderBytes) {
        TooLong(n);
    }
    const int32_t sizeClass = nPoolCache::ClassOf(int32_t(bytes));
    void* payload = nPoolCache::TakeCached(sizeClass);
    if (!payload) {
        int32_t granted = 0;
        payload = cSmallBlockPool::SharedAlloc(int32_t(bytes), &granted);
    }
    auto* buffer = static_cast<cWString::cBuffer*>(payload);
    buffer->length = 0;
    // Worked out from the size class, not from the request, so a cached block and one fresh from
    // the pool get the same capacity. The spare room is what later appends use: a payload of 52
    // bytes holds (52 - 12) / 2 = 20 units besides the terminator, even if fewer were asked for.
    buffer->capacity =
        (int32_t(cSmallBlockPool::BlockBytes(sizeClass)) - cSmallBlockPool::kHeaderBytes - kBufferHeaderBytes) / 2;
    buffer->text[0] = 0;
    return buffer;
}

inline void ReleaseBuffer(cWString::cBuffer* buffer) {
    if (OwnsBuffer(buffer)) {
        // The pool's header sits just before the payload and records the size class the thread's
        // cache files the block under. If the cache declines the block, the pool frees it, and
        // that call takes the payload pointer instead.
        void* block = reinterpret_cast<unsigned char*>(buffer) - cSmallBlockPool::kHeaderBytes;
        if (!nPoolCache::GiveCached(block, nPoolCache::HeaderClass(block))) {
            cSmallBlockPool::SharedFree(buffer);
        }
    }
}

// Moves n bytes (the two ranges may overlap). Most texts are a few dozen bytes: those are moved inline, the first and
// the last piece of a power-of-two size read before either is written, so that no byte outside the ranges is touched.
template <size_t tPiece> inline void MovePieces(void* destination, const void* source, size_t n) {
    // Needs tPiece <= n <= 2 * tPiece. For n = 11 and pieces of 8, head covers bytes 0..7 and tail
    // bytes 3..10; the shared bytes 3..7 are written twice with the same values. A larger n would
    // leave a gap in the middle, a smaller one would reach outside the range.
    unsigned char head[tPiece], tail[tPiece];
    __builtin_memcpy(head, source, tPiece);
    __builtin_memcpy(tail, static_cast<const unsigned char*>(source) + n - tPiece, tPiece);
    __builtin_memcpy(destination, head, tPiece);
    __builtin_memcpy(static_cast<unsigned char*>(destination) + n - tPiece, tail, tPiece);
}

inline void MoveBytes(void* destination, const void* source, size_t n) {
    // Each branch keeps n within one to two pieces, which MovePieces relies on. Below 2 nothing is
    // moved: callers pass twice a unit count, so that case is 0.
    if (n > 64) {
        memmove(destination, source, n);
    } else if (n >= 32) {
        MovePieces<32>(destination, source, n);
    } else if (n >= 16) {
        MovePieces<16>(destination, source, n);
    } else if (n >= 8) {
        MovePieces<8>(destination, source, n);
    } else if (n >= 4) {
        MovePieces<4>(destination, source, n);
    } else if (n >= 2) {
        MovePieces<2>(destination, source, n);
    }
}

// Copies count units and terminates; the two may overlap.
inline void CopyUnits(const char16_t* source, char16_t* destination, int32_t count) {
    // A count of zero or less skips the copy, so source may then be null, but the terminator is
    // still written.
    if (source != destination && count > 0) {
        MoveBytes(destination, source, size_t(count) * 2);
    }
    destination[count > 0 ? count : 0] = 0;
}

// The string's copy, assignment and append routines, here so that the constructors and operators of this file
// inline them (members of a class with default visibility would stay calls).
inline cWString::cBuffer* EmptyBuffer() {
    // The cast only fits the type of the string's pointer. The object is const, so every write
    // must be guarded by OwnsBuffer first.
    return const_cast<cWString::cBuffer*>(&kSharedEmpty);
}

// Reuses the target's block when the text fits, even for an empty text; otherwise it fills a new
// one. A null target always gets a new buffer, so a string built from u"" owns a block and does
// not use the shared empty one.
inline cWString::cBuffer* AssignText(cWString::cBuffer* target, const char16_t* text, int32_t length) {
    length = MeasureLength(text, length);
    if (OwnsBuffer(target) && target->capacity >= length) {
        if (length > 0) {
            MoveBytes(target->text, text, size_t(length) * 2); // the text may be part of the target itself
        }
        target->length = length;
        target->text[length] = 0;
        return target;
    }
    cWString::cBuffer* buffer = NewBuffer(length);
    CopyUnits(text, buffer->text, length);
    buffer->length = length;
    // Released only after the copy, because text may point into the old buffer.
    ReleaseBuffer(target);
    return buffer;
}

// Copies the units, never the pointer, so two strings do not share an owned buffer. An empty
// source allocates nothing: an owned target keeps its block for later use, and any other becomes
// the shared empty buffer.
inline cWString::cBuffer* CopyInto(cWString::cBuffer* target, const cWString::cBuffer* source) {
    if (target == source) {
        return target;
    }
    if (source->length == 0) {
        if (OwnsBuffer(target)) {
            target->length = 0;
            target->text[0] = 0;
            return target;
        }
        return EmptyBuffer();
    }
    if (OwnsBuffer(target) && target->capacity >= source->length) {
        CopyUnits(source->text, target->text, source->length);
        target->length = source->length;
        return target;
    }
    cWString::cBuffer* buffer = NewBuffer(source->length);
    CopyUnits(source->text, buffer->text, source->length);
    buffer->length = source->length;
    ReleaseBuffer(target);
    return buffer;
}

// Leaves first followed by second in the returned buffer. The append operators pass the buffer's
// own text as first, so in the usual case with enough capacity only second is moved.
inline cWString::cBuffer* ConcatText(cWString::cBuffer* buffer, const char16_t* first, int32_t firstLength,
                                     const char16_t* second, int32_t secondLength) {
    firstLength = MeasureLength(first, firstLength);
    secondLength = MeasureLength(second, secondLength);
    const int32_t total = CheckedLength(int64_t(firstLength) + secondLength);
    // Moving first to the front could overwrite a second that lies in the same buffer, so that
    // case goes to a new one. Appending "abc" to itself therefore builds "abcabc" in a fresh block
    // and releases the old block last, once both parts are read.
    const bool secondInside = OwnsBuffer(buffer) && second >= buffer->text && second <= buffer->text + buffer->capacity;
    if (!OwnsBuffer(buffer) || buffer->capacity < total || secondInside) {
        cWString::cBuffer* fresh = NewBuffer(total);
        if (firstLength > 0) {
            MoveBytes(fresh->text, first, size_t(firstLength) * 2);
        }
        if (secondLength > 0) {
            MoveBytes(fresh->text + firstLength, second, size_t(secondLength) * 2);
        }
        fresh->length = total;
        fresh->text[total] = 0;
        ReleaseBuffer(buffer);
        return fresh;
    }
    if (firstLength > 0 && first != buffer->text) {
        MoveBytes(buffer->text, first, size_t(firstLength) * 2);
    }
    if (secondLength > 0) {
        MoveBytes(buffer->text + firstLength, second, size_t(secondLength) * 2);
    }
    buffer->length = total;
    buffer->text[total] = 0;
    return buffer;
}

} // namespace

// --- buffers ---

bool cWString::HasOwnBuffer(const cBuffer* buffer) {
    return OwnsBuffer(buffer);
}

// Not a test for emptiness: a string of length 0 may well own a buffer, for example after an empty
// string was assigned to it.
bool cWString::IsSharedEmpty() const {
    return mBuffer == &kSharedEmpty;
}

cWString::cBuffer* cWString::AllocBuffer(int32_t n) {
    return NewBuffer(n);
}

void cWString::FreeBuffer(cBuffer* buffer) {
    ReleaseBuffer(buffer);
}

cWString::cBuffer* cWString::PrependBuffer(cBuffer* buffer, const char16_t* text, int32_t length) {
    length = MeasureLength(text, length);
    const int32_t oldLength = buffer ? buffer->length : 0;
    const int32_t total = CheckedLength(int64_t(oldLength) + length);
    const bool inside = OwnsBuffer(buffer) && text >= buffer->text && text <= buffer->text + buffer->capacity;
    // Text lying inside the buffer would be shifted by the move below before it is copied, so it
    // is joined in a fresh buffer, like text that does not fit.
    if (!OwnsBuffer(buffer) || buffer->capacity < total || inside) {
        cBuffer* fresh = NewBuffer(total);
        if (length > 0) {
            MoveBytes(fresh->text, text, size_t(length) * 2);
        }
        if (oldLength > 0) {
            MoveBytes(fresh->text + length, buffer->text, size_t(oldLength) * 2);
        }
        fresh->length = total;
        fresh->text[total] = 0;
        ReleaseBuffer(buffer);
        return fresh;
    }
    // The old text and its terminator move up, copied from the end.
    MoveBytes(buffer->text + length, buffer->text, (size_t(oldLength) + 1) * 2);
    if (length > 0) {
        MoveBytes(buffer->text, text, size_t(length) * 2);
    }
    buffer->length = total;
    return buffer;
}

// Sets the length to n and returns the units for the caller to fill. The terminator at n is not
// written here, so a caller that changes the length must write it. A smaller n keeps the block,
// and so the pointer; even n = 0 gives a string on the shared buffer one of its own.
char16_t* cWString::ResizeBuffer(int32_t n) {
    if (n < 0) {
        n = 0;
    }
    if (!OwnsBuffer(mBuffer) || mBuffer->capacity < n) {
        cBuffer* fresh = NewBuffer(n);
        if (mBuffer) {
            // The old text fits: an owned buffer gets here only when its capacity, and so its
            // length, is below n, and the shared one has length 0.
            CopyUnits(mBuffer->text, fresh->text, mBuffer->length);
        }
        ReleaseBuffer(mBuffer);
        mBuffer = fresh;
    }
    mBuffer->length = n;
    return mBuffer->text;
}

void CopyWideText(const char16_t* source, char16_t* destination, int32_t count) {
    CopyUnits(source, destination, count);
}

// --- construction and assignment ---

cWString::cWString() : mBuffer(EmptyBuffer()) {}

cWString::cWString(const char16_t* text, int32_t length) : mBuffer(AssignText(nullptr, text, length)) {}

// Starting from the shared buffer lets a copy of an empty string go without an allocation.
cWString::cWString(const cWString& other) : mBuffer(CopyInto(EmptyBuffer(), other.mBuffer)) {}

// Takes over the buffer and leaves other a valid empty string whose destructor has nothing to
// release.
cWString::cWString(cWString&& other) noexcept : mBuffer(other.mBuffer) {
    other.mBuffer = EmptyBuffer();
}

// A negative range length is raised to 0, because AssignText would take it as a request to measure
// up to the NUL, past the range.
cWString::cWString(const cWSubString& range)
    : mBuffer(AssignText(nullptr, range.Text(), range.Length() > 0 ? range.Length() : 0)) {}

cWString::~cWString() {
    ReleaseBuffer(mBuffer);
    mBuffer = nullptr;
}

cWString& cWString::operator=(const cWString& other) {
    mBuffer = CopyInto(mBuffer, other.mBuffer);
    return *this;
}

cWString& cWString::operator=(cWString&& other) noexcept {
    // Without this test a self-move would release the buffer and then replace the pointer with the
    // shared empty one, losing the text.
    if (this != &other) {
        ReleaseBuffer(mBuffer);
        mBuffer = other.mBuffer;
        other.mBuffer = EmptyBuffer();
    }
    return *this;
}

// Null gives an empty string, and text may point into this string itself.
cWString& cWString::operator=(const char16_t* text) {
    mBuffer = AssignText(mBuffer, text, -1);
    return *this;
}

cWString cWString::Format(const char16_t* format, ...) {
    char16_t work[kFormatUnits];
    va_list args;
    va_start(args, format);
    const size_t n = nWideText::FormatV(work, kFormatUnits, format, args);
    va_end(args);
    // The explicit length spares a second count of the work buffer.
    return cWString(work, int32_t(n));
}

// --- append ---

cWString& cWString::operator+=(const cWString& other) {
    mBuffer = ConcatText(mBuffer, mBuffer->text, mBuffer->length, other.mBuffer->text, other.mBuffer->length);
    return *this;
}

cWString& cWString::operator+=(const char16_t* text) {
    mBuffer = ConcatText(mBuffer, mBuffer->text, mBuffer->length, text, -1);
    return *this;
}

cWString& cWString::operator+=(char16_t c) {
    // Length 1 is given outright, so even a NUL is appended as a unit; a measured length would
    // make it 0.
    mBuffer = ConcatText(mBuffer, mBuffer->text, mBuffer->length, &c, 1);
    return *this;
}

void cWString::Append(const char16_t* text, int32_t length) {
    mBuffer = ConcatText(mBuffer, mBuffer->text, mBuffer->length, text, length);
}

void cWString::Prepend(const char16_t* text, int32_t length) {
    mBuffer = PrependBuffer(mBuffer, text, length);
}

namespace {

// One buffer sized for both parts; two empty parts give the shared empty string.
cWString Concatenate(const char16_t* a, int32_t aLength, const char16_t* b, int32_t bLength) {
    cWString result;
    const int32_t total = CheckedLength(int64_t(aLength) + bLength);
    if (total == 0) {
        return result;
    }
    char16_t* out = result.ResizeBuffer(total);
    // A plain memcpy will do, because result's buffer was just allocated and cannot overlap either
    // part.
    memcpy(out, a, size_t(aLength) * 2);
    memcpy(out + aLength, b, size_t(bLength) * 2);
    out[total] = 0;
    return result;
}

} // namespace

cWString operator+(const cWString& a, const cWString& b) {
    return Concatenate(a.Text(), a.Length(), b.Text(), b.Length());
}

cWString operator+(const cWString& a, const char16_t* b) {
    // Null becomes u"" because memcpy must not be given a null pointer, even for 0 bytes.
    return Concatenate(a.Text(), a.Length(), b ? b : u"", MeasureLength(b, -1));
}

cWString operator+(const char16_t* a, const cWString& b) {
    return Concatenate(a ? a : u"", MeasureLength(a, -1), b.Text(), b.Length());
}

cWString operator+(const cWString& a, const cWSubString& b) {
    // A negative length must not reach Concatenate, where its conversion to size_t would turn it
    // into a huge count.
    return Concatenate(a.Text(), a.Length(), b.Text(), b.Length() > 0 ? b.Length() : 0);
}

// --- comparison ---

int32_t cWString::Compare(const cWString& other) const {
    // Orders by UTF-16 unit and returns the difference at the first mismatch: "ab" against "ax"
    // gives 98 - 120 = -22, and "ab" against "abc" gives -99, the negated 'c'. Both lengths are
    // known, so NULs inside the texts are compared like other units.
    const char16_t* a = mBuffer->text;
    const char16_t* b = other.mBuffer->text;
    const int32_t shorter = mBuffer->length < other.mBuffer->length ? mBuffer->length : other.mBuffer->length;
    for (int32_t i = 0; i < shorter; ++i) {
        if (a[i] != b[i]) {
            return int32_t(a[i]) - int32_t(b[i]);
        }
    }
    if (mBuffer->length == other.mBuffer->length) {
        return 0;
    }
    // The shorter text's terminator meets a unit of the longer; a NUL inside the longer still orders it after.
    if (mBuffer->length < other.mBuffer->length) {
        return b[shorter] != 0 ? -int32_t(b[shorter]) : -1;
    }
    return a[shorter] != 0 ? int32_t(a[shorter]) : 1;
}

int32_t cWString::Compare(const char16_t* text) const {
    const char16_t* a = mBuffer->text;
    const int32_t length = mBuffer->length;
    if (!text) {
        return length > 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < length; ++i) {
        // Tested first so that text is not read past its terminator. If this string holds a NUL at
        // the same place, it still has units left and orders after, hence the 1.
        if (text[i] == 0) {
            return a[i] != 0 ? int32_t(a[i]) : 1;
        }
        if (a[i] != text[i]) {
            return int32_t(a[i]) - int32_t(text[i]);
        }
    }
    // All units matched, so text[length] is either its terminator, giving 0, or its next unit,
    // which makes this string the smaller.
    return -int32_t(text[length]);
}

int32_t cWString::Compare(const cWSubString& range) const {
    // Views the whole string as a range and lets the range comparison decide; the cast fits the
    // constructor's parameter.
    return cWSubString(const_cast<cWString*>(this), 0, mBuffer->length).Compare(range);
}

int32_t cWString::CompareNoCase(const cWString& other) const {
    // Only the pointers are passed, not the lengths, so units behind an embedded NUL play no part,
    // unlike in Compare.
    return nWideText::CompareNoCase(mBuffer->text, other.mBuffer->text);
}

int32_t cWString::CompareNoCase(const cWString& other, int32_t count) const {
    // Zero or fewer units compare as equal; a negative count would become huge as size_t.
    return count <= 0 ? 0 : nWideText::CompareNoCase(mBuffer->text, other.mBuffer->text, size_t(count));
}

int32_t cWString::CompareNoCase(const char16_t* text) const {
    return nWideText::CompareNoCase(mBuffer->text, text);
}

bool cWString::EndsWithNoCase(const cWString& suffix) const {
    const int32_t length = mBuffer->length;
    const int32_t suffixLength = suffix.mBuffer->length;
    // Keeps the offset below from going negative. "photo.JPG" with ".jpg" compares 4 units from
    // offset 9 - 4 = 5.
    if (suffixLength > length)
        return false;
    return nWideText::CompareNoCase(mBuffer->text + (length - suffixLength), suffix.mBuffer->text,
                                    size_t(suffixLength)) == 0;
}

bool cWString::EqualsNoCase(const cWString& other) const {
    return CompareNoCase(other) == 0;
}

bool cWString::EqualsNoCase(const cWString& other, int32_t count) const {
    return CompareNoCase(other, count) == 0;
}

bool cWString::EqualsNoCase(const char16_t* text) const {
    return CompareNoCase(text) == 0;
}

bool cWString::IsDigits(int32_t index, int32_t count) const {
    // The sum is taken in 64 bits so that a large index and count cannot wrap past the test. An
    // empty string is never digits, while a count of 0 inside a non-empty one passes.
    if (mBuffer->length == 0 || index < 0 || count < 0 || int64_t(index) + count > mBuffer->length) {
        return false;
    }
    for (int32_t i = index; i < index + count; ++i) {
        if (!nWideText::IsDigit(mBuffer->text[i])) {
            return false;
        }
    }
    return true;
}

uint32_t cWString::Hash(uint32_t tableSize) const {
    // h wraps in unsigned 32-bit arithmetic; the multiplier wraps in signed 32-bit arithmetic and its remainder
    // takes the sign of the dividend, so it may turn negative for large tables.
    if (tableSize < 2) {
        return 0; // a table needs two buckets at least; one bucket would divide by zero below
    }
    uint32_t h = 0;
    int32_t a = 31415;
    const int32_t modulus = int32_t(tableSize - 1);
    for (int32_t i = 0; i < mBuffer->length; ++i) {
        // The multiplier changes with each position, so the order of units matters. For "ab" and
        // 101 buckets: h = 97; a = 31415 * 27183 % 100 = 45; then h = (45 * 97 + 98) % 101 = 19.
        // The result stays below tableSize.
        h = (uint32_t(a) * h + mBuffer->text[i]) % tableSize;
        a = int32_t(uint32_t(a) * 27183u) % modulus;
    }
    return h;
}

// --- numbers ---

int32_t cWString::ToInt() const {
    return nWideText::ReadLong(mBuffer->text);
}

double cWString::ToDouble() const {
    return nWideText::ReadDouble(mBuffer->text);
}

// Skips spaces but no other blanks, accepts '-' but not '+', and stops at the first non-digit: "
// -42x" gives -42, and a text without leading digits gives 0.
int64_t ParseSignedDecimal(const char16_t* text) {
    if (!text) {
        return 0;
    }
    while (*text == u' ') {
        ++text;
    }
    const bool negative = *text == u'-';
    if (negative) {
        ++text;
    }
    uint64_t value = 0; // wraps silently: there is no overflow test
    for (; nWideText::IsDigit(*text); ++text) {
        value = value * 10 + uint64_t(*text - u'0');
    }
    // Negating in unsigned arithmetic keeps the lowest value defined: for -9223372036854775808 the
    // digits alone do not fit int64_t.
    return int64_t(negative ? uint64_t(0) - value : value);
}

// Takes no sign at all, so "-5" gives 0. Overflow wraps modulo 2^64.
uint64_t ParseUnsignedDecimal(const char16_t* text) {
    if (!text) {
        return 0;
    }
    while (*text == u' ') {
        ++text;
    }
    uint64_t value = 0;
    for (; nWideText::IsDigit(*text); ++text) {
        value = value * 10 + uint64_t(*text - u'0');
    }
    return value;
}

// --- narrow text ---

cWString MultiByteToWString(const char* text, int32_t encoding) {
    (void)encoding; // the ANSI code page is UTF-8 here
    cWString result;
    if (!text || text[0] == 0) {
        return result;
    }
    const size_t bytes = strlen(text);
    // The first pass has no destination and only counts the units; the second, below, writes them.
    size_t units = nWideText::Utf8ToUtf16(text, bytes, nullptr, 0);
    if (units > kMaxWideFromNarrow) {
        units = kMaxWideFromNarrow;
    }
    char16_t* out = result.ResizeBuffer(int32_t(units));
    const size_t written = nWideText::Utf8ToUtf16(text, bytes, out, units);
    // Sets the length to what was really written. Shrinking keeps the block, so out is still valid
    // for the terminator.
    result.ResizeBuffer(int32_t(written));
    out[written] = 0;
    return result;
}

cNarrowText::cNarrowText(const cWString& text) : mData(nullptr), mLength(0) {
    Convert(text.Text(), false);
}

cNarrowText::cNarrowText(const cWString& text, bool utf8) : mData(nullptr), mLength(0) {
    Convert(text.Text(), utf8);
}

cNarrowText::cNarrowText(const char16_t* text) : mData(nullptr), mLength(0) {
    Convert(text, false);
}

cNarrowText::~cNarrowText() {
    cSmallBlockPool::SharedFree(mData);
    mData = nullptr;
}

// Allocates without releasing an earlier block, so it runs once per object, from the constructor;
// the destructor frees the result.
void cNarrowText::Convert(const char16_t* text, bool utf8) {
    (void)utf8; // both encodings are UTF-8 here
    const size_t units = nWideText::Length(text);
    const size_t bytes = nWideText::Utf16ToUtf8(text, units, nullptr, 0);
    // Also keeps bytes + 1 below within 32 bits.
    if (bytes >= size_t(INT32_MAX - 16)) {
        TooLong(int64_t(bytes));
    }
    int32_t granted = 0;
    mData = static_cast<char*>(cSmallBlockPool::SharedAlloc(int32_t(bytes) + 1, &granted));
    // The limit passed is bytes, one less than was allocated, which leaves the last byte for the
    // terminator. mLength counts bytes, not wide units: "é" is one unit but two bytes.
    mLength = int32_t(nWideText::Utf16ToUtf8(text, units, mData, bytes));
    mData[mLength] = 0;
}
