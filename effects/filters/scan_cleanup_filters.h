#pragma once
// The scan clean-up filters turn a scanned drawing into ink on transparency. ScanCleanup makes every pixel black with
// an opacity read from a curve over its luminance, so that the paper vanishes and the lines stay; ScanCleanupRGB
// keeps the colours: it corrects levels, gamma and colour balance, can snap every pixel to white, black or a pure hue
// (line art in coloured pencils), takes the opacity from the same kind of curve and can put a colour behind.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterGroupBool;
class cParameterGroupEnum;
class cParameterProfile;

class cFSFScanCleanup : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ScanCleanup".
    static void Register();

    explicit cFSFScanCleanup(cFilterStack* stack);
    ~cFSFScanCleanup() override;

    cFilter* NewInstance() override;
    // The base reset, then the default curve.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // Every pixel black, its opacity the curve's value at its luminance times its own. Fields are not apart.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterProfile* Curve() const { return mCurve; }

private:
    cParameterProfile* mCurve = nullptr;
};

class cFSFScanCleanupRGB : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ScanCleanupRGB".
    static void Register();

    explicit cFSFScanCleanupRGB(cFilterStack* stack);
    ~cFSFScanCleanupRGB() override;

    cFilter* NewInstance() override;
    // Every setting back to its construction default.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Levels and gamma, saturation, balance, colour detection and the opacity curve on the straight colours; then
    // the background colour behind and, with it, the colours snapped to full or none. Without a work mask the
    // opacity is left as it is, without a work image no background is laid.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Every pixel of the straight-colour image to opaque white, black or a pure hue by the detection's settings.
    void ClassifyColors(cRGBABlock* image);

    cParameterBoundedDouble* Gamma() const { return mGamma; }
    cParameterBoundedDouble* Brightness() const { return mBrightness; }
    cParameterProfile* Curve() const { return mCurve; }
    cParameterGroupBool* Background() const { return mBackground; }
    cParameterColor* BackgroundColour() const { return mBackgroundColour; }
    cParameterBool* Threshold() const { return mThreshold; }
    cParameterGroupBool* Detection() const { return mDetection; }
    cParameterBoundedDouble* BlackThreshold() const { return mBlack; }
    cParameterBoundedDouble* WhiteThreshold() const { return mWhite; }
    cParameterBoundedDouble* SaturationThreshold() const { return mSaturation; }
    cParameterGroupEnum* Pages() const { return mPages; }
    cParameterGroupEnum* HueClasses() const { return mHueClasses; }
    // Red/green, green/blue, blue/red.
    cParameterBoundedDouble* ThreeColourBoundary(int32_t i) const { return mThree[i]; }
    // Red/yellow, yellow/green, green/cyan, cyan/blue, blue/magenta, magenta/red.
    cParameterBoundedDouble* SixColourBoundary(int32_t i) const { return mSix[i]; }
    // Red, green, blue.
    cParameterBoundedDouble* Balance(int32_t i) const { return mBalance[i]; }

private:
    cParameterBoundedDouble* mGamma = nullptr;
    cParameterBoundedDouble* mBrightness = nullptr;
    cParameterProfile* mCurve = nullptr;
    cParameterGroupBool* mBackground = nullptr;
    cParameterColor* mBackgroundColour = nullptr;
    cParameterBool* mThreshold = nullptr;
    cParameterGroupBool* mDetection = nullptr;
    cParameterBoundedDouble* mBlack = nullptr;
    cParameterBoundedDouble* mWhite = nullptr;
    cParameterBoundedDouble* mSaturation = nullptr;
    cParameterGroupEnum* mPages = nullptr;
    cParameterGroupEnum* mHueClasses = nullptr;
    cParameterBoundedDouble* mThree[3] = {nullptr, nullptr, nullptr};
    cParameterBoundedDouble* mSix[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    cParameterBoundedDouble* mBalance[3] = {nullptr, nullptr, nullptr};
};

} // namespace nFilterStack
