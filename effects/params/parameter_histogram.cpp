#include "effects/params/parameter_histogram.h"

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

constexpr int32_t kHistogramTracks = 2 * cHistogram::kLevelCount;

// The fixed names of the eight tracks, in track order: every histogram of a filter has tracks of these names, told
// apart by their ids.
const char* const kHistogramTrackNames[kHistogramTracks] = {
    "Source 0", "Source 1", "Source 2", "Source 3", "Destination 0", "Destination 1", "Destination 2", "Destination 3"};

// Track i holds input level i for i < 4, output level i - 4 after.
int32_t TrackLevel(const cHistogram& value, int32_t track) {
    return track < cHistogram::kLevelCount ? value.InputLevel(track)
                                           : value.OutputLevel(track - cHistogram::kLevelCount);
}

void SetTrackLevel(cHistogram& value, int32_t track, int32_t level) {
    if (track < cHistogram::kLevelCount) {
        value.SetInputLevel(track, level);
    } else {
        value.SetOutputLevel(track - cHistogram::kLevelCount, level);
    }
}

} // namespace

cParameterHistogram::cParameterHistogram(cFilter* filter, const cWString& name, const cHistogram& defaultValue,
                                         bool notAnimated, int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cHistogram>(filter, name, kParameterTypeHistogram, notAnimated, 0, editorStyle, label,
                                   cWString(), defaultValue, cHistogram()) {
    for (int32_t i = 0; i < kHistogramTracks; ++i) {
        AddKeyTrackId(0, kCounterKindPlain);
    }
}

cParameterHistogram::~cParameterHistogram() = default;

bool cParameterHistogram::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // A point count outside 2 to 4 would send the filters' curve past the four points of the value.
    int32_t mode = file.GetInt(section, ParameterKey(prefix, u"mode"), 3);
    if (mode < 2 || mode > 4) {
        mode = 3;
    }
    cHistogram value = mValue;
    value.SetMode(mode);
    SetValue(value);
    return cParameter::Load(file, section, prefix);
}

bool cParameterHistogram::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    file.SetString(section, ParameterKey(prefix, u"mode"), cWString::Format(u"%d", mValue.Mode()));
    return cParameter::Save(file, section, prefix);
}

void cParameterHistogram::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    TakeKeyTrackIds(ids);
    cAutoKeyOff autoKeyOff;
    for (int32_t i = 0; i < kHistogramTracks; ++i) {
        cKeyList* keys = Keys();
        if (keys != nullptr && i < ids.Count() && ids[i] != 0) {
            keys->CreateTrack(ids[i], kHistogramTrackNames[i], kKeyTypeInteger0, cKeyArgs::Int(TrackLevel(mValue, i)));
        }
    }
}

void cParameterHistogram::ApplyTracks(cHistogram& value, bool atTime, double time) const {
    for (int32_t i = 0; i < kHistogramTracks; ++i) {
        cKeyArgs args;
        const bool read = atTime ? EvaluateTrackAt(i, time, &args) : ReadTrack(i, &args);
        if (read) {
            SetTrackLevel(value, i, args.integer);
        }
    }
}

void cParameterHistogram::Refresh() {
    if (NotAnimated() || mStoring) {
        return;
    }
    RefreshKeyState();
    cHistogram value = mValue;
    ApplyTracks(value, false, 0.0);
    Clamp(value, 0);
    mValue = value;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterHistogram::EvaluateAt(double time, double unwrappedTime) {
    (void)unwrappedTime;
    if (NotAnimated()) {
        return;
    }
    cHistogram value = mValue;
    ApplyTracks(value, true, time);
    Clamp(value, 0);
    mValue = value;
}

cHistogram cParameterHistogram::ValueAt(double time) {
    cHistogram value = mValue;
    if (IsAnimated()) {
        ApplyTracks(value, true, time);
        Clamp(value, 0);
    }
    return value;
}

void cParameterHistogram::WriteTracks(bool addKeys) {
    // A change report of a track write may refresh the parameter from its tracks: until the last track is written
    // that refresh would read a mix of old and new levels, so it waits; the last write's report reads them all.
    const cHistogram value = mValue;
    mStoring = true;
    for (int32_t i = 0; i < kHistogramTracks; ++i) {
        if (i == kHistogramTracks - 1) {
            mStoring = false;
        }
        WriteTrack(i, cKeyArgs::Int(TrackLevel(value, i)));
        if (addKeys) {
            AddTrackKey(i);
        }
    }
}

void cParameterHistogram::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        return;
    }
    cAutoKeyOff autoKeyOff;
    WriteTracks(true);
    SetKeyState(kKeyStateAtKey);
    NotifyChanged(1);
}

void cParameterHistogram::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
        return;
    }
    cAutoKeyOff autoKeyOff;
    WriteTracks(false);
}

void cParameterHistogram::PublishImage(cRGBABlock* image) {
    mPublishedImage = image;
    NotifyChanged(0);
    mPublishedImage = nullptr;
}

int32_t cParameterHistogram::CountedChannel() {
    const int32_t style = EditorStyle();
    if (style >= kHistogramStyleLuma && style <= kHistogramStyleAlpha) {
        return style - kHistogramStyleLuma;
    }
    if (mChannelSelector == nullptr) {
        return kHistogramChannelNone;
    }
    const int32_t channel = mChannelSelector->Value();
    return channel >= kHistogramChannelLuma && channel <= kHistogramChannelAlpha ? channel : kHistogramChannelNone;
}

} // namespace nFilterStack
