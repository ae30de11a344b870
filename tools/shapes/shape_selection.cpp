#include "tools/shapes/shape_selection.h"

#include <cstring>

#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"

namespace {

struct cShapeKey {
    const char* key;
    cShape* (*select)();
};

// The shapes the program has, by key.
constexpr cShapeKey kShapeKeys[] = {
    {"freehandline", SelectFreehandLineShape},
};

// The shape a temporary paint target stands in for.
cShape* gSavedShape = nullptr;

void HideAndClearFeedback(cShape* shape, const cWString* arguments) {
    shape->HideFeedback(shape, arguments);
    if (shape->paintContext != nullptr) {
        shape->paintContext->ClearFeedbackRect();
    }
}

} // namespace

void LeaveCurrentShape(const cWString* arguments) {
    cShape* shape = GetCurrentShape();
    if (shape == nullptr) {
        return;
    }
    HideAndClearFeedback(shape, arguments);
    if (shape->Suspend != nullptr) {
        shape->Suspend(shape);
    }
    shape->Deactivate(shape, arguments);
    // A temporary target was current: the shape kept aside is left too.
    if (cShape* saved = gSavedShape; saved != nullptr) {
        gSavedShape = nullptr;
        SetCurrentShapeRecord(saved);
        if (saved->Suspend != nullptr) {
            saved->Suspend(saved);
        }
        saved->Deactivate(saved, arguments);
    }
}

void ActivatePaintTargetEx(cShape* shape, bool announce) {
    if (announce) {
        ToolContextChanged(kContextGeneral);
    }
    cShape* current = GetCurrentShape();
    if (shape == nullptr) {
        if (cShape* saved = gSavedShape; saved != nullptr) {
            if (current != nullptr) {
                current->HideFeedback(current, nullptr);
                gSavedShape = nullptr;
                current->Deactivate(current, nullptr);
            }
            gSavedShape = nullptr;
            SetCurrentShape(saved);
        }
        return;
    }
    if (gSavedShape != nullptr) {
        if (current != nullptr) {
            HideAndClearFeedback(current, nullptr);
            current->Deactivate(current, nullptr);
        }
    } else if (current != nullptr) {
        HideAndClearFeedback(current, nullptr);
        if (current->Suspend != nullptr) {
            current->Suspend(current);
        }
        gSavedShape = current;
    }
    SetCurrentShape(shape);
}

void ActivatePaintTarget(cShape* shape) {
    ActivatePaintTargetEx(shape, true);
}

cShape* GetSavedShape() {
    return gSavedShape;
}

void RestoreBrushToolForShape(cShape* shape) {
    nToolKindHooks::Hooks().EndCallbackTool();
    if (cShape* current = GetCurrentShape(); current != nullptr) {
        shape->paintContext = current->paintContext;
        SetCurrentShapeRecord(shape);
    }
    const cToolKind* last = GetLastBrushKind();
    if (last == nullptr) {
        ActivateToolKind(kToolKindAirbrush, kActivateSwitch);
    } else if (GetCurrentTool() == nullptr || GetCurrentTool()->kind != last) {
        ActivateToolKind(last->number, kActivateSwitch);
    }
}

void SetCurrentShape(cShape* shape) {
    SetCurrentShapeRecord(shape);
    cPaintContext& context = GetMainPaintContext();
    shape->paintContext = &context;
    if (cTool* tool = GetCurrentTool(); tool != nullptr) {
        context.tool = tool;
    }
    if (shape->Activate != nullptr) {
        shape->Activate(shape);
    }
    context.RequestRedraw();
    nToolKindHooks::Hooks().ShowModeInStatusBar();
}

cShape* FindShapeByKey(const char* key, int32_t form) {
    (void)form; // none of the shapes built so far has forms
    if (key == nullptr) {
        return nullptr;
    }
    for (const cShapeKey& entry : kShapeKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            return entry.select();
        }
    }
    return nullptr;
}
