/*
 * Keeps, edits, saves and restores two lists that are tied together by tone position: a
 * destination's type below 20 is an index into the tones of the colour sets. The outer value's
 * Load and Save extend the key prefix by list name and index and hand it to the nested values,
 * which extend it again for their own keys. Loading appends, so a value meant to hold just the
 * stored content has to start empty. The tones per set are not saved; after a load the caller
 * supplies them through AdoptColorsPerSet, while SetColorsPerSet is for a real change of the count
 * and shifts destinations too.
 */
#include "effects/values/line_colorize_enhanced.h"

#include <algorithm>

#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

constexpr int32_t kInitialCapacity = 16;
// The most sets, destinations and tones of one set a stored value may give itself: a damaged count must not ask for
// storage without end. Real settings hold a few sets of 3 to 5 tones.
constexpr int32_t kMaxStoredRows = 4096;
// Together the two limits cap one loaded value at 4096 * 256 = 1048576 new tones.
constexpr int32_t kMaxStoredTones = 256;

cWString LceKey(const cWString& prefix, const char16_t* suffix) {
    cWString key = prefix;
    key += suffix;
    return key;
}

// The format must hold one integer conversion, as only the index is passed to it. Prefix "p" with
// "_colorset%d" and 2 gives "p_colorset2", which then serves as prefix for the keys of that set,
// such as "p_colorset2_color0".
cWString LceIndexedKey(const cWString& prefix, const char16_t* format, int32_t index) {
    cWString key = prefix;
    key += cWString::Format(format, index);
    return key;
}

// Both ends matter: a stored -5 becomes 0, so the loops that follow do not run, and 5000 rows
// become 4096.
int32_t StoredCount(int32_t count, int32_t most) {
    return std::clamp(count, 0, most);
}

} // namespace

// ---- cColorSetValue -------------------------------------------------------------------------------------------------

cColorSetValue::cColorSetValue() {
    colors.reserve(kInitialCapacity);
}

cColorSetValue::cColorSetValue(const cColorSetValue& other)
    : id(other.id), active(other.active), name(other.name), colors(other.colors) {}

cColorSetValue& cColorSetValue::operator=(const cColorSetValue& other) {
    if (this != &other) {
        id = other.id;
        active = other.active;
        name = other.name;
        colors = other.colors;
    }
    return *this;
}

cColorSetValue::~cColorSetValue() = default;

bool cColorSetValue::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    id = file.GetInt(section, LceKey(prefix, u"_id"), id);
    active = file.GetBool(section, LceKey(prefix, u"_isactive"), active);
    name = file.GetString(section, LceKey(prefix, u"_name"), name);
    // The earlier form stored three fixed tones under their own names.
    int32_t fixed = 0;
    // The order of the suffixes is the order of the tones, so the dark tone ends up first. Testing
    // for the key keeps an absent tone from being added as colour 0.
    for (const char16_t* suffix : {u"_darkcolor", u"_normalcolor", u"_lightcolor"}) {
        const cWString key = LceKey(prefix, suffix);
        if (file.HasKey(section, key)) {
            colors.push_back(file.GetColor(section, key, 0));
            ++fixed;
        }
    }
    const int32_t count = StoredCount(file.GetInt(section, LceKey(prefix, u"_colorcount"), 0), kMaxStoredTones);
    // Starts behind the fixed tones because those already fill the first positions. With three of
    // them and a count of 5, just "_color3" and "_color4" are read; with a count of 0 the loop
    // does nothing.
    for (int32_t k = fixed; k < count; ++k)
        colors.push_back(file.GetColor(section, LceIndexedKey(prefix, u"_color%d", k), 0));
    return true;
}

bool cColorSetValue::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, LceKey(prefix, u"_id"), id);
    file.SetBool(section, LceKey(prefix, u"_isactive"), active);
    file.SetString(section, LceKey(prefix, u"_name"), name);
    file.SetInt(section, LceKey(prefix, u"_colorcount"), ColorCount());
    for (int32_t k = 0; k < ColorCount(); ++k)
        file.SetColor(section, LceIndexedKey(prefix, u"_color%d", k), colors[size_t(k)]);
    return true;
}

// Replaces an existing tone and does not grow the list; AddColor is the way to append.
void cColorSetValue::SetColor(int32_t index, uint32_t color) {
    if (index >= 0 && index < ColorCount())
        colors[size_t(index)] = color;
}

int32_t cColorSetValue::IndexOf(uint32_t color) const {
    for (int32_t k = 0; k < ColorCount(); ++k)
        if (colors[size_t(k)] == color)
            return k;
    return -1;
}

// The tones are compared in order, so the same colours in another sequence make a different set.
bool cColorSetValue::operator==(const cColorSetValue& other) const {
    return id == other.id && active == other.active && name == other.name && colors == other.colors;
}

