/*
 * Holds the settings of a tool that lifts part of the picture into the custom brush, and ties it
 * to the painting framework, presets, scripts and a settings panel. CreateBrushGrabTool fills the
 * slots through which the framework reaches the functions here; a flood click ends in
 * GrabBrushByFlood or CutBrushByFlood. Panel events, script words and presets write the same tool
 * fields, and they copy keep, optimize and display to gGrabOptions, which the getters near the end
 * read. BeginStroke has to run before Dab, because it notes the second button that Dab consults.
 */
#include "tools/custom_brush/brush_grab_tool.h"

#include <algorithm>
#include <new>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/custom_brush/brush_grab.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"

namespace {

constexpr uint32_t kTextGrabToolName = 23749;
constexpr uint32_t kTextGrabModeCopy = 23746;
constexpr uint32_t kTextGrabModeCut = 23745;
constexpr uint32_t kGrabModeColour = 0xff000000u;
// A bit mask tested with &, so a buttons value of 3 also counts as the second button held.
constexpr uint32_t kGrabSecondButton = 0x2;
// Compared for equality, not as a bit: flags 1 reaches the preview in GrabPreviewDab, flags 2 the
// grab in GrabDab, and 3 would do neither.
constexpr int32_t kGrabPreviewFlag = 1;
constexpr int32_t kGrabFloodFlag = 2;

// Texts of the panel.
constexpr uint32_t kTextGrabSmooth = 23740;
constexpr uint32_t kHelpGrabSmooth = 23790;
constexpr uint32_t kTextGrabFloodMode = 22920;
constexpr uint32_t kHelpGrabFloodMode = 22951;
constexpr uint32_t kTextGrabContiguous = 11022986;
constexpr uint32_t kHelpGrabContiguous = 11022987;
constexpr uint32_t kTextGrabSeparation = 22945;
constexpr uint32_t kHelpGrabSeparation = 22995;
constexpr uint32_t kTextGrabExpand = 22926;
constexpr uint32_t kHelpGrabExpand = 22956;
constexpr uint32_t kTextGrabTolerance = 22921;
constexpr uint32_t kHelpGrabTolerance = 22952;
constexpr uint32_t kTextGrabAliasing = 23259;
constexpr uint32_t kHelpGrabAliasing = 23459;
constexpr uint32_t kTextGrabOptimize = 23788;
constexpr uint32_t kHelpGrabOptimize = 23794;
constexpr uint32_t kTextGrabDisplay = 22946;
constexpr uint32_t kHelpGrabDisplay = 22996;
constexpr uint32_t kTextGrabKeep = 23787;
constexpr uint32_t kHelpGrabKeep = 23793;
constexpr uint32_t kTextGrabSubPixel = 23789;
constexpr uint32_t kHelpGrabSubPixel = 23795;
// First of five consecutive text ids. The match mode is added to it, so mode 0 reads 22930 and
// mode 4 reads 22934.
constexpr uint32_t kTextFloodModeFirst = 22930;

// Labels of the rows.
constexpr int32_t kGrabLabelSmooth = 27;
constexpr int32_t kGrabLabelAliasing = 29;
constexpr int32_t kGrabLabelKeep = 31;
constexpr int32_t kGrabLabelOptimize = 33;
constexpr int32_t kGrabLabelDisplay = 35;
constexpr int32_t kGrabLabelSeparation = 102;
constexpr int32_t kGrabLabelExpand = 112;
constexpr int32_t kGrabLabelTolerance = 122;
constexpr int32_t kGrabLabelMatchMode = 130;
constexpr int32_t kGrabLabelContiguous = 191;

// The row layout: the label in the left half, fields from just right of the middle to the arrows at the right edge.
constexpr int32_t kGrabTop = 4;
// The columns derive from this edge: with 200 here the middle is 100, fields start at 103 and the
// arrows at 179.
constexpr int32_t kGrabRight = nPanelRows::kSliderX + nPanelRows::kSliderWidth;
constexpr int32_t kGrabMiddle = kGrabRight / 2;
constexpr int32_t kGrabArrowsWidth = 21;
constexpr int32_t kGrabRowHeight = 17;
// Two units more than kGrabRowHeight, which leaves a gap between rows: the tops run 4, 23, 42 and
// so on.
constexpr int32_t kGrabRowStep = 19;

// The program-wide grab options.
struct cGrabOptions {
    // The first three follow the tool's fields of the same name. Code that changes such a field
    // for the user has to write the copy as well, or the getters go on returning the old value.
    int32_t keep = 0;
    int32_t optimize = 0;
    int32_t display = 0;
    // Indexes kSubPixelTexts while it is 0 to 3. Scripts and presets can store other numbers, for
    // which the label is left unchanged.
    int32_t subPixel = 3;
};
cGrabOptions gGrabOptions;

// An unchecked cast, meant for functions reached through a grab tool's own slots. Where the tool
// may be of another kind or null, AsBrushGrabTool does the checking.
cBrushGrabTool* Grab(cTool* tool) {
    return static_cast<cBrushGrabTool*>(tool);
}

// The tool's two drawing modes, made once per run.
void* GrabModeList() {
    // Texts and items share one allocation because each item points at its text, so the strings
    // must live as long as the items.
    struct cList {
        cWString texts[2];
        cAIMenuItem items[3];
    };
    // The initialiser runs on the first call only, so the texts are fetched once and each tool
    // gets the same list. FreeBrushGrabTool must therefore leave modeList alone.
    static cList* list = [] {
        auto* made = new cList;
        const uint32_t texts[2] = {kTextGrabModeCopy, kTextGrabModeCut};
        const uint32_t codes[2] = {kBrushGrabModeCopy, kBrushGrabModeCut};
        for (int32_t i = 0; i < 2; ++i) {
            made->texts[i] = GetLocalizedText(texts[i]);
            made->items[i].label = &made->texts[i];
            made->items[i].labelColor = kGrabModeColour;
            // The id is the code of the drawing mode, not the position in the list: the second
            // entry carries 6, not 1.
            made->items[i].id = int32_t(codes[i]);
        }
        return made;
    }();
    return list->items;
}

int32_t ReadDecimal(const cWString& text) {
    return int32_t(nWideText::ReadLong(text.Text()));
}

// A null tool counts as a closed panel, so callers need no check of their own.
bool GrabPanelOpen(const cBrushGrabTool* tool) {
    return tool != nullptr && nPanelRows::PanelOpen(tool->panel);
}

cIntRect GrabRow(int32_t top, int32_t x, int32_t width) {
    return cIntRect{false, x, top, width, kGrabRowHeight};
}

// Lets ParseBrushGrabArgs change a setting without knowing whether a panel is open; with none open
// the call does nothing.
void ShowGrabInteger(cBrushGrabTool* tool, int32_t gadget, int32_t value) {
    if (GrabPanelOpen(tool)) {
        nPanelRows::ShowInteger(tool->panel, gadget, value);
    }
}

void ShowGrabToggle(cBrushGrabTool* tool, int32_t gadget, int32_t on) {
    if (GrabPanelOpen(tool)) {
        cAIRequester::SelectGadget(tool->panel, gadget, on != 0);
    }
}

// ---- slots ---------------------------------------------------------------------------------------------------------

void FreeBrushGrabTool(cTool* base, int32_t flags) {
    (void)flags;
    cBrushGrabTool* tool = Grab(base);
    if (GrabPanelOpen(tool)) {
        cAIRequester* panel = tool->panel;
        // Tool and panel let go of each other before the deletion. An event that reaches
        // OnBrushGrabPanelEvent while the panel goes away then finds no user data and returns
        // without touching a tool that is about to be deleted.
        tool->panel = nullptr;
        cAIRequester::SetUserData(panel, nullptr);
        cAIRequester::Delete(panel);
    }
    tool->panel = nullptr;
    // The counterpart of SetToolDisplayName in CreateBrushGrabTool; it takes the tool, so it has
    // to come before the delete.
    ReleaseToolDisplayName(tool);
    delete tool;
}

// Makes a fresh tool and copies the settings over it, so slots and display name come from
// CreateBrushGrabTool. The source must be a brush grab tool, as the cast is unchecked. The panel,
// secondButton and subPixelRowTop are not copied: an open panel still belongs to the source, and
// freeing the clone must not delete it. A new setting in cBrushGrabTool needs a line here too.
cTool* GrabClone(const cTool* source) {
    cTool* clone = CreateBrushGrabTool();
    if (clone == nullptr) {
        return nullptr;
    }
    const auto* from = static_cast<const cBrushGrabTool*>(source);
    cBrushGrabTool* to = Grab(clone);
    to->kind = from->kind;
    to->drawingMode = from->drawingMode;
    to->smooth = from->smooth;
    to->antiAliasing = from->antiAliasing;
    to->display = from->display;
    to->keep = from->keep;
    to->optimize = from->optimize;
    to->floodVariant = from->floodVariant;
    to->contiguous = from->contiguous;
    to->separation = from->separation;
    to->expand = from->expand;
    to->tolerance = from->tolerance;
    to->matchMode = from->matchMode;
    return clone;
}

// Fills the CompositeRegion slot with a function that does nothing, since this tool's work on a
// click is done in GrabDab.
void GrabNoRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void GrabBuildPanelSlot(cPaintContext* ctx) {
    if (ctx != nullptr) {
        if (cBrushGrabTool* tool = AsBrushGrabTool(ctx->tool); tool != nullptr) {
            BuildBrushGrabPanel(tool);
        }
    }
}

void GrabHover(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    // The preview follows the pen only in the flood variant; the outline shapes have no region
    // under the pen to show.
    if (const cBrushGrabTool* tool = AsBrushGrabTool(ctx->tool); tool != nullptr && tool->floodVariant != 0) {
        // The last preview is cleared first, so the checkerboard of the old pen position does not
        // stay beside the new one.
        ctx->ClearFeedbackRect();
        PreviewFloodGrab(ctx, sample);
    }
}

void GrabPreviewDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (flags == kGrabPreviewFlag) {
        ctx->ClearFeedbackRect();
        PreviewFloodGrab(ctx, sample);
    }
}

void GrabBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    if (cBrushGrabTool* tool = AsBrushGrabTool(ctx->tool); tool != nullptr) {
        // Kept in the tool for GrabDab, which reads this note and not the buttons of its own
        // sample. It holds until the next BeginStroke, so letting the button go during the stroke
        // does not turn a cut into a copy.
        tool->secondButton = (sample.buttons & kGrabSecondButton) != 0 ? 1 : 0;
    }
}

void GrabEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    ctx->ClearFeedbackRect();
}

// The click of the flood shape: a copy in mode 0, a cut in mode 6 or with the second button.
void GrabDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    cBrushGrabTool* tool = AsBrushGrabTool(ctx->tool);
    if (flags != kGrabFloodFlag || tool == nullptr) {
        return;
    }
    // The preview goes before the grab and before the mode is looked at, so it disappears even
    // when the click takes nothing.
    ctx->ClearFeedbackRect();
    // The second button overrides the mode: in copy mode with secondButton 1 the click cuts.
    const bool cut = tool->drawingMode == kBrushGrabModeCut || tool->secondButton != 0;
    // A preset can hold a mode other than 0 and 6. Such a mode takes nothing, unless the second
    // button has already made the click a cut.
    if (tool->drawingMode != kBrushGrabModeCopy && !cut) {
        return;
    }
    const int32_t made = cut ? CutBrushByFlood(ctx, sample, -1) : GrabBrushByFlood(ctx, sample, -1);
    // The main panel changes its entry only after a nonzero result; a grab that returns 0 leaves
    // it where it was.
    if (made != 0) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(2);
    }
}

