#pragma once
// Test support for the tool span and image dab kernels: the context that binds a test's canvas buffers.
#include <cstdint>

#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"

// The context over a canvas of width x height; a null buffer stays unbound, everything else keeps its default.
inline cToolSpanContext CanvasContext(int32_t width, int32_t height, const cRGBABlock* source, cRGBABlock* destination,
                                      cMask16Block* coverage, const cMask8Block* paper, const cMask8Block* stencil,
                                      const cRGBAPixel* colour) {
    cToolSpanContext context;
    context.mDab = cDabTarget{coverage, paper};
    context.mWidth = width;
    context.mHeight = height;
    context.mSource = source;
    context.mDestination = destination;
    context.mStencil = stencil;
    context.mColour = colour;
    return context;
}
