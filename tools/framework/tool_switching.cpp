/*
 * Carries out the user-level tool switches and keeps the tool in step with the type of the current
 * layer. The shape activators go through Activate, which fetches the kind's tool, gives it its
 * variant and then activates the kind. SwitchToolsForLayerType sets one tool state aside and
 * brings the other back, using two global slots that ForgetLayerTypeToolStates empties. Layer,
 * panel and warning requests go out through the kind hooks. The globals have no locking, so calls
 * belong on one thread.
 */
#include "tools/framework/tool_switching.h"

#include <vector>

#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

cUsedToolStateHooks gStateHooks;
// The state left behind on a scribbles layer, and the one left behind on any other layer.
void* gScribblesState = nullptr;
void* gNormalState = nullptr;

struct cVariantSetter {
    int32_t number;
    tToolVariantSetter setter;
};

// Built at the first call, so a registration made while other static objects are being initialised
// finds the vector ready.
std::vector<cVariantSetter>& VariantSetters() {
    static std::vector<cVariantSetter> setters;
    return setters;
}

constexpr int32_t kEntryFreehandLine = 2;
constexpr int32_t kEntryAutoPaint = 42;
constexpr int32_t kEntryTexturize = 43;
constexpr int32_t kEntryFloodFill = 12;
constexpr int32_t kEntryBrushCut = 34;

bool IsScribblesKind(int32_t number) {
    return number == kToolKindScribblesPen || number == kToolKindScribblesEraser;
}

int32_t LastBrushNumber() {
    const cToolKind* last = GetLastBrushKind();
    return last != nullptr ? last->number : -1;
}

bool IsScribblesLayer() {
    return nToolKindHooks::Hooks().IsScribblesLayerCurrent();
}

void* SaveState() {
    return gStateHooks.create != nullptr ? gStateHooks.create() : nullptr;
}

// Applies a state set aside and frees it; false when there was none.
bool ApplyAndFree(void*& state) {
    if (state == nullptr) {
        return false;
    }
    // The slot is emptied before the callbacks run, so a layer switch nested in apply cannot apply
    // or free the same state twice.
    void* applied = state;
    state = nullptr;
    if (gStateHooks.apply != nullptr) {
        gStateHooks.apply(applied);
    }
    if (gStateHooks.free != nullptr) {
        gStateHooks.free(applied);
    }
    return true;
}

void FreeState(void*& state) {
    if (state != nullptr && gStateHooks.free != nullptr) {
        gStateHooks.free(state);
    }
    state = nullptr;
}

void Activate(int32_t number, bool withVariant, int32_t variant) {
    cTool* tool = GetToolOfKind(number);
    if (tool == nullptr) {
        return;
    }
    // The variant goes in before the activation, so the tool has it when it is made current.
    // ActivateFloodFillToolAlt, for one, passes 2 to the flood fill's setter.
    if (withVariant) {
        for (const cVariantSetter& entry : VariantSetters()) {
            if (entry.number == number) {
                entry.setter(tool, variant);
            }
        }
    }
    ActivateToolKind(number, kActivateSwitch);
}

bool CurrentKindIs(int32_t number) {
    return GetToolKindNumber(GetCurrentTool()) == number;
}

void RequireLastBrush() {
    const cTool* tool = GetCurrentTool();
    // With the flood fill current and the oil brush as last brush the kinds differ, so the
    // freehand line is selected; having no tool at all counts the same.
    if (tool == nullptr || tool->kind != GetLastBrushKind()) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(kEntryFreehandLine);
    }
}

} // namespace

void SelectPenTool() {
    SwitchToToolKind(kToolKindPen);
}

void SelectEraserTool() {
    SwitchToToolKind(kToolKindEraser);
}

void SelectScribblesPen() {
    SwitchToToolKind(kToolKindScribblesPen);
}

void SelectScribblesEraser() {
    SwitchToToolKind(kToolKindScribblesEraser);
}

bool CheckKindAllowedOnLayer(int32_t number) {
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    if (hooks.IsKindAllowedOnLayer(number)) {
        return true;
    }
    hooks.WarnKindRefused();
    // Read before the corrections below, which change the last brush.
    const int32_t last = LastBrushNumber();
    // A refused ordinary kind means a scribbles layer. Asking for the airbrush there after the
    // scribbles pen gives the scribbles eraser. The result stays false although a tool was
    // switched, so the caller must not go on to activate the kind it asked about.
    if (!IsScribblesKind(number)) {
        if (last == kToolKindScribblesPen) {
            SelectScribblesEraser();
        } else {
            SelectScribblesPen();
        }
    } else if (last == kToolKindScribblesPen) {
        SelectPenTool();
    } else if (last == kToolKindScribblesEraser) {
        SelectEraserTool();
    }
    return false;
}