// ---- cDestinationValue ----------------------------------------------------------------------------------------------

cDestinationValue::cDestinationValue(uint32_t color_, int32_t type_, int32_t range_, bool active_)
    : active(active_), color(color_), type(type_), range(range_) {}

cDestinationValue::~cDestinationValue() = default;

// Unlike in a colour set, a missing key puts the field back to a fixed default and does not keep
// what the object held. The default of true for "_isactive" has to match Save, which leaves that
// key out for an active destination.
bool cDestinationValue::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    color = file.GetColor(section, LceKey(prefix, u"_color"), 0);
    type = file.GetInt(section, LceKey(prefix, u"_destinationtype"), kLineToneBefore);
    range = file.GetInt(section, LceKey(prefix, u"_range"), 0);
    active = file.GetBool(section, LceKey(prefix, u"_isactive"), true);
    return true;
}

bool cDestinationValue::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetColor(section, LceKey(prefix, u"_color"), color);
    file.SetInt(section, LceKey(prefix, u"_destinationtype"), type);
    file.SetInt(section, LceKey(prefix, u"_range"), range);
    // A switched-off destination stays off when read back (an undo reads the stack back too); an active one
    // writes nothing more.
    if (!active)
        file.SetBool(section, LceKey(prefix, u"_isactive"), false);
    return true;
}

bool cDestinationValue::operator==(const cDestinationValue& other) const {
    return active == other.active && color == other.color && type == other.type && range == other.range;
}

// ---- cLineColorizeEnhancedValue -------------------------------------------------------------------------------------

cLineColorizeEnhancedValue::cLineColorizeEnhancedValue() {
    mColorSets.reserve(kInitialCapacity);
    mDestinations.reserve(kInitialCapacity);
}

cLineColorizeEnhancedValue::cLineColorizeEnhancedValue(const cLineColorizeEnhancedValue& other)
    : mColorSets(other.mColorSets), mDestinations(other.mDestinations), mLastId(other.mLastId),
      mColorsPerSet(other.mColorsPerSet) {}

cLineColorizeEnhancedValue& cLineColorizeEnhancedValue::operator=(const cLineColorizeEnhancedValue& other) {
    if (this != &other) {
        mColorSets = other.mColorSets;
        mDestinations = other.mDestinations;
        mLastId = other.mLastId;
        mColorsPerSet = other.mColorsPerSet;
    }
    return *this;
}

cLineColorizeEnhancedValue::~cLineColorizeEnhancedValue() = default;

bool cLineColorizeEnhancedValue::Load(const cConfigFileInterface& file, const cWString& section,
                                      const cWString& prefix) {
    mLastId = file.GetInt(section, LceKey(prefix, u"_lastid"), 0);
    const int32_t sets = StoredCount(file.GetInt(section, LceKey(prefix, u"_colorsetcount"), 0), kMaxStoredRows);
    for (int32_t i = 0; i < sets; ++i) {
        // A new set for each pass: its Load appends tones and keeps fields whose keys are missing,
        // so a reused object would carry the tones, name and id of one set into the next.
        cColorSetValue set;
        set.Load(file, section, LceIndexedKey(prefix, u"_colorset%d", i));
        mColorSets.push_back(set);
    }
    const int32_t destinations =
        StoredCount(file.GetInt(section, LceKey(prefix, u"_destinationcount"), 0), kMaxStoredRows);
    for (int32_t i = 0; i < destinations; ++i) {
        // The arguments are placeholders, as Load assigns all four fields.
        cDestinationValue destination(0, kLineToneBefore, 0);
        destination.Load(file, section, LceIndexedKey(prefix, u"_destination%d", i));
        mDestinations.push_back(destination);
    }
    return true;
}

bool cLineColorizeEnhancedValue::Save(cConfigFileInterface& file, const cWString& section,
                                      const cWString& prefix) const {
    file.SetInt(section, LceKey(prefix, u"_lastid"), mLastId);
    file.SetInt(section, LceKey(prefix, u"_colorsetcount"), ColorSetCount());
    for (int32_t i = 0; i < ColorSetCount(); ++i)
        mColorSets[size_t(i)].Save(file, section, LceIndexedKey(prefix, u"_colorset%d", i));
    file.SetInt(section, LceKey(prefix, u"_destinationcount"), DestinationCount());
    for (int32_t i = 0; i < DestinationCount(); ++i)
        mDestinations[size_t(i)].Save(file, section, LceIndexedKey(prefix, u"_destination%d", i));
    return true;
}

