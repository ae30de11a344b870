/*
 * Builds the pencil by taking the shared dab brush and changing some of its slots and settings.
 * NewPencil gets a brush from NewBrushTool, fits it with the coverage choice, panel form, preset
 * and script functions, and then remakes the spacing, dab mask and opacity table. Grain is the
 * pencil's own setting: the panel, presets, script pairs and reset write it as 0 or 1, and
 * PencilDabMode turns it into a kernel number. Code that changes the radius or opacity must also
 * remake what is derived from them.
 */
#include "tools/brushes/pencil.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

using namespace nBrushParts;

namespace {

constexpr uint32_t kPencilNameText = 23361;
constexpr uint32_t kGrainLabelText = 23280;
constexpr uint32_t kGrainFineText = 23290;
constexpr uint32_t kGrainCoarseText = 23291;
constexpr uint32_t kGrainHelp = 23480;

// The dab coverage modes: random deposit at whole pixels, random take-away, random shares at sub-pixels.
constexpr int32_t kDabRandomAdd = 4;
constexpr int32_t kDabRandomSubtract = 5;
constexpr int32_t kDabRandomBuildUp = 7;

// A new pencil's radius; ResetDefaults gives the defaults' 6.
constexpr double kNewPencilRadius = 5.0;

// The segment walk's carried value, shared by every pencil.
double gPencilWalkCarried = 0.0;

// Rubbing out takes precedence over Grain, so a pencil with Grain 1 still gets mode 5 when
// subtract is set; only a deposit looks at the setting, giving 7 with Grain and 4 without.
int32_t PencilDabMode(const cBrushParams& p, bool subtract) {
    if (subtract) {
        return kDabRandomSubtract;
    }
    return p.Grain != 0 ? kDabRandomBuildUp : kDabRandomAdd;
}

// The grain choice of the panel: the first entry sets 1, the second 0.
const cWString& PencilGrainText(const cBrushTool* brush) {
    return GetLocalizedText(brush->brush.Grain != 0 ? kGrainFineText : kGrainCoarseText);
}

// List positions run opposite to the stored value: entry 0 means Grain 1 and entry 1 means Grain
// 0, both for the entry passed in and for the result. A result outside 0 and 1 leaves the setting
// alone.
void GrainPressed(cAIRequester* panel, cBrushTool* brush) {
    (void)panel;
    cWStringList names;
    names.Append(GetLocalizedText(kGrainFineText));
    names.Append(GetLocalizedText(kGrainCoarseText));
    const int32_t chosen = PopupNameList(names, cPointerArray(), brush->brush.Grain != 0 ? 0 : 1);
    if (chosen == 0 || chosen == 1) {
        brush->brush.Grain = chosen == 0 ? 1 : 0;
    }
}

cBrushPanelForm MakePanelForm() {
    cBrushPanelForm form;
    form.height = 273;
    form.choiceLabel = 71;
    form.choiceLabelText = kGrainLabelText;
    form.choiceButton = 70;
    form.choiceHelp = kGrainHelp;
    form.choicePressed = GrainPressed;
    form.choiceText = PencilGrainText;
    form.stepLabel = 41;
    form.stepCheck = 40;
    form.stepField = 42;
    form.stepSlider = 43;
    form.gradientLabel = 53;
    form.gradientButton = 54;
    return form;
}

// Every pencil points to this one form, so it has to outlive them all and must not be altered for
// a single brush.
const cBrushPanelForm kPencilPanelForm = MakePanelForm();

// Preset texts.
int32_t PencilSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    // The dab brushes' keys with the pencil's "Grain" after "StepVal".
    return SaveDabBrushPreset(static_cast<cBrushTool*>(tool), file, section, true, true);
}

// A preset's values are held to the settings' limits before the mask, the spacing and the table are made of them; a
// preset that needed it is refused (0) as damaged, the pencil keeping the held values.
int32_t PencilLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    auto* brush = static_cast<cBrushTool*>(tool);
    cBrushParams& p = brush->brush;
    p.Radius = PresetReal(file, section, u"Radius", p.Radius);
    p.Power = PresetInt(file, section, u"Power", p.Power);
    p.Opacity = PresetInt(file, section, u"Opacity", p.Opacity);
    // A preset without the key clears the grain.
    p.Grain = PresetInt(file, section, u"Grain", 0) != 0 ? 1 : 0;
    // Switches are brought to 0 or 1 as they are read, ahead of HoldPresetDabSettings, so a Dry of
    // -2 becomes 1 and does not count as damage, whereas a Power of 250 does.
    p.Dry = PresetInt(file, section, u"Dry", p.Dry) != 0 ? 1 : 0;
    p.Angle = PresetInt(file, section, u"Angle", p.Angle);
    p.Aspect = PresetInt(file, section, u"Aspect", p.Aspect);
    p.StepOn = PresetInt(file, section, u"StepOn", p.StepOn) != 0 ? 1 : 0;
    p.StepVal = PresetReal(file, section, u"StepVal", p.StepVal);
    ReadPresetConnection(file, section, u"ConSize", u"ConSize2", p.ConSize);
    ReadPresetConnection(file, section, u"ConPower", u"ConPower2", p.ConPower);
    ReadPresetConnection(file, section, u"ConAspect", u"ConAspect2", p.ConAspect);
    ReadPresetConnection(file, section, u"ConAngle", u"ConAngle2", p.ConAngle);
    tool->usesGradient = PresetInt(file, section, u"Gradient", tool->usesGradient) != 0 ? 1 : 0;
    tool->drawingMode = uint32_t(PresetInt(file, section, u"Mode", int32_t(tool->drawingMode)));
    LoadPresetProfile(p, file, section);
    const bool damaged = HoldPresetDabSettings(p);
    // A damaged preset still gets its spacing, mask and table remade, because the held values stay
    // in the pencil and the derived data must match them.
    UpdateSpacing(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    // Multiplied in this order the entries are those of the whole-number formula.
    for (int32_t i = 0; i < 256; ++i) {
        // With Opacity 29 and i 100 the product is 2900 first and the entry 29. Scaling the
        // opacity first would give just under 29 and truncate to 28.
        p.opacityTable[i] = uint8_t(std::clamp(std::trunc(i * p.Opacity * 0.01), 0.0, 255.0));
    }
    return damaged ? 0 : 1;
}

