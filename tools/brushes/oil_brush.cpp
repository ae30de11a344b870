/*
 * Paints with height instead of flat colour: each dab adds height to, or scrapes it from, the
 * context's dab buffer, and compositing turns that height into opacity and lit colour through two
 * lookup tables. Construction fills a table of function slots, first with the shared brush
 * engine's and then with the oil versions, and the engine calls back through them. Radius, aspect,
 * angle, grain and profile shape the dab mask, while pen colour, light and opacity shape the
 * tables, so a changed setting must be followed by a rebuild of whichever one depends on it.
 * Presets and script lines write the same settings and then trigger those rebuilds.
 */
#include "tools/brushes/oil_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/random.h"
#include "gui/menu.h"
#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

using namespace nBrushParts;

namespace {

constexpr uint32_t kOilNameText = 23352;

// Dab coverage kernels: the scrape takes height away, the deposit reads the response table.
constexpr int32_t kDabScrape = 2;
constexpr int32_t kDabDeposit = 6;
// Paint thinner than this many steps of the height's high byte is partly transparent.
constexpr int32_t kRampSteps = 25;
// The leading number of the script arguments is a radius from 1 to 100.
constexpr double kLeadingRadiusMaximum = 100.0;

// The segment walk's carried value, shared by every oil brush.
double gOilWalkCarried = 0.0;

// The cast is unchecked, so the tool must already be known to be an oil brush. That holds for slot
// functions, which are called on the brush that carries them; OilEquals compares the slots of the
// other tool before it casts.
cOilBrushTool* Oil(cTool* tool) {
    return static_cast<cOilBrushTool*>(tool);
}

const cOilBrushTool* Oil(const cTool* tool) {
    return static_cast<const cOilBrushTool*>(tool);
}

cOilBrushTool* ContextOil(cPaintContext* ctx) {
    return static_cast<cOilBrushTool*>(ctx->tool);
}

// The seed fixes the bristle pattern. Mask rebuilds reuse the stored seed, so the pattern stays
// the same while the pen's size or angle varies; defaults, clones and profile changes draw a new
// one.
uint32_t NewBristleSeed() {
    return uint32_t(RuntimeRand());
}

// The drawing modes of the oil brush: colour, behind and erase, as a menu list and a script-name list.
struct cOilModeEntry {
    // The value stored in drawingMode and used as the menu id. The codes have gaps, so a position
    // in the array can't stand in for a code.
    int32_t code;
    const char16_t* name;
    uint32_t labelText;
};
constexpr cOilModeEntry kOilModes[] = {{0, u"color", 23850}, {2, u"behind", 23852}, {6, u"erase", 23856}};
constexpr int32_t kOilModeCount = 3;

// The menu items point at the strings and action names held in this same struct, so it has to stay
// in place and outlive every tool that uses the lists. The loop fills one item per mode and leaves
// the extra last item of each menu at its initial state.
struct cOilModeLists {
    cWString labels[kOilModeCount];
    cWString names[kOilModeCount];
    char actions[kOilModeCount][32] = {};
    cAIMenuItem menu[kOilModeCount + 1];
    cAIMenuItem script[kOilModeCount + 1];
};

// Built once, on first use, and kept for the run.
cOilModeLists& OilModeLists() {
    static cOilModeLists lists;
    static bool built = false;
    if (!built) {
        for (int32_t i = 0; i < kOilModeCount; ++i) {
            lists.labels[i] = GetLocalizedText(kOilModes[i].labelText);
            lists.names[i] = cWString(kOilModes[i].name);
            // Action names count positions from 1 and do not use the codes: erase has code 6 but
            // sits third, so it becomes "Drawing Mode 3".
            std::snprintf(lists.actions[i], sizeof(lists.actions[i]), "Drawing Mode %d", int(i + 1));
            lists.menu[i].label = &lists.labels[i];
            lists.menu[i].id = kOilModes[i].code;
            lists.menu[i].actionName = lists.actions[i];
            lists.script[i].label = &lists.names[i];
            lists.script[i].id = kOilModes[i].code;
        }
        built = true;
    }
    return lists;
}

// All oil brushes point at the same static lists, so a tool must not free or edit them.
void GiveModeLists(cTool* tool) {
    cOilModeLists& lists = OilModeLists();
    tool->modeList = lists.menu;
    tool->modeList2 = lists.script;
}

cRGBAPixel CurrentColour(const cPaintContext& ctx) {
    return ctx.aPenColour != nullptr ? *ctx.aPenColour : cRGBAPixel{255, 255, 255, 255};
}

// Adapts the rebuild to the engine's function type, which takes the base brush. The downcast holds
// because FillOilSlots installs this function on oil brushes.
bool RebuildMaskSlot(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor) {
    return RebuildOilDabMask(static_cast<cOilBrushTool*>(brush), sizeFactor, aspectFactor, angleFactor);
}

// The context change of a brush on a context: the pending region is committed and the height of the strokes since the
// last change cleared before the colour tables are built anew, so that a new colour or light applies only to paint laid
// after it.
void OilContextChangedOn(cOilBrushTool* brush, cPaintContext* ctx, uint32_t reason) {
    // The tables are built from aPenColour, light and opacity. These two reasons touch none of
    // them, so the stroke in progress keeps its height and nothing is rebuilt.
    if (reason == kContextBPenColour || reason == kContextGradient) {
        return;
    }
    cBrushParams& p = brush->brush;
    if (reason == kContextToolReplaced2) {
        delete p.previewImage;
        // Cleared after the delete, so that a later release of the brush does not free the image a
        // second time.
        p.previewImage = nullptr;
    }
    brush->oil.compositeKernel = GetOilSpanKernel(int32_t(brush->drawingMode));
    CommitStrokeBox(ctx, p);
    BuildOilColorTables(brush, CurrentColour(*ctx));
    // Factors of 1.0 drop whatever scaling the last pen sample left in the mask.
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
}

void OilContextChanged(cPaintContext* ctx, uint32_t reason) {
    OilContextChangedOn(ContextOil(ctx), ctx, reason);
}

// The height is recomposed with the tables of a new opacity or light at once: the main context's pending output is
// flushed and the brush's context change runs on it.
void RecomposeWithNewTables(cOilBrushTool* brush) {
    cPaintContext& ctx = GetMainPaintContext();
    ctx.FlushDirtyRect();
    // The brush is passed explicitly because the main context's current tool may be a different
    // one. The general reason gets past the early return, so kernel, tables and mask are all
    // renewed.
    OilContextChangedOn(brush, &ctx, kContextGeneral);
}

// Turns height into pixels for one rectangle. The same x and y are passed for both positions, so
// the coverage and the picture are addressed with identical coordinates.
void OilCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    const cOilBrushTool* brush = ContextOil(ctx);
    const cBrushParams& p = brush->brush;
    if (p.dryErase != 0) {
        // A dry erase composes through the erase kernel with the ramp, unshaded.
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable,
                          GetToolSpanKernel(int32_t(kBrushEraseMode)));
        return;
    }
    tOilSpanKernel kernel = brush->oil.compositeKernel;
    // Covers a brush whose kernel has not been chosen yet by looking it up from the drawing mode,
    // without storing it, since the brush is const here.
    if (kernel == nullptr) {
        kernel = GetOilSpanKernel(int32_t(brush->drawingMode));
    }
    // The two tables split the work: opacityTable gives how much the paint covers, lightPalette
    // gives its lit or shaded colour.
    RunOilSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable,
                     brush->oil.lightPalette, kernel);
}

