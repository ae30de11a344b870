#include "tools/shapes/flood_select_shape.h"

#include "config/localisation.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

constexpr uint32_t kTextFloodSelect = 24584;
constexpr uint32_t kTextFloodCut = 23786;
constexpr int32_t kPreviewFlag = 1;
constexpr int32_t kSelectFlag = 2;

cFloodSelectShape gFloodSelect;
cFloodSelectShape gFloodCut;

void ActivateFloodSelect(cShape* shape) {
    static_cast<cFloodSelectShape*>(shape)->down = 0;
}

// A preview left on the canvas goes with the shape.
void HideFeedback(cShape* shape, const cWString* arguments) {
    (void)arguments;
    nShapeParts::ShapeContext(shape)->ClearFeedbackRect();
}

cShape* FillFloodShape(cFloodSelectShape& shape, uint32_t name, const char* key) {
    static_cast<cShape&>(shape) = cShape{};
    shape.displayName = &GetLocalizedText(name);
    shape.key = key;
    shape.paints = 0;
    shape.PenEvent = FloodSelectPenEvent;
    shape.HideFeedback = HideFeedback;
    shape.Deactivate = HideFeedback;
    shape.Activate = ActivateFloodSelect;
    shape.Abort = HideFeedback;
    shape.down = 0;
    shape.pressButtons = 0;
    return &shape;
}

} // namespace

cShape* SelectCutFloodShape() {
    ActivateBrushCutToolAlt();
    return FillFloodShape(gFloodCut, kTextFloodCut, "cutflood");
}

cShape* SelectSelectFloodShape() {
    ActivateSelectionToolAlt();
    cFloodSelectShape& shape = gFloodSelect;
    static_cast<cShape&>(shape) = cShape{};
    shape.displayName = &GetLocalizedText(kTextFloodSelect);
    shape.key = "selectflood";
    shape.paints = 0;
    shape.PenEvent = FloodSelectPenEvent;
    shape.HideFeedback = HideFeedback;
    shape.Deactivate = HideFeedback;
    shape.Activate = ActivateFloodSelect;
    shape.Abort = HideFeedback;
    shape.down = 0;
    shape.pressButtons = 0;
    return &shape;
}

void FloodSelectPenEvent(cShape* shape, cPenEvent& event) {
    auto* flood = static_cast<cFloodSelectShape*>(shape);
    cPaintContext* context = nShapeParts::ShapeContext(shape);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    if (nShapeParts::IsButtonHeld(event)) {
        if (flood->down == 0) {
            flood->down = 1;
            flood->pressButtons = event.buttons;
            nShapeNeighbours::Hooks().SetStrokeInProgress(true);
        }
        tool->PreviewDab(context, event, kPreviewFlag);
        return;
    }
    if (flood->down == 0) {
        nShapeParts::HoverWithCurrentTool(shape, event);
        return;
    }
    flood->down = 0;
    nShapeNeighbours::Hooks().SetStrokeInProgress(false);
    // The stroke starts with the buttons of the press, so that a second-button click subtracts.
    cPenEvent start = event;
    start.buttons = flood->pressButtons;
    tool->BeginStroke(context, start, 0);
    tool->Dab(context, event, kSelectFlag);
    context->FlushDirtyRect();
    tool->EndStroke(context, event, 0);
}
