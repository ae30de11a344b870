#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cTagFile;

// A small list of key/value texts stored in a tag-file chunk, so that a record can gain named properties without
// changing its stored layout. Keys are not unique: pairs stay in the order they were added and Get answers with the
// first match (ordinal comparison), an empty text for a key that is not there.
// Stored form: an unsigned 32-bit pair count, then each key and value as a counted string.
class cStringMap {
public:
    struct cPair {
        cWString key;
        cWString value;
    };

    // Empty, with room for 16 pairs.
    cStringMap();
    // Reads the stored form at the tag file's position. Reading stops at the first pair the stream does not hold
    // whole, so a damaged count cannot make more pairs than the data holds.
    explicit cStringMap(cTagFile& tagFile);
    ~cStringMap();
    cStringMap(const cStringMap&) = delete;
    cStringMap& operator=(const cStringMap&) = delete;

    // Appends the pair; an earlier pair with the same key stays the one Get finds.
    void Set(const cWString& key, const cWString& value);
    cWString Get(const cWString& key) const;
    bool Contains(const cWString& key) const;
    void Write(cTagFile& tagFile) const;
    // Appends copies of n pairs; a short capacity becomes count + n + 16.
    void AppendPairs(const cPair* pairs, int32_t n);
    // Frees all pairs; count and capacity 0.
    void Clear();

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }

private:
    // Makes room for n more pairs; false when a map cannot hold that many.
    bool Reserve(int32_t n);
    // Reserve, stopping the program when the map cannot grow (as the other arrays do).
    void Grow(int32_t n);
    const cPair* Find(const cWString& key) const;

    int32_t mCount;
    int32_t mCapacity;
    cPair* mPairs;
};