// The answer carries the value from before the change, so "grain 5" on a new pencil answers "grain
// 0 " and stores 1. "GRAINY 0" is accepted as this key too.
bool PencilScriptPair(cBrushTool* brush, const cWString& key, const cWString& value, cWString& answer) {
    if (!KeyIs(key, u"grain", 5)) {
        return false;
    }
    cBrushParams& p = brush->brush;
    answer += cWString::Format(u"grain %d ", p.Grain);
    p.Grain = ReadInt(value) != 0 ? 1 : 0;
    RefreshBrushPanel(brush);
    return true;
}

// Read back as script arguments, this line restores the pencil, so a new setting needs a key here
// and in the reader. The spacing switch and distance go out as one number: StepOn 0 writes a step
// of 0, StepOn 1 with 20 writes 20.000000.
cWString PencilBackupLine(cBrushTool* brush) {
    const cBrushParams& p = brush->brush;
    cWString line(u"cv_pencil ");
    AnswerQuoted(line, u"mode", nBrushScriptHooks::Hooks().GetDrawingModeName(brush->drawingMode));
    line += cWString::Format(u"size %f power %d opacity %d aspect %d angle %d step %f dry %d gradient %d grain %d ",
                             p.Radius, p.Power, p.Opacity, p.Aspect, p.Angle, p.StepOn * p.StepVal, p.Dry,
                             brush->usesGradient, p.Grain);
    AnswerQuoted(line, u"csize", ConnectionText(p.ConSize));
    AnswerQuoted(line, u"caspect", ConnectionText(p.ConAspect));
    AnswerQuoted(line, u"cangle", ConnectionText(p.ConAngle));
    AnswerQuoted(line, u"cpower", ConnectionText(p.ConPower));
    AnswerQuoted(line, u"profile", p.profile != nullptr ? p.profile->ToString() : cWString());
    return line;
}

cBrushScriptForm MakeScriptForm() {
    cBrushScriptForm form{u"cv_pencil ", 100.0};
    form.ownPair = PencilScriptPair;
    form.backupLine = PencilBackupLine;
    return form;
}

const cBrushScriptForm kPencilScript = MakeScriptForm();

void PencilParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    auto* brush = static_cast<cBrushTool*>(tool);
    ParseBrushScriptArgs(brush, arguments, answer, kPencilScript);
    RefreshBrushPanel(brush);
}

// Grain is not among the values of PencilDefaults, so it is cleared separately, and before the
// panel is refreshed.
int32_t PencilResetDefaults(cTool* tool) {
    auto* brush = static_cast<cBrushTool*>(tool);
    brush->brush.Grain = 0;
    BrushResetDefaults(tool);
    RefreshBrushPanel(brush);
    return 1;
}

// The pencil shows no rubber band of dabs.
void NoPreviewDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)ctx;
    (void)sample;
    (void)flags;
}

cTool* MakePencil() {
    return NewPencil(nullptr);
}

} // namespace

// What differs from cBrushDefaults' own values.
cBrushDefaults PencilDefaults() {
    return {.radius = 6.0,
            .power = 75,
            .stepVal = 12.5,
            .sizeChannel = kConnectionPressure,
            .powerChannel = kConnectionPressure};
}

cBrushTool* NewPencil(cToolKind* kind) {
    cBrushTool* brush = NewBrushTool(kind, GetLocalizedText(kPencilNameText), PencilDefaults(), BrushConnectionNames(),
                                     &gPencilWalkCarried);
    if (brush == nullptr) {
        return nullptr;
    }
    cBrushParams& p = brush->brush;
    // Has to be set before BuildOpacityTable runs below, since it selects how the table is filled.
    p.opacityTableInReals = 1;
    p.dabCoverageMode = PencilDabMode;
    p.panelForm = &kPencilPanelForm;
    p.Radius = kNewPencilRadius;
    brush->hasLivePreview = 0;
    brush->PreviewDab = NoPreviewDab;
    brush->SavePreset = PencilSavePreset;
    brush->LoadPreset = PencilLoadPreset;
    brush->ParseScriptArgs = PencilParseScriptArgs;
    brush->ResetDefaults = PencilResetDefaults;
    brush->BuildPanel = BrushBuildPanel;
    // The brush was made with the defaults' radius of 6, so spacing and mask are made again for 5;
    // the spacing becomes 5 * 0.125 = 0.625.
    UpdateSpacing(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildOpacityTable(brush);
    return brush;
}

void RegisterPencilTool() {
    RegisterToolFactory(kToolKindPencil, MakePencil);
}
