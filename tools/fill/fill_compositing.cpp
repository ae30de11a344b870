/*
 * Paints a rectangle of a fill from its coverage, trying the paint sources in a fixed order:
 * erase, brush map, plain colour, one-colour ramp, then a gradient by shape. An opacity map is
 * applied ahead of the last four and does not replace them. Strength comes from the tool's
 * opacityTable, so RebuildOpacityTable has to run after Opacity changes and before the next
 * composite. Mapping modes, gradient shape and the stored vector samples sit in the shared state
 * behind GetFillMapState, while the vector coordinates used for painting are read from the tool.
 */
#include "tools/fill/fill_compositing.h"

#include <algorithm>
#include <cmath>

#include "image/image_dab.h"
#include "image/mask_block.h"
#include "image/tool_span.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/gradient_fill.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape_seams.h"

namespace {

constexpr int32_t kEraseMode = 6;

// A function-local static is built on first use, so hooks can be set during start-up whatever the
// order of static initialisation.
cOpacityMapHooks& OpacityMapHooks() {
    static cOpacityMapHooks hooks;
    return hooks;
}

} // namespace

// Replaces both pointers at once; one left null makes GetFillVectorKind take mode 0 for that axis.
void SetOpacityMapHooks(const cOpacityMapHooks& hooks) {
    OpacityMapHooks() = hooks;
}

void CompositeFill(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr || ctx->coverage == nullptr || !ctx->coverage->HasSamples()) {
        return;
    }
    // Clip to the canvas and the coverage buffer, so the per-pixel passes below never leave them.
    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    // The right edge comes from the unclipped x, so cutting the left side does not shift it: x =
    // -5 with width 20 gives x0 = 0, x1 = 15. The 64-bit sum keeps x + width from overflowing.
    const int32_t x1 = int32_t(std::min<int64_t>({int64_t(x) + width, ctx->width, ctx->coverage->mWidth}));
    const int32_t y1 = int32_t(std::min<int64_t>({int64_t(y) + height, ctx->height, ctx->coverage->mHeight}));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    x = x0;
    y = y0;
    width = x1 - x0;
    height = y1 - y0;
    cToolSpanContext span = ctx->GetSpanContext();
    if (tool->erase) {
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, tool->opacityTable,
                          GetToolSpanKernel(kEraseMode));
        return;
    }
    if (tool->opacityMapOn) {
        // The curves shape the fill by the modes of the fill's own map.
        if (tool->opacityMap != nullptr && cOpacityMapping::GetCurrent() != tool->opacityMap) {
            tool->opacityMap->MakeCurrent();
        }
        // fillX1 and fillY1 are the last filled pixels, so 1 is added to get the far edge: columns
        // 0 to 255 span 0 to 256.
        ApplyOpacityCurves(ctx, x, y, width, height, tool->fillX0, tool->fillY0, tool->fillX1 + 1.0, tool->fillY1 + 1.0,
                           tool->vectorStartX, tool->vectorStartY, tool->vectorEndX, tool->vectorEndY);
    }
    const cFillMapState& state = GetFillMapState();
    const tToolImageSpanKernel imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
    if (state.brushMapOn) {
        // The two modes travel in one integer, X in the high 16 bits and Y in the low: X 1 with Y
        // 2 gives 0x10002. The mask stops a negative Y from overwriting X.
        RenderTextureFill(ctx, x, y, width, height, tool->fillX0, tool->fillY0, tool->fillX1 + 1.0, tool->fillY1 + 1.0,
                          tool->opacityTable, state.xMappingMode << 16 | (state.yMappingMode & 0xFFFF), imageKernel);
        return;
    }
    // A kernel set on the context wins over the default, but just for the two flat fills; the
    // brush map and the gradients use the kernel of the drawing mode.
    const tToolSpanKernel kernel = ctx->spanKernel != nullptr ? ctx->spanKernel : GetToolSpanKernel(0);
    const cRGBAPixel* ramp = reinterpret_cast<const cRGBAPixel*>(ctx->gradientValues);
    if (ramp == nullptr) {
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, tool->opacityTable, kernel);
        return;
    }
    // A ramp of one opaque colour is that colour, laid down as a plain fill.
    const bool single = ramp[0].a == 255 && std::all_of(ramp, ramp + 256, [&](cRGBAPixel v) { return v == ramp[0]; });
    if (single) {
        // The span keeps a pointer to this copy, so it must stay alive until the kernel has run.
        const cRGBAPixel colour = ramp[0];
        span.mColour = &colour;
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, tool->opacityTable, kernel);
        return;
    }
    const double sx = tool->vectorStartX, sy = tool->vectorStartY, ex = tool->vectorEndX, ey = tool->vectorEndY;
    const uint8_t* table = tool->opacityTable;
    // Shapes 0 and 2 share the linear renderer and differ in its flag; a number outside 0 to 4
    // paints nothing.
    switch (state.gradientShape) {
    case 0:
        RenderLinearGradient(ctx, x, y, width, height, sx, sy, ex, ey, table, 0, imageKernel);
        break;
    case 1:
        RenderRadialGradient(ctx, x, y, width, height, sx, sy, ex, ey, table, 0, imageKernel);
        break;
    case 2:
        RenderLinearGradient(ctx, x, y, width, height, sx, sy, ex, ey, table, 1, imageKernel);
        break;
    case 3:
        RenderConicalGradient(ctx, x, y, width, height, sx, sy, ex, ey, table, 0, imageKernel);
        break;
    case 4:
        RenderSquareGradient(ctx, x, y, width, height, sx, sy, ex, ey, table, 0, imageKernel);
        break;
    default:
        break;
    }
}

