#pragma once
#include "effects/params/parameter_tracks.h"

namespace nFilterStack {

class cParameterDouble;

// A whole number, one integer track interpolated between keys (the blend truncated toward zero).
class cParameterInteger : public cValueTrackParameter<int> {
public:
    cParameterInteger(cFilter* filter, const cWString& name, int32_t defaultValue, bool notAnimated, int32_t keyTrackId,
                      int32_t editorStyle, const cWString& label, const cWString& unitText);
    ~cParameterInteger() override;

    // "_value" as decimal text (0 when absent) through SetValue, then the key tracks.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
};

// A whole number kept within [minimum, maximum]. The default is stored as given, even outside the range, until the
// first set or refresh.
class cParameterBoundedInteger : public cParameterInteger {
public:
    cParameterBoundedInteger(cFilter* filter, const cWString& name, int32_t defaultValue, int32_t minimum,
                             int32_t maximum, bool notAnimated, int32_t keyTrackId, int32_t editorStyle,
                             const cWString& label, const cWString& unitText);
    ~cParameterBoundedInteger() override;

    bool IsValid(int value) override;
    bool Clamp(int& value, tPassThrough a = 0) override;
    virtual int32_t Minimum();
    virtual int32_t Maximum();
    // Ignored when maximum < minimum; otherwise the value is set again within the range.
    virtual void SetRange(int32_t minimum, int32_t maximum);

private:
    int32_t mMinimum;
    int32_t mMaximum;
};

// A frame number; its editor shows it as a time code or a plain number. Stored and animated as an integer.
class cParameterTimeCode : public cValueTrackParameter<int> {
public:
    cParameterTimeCode(cFilter* filter, const cWString& name, int32_t defaultValue, bool notAnimated,
                       int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterTimeCode() override;

    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

    // The real parameter whose value is the frame rate (frames per second) with which the editor shows and reads the
    // frame; set by the owning filter after construction, not owned. Null until then.
    cParameterDouble* RateParameter() const { return mRateParameter; }
    void SetRateParameter(cParameterDouble* rate) { mRateParameter = rate; }

private:
    cParameterDouble* mRateParameter = nullptr;
};

} // namespace nFilterStack
