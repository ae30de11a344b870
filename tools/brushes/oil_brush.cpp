#include "tools/brushes/oil_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include "config/localisation.h"
#include "document/project_file.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/random.h"
#include "gui/menu.h"
#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kOilNameText = 23352;
constexpr uint32_t kSizeText = 23250;
constexpr uint32_t kPowerText = 23251;
constexpr uint32_t kAspectText = 23253;
constexpr uint32_t kAngleText = 23254;

constexpr uint32_t kSecondButton = 2;
// Dab coverage kernels: the scrape takes height away, the deposit reads the response table.
constexpr int32_t kDabScrape = 2;
constexpr int32_t kDabDeposit = 6;
// Paint thinner than this many steps of the height's high byte is partly transparent.
constexpr int32_t kRampSteps = 25;
// The leading number of the script arguments is a radius from 1 to 100.
constexpr double kLeadingRadiusMaximum = 100.0;

const cWString kProfilePrefix(u"Prof_");
const cWString kProfileSection(u"Curve");

// The segment walk's carried value, shared by every oil brush.
double gOilWalkCarried = 0.0;

cOilBrushTool* Oil(cTool* tool) {
    return static_cast<cOilBrushTool*>(tool);
}

const cOilBrushTool* Oil(const cTool* tool) {
    return static_cast<const cOilBrushTool*>(tool);
}

cOilBrushTool* ContextOil(cPaintContext* ctx) {
    return static_cast<cOilBrushTool*>(ctx->tool);
}

double Evaluate(const cConnection* connection, const cPenEvent& sample) {
    return connection != nullptr ? connection->Evaluate(sample) : 1.0;
}

uint32_t NewBristleSeed() {
    return uint32_t(RuntimeRand());
}

// The drawing modes of the oil brush: colour, behind and erase, as a menu list and a script-name list.
struct cOilModeEntry {
    int32_t code;
    const char16_t* name;
    uint32_t labelText;
};
constexpr cOilModeEntry kOilModes[] = {{0, u"color", 23850}, {2, u"behind", 23852}, {6, u"erase", 23856}};
constexpr int32_t kOilModeCount = 3;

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

void GiveModeLists(cTool* tool) {
    cOilModeLists& lists = OilModeLists();
    tool->modeList = lists.menu;
    tool->modeList2 = lists.script;
}

void SetConnectionDefault(cConnection* connection, int32_t channel) {
    if (connection != nullptr) {
        connection->mInverted = 0;
        connection->SetChannel(channel);
    }
}

void DeleteOilParts(cBrushParams& p) {
    delete p.previewImage;
    p.previewImage = nullptr;
    delete p.mask;
    p.mask = nullptr;
    delete p.profile;
    p.profile = nullptr;
    delete p.ConAspect;
    delete p.ConAngle;
    delete p.ConPower;
    delete p.ConSize;
    p.ConAspect = p.ConAngle = p.ConPower = p.ConSize = nullptr;
}

cConnection* CopyConnection(const cConnection* source) {
    return source != nullptr ? new (std::nothrow) cConnection(*source) : nullptr;
}

cRGBAPixel CurrentColour(const cPaintContext& ctx) {
    return ctx.aPenColour != nullptr ? *ctx.aPenColour : cRGBAPixel{255, 255, 255, 255};
}

bool RebuildMaskSlot(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor) {
    return RebuildOilDabMask(static_cast<cOilBrushTool*>(brush), sizeFactor, aspectFactor, angleFactor);
}

// The stroke box and the dirty rectangle take the dab's rectangle.
void GrowStrokeBox(cPaintContext* ctx, cBrushParams& p, double x, double y, int32_t width, int32_t height) {
    const int32_t fx = int32_t(std::floor(x));
    const int32_t fy = int32_t(std::floor(y));
    const int32_t x1 = fx + width - 1;
    const int32_t y1 = fy + height - 1;
    if (p.strokeBoxValid == 0) {
        p.strokeX0 = fx;
        p.strokeY0 = fy;
        p.strokeX1 = x1;
        p.strokeY1 = y1;
        p.strokeBoxValid = 1;
    } else {
        p.strokeX0 = std::min(p.strokeX0, fx);
        p.strokeY0 = std::min(p.strokeY0, fy);
        p.strokeX1 = std::max(p.strokeX1, x1);
        p.strokeY1 = std::max(p.strokeY1, y1);
    }
    ctx->AddDirtyRect(fx, fy, width, height);
}

