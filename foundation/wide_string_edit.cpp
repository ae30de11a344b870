// Editing a string in place and making new strings from one.
#include <cstring>

#include "foundation/wide_string.h"
#include "platform/wide_text.h"

namespace {

// Both texts must end with a NUL, as UrlEncode passes them to ReplaceAll with length -1.
struct cReplacementRow {
    const char16_t* pattern;
    const char16_t* replacement;
};

// The percent row has to come first: the rows are applied one after another to the whole text, so
// a later percent row would also change the signs that other rows insert, turning %20 into %2520.
constexpr cReplacementRow kUrlRows[] = {
    {u"%", u"%25"}, {u" ", u"%20"}, {u"!", u"%21"}, {u"*", u"%2A"}, {u"'", u"%27"}, {u"(", u"%28"}, {u")", u"%29"},
    {u";", u"%3B"}, {u":", u"%3A"}, {u"@", u"%40"}, {u"&", u"%26"}, {u"=", u"%3D"}, {u"+", u"%2B"}, {u"$", u"%24"},
    {u",", u"%2C"}, {u"/", u"%2F"}, {u"?", u"%3F"}, {u"#", u"%23"}, {u"[", u"%5B"}, {u"]", u"%5D"},
};

constexpr const char16_t* kFileNameUnsafe[] = {u"/", u"\\", u":", u"*", u"?", u"\"", u"<", u">", u"|"};

} // namespace

// --- editing in place ---

void cWString::Remove(int32_t index, int32_t count) {
    // A range that does not lie wholly inside the string changes nothing; the sum is taken in 64
    // bits so that a huge count cannot wrap. The trimming and taking methods rely on count 0 being
    // ignored.
    if (index < 0 || count <= 0 || int64_t(index) + count > mBuffer->length) {
        return;
    }
    // The tail and its terminator move down over the removed units.
    const int32_t tail = mBuffer->length - index - count;
    // The two areas may overlap, hence memmove. Removing 2 units at index 1 of "abcdef" moves 3
    // tail units and the NUL, leaving "adef".
    memmove(mBuffer->text + index, mBuffer->text + index + count, (size_t(tail) + 1) * 2);
    mBuffer->length -= count;
}

// A negative from makes Find search backwards, so -1 removes the last occurrence: "abab" without
// "ab" from -1 loses the pair at index 2.
void cWString::RemoveFirst(const cWString& pattern, int32_t from) {
    const int32_t position = Find(from, mBuffer->length, pattern.mBuffer->text, pattern.mBuffer->length);
    if (position >= 0) {
        Remove(position, pattern.mBuffer->length);
    }
}

// A null pattern gets length 0, for which Find reports no match, so the string stays as it is.
void cWString::RemoveFirst(const char16_t* pattern, int32_t from) {
    const int32_t patternLength = pattern ? int32_t(nWideText::Length(pattern)) : 0;
    const int32_t position = Find(from, mBuffer->length, pattern, patternLength);
    if (position >= 0) {
        Remove(position, patternLength);
    }
}

void cWString::RemoveChar(char16_t c, int32_t from) {
    const int32_t position = FindChar(from, mBuffer->length, c);
    if (position >= 0) {
        Remove(position, 1);
    }
}

// Replaces matches from left to right without overlap and returns their number. Inserted text is
// not searched again: "aaa" with "aa" replaced by "b" becomes "ba", count 1. A negative length
// means up to the NUL, and a null replacement deletes the matches.
int32_t cWString::ReplaceAll(const char16_t* pattern, int32_t patternLength, const char16_t* replacement,
                             int32_t replacementLength) {
    if (!pattern) {
        return 0;
    }
    if (patternLength < 0) {
        patternLength = int32_t(nWideText::Length(pattern));
    }
    if (!replacement) {
        replacementLength = 0;
    } else if (replacementLength < 0) {
        replacementLength = int32_t(nWideText::Length(replacement));
    }
    const int32_t length = mBuffer->length;
    if (length == 0 || patternLength <= 0 || length < patternLength) {
        return 0;
    }
    // The result is built in a separate buffer from the unchanged source, so the pattern and the replacement
    // may even be parts of this string.
    const char16_t* source = mBuffer->text;
    cBuffer* result = nullptr;
    int32_t written = 0;
    int32_t position = 0;
    int32_t count = 0;
    for (;;) {
        const int32_t match = Find(position, length, pattern, patternLength);
        if (match < 0) {
            break;
        }
        const int32_t before = match - position;
        // Length of the whole result if this match were the last one, so the buffer also has room
        // for the remaining tail. For "a b c" with each space replaced by "%20" it is 7 at the
        // first match and 9 at the second.
        const int64_t needed = int64_t(written) + before + replacementLength + (length - match - patternLength);
        if (needed > INT32_MAX) {
            break; // a result that no string can hold: the replacements so far stand
        }
        if (!result || result->capacity < needed) {
            cBuffer* grown = AllocBuffer(int32_t(needed));
            if (result) {
                memcpy(grown->text, result->text, size_t(written) * 2);
                FreeBuffer(result);
            }
            result = grown;
        }
        memcpy(result->text + written, source + position, size_t(before) * 2);
        written += before;
        if (replacementLength > 0) {
            memcpy(result->text + written, replacement, size_t(replacementLength) * 2);
        }
        written += replacementLength;
        position = match + patternLength;
        ++count;
    }
    if (count == 0) {
        return 0;
    }
    memcpy(result->text + written, source + position, size_t(length - position) * 2);
    written += length - position;
    result->text[written] = 0;
    result->length = written;
    // The string keeps its own buffer when the result fits; otherwise it takes over the result
    // buffer, and pointers obtained from Text() before the call no longer hold.
    if (mBuffer->capacity >= written) {
        CopyWideText(result->text, mBuffer->text, written);
        mBuffer->length = written;
        FreeBuffer(result);
    } else {
        FreeBuffer(mBuffer);
        mBuffer = result;
    }
    return count;
}

