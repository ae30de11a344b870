#include "app/tool_framework_link.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/camera_tool_link.h"
#include "app/file_questions.h"
#include "app/main_settings.h"
#include "app/pen_colors.h"
#include "app/script_gestures.h"
#include "app/startup_window.h"
#include "app/tool_seams.h"
#include "app/tool_snapshot.h"
#include "app/used_tools.h"
#include "document/drawing_recorder.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "effects/filters/auto_paint_filter.h"
#include "effects/params/parameter_gradient.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "effects/values/gradient.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/menu.h"
#include "image/rgba_block.h"
#include "mainwindow/display_modes.h"
#include "mainwindow/display_options.h"
#include "mainwindow/main_menu_contents.h"
#include "mainwindow/main_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/selection_commands.h"
#include "mainwindow/shape_entries.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/tool_actions.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/gradient_editor.h"
#include "panels/export_footage_panel.h"
#include "panels/profile_editor.h"
#include "panels/scribbles_colors_panel.h"
#include "panels/scribbles_textures_dialog.h"
#include "panels/tool/coordinates_panel.h"
#include "panels/tool/line_smoothing_panel.h"
#include "panels/tool/opacity_editor.h"
#include "script/undo_commands.h"
#include "timeline/scribbles_panel_openers.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_script.h"
#include "tools/camera/camera_tool.h"
#include "tools/crop/crop_tool.h"
#include "tools/crop/zoom_tool.h"
#include "tools/custom_brush/brush_grab.h"
#include "tools/custom_brush/brush_grab_tool.h"
#include "tools/deform/deformation_tool.h"
#include "tools/fill/fill_compositing.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/auto_paint_renderer.h"
#include "tools/framework/connection.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/paper.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_presets.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/inkweave/scribble_segmentation.h"
#include "tools/offset/offset_tool.h"
#include "tools/panel/paper_panel.h"
#include "tools/panel/tool_bin.h"
#include "tools/panel/tools_panel.h"
#include "tools/position/position_tool.h"
#include "tools/selection/selection_mask_actions.h"
#include "tools/selection/selection_tool.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/ellipse_shapes.h"
#include "tools/shapes/flood_shape.h"
#include "tools/shapes/freehand_area.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/line_polygon.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_seams.h"
#include "tools/shapes/shape_selection.h"
#include "tools/shapes/stroke_record_shape.h"
#include "tools/shapes/zoom_shapes.h"
#include "tools/text/text_tool.h"
#include "tools/warp/warp_tool.h"

namespace {

// The palette files of the scribble colours panel and the pictures of the textures dialog: the program's file
// question, all files shown.
bool ChooseScribblesPaletteFile(bool save, const cWString& title, cWString& path) {
    static constexpr char16_t kFilters[] = u"All files\0*.*\0";
    static cFileBrowser* browser = new cFileBrowser();
    return AskPathThroughBrowser(*browser, save, title, kFilters, path);
}

// The flood shape's colour pick: the current layer's pixel in the image before the current frame (the frame itself
// on the layer's first frame) becomes the A pen, un-premultiplied and opaque, unless it is nearly transparent.
void PickFloodColor(double x, double y) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? GetCurrentLayer(clip) : nullptr;
    if (layer == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0) {
        return;
    }
    const int32_t px = int32_t(x);
    const int32_t py = int32_t(y);
    if (x < 0.0 || y < 0.0 || px >= clip->mWidth || py >= clip->mHeight) {
        return;
    }
    cRGBABlock image(clip->mWidth, clip->mHeight);
    if (!image.HasPixels() ||
        GetLayerImageAtFrame(clip, layer, std::max(clip->mCurrentFrame - 1, layer->mFirstFrame), image) == 0) {
        return;
    }
    const cRGBAPixel pixel = image.Row(py)[px];
    if (pixel.a <= 25) {
        return;
    }
    auto straight = [&pixel](uint8_t c) { return pixel.a == 255 ? c : uint8_t(std::min(c * 255 / pixel.a, 255)); };
    SetAPenColor(cRGBAPixel{straight(pixel.b), straight(pixel.g), straight(pixel.r), 255});
}

// The context a shape paints through while it is current, else the main one.
cPaintContext& CurrentContext() {
    cPaintContext* context = nToolNeighbours::Hooks().GetCurrentShapeContext();
    return context != nullptr ? *context : GetMainPaintContext();
}

