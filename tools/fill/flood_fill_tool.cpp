/*
 * Builds, copies, resets, stores and frees the record behind the fill tool, and wires in the slots
 * through which the framework drives it. Creation and cloning both start from NewFillRecord, and
 * they, like reading and reset, finish by deriving the opacity table and the drawing-mode lists
 * from the fields, so these steps have to follow the field changes. In a stroke the press decides
 * whether it erases, the engine's slots paint, and the end heals the pending box if the mode asks
 * for it. The gradient shape, mapping modes and brush map switch live in one state shared by all
 * fill tools, not in the record. RegisterFloodFillTool connects the kind to the registry and the
 * engine to its hooks.
 */
#include "tools/fill/flood_fill_tool.h"

#include <algorithm>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "platform/wide_text.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/fill/fill_compositing.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/fill_panel.h"
#include "tools/fill/fill_script.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/healing.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"

namespace {

// A bit mask, not a button number: a buttons value of 3 also matches.
constexpr uint32_t kFillSecondButton = 2;
// The notice sent before the drawing-mode lists change, and the one after.
constexpr uint32_t kModeListsBefore = kContextBefore + kContextDrawingMode;
// Rows of the boundary colours use gadget ids 1000 + r to 3000 + r: a list read from a preset stops there.
constexpr int32_t kMaximumBoundaryColors = 1000;

// The pointers start null, so each call made through them here is guarded by a null test.
cFillToolHooks gFillToolHooks;

// An unchecked downcast: it is valid only for a record that NewFillRecord allocated.
// SetFillVariant therefore compares the Free slot before using it.
cFillTool* Fill(cTool* tool) {
    return static_cast<cFillTool*>(tool);
}

// The modes that can stamp an image, which a gradient or a brush map needs: the short lists, whose codes are those
// with image kernels.
void SetModeLists(cFillTool* tool) {
    // The lists are a snapshot of one per-tool flag and one shared switch. After either changes,
    // this has to run again for the tool. Null pointers stand for the default lists.
    if (tool->usesGradient == 1 || GetFillMapState().brushMapOn != 0) {
        tool->modeList = BuildShortDrawingModeMenu(true);
        tool->modeList2 = GetShortDrawingModeScriptNames();
    } else {
        tool->modeList = nullptr;
        tool->modeList2 = nullptr;
    }
}

// Free also serves as the mark of a record made here, because SetFillVariant compares it with
// FreeFillTool. The engine adds its own slots last.
void FillSlots(cFillTool* tool) {
    tool->Free = FreeFillTool;
    tool->BuildPanel = OpenFillPanel;
    tool->SavePreset = WriteFillSettings;
    tool->LoadPreset = ReadFillSettings;
    tool->ResetDefaults = ResetFillTool;
    tool->ParseScriptArgs = ParseFillScriptArgs;
    tool->Clone = CloneFillTool;
    tool->BeginStroke = BeginFillStroke;
    tool->EndStroke = EndFillStroke;
    tool->ContextChanged = FillContextChanged;
    InstallFillEngineSlots(tool);
}

// A zero-filled record through InitToolBase with the kind's slots; null when memory runs out.
cFillTool* NewFillRecord() {
    // The empty braces zero the record, so the callers can pass a half-built one to FreeFillTool
    // when a later allocation fails.
    auto* tool = new (std::nothrow) cFillTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    FillSlots(tool);
    return tool;
}

// --- settings keys ---------------------------------------------------------------------------------------------

class cSettingsReader {
public:
    // Each numeric getter turns the field's present value into text and passes it as the fallback,
    // so a missing key yields the value the field already had.
    cSettingsReader(tConfigFileHandle file, const cWString& section) : mFile(file), mSection(section) {}