bool OilEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    // Matching Equals slots show that the other tool is an oil brush too, which is what makes the
    // casts below valid.
    if (other == nullptr || other->Equals != tool->Equals || !BrushEquals(tool, other)) {
        return false;
    }
    const cOilParams& a = Oil(tool)->oil;
    const cOilParams& b = Oil(other)->oil;
    // The bristle seed is left out on purpose of the comparison's result: a clone has a different
    // seed and still counts as equal when its settings match.
    return a.Light == b.Light && a.Grain == b.Grain;
}

// Also the cleanup for a brush whose parts could not be made, so it can run on a partly built
// record. The record itself is deleted last, because the calls before it still read its fields.
void OilFree(cTool* tool, int32_t flags) {
    (void)flags;
    cOilBrushTool* brush = Oil(tool);
    ReleaseBrushPanel(brush);
    DeleteBrushParts(brush->brush);
    ReleaseToolDisplayName(brush);
    delete brush;
}

int32_t OilResetDefaults(cTool* tool);
cTool* OilClone(const cTool* tool);
int32_t OilSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section);
int32_t OilLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section);
void OilIncrease(cPaintContext* ctx, int32_t which);
void OilDecrease(cPaintContext* ctx, int32_t which);
cMask16Block* OilGetDabMask(cTool* tool);
void OilShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);

