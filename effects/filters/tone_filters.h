#pragma once
// The filters that work on the tones and colours of the frame: BlackAndWhite, Bloom, Curves, the slider colour
// corrector ("Sliders") and ColorAdjust.
#include <memory>

#include "effects/filters/filter.h"
#include "foundation/parallel.h"
#include "image/transfer_function.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterProfile;
class cParameterSMHRange;

// Grey with adjustable red, green and blue weights, row by row on the worker pool.
class cFSFBlackAndWhite : public cFilter, public nOS::cParallelProcess {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFBlackAndWhite(cFilterStack* stack);
    ~cFSFBlackAndWhite() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Rows 0 .. height - 1 of the image held.
    void Run() override;
    // Every pixel that is not 0 becomes the weighted mean of its colour bytes; with all weights 0, black at its alpha.
    void ProcessItem(int32_t row) override;

    cParameterBoundedInteger* Red() const { return mRed; }
    cParameterBoundedInteger* Green() const { return mGreen; }
    cParameterBoundedInteger* Blue() const { return mBlue; }

private:
    cParameterBoundedInteger* mRed = nullptr;
    cParameterBoundedInteger* mGreen = nullptr;
    cParameterBoundedInteger* mBlue = nullptr;
    cRGBABlock* mImage = nullptr;
};

// A soft glow: the frame's brightness and saturation shifted, then a reduced, blurred, tinted copy screened over it.
class cFSFBloom : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFBloom(cFilterStack* stack);
    ~cFSFBloom() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return true; }
    // When the reduced image or the work image cannot be had, the adjusted frame is left without a glow.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Brightness, saturation, blur x, blur y, reduction, red, green and blue gains.
    cParameterBoundedDouble* Value(int32_t index) const { return mValues[index]; }

private:
    cParameterBoundedDouble* mValues[8] = {};
};

// Profile curves per channel (red, green, blue, alpha) or per hue, saturation, lightness and alpha.
class cFSFCurves : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFCurves(cFilterStack* stack);
    ~cFSFCurves() override;

    cFilter* NewInstance() override;
    // The base reset, then every curve back to the straight line; the mode stays.
    void Reset() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterGroupEnum* Mode() const { return mMode; }
    // 0 red, 1 green, 2 blue, 3 alpha; 4 hue, 5 saturation, 6 lightness, 7 alpha.
    cParameterProfile* Curve(int32_t index) const { return mCurves[index]; }

private:
    cParameterGroupEnum* mMode = nullptr;
    cParameterProfile* mCurves[8] = {};
};

// The slider colour corrector: bias, contrast, gain and offset sliders over the whole image, the shadows, the
// midtones and the highlights, turned into one table per channel.
class cFSFCCorrect : public cFilter {
public:
    static constexpr int32_t kSliders = 112;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFCCorrect(cFilterStack* stack);
    ~cFSFCCorrect() override;

    cFilter* NewInstance() override;
    // The base reset, every slider to 0 and the range to {0, 0.5, 0.5, 1}.
    void Reset() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Slider j of operation k (0 bias, 1 contrast, 2 gain, 3 offset) of tonal group t (0 whole image, 1 shadows,
    // 2 midtones, 3 highlights).
    cParameterBoundedDouble* Slider(int32_t t, int32_t k, int32_t j) const { return mSliders[28 * t + 7 * k + j]; }
    cParameterSMHRange* Range() const { return mRange; }
    // The tables of the last render: 0 red, 1 green, 2 blue, 3 alpha.
    const int32_t* Table(int32_t channel) const { return mTables[channel]; }

private:
    // The channel's curve at x (0 red, 1 green, 2 blue, 3 alpha) from the curves set for this render.
    double Evaluate(int32_t channel, double x) const;
    double GroupCurve(int32_t channel, int32_t t, double x) const;

    cParameterBoundedDouble* mSliders[kSliders] = {};
    cParameterSMHRange* mRange = nullptr;
    std::unique_ptr<nImage8::cTransferFunctionShadowRange> mShadows;
    std::unique_ptr<nImage8::cTransferFunctionMidToneRange> mMidtones;
    std::unique_ptr<nImage8::cTransferFunctionHighlightRange> mHighlights;
    // P[t][k][j], and the curves of the negated sliders 0 and 1 for bias, contrast and gain.
    std::unique_ptr<nImage8::cTransferFunctionBase> mPrimitive[4][4][7];
    std::unique_ptr<nImage8::cTransferFunctionBase> mNegated0[4][3];
    std::unique_ptr<nImage8::cTransferFunctionBase> mNegated1[4][3];
    int32_t mTables[4][256];
};

// Brightness, contrast and gamma through one level table, then saturation, then a hue rotation.
class cFSFColorAdjust : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFColorAdjust(cFilterStack* stack);
    ~cFSFColorAdjust() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* Brightness() const { return mBrightness; }
    cParameterBoundedDouble* Contrast() const { return mContrast; }
    cParameterBoundedDouble* Saturation() const { return mSaturation; }
    cParameterBoundedDouble* Gamma() const { return mGamma; }
    cParameterAngle* Hue() const { return mHue; }

    // The level table of brightness, contrast and gamma.
    static void BuildLevelTable(double brightness, double contrast, double gamma, uint8_t table[256]);

private:
    cParameterBoundedDouble* mBrightness = nullptr;
    cParameterBoundedDouble* mContrast = nullptr;
    cParameterBoundedDouble* mSaturation = nullptr;
    cParameterBoundedDouble* mGamma = nullptr;
    cParameterAngle* mHue = nullptr;
};

} // namespace nFilterStack
