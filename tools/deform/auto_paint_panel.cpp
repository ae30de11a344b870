// The auto-paint tool's panel: the frame being painted, the registration toggle, the grid's square size, rigidity,
// scale and auto-scale, the opacities of the carried line art and scribbles, the grid's opacity and colour, the
// outlines, and the skip, reset and apply buttons. Typed and dragged values are clamped to their ranges.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/localisation.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/deform/deformation_tool.h"
#include "tools/deform/grid_panel_rows.h"
#include "tools/framework/paint_context.h"

using namespace nPanelRows;
using namespace nGridPanelRows;

namespace {

// Binds the shared grid-panel code to the auto-paint tool through kAutoPaintPanelKind, a table
// that BuildAutoPaintPanel and AutoPaintPanelEvent both pass on. The values live in the tool, its
// params and its grid, not in the gadgets: a typed value arrives as a release, a dragged one as
// steps, and ShowAutoPaintPanel copies the stored state back into the gadgets. The scale is held
// by the grid alone, so it can change only while a grid exists.
constexpr int32_t kAutoPaintPanelHeight = 242;
constexpr uint32_t kTextAutoPaintTitle = 11060100;
constexpr uint32_t kTextAutoPaintFrame = 11060101;
constexpr uint32_t kTextAutoPaintRegistration = 11060102;
constexpr uint32_t kTextAutoPaintSquareSize = 11060103;
constexpr uint32_t kTextAutoPaintRigidity = 11060104;
constexpr uint32_t kTextAutoPaintScale = 11060105;
constexpr uint32_t kTextAutoPaintAutoScale = 11060106;
constexpr uint32_t kTextAutoPaintContent = 11060107;
constexpr uint32_t kTextAutoPaintScribbles = 11060108;
constexpr uint32_t kTextAutoPaintGrid = 11060109;
constexpr uint32_t kTextAutoPaintOutlines = 11060110;
constexpr uint32_t kTextAutoPaintApply = 11060111;
constexpr uint32_t kTextAutoPaintSkip = 11060112;
constexpr uint32_t kTextAutoPaintReset = 11060113;

// The panel's user data is an untyped pointer and must have been stored as a cTool pointer for
// this cast to hold; AsAutoPaintTool then narrows it.
cAutoPaintTool* PanelAutoPaintTool(cAIRequester* panel) {
    return AsAutoPaintTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

void RedrawAutoPaintClip() {
    GetMainPaintContext().RequestRedraw();
}

// Places the gadgets row by row; what is added between two calls of Next shares a row. Toggles and
// swatches get their state here, while the number fields are filled by ShowAutoPaintPanel.
// kAutoPaintPanelHeight is a separate constant and does not follow when a row is added.
void LayOutAutoPaintPanel(cAIRequester* panel, const cAutoPaintTool* tool) {
    const cGridDisplay& d = tool->params.display;
    const cWString help(u"@HELP");
    const int32_t full = cGridPanelLayout::FullWidth(), half = cGridPanelLayout::HalfWidth();
    cGridPanelLayout row(panel);
    row.Label(kAutoPaintFrameLabel, kTextAutoPaintFrame, help);
    row.ShownField(kAutoPaintFrame, kFieldX, kFieldWidth, help);
    row.Next();
    row.Separator(kAutoPaintSeparatorFrame);
    row.Label(kAutoPaintRegistrationLabel, kTextAutoPaintRegistration, help);
    // The registration toggle is the inverse of the flag: it is selected while locked is 0.
    // ShowAutoPaintPanel uses the same test.
    row.Toggle(kAutoPaintRegistration, kButtonX, d.locked == 0, help);
    row.Next();
    row.Separator(kAutoPaintSeparatorRegistration);
    // The field and its drag gadget have ids of their own, which is how typing and dragging reach
    // different handlers.
    row.ValueRow(kAutoPaintSquareSizeLabel, kTextAutoPaintSquareSize, kAutoPaintSquareSize, kAutoPaintSquareSizeDrag,
                 false, help);
    row.Next();
    row.ValueRow(kAutoPaintRigidityLabel, kTextAutoPaintRigidity, kAutoPaintRigidity, kAutoPaintRigidityDrag, true,
                 help);
    row.Next();
    row.ValueRow(kAutoPaintScaleLabel, kTextAutoPaintScale, kAutoPaintScale, kAutoPaintScaleDrag, true, help);
    row.Next();
    row.Label(kAutoPaintAutoScaleLabel, kTextAutoPaintAutoScale, help);
    row.Toggle(kAutoPaintAutoScale, kButtonX, d.solveOption != 0, help);
    row.Next();
    row.Separator(kAutoPaintSeparatorGrid);
    row.ValueRow(kAutoPaintContentOpacityLabel, kTextAutoPaintContent, kAutoPaintContentOpacity,
                 kAutoPaintContentOpacityDrag, true, help);
    row.Next();
    row.ValueRow(kAutoPaintScribblesOpacityLabel, kTextAutoPaintScribbles, kAutoPaintScribblesOpacity,
                 kAutoPaintScribblesOpacityDrag, true, help);
    row.Next();
    row.ValueRow(kAutoPaintGridLabel, kTextAutoPaintGrid, kAutoPaintGridOpacity, kAutoPaintGridOpacityDrag, true, help);
    // This swatch holds outlineColour, and the outlines' swatch below holds gridColour. The
    // release handler and ShowAutoPaintPanel use the same pairing, so a change must be made in all
    // three places.
    row.Swatch(kAutoPaintGridColour, kButtonX, kButtonWidth, d.outlineColour, help);
    row.Next();
    row.Label(kAutoPaintOutlinesLabel, kTextAutoPaintOutlines, help);
    row.Toggle(kAutoPaintOutlines, kButtonX, d.showGrid != 0, help);
    row.Swatch(kAutoPaintOutlinesColour, kFieldX, kFieldWidth, d.gridColour, help);
    row.Next();
    row.Separator(kAutoPaintSeparatorButtons);
    row.Button(kAutoPaintSkip, kLabelX, half, Text(kTextAutoPaintSkip), help);
    row.Button(kAutoPaintReset, kLabelX + half + 2, half, Text(kTextAutoPaintReset), help);
    row.Next();
    row.Button(kAutoPaintApply, kLabelX, full, Text(kTextAutoPaintApply), help);
}

// Stores the clamped value in params even when there is no grid, and passes that same value to a
// grid that exists.
void SetAutoPaintRigidity(cAutoPaintTool* tool, double r) {
    tool->params.rigidity = ClampGridRigidity(r);
    if (tool->grid != nullptr) {
        tool->grid->SetRigidity(tool->params.rigidity);
    }
}

// Takes a factor, not a percentage. Without a grid the value is dropped, because params has no
// copy of it to apply later.
void SetAutoPaintScale(cAutoPaintTool* tool, double s) {
    if (tool->grid != nullptr) {
        tool->grid->SetScaleFactor(ClampGridScale(s));
    }
    RedrawAutoPaintClip();
}

// A release on the panel's gadgets; false for a gadget that is not the panel's.
bool ReleaseAutoPaintGadget(cAIRequester* panel, cAutoPaintTool* tool, int32_t gadget) {
    // A reference, so the edits below change the tool's own params; each change is followed by
    // SetGridEditDisplay, which passes the new state on.
    cGridDisplay& d = tool->params.display;
    switch (gadget) {
    case kAutoPaintRegistration:
        d.locked = d.locked != 0 ? 0 : 1;
        SetGridEditDisplay(d);
        return true;
    case kAutoPaintSquareSize:
        tool->params.squareSize = ClampGridSquareSize(FieldInteger(panel, kAutoPaintSquareSize));
        // Returns at once while the tool has no layer. Otherwise it deletes the grid and its
        // drawings before preparing the frame again, so no pointer to the old grid may be kept
        // across this call.
        RebuildAutoPaintGrid(tool);
        return true;
    case kAutoPaintSquareSizeDrag:
        // The steps of the drag changed only the number; the grid is rebuilt once, when the drag
        // ends.
        RebuildAutoPaintGrid(tool);
        return true;
    case kAutoPaintRigidity:
        SetAutoPaintRigidity(tool, FieldInteger(panel, kAutoPaintRigidity));
        return true;
    case kAutoPaintScale:
        // The field holds a percentage and the grid a factor: 50 becomes 0.5, and 0 is raised to
        // the smallest factor, 0.01.
        SetAutoPaintScale(tool, FieldReal(panel, kAutoPaintScale) * 0.01);
        return true;
    case kAutoPaintAutoScale:
        d.solveOption = d.solveOption != 0 ? 0 : 1;
        SetGridEditDisplay(d);
        return true;
    case kAutoPaintContentOpacity:
        // AutoPaintPreview reads this opacity and the scribbles' one when it draws, hence the
        // redraw after the switch; at 0 it leaves the image out.
        tool->contentOpacity = EnteredOpacity(panel, gadget);
        break;
    case kAutoPaintScribblesOpacity:
        tool->scribblesOpacity = EnteredOpacity(panel, gadget);
        break;
    case kAutoPaintGridOpacity:
        d.opacity = EnteredOpacity(panel, gadget);
        SetGridEditDisplay(d);
        break;
    case kAutoPaintOutlines:
        d.showGrid = d.showGrid != 0 ? 0 : 1;
        SetGridEditDisplay(d);
        break;
    case kAutoPaintGridColour:
        PickSwatchColour(panel, gadget, d.outlineColour);
        SetGridEditDisplay(d);
        break;
    case kAutoPaintOutlinesColour:
        PickSwatchColour(panel, gadget, d.gridColour);
        SetGridEditDisplay(d);
        break;
    case kAutoPaintReset:
        // The grid is rebuilt first, because the panel is then built from the new grid. The square
        // size and rigidity in params are not changed here.
        RebuildAutoPaintGrid(tool);
        BuildAutoPaintPanel(tool, true);
        break;
    // A step shows its next frame in the panel itself, or ends the pass and with it the panel.
    case kAutoPaintSkip:
        AutoPaintSkipStep(tool);
        return false;
    case kAutoPaintApply:
        RunCurrentShapeApply();
        return false;
    // The other drag gadgets end up here as well: their steps already took effect during the drag,
    // so their release has nothing left to do.
    default:
        return false;
    }
    RedrawAutoPaintClip();
    return true;
}

bool StepAutoPaintGadget(cAIRequester* panel, cAutoPaintTool* tool, int32_t gadget, double steps) {
    cGridDisplay& d = tool->params.display;
    switch (gadget) {
    case kAutoPaintSquareSizeDrag:
        // The cast drops the fraction of the steps, so a step of 0.5 changes nothing. From 100,
        // ten steps give 110, which is clamped back to 100.
        tool->params.squareSize = ClampGridSquareSize(tool->params.squareSize + int32_t(steps));
        ShowInteger(panel, kAutoPaintSquareSize, tool->params.squareSize);
        // Only the number and its field change during the drag; the grid keeps its old squares
        // until the release rebuilds it.
        return false;
    case kAutoPaintRigidityDrag:
        SetAutoPaintRigidity(tool, std::clamp(tool->params.rigidity + steps, kGridRigidityMin, kGridRigidityMax));
        return true;
    case kAutoPaintScaleDrag:
        // One step is one percentage point. From 0.01, five steps down give -0.04, which
        // SetAutoPaintScale raises to 0.01 again. With no grid the start is 1.0, but the result is
        // then dropped.
        SetAutoPaintScale(tool, (tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0) + steps * 0.01);
        return true;
    case kAutoPaintContentOpacityDrag:
        tool->contentOpacity = SteppedOpacity(tool->contentOpacity, steps);
        break;
    case kAutoPaintScribblesOpacityDrag:
        tool->scribblesOpacity = SteppedOpacity(tool->scribblesOpacity, steps);
        break;
    case kAutoPaintGridOpacityDrag:
        d.opacity = SteppedOpacity(d.opacity, steps);
        SetGridEditDisplay(d);
        break;
    default:
        return false;
    }
    RedrawAutoPaintClip();
    return true;
}

// The table's callbacks take a plain cTool, so this adapter and the next three narrow it. The
// layout, release and step handlers use the result unchecked and therefore need an auto-paint
// tool; ShowAutoPaintPanel accepts null.
void ShowAutoPaintOf(cTool* tool) {
    ShowAutoPaintPanel(AsAutoPaintTool(tool));
}

void LayOutAutoPaintOf(cAIRequester* panel, cTool* tool) {
    LayOutAutoPaintPanel(panel, AsAutoPaintTool(tool));
}

bool ReleaseAutoPaintOf(cAIRequester* panel, cTool* tool, int32_t gadget) {
    return ReleaseAutoPaintGadget(panel, AsAutoPaintTool(tool), gadget);
}

bool StepAutoPaintOf(cAIRequester* panel, cTool* tool, int32_t gadget, double steps) {
    return StepAutoPaintGadget(panel, AsAutoPaintTool(tool), gadget, steps);
}

void FilterAutoPaintFields(void* data) {
    // The first list holds the fields read back with FieldInteger, the second those shown as
    // percentages. The frame field is in neither, since it is only shown and has no release case.
    FilterField(data, {kAutoPaintSquareSize, kAutoPaintRigidity},
                {kAutoPaintScale, kAutoPaintContentOpacity, kAutoPaintGridOpacity, kAutoPaintScribblesOpacity});
}

// Filled by position, so the entries must stay in the order of cGridPanelKind's members.
const cGridPanelKind kAutoPaintPanelKind{kAutoPaintPanelHeight, kTextAutoPaintTitle,  AutoPaintPanelEvent,
                                         LayOutAutoPaintOf,     ShowAutoPaintOf,      ReleaseAutoPaintOf,
                                         StepAutoPaintOf,       FilterAutoPaintFields};

} // namespace

void ShowAutoPaintPanel(cAutoPaintTool* tool) {
    // Callers need not check for a tool or an open panel first; without either there is nothing to
    // fill.
    if (tool == nullptr || !PanelOpen(tool->panel)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    const cGridDisplay& d = tool->params.display;
    ShowInteger(panel, kAutoPaintFrame, tool->currentFrame);
    cAIRequester::SelectGadget(panel, kAutoPaintRegistration, d.locked == 0);
    ShowInteger(panel, kAutoPaintSquareSize, tool->params.squareSize);
    // Rigidity is stored as a double but shown without decimals, so 25.4 appears as 25 while
    // params keeps the fraction.
    cAIRequester::SetStringGadgetText(panel, kAutoPaintRigidity, cWString::Format(u"%.0lf", tool->params.rigidity));
    // A missing grid is shown as 100 %, the same starting value that a drag of the scale uses.
    ShowPercent(panel, kAutoPaintScale, tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0);
    cAIRequester::SelectGadget(panel, kAutoPaintAutoScale, d.solveOption != 0);
    ShowPercent(panel, kAutoPaintContentOpacity, tool->contentOpacity);
    ShowPercent(panel, kAutoPaintScribblesOpacity, tool->scribblesOpacity);
    ShowPercent(panel, kAutoPaintGridOpacity, d.opacity);
    cAIRequester::SelectGadget(panel, kAutoPaintOutlines, d.showGrid != 0);
    panel->SetGadgetColor(kAutoPaintGridColour, d.outlineColour, 0);
    panel->SetGadgetColor(kAutoPaintOutlinesColour, d.gridColour, 0);
}

// Callers that have moved to another frame or rebuilt the grid pass force as true.
void BuildAutoPaintPanel(cAutoPaintTool* tool, bool force) {
    if (tool != nullptr) {
        BuildGridPanel(kAutoPaintPanelKind, tool, tool->panel, tool->grid, tool->params, force);
    }
}

// A panel without an auto-paint tool gets 1 as its answer, and the event goes no further.
int64_t AutoPaintPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cAutoPaintTool* tool = PanelAutoPaintTool(panel);
    return tool != nullptr ? GridPanelEvent(kAutoPaintPanelKind, tool, tool->panel, panel, code, data) : 1;
}
