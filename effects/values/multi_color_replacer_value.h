#pragma once
// The value of the Multi Color Replacer: an ordered list of replacers, each mapping one exact colour to another.
#include <cstdint>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;

namespace nFilterStack {

// A stored count beyond this (replacers of a list, or destinations of all its replacers together) is damaged: loading
// stops there rather than reserving memory for billions of entries.
constexpr int32_t kMostStoredReplacerColors = 1 << 16;

// One replacer: an exact source colour and the candidate destination colours. Colours are 32-bit pixel values
// (A << 24 | R << 16 | G << 8 | B), straight, with alpha 255; comparisons take all 32 bits. The replacer applies only
// while it is active and holds exactly one destination; one with several is ambiguous and waits for a choice.
class cColorReplacerValue {
public:
    cColorReplacerValue();
    cColorReplacerValue(const cColorReplacerValue& other);
    cColorReplacerValue& operator=(const cColorReplacerValue& other);
    virtual ~cColorReplacerValue();

    // Keys under the prefix Q: Q_id, Q_isactive, Q_name (each defaulting to what the replacer holds), Q_srccolor
    // (default 0), Q_dstcolorcount and Q_dstcolor0 ... (a missing colour reads as 0), appended to the destinations.
    // Always true.
    virtual bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    // The same keys in that order. Always true.
    virtual bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    void SetActive(bool active) { mActive = active ? 1 : 0; }
    void SetSourceColor(uint32_t color) { mSourceColor = color; }
    // The destinations become exactly this one colour.
    void SetDestination(uint32_t color);
    // The destinations become a copy of the list.
    void SetDestinations(const cValueArray<int32_t>& colors);
    // The colour at the index; 0 outside the list.
    uint32_t DestinationAt(int32_t index) const;
    void SetName(const cWString& name) { mName = name; }
    void SetId(int32_t id) { mId = id; }
    // Active, and exactly one destination.
    bool IsApplicable() const { return mActive != 0 && mDestinations.Count() == 1; }

    int32_t Id() const { return mId; }
    bool IsActive() const { return mActive != 0; }
    const cWString& Name() const { return mName; }
    uint32_t SourceColor() const { return mSourceColor; }
    const cValueArray<int32_t>& Destinations() const { return mDestinations; }
    int32_t DestinationCount() const { return mDestinations.Count(); }

    bool operator==(const cColorReplacerValue& other) const;
    bool operator!=(const cColorReplacerValue& other) const { return !(*this == other); }

private:
    // Load with a budget of colours still allowed for the destinations (lowered by what it reads).
    friend class cMultiColorReplacerValue;
    void LoadWithin(const cConfigFileInterface& file, const cWString& section, const cWString& prefix,
                    int32_t& colorBudget);

    int32_t mId = 0;
    uint8_t mActive = 1;
    cWString mName;
    uint32_t mSourceColor = 0;
    cValueArray<int32_t> mDestinations;
};

// The ordered replacers (the first applicable one whose source matches wins) and the id last given. Ids never go
// back: neither removing nor clearing lowers the last id.
class cMultiColorReplacerValue {
public:
    cMultiColorReplacerValue();
    cMultiColorReplacerValue(const cMultiColorReplacerValue& other);
    cMultiColorReplacerValue& operator=(const cMultiColorReplacerValue& other);
    virtual ~cMultiColorReplacerValue();

    // P_lastid (default 0), P_count (default 0), then each replacer from a default one under P_ColorReplacer<i>,
    // appended to the list. Ids are taken as stored. Always true.
    virtual bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    // P_lastid, P_count, then each replacer under P_ColorReplacer<i>. Always true.
    virtual bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    // Raises the last id and appends a copy of the replacer with that id. A name format holding "%d" exactly once
    // names the new replacer (the id in decimal in place of "%d"); otherwise it keeps the copied name.
    void AddColorReplacer(const cColorReplacerValue& replacer, const cWString& nameFormat);
    // Nothing happens outside the list.
    void RemoveColorReplacer(int32_t index);
    // Replaces the entry by a copy (id included); nothing happens outside the list.
    void SetColorReplacer(int32_t index, const cColorReplacerValue& replacer);
    // Empties the list; the last id stays.
    void Clear();

    int32_t Count() const { return mReplacers.Count(); }
    // The replacer at the index, or null outside the list.
    const cColorReplacerValue* At(int32_t index) const;
    int32_t LastId() const { return mLastId; }
    void SetLastId(int32_t id) { mLastId = id; }
    // The destination of the first applicable replacer whose source is the straight opaque colour; false without one.
    bool Find(uint32_t color, uint32_t* destination) const;

    bool operator==(const cMultiColorReplacerValue& other) const;
    bool operator!=(const cMultiColorReplacerValue& other) const { return !(*this == other); }

private:
    cValueArray<cColorReplacerValue> mReplacers;
    int32_t mLastId = 0;
};

} // namespace nFilterStack
