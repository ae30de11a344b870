#include "effects/params/parameter_integer.h"

#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// The integer and the time code save and load alike: "_value" as decimal text, then the key tracks.
bool LoadInteger(cSimpleParameter<int>& parameter, cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_value";
    parameter.SetValue(file.GetInt(section, key, 0));
    return parameter.cParameter::Load(file, section, prefix);
}

bool SaveInteger(cSimpleParameter<int>& parameter, cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_value";
    file.SetString(section, key, cWString::Format(u"%d", parameter.Value()));
    return parameter.cParameter::Save(file, section, prefix);
}

} // namespace

cParameterInteger::cParameterInteger(cFilter* filter, const cWString& name, int32_t defaultValue, bool notAnimated,
                                     int32_t keyTrackId, int32_t editorStyle, const cWString& label,
                                     const cWString& unitText)
    : cValueTrackParameter<int>(filter, name, kParameterTypeInteger, notAnimated, 0, editorStyle, label, unitText,
                                defaultValue, 1) {
    AddKeyTrackId(keyTrackId, kCounterKindPlain);
}

cParameterInteger::~cParameterInteger() = default;

bool cParameterInteger::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    return LoadInteger(*this, file, section, prefix);
}

bool cParameterInteger::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    return SaveInteger(*this, file, section, prefix);
}

void cParameterInteger::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateValueTrack(ids);
}

cParameterBoundedInteger::cParameterBoundedInteger(cFilter* filter, const cWString& name, int32_t defaultValue,
                                                   int32_t minimum, int32_t maximum, bool notAnimated,
                                                   int32_t keyTrackId, int32_t editorStyle, const cWString& label,
                                                   const cWString& unitText)
    : cParameterInteger(filter, name, defaultValue, notAnimated, keyTrackId, editorStyle, label, unitText),
      mMinimum(minimum), mMaximum(maximum) {}

cParameterBoundedInteger::~cParameterBoundedInteger() = default;

bool cParameterBoundedInteger::IsValid(int value) {
    return mMinimum <= value && value <= mMaximum;
}

bool cParameterBoundedInteger::Clamp(int& value, tPassThrough a) {
    (void)a;
    if (value < mMinimum) {
        value = mMinimum;
        if (mMaximum < value) {
            value = mMaximum;
        }
        return false;
    }
    if (value > mMaximum) {
        value = mMaximum;
        return false;
    }
    return true;
}

int32_t cParameterBoundedInteger::Minimum() {
    return mMinimum;
}

int32_t cParameterBoundedInteger::Maximum() {
    return mMaximum;
}

void cParameterBoundedInteger::SetRange(int32_t minimum, int32_t maximum) {
    if (maximum < minimum) {
        return;
    }
    mMinimum = minimum;
    mMaximum = maximum;
    SetValue(mValue);
}

cParameterTimeCode::cParameterTimeCode(cFilter* filter, const cWString& name, int32_t defaultValue, bool notAnimated,
                                       int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cValueTrackParameter<int>(filter, name, kParameterTypeTimeCode, notAnimated, 0, editorStyle, label, cWString(),
                                defaultValue, 1) {
    AddKeyTrackId(keyTrackId, kCounterKindPlain);
}

cParameterTimeCode::~cParameterTimeCode() = default;

bool cParameterTimeCode::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    return LoadInteger(*this, file, section, prefix);
}

bool cParameterTimeCode::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    return SaveInteger(*this, file, section, prefix);
}

void cParameterTimeCode::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateValueTrack(ids);
}

} // namespace nFilterStack