// The warning of a tool kind that the current layer refuses.
constexpr uint32_t kKindRefusedText = 11024511;

// The parts of the application's tool seam that the framework answers: the tool records, the kinds, the current tool
// and the current shape; the rest keep the seam's defaults until they are built.
class cFrameworkSeam : public nToolFramework::cToolFrameworkHooks {
public:
    void ToolContextChanged(uint32_t reason) override { ::ToolContextChanged(reason); }
    void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
        MainDirtyRegionAdd(&GetMainPaintContext(), x0, y0, x1, y1);
    }
    void GrowGlobalDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
        ::GrowGlobalDirtyRect(x, y, width, height);
    }
    // The main loop's flush of the global dirty rectangle to the current shape.
    void FlushDirtyRect() override { FlushGlobalDirtyRect(); }
    // A context still bound to a clip that was closed since has nothing left to show or recompose.
    void ClearFeedbackRect() override {
        cPaintContext& context = CurrentContext();
        if (context.clip != nullptr && GetClipList().IndexOf(context.clip) < 0) {
            context.feedbackShown = 0;
            return;
        }
        context.ClearFeedbackRect();
    }
    void PaintContextFollowPen(const cPenEvent& event) override { UpdatePantoMarker(&GetMainPaintContext(), event); }
    void GetPaintContextSize(int32_t& width, int32_t& height) override {
        width = GetMainPaintContext().width;
        height = GetMainPaintContext().height;
    }

    bool CanCloneTool(const cTool* tool) override { return tool != nullptr && tool->Clone != nullptr; }
    bool CanCompareTool(const cTool* tool) override { return tool != nullptr && tool->Equals != nullptr; }
    cTool* CloneTool(const cTool* tool) override { return CanCloneTool(tool) ? tool->Clone(tool) : nullptr; }
    bool ToolEquals(const cTool* tool, const cTool* other) override {
        return CanCompareTool(tool) && other != nullptr && tool->Equals(tool, other);
    }
    void DeleteTool(cTool* tool) override {
        if (tool != nullptr) {
            tool->Free(tool, 1);
        }
    }
    cToolKind* GetToolKind(const cTool* tool) override { return tool != nullptr ? tool->kind : nullptr; }
    void SetToolKind(cTool* tool, cToolKind* kind) override {
        if (tool != nullptr) {
            tool->kind = kind;
        }
    }
    int32_t GetToolPaintMode(const cTool* tool) override { return tool != nullptr ? int32_t(tool->drawingMode) : 0; }
    bool ReadToolSettings(cTool* tool, const cWString& section) override {
        return tool != nullptr && tool->LoadPreset != nullptr && tool->LoadPreset(tool, nullptr, section) != 0;
    }
    bool WriteToolSettings(cTool* tool, const cWString& section) override {
        return tool != nullptr && tool->SavePreset(tool, nullptr, section) != 0;
    }
    cRGBABlock* MakeToolImage(cTool* tool) override { return tool != nullptr ? tool->GetIconImage(tool) : nullptr; }

    cTool* GetCurrentTool() override { return ::GetCurrentTool(); }
    cShape* GetCurrentShape() override { return ::GetCurrentShape(); }
    cTool* GetShapeContextTool(cShape* shape) override {
        return shape != nullptr && shape->paintContext != nullptr ? shape->paintContext->tool : nullptr;
    }
    int32_t GetShapePolling(cShape* shape) override { return shape != nullptr ? shape->deferredEvents : 0; }
    bool ShapeNeedsEditableImage(cShape* shape) override { return shape != nullptr && shape->paints != 0; }
    void CallShapePenEvent(cShape* shape, cPenEvent& event) override { ::CallShapePenEvent(shape, event); }
    bool CallShapeIdle(cShape* shape) override {
        if (shape == nullptr || shape->Idle == nullptr) {
            return false;
        }
        shape->Idle(shape);
        return true;
    }
    void CancelShapeFeedback(cShape* shape) override {
        if (shape != nullptr) {
            shape->HideFeedback(shape, nullptr);
        }
    }
    cTool* CreateToolOfKind(int32_t kindNumber) override { return ::CreateToolOfKind(kindNumber); }
    int32_t GetKindNumber(const cToolKind* kind) override { return kind != nullptr ? kind->number : -1; }
    cTool* GetKindCurrentTool(cToolKind* kind) override { return kind != nullptr ? kind->current : nullptr; }
    void SetKindCurrentTool(cToolKind* kind, cTool* tool) override {
        if (kind != nullptr) {
            kind->current = tool;
        }
    }
    cRGBABlock* GetKindDefaultImage(cToolKind* kind) override { return kind != nullptr ? kind->icon : nullptr; }
    // A restored tool state: its record is already the kind's current one; the panel is rebuilt around it.
    void SelectKindRecord(int32_t kindNumber) override {
        ActivateToolKind(kindNumber, kActivateForcedPanel);
        nToolKindHooks::Hooks().RefreshToolButtons();
    }
    bool SelectToolKind(int32_t kindNumber) override { return ::SelectToolKind(kindNumber); }
    bool CheckToolKindForLayer(int32_t kindNumber) override { return CheckKindAllowedOnLayer(kindNumber); }
    void EndCallbackTool() override { ::EndCallbackTool(); }
    // A callback tool is known by its action.
    void* GetCallbackToolOwner() override { return reinterpret_cast<void*>(GetCallbackToolData()); }
    void SelectDrawingMode(int32_t mode) override { ::SelectDrawingMode(mode); }
    // At the end of the run the tools go first, then the kinds with their icons.
    void FreeToolKindImages() override {
        FreeToolKindTools();
        DestroyToolKinds();
    }
    void FreeToolHistory() override {
        FreeUsedToolsHistory();
        ForgetLayerTypeToolStates();
    }
    cWString GetPaperSettingsText() override { return ::GetPaperSettingsText(false); }
    void SetPaperSettingsText(const cWString& text) override { SetPaperSettingsFromText(text); }
    void LoadPaperSettings() override { ::LoadPaperSettings(); }
    void SavePaperSettings() override { ::SavePaperSettings(); }
};

