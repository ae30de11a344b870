#include "tools/brushes/wet_brush.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kWetBrushNameText = 23355;
// The table's turning point: the last rising entry is 169.
constexpr int32_t kWetPeak = 170;

// The segment walk's carried value, shared by every wet brush.
double gWetWalkCarried = 0.0;

// The leading number of the script arguments is a radius from 1 to 100; the backup line ends with the profile.
const cBrushScriptForm kWetScript = {u"cv_wetbrush ", 100.0, true, true};

// The full panel, its step row numbered label 41, field 42, slider 43.
constexpr cBrushPanelForm kWetPanelForm = {.stepLabel = 41, .stepField = 42, .stepSlider = 43};

void FillWetTable(cBrushTool* brush) {
    FillWetOpacityTable(brush->brush.opacityTable, brush->brush.Opacity);
}

int32_t WetSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return SaveDabBrushPreset(static_cast<cBrushTool*>(tool), file, section);
}

// The spacing from a preset keeps its fraction.
int32_t WetLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return LoadDabBrushPreset(static_cast<cBrushTool*>(tool), file, section, false);
}

void WetParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    ParseBrushScriptArgs(static_cast<cBrushTool*>(tool), arguments, answer, kWetScript);
}

// The template's hover preview, except that an aspect factor of 0 stays 0.
void WetShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    ShowBrushDabPreview(ctx, sample, false);
}

// The size curve is read first: a size of 0 places nothing, whatever the flags, and leaves the last sample as it was.
// Otherwise the template's distance gate, unless this is a first dab or spacing is off.
void WetDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    cBrushParams& p = ContextBrush(ctx)->brush;
    const double size = p.ConSize != nullptr ? p.ConSize->Evaluate(sample) : 1.0;
    if (size == 0.0) {
        return;
    }
    if ((flags & kToolDabFirst) == 0 && p.StepOn != 0) {
        const double d = std::hypot(sample.x - p.lastSample.x, sample.y - p.lastSample.y) + p.carried;
        if (d < size * p.spacing) {
            return;
        }
        p.carried = (d - size * p.spacing) * 0.5;
    }
    p.lastSample = sample;
    AirbrushDab(ctx, sample);
}

cTool* MakeWetBrush() {
    return NewWetBrush(nullptr);
}

} // namespace

// What differs from cBrushDefaults' own values.
cBrushDefaults WetBrushDefaults() {
    return {.opacity = 50, .stepVal = 12.5};
}

void FillWetOpacityTable(uint8_t table[256], int32_t opacity) {
    // An opacity from a preset is taken as it stands; beyond 0 to 100 the entries would leave the byte range.
    const int32_t o = std::clamp(opacity, 0, 100);
    const double rise = o * 0.011764705882352941;
    for (int32_t i = 0; i < kWetPeak; ++i) {
        table[i] = uint8_t(std::trunc(rise * i));
    }
    const double fall = o * 0.01;
    for (int32_t i = kWetPeak; i < 256; ++i) {
        table[i] = uint8_t(std::trunc((370 - i) * fall));
    }
}

cBrushTool* NewWetBrush(cToolKind* kind) {
    cBrushTool* brush = NewBrushTool(kind, GetLocalizedText(kWetBrushNameText), WetBrushDefaults(),
                                     BrushConnectionNames(), &gWetWalkCarried);
    if (brush == nullptr) {
        return nullptr;
    }
    brush->brush.fillOpacityTable = FillWetTable;
    brush->brush.panelForm = &kWetPanelForm;
    BuildOpacityTable(brush);
    brush->SavePreset = WetSavePreset;
    brush->LoadPreset = WetLoadPreset;
    brush->ParseScriptArgs = WetParseScriptArgs;
    brush->BuildPanel = BrushBuildPanel;
    brush->Hover = WetShowDabPreview;
    brush->Dab = WetDab;
    // No rubber-band dabs: the framework's defaults.
    cTool plain;
    InitToolBase(&plain);
    brush->PreviewDab = plain.PreviewDab;
    brush->hasLivePreview = plain.hasLivePreview;
    return brush;
}

void RegisterWetBrushTool() {
    RegisterToolFactory(kToolKindWetBrush, MakeWetBrush);
}
