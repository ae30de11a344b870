/*
 * Strips from a text, in place, the characters that a kind of entry does not accept: each public
 * function gives KeepOnly its own test and returns its answer, 1 if anything was removed and 0 if
 * not.
 */
#include "gui/text_filter.h"

#include <cwctype>
#include <string>

#include "foundation/wide_string.h"

namespace {

bool IsDigit(char16_t c) {
    return std::iswdigit(std::wint_t(c)) != 0;
}

// Keeps the characters the test accepts, in their order.
template <typename tKeep> int32_t KeepOnly(cWString& text, tKeep keep) {
    std::u16string kept;
    kept.reserve(size_t(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i)
        if (keep(text[i]))
            kept.push_back(text[i]);
    // Characters are only dropped, never replaced, so an equal length means an unchanged text and
    // needs no assignment.
    if (int32_t(kept.size()) == text.Length())
        return 0;
    text = cWString(kept.data(), int32_t(kept.size()));
    return 1;
}

} // namespace

int32_t KeepDigits(cWString& text) {
    return KeepOnly(text, [](char16_t c) { return IsDigit(c); });
}

int32_t KeepSignedInteger(cWString& text) {
    // Characters are tested one by one, not their places: "1-2" stays as it is.
    return KeepOnly(text, [](char16_t c) { return IsDigit(c) || c == u'-'; });
}

int32_t KeepSignedReal(cWString& text) {
    return KeepOnly(text, [](char16_t c) { return IsDigit(c) || c == u'-' || c == u'.'; });
}

int32_t KeepUnsignedReal(cWString& text) {
    return KeepOnly(text, [](char16_t c) { return IsDigit(c) || c == u'.'; });
}

int32_t KeepTimecode(cWString& text) {
    return KeepOnly(text, [](char16_t c) { return IsDigit(c) || c == u':'; });
}

int32_t KeepHexDigits(cWString& text) {
    return KeepOnly(text,
                    [](char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
}