// What switching tools reads from the main window: the scribbles rule on the current layer, its warning and the main
// panel's shape entries.
class cApplicationKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return ::GetCurrentShape() != nullptr; }
    // The first activation after start-up: the freehand line becomes current without its Activate.
    void MakeFreehandLineCurrent() override { SetCurrentShapeRecord(SelectFreehandLineShape()); }
    void SetCurrentShapeContext(cPaintContext* context) override {
        if (cShape* shape = ::GetCurrentShape(); shape != nullptr) {
            shape->paintContext = context;
        }
    }
    bool IsKindAllowedOnLayer(int32_t number) override {
        const bool scribblesKind = number == kToolKindScribblesPen || number == kToolKindScribblesEraser;
        return IsScribblesLayerCurrent() == scribblesKind;
    }
    bool IsScribblesLayerCurrent() override { return ::IsScribblesLayerCurrent(); }
    void WarnKindRefused() override {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kKindRefusedText));
    }
    void SelectMainPanelEntry(int32_t type) override { ::SelectMainPanelEntry(type); }
    void RestoreMainPanelEntry() override { ::ReactivateShapeGadget(); }
    void EndCallbackTool() override { ::EndCallbackTool(); }
    void CloseProfileEditor() override { ::CloseProfileEditor(); }
    // The status bar's mode field, when the bar is open.
    void ShowModeInStatusBar() override {
        if (cStatusBar* bar = GetStatusBar(); bar != nullptr) {
            bar->SetToolText(GetCurrentDrawingModeLabel());
        }
    }
    // A preset used in place of the kind's tool keeps the mode that was in use.
    void SetDrawingMode(uint32_t code) override { ::SetDrawingMode(int32_t(code)); }
    // The tools panel.
    bool ToolsPanelExists() override { return ::ToolsPanelExists(); }
    bool IsToolsPanelOpen() override { return ::IsToolsPanelOpen(); }
    void RemoveToolsPanelGadgets() override { ::RemoveToolsPanelGadgets(); }
    void SetToolsPanelModeLabel() override { ::RefreshToolsPanelModeLabel(); }
    int32_t GetToolsPanelTabs() override { return ::GetToolsPanelTabs(); }
    void ShowToolPanel() override { ::ShowToolPanel(); }
    void OpenToolBin() override { ::OpenToolBin(); }
    void RefreshToolButtons() override { ::RefreshToolButtonsForCurrent(); }
    // Only a tool with a brush picture (the custom brush's presets) has something to export.
    bool OpenToolExportDialog(cTool* tool) override {
        void* brush = tool != nullptr && tool->GetBrushSource != nullptr ? tool->GetBrushSource(tool) : nullptr;
        if (brush == nullptr) {
            return false;
        }
        return ExportBrushFootage(GetCurrentProject(), static_cast<cCustomBrushImage*>(brush));
    }
};

