/*
 * Holds one quaternion value that stays the same at all times. Key ids and evaluation times are
 * ignored, and a change goes first to the change callback, then to the value hook.
 */
#include "effects/params/parameter_quaternion.h"

#include "foundation/wide_string.h"

namespace nFilterStack {

// The fixed true marks it as not animated; the zero quaternion is the editor's step.
cParameterQuaternion::cParameterQuaternion(cFilter* filter, const cWString& name, const cQuaternion& defaultValue,
                                           int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cQuaternion>(filter, name, kParameterTypeQuaternion, true, 0, editorStyle, label, cWString(),
                                    defaultValue, cQuaternion{0.0, 0.0, 0.0, 0.0}) {}

cParameterQuaternion::~cParameterQuaternion() = default;

void cParameterQuaternion::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterQuaternion::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterQuaternion::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

} // namespace nFilterStack
