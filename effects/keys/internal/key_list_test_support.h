#pragma once
// Helpers of the key-list tests: a key list owned by a smart pointer, and reals compared bit for bit.
#include <cstring>
#include <memory>

#include "effects/keys/key_list.h"

struct cListDeleter {
    void operator()(cKeyList* list) const { cKeyList::Destroy(list); }
};
using tList = std::unique_ptr<cKeyList, cListDeleter>;

inline bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
