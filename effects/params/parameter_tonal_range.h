#pragma once
#include "effects/params/parameter_tracks.h"

namespace nFilterStack {

// A shadows, midtones and highlights range on the scale 0 to 1. Consistent when 0 <= shadows <= midtones minimum <=
// midtones maximum <= highlights <= 1; only values read back from the tracks are brought into that order.
struct cSMHRange {
    double shadows = 0.0;
    double midtonesMin = 0.0;
    double midtonesMax = 0.0;
    double highlights = 0.0;

    bool operator==(const cSMHRange&) const = default;
};

// Brings four track values into order against the range held before, field by field in order, each against the
// previous field's new value and the next field's old value:
//  1. shadows: at least 0, then at most the old midtones minimum;
//  2. midtones minimum: the new shadows when the value is below them (or not a number), else at most the old
//     midtones maximum;
//  3. midtones maximum: likewise between the new midtones minimum and the old highlights;
//  4. highlights: likewise between the new midtones maximum and 1.
cSMHRange OrderedSMHRange(const cSMHRange& old, const double values[4]);

// A tonal range animated on four real tracks ("Shadows", "MidTones Min", "MidTones Max", "HighLights").
class cParameterSMHRange : public cTrackedParameter<cSMHRange> {
public:
    // The four key-track ids start at 0 (the filter numbers them).
    cParameterSMHRange(cFilter* filter, const cWString& name, const cSMHRange& defaultRange, bool notAnimated,
                       int32_t editorStyle, const cWString& label);
    ~cParameterSMHRange() override;

    // "_shadows", "_midtones_min", "_midtones_max", "_highlights" (each 0 when absent or not a finite number) go to
    // SetValue as read, without ordering; then the tracks.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // The four numbers with six significant digits.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

protected:
    // The four fields, in the order of the tracks.
    int32_t TrackCount() const override { return 4; }
    cKeyArgs TrackValue(const cSMHRange& range, int32_t index) const override;
    // The range the four tracks give, ordered against the range held. A track that cannot be read gives the held
    // field.
    bool ReadTracks(cSMHRange& range, const double* time) const override;
};

} // namespace nFilterStack
