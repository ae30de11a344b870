/*
 * Keeps track of which shape is current, lets a temporary paint target take its place for a while,
 * and finds shapes by key. Starting a target suspends the current shape and sets it aside; ending
 * the target deactivates it and makes the saved shape current again. The flag and the saved
 * pointer are shared by these functions and change together, before the shape callbacks that might
 * look at them. The key tables serve both the lookup and the test for a known key.
 */
#include "tools/shapes/shape_selection.h"

#include <cstring>

#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/camera_shape.h"
#include "tools/shapes/crop_shape.h"
#include "tools/shapes/deformation_shape.h"
#include "tools/shapes/warp_shape.h"
#include "tools/shapes/dot_shape.h"
#include "tools/shapes/ellipse_shapes.h"
#include "tools/shapes/flood_shape.h"
#include "tools/shapes/flood_select_shape.h"
#include "tools/shapes/freehand_area.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/line_polygon.h"
#include "tools/shapes/position_shape.h"
#include "tools/shapes/panning_shape.h"
#include "tools/shapes/rectangle_shape.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/spline_shape.h"
#include "tools/shapes/three_point_spline.h"
#include "tools/shapes/zoom_shapes.h"

namespace {

// The table holds functions, not shapes, so a shape's select function runs only when its key is
// asked for.
struct cShapeKey {
    const char* key;
    cShape* (*select)();
};

// The shapes the program has, by key.
constexpr cShapeKey kShapeKeys[] = {
    {"freehandline", SelectFreehandLineShape},
    {"freehandfill", SelectFreehandFillShape},
    {"flood", SelectFloodShape},
    {"cutfreehand", SelectFreehandCutShape},
    {"selectfreehand", SelectFreehandSelectShape},
    {"cutrect", SelectCutRectShape},
    {"dot", SelectDotShape},
    {"singledot", SelectSingleDotShape},
    {"rect", SelectRectangleShape},
    {"rectfill", SelectRectangleFillShape},
    {"selectrect", SelectSelectionRectangleShape},
    {"line", SelectLineShape},
    {"linefill", SelectPolygonFillShape},
    {"cutpoly", SelectPolygonCutShape},
    {"selectpoly", SelectPolygonSelectShape},
    {"selectflood", SelectSelectFloodShape},
    {"cutflood", SelectCutFloodShape},
    {"Spline 3 Pts", SelectThreePointSplineShape},
    {"crop", SelectCropShape},
    {"camera", InitCameraPathShape},
    {"position", SelectPositionShape},
    {"wrap", SelectWrapShape},
    {"panning", SelectPanningShape},
    {"zoomin", SelectZoomInShape},
    {"zoomout", SelectZoomOutShape},
    {"zoomhand", SelectZoomHandShape},
    {"zoomrect", SelectZoomRectShape},
};

// The temporary paint target: whether one is current, and the shape set aside for it.
bool gTargetActive = false;
// Can be null while a target runs, if no shape was current when it began. Whether there is a
// target is therefore told by gTargetActive and not by this pointer.
cShape* gSavedShape = nullptr;
cShapeSelectionHooks gShapeSelectionHooks;

void TellMainPanelTargetActive(bool active) {
    if (gShapeSelectionHooks.setMainPanelTargetActive != nullptr) {
        gShapeSelectionHooks.setMainPanelTargetActive(active);
    }
}

void ClearFeedbackOf(cShape* shape) {
    if (shape->paintContext != nullptr) {
        shape->paintContext->ClearFeedbackRect();
    }
}

// Ends the current target (its record may be freed by its Deactivate) and makes the shape set aside current again.
void ReturnToSavedShape() {
    // Both values are copied and the shared state is cleared before the callbacks run, so code
    // reached from Deactivate already sees no target. After Deactivate the target pointer is not
    // used again.
    cShape* target = GetCurrentShape();
    cShape* saved = gSavedShape;
    gTargetActive = false;
    gSavedShape = nullptr;
    if (target != nullptr) {
        target->HideFeedback(target, nullptr);
        target->Deactivate(target, nullptr);
    }
    if (saved != nullptr) {
        SetCurrentShape(saved);
    } else {
        // SetCurrentShape writes to the shape it is given, so null has to go straight to the
        // record.
        SetCurrentShapeRecord(nullptr);
    }
}

} // namespace

// Leaves the current shape for good and, if it was a paint target, the shape waiting behind it
// too. Without a target this function does not change the current-shape record itself.
void LeaveCurrentShape(const cWString* arguments) {
    cShape* shape = GetCurrentShape();
    if (shape == nullptr) {
        return;
    }
    shape->HideFeedback(shape, arguments);
    ClearFeedbackOf(shape);
    if (shape->Suspend != nullptr) {
        shape->Suspend(shape);
    }
    shape->Deactivate(shape, arguments);
    if (!gTargetActive) {
        return;
    }
    // The target is gone; the shape it had set aside is left as well.
    cShape* saved = gSavedShape;
    gTargetActive = false;
    gSavedShape = nullptr;
    // Replaces the record of the finished target before the saved shape's callbacks run, so they
    // find their own shape as the current one. A null saved shape clears the record.
    SetCurrentShapeRecord(saved);
    if (saved != nullptr) {
        if (saved->Suspend != nullptr) {
            saved->Suspend(saved);
        }
        saved->Deactivate(saved, arguments);
    }
}

// The shape takes over the paint context of the current one and becomes current without its
// Activate being called; with no current shape, this step is skipped. The tool then goes back to
// the last brush kind, or to the airbrush if there is none, and is left alone if it is already of
// that kind.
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

