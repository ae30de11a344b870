#pragma once
// The setting of the Line Colorize Enhanced filter: colour sets (ramps of tones of one paint colour, darkest first by
// convention) and destinations (line colours to recolour, each with a tolerance and the rule that picks a tone of the
// ramp under the line). Colours are packed pixels, alpha << 24 | red << 16 | green << 8 | blue, compared as whole
// 32-bit values. All three types are plain values: copies are deep.
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cConfigFileInterface;

namespace nFilterStack {

// Destination types beside the fixed tone indices 0 ... n - 1.
constexpr int32_t kLineToneBefore = 20; // the tone before the paint's own tone (darker)
constexpr int32_t kLineToneAfter = 21;  // the tone after it (lighter)

class cColorSetValue {
public:
    cColorSetValue();
    cColorSetValue(const cColorSetValue& other);
    cColorSetValue& operator=(const cColorSetValue& other);
    virtual ~cColorSetValue();

    // "_id", "_isactive", "_name", then the tones: "_darkcolor", "_normalcolor", "_lightcolor" of the earlier form
    // of three fixed tones first (those present), then "_color%d" from that many up to "_colorcount". Missing keys
    // keep what the set holds. Always true.
    virtual bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    // "_id", "_isactive", "_name", "_colorcount", then "_color%d" for each tone. Always true.
    virtual bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    void AddColor(uint32_t color) { colors.push_back(color); }
    // A write outside the list changes nothing.
    void SetColor(int32_t index, uint32_t color);
    int32_t ColorCount() const { return int32_t(colors.size()); }
    // The first index holding exactly the colour; -1 when none does.
    int32_t IndexOf(uint32_t color) const;

    bool operator==(const cColorSetValue& other) const;

    int32_t id = 0;
    bool active = true;
    cWString name;
    std::vector<uint32_t> colors;
};

class cDestinationValue {
public:
    cDestinationValue() = default;
    cDestinationValue(uint32_t color, int32_t type, int32_t range, bool active = true);
    cDestinationValue(const cDestinationValue& other) = default;
    cDestinationValue& operator=(const cDestinationValue& other) = default;
    virtual ~cDestinationValue();

    // "_color" (0), "_destinationtype" (20), "_range" (0), and "_isactive" (true) which only a destination that is
    // switched off writes. Always true.
    virtual bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    virtual bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    bool operator==(const cDestinationValue& other) const;

    bool active = true;
    uint32_t color = 0;
    int32_t type = kLineToneBefore;
    int32_t range = 0;
};

class cLineColorizeEnhancedValue {
public:
    static constexpr int32_t kDefaultColorsPerSet = 3;

    cLineColorizeEnhancedValue();
    cLineColorizeEnhancedValue(const cLineColorizeEnhancedValue& other);
    cLineColorizeEnhancedValue& operator=(const cLineColorizeEnhancedValue& other);
    virtual ~cLineColorizeEnhancedValue();

    // Appends to the lists what is stored under the prefix: "_lastid", "_colorsetcount" sets under
    // "_colorset%d", "_destinationcount" destinations under "_destination%d". The tones per set are not stored and
    // stay as they are. Always true.
    virtual bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    virtual bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    // A copy of the set with the next id; a name format holding "%d" exactly once names it after the id.
    void AddColorSet(const cColorSetValue& set, const cWString& nameFormat);
    // Out-of-range indices change nothing.
    void RemoveColorSet(int32_t index);
    void SetColorSet(int32_t index, const cColorSetValue& set);
    void AddDestination(const cDestinationValue& destination);
    void RemoveDestination(int32_t index);
    void SetDestination(int32_t index, const cDestinationValue& destination);
    // Gives every set n tones and moves the fixed tone of every destination so that the middle tone stays the
    // middle tone: a tone list grows by a copy of its first tone in front (even count) or of its last at the end
    // (odd count), and shrinks the other way round.
    void SetColorsPerSet(int32_t n);
    // Takes n as the tones per set without moving any destination's tone (a value read back, whose sets and
    // destinations already count n tones); a set of another length is brought to n as SetColorsPerSet does.
    void AdoptColorsPerSet(int32_t n);

    const std::vector<cColorSetValue>& ColorSets() const { return mColorSets; }
    const std::vector<cDestinationValue>& Destinations() const { return mDestinations; }
    int32_t ColorSetCount() const { return int32_t(mColorSets.size()); }
    int32_t DestinationCount() const { return int32_t(mDestinations.size()); }
    int32_t LastId() const { return mLastId; }
    int32_t ColorsPerSet() const { return mColorsPerSet; }

    // Every field, the tones per set included.
    bool operator==(const cLineColorizeEnhancedValue& other) const;

private:
    std::vector<cColorSetValue> mColorSets;
    std::vector<cDestinationValue> mDestinations;
    int32_t mLastId = 0;
    int32_t mColorsPerSet = kDefaultColorsPerSet;
};

} // namespace nFilterStack