// The gradient the tools paint with: the library's current gradient; before the library is read (and after it is
// written at the end of the run) the A pen to B pen ramp, sampled afresh at every call so that it follows the pens.
struct cCurrentGradient {
    cGradient gradient{0};
    uint32_t colours[256] = {};
    cRGBAPixel pixels[256] = {};

    void Evaluate() { gradient.EvaluateTable(colours, pixels, 256); }
};
cCurrentGradient gGradient;

// What the framework reads from the application and the main window.
class cApplicationNeighbours : public nToolNeighbours::cNeighbourHooks {
public:
    const uint32_t* GetGradientColourTable() override {
        if (const uint32_t* table = ::GetGradientColorTable())
            return table;
        gGradient.Evaluate();
        return gGradient.colours;
    }
    const uint32_t* GetGradientValueTable() override {
        if (const cRGBAPixel* table = ::GetGradientAlphaTable())
            return reinterpret_cast<const uint32_t*>(table);
        gGradient.Evaluate();
        return reinterpret_cast<const uint32_t*>(gGradient.pixels);
    }
    int32_t GetGradientType() override {
        return GetSharedGradientPanel() != nullptr ? GetGradientNoise() : gGradient.gradient.GetNoise();
    }
    uint32_t GetGradientOption() override {
        return uint32_t(GetSharedGradientPanel() != nullptr ? GetGradientDither() : gGradient.gradient.GetDither());
    }
    void RefreshGradientEditors() override { ::RefreshGradientEditors(); }
    cPaintContext* GetCurrentShapeContext() override {
        cShape* shape = ::GetCurrentShape();
        return shape != nullptr ? shape->paintContext : nullptr;
    }
    bool RefreshCurrentShapeArea(int32_t x, int32_t y, int32_t width, int32_t height) override {
        cShape* shape = ::GetCurrentShape();
        if (shape == nullptr || shape->RefreshArea == nullptr) {
            return false;
        }
        shape->RefreshArea(shape, x, y, width, height);
        return true;
    }
    const cRGBAPixel* GetAPenColour() override { return GetAPenColorAddress(); }
    const cRGBAPixel* GetBPenColour() override { return GetBPenColorAddress(); }
    bool IsBrushDrawDisplayed() override { return GetMainSettings().displayBrushDraw; }
    bool IsBrushShapeDisplayed() override { return GetMainSettings().displayBrushShape; }
    bool IsStencilOn() override { return IsPaintStencilOn(); }
    int32_t GetHudAlpha() override { return ::GetHudAlpha(); }
    void RefreshPaperButton() override { ::RefreshPaperButton(); }
    cMask8Block* GetPaperMask() override { return ::GetPaperMask(); }
    void RefreshColourPicker() override { OnPenColorChanged(); }
    // Every gradient parameter of every filter, shown or not, takes the new pen colours.
    void RefreshPenColourGradients() override { nFilterStack::cParameterGradient::RefreshPenColours(); }
    void RefreshStencilButton() override { ::RefreshStencilButton(); }
    void RefreshToolsPanelModeLabel() override { ::RefreshToolsPanelModeLabel(); }
    // Only a clip that already has a recorder is told: asking for it would make one.
    void NotifyDrawingRecorder(cMultiProject* clip, int32_t x, int32_t y, int32_t width, int32_t height) override {
        if (cDrawingRecorder* recorder = clip->PeekDrawingRecorder()) {
            recorder->OnImageChanged(x, y, width, height, 1);
        }
    }
};

// The pen connections' curve editor: an editor of the connection's own curve, next to the point of the menu's click;
// its changes redraw the connection's preview, and its closing lets the connection delete it.
void RedrawConnectionPreview(void* connection) {
    static_cast<cConnection*>(connection)->RedrawPreview();
}

void ConnectionEditorClosed(void* connection) {
    static_cast<cConnection*>(connection)->CurveEditorClosed();
}

cPanelProfileEditor* OpenConnectionCurveEditor(cConnection& connection, int32_t x, int32_t y) {
    auto* editor = new (std::nothrow) cPanelProfileEditor(connection.mName, &connection.mCurve);
    if (editor == nullptr) {
        return nullptr;
    }
    editor->SetOnChange(RedrawConnectionPreview, &connection);
    editor->SetOnEditEnd(RedrawConnectionPreview, &connection);
    editor->SetOnClose(ConnectionEditorClosed, &connection);
    editor->OpenAt(x, y);
    return editor;
}

