#include "tools/brushes/airbrush.h"

#include "config/localisation.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/framework/connection.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kAirbrushNameText = 23350;
constexpr int32_t kAirbrushProfilePreset = 9;

// The segment walk's carried value, shared by every airbrush.
double gAirbrushWalkCarried = 0.0;

// The leading number of the script arguments is a radius from 1 to 100.
const cBrushScriptForm kAirbrushScript = {u"cv_airbrush ", 100.0};

int32_t AirbrushSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return SaveDabBrushPreset(static_cast<cBrushTool*>(tool), file, section);
}

// The airbrush's spacing from a preset is cut to whole pixels.
int32_t AirbrushLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return LoadDabBrushPreset(static_cast<cBrushTool*>(tool), file, section, true);
}

void AirbrushParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    ParseBrushScriptArgs(static_cast<cBrushTool*>(tool), arguments, answer, kAirbrushScript);
}

cTool* MakeAirbrush() {
    return NewAirbrush(nullptr);
}

} // namespace

// What differs from cBrushDefaults' own values.
cBrushDefaults AirbrushDefaults() {
    return {.radius = 100.0,
            .power = 30,
            .stepVal = 12.5,
            .powerChannel = kConnectionPressure,
            .profilePreset = kAirbrushProfilePreset};
}

cBrushTool* NewAirbrush(cToolKind* kind) {
    cBrushTool* brush = NewBrushTool(kind, GetLocalizedText(kAirbrushNameText), AirbrushDefaults(),
                                     BrushConnectionNames(), &gAirbrushWalkCarried);
    if (brush == nullptr) {
        return nullptr;
    }
    brush->SavePreset = AirbrushSavePreset;
    brush->LoadPreset = AirbrushLoadPreset;
    brush->ParseScriptArgs = AirbrushParseScriptArgs;
    brush->BuildPanel = BrushBuildPanel;
    return brush;
}

void RegisterAirbrushTool() {
    RegisterToolFactory(kToolKindAirbrush, MakeAirbrush);
}