// Writes the tool's fields only and leaves drawingMode, floodVariant, optimize and display as they
// are.
int32_t GrabResetDefaults(cTool* base) {
    cBrushGrabTool* tool = Grab(base);
    tool->smooth = 0;
    tool->antiAliasing = 1;
    tool->keep = 0;
    tool->contiguous = 1;
    tool->separation = 0;
    tool->expand = 0;
    tool->tolerance = 25;
    tool->matchMode = 0;
    return 1;
}

void SetGrabVariant(cTool* tool, int32_t variant) {
    if (cBrushGrabTool* grab = AsBrushGrabTool(tool); grab != nullptr) {
        // Only exactly 1 switches the flood variant on; 0, 2 or -1 all switch it off.
        // LayOutGrabPanel reads the flag when a panel is built, so it has to be set before the
        // panel opens.
        grab->floodVariant = variant == 1 ? 1 : 0;
    }
}

// ---- panel ---------------------------------------------------------------------------------------------------------

void AddGrabLabel(cAIRequester* panel, int32_t id, int32_t top, uint32_t text) {
    panel->AddTextAligned(id, GrabRow(top, nPanelRows::kLabelX, kGrabMiddle - nPanelRows::kLabelX),
                          GetLocalizedText(text), 0);
}

// Adds one row and moves top on by kGrabRowStep, so the order of the calls is the order of the
// rows. The field starts empty; the caller shows the value afterwards, once the gadget exists.
void AddGrabField(cAIRequester* panel, int32_t& top, int32_t label, uint32_t text, int32_t field, int32_t arrows,
                  uint32_t help) {
    AddGrabLabel(panel, label, top, text);
    const int32_t arrowsX = kGrabRight - kGrabArrowsWidth;
    // The width leaves 4 units before the arrows: with kGrabRight at 200 the field runs from 103
    // to 175 and the arrows start at 179.
    panel->AddStringGadget(field, GrabRow(top, kGrabMiddle + 3, arrowsX - 4 - (kGrabMiddle + 3)), cWString());
    panel->SetGadgetHelp(field, GetLocalizedText(help), cWString());
    panel->AddGadgetKind14(arrows, GrabRow(top, arrowsX, kGrabArrowsWidth), cWString());
    top += kGrabRowStep;
}

