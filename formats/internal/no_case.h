/*
 * Prefix test on wide strings: lengths first, then a bounded caseless comparison.
 */
#pragma once
#include <algorithm>
#include <cstddef>

#include "foundation/wide_string.h"
#include "platform/wide_text.h"

// Whether text starts with prefix, ignoring case.
inline bool StartsWithNoCase(const cWString& text, const char16_t* prefix) {
    const size_t length = nWideText::Length(prefix);
    // A negative length counts as 0, and an empty prefix matches without any comparison.
    return size_t(std::max(text.Length(), 0)) >= length &&
           (length == 0 || nWideText::CompareNoCase(text.Text(), prefix, length) == 0);
}
