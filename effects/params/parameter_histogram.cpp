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
    : cTrackedParameter<cHistogram>(filter, name, kParameterTypeHistogram, notAnimated, 0, editorStyle, label,
                                    cWString(), defaultValue, cHistogram()) {
    for (int32_t i = 0; i < kHistogramTracks; ++i) {
        AddKeyTrackId(0, kCounterKindPlain);
    }
    // A refresh caused by writing the levels into their tracks waits until all eight are written.
    HoldRefreshWhileWriting();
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
    CreateNamedTracks(ids, kHistogramTrackNames, kKeyTypeInteger0);
}

int32_t cParameterHistogram::TrackCount() const {
    return kHistogramTracks;
}

cKeyArgs cParameterHistogram::TrackValue(const cHistogram& value, int32_t index) const {
    return cKeyArgs::Int(TrackLevel(value, index));
}

bool cParameterHistogram::ReadTracks(cHistogram& value, const double* time) const {
    for (int32_t i = 0; i < kHistogramTracks; ++i) {
        cKeyArgs args;
        if (ReadTrackAt(i, time, &args)) {
            SetTrackLevel(value, i, args.integer);
        }
    }
    return true;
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