void DeleteConnectionCurveEditor(cPanelProfileEditor* editor) {
    delete editor;
}

void RetitleConnectionCurveEditor(cPanelProfileEditor* editor, const cWString& name, const cWString& channel) {
    (void)channel;
    editor->SetName(name);
    editor->Redraw();
}

// The tools panel's opening and closing tick its entry in the Window menu and its menu-panel button.
void ReportToolsPanelState(uint32_t event) {
    nPanelToggles::ReportPanelEvent(nPanelToggles::kPanelTool, event);
}

// The paper panel's likewise.
void ReportPaperPanelState(uint32_t event) {
    nPanelToggles::ReportPanelEvent(nPanelToggles::kPanelPaper, event);
}

// A tool's reset and a Scribbles layer turn an active paper off.
void SwitchPaperOff() {
    if (IsPaperActive())
        TogglePaperActive();
}

// The main panel's shape entries: an entry first ends the shape in use, puts the painting tool back when it paints,
// then names its shape. The first two steps wait for the name, so that an entry whose shape the program does not
// have yet leaves the current shape and tool as they are.
bool gLeavePending = false;
bool gRestorePending = false;

void EndShapeForEntry() {
    gLeavePending = true;
}

void RestorePaintingToolForEntry() {
    gRestorePending = true;
}

void SetShapeForEntry(int32_t type, const char* shapeName, int32_t form) {
    (void)type;
    const bool leave = gLeavePending;
    const bool restore = gRestorePending;
    gLeavePending = false;
    gRestorePending = false;
    cShape* shape = FindShapeByKey(shapeName, form);
    if (shape == nullptr) {
        return;
    }
    if (leave) {
        LeaveCurrentShape(nullptr);
    }
    if (restore) {
        RestoreBrushToolForShape(shape);
    }
    SetCurrentShape(shape);
}

// The main panel's history button shows a copy of the most recent tool's icon.
cRGBABlock* CopyToolHistoryIcon() {
    return cRGBABlock::Clone(GetUsedToolIcon());
}

void ShowToolHistoryPopup(cAIRequester* panel, int32_t gadgetId) {
    (void)panel;
    (void)gadgetId;
    PopupUsedTools();
}

// The tool states that scribbles layers and other layers set aside are snapshots of the used-tools history.
void* CaptureToolState() {
    return CaptureCurrentTool(nullptr);
}

void ApplyToolState(void* state) {
    static_cast<cToolSnapshot*>(state)->Apply();
}

void FreeToolState(void* state) {
    delete static_cast<cToolSnapshot*>(state);
}

bool IsReticuleShown() {
    return GetDisplayOptions().showReticule != 0;
}

uint32_t GetReticuleColor() {
    return GetDisplayOptions().reticuleColor;
}

cFrameworkSeam gSeam;
cApplicationNeighbours gNeighbours;
cApplicationKindHooks gKindHooks;

// The brushes without mode lists of their own name their drawing modes from the long name list, as the mode commands
// do, and resolve a mode word from scripts by the tool's lists (digits are an index into them).
class cBrushModeNames : public nBrushScriptHooks::cModeHooks {
public:
    cWString GetDrawingModeName(uint32_t code) override {
        if (code == uint32_t(kDrawingModeCustom))
            return cWString(u"Custom");
        const cAIMenuItem* names = GetDrawingModeScriptNames();
        for (int32_t i = 0; names[i].label != nullptr; ++i) {
            if (uint32_t(names[i].id) == code)
                return *names[i].label;
        }
        // A code in no list: the first entry's name, as the mode commands answer it.
        return *names[0].label;
    }
    void SetDrawingModeByName(cTool* tool, const cWString& name) override { tool->SetDrawingModeByName(name); }
};

cBrushModeNames gBrushModeNames;

// The user-data elements of the kinds the tools define, made empty for the readers of images' user data.
nBase::cUserDataElement* MakeToolUserData(int32_t kind) {
    if (kind == nInkweave::cARAPData2::kKind) {
        return new (std::nothrow) nInkweave::cARAPData2();
    }
    return nullptr;
}

} // namespace

