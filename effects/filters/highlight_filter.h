#pragma once
// The HighLight filter: the shape the alpha channel describes lit as a relief. A point light with a colour and a
// fall-off brightens the slopes that face it and darkens the others, and a colour gradient can be laid on the slopes
// by their direction; with "effect only" the lighting alone is drawn on transparency.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterGradient;
class cParameterGroupBool;
class cParameterPoint3;
class cParameterProfile;

class cFSFHighlight : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "HighLight".
    static void Register();

    explicit cFSFHighlight(cFilterStack* stack);
    ~cFSFHighlight() override;

    cFilter* NewInstance() override;
    // Every setting back to its construction default.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied (or the destination cleared for the effect alone), then lit: the frame at once, or each
    // field from its own deinterlaced picture, the second half a frame later, with the gradient of the frame's time.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
    // The light's handle, which drags its x and y on the canvas.
    cMetaHudContext* CreateHudContext() override;

    cParameterProfile* Relief() const { return mRelief; }
    cParameterGroupBool* GradientOn() const { return mGradientOn; }
    cParameterGradient* Gradient() const { return mGradient; }
    cParameterAngle* GradientAngle() const { return mGradientAngle; }
    cParameterGroupBool* LightOn() const { return mLightOn; }
    cParameterPoint3* LightPosition() const { return mLightPosition; }
    cParameterColor* LightColour() const { return mLightColour; }
    cParameterBoundedDouble* Intensity() const { return mIntensity; }
    cParameterProfile* Falloff() const { return mFalloff; }
    cParameterBoundedDouble* Directions() const { return mDirections; }
    cParameterBoundedDouble* Width() const { return mWidth; }
    cParameterBool* EffectOnly() const { return mEffectOnly; }

private:
    cParameterProfile* mRelief = nullptr;
    cParameterGroupBool* mGradientOn = nullptr;
    cParameterGradient* mGradient = nullptr;
    cParameterAngle* mGradientAngle = nullptr;
    cParameterGroupBool* mLightOn = nullptr;
    cParameterPoint3* mLightPosition = nullptr;
    cParameterColor* mLightColour = nullptr;
    cParameterBoundedDouble* mIntensity = nullptr;
    cParameterProfile* mFalloff = nullptr;
    cParameterBoundedDouble* mDirections = nullptr;
    cParameterBoundedDouble* mWidth = nullptr;
    cParameterBool* mEffectOnly = nullptr;
};

} // namespace nFilterStack
