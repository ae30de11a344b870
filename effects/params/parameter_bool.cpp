/*
 * An on/off setting built on the value-track base. Loading and saving deal with the current value
 * under the prefix plus "_value", then pass the same prefix to cParameter and return its result.
 */
#include "effects/params/parameter_bool.h"

#include "foundation/config_file.h"

namespace nFilterStack {

cParameterBool::cParameterBool(cFilter* filter, const cWString& name, bool defaultValue, bool notAnimated,
                               int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cValueTrackParameter<bool>(filter, name, kParameterTypeBool, notAnimated, 0, editorStyle, label, cWString(),
                                 defaultValue, true) {
    AddKeyTrackId(keyTrackId, kCounterKindPlain);
}

cParameterBool::~cParameterBool() = default;

bool cParameterBool::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_value";
    // Going through SetValue makes a loaded value take the same route as any other change.
    SetValue(file.GetBool(section, key, mValue));
    return cParameter::Load(file, section, prefix);
}

bool cParameterBool::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_value";
    // This stores the value held at the moment of the call, so an animated setting saves 1 or 0
    // depending on the current time.
    file.SetString(section, key, mValue ? u"1" : u"0");
    return cParameter::Save(file, section, prefix);
}

void cParameterBool::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateValueTrack(ids);
}

} // namespace nFilterStack
