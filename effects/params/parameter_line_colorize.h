#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "effects/values/line_colorize_enhanced.h"

namespace nFilterStack {

// The colour sets and destinations of the Line Colorize Enhanced filter, edited as a whole. The value never changes
// with time: the parameter creates no track and has no key.
class cParameterLineColorizeEnhanced : public cSimpleParameter<cLineColorizeEnhancedValue> {
public:
    cParameterLineColorizeEnhanced(cFilter* filter, const cWString& name, const cLineColorizeEnhancedValue& value,
                                   int32_t editorStyle, const cWString& label);
    ~cParameterLineColorizeEnhanced() override;

    // The value stored under the prefix followed by "_LineColorizeEnhanced", read into an empty value whose tones
    // per set are those of its first set when that holds 3 to 5 (the count is not stored), then the base.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Stores the value and tells the change callback and the value hook once.
    void SetValue(const cLineColorizeEnhancedValue& value, tPassThrough a = 0) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    int32_t ToggleKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // The key state only: a time change does not touch the value, so its listeners are not told.
    void Refresh() override;
    // The change callback with 0 and the value hook.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;

    // The prefix of the value's keys for a parameter prefix.
    static cWString ValuePrefix(const cWString& prefix);
};

} // namespace nFilterStack
