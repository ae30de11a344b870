#pragma once
// The colour factory: every pixel of an image recomputed by three formulas of the formula language
// (foundation/formula.h). The start formula runs once, the row formula at the start of every row and the pixel
// formula for every pixel; the pixel's straight colour passes in and out through the variables R, G, B and A (0..1),
// its place through X and Y, the image size through W and H. Every other letter keeps its value from pixel to pixel,
// so the start and row formulas can prepare values for the pixel formula.
#include <cstdint>
#include <string>

#include "foundation/wide_string.h"

class cRGBABlock;

// The most formula instructions one run of the colour factory may execute (the sum over the start formula, every
// row and every pixel, counted before anything runs): a few seconds of work.
inline constexpr int64_t kColorFactoryWorkLimit = 2000000000;

enum class eColorFactoryResult {
    kDone,
    // A formula that is not blank does not compile: nothing ran, the destination is unchanged.
    kFormulaRefused,
    // The formulas would execute more than the work limit over this image (or there is no memory to compile them):
    // nothing ran.
    kTooMuchWork,
};

struct cColorFactoryOutcome {
    eColorFactoryResult result = eColorFactoryResult::kDone;
    // The refused formula: 0 start, 1 row, 2 pixel; -1 when none.
    int32_t formula = -1;
    // The compiler's messages about the refused formula.
    std::string diagnostics;
};

// Runs the three formulas over the source into the destination (at least the source's size; pixel (x, y) is written
// at the destination's own row length). A blank formula does nothing. Each formula gets ";" appended, so a final ";"
// may be left out.
cColorFactoryOutcome RunColorFactory(const cRGBABlock& source, cRGBABlock& destination, const cWString& start,
                                     const cWString& row, const cWString& pixel,
                                     int64_t workLimit = kColorFactoryWorkLimit);
// What RunColorFactory would answer for a source of the size, without running anything.
cColorFactoryOutcome CheckColorFactory(int32_t width, int32_t height, const cWString& start, const cWString& row,
                                       const cWString& pixel, int64_t workLimit = kColorFactoryWorkLimit);
