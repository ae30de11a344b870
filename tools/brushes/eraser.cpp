#include "tools/brushes/eraser.h"

#include "config/localisation.h"
#include "gui/menu.h"
#include "image/tool_span.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kEraserNameText = 11023363;
constexpr uint32_t kEraseLabelText = 23856;
constexpr int32_t kEraserProfilePreset = 9;
constexpr uint32_t kModeEntryWord = 0xff000000;

// The segment walk's carried value, shared by every eraser.
double gEraserWalkCarried = 0.0;

// The leading number of the script arguments is a radius from 1 to 100; no gradient.
const cBrushScriptForm kEraserScript = {u"cv_eraserbrush ", 100.0, false, false};

// The panel without the gradient row.
constexpr cBrushPanelForm kEraserPanelForm = {.height = 235, .gradientRow = false};

// The eraser's two drawing-mode lists, one entry each: the erase mode under its localised label with the action of the
// first mode, and under its script name. Built on first use and kept for the run, shared by every eraser.
struct cEraserModeLists {
    cWString label;
    cWString name{u"erase"};
    char action[16] = "Drawing Mode 1";
    cAIMenuItem menu[2];
    cAIMenuItem names[2];

    cEraserModeLists() : label(GetLocalizedText(kEraseLabelText)) {
        menu[0].label = &label;
        menu[0].labelColor = kModeEntryWord;
        menu[0].id = int32_t(kBrushEraseMode);
        menu[0].actionName = action;
        names[0].label = &name;
        names[0].labelColor = kModeEntryWord;
        names[0].id = int32_t(kBrushEraseMode);
    }
};

cEraserModeLists& ModeLists() {
    static cEraserModeLists lists;
    return lists;
}

// Whatever the drawing mode code holds, the coverage is composed with the erase kernel.
void EraserCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    const cBrushParams& p = ContextBrush(ctx)->brush;
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable,
                      GetToolSpanKernel(int32_t(kBrushEraseMode)));
}

int32_t EraserSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return SaveDabBrushPreset(static_cast<cBrushTool*>(tool), file, section, false);
}

// The eraser's spacing from a preset is cut to whole pixels; there is no "Gradient" to read.
int32_t EraserLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return LoadDabBrushPreset(static_cast<cBrushTool*>(tool), file, section, true, false);
}

void EraserParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    ParseBrushScriptArgs(static_cast<cBrushTool*>(tool), arguments, answer, kEraserScript);
}

cTool* MakeEraser() {
    return NewEraser(nullptr);
}

} // namespace

// What differs from cBrushDefaults' own values.
cBrushDefaults EraserDefaults() {
    return {
        .radius = 20.0, .stepVal = 12.5, .powerChannel = kConnectionPressure, .profilePreset = kEraserProfilePreset};
}

cBrushTool* NewEraser(cToolKind* kind) {
    cBrushTool* brush = NewBrushTool(kind, GetLocalizedText(kEraserNameText), EraserDefaults(), BrushConnectionNames(),
                                     &gEraserWalkCarried);
    if (brush == nullptr) {
        return nullptr;
    }
    cEraserModeLists& lists = ModeLists();
    brush->modeList = lists.menu;
    brush->modeList2 = lists.names;
    brush->drawingMode = kBrushEraseMode;
    brush->brush.panelForm = &kEraserPanelForm;
    brush->CompositeRegion = EraserCompositeRegion;
    brush->SavePreset = EraserSavePreset;
    brush->LoadPreset = EraserLoadPreset;
    brush->ParseScriptArgs = EraserParseScriptArgs;
    brush->BuildPanel = BrushBuildPanel;
    return brush;
}

void RegisterEraserTool() {
    RegisterToolFactory(kToolKindEraser, MakeEraser);
}
