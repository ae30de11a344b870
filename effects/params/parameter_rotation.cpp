#include "effects/params/parameter_rotation.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterRotationHPB::cParameterRotationHPB(cFilter* filter, const cWString& name, int32_t typeCode,
                                             const cRotationAlign& defaultValue, bool notAnimated, int32_t keyTrackId,
                                             int32_t counterKind, int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cRotationAlign>(filter, name, typeCode, notAnimated, 0, editorStyle, label, cWString(),
                                       defaultValue, cRotationAlign{}) {
    AddKeyTrackId(keyTrackId, counterKind);
}

cParameterRotationHPB::~cParameterRotationHPB() = default;

bool cParameterRotationHPB::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cRotationAlign loaded = mValue;
    const double angle = file.GetDouble(section, ParameterKey(prefix, u"_angle"), mValue.angle);
    if (std::isfinite(angle)) {
        loaded.angle = angle;
    }
    loaded.align = file.GetBool(section, ParameterKey(prefix, u"_align"), mValue.align);
    SetValue(loaded);
    return cParameter::Load(file, section, prefix);
}

bool cParameterRotationHPB::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const cRotationAlign value = Value();
    file.SetDouble(section, ParameterKey(prefix, u"_angle"), value.angle);
    file.SetBool(section, ParameterKey(prefix, u"_align"), value.align);
    return cParameter::Save(file, section, prefix);
}

void cParameterRotationHPB::CreateAngleTrack(const cValueArray<int32_t>& ids, int32_t kindConstant) {
    cValueArray<int32_t> own;
    own.Append(SharedTrackId(kindConstant, ids.Count() > 0 ? ids[0] : 0));
    TakeKeyTrackIds(own);
    cAutoKeyOff autoKeyOff;
    CreateOwnTrack(0, kKeyTypeReal, cKeyArgs::Real(mValue.angle));
}

void cParameterRotationHPB::Refresh() {
    if (NotAnimated()) {
        return;
    }
    cParameter::Refresh();
    cKeyArgs args;
    if (ReadTrack(0, &args)) {
        cRotationAlign value = mValue;
        value.angle = args.d[0];
        Clamp(value, 0);
        mValue = value;
    }
    NotifyChanged(0);
    CallValueHook();
}

void cParameterRotationHPB::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        return;
    }
    cAutoKeyOff autoKeyOff;
    WriteTrack(0, cKeyArgs::Real(mValue.angle));
    AddTrackKey(0);
    SetKeyState(kKeyStateAtKey);
    NotifyChanged(1);
}

void cParameterRotationHPB::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
        return;
    }
    cAutoKeyOff autoKeyOff;
    WriteTrack(0, cKeyArgs::Real(mValue.angle));
}

void cParameterRotationHPB::EvaluateAt(double time, double unwrappedTime) {
    (void)unwrappedTime;
    if (NotAnimated()) {
        return;
    }
    cKeyArgs args;
    if (EvaluateTrackAt(0, time, &args)) {
        cRotationAlign value = mValue;
        value.angle = args.d[0];
        Clamp(value, 0);
        mValue = value;
    }
}

cRotationAlign cParameterRotationHPB::ValueAt(double time) {
    cRotationAlign value = mValue;
    cKeyArgs args;
    if (IsAnimated() && EvaluateTrackAt(0, time, &args)) {
        value.angle = args.d[0];
        Clamp(value, 0);
    }
    return value;
}

void cParameterRotationHPB::SetValue(const cRotationAlign& value, tPassThrough a) {
    cRotationAlign v = value;
    Clamp(v, a);
    mValue = v;
    BeginStackChange();
    NotifyValueChanged(a, 0);
    EndStackChange();
    Refresh();
    CommitKey(a, 0);
    NotifyChanged(0);
    CallValueHook();
}

void cParameterRotationHPB::SetValueNoKey(const cRotationAlign& value, tPassThrough a) {
    BeginStackChange();
    cRotationAlign v = value;
    Clamp(v, a);
    mValue = v;
    NotifyValueChanged(a, 0);
    Refresh();
    CommitKey(a, 0);
    CallValueHook();
    TellFilterListChanged();
    EndStackChange();
}

cParameterRotationH::cParameterRotationH(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue,
                                         bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                         const cWString& label)
    : cParameterRotationHPB(filter, name, kParameterTypeRotationH, defaultValue, notAnimated, keyTrackId,
                            kCounterKindRotationH, editorStyle, label) {}

cParameterRotationH::~cParameterRotationH() = default;

void cParameterRotationH::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateAngleTrack(ids, kSharedTrackRotationH);
}

cParameterRotationP::cParameterRotationP(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue,
                                         bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                         const cWString& label)
    : cParameterRotationHPB(filter, name, kParameterTypeRotationP, defaultValue, notAnimated, keyTrackId,
                            kCounterKindRotationP, editorStyle, label) {}

cParameterRotationP::~cParameterRotationP() = default;

void cParameterRotationP::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateAngleTrack(ids, kSharedTrackRotationP);
}

cParameterRotationB::cParameterRotationB(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue,
                                         bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                         const cWString& label)
    : cParameterRotationHPB(filter, name, kParameterTypeRotationB, defaultValue, notAnimated, keyTrackId,
                            kCounterKindAngle, editorStyle, label) {}

cParameterRotationB::~cParameterRotationB() = default;

void cParameterRotationB::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateAngleTrack(ids, kSharedTrackAngle);
}

} // namespace nFilterStack
