#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "effects/values/multi_color_replacer_value.h"

namespace nFilterStack {

// The replacer list of the Multi Color Replacer filter (type code 48). It does not change with time: whatever keys its
// one track (id 0) holds, evaluating leaves the value alone. The editor hands its edits back with SetValueNoKey, the
// filter's learning and Reset with SetValue.
class cParameterMultiColorReplacer : public cSimpleParameter<cMultiColorReplacerValue> {
public:
    // The key suffix of the value behind the parameter's own prefix.
    static constexpr const char16_t* kKeySuffix = u"_MultiColorReplacer";

    cParameterMultiColorReplacer(cFilter* filter, const cWString& name, const cMultiColorReplacerValue& defaultValue,
                                 int32_t editorStyle, const cWString& label);
    ~cParameterMultiColorReplacer() override;

    // An empty value loaded from prefix + "_MultiColorReplacer" becomes the value (SetValue); then the tracks.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // The value under prefix + "_MultiColorReplacer", then the tracks.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Creates no track.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    // The value stays as it is.
    void EvaluateAt(double time, double unwrappedTime) override;
    // The base refresh, then the change callback.
    void Refresh() override;
    // The default value (the value given at construction).
    cMultiColorReplacerValue StepValue() override { return mDefault; }
    const cMultiColorReplacerValue& DefaultValue() const { return mDefault; }

private:
    cMultiColorReplacerValue mDefault;
};

} // namespace nFilterStack
