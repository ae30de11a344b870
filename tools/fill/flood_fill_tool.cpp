#include "tools/fill/flood_fill_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "image/mask_block.h"
#include "image/tool_span.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_point_list.h"

namespace {

// The list's bounds as whole pixels clipped to the context; false when nothing of it lies on the image.
bool ClippedBounds(const cPaintContext* ctx, const cShapePointList* list, int32_t& x, int32_t& y, int32_t& width,
                   int32_t& height) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    if (list == nullptr || GetPointListBounds(list, &minX, &minY, &maxX, &maxY) == 0) {
        return false;
    }
    const int32_t left = std::max(int32_t(std::floor(minX)), 0);
    const int32_t top = std::max(int32_t(std::floor(minY)), 0);
    const int32_t right = std::min(int32_t(std::floor(maxX)), ctx->width - 1);
    const int32_t bottom = std::min(int32_t(std::floor(maxY)), ctx->height - 1);
    if (right < left || bottom < top) {
        return false;
    }
    x = left;
    y = top;
    width = right - left + 1;
    height = bottom - top + 1;
    return true;
}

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
    if (ctx->coverage == nullptr || !ClippedBounds(ctx, points, x, y, width, height)) {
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