void AddGrabToggle(cAIRequester* panel, int32_t& top, int32_t label, uint32_t text, int32_t toggle, int32_t on,
                   uint32_t help) {
    AddGrabLabel(panel, label, top, text);
    panel->AddToggleGadget(toggle, GrabRow(top, kGrabMiddle + 3, kGrabArrowsWidth), cWString(), on != 0);
    panel->SetGadgetHelp(toggle, GetLocalizedText(help), cWString());
    top += kGrabRowStep;
}

// A button without text whose label shows the current choice. ShowFloodModeLabel or
// ShowSubPixelLabel fills it in after the row is added, and a press on it opens the popup.
void AddGrabValue(cAIRequester* panel, int32_t& top, int32_t label, uint32_t text, int32_t value, uint32_t help) {
    AddGrabLabel(panel, label, top, text);
    panel->AddButton(value, GrabRow(top, kGrabMiddle + 3, kGrabRight - (kGrabMiddle + 3)), cWString(), 0);
    panel->SetGadgetHelp(value, GetLocalizedText(help), cWString());
    top += kGrabRowStep;
}

void LayOutGrabPanel(cAIRequester* panel, cBrushGrabTool* tool) {
    int32_t top = kGrabTop;
    AddGrabField(panel, top, kGrabLabelSmooth, kTextGrabSmooth, kGrabPanelSmoothField, kGrabPanelSmoothArrows,
                 kHelpGrabSmooth);
    nPanelRows::ShowInteger(panel, kGrabPanelSmoothField, tool->smooth);
    // These five rows exist only in the flood variant, so the rows after them start lower: the
    // first of those stands at 23 without them and at 118 with them.
    if (tool->floodVariant != 0) {
        AddGrabValue(panel, top, kGrabLabelMatchMode, kTextGrabFloodMode, kGrabPanelMatchMode, kHelpGrabFloodMode);
        ShowFloodModeLabel(panel, tool->matchMode);
        AddGrabToggle(panel, top, kGrabLabelContiguous, kTextGrabContiguous, kGrabPanelContiguous, tool->contiguous,
                      kHelpGrabContiguous);
        AddGrabField(panel, top, kGrabLabelSeparation, kTextGrabSeparation, kGrabPanelSeparationField,
                     kGrabPanelSeparationArrows, kHelpGrabSeparation);
        nPanelRows::ShowInteger(panel, kGrabPanelSeparationField, tool->separation);
        AddGrabField(panel, top, kGrabLabelExpand, kTextGrabExpand, kGrabPanelExpandField, kGrabPanelExpandArrows,
                     kHelpGrabExpand);
        nPanelRows::ShowInteger(panel, kGrabPanelExpandField, tool->expand);
        AddGrabField(panel, top, kGrabLabelTolerance, kTextGrabTolerance, kGrabPanelToleranceField,
                     kGrabPanelToleranceArrows, kHelpGrabTolerance);
        nPanelRows::ShowInteger(panel, kGrabPanelToleranceField, tool->tolerance);
    }
    AddGrabToggle(panel, top, kGrabLabelAliasing, kTextGrabAliasing, kGrabPanelAntiAliasing, tool->antiAliasing,
                  kHelpGrabAliasing);
    AddGrabToggle(panel, top, kGrabLabelOptimize, kTextGrabOptimize, kGrabPanelOptimize, tool->optimize,
                  kHelpGrabOptimize);
    AddGrabToggle(panel, top, kGrabLabelDisplay, kTextGrabDisplay, kGrabPanelDisplay, tool->display, kHelpGrabDisplay);
    AddGrabToggle(panel, top, kGrabLabelKeep, kTextGrabKeep, kGrabPanelKeep, tool->keep, kHelpGrabKeep);
    // The sub-pixel row is left to ShowSubPixelChoice, because it comes and goes with keep. Being
    // the last row, it can do so without moving another. Its top is 99 after five rows and 194
    // after ten.
    tool->subPixelRowTop = top;
}

