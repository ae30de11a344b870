#pragma once
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/value_array.h"

class cWString;

// |key mod size|: the remainder keeps the sign of the key, then its absolute value is taken.
int32_t ModuloAbs(int32_t key, int32_t size);
// |(int(x) xor int(x * 1000)) mod size|, both conversions truncating toward zero. Values outside the int range
// (and NaN) convert to INT32_MIN, as the processor's conversion does, instead of being undefined.
int32_t HashDouble(double x, int32_t size);

// Bucket index and equality of a key type. cWString keys use cWString::Hash and the ordinal Compare; int and double
// keys use ModuloAbs / HashDouble and ==.
template <class K> struct cHashKey;

template <> struct cHashKey<cWString> {
    static int32_t Hash(const cWString& key, int32_t size);
    static bool Equal(const cWString& a, const cWString& b);
};

template <> struct cHashKey<int> {
    static int32_t Hash(int key, int32_t size) { return ModuloAbs(key, size); }
    static bool Equal(int a, int b) { return a == b; }
};

template <> struct cHashKey<double> {
    static int32_t Hash(double key, int32_t size) { return HashDouble(key, size); }
    static bool Equal(double a, double b) { return a == b; }
};

// One key and its value. The destructor destroys both as their types do: strings are freed, pointer values are not
// deleted.
template <class K, class V> class cHashEntry {
public:
    cHashEntry(const K& key, const V& value) : mKey(key), mValue(value) {}
    virtual ~cHashEntry() = default;
    cHashEntry(const cHashEntry&) = delete;
    cHashEntry& operator=(const cHashEntry&) = delete;

    const K& Key() const { return mKey; }
    V& Value() { return mValue; }
    const V& Value() const { return mValue; }
    void SetValue(const V& value) { mValue = value; }

private:
    K mKey;
    V mValue;
};

