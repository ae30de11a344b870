#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "effects/values/convolve_matrix.h"

namespace nFilterStack {

// A square convolution kernel, edited as a whole and never animated. Its size is the filter's, unless a loaded
// section supplies another.
class cParameterConvolveMatrix : public cSimpleParameter<nValue::cConvolveMatrix> {
public:
    cParameterConvolveMatrix(cFilter* filter, const cWString& name, const nValue::cConvolveMatrix& matrix,
                             int32_t editorStyle, const cWString& label);
    ~cParameterConvolveMatrix() override;

    // "_size" (the current size when absent or outside 1 to the largest size), then per row "_value_" and the row
    // number: the coefficients separated by blanks. Missing rows and columns keep the identity's coefficients,
    // pieces that are not finite numbers read as 0, extra pieces are ignored.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // One key per row, each coefficient written "%g " (followed by a blank); the size is not written.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void SetValue(const nValue::cConvolveMatrix& value, tPassThrough a = 0) override;
};

} // namespace nFilterStack
