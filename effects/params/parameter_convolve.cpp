/*
 * Keeps a filter's convolution kernel and moves it to and from a settings section, one line of
 * text per row. Load builds a fresh matrix and hands it to SetValue, which first fits the neutral
 * step to the new size and then lets the base class store the kernel. Nothing here works with
 * keys: the constructor passes true for the not-animated flag, and the overrides for track ids,
 * key storing and evaluation at a time have empty bodies.
 */
#include "effects/params/parameter_convolve.h"

#include <cmath>

#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"
#include "foundation/wide_string_list.h"

namespace nFilterStack {

cParameterConvolveMatrix::cParameterConvolveMatrix(cFilter* filter, const cWString& name,
                                                   const nValue::cConvolveMatrix& matrix, int32_t editorStyle,
                                                   const cWString& label)
    : cSimpleParameter<nValue::cConvolveMatrix>(filter, name, kParameterTypeConvolveMatrix, true, 0, editorStyle, label,
                                                cWString(), matrix, nValue::cConvolveMatrix(matrix.Size())) {}

cParameterConvolveMatrix::~cParameterConvolveMatrix() = default;

bool cParameterConvolveMatrix::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    int32_t size = file.GetInt(section, ParameterKey(prefix, u"_size"), mValue.Size());
    if (size < 1 || size > nValue::cConvolveMatrix::kMaxSize) {
        // A damaged size: the kernel keeps the size it has.
        size = mValue.Size();
    }
    // Starts from the identity and not from mValue, so coefficients the section lacks do not keep
    // numbers of the kernel held before.
    nValue::cConvolveMatrix matrix(size);
    for (int32_t row = 0; row < size; ++row) {
        const cWString key = ParameterKey(prefix, u"_value_") + cWString::Format(u"%d", row);
        cWStringList pieces;
        file.GetString(section, key, u"").Split(pieces, cWString(u" "));
        // An empty piece still takes a column: "4  6" with two blanks gives 4, 0, 6.
        for (int32_t column = 0; column < size && column < pieces.Count(); ++column) {
            const double value = pieces[column].ToDouble();
            matrix.Set(row, column, std::isfinite(value) ? value : 0.0);
        }
    }
    SetValue(matrix);
    return cParameter::Load(file, section, prefix);
}

bool cParameterConvolveMatrix::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const int32_t size = mValue.Size();
    // The size goes with the rows: a kernel read back into a filter whose default has another size keeps its own.
    file.SetInt(section, ParameterKey(prefix, u"_size"), size);
    for (int32_t row = 0; row < size; ++row) {
        cWString text;
        for (int32_t column = 0; column < size; ++column) {
            // The blank after the last number can at most add a piece past the last column, which
            // Load's column limit drops.
            text += cWString::Format(u"%g ", mValue.At(row, column));
        }
        file.SetString(section, ParameterKey(prefix, u"_value_") + cWString::Format(u"%d", row), text);
    }
    return cParameter::Save(file, section, prefix);
}

void cParameterConvolveMatrix::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterConvolveMatrix::Refresh() {
    RefreshKeyState();
}

void cParameterConvolveMatrix::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterConvolveMatrix::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterConvolveMatrix::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cParameterConvolveMatrix::SetValue(const nValue::cConvolveMatrix& value, tPassThrough a) {
    // A new size brings a new neutral step.
    if (value.Size() != mStepValue.Size()) {
        // Replaced before the base class stores the kernel, so that a listener told of the change
        // finds a step of the same size.
        mStepValue = nValue::cConvolveMatrix(value.Size());
    }
    cSimpleParameter<nValue::cConvolveMatrix>::SetValue(value, a);
}

} // namespace nFilterStack