// The counter advances before it is used, so the first set added to a new value gets id 1. The
// tones are taken as given and are not brought to the current number per set.
void cLineColorizeEnhancedValue::AddColorSet(const cColorSetValue& set, const cWString& nameFormat) {
    ++mLastId;
    mColorSets.push_back(set);
    // Taken after the push_back, since growth of the vector can move its elements. The id and name
    // are changed on the stored copy, and the caller's set keeps its own.
    cColorSetValue& added = mColorSets.back();
    added.id = mLastId;
    // With "Set %d" and id 4 the name becomes "Set 4". With no "%d", or with more than one, the
    // added set keeps the name it was copied with.
    if (!nameFormat.IsEmpty() && nameFormat.Count(u"%d") == 1) {
        // Only the one "%d" is a conversion: any other '%' is taken literally.
        cWString named = nameFormat;
        named.ReplaceAll(u"%d", 2, cWString::Format(u"%d", mLastId).Text(), -1);
        added.name = named;
    }
}

// Later sets move down by one index, but ids stay with their sets. The last id is not lowered, so
// the next added set does not take over the id of a removed one.
void cLineColorizeEnhancedValue::RemoveColorSet(int32_t index) {
    if (index >= 0 && index < ColorSetCount())
        mColorSets.erase(mColorSets.begin() + index);
}

// The whole set is replaced, id and name included; no new id is drawn here.
void cLineColorizeEnhancedValue::SetColorSet(int32_t index, const cColorSetValue& set) {
    if (index >= 0 && index < ColorSetCount())
        mColorSets[size_t(index)] = set;
}

void cLineColorizeEnhancedValue::AddDestination(const cDestinationValue& destination) {
    mDestinations.push_back(destination);
}

void cLineColorizeEnhancedValue::RemoveDestination(int32_t index) {
    if (index >= 0 && index < DestinationCount())
        mDestinations.erase(mDestinations.begin() + index);
}

void cLineColorizeEnhancedValue::SetDestination(int32_t index, const cDestinationValue& destination) {
    if (index >= 0 && index < DestinationCount())
        mDestinations[size_t(index)] = destination;
}

// Sets are resized from their own lengths, destinations from the previous tones per set, so both
// must agree on entry for the indices to keep pointing at the same tones. From 3 to 5, tones a b c
// become a b c c, then a a b c c, and a destination on index 1 moves to 2, still tone b.
void cLineColorizeEnhancedValue::SetColorsPerSet(int32_t n) {
    for (cColorSetValue& set : mColorSets) {
        std::vector<uint32_t>& tones = set.colors;
        // An empty set has no tone to copy: it stays empty.
        while (!tones.empty() && int32_t(tones.size()) < n) {
            // Parity alternates the two ends, which keeps an odd-length list centred on the same
            // tone.
            if (tones.size() % 2 == 0)
                tones.insert(tones.begin(), tones.front());
            else
                tones.push_back(tones.back());
        }
        // The test for an empty list also ends the loop when n is negative.
        while (int32_t(tones.size()) > n && !tones.empty()) {
            if (tones.size() % 2 == 1)
                tones.erase(tones.begin());
            else
                tones.pop_back();
        }
    }
    int32_t c = mColorsPerSet;
    // Walks one count at a time so that each step mirrors what the tone lists did. A shift is
    // needed just where c is even, because that is when a tone was put in front; an addition at
    // the end leaves indices alone.
    while (c < n) {
        if (c % 2 == 0)
            for (cDestinationValue& destination : mDestinations)
                if (destination.type < c)
                    destination.type += 1;
        ++c;
    }
    while (c > n) {
        for (cDestinationValue& destination : mDestinations) {
            // Types at or beyond the current count are not indices into the list, which keeps 20
            // and 21 unchanged for counts up to 20.
            if (destination.type >= c)
                continue;
            // An odd count lost its first tone, so indices drop by one and 0 stays 0. An even
            // count lost its last, so an index on it falls back to c - 2, the new last one. From 5
            // to 3, index 4 becomes 3 and then 2.
            if (c % 2 == 1)
                destination.type = std::max(destination.type - 1, 0);
            else
                destination.type = std::min(destination.type, c - 2);
        }
        --c;
    }
    mColorsPerSet = n;
}

void cLineColorizeEnhancedValue::AdoptColorsPerSet(int32_t n) {
    // Must come before the call: with the stored count already equal to n, neither destination
    // loop runs and just the sets are resized.
    mColorsPerSet = n;
    SetColorsPerSet(n);
}

// The last id counts as well: adding a set and removing it again leaves a value unequal to the one
// before.
bool cLineColorizeEnhancedValue::operator==(const cLineColorizeEnhancedValue& other) const {
    return mColorSets == other.mColorSets && mDestinations == other.mDestinations && mLastId == other.mLastId &&
           mColorsPerSet == other.mColorsPerSet;
}

} // namespace nFilterStack