    cWString Text(const char16_t* key, const cWString& fallback) const {
        return GetConfigFileString(mFile, mSection, cWString(key), fallback);
    }
    double Real(const char16_t* key, double current) const {
        // The fallback uses the same %g format as WriteFillSettings, which carries six significant
        // digits.
        return nWideText::ReadDouble(Text(key, cWString::Format(u"%g", current)).Text());
    }
    int32_t Integer(const char16_t* key, int32_t current) const {
        return nWideText::ReadLong(Text(key, cWString::Format(u"%d", current)).Text());
    }
    template <class tFlag> void Flag(const char16_t* key, tFlag& field) const {
        // Any nonzero number becomes 1, so a stored 7 reads as 1. The template lets flag fields of
        // different integer types share this.
        field = Integer(key, int32_t(field)) != 0 ? 1 : 0;
    }

private:
    tConfigFileHandle mFile;
    // Held by reference: the section string passed to the constructor must outlive the reader.
    const cWString& mSection;
};

void WriteKey(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& value) {
    SetConfigFileString(file, section, cWString(key), value);
}

void WriteInteger(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t value) {
    WriteKey(file, section, key, cWString::Format(u"%d", value));
}

// "R G B A" of a colour A << 24 | R << 16 | G << 8 | B.
cWString ColorText(uint32_t c) {
    // The shift binds tighter than the mask, so each channel is moved down first and then cut to a
    // byte. Alpha needs no mask, since the unsigned shift by 24 leaves only its eight bits.
    // 0x800000FF gives "0 0 255 128".
    return cWString::Format(u"%d %d %d %d", int32_t(c >> 16 & 0xFF), int32_t(c >> 8 & 0xFF), int32_t(c & 0xFF),
                            int32_t(c >> 24));
}

uint32_t Channel(int32_t value) {
    // Clamping happens while the value is still signed. Converted first, -5 would become a huge
    // unsigned number and spill into the neighbouring channels once shifted.
    return uint32_t(std::clamp(value, 0, 255));
}

// "R G B A"; channels that are missing read as black and opaque, values beyond a byte are held to it.
uint32_t ParseBoundaryColor(const cWString& text) {
    int32_t channels[4] = {0, 0, 0, 255};
    const char16_t* at = text.Text();
    for (int32_t& channel : channels) {
        const char16_t* end = at;
        const int32_t value = nWideText::ReadLong(at, &end);
        // An unmoved end pointer means no number was found, and the remaining channels keep their
        // defaults. "10 20" stops at the third channel and gives 0xFF0A1400.
        if (end == at) {
            break;
        }
        channel = value;
        at = end;
    }
    // The text order is red, green, blue, alpha, while alpha goes to the top byte here. "300 -5 7
    // 1000" is held to 255, 0, 7, 255 and packs to 0xFFFF0007.
    return Channel(channels[3]) << 24 | Channel(channels[0]) << 16 | Channel(channels[1]) << 8 | Channel(channels[2]);
}

// A missing colour key keeps the colour the list held at that place (opaque black and inactive past its end), so
// that reading a section without keys changes nothing.
void ReadBoundaryColors(cFillTool* tool, const cSettingsReader& reader) {
    const int32_t count = reader.Integer(u"BoundaryColorsCount", tool->boundaryColors.count);
    // The old colours are copied out before the list is cleared, because they are the fallbacks in
    // the loop below. The max keeps a negative count from putting the end of the range before its
    // start.
    const std::vector<cBoundaryColor> before(tool->boundaryColors.items,
                                             tool->boundaryColors.items + std::max(tool->boundaryColors.count, 0));
    ClearBoundaryColors(&tool->boundaryColors);
    // Only the upper end needs a limit: with a count of 0 or less the loop does not run and the
    // list stays empty.
    const int32_t wanted = std::min(count, kMaximumBoundaryColors);
    for (int32_t i = 0; i < wanted; ++i) {
        const cWString colorKey = cWString::Format(u"BoundaryColor%d", i);
        const cWString activeKey = cWString::Format(u"BoundaryColor%dActivate", i);
        // With one active colour 0xFF090909 in the list, a stored count of 2 and no colour keys,
        // place 0 keeps that colour and its flag, and place 1 becomes 0xFF000000, inactive.
        const bool known = size_t(i) < before.size();
        const cWString colorDefault = known ? ColorText(before[size_t(i)].color) : cWString(u"0 0 0 255");
        const cWString activeDefault = known && before[size_t(i)].active != 0 ? cWString(u"1") : cWString(u"0");
        cBoundaryColor color{};
        color.color = ParseBoundaryColor(reader.Text(colorKey.Text(), colorDefault));
        color.active = nWideText::ReadLong(reader.Text(activeKey.Text(), activeDefault).Text()) != 0 ? 1 : 0;
        // A failed append ends the reading, and the remaining keys are not looked at.
        if (!AppendBoundaryColors(&tool->boundaryColors, &color, 1)) {
            break;
        }
    }
}

// Affects every fill tool, since the state is shared. Other members, such as vectorEnd, keep their
// values.
void ResetMapState() {
    cFillMapState& state = GetFillMapState();
    state.xMappingMode = 0;
    state.yMappingMode = 0;
    state.gradientShape = 0;
    state.brushMapOn = 0;
}

} // namespace

