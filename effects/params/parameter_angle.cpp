/*
 * Implements an angle parameter stored as a double, which can be driven by one key track of real
 * numbers. Load and Save handle the value under the "_value" key themselves, then pass on to
 * cParameter for the rest.
 */
#include "effects/params/parameter_angle.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterAngle::cParameterAngle(cFilter* filter, const cWString& name, double defaultAngle, bool notAnimated,
                                 int32_t keyTrackNumber, int32_t editorStyle, const cWString& label)
    : cValueTrackParameter<double>(filter, name, kParameterTypeAngle, notAnimated, 0, editorStyle, label, cWString(),
                                   defaultAngle, 1.0) {
    AddKeyTrackId(keyTrackNumber, kCounterKindAngle);
}

cParameterAngle::~cParameterAngle() = default;

// The current value serves as the fallback for a missing key as well as for a non-finite number:
// at 30, a stored infinity leads to SetValue(30). The setter runs in either case, before the base
// class loads its part.
bool cParameterAngle::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // An infinity or a NaN from a damaged file would reach every render of the filter: it counts as absent.
    const double stored = file.GetDouble(section, ParameterKey(prefix, u"_value"), mValue);
    SetValue(std::isfinite(stored) ? stored : mValue);
    return cParameter::Load(file, section, prefix);
}

bool cParameterAngle::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    file.SetDouble(section, ParameterKey(prefix, u"_value"), mValue);
    return cParameter::Save(file, section, prefix);
}

void cParameterAngle::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateSharedTrack(ids, kSharedTrackAngle, kKeyTypeReal);
}

} // namespace nFilterStack
