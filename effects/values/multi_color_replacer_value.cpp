/*
 * Holds an ordered list of colour replacers, each mapping one source colour to a list of
 * destination colours, and answers lookups by taking the first applicable match. Saving and
 * loading build flat keys from a prefix, the outer value giving each replacer a numbered prefix of
 * its own. While loading, one budget is handed by reference from replacer to replacer, so the
 * total read stays bounded however the stored counts are spread. Ids come from a running counter
 * that is saved with the list. Loading appends to what is already held.
 */
#include "effects/values/multi_color_replacer_value.h"

#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

cWString ReplacerKey(const cWString& prefix, const char16_t* suffix) {
    cWString key = prefix;
    key += suffix;
    return key;
}

// Prefix "p" with "_dstcolor" and 2 gives "p_dstcolor2".
cWString ReplacerKey(const cWString& prefix, const char16_t* suffix, int32_t number) {
    cWString key = prefix;
    key += suffix;
    key += cWString::Format(u"%d", int(number));
    return key;
}

// A stored count: below 1 gives nothing, beyond the budget only what the budget allows.
int32_t BoundedCount(int32_t stored, int32_t budget) {
    // A budget of 0 is an ordinary case: earlier replacers may have used it up, and later ones
    // then load without destination colours.
    if (stored < 1 || budget < 1)
        return 0;
    return stored < budget ? stored : budget;
}

} // namespace

// ---- cColorReplacerValue ------------------------------------------------------------------------------------------

cColorReplacerValue::cColorReplacerValue() = default;

cColorReplacerValue::cColorReplacerValue(const cColorReplacerValue& other)
    : mId(other.mId), mActive(other.mActive), mName(other.mName), mSourceColor(other.mSourceColor),
      mDestinations(other.mDestinations) {}

cColorReplacerValue& cColorReplacerValue::operator=(const cColorReplacerValue& other) {
    if (this == &other)
        return *this;
    mId = other.mId;
    mActive = other.mActive;
    mName = other.mName;
    mSourceColor = other.mSourceColor;
    mDestinations = other.mDestinations;
    return *this;
}

cColorReplacerValue::~cColorReplacerValue() = default;

// Leaves exactly one destination, whatever the list held before. Colours are kept as signed
// integers and cast back on reading, which preserves the bits: 0xFF000000 is held as -16777216 and
// comes back as 0xFF000000.
void cColorReplacerValue::SetDestination(uint32_t color) {
    mDestinations.Clear();
    mDestinations.Append(int32_t(color));
}

void cColorReplacerValue::SetDestinations(const cValueArray<int32_t>& colors) {
    mDestinations = colors;
}

// An index outside the list gives 0, which a caller cannot tell from a stored colour 0.
uint32_t cColorReplacerValue::DestinationAt(int32_t index) const {
    return index >= 0 && index < mDestinations.Count() ? uint32_t(mDestinations[index]) : 0u;
}

bool cColorReplacerValue::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    // A replacer loaded on its own gets a full budget; within a multi-colour value LoadWithin is
    // called directly with what remains.
    int32_t budget = kMostStoredReplacerColors;
    LoadWithin(file, section, prefix, budget);
    return true;
}

// Missing id, active and name keys keep the present values, while a missing source colour becomes
// 0. Destinations are added behind those already held, so a clean read needs a fresh object.
void cColorReplacerValue::LoadWithin(const cConfigFileInterface& file, const cWString& section, const cWString& prefix,
                                     int32_t& colorBudget) {
    mId = file.GetInt(section, ReplacerKey(prefix, u"_id"), mId);
    // Stored strictly as 1 or 0, because operator== compares the raw numbers and not their truth.
    mActive = file.GetBool(section, ReplacerKey(prefix, u"_isactive"), mActive != 0) ? 1 : 0;
    mName = file.GetString(section, ReplacerKey(prefix, u"_name"), mName);
    mSourceColor = file.GetColor(section, ReplacerKey(prefix, u"_srccolor"), 0u);
    const int32_t count = BoundedCount(file.GetInt(section, ReplacerKey(prefix, u"_dstcolorcount"), 0), colorBudget);
    // Charged to the caller's variable before reading. If 100 were left and 80 are taken here, a
    // next replacer asking for 30 gets 20.
    colorBudget -= count;
    for (int32_t k = 0; k < count; ++k)
        mDestinations.AppendDoubling(int32_t(file.GetColor(section, ReplacerKey(prefix, u"_dstcolor", k), 0u)));
}

bool cColorReplacerValue::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, ReplacerKey(prefix, u"_id"), mId);
    file.SetBool(section, ReplacerKey(prefix, u"_isactive"), mActive != 0);
    file.SetString(section, ReplacerKey(prefix, u"_name"), mName);
    file.SetColor(section, ReplacerKey(prefix, u"_srccolor"), mSourceColor);
    file.SetInt(section, ReplacerKey(prefix, u"_dstcolorcount"), mDestinations.Count());
    for (int32_t k = 0; k < mDestinations.Count(); ++k)
        file.SetColor(section, ReplacerKey(prefix, u"_dstcolor", k), uint32_t(mDestinations[k]));
    return true;
}

// Destinations are compared position by position, so their order counts. The counts are checked
// first, which keeps the loop's index valid in both lists.
bool cColorReplacerValue::operator==(const cColorReplacerValue& other) const {
    if (mId != other.mId || mActive != other.mActive || mName != other.mName || mSourceColor != other.mSourceColor ||
        mDestinations.Count() != other.mDestinations.Count())
        return false;
    for (int32_t k = 0; k < mDestinations.Count(); ++k)
        if (mDestinations[k] != other.mDestinations[k])
            return false;
    return true;
}