cTool* CreateFillTool() {
    cFillTool* tool = NewFillRecord();
    if (tool == nullptr) {
        return nullptr;
    }
    SetToolDisplayName(tool, GetLocalizedText(kFillToolNameText));
    tool->Aliasing = 1;
    tool->Opacity = 100.0;
    tool->Smooth = 0.0;
    // The display name has to be set before this, because the map is created under it.
    tool->opacityMap = cOpacityMapping::Create(GetToolDisplayName(tool));
    tool->opacityMapOn = 0;
    tool->Flood = kFillVariantPath;
    tool->IncludeLines = 0;
    tool->Contiguous = 1;
    tool->Gap = 0;
    tool->Expand = 0;
    tool->Range = 25;
    tool->FloodMode = 0;
    tool->FloodSrc = 0;
    tool->AutoPickColor = 0;
    tool->FloodBoundary = 0;
    tool->FillInside = 0;
    tool->BoundaryExpand = 0;
    tool->BoundaryRange = 25;
    if (tool->opacityMap == nullptr) {
        // Freed through FreeFillTool instead of a bare delete, because the record already holds a
        // display name.
        FreeFillTool(tool, 0);
        return nullptr;
    }
    // Has to follow Opacity, from which the table is derived: at 100 entry 255 is 255, at 37.5 it
    // is 95.
    RebuildOpacityTable(tool);
    SetModeLists(tool);
    return tool;
}

cTool* CloneFillTool(const cTool* source) {
    const auto* from = static_cast<const cFillTool*>(source);
    cFillTool* tool = NewFillRecord();
    if (tool == nullptr) {
        return nullptr;
    }
    // The clone needs the kind to pass the checks in SetFillVariant and DisableFillMap.
    tool->kind = from->kind;
    SetToolDisplayName(tool, GetToolDisplayName(from));
    tool->drawingMode = from->drawingMode;
    tool->Opacity = from->Opacity;
    tool->Smooth = from->Smooth;
    tool->Flood = from->Flood;
    tool->Contiguous = from->Contiguous;
    tool->Gap = from->Gap;
    tool->Expand = from->Expand;
    tool->Range = from->Range;
    tool->FloodMode = from->FloodMode;
    tool->FloodSrc = from->FloodSrc;
    tool->AutoPickColor = from->AutoPickColor;
    tool->FloodBoundary = from->FloodBoundary;
    tool->BoundaryExpand = from->BoundaryExpand;
    tool->BoundaryRange = from->BoundaryRange;
    tool->opacityMapOn = from->opacityMapOn;
    tool->Aliasing = from->Aliasing;
    tool->FillInside = from->FillInside;
    tool->IncludeLines = from->IncludeLines;
    // The clone owns its map, so a later mode change in one tool does not reach the other. A
    // source without a map gives the clone a new one under the name copied above.
    tool->opacityMap = from->opacityMap != nullptr ? from->opacityMap->Copy()
                                                   : cOpacityMapping::Create(GetToolDisplayName(tool));
    // An empty list counts as copied, so that it is not mistaken for a failed append.
    const bool colorsCopied =
        from->boundaryColors.count <= 0 ||
        AppendBoundaryColors(&tool->boundaryColors, from->boundaryColors.items, from->boundaryColors.count);
    // Either failure discards the whole clone; a caller never gets one with part of its settings
    // missing.
    if (tool->opacityMap == nullptr || !colorsCopied) {
        FreeFillTool(tool, 0);
        return nullptr;
    }
    RebuildOpacityTable(tool);
    // The gradient flag is not copied and stays 0, so a clone gets the short lists only while the
    // shared brush map is on.
    SetModeLists(tool);
    return tool;
}

