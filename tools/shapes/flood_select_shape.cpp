#include "tools/shapes/flood_select_shape.h"

#include "config/localisation.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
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

// One click of the tool at the fill point: the press with its buttons, the fill and the release.
void FloodSelectFill(cFloodSelectShape* flood) {
    cPaintContext* context = nShapeParts::ShapeContext(flood);
    cTool* tool = context != nullptr ? context->tool : nullptr;
    if (tool == nullptr) {
        return;
    }
    tool->BeginStroke(context, flood->fillPoint, 0);
    tool->Dab(context, flood->fillPoint, kSelectFlag);
    context->FlushDirtyRect();
    tool->EndStroke(context, flood->fillPoint, 0);
}

// Apply repeats the last click: the selection once, on the current image; the cut on every image of the frames
// selected for the layer, as one undo step.
uint8_t FloodSelectApply(cShape* shape) {
    auto* flood = static_cast<cFloodSelectShape*>(shape);
    if (flood->pressSeen == 0 || flood->down != 0) {
        return 0;
    }
    if (flood == &gFloodSelect) {
        FloodSelectFill(flood);
        return 1;
    }
    const cWString& name = GetShapeDisplayName(flood);
    const cWString title = name + cWString(u" ") + GetLocalizedText(nShapeParts::kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [flood]() { FloodSelectFill(flood); });
    return 1;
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
    shape.Apply = FloodSelectApply;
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
    shape.Apply = FloodSelectApply;
    shape.down = 0;
    shape.pressButtons = 0;
    return &shape;
}

void FloodSelectPenEvent(cShape* shape, cPenEvent& event) {
    auto* flood = static_cast<cFloodSelectShape*>(shape);
    cPaintContext* context = nShapeParts::ShapeContext(shape);
    cTool* tool = context != nullptr ? context->tool : nullptr;
    if (tool == nullptr) {
        return;
    }
    // Shift keeps the pointer's drag after the press to the line from where it last was, as with the flood fill.
    if (flood->down == 0) {
        ApplyPointerConstraint(event);
    } else {
        ConstrainLineFromAnchor(flood->fillPoint, event);
    }
    if (nShapeParts::IsButtonHeld(event)) {
        if (flood->down == 0) {
            flood->down = 1;
            flood->pressButtons = event.buttons;
            nShapeNeighbours::Hooks().SetStrokeInProgress(true);
        }
        flood->fillPoint = event;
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
    flood->fillPoint = event;
    flood->fillPoint.buttons = flood->pressButtons;
    flood->pressSeen = 1;
    FloodSelectFill(flood);
}
