#pragma once
// The tool kinds and the current tool. Every tool is an instance of a kind, known by its kind number: below 1000 the
// brush-like tools of the tools panel, above 1000 the tools that shapes make current. The registry keeps one record
// per kind, created on its first request and kept to the end of the run, in creation order (which is also the search
// order and the order in which presets are written). A kind makes its tools with the factory that the tool's own
// library registers for its number; numbers without a kind of their own make airbrushes. A kind whose factory is not
// registered makes no tools, and activating it changes nothing.
//
// On top of the registry sit the current tool and the last brush kind. The current tool changes only through
// ActivateToolKind, which binds it to the main paint context. User-interface thread only; nothing here takes a lock.
#include <cstdint>

#include "foundation/guid.h"

class cPaintContext;
class cRGBABlock;
class cTool;

// Makes a fresh tool of a kind with its defaults; the caller sets the new tool's kind pointer. Null when memory runs
// out.
using tToolFactory = cTool* (*)();

class cToolKind {
public:
    // The kind's bin of presets, chained through the tools' prev and next fields; the kind owns them.
    cTool* firstPreset;
    cTool* lastPreset;
    // The kind's current instance: null until the kind is first used; owned by the kind.
    cTool* current;
    tToolFactory factory;
    int32_t number;
    // Loaded by name at creation; null for the kinds above 1000 and when the icon is missing.
    cRGBABlock* icon;
};

// Kind numbers.
inline constexpr int32_t kToolKindAirbrush = 0;
inline constexpr int32_t kToolKindOilBrush = 1;
inline constexpr int32_t kToolKindPen = 2;
inline constexpr int32_t kToolKindWetBrush = 3;
inline constexpr int32_t kToolKindMechanicalPencil = 4;
inline constexpr int32_t kToolKindCustomBrush = 5;
inline constexpr int32_t kToolKindPencil = 6;
inline constexpr int32_t kToolKindTextTool = 9;
inline constexpr int32_t kToolKindSpecialBrush = 11;
inline constexpr int32_t kToolKindScribblesPen = 12;
inline constexpr int32_t kToolKindEraser = 13;
inline constexpr int32_t kToolKindScribblesEraser = 14;
inline constexpr int32_t kToolKindFloodFill = 1001;
inline constexpr int32_t kToolKindPanning = 1002;
inline constexpr int32_t kToolKindPosition = 1003;
inline constexpr int32_t kToolKindBrushCut = 1004;
inline constexpr int32_t kToolKindSelection = 1005;
inline constexpr int32_t kToolKindWrap = 1006;
inline constexpr int32_t kToolKindCrop = 1007;
inline constexpr int32_t kToolKindZoom = 1008;
inline constexpr int32_t kToolKindCamera = 1009;
inline constexpr int32_t kToolKindAutoPaint = 1010;
inline constexpr int32_t kToolKindGrid = 1011;
inline constexpr int32_t kToolKindTexturizer = 1012;
// Kinds numbered from here on are made current by shapes, never by the brush switches.
inline constexpr int32_t kFirstShapeToolKind = 1000;

// Flags of ActivateToolKind.
inline constexpr int32_t kActivateSwitch = 0;      // an ordinary switch
inline constexpr int32_t kActivateForced = 1;      // forced, the tools panel left alone
inline constexpr int32_t kActivateForcedPanel = 2; // forced, the tools panel rebuilt

// The tool libraries register the factory of each kind they implement, at start-up before the kinds are first
// requested (a kind takes its factory when it is created). A null factory removes the registration. Kind 0's factory
// also serves every number that has no kind of its own.
void RegisterToolFactory(int32_t number, tToolFactory factory);

// A new kind record (no presets, no current instance) with the factory and icon of its number, appended to the
// registry; null when memory runs out.
cToolKind* CreateToolKind(int32_t number);
// The first registered kind with that number, created when there is none.
cToolKind* GetToolKind(int32_t number);
// The kind's current instance, created with the factory on first use; it does not make the kind current. Null when
// the kind makes no tools.
cTool* GetToolOfKind(int32_t number);
// A new tool of the kind with its kind pointer set, owned by the caller and registered nowhere; null when the kind
// makes no tools.
cTool* CreateToolOfKind(int32_t number);
// The registered kinds, in creation order.
int32_t GetToolKindCount();
cToolKind* GetToolKindAt(int32_t index);

// The current tool: null before the first activation and after FreeToolKindTools.
cTool* GetCurrentTool();
// The kind most recently activated with a number below 1000; null before the first such activation.
cToolKind* GetLastBrushKind();
// The kind number of the tool, -1 for a null tool or a tool without a kind.
int32_t GetToolKindNumber(const cTool* tool);

// Makes the kind's current instance (created on first use) the current tool, bound to the main paint context, and
// refreshes the tools panel (see the flags). An ordinary switch to the kind already current does nothing, except for
// the flood fill, brush cut and selection kinds, whose activators set a variant first. A kind that makes no tools
// leaves the current tool as it is.
void ActivateToolKind(int32_t number, int32_t flags);

