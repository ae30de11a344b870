/*
 * Holds a text value that takes part in loading, saving and change announcements but not in keys.
 * The key and evaluation overrides discard their arguments, so the text is the same at each time.
 */
#include "effects/params/parameter_text.h"

#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterWString::cParameterWString(cFilter* filter, const cWString& name, const cWString& defaultText,
                                     bool notAnimated, int32_t unused, int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cWString>(filter, name, kParameterTypeWString, notAnimated, unused, editorStyle, label,
                                 cWString(), defaultText, cWString()) {
    // Records track id 0. SetKeyTrackIds ignores what it is given, so that call does not replace
    // it.
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterWString::~cParameterWString() = default;

bool cParameterWString::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The current text is the fallback, so an absent key keeps it.
    SetValue(file.GetString(section, ParameterKey(prefix, u"_value"), mValue));
    return cParameter::Load(file, section, prefix);
}

bool cParameterWString::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const bool saved = file.SetString(section, ParameterKey(prefix, u"_value"), mValue);
    // The base is called first, so it still saves when writing the text failed.
    return cParameter::Save(file, section, prefix) && saved;
}

void cParameterWString::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

int32_t cParameterWString::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return KeyState();
}

void cParameterWString::Refresh() {
    cParameter::Refresh();
    NotifyChanged(0);
}

void cParameterWString::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterWString::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    // Only the not animated case is announced here; Refresh makes its own announcement.
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
    }
}

void cParameterWString::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

cWString cParameterWString::ValueAt(double time) {
    (void)time;
    return Value();
}

} // namespace nFilterStack
