#pragma once
#include <cstdint>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/blend_span.h"
#include "image/rgba_block.h"
#include "image/rle_compose.h"

// The paint modes: numbers, internal names, display names, and the dispatch from a number to its kernels.
// Number 13 behaves like 12 (Copy); 14 (source inside destination) has kernels but no name; every number outside
// 1-29 composes and is named as Color.
enum eBlendingModesRGBA : int32_t {
    kBlendColor = 0,
    kBlendBehind = 1,
    kBlendErase = 2,
    kBlendShade = 3,
    kBlendLight = 4,
    kBlendColorize = 5,
    kBlendHue = 6,
    kBlendAdd = 7,
    kBlendSub = 8,
    kBlendMultiply = 9,
    kBlendScreen = 10,
    kBlendReplace = 11,
    kBlendCopy = 12,
    kBlendCopy2 = 13,
    kBlendInside = 14,
    kBlendDifference = 15,
    kBlendDivide = 16,
    kBlendOverlay = 17,
    kBlendLight2 = 18,
    kBlendShade2 = 19,
    kBlendHardLight = 20,
    kBlendSoftLight = 21,
    kBlendGrainExtract = 22,
    kBlendGrainMerge = 23,
    kBlendSub2 = 24,
    kBlendDarken = 25,
    kBlendLighten = 26,
    kBlendValue = 27,
    kBlendSaturation = 28,
    kBlendOverlay2 = 29,
};

// Where display names come from: the localised text of an id (empty when missing). The application sets it at
// start-up; set after the registry was filled, the display names are taken again from it. Setting none keeps the
// names already taken; without any lookup they are empty.
using tBlendingModeTextLookup = cWString (*)(uint32_t textId);
void SetBlendingModeTextLookup(tBlendingModeTextLookup lookup);

// Fills the three parallel lists (28 rows) once; safe to call from several threads at once.
void RegisterBlendingModes();
const cValueArray<int32_t>& GetBlendingModeNumbers();
const cWStringList& GetBlendingModeNames();
const cWStringList& GetBlendingModeDisplayNames();
cWString GetBlendingModeName(int32_t mode);
cWString GetBlendingModeDisplayName(int32_t mode);

tBlendSpanKernel GetBlendingModeSpanKernel(int32_t mode);
// True when the mode's span kernel leaves every destination pixel under a source word of 0 as it is, at every
// opacity and on both paths: all modes but Behind (it fills uncovered pixels), Copy (13 too) and Inside (they clear
// under an empty source). Such a span may go through BlendSpanPaintedRuns.
bool BlendingModeKeepsUnderEmptySource(int32_t mode);
tBlendSpanFullKernel GetBlendingModeFullKernel(int32_t mode);
// The run-length row kernel of a mode (13 shares Copy; numbers outside 1-29 get Color). Callers keep the kernel for
// a whole blending step; the vector twin is handed out where one exists and the processor switch is on at the call.
tBlendRunKernel GetBlendingModeRunKernel(int32_t mode);
void ApplyBlendingModeSpanWithOpacity(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity,
                                      int32_t mode);
void ApplyBlendingModeSpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t mode);

// Scales a run in place by factor / 256 (only the low 16 bits of factor count): 256 or more leaves it, 0 clears it.
void ScaleSpanByOpacity(cRGBAPixel* pixels, int32_t count, int32_t factor);