// Replaces the kind's current instance by a copy of the preset and activates it (forced, the panel left alone). While
// KeepToolBinMode is 0 the copy keeps the drawing mode of the instance it replaces. The copy, or null (nothing
// changed) when the preset is null or cannot be copied.
cTool* UseToolPreset(cTool* preset);
// The first bin preset (registry order, then bin order) with the identifier; current instances are not searched.
cTool* FindToolPresetByGUID(const cGUID& guid);
// Finds the preset and uses it, going through the freehand line and the kind's own switch first; false when no preset
// has the identifier.
bool ActivateToolPresetByGUID(const cGUID& guid);
// Appends a copy of the tool to the end of its kind's bin; the copy, or null when the tool has no kind or cannot be
// copied.
cTool* AddToolCopyToBin(cTool* tool);
// Unlinks the preset from its kind's bin and frees it, with the files a preset written to a temporary place keeps
// unless withFiles is false (the program ending: the next start reads them); the current tool.
cTool* RemoveToolFromBin(cTool* preset, bool withFiles = true);
// The kind's current instance takes the preset's place in the bin, and the preset becomes the kind's current instance
// and is activated (forced, the panel left alone).
void SwapToolIntoCurrent(cTool* preset);

// The "KeepToolBinMode" switch: when 0, using a preset keeps the drawing mode that was in use.
void SetKeepToolBinMode(int32_t mode);
int32_t GetKeepToolBinMode();

// The brush cycle of the "NextTool" and "PreviousTool" actions: airbrush, wet, special, text, custom, pen, pencil,
// eraser, mechanical pencil, oil and round again. Nothing when the current kind is not in the cycle.
void SelectNextTool();
void SelectPreviousTool();
// The brush switch for one kind: nothing when it is already current; otherwise the freehand line is chosen when the
// current tool is not of the last brush kind, the kind activated and the tools panel's buttons and name refreshed.
void SwitchToToolKind(int32_t number);
// The brush switch of the tool buttons, actions and script commands, under the scribbles rule. A refused kind warns,
// switches to the scribbles pen on a scribbles layer (elsewhere to the pen or the eraser when the last brush kind was
// the scribbles pen or eraser) and gives false; 7 and 8 give false; 10 and numbers outside 0 to 14 change nothing.
bool SelectToolKind(int32_t number);

// Shutdown: frees every kind's presets and current instance and clears the current tool, the paint context's tool and
// the last brush kind (the presets are saved before).
void FreeToolKindTools();
// Shutdown: frees every kind's icon and record and empties the registry; the tools are freed before.
void DestroyToolKinds();

// What activating a kind needs from the parts that live above the framework or beside it: the current shape, the
// tools panel, the profile editor, the drawing modes, the scribbles rule, the main panel and the status bar. Every
// default does nothing or gives the plainest answer (no shape, no panel, every kind allowed). The application installs
// its implementation at start-up; tests install recorders. Installing null restores the defaults.
namespace nToolKindHooks {

class cKindHooks {
public:
    virtual ~cKindHooks() = default;

    // The current shape: whether one exists, making the freehand line current when none does, and pointing the
    // current shape's paint context field at the context.
    virtual bool HasCurrentShape() { return false; }
    virtual void MakeFreehandLineCurrent() {}
    virtual void SetCurrentShapeContext(cPaintContext* context) { (void)context; }

    // Deletes the profile-curve editor's window when it has one.
    virtual void CloseProfileEditor() {}

    // The tools panel: whether it exists and whether its window is open; removing all its gadgets; its drawing-mode
    // label (gadget 3) and tool name (gadget 2); its TABS setting; reopening it on the current tool's own panel or on
    // the tool bin; the refresh of its tool buttons for the current kind.
    virtual bool ToolsPanelExists() { return false; }
    virtual bool IsToolsPanelOpen() { return false; }
    virtual void RemoveToolsPanelGadgets() {}
    virtual void SetToolsPanelModeLabel() {}
    virtual void SetToolsPanelToolName() {}
    virtual int32_t GetToolsPanelTabs() { return 0; }
    virtual void ShowToolPanel() {}
    virtual void OpenToolBin() {}
    virtual void RefreshToolButtons() {}

    // The current drawing-mode label into the status bar's mode field; emptying the field.
    virtual void ShowModeInStatusBar() {}
    virtual void ClearModeInStatusBar() {}
    // The drawing mode of the current tool becomes the code.
    virtual void SetDrawingMode(uint32_t code) { (void)code; }

    // The scribbles rule: a scribbles layer accepts only the scribbles pen and eraser, every other layer every kind
    // but those two. True when the current layer accepts the kind; whether it is a scribbles layer. The refusal's
    // warning (text 11024511).
    virtual bool IsKindAllowedOnLayer(int32_t number) {
        (void)number;
        return true;
    }
    virtual bool IsScribblesLayerCurrent() { return false; }
    virtual void WarnKindRefused() {}
    // The tool bin's export entry: the export dialog for the current clip in the brush scope, with the preset's
    // brush; false when it was not run.
    virtual bool OpenToolExportDialog(cTool* tool) {
        (void)tool;
        return false;
    }
    // Ends a temporary callback tool; selects a main-panel entry by its shape type.
    virtual void EndCallbackTool() {}
    virtual void SelectMainPanelEntry(int32_t type) { (void)type; }
    // Makes the shape of the main panel's active group current again (a grid tool's pass has ended).
    virtual void RestoreMainPanelEntry() {}
};

cKindHooks& Hooks();
void InstallHooks(cKindHooks* hooks);

} // namespace nToolKindHooks
