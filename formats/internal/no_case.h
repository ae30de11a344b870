#pragma once
#include "foundation/wide_string.h"

// Whether text starts with prefix, ignoring case.
inline bool StartsWithNoCase(const cWString& text, const char16_t* prefix) {
    const cWString start(prefix);
    return text.Length() >= start.Length() && text.EqualsNoCase(start, start.Length());
}
