// Searching a string and the ranges built on the searches.
#include <cstring>

#include "foundation/wide_string.h"
#include "platform/wide_text.h"

namespace {

// Does no bounds check: the caller must have made sure that position + patternLength stays inside
// the text. The comparison goes by length, so a NUL inside the pattern counts as an ordinary unit.
bool MatchesAt(const char16_t* text, int32_t position, const char16_t* pattern, int32_t patternLength) {
    return memcmp(text + position, pattern, size_t(patternLength) * 2) == 0;
}

int32_t PatternLength(const char16_t* text, int32_t length) {
    if (!text) {
        return 0;
    }
    return length < 0 ? int32_t(nWideText::Length(text)) : length;
}

// The holder of the invalid range: never destroyed, so ranges stay readable during exit.
cWString* InvalidHolder() {
    static cWString* const holder = new cWString();
    return holder;
}

} // namespace

// --- search ---

int32_t cWString::Find(int32_t start, int32_t length, const char16_t* text, int32_t textLength) const {
    // length is the end of the searched part counted from the string's beginning, not from start:
    // Find(2, 5, ...) looks at units 2 to 4. It is not checked against the string, so the caller
    // must keep it within the string's length. An empty or null pattern is never found.
    textLength = PatternLength(text, textLength);
    if (length <= 0 || textLength <= 0 || textLength > length) {
        return -1;
    }
    const char16_t* s = mBuffer->text;
    if (start >= 0) {
        for (int64_t i = start; i + textLength <= length; ++i) {
            if (MatchesAt(s, int32_t(i), text, textLength)) {
                return int32_t(i);
            }
        }
        return -1;
    }
    // Backwards: the last occurrence whose last unit lies at or before position length + start.
    int64_t i = int64_t(length) + start + 1 - textLength;
    if (i > length - textLength) {
        i = length - textLength;
    }
    // In "abcabc" a search for "abc" with start -1 begins at 6 - 1 + 1 - 3 = 3 and finds 3; with
    // -2 it begins at 2 and finds 0. A start reaching back too far leaves i negative and finds
    // nothing.
    for (; i >= 0; --i) {
        if (MatchesAt(s, int32_t(i), text, textLength)) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t cWString::Find(const char16_t* text, int32_t start) const {
    return Find(start, mBuffer->length, text, -1);
}

// Takes the stored length instead of measuring to the NUL, so a pattern with a NUL inside is
// searched whole.
int32_t cWString::Find(const cWString& text, int32_t start) const {
    return Find(start, mBuffer->length, text.mBuffer->text, text.mBuffer->length);
}

int32_t cWString::FindChar(int32_t start, int32_t length, char16_t c) const {
    if (length <= 0) {
        return -1;
    }
    const char16_t* s = mBuffer->text;
    if (start >= 0) {
        for (int32_t i = start; i < length; ++i) {
            if (s[i] == c) {
                return i;
            }
        }
        return -1;
    }
    for (int64_t i = int64_t(length) + start; i >= 0; --i) {
        if (s[i] == c) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t cWString::FindChar(char16_t c, int32_t start) const {
    return FindChar(start, mBuffer->length, c);
}

// Compares at one position only and returns the length of the matched text, not its place. With
// start >= 0 the text begins there, and anchored also demands that it reaches the end; with a
// negative start anchored demands that it begins at 0. For "report.txt", MatchAt(6, 10, true,
// u".txt", 4) gives 4, as 6 + 4 = 10.
int32_t cWString::MatchAt(int32_t start, int32_t length, bool anchored, const char16_t* text,
                          int32_t textLength) const {
    textLength = PatternLength(text, textLength);
    if (length <= 0 || textLength <= 0) {
        return -1;
    }
    int64_t position;
    if (start >= 0) {
        position = start;
        if (anchored && position + textLength != length) {
            return -1;
        }
    } else {
        // The text ends with the unit at position length + start.
        position = int64_t(length) + start + 1 - textLength;
        if (anchored && position != 0) {
            return -1;
        }
    }
    if (position < 0 || position + textLength > length) {
        return -1;
    }
    return MatchesAt(mBuffer->text, int32_t(position), text, textLength) ? textLength : -1;
}

// Overlapping occurrences count separately, since i advances by one unit: "aa" occurs twice in
// "aaa", where ReplaceAll would replace only one.
int32_t cWString::Count(const char16_t* text) const {
    const int32_t textLength = PatternLength(text, -1);
    if (textLength == 0) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t i = 0; i + textLength <= mBuffer->length; ++i) {
        if (MatchesAt(mBuffer->text, i, text, textLength)) {
            ++count;
        }
    }
    return count;
}

int32_t cWString::Count(const cWString& text) const {
    const int32_t textLength = text.mBuffer->length;
    if (textLength == 0) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t i = 0; i + textLength <= mBuffer->length; ++i) {
        if (MatchesAt(mBuffer->text, i, text.mBuffer->text, textLength)) {
            ++count;
        }
    }
    return count;
}

// --- ranges ---

cWSubString cWSubString::Invalid() {
    return cWSubString(InvalidHolder(), 0, 0);
}

bool cWSubString::IsInvalid() const {
    return mSource == InvalidHolder();
}

// Read through the source's current buffer at each call, so a range survives a change of buffer
// while a pointer returned earlier does not. The source must outlive the range.
const char16_t* cWSubString::Text() const {
    return mSource->Text() + mStart;
}

// A range that does not fit entirely is invalid rather than cut short; start equal to the length
// with count 0 is still valid.
cWSubString cWString::Mid(int32_t start, int32_t count) {
    if (start < 0 || count < 0 || int64_t(start) + count > mBuffer->length) {
        return cWSubString::Invalid();
    }
    return cWSubString(this, start, count);
}

cWSubString cWString::Left(int32_t count) {
    if (count < 0 || count > mBuffer->length) {
        return cWSubString::Invalid();
    }
    return cWSubString(this, 0, count);
}

// An index at or past the end gives an empty range at position 0, not at the end, so Replace on it
// inserts at the front.
cWSubString cWString::From(int32_t index) {
    if (index < 0) {
        return cWSubString::Invalid();
    }
    if (index >= mBuffer->length) {
        return cWSubString(this, 0, 0);
    }
    return cWSubString(this, index, mBuffer->length - index);
}

// With index equal to the length the range is empty and sits at the end, so Replace appends; From
// would place it at 0.
cWSubString cWString::Tail(int32_t index) {
    if (index < 0) {
        return cWSubString::Invalid();
    }
    return cWSubString(this, index, mBuffer->length - index);
}

// The test keeps index + 1 from overflowing. Index -1, the searches' answer for not found, selects
// the whole string.
cWSubString cWString::AfterIndex(int32_t index) {
    if (index == INT32_MAX) {
        return cWSubString(this, 0, 0);
    }
    return From(index + 1);
}

// Without a match the range is invalid, whereas a match at the very end gives a valid empty one.
// For "key=value" and "=" the match at 3 gives start 4 and length 5.
cWSubString cWString::After(const cWString& pattern, int32_t from) {
    const int32_t position = Find(from, mBuffer->length, pattern.mBuffer->text, pattern.mBuffer->length);
    if (position < 0) {
        return cWSubString::Invalid();
    }
    const int32_t start = position + pattern.mBuffer->length;
    return cWSubString(this, start, mBuffer->length - start);
}

cWSubString cWString::After(const char16_t* pattern, int32_t from) {
    const int32_t patternLength = PatternLength(pattern, -1);
    const int32_t position = Find(from, mBuffer->length, pattern, patternLength);
    if (position < 0) {
        return cWSubString::Invalid();
    }
    const int32_t start = position + patternLength;
    return cWSubString(this, start, mBuffer->length - start);
}

cWSubString cWString::AfterChar(char16_t c, int32_t from) {
    const int32_t position = FindChar(from, mBuffer->length, c);
    if (position < 0) {
        return cWSubString::Invalid();
    }
    return cWSubString(this, position + 1, mBuffer->length - position - 1);
}

// Without a match the range is empty at position 0, the same as for a match at the beginning, so
// the caller cannot tell the two apart.
cWSubString cWString::Before(const cWString& pattern, int32_t from) {
    const int32_t position = Find(from, mBuffer->length, pattern.mBuffer->text, pattern.mBuffer->length);
    return cWSubString(this, 0, position < 0 ? 0 : position);
}

cWSubString cWString::Before(const char16_t* pattern, int32_t from) {
    const int32_t position = Find(from, mBuffer->length, pattern, -1);
    return cWSubString(this, 0, position < 0 ? 0 : position);
}

cWSubString cWString::BeforeChar(char16_t c, int32_t from) {
    const int32_t position = FindChar(from, mBuffer->length, c);
    return cWSubString(this, 0, position < 0 ? 0 : position);
}

// --- range operations ---

void cWSubString::Replace(const char16_t* text, int32_t length) {
    if (IsInvalid()) {
        return;
    }
    cWString::cBuffer* buffer = mSource->mBuffer;
    const int32_t sourceLength = buffer->length;
    // A range kept across a change of its source may no longer fit it; such a range changes nothing.
    if (mStart < 0 || mLength < 0 || int64_t(mStart) + mLength > sourceLength) {
        return;
    }
    length = PatternLength(text, length);
    // Replacing "one" in "one two" by "three" gives 7 - 3 + 5 = 9; the tail of 4 units then moves
    // from index 3 to 5.
    const int64_t newLength64 = int64_t(sourceLength) - mLength + length;
    if (newLength64 > INT32_MAX) {
        return;
    }
    const int32_t newLength = int32_t(newLength64);
    const int32_t tailStart = mStart + mLength;
    const int32_t tailLength = sourceLength - tailStart;
    const bool hasBuffer = cWString::HasOwnBuffer(buffer);
    if (!hasBuffer && newLength == 0) {
        return;
    }
    // A replacement taken from the string's own buffer could be overwritten by moving the tail
    // before it is copied, so that case builds a new buffer even when there is room.
    const bool inside = hasBuffer && text >= buffer->text && text <= buffer->text + buffer->capacity;
    if (!hasBuffer || newLength >= buffer->capacity || inside) {
        cWString::cBuffer* fresh = cWString::AllocBuffer(newLength);
        memcpy(fresh->text, buffer->text, size_t(mStart) * 2);
        if (length > 0) {
            memcpy(fresh->text + mStart, text, size_t(length) * 2);
        }
        memcpy(fresh->text + mStart + length, buffer->text + tailStart, size_t(tailLength) * 2);
        fresh->length = newLength;
        fresh->text[newLength] = 0;
        // Freed only now, because the kept parts and possibly the text itself were read from it.
        cWString::FreeBuffer(buffer);
        mSource->mBuffer = fresh;
        return;
    }
    // The tail and its terminator move to their new place, then the text fills the gap.
    memmove(buffer->text + mStart + length, buffer->text + tailStart, (size_t(tailLength) + 1) * 2);
    if (length > 0) {
        memcpy(buffer->text + mStart, text, size_t(length) * 2);
    }
    buffer->length = newLength;
}

int32_t cWSubString::Compare(const cWSubString& other) const {
    const char16_t* a = Text();
    const char16_t* b = other.Text();
    const int32_t shorter = mLength < other.mLength ? mLength : other.mLength;
    for (int32_t i = 0; i < shorter; ++i) {
        if (a[i] != b[i]) {
            return int32_t(a[i]) - int32_t(b[i]);
        }
    }
    return mLength - other.mLength;
}

int32_t cWSubString::Compare(const char16_t* text) const {
    // Null compares like an empty text: equal to an empty range, less than a longer one.
    if (!text) {
        return mLength;
    }
    const char16_t* a = Text();
    for (int32_t i = 0; i < mLength; ++i) {
        // The terminator is tested before the comparison so that reading never runs past it; a NUL
        // inside the range at this place still makes the range the longer one and gives 1.
        if (text[i] == 0) {
            return a[i] != 0 ? int32_t(a[i]) : 1; // the text ends inside the range
        }
        if (a[i] != text[i]) {
            return int32_t(a[i]) - int32_t(text[i]);
        }
    }
    // All units of the range matched units other than NUL, so text[mLength] can be read; if it is
    // not the NUL, the text is longer and the range sorts first.
    return text[mLength] != 0 ? -1 : 0;
}
