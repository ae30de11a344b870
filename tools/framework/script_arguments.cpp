/*
 * Cuts an argument text into words by walking a position forward through a private copy of it. The
 * three finders return the index where they stop, or the length when nothing is found, so a
 * missing quote or blank ends a word at the end of the text. SplitArguments repeats this until the
 * text is used up, while ExtractQuotedWord takes one word and returns the rest for the next call.
 */
#include "tools/framework/script_arguments.h"

#include "foundation/wide_string_list.h"
#include "platform/wide_text.h"

namespace {

int32_t SkipSpace(const char16_t* text, int32_t position, int32_t length) {
    while (position < length && nWideText::IsSpace(text[position])) {
        ++position;
    }
    return position;
}

int32_t FindSpace(const char16_t* text, int32_t position, int32_t length) {
    while (position < length && !nWideText::IsSpace(text[position])) {
        ++position;
    }
    return position;
}

int32_t FindQuote(const char16_t* text, int32_t position, int32_t length) {
    while (position < length && text[position] != u'"') {
        ++position;
    }
    return position;
}

} // namespace

cWStringList& SplitArguments(cWStringList& list, const cWString& text) {
    // A list that already has room keeps it; a new one starts with room for 16 words and grows by 17 when full.
    list.RemoveRange(0, list.Count());
    const cWString s(text);
    const char16_t* chars = s.Text();
    const int32_t length = s.Length();
    int32_t position = 0;
    for (;;) {
        position = SkipSpace(chars, position, length);
        if (position >= length) {
            break;
        }
        if (chars[position] == u'"') {
            const int32_t start = position + 1;
            const int32_t close = FindQuote(chars, start, length);
            list.Append(cWString(chars + start, close - start));
            // Steps over the closing quote when there is one; at the end of the text there is
            // nothing to step over, and the position must not pass the length.
            position = close < length ? close + 1 : length;
        } else {
            const int32_t end = FindSpace(chars, position, length);
            list.Append(cWString(chars + position, end - position));
            position = end;
        }
    }
    return list;
}

cWString ExtractQuotedWord(const cWString& text, cWString& word) {
    // The text may be the word itself.
    const cWString s(text);
    word = cWString();
    const char16_t* chars = s.Text();
    const int32_t length = s.Length();
    const int32_t start = SkipSpace(chars, 0, length);
    if (start >= length) {
        return cWString();
    }
    if (chars[start] == u'"') {
        const int32_t close = FindQuote(chars, start + 1, length);
        // For "a" followed by two blanks and b, start is 0 and close is 2: the word is the one
        // character at 1, and the rest begins at 3.
        word = cWString(chars + start + 1, close - start - 1);
        const int32_t rest = close < length ? close + 1 : length;
        return cWString(chars + rest, length - rest);
    }
    const int32_t end = FindSpace(chars, start, length);
    word = cWString(chars + start, end - start);
    return cWString(chars + end, length - end);
}