// The engine's slots, with the oil brush's own where it departs from them; the engine's mask builder and dab render
// are the oil brush's, so that the template's walk, spacing test, previews and steps use them.
void FillOilSlots(cOilBrushTool* brush) {
    // Must come first: it fills every engine slot, and run later it would overwrite the oil
    // versions assigned below.
    FillBrushSlots(brush);
    brush->Equals = OilEquals;
    brush->Free = OilFree;
    brush->BuildPanel = OilBuildPanel;
    brush->ResetDefaults = OilResetDefaults;
    brush->Clone = OilClone;
    brush->SavePreset = OilSavePreset;
    brush->LoadPreset = OilLoadPreset;
    brush->ParseScriptArgs = OilParseScriptArgs;
    brush->IncreaseParameter = OilIncrease;
    brush->DecreaseParameter = OilDecrease;
    brush->GetDabMask = OilGetDabMask;
    brush->Hover = OilShowDabPreview;
    brush->CompositeRegion = OilCompositeRegion;
    brush->ContextChanged = OilContextChanged;
    brush->brush.rebuildMask = RebuildMaskSlot;
    brush->brush.renderDab = OilDab;
    brush->brush.walkCarried = &gOilWalkCarried;
}

// Every setting of the oil brush takes its default value (the connections their channels with the plain curve, the
// profile the straight one); spacing, mask and tables follow.
void SetOilDefaults(cOilBrushTool* brush) {
    cBrushParams& p = brush->brush;
    // Reads p.defaults, so that must be assigned before this function runs, as NewOilBrush does.
    SetBrushSettings(p, p.defaults);
    brush->oil.Grain = 2;
    brush->oil.Light = 40.0;
    brush->oil.bristleSeed = NewBristleSeed();
    SetConnectionDefaults(p, p.defaults);
    if (p.profile != nullptr) {
        p.profile->Reset();
    }
    // Only the spacing is recomputed here. Both callers build the mask and the colour tables
    // themselves afterwards, and a new caller has to do the same.
    UpdateSpacing(brush);
}

int32_t OilResetDefaults(cTool* tool) {
    cOilBrushTool* brush = Oil(tool);
    cBrushParams& p = brush->brush;
    // Announced while the old settings are still in place; the defaults are written only
    // afterwards.
    ToolContextChanged(kContextGeneral);
    // Remembered now because SetOilDefaults overwrites Dry. If it was on, the change is announced
    // a second time with the defaults in force.
    const bool wasDry = p.Dry != 0;
    SetOilDefaults(brush);
    if (wasDry) {
        ToolContextChanged(kContextGeneral);
    }
    brush->usesGradient = 0;
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    BuildOilColorTables(brush, CurrentColour(GetMainPaintContext()));
    RefreshOilPanel(brush);
    ApplyDefaultDrawingMode(brush);
    return 1;
}

cTool* OilClone(const cTool* tool) {
    const cOilBrushTool* source = Oil(tool);
    cOilBrushTool* brush = NewBrushClone(source, OilFree);
    if (brush == nullptr) {
        return nullptr;
    }
    brush->oil.Grain = source->oil.Grain;
    brush->oil.Light = source->oil.Light;
    // The clone does not share the source's bristle pattern, so its mask is built anew below
    // rather than taken from the source.
    brush->oil.bristleSeed = NewBristleSeed();
    brush->oil.compositeKernel = source->oil.compositeKernel;
    UpdateSpacing(brush);
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    // No context is at hand, so white stands in for the pen colour. The next context change that
    // rebuilds the tables puts the real colour in.
    BuildOilColorTables(brush, cRGBAPixel{255, 255, 255, 255});
    return brush;
}

