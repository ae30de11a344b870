#pragma once
// The anti-aliasing engines: three row-parallel passes that smooth the stair-stepped edges of drawn lines. Pass 1
// marks the pixel borders where luma or alpha change, pass 2 follows each marked border to its ends, classifies the
// shape of the ends and works out how much of its neighbour across the border each pixel takes, pass 3 mixes every
// pixel with one neighbour by that weight. The areas are computed on demand, in double precision, only for pixels
// that carry an edge flag. The Anti Aliasing filter is the caller.
//
// Edge image (cleared to 0): red byte 1 = an edge between the pixel and its left neighbour (left flag), green byte 1
// = an edge between the pixel and the one above (top flag). Weight image (cleared to 0): red = what the pixel takes
// from the pixel above, green = what the pixel above takes from it, blue = what it takes from its left neighbour,
// alpha = what the left neighbour takes from it. Every neighbour read clamps to the image, so border pixels repeat.
#include <cstdint>

#include "foundation/parallel.h"
#include "image/rgba_block.h"

namespace nRender8 {

// Two area bytes: what a pixel takes from the neighbour (first) and what the neighbour takes from it (second).
struct cAreaPair {
    int32_t first = 0;
    int32_t second = 0;
    bool operator==(const cAreaPair&) const = default;
};

// Luma of a premultiplied pixel's straight colour: (3 green + 2 red + blue) / 6; 0 for a pixel of all zero bits.
int32_t AntiAliasLuma(cRGBAPixel p);
// The combined luma and alpha difference of two pixels (0 .. 255).
int32_t AntiAliasDelta(cRGBAPixel p, cRGBAPixel q);
// The area under the segment (x1, y1) - (x2, y2) over the pixel interval [l, l + 1], as bytes.
cAreaPair AreaUnderLine(double x1, double y1, double x2, double y2, double l);
// The area of an orthogonal line of pattern p (the crossing edges at both ends), l pixels from its left (top) end and
// r pixels from its right (bottom) end.
cAreaPair AreaOrtho(int32_t p, int32_t l, int32_t r);
// How far the line through (x1, y1) and (x2, y2) passes from the corners of the two unit squares at distance l
// (distance / sqrt 2; 0 when the line misses a square): a for the lower square, b for the upper one.
void AreaDiagLine(double x1, double y1, double x2, double y2, double l, double& a, double& b);
// The area of a diagonal line of pattern p, l steps from one end and r from the other.
cAreaPair AreaDiag(int32_t p, int32_t l, int32_t r);

// Pass 1: marks the left and top flags of each row of the source into the edge image.
class cEdgeDetection final : public nOS::cParallelProcess {
public:
    cEdgeDetection(const cRGBABlock* source, cRGBABlock* edges, int32_t threshold)
        : mSource(source), mEdges(edges), mThreshold(threshold) {}
    // Rows 0 .. height - 1 of the source.
    void Run() override;
    void ProcessItem(int32_t row) override;

private:
    const cRGBABlock* mSource;
    cRGBABlock* mEdges;
    int32_t mThreshold;
};

// Pass 2: the blending weights of each row, from the edge image into the weight image.
class cBlendingWeightCalculation final : public nOS::cParallelProcess {
public:
    cBlendingWeightCalculation(const cRGBABlock* edges, cRGBABlock* weights, int32_t maxSearchSteps,
                               int32_t maxDiagonalSteps, double cornerRounding)
        : mEdges(edges), mWeights(weights), mMaxSearchSteps(maxSearchSteps), mMaxDiagonalSteps(maxDiagonalSteps),
          mCornerRounding(cornerRounding) {}
    // Rows 0 .. height - 1 of the edge image.
    void Run() override;
    void ProcessItem(int32_t row) override;

    // The flags at (x, y), the position clamped to the image.
    int32_t LeftFlag(int32_t x, int32_t y) const;
    int32_t TopFlag(int32_t x, int32_t y) const;
    // The ends of the line of flags through (x, y) within the limit (see the source for the exact rules).
    int32_t SearchXLeft(int32_t x, int32_t y, int32_t limit) const;
    int32_t SearchXRight(int32_t x, int32_t y, int32_t limit) const;
    int32_t SearchYUp(int32_t x, int32_t y, int32_t limit) const;
    int32_t SearchYDown(int32_t x, int32_t y, int32_t limit) const;
    // The weight pixel of (x, y).
    cRGBAPixel Weight(int32_t x, int32_t y) const;

private:
    int32_t ClampX(int64_t x) const;
    int32_t ClampY(int64_t y) const;
    int32_t SearchDiag1(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t bonus) const;
    int32_t SearchDiag2(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t bonus) const;
    // The diagonal weights of (x, y) as the red and green bytes of the weight pixel.
    void DiagonalWeights(int32_t x, int32_t y, int32_t& red, int32_t& green) const;
    double CornerFactor(int32_t flag) const;

    const cRGBABlock* mEdges;
    cRGBABlock* mWeights;
    int32_t mMaxSearchSteps;
    int32_t mMaxDiagonalSteps;
    double mCornerRounding;
};

// Pass 3: every pixel moves towards one neighbour by its weight times the strength.
class cNeighborhoodBlending final : public nOS::cParallelProcess {
public:
    cNeighborhoodBlending(const cRGBABlock* source, const cRGBABlock* weights, cRGBABlock* destination, double strength)
        : mSource(source), mWeights(weights), mDestination(destination), mStrength(strength) {}
    // Rows 0 .. height - 1 of the source.
    void Run() override;
    void ProcessItem(int32_t row) override;

private:
    const cRGBABlock* mSource;
    const cRGBABlock* mWeights;
    cRGBABlock* mDestination;
    double mStrength;
};

// The three passes from the source into the destination (a different image of the same size; every pixel is
// written). Sensitivity, strength and corner rounding are fractions 0 .. 1; the edge threshold is (1 - sensitivity)
// x 255 truncated. Null images, images of different sizes or the same image twice are left alone.
void RenderAntiAliasing(const cRGBABlock* source, cRGBABlock* destination, double sensitivity, int32_t maxSearchSteps,
                        int32_t maxDiagonalSteps, double strength, double cornerRounding);

} // namespace nRender8