// The context change of a brush on a context: the pending region is committed and the height of the strokes since the
// last change cleared before the colour tables are built anew, so that a new colour or light applies only to paint laid
// after it.
void OilContextChangedOn(cOilBrushTool* brush, cPaintContext* ctx, uint32_t reason) {
    if (reason == kContextBPenColour || reason == kContextGradient) {
        return;
    }
    cBrushParams& p = brush->brush;
    if (reason == kContextToolReplaced2) {
        delete p.previewImage;
        p.previewImage = nullptr;
    }
    brush->oil.compositeKernel = GetOilSpanKernel(int32_t(brush->drawingMode));
    CommitMainDirtyRegion(ctx);
    if (p.strokeBoxValid != 0) {
        if (ctx->coverage != nullptr && ctx->width > 0 && ctx->height > 0) {
            ctx->coverage->FillRect(std::max(p.strokeX0, 0), std::max(p.strokeY0, 0),
                                    std::min(p.strokeX1, ctx->width - 1), std::min(p.strokeY1, ctx->height - 1), 0);
        }
        p.strokeBoxValid = 0;
    }
    BuildOilColorTables(brush, CurrentColour(*ctx));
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
    OilContextChangedOn(brush, &ctx, kContextGeneral);
}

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
    if (kernel == nullptr) {
        kernel = GetOilSpanKernel(int32_t(brush->drawingMode));
    }
    RunOilSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable,
                     brush->oil.lightPalette, kernel);
}

bool OilEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    if (other == nullptr || other->Equals != tool->Equals || !BrushEquals(tool, other)) {
        return false;
    }
    const cOilParams& a = Oil(tool)->oil;
    const cOilParams& b = Oil(other)->oil;
    return a.Light == b.Light && a.Grain == b.Grain;
}

void OilFree(cTool* tool, int32_t flags) {
    (void)flags;
    cOilBrushTool* brush = Oil(tool);
    ReleaseBrushPanel(brush);
    DeleteOilParts(brush->brush);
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
    const cBrushDefaults& d = p.defaults;
    p.Radius = d.radius;
    p.Power = d.power;
    p.Opacity = d.opacity;
    p.Aspect = d.aspect;
    p.Angle = d.angle;
    p.Dry = d.dry;
    p.StepOn = d.stepOn;
    p.StepVal = d.stepVal;
    brush->oil.Grain = 2;
    brush->oil.Light = 40.0;
    brush->oil.bristleSeed = NewBristleSeed();
    SetConnectionDefault(p.ConSize, d.sizeChannel);
    SetConnectionDefault(p.ConPower, d.powerChannel);
    SetConnectionDefault(p.ConAspect, d.aspectChannel);
    SetConnectionDefault(p.ConAngle, d.angleChannel);
    if (p.profile != nullptr) {
        p.profile->Reset();
    }
    UpdateSpacing(brush);
}

void ApplyDefaultMode(cTool* tool) {
    // The tool in use changes its mode with the usual notices; any other tool simply takes its list's first mode.
    if (tool == GetCurrentTool()) {
        SelectDefaultDrawingMode();
    } else if (const int32_t code = GetToolDefaultDrawingMode(tool); code >= 0) {
        tool->drawingMode = uint32_t(code);
    }
}

int32_t OilResetDefaults(cTool* tool) {
    cOilBrushTool* brush = Oil(tool);
    cBrushParams& p = brush->brush;
    ToolContextChanged(kContextGeneral);
    const bool wasDry = p.Dry != 0;
    SetOilDefaults(brush);
    if (wasDry) {
        ToolContextChanged(kContextGeneral);
    }
    brush->usesGradient = 0;
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    BuildOilColorTables(brush, CurrentColour(GetMainPaintContext()));
    RefreshOilPanel(brush);
    ApplyDefaultMode(brush);
    return 1;
}

