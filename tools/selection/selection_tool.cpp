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
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    cSelectionMask* selection = GetSelectionMask();
    if (ctx->coverage == nullptr || selection == nullptr ||
        !GetClippedPointListBounds(points, ctx->width, ctx->height, x, y, width, height)) {
        return;
    }
    ctx->coverage->FillRect(x, y, x + width - 1, y + height - 1, 0);
    if (RasterizePointList(ctx, points, 1) != 0) {
        selection->ApplyCoverage(ctx->coverage, x, y, width, height);
    }
    ctx->coverage->FillRect(x, y, x + width - 1, y + height - 1, 0);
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
