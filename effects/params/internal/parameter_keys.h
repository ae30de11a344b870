#pragma once
// The configuration keys of a parameter's stored values: the parameter's key prefix and a suffix per value.
#include "foundation/wide_string.h"

namespace nFilterStack {

inline cWString ParameterKey(const cWString& prefix, const char16_t* suffix) {
    cWString key = prefix;
    key += suffix;
    return key;
}

} // namespace nFilterStack
