#pragma once
#include <cstdint>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"

// A growable list of strings: a value array of cWString (default state: count 0, capacity 16, 16 empty strings).
// Copies are deep. Removed strings beyond the count keep their buffers until overwritten or the list is cleared.
class cWStringList : public cValueArray<cWString> {
public:
    cWStringList();
    // count empty strings and no spare slots: no storage at all for 0, for records that seldom hold a text.
    explicit cWStringList(int32_t count);
    cWStringList(const cWStringList& other);
    cWStringList& operator=(const cWStringList& other);
    ~cWStringList();

    // Count, Capacity, operator[], At, Append(s, n), InsertAt(index, s, n), RemoveRange(index, n) and Clear come
    // from the value array, as does AppendDoubling, with which lists built from outside text (split words and parts,
    // path components) grow.
};

extern template class cValueArray<cWString>;
