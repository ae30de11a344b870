#pragma once
#include <cstdint>

#include "effects/params/parameter_tracks.h"

namespace nFilterStack {

// An angle in degrees, neither wrapped nor limited (370 stays 370). Animated in one real track whose id is the shared
// angle id of the number the filter gives it, so that angle keys paste between filters: the n-th angle of a filter
// (counting its angles and bank rotations from 1 with automatic numbering) has the same id in every filter.
class cParameterAngle : public cValueTrackParameter<double> {
public:
    cParameterAngle(cFilter* filter, const cWString& name, double defaultAngle, bool notAnimated,
                    int32_t keyTrackNumber, int32_t editorStyle, const cWString& label);
    ~cParameterAngle() override;

    // "_value" (the current angle when absent, or when its number is not finite) through SetValue; then the track.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_value" with six significant digits.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Turns the first number n into the shared angle id and creates the track there with the current angle.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
};

} // namespace nFilterStack