// The shape must not be null. The record, the context and its tool are set before Activate, which
// can rely on them. The former shape is not left here: callers that need that do it first.
void SetCurrentShape(cShape* shape) {
    if (gShapeSelectionHooks.notifyShapeChange != nullptr) {
        gShapeSelectionHooks.notifyShapeChange();
    }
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

// A null shape ends the target. The announcement comes before the flag is read, because it may
// itself end a target.
void ActivatePaintTargetEx(cShape* shape, bool announce) {
    if (announce) {
        ToolContextChanged(kContextGeneral);
    }
    if (shape == nullptr) {
        if (gTargetActive) {
            ReturnToSavedShape();
        }
        TellMainPanelTargetActive(false);
        return;
    }
    TellMainPanelTargetActive(true);
    cShape* current = GetCurrentShape();
    if (gTargetActive) {
        // A target replaces the one that runs; the shape set aside stays.
        if (current != nullptr) {
            current->HideFeedback(current, nullptr);
            ClearFeedbackOf(current);
            // The replaced target will not come back, so it is deactivated, whereas a shape set
            // aside below is only suspended.
            current->Deactivate(current, nullptr);
        }
        SetCurrentShape(shape);
        return;
    }
    if (current != nullptr) {
        current->HideFeedback(current, nullptr);
        ClearFeedbackOf(current);
        if (current->Suspend != nullptr) {
            current->Suspend(current);
        }
    }
    // Set before SetCurrentShape so that the target's Activate already sees an active target and
    // can reach the saved shape.
    gSavedShape = current;
    gTargetActive = true;
    SetCurrentShape(shape);
    // SetCurrentShape has just shown the mode, so clearing it must come after that call.
    nToolKindHooks::Hooks().ClearModeInStatusBar();
}

void ActivatePaintTarget(cShape* shape) {
    ActivatePaintTargetEx(shape, true);
}

void EndPaintTarget() {
    if (gTargetActive) {
        ToolContextChanged(kContextGeneral);
        // The announcement may itself have ended the target.
        if (gTargetActive) {
            ReturnToSavedShape();
        }
    }
    // The panel is told even when no target was running.
    TellMainPanelTargetActive(false);
}

bool IsPaintTargetActive() {
    return gTargetActive;
}

cShape* GetSavedShape() {
    return gSavedShape;
}

void SetShapeSelectionHooks(const cShapeSelectionHooks& hooks) {
    gShapeSelectionHooks = hooks;
}

namespace {

// The ellipse keys name one variant of three constructions; the form chooses the construction (1 centre, 2 two
// points, 3 three points; any other the centre).
struct cEllipseKey {
    const char* key;
    cShape* (*select[3])();
};

constexpr cEllipseKey kEllipseKeys[] = {
    {"ellipse", {SelectEllipseShape, SelectCircle2PtsShape, SelectCircle3PtsShape}},
    {"ellipsefill", {SelectEllipseFillShape, SelectCircle2PtsFillShape, SelectCircle3PtsFillShape}},
    {"selectellipse", {SelectEllipseSelectShape, SelectCircle2PtsSelectShape, SelectCircle3PtsSelectShape}},
};

} // namespace

// Answers without running a select function. The keys named at the end mirror the separate
// branches of FindShapeByKey, so a key added there must be added here as well. Case matters in the
// comparison.
bool HasShapeKey(const char* key) {
    if (key == nullptr) {
        return false;
    }
    for (const cEllipseKey& entry : kEllipseKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            return true;
        }
    }
    for (const cShapeKey& entry : kShapeKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            return true;
        }
    }
    return std::strcmp(key, "spline") == 0 || std::strcmp(key, "splinefill") == 0 ||
           std::strcmp(key, "selectspline") == 0 || std::strcmp(key, "Deformation") == 0 ||
           std::strcmp(key, "Registering Parameters") == 0;
}

// Gives null for a null or unknown key. The form matters only to the ellipse, registration and
// spline keys; the others ignore it.
cShape* FindShapeByKey(const char* key, int32_t form) {
    if (key == nullptr) {
        return nullptr;
    }
    for (const cEllipseKey& entry : kEllipseKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            // Form 2 gives index 1, form 3 gives index 2, and any other value, such as 0 or 7,
            // gives index 0, so the index stays within the three entries.
            return entry.select[form == 2 || form == 3 ? form - 1 : 0]();
        }
    }
    for (const cShapeKey& entry : kShapeKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            return entry.select();
        }
    }
    // The deformation grid's shape; the registration shape of the auto-paint (form 1) and texturizer (form 2) tools.
    if (std::strcmp(key, "Deformation") == 0) {
        return SelectDeformationShape(kDeformationModeGrid);
    }
    if (std::strcmp(key, "Registering Parameters") == 0) {
        // Any form other than the auto-paint one, 0 included, falls to the texturizer.
        return SelectDeformationShape(form == kDeformationModeAutoPaint ? kDeformationModeAutoPaint
                                                                        : kDeformationModeTexturizer);
    }
    // The spline keys: form 5 chooses the B-spline, any other the Bezier curve.
    const int32_t splineKind = form == 5 ? kSplineKindBSpline : kSplineKindBezier;
    if (std::strcmp(key, "spline") == 0) {
        return SelectSplineShape(splineKind);
    }
    if (std::strcmp(key, "splinefill") == 0) {
        return SelectSplineFillShape(splineKind);
    }
    if (std::strcmp(key, "selectspline") == 0) {
        return SelectSplineSelectShape(splineKind);
    }
    return nullptr;
}