void cWString::TrimLeft() {
    int32_t n = 0;
    while (n < mBuffer->length && nWideText::IsSpace(mBuffer->text[n])) {
        ++n;
    }
    Remove(0, n);
}

// The space that ends the word stays at the front, so the caller has to trim before taking the
// next word: "ab cd" yields "ab" and leaves " cd".
cWString cWString::TakeUntilSpace() {
    int32_t n = 0;
    while (n < mBuffer->length && !nWideText::IsSpace(mBuffer->text[n])) {
        ++n;
    }
    cWString taken(mBuffer->text, n);
    Remove(0, n);
    return taken;
}

cWString cWString::TakeLeadingDigits() {
    int32_t n = 0;
    while (n < mBuffer->length && nWideText::IsDigit(mBuffer->text[n])) {
        ++n;
    }
    cWString taken(mBuffer->text, n);
    Remove(0, n);
    return taken;
}

// --- new strings ---

void cWString::ToLower(cWString& target) const {
    target = *this;
    if (!HasOwnBuffer(target.mBuffer)) {
        return;
    }
    for (int32_t i = 0; i < target.mBuffer->length; ++i) {
        target.mBuffer->text[i] = nWideText::ToLower(target.mBuffer->text[i]);
    }
}

void cWString::ToUpper(cWString& target) const {
    target = *this;
    if (!HasOwnBuffer(target.mBuffer)) {
        return;
    }
    for (int32_t i = 0; i < target.mBuffer->length; ++i) {
        target.mBuffer->text[i] = nWideText::ToUpper(target.mBuffer->text[i]);
    }
}

// Fills a separate string and assigns it at the end, so target may be this string itself.
void cWString::Reverse(cWString& target) const {
    cWString reversed;
    const int32_t length = mBuffer->length;
    if (length > 0) {
        char16_t* out = reversed.ResizeBuffer(length);
        for (int32_t i = 0; i < length; ++i) {
            out[i] = mBuffer->text[length - 1 - i];
        }
        out[length] = 0;
    }
    target = static_cast<cWString&&>(reversed);
}

// Gives an empty string for a count below 1, for an empty text and for a total beyond INT32_MAX,
// which the 64-bit product makes detectable.
cWString cWString::Repeat(int32_t count) const {
    cWString result;
    const int32_t length = mBuffer->length;
    if (count <= 0 || length == 0) {
        return result;
    }
    const int64_t total = int64_t(length) * count;
    if (total > INT32_MAX) {
        return result;
    }
    char16_t* out = result.ResizeBuffer(int32_t(total));
    for (int32_t i = 0; i < count; ++i) {
        memcpy(out + int64_t(i) * length, mBuffer->text, size_t(length) * 2);
    }
    out[total] = 0;
    return result;
}

cWString cWString::Rot13() const {
    return ShiftLetters(13);
}

// The remainder by 26 wraps within the alphabet and accepts amounts of 26 or more: 'y' (24)
// shifted by 3 gives 27 % 26 = 1, which is 'b'.
cWString cWString::ShiftLetters(uint8_t amount) const {
    cWString result(*this);
    if (!HasOwnBuffer(result.mBuffer)) {
        return result;
    }
    for (int32_t i = 0; i < result.mBuffer->length; ++i) {
        const char16_t c = result.mBuffer->text[i];
        if (nWideText::IsLower(c)) {
            result.mBuffer->text[i] = char16_t(u'a' + (amount + (c - u'a')) % 26);
        } else if (nWideText::IsUpper(c)) {
            result.mBuffer->text[i] = char16_t(u'A' + (amount + (c - u'A')) % 26);
        }
    }
    return result;
}

// One unit replaces one unit, so the length stays the same.
cWString cWString::ToFileNameSafe() const {
    cWString result(*this);
    for (const char16_t* unsafe : kFileNameUnsafe) {
        result.ReplaceAll(unsafe, 1, u"_", 1);
    }
    return result;
}

// Each pass works on the result of the one before: "5% a" becomes "5%25 a", then "5%25%20a".
// Characters without a row stay unchanged.
cWString cWString::UrlEncode() const {
    cWString result(*this);
    for (const cReplacementRow& row : kUrlRows) {
        result.ReplaceAll(row.pattern, -1, row.replacement, -1);
    }
    return result;
}
