#pragma once
// The Volumetric light filter: shafts of light streaming across the picture from a light position. Every pixel of a
// light layer takes the average colour of the picture along the line from it towards the light; a channel of that
// average decides how much light it gets; the layer, coloured by the picture, one colour or a gradient, optionally
// fading with the distance and broken into rays, is composed onto the picture with a blending mode. The rows are
// shaded on the worker pool.
#include <cstdint>
#include <memory>

#include "effects/filters/filter.h"
#include "foundation/parallel.h"
#include "foundation/random.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cMetaRadius;
class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterColor;
class cParameterGradient;
class cParameterGroupBool;
class cParameterGroupEnum;
class cParameterImageChannel;
class cParameterInteger;
class cParameterPoint2;
template <class E> class cParameterEnum;

// The average of each channel (B, G, R, A) of the picture along the integer line from (x0, y0) to (x1, y1), both
// ends included: the points of a Bresenham walk, those outside the picture counting as 0 unless both ends are inside.
void AverageAlongLineNearest(const cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float* average);
// The same with bilinear samples every pixel or less along the line from pixel centre (x0, y0) to (x1, y1).
void AverageAlongLineBilinear(const cRGBABlock& image, float x0, float y0, float x1, float y1, float* average);

class cFSFVolumetricLight : public cFilter, public nOS::cParallelProcess {
public:
    static constexpr int32_t kMaxRays = 360;
    // The colour modes (the choices of the colour group).
    static constexpr int32_t kColourOfImage = 0;
    static constexpr int32_t kColourOne = 1;
    static constexpr int32_t kColourGradient = 2;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "VolumetricLight".
    static void Register();

    explicit cFSFVolumetricLight(cFilterStack* stack);
    ~cFSFVolumetricLight() override;

    cFilter* NewInstance() override;
    // The light position goes back to the middle of the clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied, then the light layer composed onto it, each field from its own deinterlaced picture.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The fall-off circle while the fall-off is on.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The rows of the destination, then in preview the odd rows copied from the even ones above them.
    void Run() override;
    // One row of the light layer composed onto the destination row.
    void ProcessItem(int32_t row) override;

    // The ray pattern from the seed, the number of rays and their strength.
    void RegenerateRays();
    // Shows or hides the fall-off circle as the fall-off group says.
    void UpdateFalloffHandle();
    double RayTable(int32_t index) const { return mRays[index]; }

    cParameterPoint2* LightPosition() const { return mPosition; }
    cParameterBoundedDouble* RayLength() const { return mLength; }
    cParameterBoundedDouble* Intensity() const { return mIntensity; }
    cParameterImageChannel* Channel() const { return mChannel; }
    cParameterEnum<eBlendingModesRGBA>* BlendingMode() const { return mBlendingMode; }
    cParameterGroupEnum* ColourMode() const { return mColourMode; }
    cParameterColor* Colour() const { return mColour; }
    cParameterGradient* Gradient() const { return mGradient; }
    cParameterGroupBool* Falloff() const { return mFalloff; }
    cParameterBoundedDouble* FalloffRadius() const { return mFalloffRadius; }
    cParameterGroupBool* Rays() const { return mRaysOn; }
    cParameterBoundedInteger* RayCount() const { return mRayCount; }
    cParameterAngle* RayRotation() const { return mRotation; }
    cParameterBoundedDouble* RayStrength() const { return mRayStrength; }
    cParameterInteger* RaySeed() const { return mSeed; }
    cParameterBool* HighQuality() const { return mHighQuality; }
    bool FalloffHandleWanted() const { return mFalloffWanted != 0; }

private:
    // The settings of one field from the parameters, then the rows.
    void ShadeField(cRGBABlock* destination, const cRGBABlock* sampling, int32_t field, cFilterRenderContext& context);

    cParameterPoint2* mPosition = nullptr;
    cParameterBoundedDouble* mLength = nullptr;
    cParameterBoundedDouble* mIntensity = nullptr;
    cParameterImageChannel* mChannel = nullptr;
    cParameterEnum<eBlendingModesRGBA>* mBlendingMode = nullptr;
    cParameterGroupEnum* mColourMode = nullptr;
    cParameterColor* mColour = nullptr;
    cParameterGradient* mGradient = nullptr;
    cParameterGroupBool* mFalloff = nullptr;
    cParameterBoundedDouble* mFalloffRadius = nullptr;
    cParameterGroupBool* mRaysOn = nullptr;
    cParameterBoundedInteger* mRayCount = nullptr;
    cParameterAngle* mRotation = nullptr;
    cParameterBoundedDouble* mRayStrength = nullptr;
    cParameterInteger* mSeed = nullptr;
    cParameterBool* mHighQuality = nullptr;

    double mRays[kMaxRays + 1] = {};
    std::unique_ptr<RNG::MLCG> mGenerator;
    double mRayLow = 0.0;
    int32_t mFalloffWanted = 0;
    cMetaRadius* mFalloffHandle = nullptr;

    // The settings of the field being shaded.
    struct cShade {
        cRGBABlock* destination = nullptr;
        const cRGBABlock* sampling = nullptr;
        double x = 0.0, y = 0.0;
        int32_t xi = 0, yi = 0;
        double intensity = 1.0;
        double length = 0.5;
        int32_t channel = 1;
        int32_t colourMode = 0;
        cRGBAPixel colour{};
        uint32_t table[256] = {};
        bool falloff = false;
        double falloffDistance = 200.0;
        bool rays = false;
        int32_t rayCount = 40;
        double rotation = 0.0;
        bool preview = false;
        int32_t field = 0;
        int32_t blending = 0;
        bool highQuality = false;
        cFilterRenderContext* context = nullptr;
    } mShade;
};

} // namespace nFilterStack
