#pragma once
// The bevel engine: shades the edges of the opaque parts of an image as if they were raised (inner bevel) or as if
// the surroundings rose toward them (outer bevel), from a distance field to the edges, an optional smoothing of it, a
// slope profile and a directional light.
#include <cstdint>
#include <vector>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

namespace nRender8 {

struct cDisc;

// A row-parallel engine that does all its work in its constructor: the distance planes are built on the calling
// thread, then the smoothing pass (when asked for) and the shading pass run over the destination rows.
class cBevel final : public cRowEngine {
public:
    // Angles in radians (light azimuth and elevation); width and smooth in pixels; intensities and profile as
    // fractions (1.0 = 100 %). Source and destination are different images of the same size; every destination
    // pixel is written unless neither inner nor outer is set (then nothing is). Colour 1 lights, colour 2 shades.
    cBevel(cRGBABlock* destination, const cRGBABlock* source, double azimuth, double elevation, double width,
           int32_t smooth, double intensity1, double intensity2, double profile, const cRGBAPixel* colour1,
           const cRGBAPixel* colour2, double pixelAspect, bool inner, bool outer);
    ~cBevel() override;

    // Pass 0 smooths one row of the current plane into the scratch plane, pass 1 shades one row.
    void ProcessItem(int32_t row) override;

    // The slope table: T[g] is the elevation of the surface normal at distance index g (0 a vertical wall, pi/2
    // flat), for profile blend p (0 .. 2).
    static void BuildSlopeTable(float profile, float table[1025]);

private:
    // The planes, the smoothing and the shading pass.
    void Build();
    // The smoothed plane replaces the given one.
    void Smooth(std::vector<int32_t>& plane);
    void ShadeRow(int32_t y);

    uint8_t mInner;
    uint8_t mOuter;
    float mAzimuth;
    float mElevation;
    float mWidth;
    float mSmooth;
    float mProfile;
    const cRGBABlock* mSource;
    float mPixelAspect;
    int32_t mK1;
    int32_t mK2;
    cRGBAPixel mColour1;
    cRGBAPixel mColour2;
    cDisc* mDisc = nullptr;
    float mSinElevation;
    float mCosElevation;
    float mSlope[1025];
    std::vector<int32_t> mScratch;
    const std::vector<int32_t>* mCurrent = nullptr;
    std::vector<int32_t> mInnerPlane;
    std::vector<int32_t> mOuterPlane;
    uint8_t mPass = 0;
};

} // namespace nRender8
