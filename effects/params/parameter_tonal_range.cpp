/*
 * Keeps a four-number tonal range in four parallel key tracks and in four configuration numbers.
 * Writing splits the range by index through ToneField, one field to a track. Reading gathers the
 * four track values and passes them through OrderedSMHRange, because separately edited or blended
 * tracks may cross each other. Values that come from the configuration go to SetValue without that
 * ordering.
 */
#include "effects/params/parameter_tonal_range.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// These names, the keys below and the cases of ToneField share one index order; moving an entry in
// one of them alone would swap fields between tracks or in saved files.
const char* const kToneTrackNames[4] = {"Shadows", "MidTones Min", "MidTones Max", "HighLights"};
const char16_t* const kToneKeys[4] = {u"_shadows", u"_midtones_min", u"_midtones_max", u"_highlights"};

double ToneField(const cSMHRange& range, int32_t index) {
    switch (index) {
    case 0:
        return range.shadows;
    case 1:
        return range.midtonesMin;
    case 2:
        return range.midtonesMax;
    default:
        return range.highlights;
    }
}

// The value when it is not below the lower limit (else the lower limit), then at most the upper limit.
double ToneBetween(double value, double lower, double upper) {
    // The negated comparison also catches a NaN, for which value >= lower is false, so it yields
    // the lower limit.
    if (!(value >= lower)) {
        return lower;
    }
    return value > upper ? upper : value;
}

// A stored number, or 0 when absent or not finite: an infinity or a NaN from a damaged file would reach the filter's
// weighting of every pixel.
double LoadedTone(const cConfigFile& file, const cWString& section, const cWString& key) {
    const double value = file.GetDouble(section, key, 0.0);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

cSMHRange OrderedSMHRange(const cSMHRange& old, const double values[4]) {
    cSMHRange range;
    // With old 0.1 0.5 0.7 0.9 and values 0.6 0.4 0.95 1.2, shadows stop at the old 0.5, the
    // midtones minimum rises to 0.5, the midtones maximum stops at 0.9 and highlights at 1. While
    // the old range is in order, each lower limit is at most its upper limit.
    range.shadows = ToneBetween(values[0], 0.0, old.midtonesMin);
    range.midtonesMin = ToneBetween(values[1], range.shadows, old.midtonesMax);
    range.midtonesMax = ToneBetween(values[2], range.midtonesMin, old.highlights);
    range.highlights = ToneBetween(values[3], range.midtonesMax, 1.0);
    return range;
}

cParameterSMHRange::cParameterSMHRange(cFilter* filter, const cWString& name, const cSMHRange& defaultRange,
                                       bool notAnimated, int32_t editorStyle, const cWString& label)
    : cTrackedParameter<cSMHRange>(filter, name, kParameterTypeSMHRange, notAnimated, 0, editorStyle, label, cWString(),
                                   defaultRange, cSMHRange{0.0, 0.5, 0.5, 1.0}) {
    for (int32_t i = 0; i < 4; ++i) {
        AddKeyTrackId(0, kCounterKindPlain);
    }
    // A refresh caused by writing the fields into their tracks waits until all four are written.
    HoldRefreshWhileWriting();
}

cParameterSMHRange::~cParameterSMHRange() = default;

bool cParameterSMHRange::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cSMHRange range;
    range.shadows = LoadedTone(file, section, ParameterKey(prefix, kToneKeys[0]));
    range.midtonesMin = LoadedTone(file, section, ParameterKey(prefix, kToneKeys[1]));
    range.midtonesMax = LoadedTone(file, section, ParameterKey(prefix, kToneKeys[2]));
    range.highlights = LoadedTone(file, section, ParameterKey(prefix, kToneKeys[3]));
    // The range is set in one call, so no half-loaded range is ever held.
    SetValue(range);
    return cParameter::Load(file, section, prefix);
}

bool cParameterSMHRange::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    for (int32_t i = 0; i < 4; ++i) {
        // Further digits are rounded away: 0.1234567 is stored as 0.123457.
        file.SetString(section, ParameterKey(prefix, kToneKeys[i]), cWString::Format(u"%g", ToneField(mValue, i)));
    }
    return cParameter::Save(file, section, prefix);
}

void cParameterSMHRange::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateNamedTracks(ids, kToneTrackNames, kKeyTypeReal);
}

cKeyArgs cParameterSMHRange::TrackValue(const cSMHRange& range, int32_t index) const {
    return cKeyArgs::Real(ToneField(range, index));
}

bool cParameterSMHRange::ReadTracks(cSMHRange& range, const double* time) const {
    double values[4];
    for (int32_t i = 0; i < 4; ++i) {
        cKeyArgs args;
        // On entry the range carries the held fields, which serve as the fallback here and as the
        // old limits below, so it is overwritten only after all four values are collected.
        values[i] = ReadTrackAt(i, time, &args) ? args.d[0] : ToneField(range, i);
    }
    range = OrderedSMHRange(range, values);
    return true;
}

} // namespace nFilterStack