cTool* OilClone(const cTool* tool) {
    const cOilBrushTool* source = Oil(tool);
    auto* brush = new (std::nothrow) cOilBrushTool{};
    if (brush == nullptr) {
        return nullptr;
    }
    InitToolBase(brush);
    const cGUID uid = brush->uid;
    *static_cast<cTool*>(brush) = *static_cast<const cTool*>(source);
    brush->uid = uid;
    brush->prev = brush->next = nullptr;
    brush->presetPath = nullptr;
    brush->displayName = nullptr;
    SetToolDisplayName(brush, GetToolDisplayName(source));

    const cBrushParams& s = source->brush;
    cBrushParams& p = brush->brush;
    p.Radius = s.Radius;
    p.Power = s.Power;
    p.Opacity = s.Opacity;
    p.Dry = s.Dry;
    p.Aspect = s.Aspect;
    p.Angle = s.Angle;
    p.StepOn = s.StepOn;
    p.StepVal = s.StepVal;
    p.walkCarried = s.walkCarried;
    p.defaults = s.defaults;
    p.rebuildMask = s.rebuildMask;
    p.renderDab = s.renderDab;
    brush->oil.Grain = source->oil.Grain;
    brush->oil.Light = source->oil.Light;
    brush->oil.bristleSeed = NewBristleSeed();
    brush->oil.compositeKernel = source->oil.compositeKernel;
    p.ConAspect = CopyConnection(s.ConAspect);
    p.ConAngle = CopyConnection(s.ConAngle);
    p.ConPower = CopyConnection(s.ConPower);
    p.ConSize = CopyConnection(s.ConSize);
    p.profile = s.profile != nullptr ? new (std::nothrow) cProfile(*s.profile) : nullptr;
    if (p.ConAspect == nullptr || p.ConAngle == nullptr || p.ConPower == nullptr || p.ConSize == nullptr ||
        p.profile == nullptr) {
        OilFree(brush, 0);
        return nullptr;
    }
    UpdateSpacing(brush);
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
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
void WriteText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& value) {
    SetConfigFileString(file, section, cWString(key), value);
}

cWString ReadText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& current) {
    return GetConfigFileString(file, section, cWString(key), current);
}

void ReadInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t& value) {
    value = nWideText::ReadLong(ReadText(file, section, key, cWString::Format(u"%d", value)).Text());
}

void ReadReal(tConfigFileHandle file, const cWString& section, const char16_t* key, const char16_t* format,
              double& value) {
    value = ReadLeadingReal(ReadText(file, section, key, cWString::Format(format, value)).Text());
}

void ReadConnection(tConfigFileHandle file, const cWString& section, const char16_t* olderKey, const char16_t* key,
                    cConnection* connection) {
    if (connection == nullptr) {
        return;
    }
    const cWString older = ReadText(file, section, olderKey, cWString());
    if (!older.IsEmpty()) {
        connection->SetFromWord(older);
    }
    connection->SetFromText(ReadText(file, section, key, connection->ToText()));
}

cWString ConnectionText(const cConnection* connection) {
    return connection != nullptr ? connection->ToText() : cWString();
}

int32_t OilSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    const cOilBrushTool* brush = Oil(tool);
    const cBrushParams& p = brush->brush;
    WriteText(file, section, u"Radius", cWString::Format(u"%f", p.Radius));
    WriteText(file, section, u"Power", cWString::Format(u"%d", p.Power));
    WriteText(file, section, u"Grain", cWString::Format(u"%d", brush->oil.Grain));
    WriteText(file, section, u"Dry", cWString::Format(u"%d", p.Dry));
    WriteText(file, section, u"Opacity", cWString::Format(u"%d", p.Opacity));
    WriteText(file, section, u"Angle", cWString::Format(u"%d", p.Angle));
    WriteText(file, section, u"Aspect", cWString::Format(u"%d", p.Aspect));
    WriteText(file, section, u"StepOn", cWString::Format(u"%d", p.StepOn));
    WriteText(file, section, u"StepVal", cWString::Format(u"%f", p.StepVal));
    WriteText(file, section, u"Light", cWString::Format(u"%f", brush->oil.Light));
    WriteText(file, section, u"ConAspect2", ConnectionText(p.ConAspect));
    WriteText(file, section, u"ConAngle2", ConnectionText(p.ConAngle));
    WriteText(file, section, u"ConPower2", ConnectionText(p.ConPower));
    WriteText(file, section, u"ConSize2", ConnectionText(p.ConSize));
    WriteText(file, section, u"Mode", cWString::Format(u"%d", int32_t(brush->drawingMode)));
    cConfigFile* config = GetConfigFile(file);
    if (p.profile != nullptr && config != nullptr) {
        p.profile->Save(*config, section, kProfilePrefix);
    }
    return 1;
}