void RebuildOpacityTable(cFillTool* tool) {
    if (tool == nullptr) {
        return;
    }
    for (int32_t i = 0; i < 256; ++i) {
        // Rounds down: entry 255 at Opacity 50 is 127.5 and becomes 127. Opacity above 100 is
        // capped at 255, and a NaN or infinite product becomes 0, because converting such a value
        // to a byte is undefined.
        const double v = std::floor(double(i) * tool->Opacity * 0.01);
        tool->opacityTable[i] = uint8_t(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0);
    }
}

void GetFillVector(cPenEvent& start, cPenEvent& end) {
    start = GetFillMapState().vectorStart;
    end = GetFillMapState().vectorEnd;
}

void SetFillVector(const cPenEvent& start, const cPenEvent& end) {
    GetFillMapState().vectorStart = start;
    GetFillMapState().vectorEnd = end;
}

// The gradient is asked first and always decides when it is on, so the opacity map's modes count
// just for fills without one. Button bit 2 in the sample suppresses the handle in the gradient
// case alone.
int32_t GetFillVectorKind(cPaintContext* ctx, const cPenEvent* sample) {
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr) {
        return 0;
    }
    if (tool->usesGradient) {
        if (sample != nullptr && (sample->buttons & 2) != 0) {
            return 0;
        }
        switch (GetFillMapState().gradientShape) {
        case 0:
        case 2:
        case 4:
            return 1;
        case 1:
            return 2;
        case 3:
            return 3;
        default:
            return 0;
        }
    }
    if (tool->opacityMapOn) {
        const cOpacityMapHooks& hooks = OpacityMapHooks();
        const int32_t xMode = hooks.getXMode != nullptr ? hooks.getXMode(tool->opacityMap) : 0;
        const int32_t yMode = hooks.getYMode != nullptr ? hooks.getYMode(tool->opacityMap) : 0;
        // X is tested for both modes before Y is looked at: X center with Y vect gives 2, not 1.
        if (xMode == kOpacityMapModeVect) {
            return 1;
        }
        if (xMode == kOpacityMapModeCenter) {
            return 2;
        }
        if (yMode == kOpacityMapModeVect) {
            return 1;
        }
        if (yMode == kOpacityMapModeCenter) {
            return 2;
        }
    }
    return 0;
}

uint8_t GetFillAutoPickColor(cPaintContext* ctx) {
    const cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    return tool != nullptr ? tool->AutoPickColor : 0;
}

void InstallFillVectorHooks() {
    cFillVectorHooks hooks;
    hooks.getFillVectorMode = GetFillVectorKind;
    hooks.storeFillVector = SetFillVector;
    hooks.loadFillVector = GetFillVector;
    SetFillVectorHooks(hooks);
}