// Increase and decrease: the template's steps (radius by 0.5, power by 1), then the open panel shows them.
void OilIncrease(cPaintContext* ctx, int32_t which) {
    BrushIncreaseParameter(ctx, which);
    RefreshOilPanel(ContextOil(ctx));
}

void OilDecrease(cPaintContext* ctx, int32_t which) {
    BrushDecreaseParameter(ctx, which);
    RefreshOilPanel(ContextOil(ctx));
}

// Builds a mask from the settings alone, without the pen's size, aspect or angle factors, and
// leaves p.mask untouched. It uses the stored seed, so repeated calls with unchanged settings ask
// for the same bristles.
cMask16Block* OilGetDabMask(cTool* tool) {
    const cOilBrushTool* brush = Oil(tool);
    const cBrushParams& p = brush->brush;
    if (p.profile == nullptr) {
        return nullptr;
    }
    const double angle = p.Angle * std::numbers::pi / 180.0;
    const int32_t grain = std::clamp(brush->oil.Grain, 0, kOilGrainCount - 1);
    if (grain == kOilGrainSmooth) {
        return MakeRotatedDabMask(*p.profile, 1.0, p.Radius, p.Aspect * 0.01, angle, 1.0);
    }
    return MakeGrainDabMask(*p.profile, 1.0, p.Radius, p.Aspect * 0.01, angle, OilBristleRadius(grain),
                            brush->oil.bristleSeed, 1.0);
}

// The hover preview of the template, except that a size factor of exactly 0 shows nothing.
void OilShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (Evaluate(ContextOil(ctx)->brush.ConSize, sample) == 0.0) {
        return;
    }
    BrushShowDabPreview(ctx, sample, flags);
}

// Presets.
int32_t OilSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    const cOilBrushTool* brush = Oil(tool);
    const cBrushParams& p = brush->brush;
    WritePresetText(file, section, u"Radius", cWString::Format(u"%f", p.Radius));
    WritePresetText(file, section, u"Power", cWString::Format(u"%d", p.Power));
    WritePresetText(file, section, u"Grain", cWString::Format(u"%d", brush->oil.Grain));
    WritePresetText(file, section, u"Dry", cWString::Format(u"%d", p.Dry));
    WritePresetText(file, section, u"Opacity", cWString::Format(u"%d", p.Opacity));
    WritePresetText(file, section, u"Angle", cWString::Format(u"%d", p.Angle));
    WritePresetText(file, section, u"Aspect", cWString::Format(u"%d", p.Aspect));
    // Switch and distance are stored separately, so a step that is off keeps its distance. The
    // script line gives only their product and loses it.
    WritePresetText(file, section, u"StepOn", cWString::Format(u"%d", p.StepOn));
    WritePresetText(file, section, u"StepVal", cWString::Format(u"%f", p.StepVal));
    WritePresetText(file, section, u"Light", cWString::Format(u"%f", brush->oil.Light));
    WritePresetConnections(p, file, section);
    WritePresetText(file, section, u"Mode", cWString::Format(u"%d", int32_t(brush->drawingMode)));
    SavePresetProfile(p, file, section);
    return 1;
}

// Each key is read with the current value as its default; the values are then held to their limits, so that a
// damaged or hand-edited preset cannot give a kind, an opacity or a size outside what the brush can paint with.
int32_t OilLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cOilBrushTool* brush = Oil(tool);
    cBrushParams& p = brush->brush;
    // The keys here must match those in OilSavePreset. A missing key leaves the present setting in
    // force, so loading an incomplete preset blends it with the brush's current state.
    ReadPresetReal(file, section, u"Radius", p.Radius);
    ReadPresetInt(file, section, u"Power", p.Power);
    ReadPresetInt(file, section, u"Opacity", p.Opacity);
    ReadPresetInt(file, section, u"Dry", p.Dry);
    ReadPresetInt(file, section, u"Grain", brush->oil.Grain);
    ReadPresetInt(file, section, u"Angle", p.Angle);
    ReadPresetInt(file, section, u"Aspect", p.Aspect);
    ReadPresetInt(file, section, u"StepOn", p.StepOn);
    ReadPresetReal(file, section, u"StepVal", p.StepVal, u"%f");
    ReadPresetReal(file, section, u"Light", brush->oil.Light, u"%f");
    ReadPresetConnections(p, file, section);
    int32_t mode = int32_t(brush->drawingMode);
    ReadPresetInt(file, section, u"Mode", mode);
    brush->drawingMode = uint32_t(mode);
    LoadPresetProfile(p, file, section);
    // Has to precede the spacing and mask rebuilds, which work directly from radius, step, aspect
    // and grain.
    ClampOilSettings(brush);
    UpdateSpacing(brush);
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    return 1;
}