// A popup of the texts from first (count of them) with the current one marked; the chosen index or -1.
int32_t PopGrabChoice(const uint32_t* texts, int32_t count, int32_t current) {
    // Room for five choices, so count must be 1 to 5. The items have one place more:
    // PopupMenuItems is given no count, and at least one untouched item has to follow the last
    // entry.
    static cWString labels[5];
    cAIMenuItem items[6];
    for (int32_t i = 0; i < count; ++i) {
        labels[i] = GetLocalizedText(texts[i]);
        items[i].label = &labels[i];
        items[i].id = i;
        items[i].flags = i == current ? kMenuItemMarked : 0;
    }
    // The current value may lie outside the list. With subPixel 7 and four texts no item is marked
    // and the popup starts at index 3.
    const int32_t chosen = PopupMenuItems(items, std::clamp(current, 0, count - 1));
    return chosen >= 0 && chosen < count ? chosen : -1;
}

// A table and not a first id plus offset, because the last id does not follow on from the other
// three.
constexpr uint32_t kSubPixelTexts[4] = {23646, 23647, 23648, 10023649};

void GrabReleased(cAIRequester* panel, cBrushGrabTool* tool, int32_t gadget) {
    using nPanelRows::FieldInteger;
    switch (gadget) {
    case kGrabPanelSmoothField:
        // A field is limited when it is released and then rewritten, so it shows what was stored:
        // 250 typed for smooth becomes 100 in both places. GrabStepped and this function must use
        // the same limits.
        tool->smooth = std::clamp(FieldInteger(panel, gadget), 0, 100);
        nPanelRows::ShowInteger(panel, gadget, tool->smooth);
        break;
    case kGrabPanelSeparationField:
        tool->separation = std::clamp(FieldInteger(panel, gadget), 0, 25);
        nPanelRows::ShowInteger(panel, gadget, tool->separation);
        break;
    case kGrabPanelExpandField:
        tool->expand = std::clamp(FieldInteger(panel, gadget), -50, 50);
        nPanelRows::ShowInteger(panel, gadget, tool->expand);
        break;
    case kGrabPanelToleranceField:
        tool->tolerance = std::clamp(FieldInteger(panel, gadget), 0, 255);
        nPanelRows::ShowInteger(panel, gadget, tool->tolerance);
        break;
    case kGrabPanelAntiAliasing:
        // Toggles flip the stored setting and then set the gadget from it, so the tool's field
        // decides and not the gadget's own state. A loaded value such as 3 counts as on and flips
        // to 0.
        tool->antiAliasing = tool->antiAliasing != 0 ? 0 : 1;
        cAIRequester::SelectGadget(panel, gadget, tool->antiAliasing != 0);
        break;
    case kGrabPanelKeep:
        tool->keep = tool->keep != 0 ? 0 : 1;
        gGrabOptions.keep = tool->keep;
        cAIRequester::SelectGadget(panel, gadget, tool->keep != 0);
        // Comes after the change of keep, since ShowSubPixelChoice reads the new value to decide
        // whether the row exists.
        ShowSubPixelChoice(tool);
        break;
    case kGrabPanelOptimize:
        tool->optimize = tool->optimize != 0 ? 0 : 1;
        gGrabOptions.optimize = tool->optimize;
        cAIRequester::SelectGadget(panel, gadget, tool->optimize != 0);
        break;
    case kGrabPanelDisplay:
        tool->display = tool->display != 0 ? 0 : 1;
        gGrabOptions.display = tool->display;
        cAIRequester::SelectGadget(panel, gadget, tool->display != 0);
        break;
    case kGrabPanelContiguous:
        tool->contiguous = tool->contiguous != 0 ? 0 : 1;
        cAIRequester::SelectGadget(panel, gadget, tool->contiguous != 0);
        break;
    default:
        break;
    }
}

// The event names the arrows while the number stands in the field beside them, so each case steps
// the setting and shows it under the field's id. The step is added to the stored value, not to
// typed text: tolerance 255 with step -10 gives 245.
void GrabStepped(cAIRequester* panel, cBrushGrabTool* tool, int32_t gadget, int32_t step) {
    switch (gadget) {
    case kGrabPanelSmoothArrows:
        tool->smooth = std::clamp(tool->smooth + step, 0, 100);
        nPanelRows::ShowInteger(panel, kGrabPanelSmoothField, tool->smooth);
        break;
    case kGrabPanelSeparationArrows:
        tool->separation = std::clamp(tool->separation + step, 0, 25);
        nPanelRows::ShowInteger(panel, kGrabPanelSeparationField, tool->separation);
        break;
    case kGrabPanelExpandArrows:
        tool->expand = std::clamp(tool->expand + step, -50, 50);
        nPanelRows::ShowInteger(panel, kGrabPanelExpandField, tool->expand);
        break;
    case kGrabPanelToleranceArrows:
        tool->tolerance = std::clamp(tool->tolerance + step, 0, 255);
        nPanelRows::ShowInteger(panel, kGrabPanelToleranceField, tool->tolerance);
        break;
    default:
        break;
    }
}

} // namespace

