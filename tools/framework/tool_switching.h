#pragma once
// The user-level tool switches on top of the registry: the single-kind switches, the scribbles rule as a check that
// corrects the tool, the exchange of tool states when the current layer changes between a scribbles layer and any
// other, the activators with which shapes make their tool kinds current, and the guards that script commands run
// before they draw. Everything ends in ActivateToolKind. User-interface thread only.
#include <cstdint>

class cTool;

// The switch sequence for one kind, without the scribbles rule: the pen, the eraser, the scribbles pen and the
// scribbles eraser.
void SelectPenTool();
void SelectEraserTool();
void SelectScribblesPen();
void SelectScribblesEraser();

// True when the current layer accepts the kind. Otherwise the user is warned and a kind the layer accepts is made
// current: on a scribbles layer the scribbles eraser when the scribbles pen was the last brush, else the scribbles
// pen; elsewhere the pen in place of a scribbles pen and the eraser in place of a scribbles eraser.
bool CheckKindAllowedOnLayer(int32_t number);

// The current layer or clip changed. Moving onto a scribbles layer with an ordinary brush sets the ordinary tool state
// aside and brings back the one left on a scribbles layer (the scribbles pen the first time); moving off a scribbles
// layer does the opposite (the pencil the first time). With mode -1 the state left behind is not set aside. The tools
// panel is rebuilt around the tool in any case.
void SwitchToolsForLayerType(int32_t mode);
// Forgets both states set aside (they are freed).
void ForgetLayerTypeToolStates();

// The tool states of the used-tools history, made, applied and freed by the application. Without them no state is set
// aside and each side starts from its first tool.
struct cUsedToolStateHooks {
    void* (*create)() = nullptr;
    void (*apply)(void* state) = nullptr;
    void (*free)(void* state) = nullptr;
};
void SetUsedToolStateHooks(const cUsedToolStateHooks& hooks);

// A kind's operation variant, set by its activators before the kind is made current. The tool library that
// implements the kind registers the setter; without one the variant is not set.
using tToolVariantSetter = void (*)(cTool* tool, int32_t variant);
void RegisterToolVariantSetter(int32_t number, tToolVariantSetter setter);

// The activators that shapes call from their Activate: each makes the kind's current tool exist, sets its variant
// where the kind has one and activates the kind.
void ActivateFloodFillTool();
void ActivateFloodFillToolAlt();
void ActivatePanningTool();
void ActivatePositionTool();
void ActivateBrushCutTool();
void ActivateBrushCutToolAlt();
void ActivateSelectionTool();
void ActivateSelectionToolAlt();
void ActivateWrapTool();
void ActivateCropTool();
void ActivateZoomTool();
void ActivateCameraTool();
void ActivateAutoPaintTool();
void ActivateGridTool();
void ActivateTexturizerTool();

// The guards of drawing script commands: each ends a temporary callback tool (all but RequireBrushToolNoEnd) and,
// when the current tool is not of the kind the command needs, selects the main-panel entry that makes one current:
// the freehand line for the last brush kind, the brush cut (entry 34) for kind 1004, the flood fill (entry 12) for
// kinds 1001 and 1005 or kind 1001 alone.
void RequireBrushTool();
void RequireBrushToolNoEnd();
void RequireBrushCutTool();
void RequireFillOrSelectionTool();
void RequireFloodFillTool();