// Script arguments.
cWString OilBackupLine(const cOilBrushTool* brush) {
    // Writes the settings as a command made of the keys that ApplyOilPair reads, so running the
    // line puts them back. Each numeric pair ends in a space to separate it from the next.
    const cBrushParams& p = brush->brush;
    cWString line(u"cv_oilbrush ");
    line += cWString::Format(u"grain %d ", brush->oil.Grain);
    AnswerQuoted(line, u"mode", GetToolDrawingModeName(brush));
    // A step that is off is written as 0, since 0 * 12.5 = 0, and reading 0 back switches the step
    // off again.
    line += cWString::Format(u"size %f power %d opacity %d aspect %d angle %d step %f light %f dry %d ", p.Radius,
                             p.Power, p.Opacity, p.Aspect, p.Angle, p.StepOn * p.StepVal, brush->oil.Light, p.Dry);
    AnswerQuoted(line, u"csize", ConnectionText(p.ConSize));
    AnswerQuoted(line, u"caspect", ConnectionText(p.ConAspect));
    AnswerQuoted(line, u"cangle", ConnectionText(p.ConAngle));
    AnswerQuoted(line, u"cpower", ConnectionText(p.ConPower));
    AnswerQuoted(line, u"profile", p.profile != nullptr ? p.profile->ToString() : cWString());
    return line;
}

// Handles one key and value. For most settings the old value goes into the answer before the new
// one is stored, which lets a script restore it later; swapping those two lines would answer with
// the new value.
void ApplyOilPair(cOilBrushTool* brush, const cWString& key, const cWString& value, cWString& answer) {
    cBrushParams& p = brush->brush;
    if (KeyIsWord(key, u"reset")) {
        brush->ResetDefaults(brush);
    } else if (KeyIs(key, u"grain", 4)) {
        answer += cWString::Format(u"grain %d ", brush->oil.Grain);
        brush->oil.Grain = std::clamp(ReadInt(value), 0, kOilGrainCount - 1);
    } else if (KeyIsWord(key, u"mode")) {
        AnswerQuoted(answer, u"mode", GetToolDrawingModeName(brush));
        brush->SetDrawingModeByName(value);
    } else if (KeyIsWord(key, u"saveprofile")) {
        answer += cWString::Format(u"saveprof %d ", SaveBrushProfile(p, value));
    } else if (KeyIsWord(key, u"loadprofile")) {
        answer += cWString::Format(u"loadprof %d ",
                                   LoadBrushProfile(brush, value, [](cBrushTool* b) { OilProfileChanged(Oil(b)); }));
    } else if (KeyIsWord(key, u"profile")) {
        if (p.profile != nullptr) {
            p.profile->FromString(value);
            OilProfileChanged(brush);
            // Unlike the other settings, the answer here holds the profile after parsing, so the
            // script sees what was actually accepted.
            AnswerQuoted(answer, u"profile", p.profile->ToString());
        }
    } else if (KeyIs(key, u"size", 4)) {
        answer += cWString::Format(u"size %f ", p.Radius);
        p.Radius = std::clamp(ReadLeadingReal(value.Text()), kBrushMinimumRadius, kBrushMaximumRadius);
    } else if (KeyIs(key, u"power", 5)) {
        answer += cWString::Format(u"power %d ", p.Power);
        p.Power = std::clamp(ReadInt(value), 1, 100);
    } else if (KeyIs(key, u"opacity", 7)) {
        answer += cWString::Format(u"opacity %d ", p.Opacity);
        p.Opacity = std::clamp(ReadInt(value), 1, 100);
        // Opacity and light act through the lookup tables, which the rebuild at the end of
        // OilParseScriptArgs does not touch, so they are renewed here. Size, aspect, angle and
        // grain can wait for that rebuild.
        RecomposeWithNewTables(brush);
    } else if (KeyIs(key, u"light", 5)) {
        answer += cWString::Format(u"light %f ", brush->oil.Light);
        brush->oil.Light = std::clamp(ReadLeadingReal(value.Text()), kOilMinimumLight, kOilMaximumLight);
        RecomposeWithNewTables(brush);
    } else if (KeyIs(key, u"aspect", 6)) {
        answer += cWString::Format(u"aspect %d ", p.Aspect);
        p.Aspect = std::clamp(ReadInt(value), 1, 100);
    } else if (KeyIs(key, u"angle", 5)) {
        answer += cWString::Format(u"angle %d ", p.Angle);
        // The remainder keeps the value's sign: only the panel wraps into 0 to 359.
        p.Angle = ReadInt(value) % 360;
    } else if (KeyIs(key, u"step", 4)) {
        answer += cWString::Format(u"step %f ", p.StepOn * p.StepVal);
        const double step = ReadLeadingReal(value.Text());
        // Zero switches the step off and keeps the stored distance for later. Any other value
        // switches it on, with negative distances held at 0.
        if (step != 0.0) {
            p.StepOn = 1;
            p.StepVal = std::max(step, 0.0);
        } else {
            p.StepOn = 0;
        }
        UpdateSpacing(brush);
    } else if (KeyIs(key, u"dry", 3)) {
        answer += cWString::Format(u"dry %d ", p.Dry);
        p.Dry = ReadInt(value) != 0 ? 1 : 0;
    } else {
        // Whatever no branch above has matched is offered to the connection settings, such as
        // csize or cangle.
        ApplyConnectionKey(p, key, value, answer);
    }
}