cTool* CreateBrushGrabTool() {
    auto* tool = new (std::nothrow) cBrushGrabTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    // Runs before the slots are filled, so that the assignments below have the last word over
    // whatever it sets.
    InitToolBase(tool);
    tool->modeList = GrabModeList();
    tool->modeList2 = nullptr;
    tool->drawingMode = kBrushGrabModeCopy;
    // This pointer is also the mark by which AsBrushGrabTool knows the tool. With another function
    // here the slots that check would ignore the tool.
    tool->Free = FreeBrushGrabTool;
    tool->BuildPanel = GrabBuildPanelSlot;
    tool->SavePreset = SaveBrushGrabSettings;
    tool->LoadPreset = LoadBrushGrabSettings;
    tool->ResetDefaults = GrabResetDefaults;
    tool->ParseScriptArgs = ParseBrushGrabArgs;
    tool->Clone = GrabClone;
    tool->CompositeRegion = GrabNoRegion;
    tool->Hover = GrabHover;
    tool->PreviewDab = GrabPreviewDab;
    tool->BeginStroke = GrabBeginStroke;
    tool->EndStroke = GrabEndStroke;
    tool->Dab = GrabDab;
    SetToolDisplayName(tool, GetLocalizedText(kTextGrabToolName));
    tool->smooth = 0;
    tool->antiAliasing = 1;
    tool->display = 0;
    tool->keep = 0;
    tool->optimize = 0;
    tool->panel = nullptr;
    tool->floodVariant = 0;
    tool->contiguous = 1;
    tool->separation = 0;
    tool->expand = 0;
    tool->tolerance = 25;
    tool->matchMode = 0;
    tool->secondButton = 0;
    tool->subPixelRowTop = 0;
    // The program-wide copies start level with the new tool's own keep, optimize and display, all
    // 0, and the sub-pixel choice starts at 3. A preset has to be loaded after this point, as it
    // writes both.
    gGrabOptions = cGrabOptions{};
    return tool;
}

void RegisterBrushGrabTool() {
    RegisterToolFactory(kToolKindBrushCut, CreateBrushGrabTool);
    RegisterToolVariantSetter(kToolKindBrushCut, SetGrabVariant);
}

cBrushGrabTool* AsBrushGrabTool(cTool* tool) {
    // Tells the kind by the Free slot, which needs no extra field: a tool of another kind has a
    // different function there and gives null. The null test must come first, because the
    // comparison reads the tool.
    return tool != nullptr && tool->Free == FreeBrushGrabTool ? static_cast<cBrushGrabTool*>(tool) : nullptr;
}

void SetBrushGrabFloodVariant(int32_t flag) {
    // The checks are in SetGrabVariant: a null or foreign tool passes through AsBrushGrabTool as
    // null and nothing is set.
    SetGrabVariant(GetToolOfKind(kToolKindBrushCut), flag);
}

void SetGrabOptimize(int32_t on) {
    // Changes the program-wide copy alone and stores the number as given; the tool's own optimize
    // is not touched.
    gGrabOptions.optimize = on;
}

int32_t GetGrabOptimize() {
    return gGrabOptions.optimize;
}

int32_t GetGrabKeep() {
    return gGrabOptions.keep;
}

int32_t GetGrabDisplay() {
    return gGrabOptions.display;
}

int32_t GetGrabSubPixel() {
    return gGrabOptions.subPixel;
}

// Writes each setting as decimal text. The key spellings, "Aaliasing" included, must match those
// in LoadBrushGrabSettings. SubPixel comes from gGrabOptions because the tool has no such field,
// and the flood settings are not among the keys.
int32_t SaveBrushGrabSettings(cTool* base, tConfigFileHandle file, const cWString& section) {
    const cBrushGrabTool* tool = Grab(base);
    auto put = [&](const char16_t* key, int32_t value) {
        SetConfigFileString(file, section, cWString(key), cWString::Format(u"%d", value));
    };
    put(u"Smooth", tool->smooth);
    put(u"Aaliasing", tool->antiAliasing);
    put(u"Keep", tool->keep);
    put(u"SubPixel", gGrabOptions.subPixel);
    put(u"Optimize", tool->optimize);
    put(u"Display", tool->display);
    put(u"Mode", int32_t(tool->drawingMode));
    return 1;
}

