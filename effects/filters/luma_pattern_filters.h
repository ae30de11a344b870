#pragma once
// Three filters of brightness and patterns. LumaRange maps each pixel's luma (or one of its channels) through a
// gradient, as a gradient map does; Lumix adds the brightness of one picture, as an offset from mid grey, to the
// colours of another; PatternGenerator replaces the frame with one of eight video test patterns.
#include <cstdint>

#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterEnumA;
class cParameterGradient;
class cParameterImageSource;
template <class E> class cParameterEnum;

class cFSFLumaRange : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "LumaRange".
    static void Register();

    explicit cFSFLumaRange(cFilterStack* stack);
    ~cFSFLumaRange() override;

    cFilter* NewInstance() override;
    // The base reset, then luma, the switch off and gradient preset 0.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Every pixel from its gradient colour; the frame at once, fields alike.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnumA* Channel() const { return mChannel; }
    cParameterBool* Unchanged() const { return mUnchanged; }
    cParameterGradient* Gradient() const { return mGradient; }

private:
    cParameterEnumA* mChannel = nullptr;
    cParameterBool* mUnchanged = nullptr;
    cParameterGradient* mGradient = nullptr;
};

class cFSFLumix : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Lumix".
    static void Register();

    explicit cFSFLumix(cFilterStack* stack);
    ~cFSFLumix() override;

    cFilter* NewInstance() override;
    // The base reset, then the colour picture of type 0 and the brightness picture of type 3.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // Where the brightness picture is lighter or darker than mid grey, the colour picture's colour moved by that
    // offset; elsewhere the frame is left as it is. Without either picture nothing changes.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterImageSource* ColourPicture() const { return mColour; }
    cParameterImageSource* BrightnessPicture() const { return mBrightness; }

private:
    cParameterImageSource* mColour = nullptr;
    cParameterImageSource* mBrightness = nullptr;
};

class cFSFPatternGenerator : public cFilter {
public:
    // Full and 75 % bars, three composite charts, two grey staircases and a grey ramp.
    enum eMode : int32_t {
        kBars = 0,
        kBars75 = 1,
        kComposite = 2,
        kCompositeRed = 3,
        kCompositeBands = 4,
        kSteps6 = 5,
        kSteps11 = 6,
        kRamp = 7,
    };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "PatternGenerator".
    static void Register();

    explicit cFSFPatternGenerator(cFilterStack* stack);
    ~cFSFPatternGenerator() override;

    cFilter* NewInstance() override;
    // The base reset, then the full bars.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // The pattern over the whole frame, whatever it held, at every time and in both fields.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Draws the pattern into the image.
    static void DrawPattern(cRGBABlock* image, int32_t mode);

    cParameterEnum<eMode>* Mode() const { return mMode; }

private:
    cParameterEnum<eMode>* mMode = nullptr;
};

} // namespace nFilterStack