cTool* MakeOilBrush() {
    return NewOilBrush(nullptr);
}

} // namespace

// What differs from cBrushDefaults' own values.
cBrushDefaults OilBrushDefaults() {
    return {.radius = 30.0, .power = 50, .stepOn = 0, .stepVal = 12.5, .sizeChannel = kConnectionPressure};
}

// Returns null if either the record or its parts can't be made. The order matters: slots first,
// then the defaults, which NewBrushParts and SetOilDefaults both read, then mask and tables, which
// need the finished settings. The brush is released through its Free slot.
cOilBrushTool* NewOilBrush(cToolKind* kind) {
    auto* brush = NewToolRecord<cOilBrushTool>();
    if (brush == nullptr) {
        return nullptr;
    }
    FillOilSlots(brush);
    brush->kind = kind;
    GiveModeLists(brush);
    brush->drawingMode = 0;
    const cWString& name = GetLocalizedText(kOilNameText);
    SetToolDisplayName(brush, name);
    cBrushParams& p = brush->brush;
    p.defaults = OilBrushDefaults();
    if (!NewBrushParts(p, name, BrushConnectionNames(), p.defaults)) {
        OilFree(brush, 0);
        return nullptr;
    }
    SetOilDefaults(brush);
    // Mode 0 matches the drawingMode set above; the two must agree or the brush composites in
    // another mode than it reports.
    brush->oil.compositeKernel = GetOilSpanKernel(0);
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    // White until a context change supplies the pen colour.
    BuildOilColorTables(brush, cRGBAPixel{255, 255, 255, 255});
    return brush;
}

void RegisterOilBrushTool() {
    RegisterToolFactory(kToolKindOilBrush, MakeOilBrush);
}

double OilBristleRadius(int32_t grain) {
    switch (std::clamp(grain, 0, kOilGrainCount - 1)) {
    case 0:
        return 0.0;
    case 1:
        return 8.0;
    case 3:
        return 1.5;
    default:
        return 4.0;
    }
}

