/*
 * Stores one angle with its align flag and connects the angle, but not the flag, to a single real
 * key track. The shared base does the loading, saving, setting and track conversion; the three
 * kinds differ in type code, counter kind and shared track. SetValue and SetValueNoKey both update
 * the value and the track, and the second also informs the filter inside a stack change.
 */
#include "effects/params/parameter_rotation.h"

#include <cmath>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterRotationHPB::cParameterRotationHPB(cFilter* filter, const cWString& name, int32_t typeCode,
                                             const cRotationAlign& defaultValue, bool notAnimated, int32_t keyTrackId,
                                             int32_t counterKind, int32_t editorStyle, const cWString& label)
    : cTrackedParameter<cRotationAlign>(filter, name, typeCode, notAnimated, 0, editorStyle, label, cWString(),
                                        defaultValue, cRotationAlign{}) {
    // Gives only the number and counter kind. The track waits for SetKeyTrackIds, because a
    // virtual call made in this constructor would not reach the derived class.
    AddKeyTrackId(keyTrackId, counterKind);
}

cParameterRotationHPB::~cParameterRotationHPB() = default;

bool cParameterRotationHPB::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cRotationAlign loaded = mValue;
    const double angle = file.GetDouble(section, ParameterKey(prefix, u"_angle"), mValue.angle);
    // Text such as "nan" or "inf" would otherwise reach the track as an angle; the copy taken from
    // mValue keeps the old one instead.
    if (std::isfinite(angle)) {
        loaded.angle = angle;
    }
    loaded.align = file.GetBool(section, ParameterKey(prefix, u"_align"), mValue.align);
    // Comes before the base class loads the track, since with keys already present SetValue would
    // store one at the current time.
    SetValue(loaded);
    return cParameter::Load(file, section, prefix);
}

bool cParameterRotationHPB::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const cRotationAlign value = Value();
    file.SetDouble(section, ParameterKey(prefix, u"_angle"), value.angle);
    file.SetBool(section, ParameterKey(prefix, u"_align"), value.align);
    return cParameter::Save(file, section, prefix);
}

cKeyArgs cParameterRotationHPB::TrackValue(const cRotationAlign& value, int32_t index) const {
    (void)index;
    return cKeyArgs::Real(value.angle);
}

// Overwrites the angle only, so the align flag already in value survives; when the track cannot be
// read, value is left untouched.
bool cParameterRotationHPB::ReadTracks(cRotationAlign& value, const double* time) const {
    cKeyArgs args;
    if (!ReadTrackAt(0, time, &args)) {
        return false;
    }
    value.angle = args.d[0];
    return true;
}

void cParameterRotationHPB::SetValue(const cRotationAlign& value, tPassThrough a) {
    ApplyValue(value, a);
    NotifyChanged(0);
    CallValueHook();
}

void cParameterRotationHPB::SetValueNoKey(const cRotationAlign& value, tPassThrough a) {
    BeginStackChange();
    cRotationAlign v = value;
    Clamp(v, a);
    // Must be stored before NotifyValueChanged, which receives no value and has to find the new
    // one here. Refresh reads the track back, so running it before the new angle is pushed would
    // restore the old angle.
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
    CreateSharedTrack(ids, kSharedTrackRotationH, kKeyTypeReal);
}

cParameterRotationP::cParameterRotationP(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue,
                                         bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                         const cWString& label)
    : cParameterRotationHPB(filter, name, kParameterTypeRotationP, defaultValue, notAnimated, keyTrackId,
                            kCounterKindRotationP, editorStyle, label) {}

cParameterRotationP::~cParameterRotationP() = default;

void cParameterRotationP::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateSharedTrack(ids, kSharedTrackRotationP, kKeyTypeReal);
}

// The bank shares its counter with the angle parameters: with one angle already numbered 1, an
// automatic bank gets 2, so its id is -65543 - 512 = -66055.
cParameterRotationB::cParameterRotationB(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue,
                                         bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                                         const cWString& label)
    : cParameterRotationHPB(filter, name, kParameterTypeRotationB, defaultValue, notAnimated, keyTrackId,
                            kCounterKindAngle, editorStyle, label) {}

cParameterRotationB::~cParameterRotationB() = default;

void cParameterRotationB::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateSharedTrack(ids, kSharedTrackAngle, kKeyTypeReal);
}

} // namespace nFilterStack