// Each key is read with the current value as its default; the values are then held to their limits, so that a
// damaged or hand-edited preset cannot give a kind, an opacity or a size outside what the brush can paint with.
int32_t OilLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cOilBrushTool* brush = Oil(tool);
    cBrushParams& p = brush->brush;
    ReadReal(file, section, u"Radius", u"%.2f", p.Radius);
    ReadInt(file, section, u"Power", p.Power);
    ReadInt(file, section, u"Opacity", p.Opacity);
    ReadInt(file, section, u"Dry", p.Dry);
    ReadInt(file, section, u"Grain", brush->oil.Grain);
    ReadInt(file, section, u"Angle", p.Angle);
    ReadInt(file, section, u"Aspect", p.Aspect);
    ReadInt(file, section, u"StepOn", p.StepOn);
    ReadReal(file, section, u"StepVal", u"%f", p.StepVal);
    ReadReal(file, section, u"Light", u"%f", brush->oil.Light);
    ReadConnection(file, section, u"ConAspect", u"ConAspect2", p.ConAspect);
    ReadConnection(file, section, u"ConAngle", u"ConAngle2", p.ConAngle);
    ReadConnection(file, section, u"ConPower", u"ConPower2", p.ConPower);
    ReadConnection(file, section, u"ConSize", u"ConSize2", p.ConSize);
    int32_t mode = int32_t(brush->drawingMode);
    ReadInt(file, section, u"Mode", mode);
    brush->drawingMode = uint32_t(mode);
    const cConfigFile* config = GetConfigFile(file);
    if (p.profile != nullptr && config != nullptr) {
        p.profile->Load(*config, section, kProfilePrefix);
    }
    ClampOilSettings(brush);
    UpdateSpacing(brush);
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    return 1;
}

// Script arguments.
bool KeyIs(const cWString& key, const char16_t* keyword, int32_t count) {
    return nWideText::CompareNoCase(key.Text(), keyword, size_t(count)) == 0;
}

bool KeyIsWord(const cWString& key, const char16_t* keyword) {
    return key.EqualsNoCase(keyword);
}

int32_t ReadInt(const cWString& value) {
    return nWideText::ReadLong(value.Text());
}

void AnswerQuoted(cWString& answer, const char16_t* key, const cWString& text) {
    answer += cWString::Format(u"%ls \"%ls\" ", key, text.Text());
}

int32_t SaveProfile(const cBrushParams& p, const cWString& path) {
    if (p.profile == nullptr) {
        return 0;
    }
    const cFilePath file(path);
    if (file.Exists() && !nProjectFile::Hooks().ConfirmOverwrite(file)) {
        return 0;
    }
    cConfigFile config(file);
    const bool saved = p.profile->Save(config, kProfileSection, cWString());
    return saved && config.Save() == 0 ? 1 : 0;
}

int32_t LoadProfile(cOilBrushTool* brush, const cWString& path) {
    cBrushParams& p = brush->brush;
    if (p.profile == nullptr) {
        return 0;
    }
    const cConfigFile config{cFilePath(path)};
    const bool loaded = p.profile->Load(config, kProfileSection, cWString());
    OilProfileChanged(brush);
    return loaded ? 1 : 0;
}

struct cConnectionKey {
    const char16_t* key;     // the text form
    const char16_t* wordKey; // the short word form
    cConnection* cBrushParams::*connection;
};

const cConnectionKey kConnectionKeys[] = {
    {u"csize", u"con_size", &cBrushParams::ConSize},
    {u"cpower", u"con_power", &cBrushParams::ConPower},
    {u"cangle", u"con_angle", &cBrushParams::ConAngle},
    {u"caspect", u"con_aspect", &cBrushParams::ConAspect},
};