// Replaces the brush's mask with one scaled by the pen's factors. On false the mask is null, so
// callers must not use it. The mask belongs to the brush and the old one is deleted here, so any
// pointer or reference to it is dead after this call.
bool RebuildOilDabMask(cOilBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor) {
    cBrushParams& p = brush->brush;
    delete p.mask;
    p.mask = nullptr;
    p.sizeFactor = sizeFactor;
    p.aspectFactor = aspectFactor;
    p.angleFactor = angleFactor;
    if (p.profile == nullptr) {
        return false;
    }
    // Power does not scale the mask: the dab applies it.
    const double radius = p.Radius * sizeFactor;
    const double aspect = p.Aspect * 0.01 * aspectFactor;
    // The factor counts whole turns and is added to the fixed angle: 0.25 with Angle 30 gives 90 +
    // 30 = 120 degrees. The 1.0 passed by callers without a pen sample is a full turn, which
    // leaves just the fixed angle.
    const double angle = angleFactor * 2.0 * std::numbers::pi + p.Angle * std::numbers::pi / 180.0;
    const int32_t grain = std::clamp(brush->oil.Grain, 0, kOilGrainCount - 1);
    if (grain == kOilGrainSmooth) {
        p.mask = MakeRotatedDabMaskForClip(*p.profile, 1.0, radius, aspect, angle);
    } else {
        p.mask = MakeGrainDabMaskForClip(*p.profile, 1.0, radius, aspect, angle, OilBristleRadius(grain),
                                         brush->oil.bristleSeed);
    }
    if (p.mask == nullptr) {
        return false;
    }
    // Whole-pixel centre, rounded down: a mask 61 wide has its centre at 30. OilDab subtracts it
    // to place the mask's corner.
    p.maskCentreX = p.mask->mWidth / 2;
    p.maskCentreY = p.mask->mHeight / 2;
    return true;
}

// Fills the 512-entry light palette and the 256-entry opacity table. The palette runs from the
// lightest shade at 0 to the darkest at 511, with the plain colour at both 255 and 256, where the
// offset is 0.
void BuildOilColorTables(cOilBrushTool* brush, cRGBAPixel colour) {
    // Light 40 gives 102, the largest offset added to or taken from a channel.
    const int32_t a = int32_t(brush->oil.Light * 2.55);
    cRGBAPixel* palette = brush->oil.lightPalette;
    for (int32_t n = 0; n < 256; ++n) {
        // With a = 102, n = 100 gives d = 40, so a channel of 200 becomes 240 at index 155 and 160
        // at index 356.
        const int32_t d = n * a / 255;
        // Limited before narrowing to 8 bits: 200 + 102 = 302 would otherwise wrap to 46 and turn
        // a highlight dark.
        auto lighter = [d](uint8_t c) { return uint8_t(std::min(int32_t(c) + d, 255)); };
        auto darker = [d](uint8_t c) { return uint8_t(std::max(int32_t(c) - d, 0)); };
        palette[255 - n] = cRGBAPixel{lighter(colour.b), lighter(colour.g), lighter(colour.r), 255};
        palette[256 + n] = cRGBAPixel{darker(colour.b), darker(colour.g), darker(colour.r), 255};
    }
    const int32_t o = std::clamp(brush->brush.Opacity, 0, 100) * 255 / 100;
    for (int32_t k = 0; k < 256; ++k) {
        // Opacity 50 gives o = 127. Height step 10 then yields 10 * 127 / 25 = 50, and from step
        // 25 on the value stays at 127. Step 0 gives 0, so bare canvas gets no paint.
        brush->brush.opacityTable[k] = uint8_t(k < kRampSteps ? k * o / kRampSteps : o);
    }
}