// ---- cMultiColorReplacerValue -------------------------------------------------------------------------------------

cMultiColorReplacerValue::cMultiColorReplacerValue() = default;

cMultiColorReplacerValue::cMultiColorReplacerValue(const cMultiColorReplacerValue& other)
    : mReplacers(other.mReplacers), mLastId(other.mLastId) {}

cMultiColorReplacerValue& cMultiColorReplacerValue::operator=(const cMultiColorReplacerValue& other) {
    if (this == &other)
        return *this;
    mReplacers = other.mReplacers;
    mLastId = other.mLastId;
    return *this;
}

cMultiColorReplacerValue::~cMultiColorReplacerValue() = default;

bool cMultiColorReplacerValue::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    mLastId = file.GetInt(section, ReplacerKey(prefix, u"_lastid"), 0);
    int32_t budget = kMostStoredReplacerColors;
    const int32_t count = BoundedCount(file.GetInt(section, ReplacerKey(prefix, u"_count"), 0), budget);
    // The replacers themselves use up budget too, so a large number of them leaves less for their
    // destination colours.
    budget -= count;
    for (int32_t i = 0; i < count; ++i) {
        // Must be new in each pass, since LoadWithin appends destinations and keeps fields whose
        // keys are missing.
        cColorReplacerValue replacer;
        replacer.LoadWithin(file, section, ReplacerKey(prefix, u"_ColorReplacer", i), budget);
        // A stored count is outside data: the list doubles as it grows rather than copying itself every 16.
        mReplacers.AppendDoubling(replacer);
    }
    return true;
}

bool cMultiColorReplacerValue::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, ReplacerKey(prefix, u"_lastid"), mLastId);
    file.SetInt(section, ReplacerKey(prefix, u"_count"), mReplacers.Count());
    for (int32_t i = 0; i < mReplacers.Count(); ++i)
        mReplacers[i].Save(file, section, ReplacerKey(prefix, u"_ColorReplacer", i));
    return true;
}

void cMultiColorReplacerValue::AddColorReplacer(const cColorReplacerValue& replacer, const cWString& nameFormat) {
    ++mLastId;
    // Works on a copy, so the caller's replacer keeps its own id and name.
    cColorReplacerValue added(replacer);
    added.SetId(mLastId);
    // The format is text from outside (a localised text): "%d" is replaced literally, never handed to a printf.
    if (!nameFormat.IsEmpty() && nameFormat.Count(u"%d") == 1) {
        // Count has just shown that "%d" occurs, so the position is valid. For "Set %d b" and id
        // 3, the first 4 characters are "Set ", then comes "3", and skipping the 2 characters of
        // "%d" leaves " b".
        const int32_t at = nameFormat.Find(u"%d");
        cWString name(nameFormat.Text(), at);
        name += cWString::Format(u"%d", int(mLastId));
        name += nameFormat.Text() + at + 2;
        added.SetName(name);
    }
    mReplacers.Append(added);
}

// The counter stays as it is, so the id of a removed replacer is not given to the next one added.
void cMultiColorReplacerValue::RemoveColorReplacer(int32_t index) {
    if (index < 0 || index >= mReplacers.Count())
        return;
    mReplacers.RemoveRange(index, 1);
}

// Takes over the given replacer whole, with its id and name; unlike adding, it draws no new id.
void cMultiColorReplacerValue::SetColorReplacer(int32_t index, const cColorReplacerValue& replacer) {
    if (index < 0 || index >= mReplacers.Count())
        return;
    mReplacers[index] = replacer;
}

// Empties the list but keeps the last id: after three additions to a new value and a Clear, the
// next replacer gets id 4.
void cMultiColorReplacerValue::Clear() {
    mReplacers.Clear();
}

// The pointer leads into the list itself, so it should not be kept across a change to the list. An
// index out of range gives null.
const cColorReplacerValue* cMultiColorReplacerValue::At(int32_t index) const {
    return index >= 0 && index < mReplacers.Count() ? &mReplacers[index] : nullptr;
}

// List order decides between replacers with the same source colour: the earliest applicable one
// wins, and one that is not applicable does not block a later one. The match is on the whole
// colour value.
bool cMultiColorReplacerValue::Find(uint32_t color, uint32_t* destination) const {
    for (int32_t i = 0; i < mReplacers.Count(); ++i) {
        const cColorReplacerValue& replacer = mReplacers[i];
        if (!replacer.IsApplicable() || replacer.SourceColor() != color)
            continue;
        // Null is allowed for a caller that just asks whether there is a match. Only the first
        // destination is reported, and without a match the output is left untouched.
        if (destination != nullptr)
            *destination = replacer.DestinationAt(0);
        return true;
    }
    return false;
}

bool cMultiColorReplacerValue::operator==(const cMultiColorReplacerValue& other) const {
    // The last id is part of the value, so equal lists reached through a different number of
    // additions compare unequal.
    if (mLastId != other.mLastId || mReplacers.Count() != other.mReplacers.Count())
        return false;
    for (int32_t i = 0; i < mReplacers.Count(); ++i)
        if (mReplacers[i] != other.mReplacers[i])
            return false;
    return true;
}

} // namespace nFilterStack
