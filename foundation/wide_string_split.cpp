// Splitting a string into a list and joining a list into a string. The parts come from texts of any length, so the
// list grows by doubling.
#include <cstring>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "platform/wide_text.h"

// The loop ends once position reaches length, so a separator at the very end adds no empty last
// piece: ",a,,b," gives "", "a", "", "b", and an empty text leaves the list empty. Find reports no
// match for an empty separator, so the whole text then becomes one piece.
void cWString::Split(cWStringList& list, const cWString& separator) const {
    list.Clear();
    const int32_t length = mBuffer->length;
    const int32_t separatorLength = separator.mBuffer->length;
    int32_t position = 0;
    while (position < length) {
        const int32_t match = Find(position, length, separator.mBuffer->text, separatorLength);
        if (match < 0) {
            list.AppendDoubling(cWString(mBuffer->text + position, length - position));
            break;
        }
        list.AppendDoubling(cWString(mBuffer->text + position, match - position));
        position = match + separatorLength;
    }
}

// Unlike Split, a text that ends in white space gets an empty last item. With collapse, "  a  b "
// starts at 2, cuts at 3 and 6 and leaves position at 7, its length, which gives "a", "b", "".
void cWString::SplitWords(cWStringList& list, bool collapse) const {
    list.Clear();
    const int32_t length = mBuffer->length;
    if (length == 0) {
        return;
    }
    const char16_t* text = mBuffer->text;
    int32_t position = 0;
    if (collapse) {
        while (position < length && nWideText::IsSpace(text[position])) {
            ++position;
        }
    }
    for (;;) {
        int32_t space = position;
        while (space < length && !nWideText::IsSpace(text[space])) {
            ++space;
        }
        if (space >= length) {
            break;
        }
        list.AppendDoubling(cWString(text + position, space - position));
        position = space + 1;
        if (collapse) {
            while (position < length && nWideText::IsSpace(text[position])) {
                ++position;
            }
        }
    }
    // The rest always ends the list, even when it is empty.
    list.AppendDoubling(cWString(text + position, length - position));
}

cWString cWString::Join(const cWStringList& list, const cWString& separator) {
    cWString result;
    const int32_t count = list.Count();
    if (count == 0) {
        return result;
    }
    const int32_t separatorLength = separator.mBuffer->length;
    // The sum is kept in 64 bits so that it cannot wrap before the check against INT32_MAX; a
    // result that would be too long comes back as an empty string.
    int64_t total = int64_t(count - 1) * separatorLength;
    for (int32_t i = 0; i < count; ++i) {
        total += list[i].Length();
    }
    if (total > INT32_MAX) {
        return result;
    }
    char16_t* out = result.ResizeBuffer(int32_t(total));
    int64_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && separatorLength > 0) {
            memcpy(out + written, separator.mBuffer->text, size_t(separatorLength) * 2);
            written += separatorLength;
        }
        const int32_t itemLength = list[i].Length();
        if (itemLength > 0) {
            memcpy(out + written, list[i].Text(), size_t(itemLength) * 2);
            written += itemLength;
        }
    }
    // ResizeBuffer has already set the length, but the terminator is left to its caller.
    out[written] = 0;
    return result;
}
