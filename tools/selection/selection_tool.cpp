#include "tools/selection/selection_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_point_list.h"

namespace {

// The polygon's interior becomes coverage, which is added to the selection over the polygon's box; the coverage
// buffer is clear again afterwards.
void SelectPolygonSlot(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                       int32_t flags) {
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
    (void)flags;
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    cSelectionMask* selection = GetSelectionMask();
    if (ctx->coverage == nullptr || selection == nullptr || points == nullptr ||
        GetPointListBounds(points, &minX, &minY, &maxX, &maxY) == 0) {
        return;
    }
    const int32_t left = std::max(int32_t(std::floor(minX)), 0);
    const int32_t top = std::max(int32_t(std::floor(minY)), 0);
    const int32_t right = std::min(int32_t(std::floor(maxX)), ctx->width - 1);
    const int32_t bottom = std::min(int32_t(std::floor(maxY)), ctx->height - 1);
    if (right < left || bottom < top) {
        return;
    }
    ctx->coverage->FillRect(left, top, right, bottom, 0);
    if (RasterizePointList(ctx, points, 1) != 0) {
        selection->ApplyCoverage(ctx->coverage, left, top, right - left + 1, bottom - top + 1);
    }
    ctx->coverage->FillRect(left, top, right, bottom, 0);
}

} // namespace

cTool* CreateSelectionTool() {
    cTool* tool = static_cast<cTool*>(::operator new(sizeof(cTool), std::nothrow));
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->FillPolygon = SelectPolygonSlot;
    return tool;
}

void RegisterSelectionTool() {
    RegisterToolFactory(kToolKindSelection, CreateSelectionTool);
}
