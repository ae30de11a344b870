/*
 * Implements a filter's real-valued settings: a free number, a number kept within a range, and a
 * bounded value paired with a variation and a profile. Loading first drops numbers that are not
 * finite, then goes through SetValue so that the range applies to stored numbers too, and leaves
 * the rest to cParameter::Load. The pair spreads over two key tracks, and their order, the value
 * first and the variation second, has to be the same in SetKeyTrackIds, TrackValue and ReadTracks.
 */
#include "effects/params/parameter_double.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// Reals are written with six significant digits.
void SetReal(cConfigFile& file, const cWString& section, const cWString& key, double value) {
    // A number with more digits comes back rounded: 0.123456789 is stored as 0.123457.
    file.SetString(section, key, cWString::Format(u"%g", value));
}

// A stored real, or the fallback when the key is absent or its number is not finite: an infinity or a NaN from a
// damaged file would otherwise reach every render of the filter.
double GetFiniteReal(const cConfigFile& file, const cWString& section, const cWString& key, double fallback) {
    const double value = file.GetDouble(section, key, fallback);
    // Only infinities and NaN give way to the fallback. Text that is no number at all, such as
    // "abc", reads as 0, which is finite and therefore kept.
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// ---- cParameterDouble ---------------------------------------------------------------------------------------------

cParameterDouble::cParameterDouble(cFilter* filter, const cWString& name, double defaultValue, bool notAnimated,
                                   int32_t keyTrackId, int32_t editorStyle, const cWString& label,
                                   const cWString& unitText, double stepValue)
    : cValueTrackParameter<double>(filter, name, kParameterTypeDouble, notAnimated, 0, editorStyle, label, unitText,
                                   defaultValue, stepValue) {
    AddKeyTrackId(keyTrackId, kCounterKindPlain);
}

cParameterDouble::~cParameterDouble() = default;

bool cParameterDouble::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // SetValue applies the limits of the derived class: "250" loaded into a range of 0 to 100 is
    // held as 100.
    SetValue(GetFiniteReal(file, section, ParameterKey(prefix, u"_value"), mValue));
    // An absent factor goes back to 1.0 and does not keep the current one, unlike the value above.
    mScaleFactor = GetFiniteReal(file, section, ParameterKey(prefix, u"_scalefactor"), 1.0);
    // SetValue may have reported its change while the old factor was still in place. This second
    // notice lets an editor that shows value times factor pick up the new one.
    NotifyChanged(0);
    return cParameter::Load(file, section, prefix);
}

bool cParameterDouble::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    SetReal(file, section, ParameterKey(prefix, u"_value"), mValue);
    SetReal(file, section, ParameterKey(prefix, u"_scalefactor"), mScaleFactor);
    return cParameter::Save(file, section, prefix);
}

void cParameterDouble::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateValueTrack(ids);
}

// ---- cParameterBoundedDouble --------------------------------------------------------------------------------------

cParameterBoundedDouble::cParameterBoundedDouble(cFilter* filter, const cWString& name, double defaultValue,
                                                 double minimum, double maximum, bool notAnimated, int32_t keyTrackId,
                                                 int32_t editorStyle, const cWString& label, const cWString& unitText,
                                                 double stepValue)
    : cParameterDouble(filter, name, defaultValue, notAnimated, keyTrackId, editorStyle, label, unitText, stepValue),
      mMinimum(minimum), mMaximum(maximum) {}

cParameterBoundedDouble::~cParameterBoundedDouble() = default;

bool cParameterBoundedDouble::IsValid(double value) {
    // A NaN fails both comparisons and so is not valid, in agreement with Clamp, which returns
    // false for it.
    return mMinimum <= value && value <= mMaximum;
}

bool cParameterBoundedDouble::Clamp(double& value, tPassThrough a) {
    (void)a;
    // The NaN test has to be explicit: a NaN is neither below the minimum nor above the maximum
    // and would otherwise be passed as accepted. Infinities need no test of their own, since the
    // comparisons send them to the nearer bound. The result is false whenever the value had to be
    // changed.
    if (value < mMinimum || std::isnan(value)) {
        value = mMinimum;
        return false;
    }
    if (value > mMaximum) {
        value = mMaximum;
        return false;
    }
    return true;
}

double cParameterBoundedDouble::Minimum() {
    return mMinimum;
}

double cParameterBoundedDouble::Maximum() {
    return mMaximum;
}

void cParameterBoundedDouble::SetRange(double minimum, double maximum) {
    // A bound that is not a number would let every value through (or none): such a range is refused as well.
    if (std::isnan(minimum) || std::isnan(maximum) || minimum > maximum) {
        return;
    }
    mMinimum = minimum;
    mMaximum = maximum;
    // The bounds must be stored before this call, because the value is limited against them: 20
    // under a new range of 30 to 40 becomes 30. Listeners hear of an accepted range through it as
    // well.
    SetValue(mValue);
}

