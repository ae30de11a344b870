/*
 * Keeps the pointer to the current shape and calls a shape's pen and feedback slots, preparing the
 * paint context they work on before each call.
 */
#include "tools/shapes/shape.h"

#include "foundation/wide_string.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

cShape* gCurrentShape = nullptr;

} // namespace

void ShapeNoOp(cShape* shape, const cWString* arguments) {
    (void)shape;
    (void)arguments;
}

const cWString& GetShapeDisplayName(const cShape* shape) {
    // Static because a reference to it is returned and must stay valid after the call.
    static const cWString empty;
    return shape != nullptr && shape->displayName != nullptr ? *shape->displayName : empty;
}

cShape* GetCurrentShape() {
    return gCurrentShape;
}

void SetCurrentShapeRecord(cShape* shape) {
    gCurrentShape = shape;
}

void CallShapePenEvent(cShape* shape, cPenEvent& event) {
    if (shape == nullptr) {
        return;
    }
    cPaintContext& context = GetMainPaintContext();
    shape->paintContext = &context;
    if (cTool* tool = GetCurrentTool(); tool != nullptr) {
        // Without a current tool the context keeps the tool it already had.
        context.tool = tool;
    }
    shape->PenEvent(shape, event);
}

void DrawShapeFeedback(cShape* shape, cHudContext* overlay) {
    if (shape == nullptr || shape->DrawFeedback == nullptr) {
        return;
    }
    cPaintContext& context = shape->paintContext != nullptr ? *shape->paintContext : GetMainPaintContext();
    // Kept so that a nested call gives the outer overlay back when it ends.
    cHudContext* kept = context.clipAlias;
    context.clipAlias = overlay;
    shape->DrawFeedback(shape);
    context.clipAlias = kept;
}