// Lays one dab: gets the mask ready for this pen sample, fills the response table for its
// pressure, runs the coverage kernel on the dab buffer and extends the stroke's box. Nothing is
// composited here; that happens in OilCompositeRegion.
void OilDab(cPaintContext* ctx, const cPenEvent& sample) {
    cOilBrushTool* brush = ContextOil(ctx);
    cBrushParams& p = brush->brush;
    // A false result means there is nothing to draw. The code below dereferences p.mask and relies
    // on true meaning that it is set.
    if (!PrepareDabMask(brush, sample)) {
        return;
    }
    const cMask16Block& mask = *p.mask;
    // Moves from the pen position to the mask's corner: a sample at 100 with a centre of 30 gives
    // 70.5.
    const double x = sample.x - p.maskCentreX + 0.5;
    const double y = sample.y - p.maskCentreY + 0.5;
    const double e = p.Power * 0.001;
    const double f = Evaluate(p.ConPower, sample);
    // A factor f of 1 gives threshold 0, 0.5 gives 128, and 0 gives 256, above every index, so
    // nothing is deposited.
    const double threshold = std::trunc((1.0 - f) * 256.0);
    // Light pressure deposits only where the mask is dense, and less of it; full pressure in proportion to the mask.
    float* table = DabResponseTable();
    for (int32_t i = 0; i < 256; ++i) {
        // The ramp starts just above the threshold and reaches e * f at 255. With power 50 and f =
        // 0.5, index 255 gives 0.025 and index 192 about 0.0126. The divisor is 0 only at
        // threshold 255, where no index passes the test, so that division is never made.
        table[i] = i > threshold ? float((i - threshold) * e * f / (255.0 - threshold)) : 0.0f;
    }
    // The second button takes height away. In a dry erase the dab still deposits, because there
    // the erase kernel in OilCompositeRegion does the removing.
    const bool scrape = (sample.buttons & kSecondButton) != 0 && p.dryErase == 0;
    RunDabCoverageKernel(mask, 0, 0, ctx->GetSpanContext().mDab, x, y, mask.mWidth, mask.mHeight, e * f,
                         GetDabCoverageKernel(scrape ? kDabScrape : kDabDeposit));
    // The box must cover the whole mask, since it records which area the stroke has touched for
    // the later commit.
    GrowDabBox(ctx, p, x, y, mask.mWidth, mask.mHeight);
}

void ClampOilSettings(cOilBrushTool* brush) {
    cBrushParams& p = brush->brush;
    // std::clamp passes NaN straight through, so the finite test comes first and puts in the
    // default radius. Step distance and light are guarded in the same way.
    p.Radius = std::isfinite(p.Radius) ? std::clamp(p.Radius, kBrushMinimumRadius, kBrushMaximumRadius)
                                       : brush->brush.defaults.radius;
    // Unlike the script key, which starts at 1, this admits 0; a dab with power 0 has strength 0.
    p.Power = std::clamp(p.Power, 0, 100);
    p.Opacity = std::clamp(p.Opacity, 1, 100);
    p.Aspect = std::clamp(p.Aspect, 1, 100);
    p.Dry = p.Dry != 0 ? 1 : 0;
    p.StepOn = p.StepOn != 0 ? 1 : 0;
    p.StepVal = std::isfinite(p.StepVal) ? std::max(p.StepVal, 0.0) : brush->brush.defaults.stepVal;
    brush->oil.Grain = std::clamp(brush->oil.Grain, 0, kOilGrainCount - 1);
    brush->oil.Light =
        std::isfinite(brush->oil.Light) ? std::clamp(brush->oil.Light, kOilMinimumLight, kOilMaximumLight) : 40.0;
}

// To be called after the profile has been edited. The new seed has to be drawn before the rebuild,
// which reads it for the grain mask.
void OilProfileChanged(cOilBrushTool* brush) {
    brush->oil.bristleSeed = NewBristleSeed();
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    RefreshOilPanel(brush);
}

void OilParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    cOilBrushTool* brush = Oil(tool);
    // A bare number at the start sets the radius, up to 100. The size key goes through its own
    // limit, kBrushMaximumRadius.
    const cLeadingRadius leading = {&brush->brush.Radius, u"r", kBrushMinimumRadius, kLeadingRadiusMaximum};
    if (!ReadScriptArguments(
            arguments, answer, &leading, [&] { return OilBackupLine(brush); },
            [&](const cWString& key, const cWString& value) { ApplyOilPair(brush, key, value, answer); })) {
        return;
    }
    // Done once after all pairs, so a line that sets size, angle and grain together builds the
    // final mask a single time. When reading returns false, none of these refreshes run.
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
    RefreshOilPanel(brush);
}
