#include "effects/params/parameter_bool.h"

#include "foundation/config_file.h"

namespace nFilterStack {

cParameterBool::cParameterBool(cFilter* filter, const cWString& name, bool defaultValue, bool notAnimated,
                               int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cSimpleParameter<bool>(filter, name, kParameterTypeBool, notAnimated, 0, editorStyle, label, cWString(),
                             defaultValue, true) {
    AddKeyTrackId(keyTrackId, kCounterKindPlain);
}

cParameterBool::~cParameterBool() = default;

bool cParameterBool::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_value";
    SetValue(file.GetBool(section, key, mValue));
    return cParameter::Load(file, section, prefix);
}

bool cParameterBool::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_value";
    file.SetString(section, key, mValue ? u"1" : u"0");
    return cParameter::Save(file, section, prefix);
}

void cParameterBool::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateValueTrack(ids);
}

void cParameterBool::Refresh() {
    RefreshFromTrack();
}

void cParameterBool::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    StoreValueKey();
}

void cParameterBool::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    PushValue();
}

void cParameterBool::EvaluateAt(double time, double unwrappedTime) {
    (void)unwrappedTime;
    EvaluateFromTrack(time);
}

bool cParameterBool::ValueAt(double time) {
    return ValueFromTrack(time);
}

} // namespace nFilterStack
