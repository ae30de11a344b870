#pragma once
#include <cstdint>

#include "image/paint_hooks.h"

class cMask8Block;
class cMask16Block;
class cRGBABlock;

// Where a brush stroke accumulates its dabs: the stroke's canvas-sized 16-bit coverage buffer and the optional
// canvas-sized 8-bit paper mask (its rows advance by the coverage width). The paint context of the tool framework
// hands its buffers to the kernels through this view.
struct cDabTarget {
    cMask16Block* mCoverage = nullptr;
    const cMask8Block* mPaper = nullptr;
};

// A dab coverage kernel: accumulates the dab mask, from mask sample (maskX, maskY), into the coverage rectangle
// of width x height at canvas position (x, y) (already clipped to be 0 or more), with the given opacity.
using tDabCoverageKernel = void (*)(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target,
                                    double x, double y, int32_t width, int32_t height, double opacity);

// An image coverage kernel: accumulates the alpha of image pixel (imageX + j, imageY + i) into coverage pixel
// (x + j, y + i).
using tImageCoverageKernel = void (*)(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cDabTarget& target,
                                      int32_t x, int32_t y, int32_t width, int32_t height, double opacity);

// Dab modes: 0 build-up (also any unknown number), 1 add, 2 subtract, 3 maximum, 4 random add (random build-up
// while the developer relief switch is on), 5 random subtract, 6 response table, 7 random build-up. Never null.
tDabCoverageKernel GetDabCoverageKernel(int32_t dabMode);

// Clips the rectangle against the coverage buffer (a part left of or above the canvas moves the mask origin and
// drops the fraction) and runs the kernel when something is left. A null kernel or coverage does nothing.
void RunDabCoverageKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                          double y, int32_t width, int32_t height, double opacity, tDabCoverageKernel kernel);

// Kinds: 2 subtract, 3 maximum, any other build-up. Never null.
tImageCoverageKernel GetImageCoverageKernel(int32_t kind);

// The process-wide response table of dab mode 6 (256 factors), filled by the caller before running that mode.
float* DabResponseTable();

// The random modes draw from, and mode 4 reads the relief switch of, the hooks of image/paint_hooks.h.
