#pragma once
#include <cstdint>

#include "image/dab_coverage.h"
#include "image/rgba_block.h"

// Vector twins of the brush stroke's hottest kernels. Each gives exactly the values of its plain kernel (the same
// integer steps and the same single and double precision operations in the same order, lane by lane); the plain
// files choose them while nOS::UseSSE() is on.
namespace nPaintVector {

// True when the processor runs the AVX2 twins of the dab coverage kernels (checked once).
bool HasDabCoverageTwins();

// Twins of dab modes 0 (build-up), 1 (add), 3 (maximum) and 6 (response table), same arguments and clipping as the
// plain kernels. Call them only when HasDabCoverageTwins() is true.
void BuildUpDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                      double y, int32_t width, int32_t height, double opacity);
void AddDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x, double y,
                  int32_t width, int32_t height, double opacity);
void MaximumDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                      double y, int32_t width, int32_t height, double opacity);
void TableDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                    double y, int32_t width, int32_t height, double opacity);
// Twin of dab mode 7 (random build-up): draws the same random bytes from the shared sequence in the same order.
void RandomBuildUpDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                            double y, int32_t width, int32_t height, double opacity);

// One row of the one-colour colour kernel (SSE2, with wide its AVX2 form where the processor has it): destination =
// blend255(source, colour, w) on all four bytes, with w the coverage's high byte or its table entry, scaled by the
// stencil byte when a stencil is given; coverage 0 or weight 0 copies the source and weight 255 writes the colour.
using tFlatColourRow = void (*)(const cRGBAPixel* source, cRGBAPixel* destination, const uint16_t* coverage,
                                const uint8_t* stencil, const uint8_t* table, int32_t width, cRGBAPixel colour);
tFlatColourRow GetFlatColourRow(bool stencil, bool table, bool wide = true);

} // namespace nPaintVector
