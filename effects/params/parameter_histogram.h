#pragma once
#include <cstdint>

#include "effects/params/parameter_tracks.h"
#include "effects/values/histogram_levels.h"

class cRGBABlock;

namespace nFilterStack {

// The channels a histogram editor counts.
constexpr int32_t kHistogramChannelNone = -1;
constexpr int32_t kHistogramChannelLuma = 0;
constexpr int32_t kHistogramChannelRed = 1;
constexpr int32_t kHistogramChannelGreen = 2;
constexpr int32_t kHistogramChannelBlue = 3;
constexpr int32_t kHistogramChannelAlpha = 4;

// Editor styles of the histogram kind: the channel editors count their own channel (luma to alpha, in the order of
// the channel numbers above); any other style shows the default editor.
constexpr int32_t kHistogramStyleLuma = 25;
constexpr int32_t kHistogramStyleAlpha = 29;

// A levels setting: the point count (not animated) and up to four input and four output levels, each animated on an
// integer track of its own ("Source 0" to "Source 3", "Destination 0" to "Destination 3"). Levels read back from the
// tracks pass the value's level setters against the value held, so they stay in order over the points in use; the
// value given to SetValue is taken as it is.
class cParameterHistogram : public cTrackedParameter<cHistogram> {
public:
    // The eight key-track ids start at 0 (the filter numbers them).
    cParameterHistogram(cFilter* filter, const cWString& name, const cHistogram& defaultValue, bool notAnimated,
                        int32_t editorStyle, const cWString& label);
    ~cParameterHistogram() override;

    // "mode" (3 when absent, unreadable or not 2, 3 or 4): that mode's preset levels go to SetValue; the stored tracks
    // then bring the levels back.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "mode" in decimal; the levels live only in the tracks.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

    // The filter hands the image it is about to render to the editor: the image is published for the duration of
    // the change callback (called with 0). Without a change callback nothing happens.
    void PublishImage(cRGBABlock* image);
    // The published image: not null only inside the change callback of PublishImage.
    cRGBABlock* PublishedImage() const { return mPublishedImage; }

    // Whether the editor shows the histogram (on at construction).
    bool ShowFlag() const { return mShow != 0; }
    void SetShowFlag(bool show) { mShow = show ? 1 : 0; }
    // The parameter whose value (a channel number) tells the default editor which channel to count; may be null.
    void SetChannelSelector(cSimpleParameter<int>* selector) { mChannelSelector = selector; }
    cSimpleParameter<int>* ChannelSelector() const { return mChannelSelector; }
    // The channel the editor counts: its own for the channel styles, else the selector's (kHistogramChannelNone
    // without a selector or for a number outside the channels).
    int32_t CountedChannel();

protected:
    // Input levels 0 to 3, then output levels 0 to 3.
    int32_t TrackCount() const override;
    cKeyArgs TrackValue(const cHistogram& value, int32_t index) const override;
    // The eight tracks' values through the level setters, in the order of the tracks. A track that cannot be read
    // leaves its level as it is.
    bool ReadTracks(cHistogram& value, const double* time) const override;

private:
    uint8_t mShow = 1;
    cSimpleParameter<int>* mChannelSelector = nullptr;
    cRGBABlock* mPublishedImage = nullptr;
};

} // namespace nFilterStack
