#include "foundation/string_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "foundation/tag_file.h"

namespace {

constexpr int32_t kSparePairs = 16;
// Keeps the pair storage's size in bytes within 32 bits.
constexpr int64_t kMaxPairs = INT32_MAX / int64_t(sizeof(cStringMap::cPair));

} // namespace

cStringMap::cStringMap() : mCount(0), mCapacity(kSparePairs), mPairs(new cPair[kSparePairs]) {}

cStringMap::cStringMap(cTagFile& tagFile) : cStringMap() {
    uint32_t count = 0;
    if (tagFile.ReadUInt32(count) != 0) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        cWString key;
        cWString value;
        if (tagFile.ReadCountedString(key) != 0 || tagFile.ReadCountedString(value) != 0) {
            break;
        }
        // A long map grows by doubling while it is read, not 16 pairs at a time; room is made only for pairs that
        // were actually read, so a damaged count cannot claim memory.
        if (mCount == mCapacity && !Reserve(int32_t(std::min<int64_t>(count - i, std::max(mCount, kSparePairs))))) {
            break; // more pairs than a map can hold: the rest is not read
        }
        Set(key, value);
    }
}

cStringMap::~cStringMap() {
    Clear();
}

bool cStringMap::Reserve(int32_t n) {
    if (n <= 0 || int64_t(mCount) + n <= mCapacity) {
        return true;
    }
    const int64_t wanted = int64_t(mCount) + n + kSparePairs;
    if (wanted > kMaxPairs) {
        return false;
    }
    auto* pairs = new cPair[size_t(wanted)];
    for (int32_t i = 0; i < mCount; ++i) {
        pairs[i] = std::move(mPairs[i]);
    }
    delete[] mPairs;
    mPairs = pairs;
    mCapacity = int32_t(wanted);
    return true;
}

void cStringMap::Grow(int32_t n) {
    if (!Reserve(n)) {
        std::fprintf(stderr, "cStringMap: too many pairs\n");
        std::abort();
    }
}

void cStringMap::Set(const cWString& key, const cWString& value) {
    Grow(1);
    mPairs[mCount].key = key;
    mPairs[mCount].value = value;
    ++mCount;
}

const cStringMap::cPair* cStringMap::Find(const cWString& key) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mPairs[i].key == key) {
            return &mPairs[i];
        }
    }
    return nullptr;
}

cWString cStringMap::Get(const cWString& key) const {
    const cPair* pair = Find(key);
    return pair != nullptr ? pair->value : cWString();
}

bool cStringMap::Contains(const cWString& key) const {
    return Find(key) != nullptr;
}

void cStringMap::Write(cTagFile& tagFile) const {
    tagFile.WriteUInt32(uint32_t(mCount));
    for (int32_t i = 0; i < mCount; ++i) {
        tagFile.WriteCountedString(mPairs[i].key);
        tagFile.WriteCountedString(mPairs[i].value);
    }
}

void cStringMap::AppendPairs(const cPair* pairs, int32_t n) {
    if (n <= 0) {
        return;
    }
    Grow(n);
    for (int32_t i = 0; i < n; ++i) {
        mPairs[mCount + i] = pairs[i];
    }
    mCount += n;
}

void cStringMap::Clear() {
    delete[] mPairs;
    mPairs = nullptr;
    mCount = 0;
    mCapacity = 0;
}