// A chained hash table with a bucket count fixed at construction. It never rehashes: the threshold and load factor
// are kept but chains simply grow, so no insertion moves an entry and enumeration order (bucket by bucket, then in
// order of first insertion) is stable. Keys are unique. The table owns its entries.
template <class K, class V> class cHashTable {
public:
    using cEntry = cHashEntry<K, V>;

    cHashTable(int32_t bucketCount, double loadFactor)
        : mBuckets(bucketCount > 0 ? bucketCount : 1), mCount(0), mThreshold(0), mLoadFactor(loadFactor) {
        // int(bucket count x load factor), kept inside the int range for odd load factors.
        const double threshold = mBuckets.Count() * loadFactor;
        mThreshold = threshold >= 0.0 && threshold < 2147483647.0 ? static_cast<int32_t>(threshold)
                     : threshold >= 2147483647.0                  ? INT32_MAX
                                                                  : 0;
        // Buckets start without storage; a bucket takes some at its first entry.
        for (int32_t i = 0; i < mBuckets.Count(); ++i) {
            mBuckets[i].SetCapacity(0);
        }
    }

    // The same buckets, threshold and load factor; every entry copied into the same bucket at the same position.
    cHashTable(const cHashTable& other)
        : mBuckets(other.mBuckets.Count()), mCount(other.mCount), mThreshold(other.mThreshold),
          mLoadFactor(other.mLoadFactor) {
        for (int32_t i = 0; i < mBuckets.Count(); ++i) {
            const cPointerArray& source = other.mBuckets[i];
            cPointerArray& bucket = mBuckets[i];
            bucket.SetCapacity(0);
            for (int32_t j = 0; j < source.Count(); ++j) {
                const cEntry* entry = static_cast<const cEntry*>(source[j]);
                bucket.Append(new cEntry(entry->Key(), entry->Value()));
            }
        }
    }

    cHashTable& operator=(const cHashTable&) = delete;

    virtual ~cHashTable() { Clear(); }

    int32_t Count() const { return mCount; }
    int32_t BucketCount() const { return mBuckets.Count(); }
    int32_t Threshold() const { return mThreshold; }
    double LoadFactor() const { return mLoadFactor; }
    // The entries of one bucket (cHashEntry<K, V>*), in order of first insertion.
    const cPointerArray& Bucket(int32_t index) const { return mBuckets[index]; }

    // Takes ownership of a new entry. An entry with an equal key is deleted and the new one takes its slot (the count
    // is unchanged); otherwise the entry is appended to its bucket.
    void Insert(cEntry* entry) {
        cPointerArray& bucket = mBuckets[BucketOf(entry->Key())];
        const int32_t slot = SlotOf(bucket, entry->Key());
        if (slot >= 0) {
            cEntry* old = static_cast<cEntry*>(bucket[slot]);
            if (old == entry) {
                return;
            }
            bucket.At(slot) = entry;
            delete old;
            return;
        }
        bucket.Append(entry);
        ++mCount;
    }

    // The set-by-key form: the value of an existing key is overwritten in place, else a new entry is appended.
    void Set(const K& key, const V& value) {
        cPointerArray& bucket = mBuckets[BucketOf(key)];
        const int32_t slot = SlotOf(bucket, key);
        if (slot >= 0) {
            static_cast<cEntry*>(bucket[slot])->SetValue(value);
            return;
        }
        bucket.Append(new cEntry(key, value));
        ++mCount;
    }

    // Appends a new entry to its bucket without looking for an equal key, for a caller that keeps its own index of
    // the keys and knows this one is absent. Takes ownership. The bucket's room doubles when it is full, so that long
    // chains cost no more than their length to build.
    void AppendAbsent(cEntry* entry) {
        cPointerArray& bucket = mBuckets[BucketOf(entry->Key())];
        if (bucket.Count() == bucket.Capacity() && bucket.Capacity() < INT32_MAX / 2) {
            bucket.SetCapacity(bucket.Capacity() < 16 ? 16 : bucket.Capacity() * 2);
        }
        bucket.Append(entry);
        ++mCount;
    }

    cEntry* Find(const K& key) const {
        const cPointerArray& bucket = mBuckets[BucketOf(key)];
        const int32_t slot = SlotOf(bucket, key);
        return slot >= 0 ? static_cast<cEntry*>(bucket[slot]) : nullptr;
    }

    // Deletes the entry with this key; an absent key does nothing.
    void Remove(const K& key) {
        cPointerArray& bucket = mBuckets[BucketOf(key)];
        const int32_t slot = SlotOf(bucket, key);
        if (slot < 0) {
            return;
        }
        cEntry* entry = static_cast<cEntry*>(bucket[slot]);
        bucket.RemoveAt(slot, 1);
        --mCount;
        delete entry;
    }

    // Deletes every entry; the buckets keep their storage.
    void Clear() {
        for (int32_t i = 0; i < mBuckets.Count(); ++i) {
            cPointerArray& bucket = mBuckets[i];
            for (int32_t j = 0; j < bucket.Count(); ++j) {
                delete static_cast<cEntry*>(bucket[j]);
            }
            bucket.RemoveAt(0, bucket.Count());
        }
        mCount = 0;
    }

    // Calls f(const cHashEntry<K, V>&) for every entry: bucket 0 upwards, each bucket in order of first insertion.
    // f must not change the table.
    template <class F> void ForEach(F f) const {
        for (int32_t i = 0; i < mBuckets.Count(); ++i) {
            const cPointerArray& bucket = mBuckets[i];
            for (int32_t j = 0; j < bucket.Count(); ++j) {
                f(*static_cast<const cEntry*>(bucket[j]));
            }
        }
    }

private:
    int32_t BucketOf(const K& key) const { return cHashKey<K>::Hash(key, mBuckets.Count()); }

    static int32_t SlotOf(const cPointerArray& bucket, const K& key) {
        for (int32_t j = 0; j < bucket.Count(); ++j) {
            if (cHashKey<K>::Equal(static_cast<const cEntry*>(bucket[j])->Key(), key)) {
                return j;
            }
        }
        return -1;
    }

    cValueArray<cPointerArray> mBuckets;
    int32_t mCount;
    int32_t mThreshold;
    double mLoadFactor;
};
