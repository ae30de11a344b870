#include "tools/fill/fill_compositing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "document/custom_brush.h"
#include "image/image_dab.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape_seams.h"

namespace {

constexpr int32_t kEraseMode = 6;
constexpr double kCompositingPi = 3.14159265358979323846;

cOpacityMapHooks& OpacityMapHooks() {
    static cOpacityMapHooks hooks;
    return hooks;
}

uint8_t Scale(uint8_t c, uint8_t strength) {
    const int32_t t = c * strength + 128;
    return uint8_t(((t >> 8) + t) >> 8);
}

cRGBAPixel ScalePixelBy(cRGBAPixel p, uint8_t strength) {
    return {Scale(p.b, strength), Scale(p.g, strength), Scale(p.r, strength), Scale(p.a, strength)};
}

cRGBAPixel RampColour(const uint32_t* ramp, double t) {
    const int32_t index = std::isfinite(t) ? std::clamp(int32_t(t * 255.0 + 0.5), 0, 255) : 0;
    const uint32_t v = ramp[index];
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Where along the ramp (0..1) the pixel centre lies for a gradient shape from the vector's start to its end: linear
// projects onto the vector, centre mirrors that about the start, circle and square measure the distance from the
// start (round or in the vector's own axes) against the vector's length, radial the angle about the start.
double GradientPosition(int32_t shape, double px, double py, double sx, double sy, double ex, double ey) {
    const double vx = ex - sx;
    const double vy = ey - sy;
    const double length2 = vx * vx + vy * vy;
    const double dx = px - sx;
    const double dy = py - sy;
    if (length2 <= 0.0) {
        return 0.0;
    }
    const double along = (dx * vx + dy * vy) / length2;
    switch (shape) {
    case 0:
        return std::clamp(along, 0.0, 1.0);
    case 2:
        return std::clamp(std::fabs(along), 0.0, 1.0);
    case 1:
        return std::clamp(std::sqrt((dx * dx + dy * dy) / length2), 0.0, 1.0);
    case 3: {
        double angle = std::atan2(dy, dx) - std::atan2(vy, vx);
        angle = std::fmod(angle + 4.0 * kCompositingPi, 2.0 * kCompositingPi);
        return angle / (2.0 * kCompositingPi);
    }
    default: {
        const double across = (dx * -vy + dy * vx) / length2;
        return std::clamp(std::max(std::fabs(along), std::fabs(across)), 0.0, 1.0);
    }
    }
}

// Runs the image kernel of the tool's drawing mode with an image of the rectangle whose pixels the source gives,
// each scaled by the opacity table's entry for its coverage.
template <typename tSource>
void ComposeThroughCoverage(cPaintContext* ctx, const cFillTool* tool, int32_t x, int32_t y, int32_t width,
                            int32_t height, tSource source) {
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height, 1));
    if (!image || !image->HasPixels()) {
        return;
    }
    for (int32_t r = 0; r < height; ++r) {
        const uint16_t* c = ctx->coverage->Row(y + r) + x;
        cRGBAPixel* out = image->Row(r);
        for (int32_t col = 0; col < width; ++col) {
            const uint8_t strength = tool->opacityTable[c[col] >> 8];
            out[col] = strength != 0 ? ScalePixelBy(source(x + col, y + r), strength) : cRGBAPixel{0, 0, 0, 0};
        }
    }
    const cToolSpanContext span = ctx->GetSpanContext();
    RunToolImageSpanKernel(*image, 0, 0, span, x, y, width, height, 1.0,
                           GetToolImageSpanKernel(int32_t(tool->drawingMode)));
}

// A coordinate of the fill box mapped into the brush image: stretched over the box, tiled, or tiled with every other
// copy mirrored.
int32_t MapAxis(int32_t mode, int32_t offset, int32_t boxSize, int32_t size) {
    if (mode == 1) {
        return ((offset % size) + size) % size;
    }
    if (mode == 2) {
        const int32_t period = 2 * size;
        const int32_t m = ((offset % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    return std::clamp(int32_t(int64_t(offset) * size / std::max(boxSize, 1)), 0, size - 1);
}

} // namespace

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
    if (tool->opacityMapOn && OpacityMapHooks().apply != nullptr) {
        OpacityMapHooks().apply(tool->opacityMap, ctx->coverage, x, y, width, height, tool->fillX0, tool->fillY0,
                                tool->fillX1, tool->fillY1, tool->opacityTable, 0, tool->vectorStartX,
                                tool->vectorStartY, tool->vectorEndX, tool->vectorEndY);
    }
    const cFillMapState& state = GetFillMapState();
    if (state.brushMapOn) {
        cRGBABlock* brush = GetCustomBrushFrame(GetContextCustomBrush(), -1);
        if (brush == nullptr || !brush->HasPixels() || brush->mWidth <= 0 || brush->mHeight <= 0) {
            return;
        }
        const int32_t boxWidth = tool->fillX1 - tool->fillX0 + 1;
        const int32_t boxHeight = tool->fillY1 - tool->fillY0 + 1;
        ComposeThroughCoverage(ctx, tool, x, y, width, height, [&](int32_t px, int32_t py) {
            const int32_t bx = MapAxis(state.xMappingMode, px - tool->fillX0, boxWidth, brush->mWidth);
            const int32_t by = MapAxis(state.yMappingMode, py - tool->fillY0, boxHeight, brush->mHeight);
            return brush->Row(by)[bx];
        });
        return;
    }
    const tToolSpanKernel kernel = ctx->spanKernel != nullptr ? ctx->spanKernel : GetToolSpanKernel(0);
    const uint32_t* ramp = ctx->gradientColours;
    if (ramp == nullptr) {
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, tool->opacityTable, kernel);
        return;
    }
    const bool single = (ramp[0] >> 24) == 255 && std::all_of(ramp, ramp + 256, [&](uint32_t v) { return v == ramp[0]; });
    if (single) {
        const cRGBAPixel colour = RampColour(ramp, 0.0);
        span.mColour = &colour;
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, tool->opacityTable, kernel);
        return;
    }
    const int32_t shape = state.gradientShape;
    if (shape < 0 || shape > 4) {
        return;
    }
    const double sx = tool->vectorStartX, sy = tool->vectorStartY, ex = tool->vectorEndX, ey = tool->vectorEndY;
    ComposeThroughCoverage(ctx, tool, x, y, width, height, [&](int32_t px, int32_t py) {
        return RampColour(ramp, GradientPosition(shape, px + 0.5, py + 0.5, sx, sy, ex, ey));
    });
}

void RebuildOpacityTable(cFillTool* tool) {
    if (tool == nullptr) {
        return;
    }
    for (int32_t i = 0; i < 256; ++i) {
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
