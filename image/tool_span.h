#pragma once
#include <cstdint>

#include "image/dab_coverage.h"
#include "image/rgba_block.h"

class cMask8Block;
class cMask16Block;

// What the tool span kernels read from the tool framework's paint context: the canvas size, the stroke's images,
// masks and colours. The framework fills it from its context; the dab view (coverage buffer and paper) is the same
// one the dab coverage kernels receive, so one record serves both passes of a stroke.
//
// Every image and mask is canvas-sized (width x height or larger). A kernel does nothing when the source or the
// destination is missing or smaller than the canvas, and treats a spare image or stencil that is smaller as absent.
struct cToolSpanContext {
    // Coverage buffer and paper mask (the paper may be null).
    cDabTarget mDab;
    // The canvas size every runner clips against.
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // The layer image as it was when the stroke began, and the layer image being painted.
    const cRGBABlock* mSource = nullptr;
    cRGBABlock* mDestination = nullptr;
    // The image kept aside by the spare-copy commands (drawing mode 1); may be null.
    const cRGBABlock* mSpare = nullptr;
    // Bound only while the stencil is switched on; may be null.
    const cMask8Block* mStencil = nullptr;
    // The first and second pen colours (premultiplied), read at every kernel call; null reads as transparent.
    const cRGBAPixel* mColour = nullptr;
    const cRGBAPixel* mSecondColour = nullptr;
    // 256 colours sampled from the current gradient while the tool paints with one, else null.
    const cRGBAPixel* mRamp = nullptr;
    // 0 paints every row, 1 skips odd canvas rows, 2 skips even canvas rows.
    int32_t mFieldSkip = 0;
    // The image the clone modes copy from, as the framework chose it; null means the source image.
    const cRGBABlock* mCloneSource = nullptr;

    // Non-zero when the canvas row is not painted under the field skip mode.
    int32_t IsRowSkipped(int32_t row) const { return mFieldSkip == 1 ? (row & 1) : mFieldSkip == 2 ? (~row & 1) : 0; }
    const cRGBABlock* GetCloneSource() const { return mCloneSource ? mCloneSource : mSource; }
};

// A tool span kernel: composes the destination rectangle of width x height at canvas position (x, y) (already
// clipped) from the source, with coverage sample (maskX + j, maskY + i) going with pixel (x + j, y + i), through the
// optional 256-byte opacity table.
using tToolSpanKernel = void (*)(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y,
                                 int32_t width, int32_t height, const cToolSpanContext& context, const uint8_t* table);

// An oil brush kernel: the same arguments and a shading table of 512 colours indexed by the coverage slope. The two
// oil kernels need both tables and paint nothing without them.
using tOilSpanKernel = void (*)(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y,
                                int32_t width, int32_t height, const cToolSpanContext& context, const uint8_t* table,
                                const cRGBAPixel* shading);

// The kernel of a drawing mode; numbers without a kernel of their own get the colour kernel of mode 0, and mode 0
// gives the relief colour kernel while the developer relief switch is on. The filter modes (7, 8, 9, 11-14, 17, 19,
// 20, 40) get the kernels of image/filter_modes.h. Never null.
tToolSpanKernel GetToolSpanKernel(int32_t mode);

// Clips the rectangle against the canvas (a part left of or above it moves the mask origin by the same amount) and
// runs the kernel when something is left. The caller guarantees that the mask covers the clipped rectangle; the
// kernels still cut the rectangle to the mask and images they are given, so nothing is read outside them.
void RunToolSpanKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                       int32_t height, const cToolSpanContext& context, const uint8_t* table, tToolSpanKernel kernel);

// 0 the oil colour kernel, 2 the oil behind kernel, any other mode the kernel of GetToolSpanKernel (which ignores
// the shading table). Never null.
tOilSpanKernel GetOilSpanKernel(int32_t mode);

// The clipping of RunToolSpanKernel; the shading table is passed on to the kernel.
void RunOilSpanKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                      int32_t height, const cToolSpanContext& context, const uint8_t* table, const cRGBAPixel* shading,
                      tOilSpanKernel kernel);

// Row operations of drawing modes 41-44: count pixels from source into destination with one weight (0-255) per
// pixel. Lighten and darken take the colour as stored; dodge and burn do not use it. A pixel whose weight is 0 is
// copied unchanged.
void DodgeRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
              cRGBAPixel colour);
void BurnRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
             cRGBAPixel colour);
void LightenRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
                cRGBAPixel colour);
void DarkenRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
               cRGBAPixel colour);

// Process-wide values of other subsystems, set by them.
// The healing brush's offset (current pen sample minus the healing anchor) and the pantograph offset; both (0, 0)
// at start.
void SetHealingOffset(int32_t x, int32_t y);
void GetHealingOffset(int32_t* x, int32_t* y);
void SetPantographOffset(int32_t x, int32_t y);
void GetPantographOffset(int32_t* x, int32_t* y);
// The noise mode draws from the shared random source, and mode 0 paints as relief colour while the developer relief
// switch is on: both are the hooks of image/paint_hooks.h (SetDabRandomSource, SetDabReliefSwitchQuery).
