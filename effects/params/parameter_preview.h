#pragma once
#include "effects/params/parameter.h"

namespace nFilterStack {

// The on/off kinds that exist for the effect-stack panel: never animated, no name, no track. Every value change
// tells the editor (the change callback with 0) and the value hook; the value is neither evaluated over time nor
// kept by a snapshot.
class cPanelSwitchParameter : public cSimpleParameter<bool> {
public:
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;
    bool ValueAt(double time) override;

protected:
    cPanelSwitchParameter(cFilter* filter, int32_t typeCode, int32_t editorStyle, const cWString& label);
};

// The place where the particle filters show their preview; on while the preview is shown.
class cParameterPreviewPanel : public cPanelSwitchParameter {
public:
    cParameterPreviewPanel(cFilter* filter, int32_t editorStyle);
    ~cParameterPreviewPanel() override;
};

} // namespace nFilterStack
