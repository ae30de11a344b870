#include "tools/shapes/position_shape.h"

#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

struct cPositionShapeState {
    cPositionShapeState() {
        InitPositionTransform(&held);
        InitPositionTransform(&dragStart);
    }
    cPositionTransform held;
    cPositionTransform dragStart;
    cPenEvent sample{};
};

cPositionShapeState& State() {
    static cPositionShapeState state;
    return state;
}

// Made at start-up, not on the first use, as the program's start sets the shape's records.
[[maybe_unused]] const cPositionShapeState& gStartState = State();

} // namespace

cPositionTransform& GetPositionShapeTransform() {
    return State().held;
}

cPositionTransform& GetPositionShapeDragStart() {
    return State().dragStart;
}

void ResetPositionShapeState() {
    InitPositionTransform(&State().held);
}

cPenEvent& GetPositionShapeSample() {
    return State().sample;
}

void RefreshPositionFeedback(bool preview) {
    cPaintContext& ctx = GetMainPaintContext();
    ctx.RequestRedraw();
    if (!preview) {
        return;
    }
    if (cTool* tool = GetCurrentTool(); tool != nullptr && tool->Hover != nullptr) {
        tool->Hover(&ctx, State().sample, 1);
    }
}