// ---- cParameterBoundedDoubleVariation -----------------------------------------------------------------------------

cParameterBoundedDoubleVariation::cParameterBoundedDoubleVariation(cFilter* filter, const cWString& name,
                                                                   const cDoubleVariation& initial, double minimum,
                                                                   double maximum, bool notAnimated, int32_t unused,
                                                                   int32_t editorStyle, const cWString& label,
                                                                   const cWString& unitText)
    : cParameterBoundedDoubleVariation(filter, name, initial, cProfile(0), minimum, maximum, notAnimated, unused,
                                       editorStyle, label, unitText) {}

cParameterBoundedDoubleVariation::cParameterBoundedDoubleVariation(cFilter* filter, const cWString& name,
                                                                   const cDoubleVariation& initial,
                                                                   const cProfile& profile, double minimum,
                                                                   double maximum, bool notAnimated, int32_t unused,
                                                                   int32_t editorStyle, const cWString& label,
                                                                   const cWString& unitText)
    : cTrackedParameter<cDoubleVariation>(filter, name, kParameterTypeDoubleVariation, notAnimated, unused, editorStyle,
                                          label, unitText, initial, cDoubleVariation()),
      mMinimum(minimum), mMaximum(maximum), mProfile(profile) {
    // The filter numbers both tracks.
    AddKeyTrackId(0, kCounterKindPlain);
    // Two entries, to match the TrackCount of 2. The ids stay 0 until SetKeyTrackIds brings the
    // real ones.
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterBoundedDoubleVariation::~cParameterBoundedDoubleVariation() = default;

bool cParameterBoundedDoubleVariation::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cDoubleVariation loaded;
    loaded.value = GetFiniteReal(file, section, ParameterKey(prefix, u"_value"), 0.0);
    loaded.variation = GetFiniteReal(file, section, ParameterKey(prefix, u"_variation"), 0.0);
    // Both parts go in with one call, and the range then limits the value alone. With a minimum of
    // 1, an empty section gives the value 1 and the variation 0.
    SetValue(loaded);
    mProfile.Load(file, section, ParameterKey(prefix, u"_profile"));
    return cParameter::Load(file, section, prefix);
}

bool cParameterBoundedDoubleVariation::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    SetReal(file, section, ParameterKey(prefix, u"_value"), mValue.value);
    SetReal(file, section, ParameterKey(prefix, u"_variation"), mValue.variation);
    mProfile.Save(file, section, ParameterKey(prefix, u"_profile"));
    return cParameter::Save(file, section, prefix);
}

void cParameterBoundedDoubleVariation::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    TakeKeyTrackIds(ids);
    // Declared ahead of both CreateOwnTrack calls and alive until the method returns, so it covers
    // the creation of both tracks.
    cAutoKeyOff autoKeyOff;
    CreateOwnTrack(0, kKeyTypeReal, cKeyArgs::Real(mValue.value));
    CreateOwnTrack(1, kKeyTypeReal, cKeyArgs::Real(mValue.variation), " Variation");
}

cKeyArgs cParameterBoundedDoubleVariation::TrackValue(const cDoubleVariation& value, int32_t index) const {
    // Index 0 is the value and any other index the variation; with a TrackCount of 2 that means 1.
    return cKeyArgs::Real(index == 0 ? value.value : value.variation);
}

// A part whose track cannot be read keeps what the caller put into value, so the caller must pass
// in a filled pair. One readable track is enough for true.
bool cParameterBoundedDoubleVariation::ReadTracks(cDoubleVariation& value, const double* time) const {
    cKeyArgs args;
    bool read = false;
    if (ReadTrackAt(0, time, &args)) {
        value.value = args.d[0];
        read = true;
    }
    if (ReadTrackAt(1, time, &args)) {
        value.variation = args.d[0];
        read = true;
    }
    return read;
}

// The variation has no say here: with a range of 0 to 5, the pair 2 and 1e9 is valid.
bool cParameterBoundedDoubleVariation::IsValid(cDoubleVariation value) {
    return mMinimum <= value.value && value.value <= mMaximum;
}

bool cParameterBoundedDoubleVariation::Clamp(cDoubleVariation& value, tPassThrough a) {
    (void)a;
    // Same order of tests as in the bounded real, and the variation is left untouched: in a range
    // of 0 to 5, the pair 9 and 7 becomes 5 and 7 with the result false.
    if (value.value < mMinimum || std::isnan(value.value)) {
        value.value = mMinimum;
        return false;
    }
    if (value.value > mMaximum) {
        value.value = mMaximum;
        return false;
    }
    return true;
}

} // namespace nFilterStack
