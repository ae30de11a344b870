#include "effects/params/parameter_image_channel.h"

#include "foundation/config_file.h"

namespace nFilterStack {

cParameterImageChannel::cParameterImageChannel(cFilter* filter, const cWString& name, const cImageChannel& defaultValue,
                                               int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cImageChannel>(filter, name, kParameterTypeImageChannel, true, 0, editorStyle, label, cWString(),
                                      defaultValue, cImageChannel(0)) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterImageChannel::~cParameterImageChannel() = default;

bool cParameterImageChannel::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cImageChannel value(mValue);
    cWString key = prefix;
    key += u"_type";
    // A kind outside 0 to 5 is taken as it is and keeps the name the value had.
    value.SetKind(file.GetInt(section, key, 0));
    SetValue(value);
    return cParameter::Load(file, section, prefix);
}

bool cParameterImageChannel::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_type";
    file.SetString(section, key, cWString::Format(u"%d", mValue.Kind()));
    key = prefix;
    key += u"_name";
    file.SetString(section, key, mValue.Name());
    return cParameter::Save(file, section, prefix);
}

void cParameterImageChannel::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterImageChannel::Refresh() {
    // The channel's only way of telling its editor about a new value: its push below does nothing.
    NotifyChanged(0);
}

void cParameterImageChannel::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterImageChannel::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterImageChannel::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

} // namespace nFilterStack
