#pragma once
#include <cstdint>

class cMask16Block;

// Smooths the staircase edges of hard masks by adding coverage ramps along each straight boundary segment, one row
// pair and one column pair at a time. cRGBABlock::BlendColorThroughMask16 and cRGBABlock::SmoothFlatColors are
// defined in image/edge_smoothing.cpp.

// One smoothing pass: the source's boundaries (only equality of neighbours and zero matter) are turned into ramps
// that raise the samples of the coverage mask; coverage never decreases. Both masks have the same size.
class cMaskEdgeSmoother {
public:
    cMaskEdgeSmoother(const cMask16Block& source, cMask16Block& coverage) : mSource(source), mCoverage(coverage) {}

    // The row-pair pass, then the column-pair pass.
    void Run();
    void ScanRowPairs();
    void ScanColumnPairs();
    // Writes the ramp of a segment ending before column `end` between rows y - 1 and y (RampAlongRow) or before row
    // `end` between columns x - 1 and x (RampAlongColumn), with the run starts and the values along the segment and
    // just past it.
    void RampAlongRow(int32_t y, int32_t startUpper, int32_t startLower, int32_t end, uint16_t upper,
                      uint16_t upperAfter, uint16_t lower, uint16_t lowerAfter);
    void RampAlongColumn(int32_t x, int32_t startUpper, int32_t startLower, int32_t end, uint16_t upper,
                         uint16_t upperAfter, uint16_t lower, uint16_t lowerAfter);

private:
    const cMask16Block& mSource;
    cMask16Block& mCoverage;
};

// Adds coverage ramps along every boundary of source into coverage (not cleared first). Nothing happens when the
// sizes differ or a mask has no samples.
void SmoothMaskEdges(const cMask16Block& source, cMask16Block& coverage);