void SwitchToolsForLayerType(int32_t mode) {
    nToolKindHooks::cKindHooks& hooks = nToolKindHooks::Hooks();
    // The side is judged by the last brush, so a shape tool such as the flood fill does not hide
    // which side the user was on.
    const bool scribblesSide = IsScribblesKind(LastBrushNumber());
    // Taken now because the switches below replace the current tool.
    const int32_t before = GetToolKindNumber(GetCurrentTool());
    if (IsScribblesLayer() && !scribblesSide) {
        // A state already set aside is not overwritten, and saving comes before applying, which
        // would change what is saved.
        if (gNormalState == nullptr && mode != -1) {
            gNormalState = SaveState();
        }
        if (!ApplyAndFree(gScribblesState)) {
            SelectScribblesPen();
            hooks.ShowModeInStatusBar();
        }
        // The grid tools of scribbles layers (chosen before the layer came) stay in use, over the scribbles side's
        // brush.
        if (before == kToolKindAutoPaint || before == kToolKindTexturizer) {
            hooks.SelectMainPanelEntry(before == kToolKindAutoPaint ? kEntryAutoPaint : kEntryTexturize);
        }
    } else if (!IsScribblesLayer() && scribblesSide) {
        if (gScribblesState == nullptr && mode != -1) {
            gScribblesState = SaveState();
        }
        if (!ApplyAndFree(gNormalState)) {
            if (!CurrentKindIs(kToolKindPencil)) {
                SwitchToToolKind(kToolKindPencil);
            }
        }
        hooks.ShowModeInStatusBar();
    }
    hooks.RefreshToolButtons();
    if (!hooks.ToolsPanelExists()) {
        return;
    }
    hooks.RemoveToolsPanelGadgets();
    hooks.SetToolsPanelModeLabel();
    if (hooks.IsToolsPanelOpen()) {
        const int32_t number = GetToolKindNumber(GetCurrentTool());
        if (hooks.GetToolsPanelTabs() == 1 && number < kFirstShapeToolKind) {
            hooks.OpenToolBin();
        } else {
            hooks.ShowToolPanel();
        }
    }
}

void ForgetLayerTypeToolStates() {
    FreeState(gScribblesState);
    FreeState(gNormalState);
}

// A state set aside under the old hooks would later go to the new apply and free, so set the hooks
// before any state is saved or after ForgetLayerTypeToolStates.
void SetUsedToolStateHooks(const cUsedToolStateHooks& hooks) {
    gStateHooks = hooks;
}

void RegisterToolVariantSetter(int32_t number, tToolVariantSetter setter) {
    std::vector<cVariantSetter>& setters = VariantSetters();
    for (auto it = setters.begin(); it != setters.end(); ++it) {
        if (it->number == number) {
            // Erasing invalidates the iterator, so the loop stops here; a number has at most one
            // entry because a registration removes the old one first.
            setters.erase(it);
            break;
        }
    }
    if (setter != nullptr) {
        setters.push_back({number, setter});
    }
}

void ActivateFloodFillTool() {
    // Variant 0 is passed explicitly, as the kind's shared tool would otherwise keep the 2 from
    // ActivateFloodFillToolAlt.
    Activate(kToolKindFloodFill, true, 0);
}

void ActivateFloodFillToolAlt() {
    Activate(kToolKindFloodFill, true, 2);
}

void ActivatePanningTool() {
    Activate(kToolKindPanning, false, 0);
}

void ActivatePositionTool() {
    Activate(kToolKindPosition, false, 0);
}

void ActivateBrushCutTool() {
    Activate(kToolKindBrushCut, true, 0);
}

void ActivateBrushCutToolAlt() {
    Activate(kToolKindBrushCut, true, 1);
}

void ActivateSelectionTool() {
    Activate(kToolKindSelection, true, 0);
}

void ActivateSelectionToolAlt() {
    Activate(kToolKindSelection, true, 1);
}

void ActivateWrapTool() {
    Activate(kToolKindWrap, false, 0);
}

void ActivateCropTool() {
    Activate(kToolKindCrop, false, 0);
}

void ActivateZoomTool() {
    Activate(kToolKindZoom, false, 0);
}

void ActivateCameraTool() {
    Activate(kToolKindCamera, false, 0);
}

void ActivateAutoPaintTool() {
    Activate(kToolKindAutoPaint, false, 0);
}

void ActivateGridTool() {
    Activate(kToolKindGrid, false, 0);
}

void ActivateTexturizerTool() {
    Activate(kToolKindTexturizer, false, 0);
}

void RequireBrushTool() {
    // Ended first, so the check that follows sees the tool that remains afterwards.
    nToolKindHooks::Hooks().EndCallbackTool();
    RequireLastBrush();
}

void RequireBrushToolNoEnd() {
    RequireLastBrush();
}

void RequireBrushCutTool() {
    nToolKindHooks::Hooks().EndCallbackTool();
    if (!CurrentKindIs(kToolKindBrushCut)) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(kEntryBrushCut);
    }
}

void RequireFillOrSelectionTool() {
    nToolKindHooks::Hooks().EndCallbackTool();
    // Either kind will do; when neither is current, the flood fill is the one selected.
    if (!CurrentKindIs(kToolKindFloodFill) && !CurrentKindIs(kToolKindSelection)) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(kEntryFloodFill);
    }
}

void RequireFloodFillTool() {
    nToolKindHooks::Hooks().EndCallbackTool();
    if (!CurrentKindIs(kToolKindFloodFill)) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(kEntryFloodFill);
    }
}
