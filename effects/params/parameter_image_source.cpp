#include "effects/params/parameter_image_source.h"

#include "effects/keys/key_list.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterImageSource::cParameterImageSource(cFilter* filter, const cWString& name, const cImageSource& defaultValue,
                                             bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                             const cWString& label)
    : cSimpleParameter<cImageSource>(filter, name, kParameterTypeImageSource, notAnimated, 0, editorStyle, label,
                                     cWString(), defaultValue, cImageSource()) {
    AddKeyTrackId(keyTrackId, kCounterKindPlain);
}

cParameterImageSource::~cParameterImageSource() = default;

bool cParameterImageSource::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cImageSource value(mValue);
    value.Load(file, section, prefix);
    SetValue(value);
    return cParameter::Load(file, section, prefix);
}

bool cParameterImageSource::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Save(file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

void cParameterImageSource::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    TakeKeyTrackIds(ids);
    cAutoKeyOff autoKeyOff;
    CreateOwnTrack(0, kKeyTypeInteger0, cKeyArgs::Int(0));
}

void cParameterImageSource::Refresh() {
    if (NotAnimated()) {
        return;
    }
    RefreshKeyState();
    NotifyChanged(0);
    CallValueHook();
}

void cParameterImageSource::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterImageSource::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
    }
}

void cParameterImageSource::EvaluateAt(double time, double unwrappedTime) {
    (void)unwrappedTime;
    mValue.SetTime(time);
    if (IsAnimated()) {
        // Keeps the track's evaluation in step with the other parameters'; its value (always 0) is not used.
        cKeyArgs ignored;
        EvaluateTrackAt(0, time, &ignored);
    }
}

cImageSource cParameterImageSource::ValueAt(double time) {
    cImageSource value(mValue);
    value.SetTime(time);
    return value;
}

} // namespace nFilterStack
