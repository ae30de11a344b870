#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// A file-name extension (dot included) folded to lower case the way nWideText::CompareNoCase folds it (ASCII letters
// only) and packed one unit a byte, the first unit in the lowest byte, so that extensions are compared as numbers.
// Only a text of at most eight units, all of them ASCII, packs. Two texts that pack are equal without regard to case
// exactly when their keys are; a text that packs never equals one that does not (the latter is longer or holds a unit
// that folds to no ASCII one).
struct cExtensionKey {
    bool packed = false;
    uint64_t value = 0;
};

constexpr size_t kExtensionKeyUnits = 8;

constexpr cExtensionKey PackExtensionKey(const char16_t* text) {
    uint64_t value = 0;
    for (size_t i = 0; i < kExtensionKeyUnits; ++i) {
        const char16_t unit = text[i];
        if (unit == u'\0')
            return {true, value};
        if (unit >= 0x80)
            return {};
        const char16_t folded = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        value |= uint64_t(folded) << (8 * i);
    }
    if (text[kExtensionKeyUnits] != u'\0')
        return {};
    return {true, value};
}

// The keys of a null-ended list of extensions that all pack (checked where the list is made at compile time).
template <size_t N>
constexpr std::array<uint64_t, N - 1> PackExtensionKeys(const char16_t* const (&list)[N]) {
    std::array<uint64_t, N - 1> keys{};
    for (size_t i = 0; i + 1 < N; ++i) {
        const cExtensionKey key = PackExtensionKey(list[i]);
        if (!key.packed)
            throw "an extension of the list does not pack";
        keys[i] = key.value;
    }
    return keys;
}

// A set of packed keys in an open-addressing table made at compile time (at most half full), so that asking whether
// an extension is one of a list's takes one hash and a probe or two rather than a comparison with every key.
template <size_t N> class cExtensionKeySet {
public:
    static constexpr size_t kSlotBits = [] {
        size_t bits = 3;
        while ((size_t(1) << bits) < 2 * N)
            ++bits;
        return bits;
    }();

    constexpr explicit cExtensionKeySet(const std::array<uint64_t, N>& keys) {
        for (const uint64_t key : keys) {
            // No extension of a list is empty, the only text whose key is 0 (the mark of a free slot).
            if (key == 0)
                throw "an extension of the list is empty";
            size_t slot = SlotOf(key);
            while (mSlots[slot] != 0 && mSlots[slot] != key)
                slot = (slot + 1) & kMask;
            mSlots[slot] = key;
        }
    }

    constexpr bool Contains(const cExtensionKey& key) const {
        if (!key.packed || key.value == 0)
            return false;
        for (size_t slot = SlotOf(key.value);; slot = (slot + 1) & kMask) {
            if (mSlots[slot] == key.value)
                return true;
            if (mSlots[slot] == 0)
                return false;
        }
    }

private:
    static constexpr size_t kMask = (size_t(1) << kSlotBits) - 1;
    static constexpr size_t SlotOf(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)); }

    std::array<uint64_t, size_t(1) << kSlotBits> mSlots{};
};