void FreeFillTool(cTool* tool, int32_t flags) {
    (void)flags;
    if (tool == nullptr) {
        return;
    }
    cFillTool* fill = Fill(tool);
    // A flood leaves its coverage in the shared coverage buffer until the next fill clears it: a tool that goes away
    // clears it itself, so that no other tool composes it.
    cPaintContext& context = GetMainPaintContext();
    if (fill->pendingBoxValid != 0 && context.coverage != nullptr) {
        // ClearPendingCoverage is given only the context, so this tool takes the place of the
        // current one for the call and the previous pointer is put back afterwards.
        cTool* current = context.tool;
        context.tool = fill;
        ClearPendingCoverage(&context);
        context.tool = current;
    }
    CloseFillPanel(fill);
    cOpacityMapping::Free(fill->opacityMap);
    fill->opacityMap = nullptr;
    ClearBoundaryColors(&fill->boundaryColors);
    ReleaseToolDisplayName(fill);
    // Comes last because the steps above still read the record, and through the same type that
    // NewFillRecord allocated.
    delete fill;
}

int32_t ResetFillTool(cTool* tool) {
    cFillTool* fill = Fill(tool);
    fill->Aliasing = 1;
    fill->Opacity = 100.0;
    fill->Smooth = 0.0;
    fill->usesGradient = 0;
    fill->FloodMode = 0;
    fill->FloodSrc = 0;
    fill->AutoPickColor = 0;
    fill->FloodBoundary = 0;
    fill->FillInside = 0;
    fill->IncludeLines = 0;
    fill->Contiguous = 1;
    fill->Gap = 0;
    fill->Expand = 0;
    ClearBoundaryColors(&fill->boundaryColors);
    fill->BoundaryExpand = 0;
    fill->BoundaryRange = 25;
    fill->opacityMapOn = 0;
    RebuildOpacityTable(fill);
    ResetMapState();
    // These two are static calls that act on the opacity map last made current, not on
    // fill->opacityMap as such.
    cOpacityMapping::SetYMode(kOpacityMapMax);
    cOpacityMapping::SetXMode(kOpacityMapMax);
    // With the gradient and the brush map off the default lists apply again before the first mode is chosen.
    SetModeLists(fill);
    // Takes no tool: it works on the current one, which need not be the tool being reset.
    SelectDefaultDrawingMode();
    if (gFillToolHooks.setDisplayModeFlags != nullptr) {
        gFillToolHooks.setDisplayModeFlags(0);
    }
    if (gFillToolHooks.switchPaperOff != nullptr) {
        gFillToolHooks.switchPaperOff();
    }
    // The rebuild waits until all fields, lists and modes have settled, so the panel shows the new
    // values.
    if (IsFillPanelOpen(fill)) {
        BuildFillPanel(fill, 1);
    }
    return 1;
}

int32_t ReadFillSettings(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cFillTool* fill = Fill(tool);
    const cSettingsReader reader(file, section);
    fill->Smooth = reader.Real(u"Smooth", fill->Smooth);
    fill->Opacity = reader.Real(u"Opacity", fill->Opacity);
    fill->Flood = reader.Integer(u"Flood", fill->Flood);
    reader.Flag(u"Aliasing", fill->Aliasing);
    fill->FloodSrc = reader.Integer(u"FloodSrc", fill->FloodSrc);
    reader.Flag(u"Contiguous", fill->Contiguous);
    fill->Gap = reader.Integer(u"Gap", fill->Gap);
    // Kept in a local because SetFillExpand depends on Flood and BoundaryExpand, and the latter is
    // read further down.
    const int32_t expand = reader.Integer(u"Expand", fill->Expand);
    fill->Range = reader.Integer(u"Range", fill->Range);
    reader.Flag(u"AutoPickColor", fill->AutoPickColor);
    reader.Flag(u"FillInside", fill->FillInside);
    reader.Flag(u"IncludeLines", fill->IncludeLines);
    fill->FloodMode = reader.Integer(u"FloodMode", fill->FloodMode);
    if (fill->opacityMap != nullptr) {
        fill->opacityMap->ReadToolSection(file, section);
    }
    fill->drawingMode = uint32_t(reader.Integer(u"Mode", int32_t(fill->drawingMode)));
    reader.Flag(u"FloodBoundary", fill->FloodBoundary);
    fill->BoundaryExpand = reader.Integer(u"BoundaryExpand", fill->BoundaryExpand);
    fill->BoundaryRange = reader.Integer(u"BoundaryRange", fill->BoundaryRange);
    ReadBoundaryColors(fill, reader);
    // With Flood 2, Expand 80 and BoundaryExpand -60 in the section, this stores 50 and raises
    // BoundaryExpand to -50. Called before BoundaryExpand was read, the raised value would be
    // overwritten.
    SetFillExpand(fill, expand);
    RebuildOpacityTable(fill);
    // Announces the change of lists, unlike the bare SetModeLists used for a record that has just
    // been made.
    RefreshFillModeLists(fill);
    return 1;
}

