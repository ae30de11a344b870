#include "tools/fill/flood_fill_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/tool_span.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_point_list.h"

namespace {

void FillCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    tToolSpanKernel kernel = ctx->spanKernel != nullptr ? ctx->spanKernel : GetToolSpanKernel(0);
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), nullptr, kernel);
}

// The polygon's interior becomes coverage, is composited at once and leaves the coverage buffer clear again.
void FillPolygonSlot(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                     int32_t flags) {
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
    (void)flags;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (ctx->coverage == nullptr || !GetClippedPointListBounds(points, ctx->width, ctx->height, x, y, width, height)) {
        return;
    }
    ctx->coverage->FillRect(x, y, x + width - 1, y + height - 1, 0);
    if (RasterizePointList(ctx, points, 1) == 0) {
        return;
    }
    ctx->AddDirtyRect(x, y, width, height);
    ctx->FlushDirtyRect();
    ctx->coverage->FillRect(x, y, x + width - 1, y + height - 1, 0);
}

} // namespace

cTool* CreateFloodFillTool() {
    cTool* tool = static_cast<cTool*>(::operator new(sizeof(cTool), std::nothrow));
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->CompositeRegion = FillCompositeRegion;
    tool->FillPolygon = FillPolygonSlot;
    return tool;
}

void RegisterFloodFillTool() {
    RegisterToolFactory(kToolKindFloodFill, CreateFloodFillTool);
}

void DisableFillMapFill(cTool* tool, int32_t value) {
    if (tool == nullptr || value != 1 || GetToolKindNumber(tool) != kToolKindFloodFill ||
        tool->ParseScriptArgs == nullptr) {
        return;
    }
    cWString answer;
    tool->ParseScriptArgs(tool, cWString(u"map_fill off"), answer);
}
