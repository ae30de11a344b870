/*
 * Implements an on/off parameter whose track, key, snapshot and evaluation overrides have empty
 * bodies, leaving it one value for all times. The active path is notification, which reports a
 * value change to the change callback and then to the value hook. The concrete panel kind adds
 * only its type code and an empty label.
 */
#include "effects/params/parameter_preview.h"

namespace nFilterStack {

cPanelSwitchParameter::cPanelSwitchParameter(cFilter* filter, int32_t typeCode, int32_t editorStyle,
                                             const cWString& label)
    : cSimpleParameter<bool>(filter, cWString(), typeCode, true, 0, editorStyle, label, cWString(), false, true) {
    // With SetKeyTrackIds empty, that call never replaces this 0, which stands for no track.
    AddKeyTrackId(0, kCounterKindPlain);
}

void cPanelSwitchParameter::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cPanelSwitchParameter::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cPanelSwitchParameter::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    NotifyChanged(0);
    CallValueHook();
}

void cPanelSwitchParameter::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

void cPanelSwitchParameter::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cPanelSwitchParameter::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

bool cPanelSwitchParameter::ValueAt(double time) {
    (void)time;
    return Value();
}

cParameterPreviewPanel::cParameterPreviewPanel(cFilter* filter, int32_t editorStyle)
    : cPanelSwitchParameter(filter, kParameterTypePreviewPanel, editorStyle, cWString()) {}

cParameterPreviewPanel::~cParameterPreviewPanel() = default;

} // namespace nFilterStack
