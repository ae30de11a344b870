#pragma once
#include "effects/params/parameter_tracks.h"
#include "effects/values/profile.h"

namespace nFilterStack {

// A real setting. The scale factor only changes what the editors show (value x factor); it comes from the saved
// settings.
class cParameterDouble : public cValueTrackParameter<double> {
public:
    cParameterDouble(cFilter* filter, const cWString& name, double defaultValue, bool notAnimated, int32_t keyTrackId,
                     int32_t editorStyle, const cWString& label, const cWString& unitText, double stepValue);
    ~cParameterDouble() override;

    // "_value" (the current value when absent) through SetValue, then "_scalefactor" (1.0 when absent).
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_value" and "_scalefactor" with six significant digits.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

    double ScaleFactor() const { return mScaleFactor; }

private:
    double mScaleFactor = 1.0;
};

// A real setting kept within [minimum, maximum]; a value that is not a number becomes the minimum.
class cParameterBoundedDouble : public cParameterDouble {
public:
    cParameterBoundedDouble(cFilter* filter, const cWString& name, double defaultValue, double minimum, double maximum,
                            bool notAnimated, int32_t keyTrackId, int32_t editorStyle, const cWString& label,
                            const cWString& unitText, double stepValue);
    ~cParameterBoundedDouble() override;

    bool IsValid(double value) override;
    bool Clamp(double& value, tPassThrough a = 0) override;
    virtual double Minimum();
    virtual double Maximum();
    // Ignored when minimum > maximum (or either is not a number); otherwise the value is set again within the range.
    virtual void SetRange(double minimum, double maximum);

private:
    double mMinimum;
    double mMaximum;
};

// A central value and the spread the filter applies around it.
struct cDoubleVariation {
    double value = 0.0;
    double variation = 0.0;
};
inline bool FiniteValue(const cDoubleVariation& value) {
    return std::isfinite(value.value) && std::isfinite(value.variation);
}

// A bounded real with a variation: two real tracks (the value, and the variation named after the parameter followed
// by " Variation") and a profile that shapes the spread. Only the value part is kept within the range.
class cParameterBoundedDoubleVariation : public cTrackedParameter<cDoubleVariation> {
public:
    cParameterBoundedDoubleVariation(cFilter* filter, const cWString& name, const cDoubleVariation& initial,
                                     double minimum, double maximum, bool notAnimated, int32_t unused,
                                     int32_t editorStyle, const cWString& label, const cWString& unitText);
    cParameterBoundedDoubleVariation(cFilter* filter, const cWString& name, const cDoubleVariation& initial,
                                     const cProfile& profile, double minimum, double maximum, bool notAnimated,
                                     int32_t unused, int32_t editorStyle, const cWString& label,
                                     const cWString& unitText);
    ~cParameterBoundedDoubleVariation() override;

    // "_value" and "_variation" (each 0.0 when absent) through SetValue, then the profile under "_profile".
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    bool IsValid(cDoubleVariation value) override;
    bool Clamp(cDoubleVariation& value, tPassThrough a = 0) override;

    cProfile& VariationProfile() { return mProfile; }
    const cProfile& VariationProfile() const { return mProfile; }

protected:
    // The value, then the variation.
    int32_t TrackCount() const override { return 2; }
    cKeyArgs TrackValue(const cDoubleVariation& value, int32_t index) const override;
    // False when neither track could be read.
    bool ReadTracks(cDoubleVariation& value, const double* time) const override;

private:
    double mMinimum;
    double mMaximum;
    cProfile mProfile;
};

} // namespace nFilterStack