cWString BackupLine(const cOilBrushTool* brush) {
    const cBrushParams& p = brush->brush;
    cWString line(u"cv_oilbrush ");
    line += cWString::Format(u"grain %d ", brush->oil.Grain);
    AnswerQuoted(line, u"mode", GetToolDrawingModeName(brush));
    line += cWString::Format(u"size %f power %d opacity %d aspect %d angle %d step %f light %f dry %d ", p.Radius,
                             p.Power, p.Opacity, p.Aspect, p.Angle, p.StepOn * p.StepVal, brush->oil.Light, p.Dry);
    AnswerQuoted(line, u"csize", ConnectionText(p.ConSize));
    AnswerQuoted(line, u"caspect", ConnectionText(p.ConAspect));
    AnswerQuoted(line, u"cangle", ConnectionText(p.ConAngle));
    AnswerQuoted(line, u"cpower", ConnectionText(p.ConPower));
    AnswerQuoted(line, u"profile", p.profile != nullptr ? p.profile->ToString() : cWString());
    return line;
}

void ApplyPair(cOilBrushTool* brush, const cWString& key, const cWString& value, cWString& answer) {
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
        answer += cWString::Format(u"saveprof %d ", SaveProfile(p, value));
    } else if (KeyIsWord(key, u"loadprofile")) {
        answer += cWString::Format(u"loadprof %d ", LoadProfile(brush, value));
    } else if (KeyIsWord(key, u"profile")) {
        if (p.profile != nullptr) {
            p.profile->FromString(value);
            OilProfileChanged(brush);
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
        for (const cConnectionKey& c : kConnectionKeys) {
            const bool text = KeyIs(key, c.key, 8);
            if (!text && !KeyIs(key, c.wordKey, 8)) {
                continue;
            }
            cConnection* connection = p.*c.connection;
            AnswerQuoted(answer, c.key, ConnectionText(connection));
            if (connection != nullptr) {
                if (text) {
                    connection->SetFromText(value);
                } else {
                    connection->SetFromWord(value);
                }
            }
            return;
        }
    }
}

cTool* MakeOilBrush() {
    return NewOilBrush(nullptr);
}

} // namespace

cBrushDefaults OilBrushDefaults() {
    cBrushDefaults defaults;
    defaults.radius = 30.0;
    defaults.power = 50;
    defaults.opacity = 100;
    defaults.dry = 0;
    defaults.aspect = 100;
    defaults.angle = 0;
    defaults.stepOn = 0;
    defaults.stepVal = 12.5;
    defaults.sizeChannel = kConnectionPressure;
    defaults.powerChannel = kConnectionNone;
    defaults.aspectChannel = kConnectionNone;
    defaults.angleChannel = kConnectionNone;
    defaults.profilePreset = 0;
    return defaults;
}

cOilBrushTool* NewOilBrush(cToolKind* kind) {
    auto* brush = new (std::nothrow) cOilBrushTool{};
    if (brush == nullptr) {
        return nullptr;
    }
    InitToolBase(brush);
    FillOilSlots(brush);
    brush->kind = kind;
    GiveModeLists(brush);
    brush->drawingMode = 0;
    const cWString& name = GetLocalizedText(kOilNameText);
    SetToolDisplayName(brush, name);
    cBrushParams& p = brush->brush;
    p.defaults = OilBrushDefaults();
    p.profile = new (std::nothrow) cProfile(name);
    p.ConSize = new (std::nothrow) cConnection(GetLocalizedText(kSizeText), p.defaults.sizeChannel);
    p.ConPower = new (std::nothrow) cConnection(GetLocalizedText(kPowerText), p.defaults.powerChannel);
    p.ConAspect = new (std::nothrow) cConnection(GetLocalizedText(kAspectText), p.defaults.aspectChannel);
    p.ConAngle = new (std::nothrow) cConnection(GetLocalizedText(kAngleText), p.defaults.angleChannel);
    if (p.profile == nullptr || p.ConSize == nullptr || p.ConPower == nullptr || p.ConAspect == nullptr ||
        p.ConAngle == nullptr) {
        OilFree(brush, 0);
        return nullptr;
    }
    SetOilDefaults(brush);
    brush->oil.compositeKernel = GetOilSpanKernel(0);
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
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
    p.maskCentreX = p.mask->mWidth / 2;
    p.maskCentreY = p.mask->mHeight / 2;
    return true;
}

