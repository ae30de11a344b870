/*
 * Holds a response curve as a parameter whose track, key and evaluation overrides do nothing, so
 * one profile applies at all times. Load goes through SetValue and therefore informs listeners as
 * an edit does, before the base reads its own keys.
 */
#include "effects/params/parameter_profile.h"

#include "foundation/config_file.h"

namespace nFilterStack {

cParameterProfile::cParameterProfile(cFilter* filter, const cWString& name, const cProfile& defaultProfile,
                                     bool notAnimated, int32_t unused, int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cProfile>(filter, name, kParameterTypeProfile, notAnimated, unused, editorStyle, label,
                                 cWString(), defaultProfile, cProfile(0)) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterProfile::~cParameterProfile() = default;

bool cParameterProfile::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // Reading into a copy leaves mValue untouched until SetValue applies the result; a section
    // that changes nothing still notifies.
    cProfile loaded = mValue;
    loaded.Load(file, section, prefix);
    SetValue(loaded);
    return cParameter::Load(file, section, prefix);
}

bool cParameterProfile::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const bool saved = mValue.Save(file, section, prefix);
    // The base call stands before the && so that it runs even when saving the profile returned
    // false.
    return cParameter::Save(file, section, prefix) && saved;
}

void cParameterProfile::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

int32_t cParameterProfile::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return KeyState();
}

void cParameterProfile::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterProfile::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
    }
}

void cParameterProfile::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

cProfile cParameterProfile::ValueAt(double time) {
    (void)time;
    return Value();
}

void cParameterProfile::SetValue(const cProfile& value, tPassThrough a) {
    // With the not-animated flag set, applying the value already notifies once, so one set reports
    // twice; with it clear, only the two calls below report.
    ApplyValue(value, a);
    NotifyChanged(0);
    CallValueHook();
}

} // namespace nFilterStack
