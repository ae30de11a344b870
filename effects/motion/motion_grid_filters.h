#pragma once
// The two filters driven by a painted grid of motion vectors: motion blur smears every pixel along its own vector,
// optic flow moves the picture along them (each destination pixel takes the source colour at its position plus the
// vector). The grid, its canvas edition and its overlay are the shared motion-area machinery; optic flow adds a
// random mode whose vectors change from frame to frame.
#include "effects/motion/motion_area.h"
#include "foundation/random.h"

namespace nFilterStack {

class cFSFMotionBlur : public cMotionAreaFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MotionBlur".
    static void Register();

    explicit cFSFMotionBlur(cFilterStack* stack);
    ~cFSFMotionBlur() override;

    cFilter* NewInstance() override;
    // Each field's pixels averaged along the vectors interpolated from the grid; outside the source as the outside
    // mode says (nothing, mirrored or tiled). Nearest-point sampling in a preview.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnumA* OutsideMode() const { return mOutside; }

protected:
    void ResetRenderPage() override;

private:
    cParameterEnumA* mOutside = nullptr;
};

class cFSFOpticFlow : public cMotionAreaFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "OpticFlow".
    static void Register();

    explicit cFSFOpticFlow(cFilterStack* stack);
    ~cFSFOpticFlow() override;

    cFilter* NewInstance() override;
    // Each field's pixels fetched at their position plus the interpolated vector (bilinear, or the 12 x 12
    // windowed sinc in high quality); outside the source as the outside mode says.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The frame is remembered; in random mode the vectors are made for it.
    void OnTimeChanged(double time) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // In random mode: every selected point gets a random direction and a length in [L (1 - v), L (1 + v)], the
    // same for the same seed, frame and selection, keyed at the current time.
    void GenerateRandomVectors();

    cParameterEnumA* OutsideMode() const { return mOutside; }
    cParameterBool* HighQuality() const { return mHighQuality; }
    cParameterInteger* Seed() const { return mSeed; }
    cParameterBoundedDouble* Length() const { return mLength; }
    cParameterBoundedDouble* Variation() const { return mVariation; }
    int32_t Frame() const { return mFrame; }

protected:
    void ResetRenderPage() override;
    void OnEditionModeSet() override { GenerateRandomVectors(); }

private:
    cParameterInteger* mSeed = nullptr;
    cParameterBoundedDouble* mLength = nullptr;
    cParameterBoundedDouble* mVariation = nullptr;
    cParameterEnumA* mOutside = nullptr;
    cParameterBool* mHighQuality = nullptr;
    RNG::MLCG mGenerator{0, 1};
    RNG::Uniform mUniform{0.0, 1.0, &mGenerator};
    int32_t mFrame = 0;
};

} // namespace nFilterStack
