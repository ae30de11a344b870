#pragma once
// The special brush, tool kind 11: instead of laying down the pen colour it reworks the pixels already in the image,
// in one of seven drawing modes of its own. Smear, impress and colorsmear carry a colour averaged under each dab and
// paint it through the dab; shift and mixer carry a patch of pixels (the pick-up image) from dab to dab; Warp In and
// Warp Out gather coverage and move the pixels along its slope when the region is composited.
//
// User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"
#include "tools/brushes/brush_template.h"

class cToolKind;
class cMask8Block;
class cMask16Block;
struct cAIMenuItem;

// The brush's drawing modes (the codes of its own mode lists, in list order smear, shift, mixer, impress, colorsmear,
// Warp In, Warp Out).
inline constexpr uint32_t kSpecialModeSmear = 10;
inline constexpr uint32_t kSpecialModeShift = 28;
inline constexpr uint32_t kSpecialModeMixer = 31;
inline constexpr uint32_t kSpecialModeImpress = 30;
inline constexpr uint32_t kSpecialModeColorSmear = 39;
inline constexpr uint32_t kSpecialModeWarpIn = 32;
inline constexpr uint32_t kSpecialModeWarpOut = 33;
inline constexpr int32_t kSpecialModeCount = 7;

// The brush record: the engine's settings block, whose preview image is also the pick-up image of shift and mixer,
// and the colour carried from dab to dab.
struct cSpecialBrushTool : cBrushTool {
    cRGBAPixel carriedColour{};
};

// Construction's defaults: radius 20, power 100, opacity 100, spacing off at 12.5, no connections, the flat profile.
// Reset gives the same with power 50.
cBrushDefaults SpecialBrushDefaults();

// A new special brush of the kind, in smear mode; null when memory runs out.
cSpecialBrushTool* NewSpecialBrush(cToolKind* kind);

// Registers the special brush's factory for kind 11.
void RegisterSpecialBrushTool();

// The two mode lists shared by every special brush (built on first use): the menu list with the localised texts and
// the actions "Drawing Mode 1" to "Drawing Mode 7", and the list of script names.
cAIMenuItem* GetSpecialBrushModeMenu();
cAIMenuItem* GetSpecialBrushModeNames();

// Entry i = trunc(i x (k x 0.01)) in reals, k = 100 in the warp modes, else Opacity.
void BuildSpecialOpacityTable(cSpecialBrushTool* brush);

// The pixel work of the direct modes, on whole pixels. The mask sample (j, i) goes with pixel (x + j, y + i); every
// function clips to the images it is given and reads and writes nothing outside them.
//
// d255(v): a product of two 8-bit quantities divided by 255 with rounding (arithmetic shifts).
inline int32_t SpecialDivide255(int32_t v) {
    return ((v + 128) + ((v + 128) >> 8)) >> 8;
}
// The mask-weighted average of the image under the mask. Field mode 1 reads the odd image rows only, 2 the even
// ones. Premultiplied: each channel's weighted mean, rounded; straight: alpha 255 and each colour channel
// 255 x sum / alpha sum, rounded, or the fallback when the alpha sum is below 5. Nothing under the mask gives the
// fallback.
cRGBAPixel AverageUnderMask(const cMask16Block& mask, const cRGBABlock* image, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t fieldMode, cRGBAPixel fallback, bool premultiplied);
// Moves the target toward the colour by a = strength x table[m >> 8] >> 8 at each mask value m > 0 (scaled by the
// stencil when there is one); a = 255 stores the colour. The target is clipped to canvasWidth x canvasHeight.
void PaintColourThroughMask(const cMask16Block& mask, int32_t x, int32_t y, int32_t width, int32_t height,
                            cRGBABlock* target, int32_t canvasWidth, int32_t canvasHeight, const cMask8Block* stencil,
                            const uint8_t* table, int32_t strength, cRGBAPixel colour);
// The colour the special brush carries (the tool of the context) filled through the coverage into the context's work
// image, clipped to the clip, through the stencil when there is one (cMask16Block::FillColourThrough).
void FillToolColourThrough(const cMask16Block& coverage, int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t width,
                           int32_t height, cPaintContext* ctx, const uint8_t* table, int32_t opacity);
// Moves the target toward the source pixel (sx + j, sy + i) by u = strength x (t >> 8) >> 8 at each mask value
// t > 0 (with a stencil, strength x d255(stencil x (t >> 8)) >> 8), mask sample (maskX + j, maskY + i).
void BlendImageThroughMask(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cRGBABlock& source, int32_t sx,
                           int32_t sy, cRGBABlock* target, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t canvasWidth, int32_t canvasHeight, const cMask8Block* stencil, int32_t strength);

// The dab render: one dab of the sample in the brush's mode; flags 1 marks the first dab of a stroke.
void SpecialBrushDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
