#pragma once
// Toon shading: the opaque shapes of an image shaded as if lit from one side. For every opaque pixel a ray marches
// towards the light and measures how far the shape's edge is (the first sample with alpha 10 or less); the distance,
// normalised by the maximum distance and passed through a profile curve, gives a shade that tints the pixel with a
// colour or becomes the alpha of a flat colour. With a spread angle, rays in a fan are averaged for soft shading.
#include <cstdint>
#include <vector>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

class cProfile;

namespace nRender8 {

// A row-parallel engine over the destination rows. With a spread, each band of rows draws its ray directions from
// its own generator seeded with the band's first and last row, so the pattern depends on how the rows are split.
class cToonShading final : public cRowEngine {
public:
    struct cStep {
        double x;
        double y;
    };

    cToonShading(const cRGBABlock* source, cRGBABlock* destination, double pixelAspect, double lightAngle,
                 cRGBAPixel colour, double distance, const cProfile* profile, double gain, double spread,
                 double quality, bool edge, bool alphaOnly, int32_t field);

    // Builds the tables and runs; a distance of 0 copies the source instead.
    void Prepare();
    void ProcessRange(int32_t first, int32_t last) override;

private:
    // The distance to the edge from the centre of (x, y) along one ray of n steps of (sx, sy).
    double RayDistance(int32_t x, int32_t y, double sx, double sy) const;

    const cRGBABlock* mSource;
    double mPixelAspect;
    double mLightAngle;
    cRGBAPixel mColour;
    double mDistance;
    const cProfile* mProfile;
    double mGain;
    double mSpread;
    double mQuality;
    uint8_t mEdge;
    uint8_t mAlphaOnly;
    int32_t mField;
    int32_t mSteps = 1;
    float mShade[4097] = {};
    std::vector<cStep> mDirections;
};

// Shades source into destination (same size, different images). lightAngle and spread in radians (0 = towards +x,
// positive angles towards the top), distance in pixels, gain 1 = 100 %, quality the number of rays averaged when
// spread > 0 (below 1 taken as 1). field: 0 all rows, 1 odd, 2 even; the other rows are left alone. A pixel aspect of
// 0 or less is taken as 1. Images of different sizes, without pixels, or a null profile leave the destination alone.
void RenderToonShading(const cRGBABlock* source, cRGBABlock* destination, double pixelAspect, double lightAngle,
                       const cRGBAPixel* colour, double distance, const cProfile* profile, double gain, double spread,
                       double quality, bool edge, bool alphaOnly, int32_t field);

} // namespace nRender8
