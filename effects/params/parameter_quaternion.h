#pragma once
// A quaternion parameter (type code 45): four doubles x, y, z, w, neither normalised nor limited. No filter makes one
// yet; the effect-stack panel has its editor. It has no key track, so it is never animated.
#include <cstdint>

#include "effects/params/parameter.h"
#include "foundation/quaternion_interpolator.h"

namespace nFilterStack {

class cParameterQuaternion : public cSimpleParameter<cQuaternion> {
public:
    cParameterQuaternion(cFilter* filter, const cWString& name, const cQuaternion& defaultValue, int32_t editorStyle,
                         const cWString& label);
    ~cParameterQuaternion() override;

    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // The change callback with 0 and the value hook.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
};

} // namespace nFilterStack
