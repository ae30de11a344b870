#pragma once
// The lighting renderer: relights an image with a list of light records. Every pixel is the sum over the lights of
// the light's colour times the pixel's colour times a weight; for the spot kinds the weight is the light's fall-off
// looked up by the angle between its axis and the direction from the light to the pixel. The sums are rounded
// stochastically by a generator seeded with the pixel's column and row, so that a render repeats whatever the split
// of its rows over the worker pool.
#include <cstdint>
#include <vector>

#include "effects/engines/light_source.h"
#include "foundation/parallel.h"
#include "image/rgba_block.h"

class cRenderLighting : public nOS::cParallelProcess {
public:
    // Shades at once: rows 0 to the height of rows - 1 of destination, from source (both of one size). field 0
    // shades every row, 1 the odd rows only, 2 the even ones; the other rows are left alone.
    cRenderLighting(cRGBABlock* destination, const cRGBABlock* source, const cRGBABlock* rows,
                    const std::vector<cLightSource>& lights, int32_t field, double pixelAspect);
    ~cRenderLighting() override;

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

    // The weight of one light at a pixel (column j, row r).
    static float Weight(const cLightSource& light, int32_t j, int32_t r, double pixelAspect);

private:
    cRGBABlock* mDestination;
    const cRGBABlock* mSource;
    const cRGBABlock* mRows;
    int32_t mWidth;
    int32_t mHeight;
    std::vector<cLightSource> mLights;
    int32_t mField;
    double mPixelAspect;
};
