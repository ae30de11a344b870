/*
 * Keeps a list of colour replacers as one parameter whose value does not follow the time. Load and
 * Save place the list under a key made from the parameter's prefix and kKeySuffix, then hand the
 * plain prefix to cParameter for its own part. Evaluation leaves the list as it is, and a refresh
 * still reaches the change callback.
 */
#include "effects/params/parameter_multi_color_replacer.h"

#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterMultiColorReplacer::cParameterMultiColorReplacer(cFilter* filter, const cWString& name,
                                                           const cMultiColorReplacerValue& defaultValue,
                                                           int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cMultiColorReplacerValue>(filter, name, kParameterTypeMultiColorReplacer, false, 0, editorStyle,
                                                 label, cWString(), defaultValue, defaultValue),
      mDefault(defaultValue) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterMultiColorReplacer::~cParameterMultiColorReplacer() = default;

bool cParameterMultiColorReplacer::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cMultiColorReplacerValue loaded;
    loaded.Load(file, section, ParameterKey(prefix, kKeySuffix));
    SetValue(loaded);
    return cParameter::Load(file, section, prefix);
}

bool cParameterMultiColorReplacer::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const bool saved = mValue.Save(file, section, ParameterKey(prefix, kKeySuffix));
    // The base call stands before the && so that it runs even when the list could not be saved;
    // with the operands swapped, a failed list would also skip the tracks.
    return cParameter::Save(file, section, prefix) && saved;
}

void cParameterMultiColorReplacer::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    TakeKeyTrackIds(ids);
}

void cParameterMultiColorReplacer::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterMultiColorReplacer::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cParameterMultiColorReplacer::Refresh() {
    // The base goes first, so the callback finds its work done.
    cParameter::Refresh();
    NotifyChanged(0);
}

} // namespace nFilterStack