void InstallToolFramework() {
    nToolFramework::InstallHooks(&gSeam);
    nToolNeighbours::InstallHooks(&gNeighbours);
    nToolKindHooks::InstallHooks(&gKindHooks);
    nBrushScriptHooks::InstallHooks(&gBrushModeNames);
    SetToolsPanelStateListener(ReportToolsPanelState);
    SetPaperPanelStateListener(ReportPaperPanelState);
    SetToolFileNotice(SetStartupMessage);
    cToolActionSeams actions;
    actions.selectPreviousUsedTool = SelectPreviousUsedTool;
    SetToolActionSeams(actions);
    cShapeToolHooks shapes;
    shapes.endCurrentShape = EndShapeForEntry;
    shapes.restorePaintingTool = RestorePaintingToolForEntry;
    shapes.setCurrentShape = SetShapeForEntry;
    shapes.hasShape = HasShapeKey;
    SetShapeToolHooks(shapes);
    cMainPanelHooks panel;
    panel.getToolHistoryIconCopy = CopyToolHistoryIcon;
    panel.showToolHistoryPopup = ShowToolHistoryPopup;
    panel.isStencilOn = IsPaintStencilOn;
    panel.isPaperOn = IsPaperActive;
    panel.switchPaperOff = SwitchPaperOff;
    panel.isLineSmoothingPanelOpen = IsLineSmoothingPanelOpen;
    panel.toggleLineSmoothingPanel = ToggleLineSmoothingPanel;
    SetMainPanelHooks(panel);
    nLineSmoothingPanel::SetButtonRefresh(RefreshLineSmoothingButton);
    // The Shift constraint reports on the coordinates panel, whose openings the panel toggles remember.
    cPointerConstraintDisplay constraintDisplay;
    constraintDisplay.showAxes = ShowConstraintAxes;
    constraintDisplay.showLine = ShowConstraintLine;
    constraintDisplay.showBox = ShowConstraintBox;
    constraintDisplay.showOffset = ShowConstraintOffset;
    constraintDisplay.showPointer = [](double x, double y) { ShowPointerInfo(x, y, 0, 0); };
    SetPointerConstraintDisplay(constraintDisplay);
    nCoordinatesPanel::SetOpenStateListener([](bool open) {
        if (open)
            nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelCoordinates);
        else
            nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelCoordinates);
    });
    // cv_reapply runs the current shape's apply.
    SetReapplyCurrentToolHook(ApplyCurrentShape);
    InstallDocumentToolHooks();
    // The stroke recorder's record button records the next canvas stroke with the recording shape.
    InstallStrokeRecordingHooks();
    // The auto-paint filter paints its stroke through the current tool.
    InstallAutoPaintRenderer();
    // The brushes point the shared profile editor at their profiles.
    CreateGlobalProfileEditor();
    // The fill tool's and the custom brush's mapping previews open the opacity curve editor.
    InstallOpacityEditor();
    cConnectionSeams connections = ConnectionSeams();
    connections.openCurveEditor = OpenConnectionCurveEditor;
    connections.deleteCurveEditor = DeleteConnectionCurveEditor;
    connections.retitleCurveEditor = RetitleConnectionCurveEditor;
    SetConnectionSeams(connections);
    cBrushPanelHooks brushPanel;
    brushPanel.retargetProfileEditor = RetargetProfileEditor;
    brushPanel.openProfileEditor = OpenProfileEditor;
    brushPanel.refreshProfileEditor = NotifyProfileChanged;
    brushPanel.runAction = [](const char* name) { RunBuiltInAction(name); };
    SetBrushPanelHooks(brushPanel);
    SetUsedToolStateHooks({CaptureToolState, ApplyToolState, FreeToolState});
    // The reticule on the adjust's and every shape's overlay.
    SetAdjustDisplayHooks({IsReticuleShown, GetReticuleColor});
    InstallScriptToolSeams();
    // The selection: its outline follows the display option, and cv_selectionmask edits it.
    SetSelectionOutlineShownHook([] { return GetDisplayOptions().showSelection != 0; });
    InstallSelectionCommands();
    // Layers made from the selection hold only its pixels.
    InstallSelectionLayerHooks();
    // The fill and selection tools that the area shapes make current; the fill tool's reset clears the display
    // modes, and its panel opens the gradient editor by its action.
    RegisterFloodFillTool();
    RegisterCropTool();
    RegisterCameraTool();
    InstallCameraToolLink();
    RegisterPositionTool();
    RegisterWarpTool();
    RegisterDeformationTools();
    nBase::SetUserDataElementFactory(MakeToolUserData);
    RegisterZoomTool();
    RegisterOffsetTool();
    // The navigation shapes move the followed view.
    cZoomShapeHooks zoom;
    zoom.zoomStep = ZoomStepAtPoint;
    zoom.getCentre = GetViewOffsetForGesture;
    zoom.setCentre = SetViewOffsetFromGesture;
    zoom.zoomToRect = [](double x0, double y0, double x1, double y1, bool zoomOut) {
        if (zoomOut) {
            // The view zooms out a step about the rectangle's middle.
            ZoomStepAtPoint((x0 + x1) / 2, (y0 + y1) / 2, -1);
            return;
        }
        ZoomViewToRect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1);
    };
    SetZoomShapeHooks(zoom);
    cFillToolHooks fill;
    fill.runAction = [](const char* name) { RunBuiltInAction(name); };
    fill.setDisplayModeFlags = [](uint32_t mask) { SetDisplayModeFlags(mask); };
    fill.switchPaperOff = SwitchPaperOff;
    SetFillToolHooks(fill);
    SetTextToolDisplayModeReset([] { SetDisplayModeFlags(0); });
    SetFloodPickColorHook(PickFloodColor);
    RegisterSelectionTool();
    // The brush grab tool that the cut-brush shapes make current, and the shapes' grabs.
    RegisterBrushGrabTool();
    InstallBrushGrabShapeHooks();
    // The fill and outline shapes read and store the fill tool's vector.
    InstallFillVectorHooks();
    // Scribbles layers colour their drawings by the scribble segmentation; their header's colour rendering menu opens
    // the colours panel, whose palettes go through the program's file question.
    SetFillScribbleRegionsHook(nInkweave::SegmentByScribbles);
    cScribblesPanelOpeners openers;
    openers.openColors = nScribblesColorsPanel::Open;
    openers.openTextures = nScribblesTexturesDialog::Open;
    SetScribblesPanelOpeners(openers);
    nScribblesColorsPanel::SetFileChooser(ChooseScribblesPaletteFile);
    nScribblesTexturesDialog::SetPictureChooser(
        [](const cWString& title, cWString& path) { return ChooseScribblesPaletteFile(false, title, path); });
}

