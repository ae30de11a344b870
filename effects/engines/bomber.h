#pragma once
// The bomber engine: turns the alpha of an image into a smooth distance-from-edge field, then answers for any pixel
// whether it lies on the field's slope, how high, and which way the slope faces. The Bomber filters place their
// elements by it.
#include <cstdint>

#include "effects/engines/engine.h"

class cMask16Block;
class cRGBABlock;

namespace nRender8 {

struct cDisc;

// A row-parallel engine: the constructor builds the field into the caller's plane (only its smoothing pass runs on
// the worker pool); Probe may then be called as often as needed until the engine is destroyed.
class cBomber final : public nOS::cParallelProcess {
public:
    // Probe results.
    static constexpr int32_t kOutside = 0;
    static constexpr int32_t kFlat = 1;
    static constexpr int32_t kSlope = 2;

    // field has the size of the source (otherwise nothing is built and every probe answers kOutside). radius is the
    // distance in pixels at which the field reaches its top; smooth > 1 smooths the field by the alpha-weighted mean
    // over a disc of that radius.
    cBomber(cMask16Block* field, const cRGBABlock* source, double radius, double pixelAspect, int32_t smooth);
    ~cBomber() override;

    void Run() override;
    // The smoothing pass: the disc mean of one row of the field into the work plane.
    void ProcessItem(int32_t row) override;

    // kSlope: (x, y) lies on the slope; direction (radians, 0 .. 2 pi) and the two slopes are set, and level is the
    // height there (0 at the edge, 1 at the radius). kOutside (no covered neighbour to measure with) and kFlat (at the
    // top, or no slope): level is 1, direction and slopes are not written.
    int32_t Probe(int32_t x, int32_t y, double* direction, double* verticalSlope, double* horizontalSlope,
                  double* level) const;

private:
    double mRadius;
    cMask16Block* mField;
    const cRGBABlock* mSource;
    double mPixelAspect;
    double mSmooth;
    cMask16Block* mWork = nullptr;
    cDisc* mDisc = nullptr;
    uint8_t mBuilt = 0;
};

} // namespace nRender8