int32_t LoadBrushGrabSettings(cTool* base, tConfigFileHandle file, const cWString& section) {
    cBrushGrabTool* tool = Grab(base);
    auto get = [&](const char16_t* key, int32_t current) {
        // The current value goes in as the default text, so a key the file lacks leaves its
        // setting as it was.
        return ReadDecimal(GetConfigFileString(file, section, cWString(key), cWString::Format(u"%d", current)));
    };
    // Values are taken without limits: 250 in the file gives smooth 250 until the panel or a
    // script sets it again.
    tool->smooth = get(u"Smooth", tool->smooth);
    tool->antiAliasing = get(u"Aaliasing", tool->antiAliasing);
    tool->keep = get(u"Keep", tool->keep);
    gGrabOptions.keep = tool->keep;
    gGrabOptions.subPixel = get(u"SubPixel", gGrabOptions.subPixel);
    tool->optimize = get(u"Optimize", tool->optimize);
    // The copy is reduced to 0 or 1 while the tool keeps the number read: 3 gives 3 in the tool
    // and 1 here.
    gGrabOptions.optimize = tool->optimize != 0 ? 1 : 0;
    tool->display = get(u"Display", tool->display);
    gGrabOptions.display = tool->display;
    tool->drawingMode = uint32_t(get(u"Mode", int32_t(tool->drawingMode)));
    return 1;
}

// Reads pairs of a keyword and a value and answers with the values from before the change, so
// "smooth 150" on a new tool answers "smooth 0 " and stores 100. Keywords ignore case. The answer
// is cleared before the arguments are copied, so the two must not be the same string.
void ParseBrushGrabArgs(cTool* base, const cWString& arguments, cWString& answer) {
    cBrushGrabTool* tool = Grab(base);
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();
    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        // Each call returns what is left of the text, and both words are taken before the keyword
        // is looked at. An unknown keyword thus loses its value too: "colour 12 keep 1" goes on at
        // keep.
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (key.IsEmpty()) {
            continue;
        }
        const int32_t n = ReadDecimal(value);
        // Takes a value word like the others but does not use it. In "reset smooth 5" the word
        // smooth is eaten as that value, and 5 is then skipped as an unknown keyword.
        if (key.EqualsNoCase(u"reset")) {
            tool->smooth = 0;
            ShowGrabInteger(tool, kGrabPanelSmoothField, 0);
        } else if (key.EqualsNoCase(u"smooth")) {
            answer += cWString::Format(u"smooth %d ", int(tool->smooth));
            tool->smooth = std::clamp(n, 0, 100);
            ShowGrabInteger(tool, kGrabPanelSmoothField, tool->smooth);
        } else if (key.EqualsNoCase(u"aaliasing")) {
            answer += cWString::Format(u"aaliasing %d ", int(tool->antiAliasing));
            tool->antiAliasing = std::clamp(n, 0, 1);
            ShowGrabToggle(tool, kGrabPanelAntiAliasing, tool->antiAliasing);
        } else if (key.EqualsNoCase(u"keep")) {
            answer += cWString::Format(u"keep %d ", int(tool->keep));
            tool->keep = std::clamp(n, 0, 1);
            gGrabOptions.keep = tool->keep;
            ShowGrabToggle(tool, kGrabPanelKeep, tool->keep);
            // Adds or removes the sub-pixel row to suit the new keep, and does nothing while no
            // panel is open.
            ShowSubPixelChoice(tool);
        } else if (key.EqualsNoCase(u"subpixel")) {
            answer += cWString::Format(u"subpixel %d ", int(gGrabOptions.subPixel));
            // Stored without limits. With 7 the option becomes 7, but ShowSubPixelLabel leaves the
            // old label standing.
            gGrabOptions.subPixel = n;
            // While keep is on the row does not exist, so there is no label to set;
            // ShowSubPixelChoice shows the stored value when the row returns.
            if (GrabPanelOpen(tool) && tool->keep == 0) {
                ShowSubPixelLabel(tool->panel, n);
            }
        } else if (key.EqualsNoCase(u"optimize")) {
            answer += cWString::Format(u"optimize %d ", int(tool->optimize));
            tool->optimize = std::clamp(n, 0, 1);
            gGrabOptions.optimize = n != 0 ? 1 : 0;
            ShowGrabToggle(tool, kGrabPanelOptimize, tool->optimize);
        } else if (key.EqualsNoCase(u"display")) {
            answer += cWString::Format(u"display %d ", int(tool->display));
            tool->display = std::clamp(n, 0, 1);
            gGrabOptions.display = tool->display;
            ShowGrabToggle(tool, kGrabPanelDisplay, tool->display);
        }
    }
}

