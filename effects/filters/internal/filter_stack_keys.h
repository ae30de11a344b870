#pragma once
// The keys of a saved filter stack's section, which the stack writes and reads and a bin reads to remove a stack.
#include <cstdint>

#include "foundation/wide_string.h"

// The key that names the filter at the index: "Filter_" and the index in two digits.
inline cWString StackFilterKey(int32_t index) {
    return cWString::Format(u"Filter_%02d", index);
}
