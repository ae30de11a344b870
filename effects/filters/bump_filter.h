#pragma once
// The Bump filter: shades an image as if embossed by a height map. The heights come from a picture chosen by an image
// source, optionally smoothed; each pixel's colour is scaled by a shading factor from the height slope and the light,
// a point light at a position or a directional light at an angle.
#include <cstdint>

#include "effects/filters/filter.h"

class cMask16Block;

namespace nFilterStack {

class cMetaObject;

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterPoint2;

class cFSFBump : public cFilter {
public:
    static constexpr int32_t kPointLight = 0;
    static constexpr int32_t kDirectionalLight = 1;
    static constexpr double kDefaultDepth = 100.0;
    static constexpr double kDefaultSmoothing = 2.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Bump".
    static void Register();

    explicit cFSFBump(cFilterStack* stack);
    ~cFSFBump() override;

    cFilter* NewInstance() override;
    // The light position goes back to the middle of the current clip; other parameters are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then the spare image as height source, point light in the middle of the clip, angle 0, depth
    // 100, smoothing 2. The canvas anchor keeps its place.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // One pass (progressive) or one per field, the second half a frame later: heights from the source's picture,
    // smoothed, then the image shaded.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterImageSource* HeightSource() const { return mSource; }
    cParameterGroupEnum* LightType() const { return mLightType; }
    cParameterPoint2* LightPosition() const { return mPosition; }
    cParameterAngle* LightAngle() const { return mAngle; }
    cParameterBoundedDouble* Depth() const { return mDepth; }
    cParameterBoundedDouble* Smoothing() const { return mSmoothing; }
    cParameterPoint2* HudPoint() const { return mHudPoint; }

    // Shades the rows of the field (0 all, 1 odd, 2 even) of the image with the heights (the image's size) for the
    // light type; depth is the factor k (the depth parameter x 0.01), angle in radians.
    static void Shade(cRGBABlock& image, const cMask16Block& heights, int32_t field, int32_t lightType, double depth,
                      double angle, double lightX, double lightY);

private:
    // One pass of the render for the field selector.
    void RenderPass(cRGBABlock* image, cFilterRenderContext& context, int32_t field);

    cParameterImageSource* mSource = nullptr;
    cParameterGroupEnum* mLightType = nullptr;
    cParameterGroup* mPointGroup = nullptr;
    cParameterPoint2* mPosition = nullptr;
    cParameterGroup* mDirectionGroup = nullptr;
    cParameterAngle* mAngle = nullptr;
    cParameterBoundedDouble* mDepth = nullptr;
    cParameterBoundedDouble* mSmoothing = nullptr;
    cParameterPoint2* mHudPoint = nullptr;
    // The two canvas handles of the choice last seen (owned by the HUD context), and that choice.
    cMetaObject* mHudObjects[2] = {nullptr, nullptr};
    int32_t mLastChoice = 0;
    // Puts the handles of the choice into the context; the second tells whether the angle pivots on the own
    // anchor point.
    void AddHudObjects(cMetaHudContext* context, int32_t choice, bool ownAnchor);
    void OnChoiceSet();
};

} // namespace nFilterStack

// Shades the current image with heights from the spare image, lit from the angle (radians) with the depth; the heights
// are box-smoothed over a (2 smoothing + 1) square first unless smoothing is 0. Without a spare image the user is
// warned and nothing changes. The body of the script command "cv_bump".
void BumpCurrentImage(double angle, int32_t depth, uint32_t smoothing);

// The same shading of an image with heights (width x height bytes, one per pixel).
void BumpImageWithHeights(cRGBABlock& image, const uint8_t* heights, double angle, int32_t depth);
