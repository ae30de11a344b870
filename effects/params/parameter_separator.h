#pragma once
#include "effects/params/parameter.h"

namespace nFilterStack {

// A dividing line between a filter's parameters in the effect-stack panel. No value, no name, no label, no track;
// it saves and loads only what every parameter does.
class cParameterSeparator : public cParameter {
public:
    cParameterSeparator(cFilter* filter, int32_t editorStyle);
    ~cParameterSeparator() override;

    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;
};

} // namespace nFilterStack
