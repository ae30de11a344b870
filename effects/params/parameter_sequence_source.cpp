/*
 * Keeps a sprite source as a fixed value whose loading and saving are left to the value itself,
 * followed by the base class. Key ids, key storing and evaluation are ignored, so a change only
 * reaches the change callback and then the value hook.
 */
#include "effects/params/parameter_sequence_source.h"

#include "foundation/config_file.h"

namespace nFilterStack {

cParameterSequenceSource::cParameterSequenceSource(cFilter* filter, const cWString& name,
                                                   const cSequenceSource& defaultValue, int32_t editorStyle,
                                                   const cWString& label)
    : cSimpleParameter<cSequenceSource>(filter, name, kParameterTypeSequenceSource, true, 0, editorStyle, label,
                                        cWString(), defaultValue, cSequenceSource()) {}

cParameterSequenceSource::~cParameterSequenceSource() = default;

bool cParameterSequenceSource::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Load(file, section, prefix);
    // SetValue takes a reference, and passing mValue would hand it the very member it is about to
    // write. The copy keeps source and target apart, and SetValue still runs although mValue
    // already holds the loaded data.
    const cSequenceSource loaded(mValue);
    SetValue(loaded);
    return cParameter::Load(file, section, prefix);
}

bool cParameterSequenceSource::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Save(file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

void cParameterSequenceSource::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterSequenceSource::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterSequenceSource::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterSequenceSource::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

} // namespace nFilterStack
