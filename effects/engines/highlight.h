#pragma once
// The highlight engine: lights the opaque shapes of an image like cushions. Each pixel's surface normal comes from
// rays traced to the shape's edges in many directions; its height is shaped by a profile; the pixel is then coloured
// by a directional gradient and/or a point light with a falloff profile, or has its colour replaced.
#include <cstdint>
#include <vector>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

class cProfile;

namespace nRender8 {

// What the highlight does, in engine units: the ramp holds premultiplied colours (256 from the filter); the light
// position is (x, y) in pixels and z its height; angles are already a direction vector.
struct cHighLightSettings {
    bool pointLight = false;
    cRGBAPixel lightColour = {};
    bool gradient = false;
    std::vector<cRGBAPixel> ramp;
    double gradientX = 1;
    double gradientY = 0;
    int32_t rays = 32;
    double intensity = 1;
    const cProfile* heightProfile = nullptr;
    double lightX = 0;
    double lightY = 0;
    double lightZ = 0;
    double rayLength = 50;
    const cProfile* falloffProfile = nullptr;
    bool replaceColour = false;
    int32_t field = 0;
};

// A row-parallel engine built and run by RenderHighLight. Rows are lit in bands of kBandRows rows, each band with
// its own random sequence seeded from its first and last row, so a frame comes out the same however many threads
// share it.
class cRenderHighLight : public cRowEngine {
public:
    static constexpr int32_t kBandRows = 16;

    cRenderHighLight(const cRGBABlock* source, cRGBABlock* destination, const cHighLightSettings& settings);

    // Builds the tables and lights the rows, or copies the source when nothing would light it.
    void Prepare();
    // The 2D normal at a pixel centre: minus the mean of the ray vectors, weighted by their lengths. `random` gives
    // values in [0, 256).
    void EstimateNormal(double cx, double cy, double (*random)(void*), void* state, double& nx, double& ny) const;

    void Run() override;
    void ProcessItem(int32_t band) override;

private:
    // Where the ray from c along d ends: the first step onto a pixel of alpha below 11, else its full length.
    void TraceRay(double cx, double cy, double dx, double dy, double& ex, double& ey) const;
    cRGBAPixel Light(int32_t x, int32_t y, cRGBAPixel s, double gx, double gy) const;
    uint8_t AlphaAt(int32_t x, int32_t y) const;

    const cRGBABlock* mSource;
    cHighLightSettings mSettings;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mRays;
    std::vector<float> mHeightTable;
    std::vector<float> mFalloffTable;
    std::vector<double> mDirectionX;
    std::vector<double> mDirectionY;
};

// Lights the source into the destination (same size); rows outside the field selection are not written.
void RenderHighLight(const cRGBABlock* source, cRGBABlock* destination, const cHighLightSettings& settings);

} // namespace nRender8
