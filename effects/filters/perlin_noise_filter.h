#pragma once
// The Perlin noise generator: turbulent gradient noise over a window of the noise space, coloured with one colour or
// a gradient and composed over the picture, or only fading the picture by the noise.
#include <cstdint>

#include "effects/engines/perlin_noise.h"
#include "effects/filters/filter.h"
#include "image/blending_modes.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedInteger;
class cParameterColor;
class cParameterDouble;
class cParameterGradient;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterInteger;
class cParameterPoint3;
template <class E> class cParameterEnum;

class cFSFPerlinNoise : public cFilter {
public:
    // The colouring modes (the choices of the mode group).
    static constexpr int32_t kModeColour = 0;
    static constexpr int32_t kModeGradient = 1;
    static constexpr int32_t kModeNone = 2;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "PerlinNoise".
    static void Register();

    explicit cFSFPerlinNoise(cFilterStack* stack);
    ~cFSFPerlinNoise() override;

    cFilter* NewInstance() override;
    // The offset goes back to (0, 0, 0); the other settings are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied, then the noise drawn over it: the frame at once, or field by field, the second half a frame
    // later. A mode outside the three leaves the copy.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The engine's settings from the parameters' current values; false for a mode outside the three.
    bool FillSettings(nRender8::cPerlinNoise::cSettings& settings) const;

    cParameterDouble* ExtentX() const { return mExtentX; }
    cParameterDouble* ExtentY() const { return mExtentY; }
    cParameterPoint3* Offset() const { return mOffset; }
    cParameterBoundedInteger* Octaves() const { return mOctaves; }
    cParameterInteger* Seed() const { return mSeed; }
    cParameterGroupEnum* Mode() const { return mMode; }
    cParameterColor* Colour() const { return mColour; }
    cParameterGradient* Gradient() const { return mGradient; }
    // Mode 0 or 1: that group's blending mode, alpha switch and invert switch; mode 2 has only its invert switch.
    cParameterEnum<eBlendingModesRGBA>* BlendingMode(int32_t mode) const { return mBlending[mode & 1]; }
    cParameterBool* AlphaFollows(int32_t mode) const { return mAlpha[mode & 1]; }
    cParameterBool* Invert(int32_t mode) const { return mInvert[mode < 0 || mode > 2 ? 0 : mode]; }

private:
    cParameterDouble* mExtentX = nullptr;
    cParameterDouble* mExtentY = nullptr;
    cParameterPoint3* mOffset = nullptr;
    cParameterBoundedInteger* mOctaves = nullptr;
    cParameterInteger* mSeed = nullptr;
    cParameterGroupEnum* mMode = nullptr;
    cParameterColor* mColour = nullptr;
    cParameterGradient* mGradient = nullptr;
    cParameterEnum<eBlendingModesRGBA>* mBlending[2] = {};
    cParameterBool* mAlpha[2] = {};
    cParameterBool* mInvert[3] = {};
};

} // namespace nFilterStack