void RemoveToolFramework() {
    SetFillScribbleRegionsHook(nullptr);
    SetScribblesPanelOpeners({});
    nScribblesColorsPanel::SetFileChooser(nullptr);
    nScribblesTexturesDialog::SetPictureChooser(nullptr);
    nScribblesColorsPanel::Close();
    SetToolFileNotice(nullptr);
    SetTextToolDisplayModeReset(nullptr);
    RemoveCameraToolLink();
    SetFillVectorHooks({});
    SetSelectionOutlineShownHook(nullptr);
    nLayerCreation::InstallHooks(nullptr);
    RemoveScriptToolSeams();
    SetAdjustDisplayHooks({});
    ForgetLayerTypeToolStates();
    SetUsedToolStateHooks({});
    SetBrushPanelHooks({});
    SetFillToolHooks({});
    RemoveBrushGrabShapeHooks();
    SetZoomShapeHooks({});
    SetFloodPickColorHook(nullptr);
    DeleteGlobalProfileEditor();
    cConnectionSeams connections = ConnectionSeams();
    connections.openCurveEditor = nullptr;
    connections.deleteCurveEditor = nullptr;
    connections.retitleCurveEditor = nullptr;
    SetConnectionSeams(connections);
    RemoveDocumentToolHooks();
    SetStrokeRecordingHooks({});
    nFilterStack::SetAutoPaintRenderHook(nullptr);
    SetReapplyCurrentToolHook(nullptr);
    nLineSmoothingPanel::SetButtonRefresh(nullptr);
    nCoordinatesPanel::SetOpenStateListener(nullptr);
    SetPointerConstraintDisplay({});
    DeleteCoordinatesPanel();
    SetMainPanelHooks({});
    SetShapeToolHooks({});
    SetToolActionSeams({});
    SetToolsPanelStateListener(nullptr);
    SetPaperPanelStateListener(nullptr);
    nBrushScriptHooks::InstallHooks(nullptr);
    nToolKindHooks::InstallHooks(nullptr);
    nToolNeighbours::InstallHooks(nullptr);
    nToolFramework::InstallHooks(nullptr);
}