void BuildOilColorTables(cOilBrushTool* brush, cRGBAPixel colour) {
    const int32_t a = int32_t(brush->oil.Light * 2.55);
    cRGBAPixel* palette = brush->oil.lightPalette;
    for (int32_t n = 0; n < 256; ++n) {
        const int32_t d = n * a / 255;
        auto lighter = [d](uint8_t c) { return uint8_t(std::min(int32_t(c) + d, 255)); };
        auto darker = [d](uint8_t c) { return uint8_t(std::max(int32_t(c) - d, 0)); };
        palette[255 - n] = cRGBAPixel{lighter(colour.b), lighter(colour.g), lighter(colour.r), 255};
        palette[256 + n] = cRGBAPixel{darker(colour.b), darker(colour.g), darker(colour.r), 255};
    }
    const int32_t o = std::clamp(brush->brush.Opacity, 0, 100) * 255 / 100;
    for (int32_t k = 0; k < 256; ++k) {
        brush->brush.opacityTable[k] = uint8_t(k < kRampSteps ? k * o / kRampSteps : o);
    }
}

void OilDab(cPaintContext* ctx, const cPenEvent& sample) {
    cOilBrushTool* brush = ContextOil(ctx);
    cBrushParams& p = brush->brush;
    const double size = Evaluate(p.ConSize, sample);
    if (size == 0.0) {
        return;
    }
    p.lastSample = sample;
    const double aspect = Evaluate(p.ConAspect, sample);
    const double angle = Evaluate(p.ConAngle, sample);
    if (!UpdateDabMaskCache(brush, size, aspect, angle)) {
        // Without a mask (out of memory) the dab places nothing.
        return;
    }
    const cMask16Block& mask = *p.mask;
    const double x = sample.x - p.maskCentreX + 0.5;
    const double y = sample.y - p.maskCentreY + 0.5;
    const double e = p.Power * 0.001;
    const double f = Evaluate(p.ConPower, sample);
    const double threshold = std::trunc((1.0 - f) * 256.0);
    // Light pressure deposits only where the mask is dense, and less of it; full pressure in proportion to the mask.
    float* table = DabResponseTable();
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = i > threshold ? float((i - threshold) * e * f / (255.0 - threshold)) : 0.0f;
    }
    const bool scrape = (sample.buttons & kSecondButton) != 0 && p.dryErase == 0;
    RunDabCoverageKernel(mask, 0, 0, ctx->GetSpanContext().mDab, x, y, mask.mWidth, mask.mHeight, e * f,
                         GetDabCoverageKernel(scrape ? kDabScrape : kDabDeposit));
    GrowStrokeBox(ctx, p, x, y, mask.mWidth, mask.mHeight);
}

void ClampOilSettings(cOilBrushTool* brush) {
    cBrushParams& p = brush->brush;
    p.Radius = std::isfinite(p.Radius) ? std::clamp(p.Radius, kBrushMinimumRadius, kBrushMaximumRadius)
                                       : brush->brush.defaults.radius;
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

void OilProfileChanged(cOilBrushTool* brush) {
    brush->oil.bristleSeed = NewBristleSeed();
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    RefreshOilPanel(brush);
}

void OilParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    cOilBrushTool* brush = Oil(tool);
    cBrushParams& p = brush->brush;
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();

    // A leading number is the radius, read whole (fraction included) so that its fraction is not left behind to be
    // read as a key that would swallow the next word.
    if (!text.IsEmpty() && nWideText::IsDigit(text[0])) {
        answer += cWString::Format(u"r %.2f ", p.Radius);
        const char16_t* end = text.Text();
        const double radius = ReadLeadingReal(text.Text(), &end);
        p.Radius = std::clamp(radius, kBrushMinimumRadius, kLeadingRadiusMaximum);
        text.Remove(0, int32_t(end - text.Text()));
    }

    if (text.EqualsNoCase(u"backup")) {
        answer = BackupLine(brush);
        return;
    }

    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (!key.IsEmpty()) {
            ApplyPair(brush, key, value, answer);
        }
    }
    RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
    RefreshOilPanel(brush);
}