int32_t WriteFillSettings(cTool* tool, tConfigFileHandle file, const cWString& section) {
    const cFillTool* fill = Fill(tool);
    WriteKey(file, section, u"Smooth", cWString::Format(u"%g", fill->Smooth));
    WriteKey(file, section, u"Opacity", cWString::Format(u"%g", fill->Opacity));
    WriteInteger(file, section, u"Flood", fill->Flood);
    WriteInteger(file, section, u"Aliasing", fill->Aliasing);
    WriteInteger(file, section, u"FloodSrc", fill->FloodSrc);
    WriteInteger(file, section, u"Contiguous", fill->Contiguous);
    WriteInteger(file, section, u"Gap", fill->Gap);
    WriteInteger(file, section, u"Expand", fill->Expand);
    WriteInteger(file, section, u"Range", fill->Range);
    WriteInteger(file, section, u"AutoPickColor", fill->AutoPickColor);
    WriteInteger(file, section, u"FillInside", fill->FillInside);
    WriteInteger(file, section, u"IncludeLines", fill->IncludeLines);
    WriteInteger(file, section, u"FloodMode", fill->FloodMode);
    if (fill->opacityMap != nullptr) {
        fill->opacityMap->WriteToolSection(file, section);
    }
    WriteInteger(file, section, u"Mode", int32_t(fill->drawingMode));
    WriteInteger(file, section, u"FloodBoundary", fill->FloodBoundary);
    WriteInteger(file, section, u"BoundaryExpand", fill->BoundaryExpand);
    WriteInteger(file, section, u"BoundaryRange", fill->BoundaryRange);
    // The count bounds what a reader takes. If the section held three colours and one is written
    // now, the keys of the other two stay behind but are ignored.
    WriteInteger(file, section, u"BoundaryColorsCount", fill->boundaryColors.count);
    for (int32_t i = 0; i < fill->boundaryColors.count; ++i) {
        const cBoundaryColor& color = fill->boundaryColors.items[i];
        // The formatted key is a temporary that lives until the end of the statement, long enough
        // for the pointer from Text().
        WriteKey(file, section, cWString::Format(u"BoundaryColor%d", i).Text(), ColorText(color.color));
        WriteInteger(file, section, cWString::Format(u"BoundaryColor%dActivate", i).Text(), color.active);
    }
    return 1;
}

void BeginFillStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cFillTool* fill = Fill(ctx->tool);
    BeginHealingStroke(sample);
    // Assigned on every press, so an erasing stroke does not carry over into the next one.
    fill->erase = (sample.buttons & kFillSecondButton) != 0 ? 1 : 0;
}

void EndFillStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cFillTool* fill = Fill(ctx->tool);
    if (fill->pendingBoxValid != 0 && fill->drawingMode == kFillHealingMode) {
        // The box is copied into locals first, so the steps below agree on one area whatever
        // happens to the pending fields meanwhile.
        const int32_t x = fill->pendingX0;
        const int32_t y = fill->pendingY0;
        // Both corners belong to the box, hence the added 1: from 10 to 14 is 5 pixels.
        const int32_t width = fill->pendingX1 - fill->pendingX0 + 1;
        const int32_t height = fill->pendingY1 - fill->pendingY0 + 1;
        HealArea(ctx, x, y, width, height);
        ctx->SetFeedbackRect(x, y, width, height);
        UpdateGradientPreview(ctx);
        CommitMainDirtyRegion(ctx);
        // Follows the healing and the commit, so the coverage stays available until both are done.
        ClearPendingCoverage(ctx);
    }
    ctx->FlushDirtyRect();
    // A brush map's custom brush steps to its next frame for the next fill.
    if (GetFillMapState().brushMapOn != 0)
        AdvanceCustomBrushFrame(ctx);
}

void FillContextChanged(cPaintContext* ctx, uint32_t reason) {
    (void)reason;
    // The reason is ignored, so each notice that arrives here drops the leftover coverage. The
    // preview and commit precede the clearing, as in EndFillStroke.
    UpdateGradientPreview(ctx);
    CommitMainDirtyRegion(ctx);
    ClearPendingCoverage(ctx);
}

void SetFillVariant(cTool* tool, int32_t variant) {
    // Only records this kind made carry the fill fields; another factory may serve kind 1001.
    if (tool != nullptr && GetToolKindNumber(tool) == kToolKindFloodFill && tool->Free == FreeFillTool) {
        // Only Flood changes here. The lower bound on BoundaryExpand is applied by SetFillExpand.
        Fill(tool)->Flood = variant;
    }
}

void SetFillExpand(cFillTool* tool, int32_t value) {
    tool->Expand = std::clamp(value, -kFillExpandLimit, kFillExpandLimit);
    if (tool->Flood == kFillVariantFlood) {
        // Uses the clamped Expand, so the sum of the two is never below 0 afterwards. A value of
        // -80 stores -50 and lifts a BoundaryExpand of 0 to 50, while 30 leaves a BoundaryExpand
        // of 5 alone.
        tool->BoundaryExpand = std::max(tool->BoundaryExpand, -tool->Expand);
        ShowFillPanelBoundaryExpand(tool);
    }
}

void RefreshFillModeLists(cFillTool* tool) {
    // Sent while the old lists are still in place; the second notice follows once the new pointers
    // are set.
    ToolContextChanged(kModeListsBefore);
    SetModeLists(tool);
    ToolContextChanged(kContextDrawingMode);
}

void DisableFillMap(cTool* tool, int32_t flag) {
    // The null test has to come first, as the kind is read from the tool. The slot is tested too,
    // because a tool of this kind may come from another factory.
    if (tool == nullptr || flag != 1 || GetToolKindNumber(tool) != kToolKindFloodFill ||
        tool->ParseScriptArgs == nullptr) {
        return;
    }
    cWString ignored;
    // Going through the script parser clears both the tool's gradient flag and the shared brush
    // map switch. The parser's output string is not used.
    tool->ParseScriptArgs(tool, cWString(u"map_fill off"), ignored);
}

void RegisterFloodFillTool() {
    RegisterToolFactory(kToolKindFloodFill, CreateFillTool);
    RegisterToolVariantSetter(kToolKindFloodFill, SetFillVariant);
    // The engine reaches the panel's gradient preview, the opacity map's modes and the fill gestures' vector.
    SetFillGradientPreviewHook(UpdateGradientPreview);
    cOpacityMapHooks opacity;
    // A null map reports mode 0 on both axes, so the engine can ask without testing for a map
    // first.
    opacity.getXMode = [](const cOpacityMapping* map) { return map != nullptr ? map->XMode() : 0; };
    opacity.getYMode = [](const cOpacityMapping* map) { return map != nullptr ? map->YMode() : 0; };
    SetOpacityMapHooks(opacity);
    InstallFillVectorHooks();
}

void SetFillToolHooks(const cFillToolHooks& hooks) {
    // Replaces the whole set: a pointer left null in the argument switches off the hook installed
    // before.
    gFillToolHooks = hooks;
}

const cFillToolHooks& GetFillToolHooks() {
    // Refers to the one global set, so a later SetFillToolHooks shows through a kept reference.
    // Members may be null and need a test before a call.
    return gFillToolHooks;
}