void BuildBrushGrabPanel(cBrushGrabTool* tool) {
    // A panel that is already open is raised and not laid out again, which avoids adding the
    // gadgets twice.
    if (tool == nullptr || nPanelRows::RaiseOpenPanel(tool->panel)) {
        return;
    }
    const int32_t height = tool->floodVariant != 0 ? kGrabPanelFloodHeight : kGrabPanelHeight;
    cAIRequester* panel = nPanelRows::OpenToolPanel(tool, height, OnBrushGrabPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Both links have to stand before the last call: ShowSubPixelChoice goes by tool->panel, and
    // the event handler finds the tool through the user data.
    tool->panel = panel;
    cAIRequester::SetUserData(panel, tool);
    LayOutGrabPanel(panel, tool);
    ShowSubPixelChoice(tool);
}

void ShowSubPixelChoice(cBrushGrabTool* tool) {
    if (!GrabPanelOpen(tool)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    // Both gadgets are removed first whatever keep says, so repeated calls never leave two rows on
    // top of each other.
    panel->RemoveGadget(kGrabPanelSubPixelLabel);
    panel->RemoveGadget(kGrabPanelSubPixel);
    if (tool->keep == 0) {
        // A local copy, because AddGrabValue moves its top on by 19. Passing the stored field
        // would push the row further down each time it came back.
        int32_t top = tool->subPixelRowTop;
        AddGrabValue(panel, top, kGrabPanelSubPixelLabel, kTextGrabSubPixel, kGrabPanelSubPixel, kHelpGrabSubPixel);
        ShowSubPixelLabel(panel, gGrabOptions.subPixel);
    }
}

void ShowSubPixelLabel(cAIRequester* panel, int32_t value) {
    // The range test also guards the table, which has four entries.
    if (panel != nullptr && value >= 0 && value <= 3) {
        panel->SetGadgetLabel(kGrabPanelSubPixel, GetLocalizedText(kSubPixelTexts[value]));
    }
}

void ShowFloodModeLabel(cAIRequester* panel, int32_t value) {
    if (panel != nullptr && value >= 0 && value <= 4) {
        panel->SetGadgetLabel(kGrabPanelMatchMode, GetLocalizedText(kTextFloodModeFirst + uint32_t(value)));
    }
}

int64_t OnBrushGrabPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    // Events can arrive without a tool, for instance after FreeBrushGrabTool has cleared the user
    // data; they are answered with 1 like the others.
    cBrushGrabTool* tool = AsBrushGrabTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
    if (tool == nullptr) {
        return 1;
    }
    // Read as a pointer event only in the pressed, released and step cases, each of which tests it
    // for null. The edit case hands the raw data on.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case nPanelRows::kEventDeleted:
        nPanelRows::ForgetPanel(panel, tool->panel);
        return 1;
    case nPanelRows::kEventFieldEdited:
        // Only filters what is typed. The limits are applied on release in GrabReleased, so a
        // field may show a number beyond its range for a while.
        nPanelRows::FilterField(data, {kGrabPanelSeparationField, kGrabPanelExpandField, kGrabPanelToleranceField},
                                {kGrabPanelSmoothField});
        return 1;
    case nPanelRows::kEventPressed:
        if (pointer == nullptr) {
            return 1;
        }
        if (pointer->gadget == kGrabPanelSubPixel) {
            const int32_t chosen = PopGrabChoice(kSubPixelTexts, 4, gGrabOptions.subPixel);
            // A popup that gives -1 leaves both the option and its label unchanged.
            if (chosen >= 0) {
                gGrabOptions.subPixel = chosen;
                ShowSubPixelLabel(panel, chosen);
            }
        } else if (pointer->gadget == kGrabPanelMatchMode) {
            const uint32_t texts[5] = {kTextFloodModeFirst, kTextFloodModeFirst + 1, kTextFloodModeFirst + 2,
                                       kTextFloodModeFirst + 3, kTextFloodModeFirst + 4};
            const int32_t chosen = PopGrabChoice(texts, 5, tool->matchMode);
            if (chosen >= 0) {
                tool->matchMode = chosen;
                ShowFloodModeLabel(panel, chosen);
            }
        }
        return 1;
    case nPanelRows::kEventReleased:
        if (pointer != nullptr) {
            GrabReleased(panel, tool, pointer->gadget);
        }
        return 1;
    case nPanelRows::kEventValueStep:
        if (pointer != nullptr) {
            GrabStepped(panel, tool, pointer->gadget, pointer->value);
        }
        return 1;
    default:
        return 1;
    }
}
