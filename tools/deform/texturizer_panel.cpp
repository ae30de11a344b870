// The texturizer's panel: the texture and the frame being worked on, the registration toggle, the grid's square size,
// rigidity, scale and auto-scale, the pins and their clearing, the opacity of the texture's preview, the grid's
// opacity and colour, the outlines, and the skip, reset and apply buttons. Typed and dragged values are clamped to
// their ranges; every change the canvas shows redraws the clip view.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "config/localisation.h"
#include "document/layer.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/deform/deformation_tool.h"
#include "tools/deform/grid_panel_rows.h"
#include "tools/framework/paint_context.h"

using namespace nPanelRows;
using namespace nGridPanelRows;

namespace {

// Must follow the layout: 12 row steps of 18 and 4 separators of 6 below the top margin of 4 put
// the last row at 244, which leaves 17 for it. A row or separator added there has to be added here
// too.
constexpr int32_t kTexPanelHeight = 261;

constexpr uint32_t kTextTexturizerTitle = 11061000;
constexpr uint32_t kTextTexturizerTexture = 11061001;
constexpr uint32_t kTextTexturizerFrame = 11061002;
constexpr uint32_t kTextTexturizerRegistration = 11061003;
constexpr uint32_t kTextTexturizerSquareSize = 11061004;
constexpr uint32_t kTextTexturizerRigidity = 11061005;
constexpr uint32_t kTextTexturizerScale = 11061006;
constexpr uint32_t kTextTexturizerAutoScale = 11061007;
constexpr uint32_t kTextTexturizerContent = 11061008;
constexpr uint32_t kTextTexturizerGrid = 11061009;
constexpr uint32_t kTextTexturizerOutlines = 11061010;
constexpr uint32_t kTextTexturizerApply = 11061011;
constexpr uint32_t kTextTexturizerReset = 11061012;
constexpr uint32_t kTextTexturizerSkip = 11061013;
constexpr uint32_t kTextTexturizerPins = 11061032;
constexpr uint32_t kHelpTexturizerTexture = 11061019;
constexpr uint32_t kHelpTexturizerFrame = 11061020;
constexpr uint32_t kHelpTexturizerRegistration = 11061021;
constexpr uint32_t kHelpTexturizerSquareSize = 11061022;
constexpr uint32_t kHelpTexturizerRigidity = 11061023;
constexpr uint32_t kHelpTexturizerScale = 11061024;
constexpr uint32_t kHelpTexturizerAutoScale = 11061025;
constexpr uint32_t kHelpTexturizerContent = 11061026;
constexpr uint32_t kHelpTexturizerGrid = 11061027;
constexpr uint32_t kHelpTexturizerOutlines = 11061028;
constexpr uint32_t kHelpTexturizerSkip = 11061029;
constexpr uint32_t kHelpTexturizerReset = 11061030;
constexpr uint32_t kHelpTexturizerApply = 11061031;
constexpr uint32_t kHelpTexturizerPinCount = 11061033;
constexpr uint32_t kHelpTexturizerClearPins = 11061034;

// The user data is read as the base tool pointer and then narrowed to the texturizer;
// TexturizerPanelEvent ignores the event when the result is null.
cTexturizerTool* PanelTexturizerTool(cAIRequester* panel) {
    return AsTexturizerTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

void RedrawTexturizerClip() {
    GetMainPaintContext().RequestRedraw();
}

// Places the gadgets from top to bottom, so the order of the calls is the order on screen. Text
// fields stay empty until ShowTexturizerPanel fills them, while toggles and swatches take their
// first state straight from the display settings.
void LayOutTexturizerPanel(cAIRequester* panel, const cTexturizerTool* tool) {
    const cGridDisplay& d = tool->params.display;
    const int32_t full = cGridPanelLayout::FullWidth(), half = cGridPanelLayout::HalfWidth();
    cGridPanelLayout row(panel);
    row.Label(kTexPanelTextureLabel, kTextTexturizerTexture, Text(kHelpTexturizerTexture));
    row.ShownField(kTexPanelTexture, kFieldX, kWideWidth, Text(kHelpTexturizerTexture));
    row.Next();
    row.Label(kTexPanelFrameLabel, kTextTexturizerFrame, Text(kHelpTexturizerFrame));
    row.ShownField(kTexPanelFrame, kFieldX, kFieldWidth, Text(kHelpTexturizerFrame));
    row.Next();
    row.Separator(kTexPanelSeparatorFrame);
    row.Label(kTexPanelRegistrationLabel, kTextTexturizerRegistration, Text(kHelpTexturizerRegistration));
    // The toggle is the inverse of the stored flag: it is on while the grid is not locked.
    // ShowTexturizerPanel uses the same test, and the two have to agree.
    row.Toggle(kTexPanelRegistration, kButtonX, d.locked == 0, Text(kHelpTexturizerRegistration));
    row.Next();
    row.Separator(kTexPanelSeparatorRegistration);
    row.ValueRow(kTexPanelSquareSizeLabel, kTextTexturizerSquareSize, kTexPanelSquareSize,
                 kTexPanelSquareSizeDrag, false, Text(kHelpTexturizerSquareSize));
    row.Next();
    row.ValueRow(kTexPanelRigidityLabel, kTextTexturizerRigidity, kTexPanelRigidity, kTexPanelRigidityDrag, true,
                 Text(kHelpTexturizerRigidity));
    row.Next();
    row.ValueRow(kTexPanelScaleLabel, kTextTexturizerScale, kTexPanelScale, kTexPanelScaleDrag, true,
                 Text(kHelpTexturizerScale));
    row.Next();
    row.Label(kTexPanelAutoScaleLabel, kTextTexturizerAutoScale, Text(kHelpTexturizerAutoScale));
    row.Toggle(kTexPanelAutoScale, kButtonX, d.solveOption != 0, Text(kHelpTexturizerAutoScale));
    row.Next();
    row.Separator(kTexPanelSeparatorGrid);
    row.Label(kTexPanelPinsLabel, kTextTexturizerPins, Text(kHelpTexturizerPinCount));
    // The clear button and the pin count share the label's row, as there is no Next() between
    // them.
    row.Button(kTexPanelClearPins, kButtonX, kButtonWidth, cWString(), Text(kHelpTexturizerClearPins));
    SetGadgetIconTinted(panel, kTexPanelClearPins, cWString(u"SystemClose.dip"), cWString(u"x"), 0);
    row.ShownField(kTexPanelPinCount, kFieldX, kFieldWidth, Text(kHelpTexturizerPinCount));
    row.Next();
    row.ValueRow(kTexPanelContentOpacityLabel, kTextTexturizerContent, kTexPanelContentOpacity,
                 kTexPanelContentOpacityDrag, true, Text(kHelpTexturizerContent));
    row.Next();
    row.ValueRow(kTexPanelGridLabel, kTextTexturizerGrid, kTexPanelGridOpacity, kTexPanelGridOpacityDrag, true,
                 Text(kHelpTexturizerGrid));
    // This row's swatch is tied to outlineColour, and the swatch of the outlines row below to
    // gridColour. Layout, release and show all use this pairing, so a change to it has to be made
    // in all three.
    row.Swatch(kTexPanelGridColour, kButtonX, kButtonWidth, d.outlineColour, Text(kHelpTexturizerGrid));
    row.Next();
    row.Label(kTexPanelOutlinesLabel, kTextTexturizerOutlines, Text(kHelpTexturizerOutlines));
    row.Toggle(kTexPanelOutlines, kButtonX, d.showGrid != 0, Text(kHelpTexturizerOutlines));
    row.Swatch(kTexPanelOutlinesColour, kFieldX, kFieldWidth, d.gridColour, Text(kHelpTexturizerOutlines));
    row.Next();
    row.Separator(kTexPanelSeparatorButtons);
    row.Button(kTexPanelSkip, kLabelX, half, Text(kTextTexturizerSkip), Text(kHelpTexturizerSkip));
    // Starts after the first half and the gap of 2 that HalfWidth() leaves free.
    row.Button(kTexPanelReset, kLabelX + half + 2, half, Text(kTextTexturizerReset), Text(kHelpTexturizerReset));
    row.Next();
    row.Button(kTexPanelApply, kLabelX, full, Text(kTextTexturizerApply), Text(kHelpTexturizerApply));
}

// The parameter takes the clamped value even without a grid; when there is one, it gets the same
// value, so panel and grid agree.
void SetTexturizerRigidity(cTexturizerTool* tool, double r) {
    tool->params.rigidity = ClampGridRigidity(r);
    if (tool->grid != nullptr) {
        tool->grid->SetRigidity(tool->params.rigidity);
    }
}

// The scale lives in the grid alone, with no copy in the parameters, so without a grid the entered
// value is dropped.
void SetTexturizerScale(cTexturizerTool* tool, double s) {
    if (tool->grid != nullptr) {
        tool->grid->SetScaleFactor(ClampGridScale(s));
    }
}

void ClearTexturizerPins(cTexturizerTool* tool) {
    if (tool->grid == nullptr) {
        return;
    }
    // The loop walks a copy of the list, because removing pins from the grid while iterating over
    // its own list could invalidate the iteration.
    const std::vector<nInkweave::cARAPVertex*> pins = tool->grid->mPins;
    for (nInkweave::cARAPVertex* pin : pins) {
        tool->grid->RemovePin(pin);
    }
}

// A release on the panel's gadgets; false for a gadget that is not the panel's or one whose step replaced the panel.
bool ReleaseTexturizerGadget(cAIRequester* panel, cTexturizerTool* tool, int32_t gadget) {
    cGridDisplay& d = tool->params.display;
    // Cases that break go on to redraw the clip view and have the panel refilled; those that
    // return true only have the panel refilled. Each case that changes the display settings hands
    // them to SetGridEditDisplay afterwards, and a new one has to do so as well.
    switch (gadget) {
    case kTexPanelRegistration:
        d.locked = d.locked != 0 ? 0 : 1;
        SetGridEditDisplay(d);
        return true;
    case kTexPanelAutoScale:
        d.solveOption = d.solveOption != 0 ? 0 : 1;
        SetGridEditDisplay(d);
        return true;
    case kTexPanelSquareSize:
        // The clamped size is stored before the rebuild, and the refill after it replaces an
        // out-of-range entry in the field.
        tool->params.squareSize = ClampGridSquareSize(FieldInteger(panel, kTexPanelSquareSize));
        RebuildTexturizerGrid(tool);
        break;
    case kTexPanelSquareSizeDrag:
        // The drag steps have already stored the new size, so the rebuild waits for the release
        // and runs once for the whole drag.
        RebuildTexturizerGrid(tool);
        break;
    case kTexPanelRigidity:
        SetTexturizerRigidity(tool, FieldInteger(panel, kTexPanelRigidity));
        return true;
    case kTexPanelScale:
        // The field holds a percentage and the grid a factor: 150 becomes 1.5, which the setter
        // then clamps.
        SetTexturizerScale(tool, FieldReal(panel, kTexPanelScale) * 0.01);
        break;
    case kTexPanelContentOpacity:
        tool->contentOpacity = EnteredOpacity(panel, gadget);
        break;
    case kTexPanelGridOpacity:
        d.opacity = EnteredOpacity(panel, gadget);
        SetGridEditDisplay(d);
        break;
    case kTexPanelOutlines:
        d.showGrid = d.showGrid != 0 ? 0 : 1;
        SetGridEditDisplay(d);
        break;
    case kTexPanelGridColour:
        // The colour is changed in place, and only when the pick ends with a click; after a
        // cancelled pick the settings are passed on with the old colour.
        PickSwatchColour(panel, gadget, d.outlineColour);
        SetGridEditDisplay(d);
        break;
    case kTexPanelOutlinesColour:
        PickSwatchColour(panel, gadget, d.gridColour);
        SetGridEditDisplay(d);
        break;
    case kTexPanelClearPins:
        ClearTexturizerPins(tool);
        break;
    case kTexPanelReset:
        ResetTexturizerGrid(tool);
        break;
    // A step shows its next drawing in the panel itself, or ends the pass and with it the panel.
    case kTexPanelSkip:
        TexturizerSkipStep(tool);
        // This case returns before the shared redraw at the end, so it asks for its own.
        RedrawTexturizerClip();
        return false;
    case kTexPanelApply:
        RunCurrentShapeApply();
        return false;
    default:
        return false;
    }
    RedrawTexturizerClip();
    return true;
}

bool StepTexturizerGadget(cAIRequester* panel, cTexturizerTool* tool, int32_t gadget, double steps) {
    cGridDisplay& d = tool->params.display;
    switch (gadget) {
    case kTexPanelSquareSizeDrag:
        // Steps count in whole units, any fraction being cut off: 20 moved by 3 steps gives 23,
        // within the clamp.
        tool->params.squareSize = ClampGridSquareSize(tool->params.squareSize + int32_t(steps));
        ShowInteger(panel, kTexPanelSquareSize, tool->params.squareSize);
        // The one field that changed has just been written and the grid is still the old one, so
        // neither a refill nor a redraw is needed before the release.
        return false;
    case kTexPanelRigidityDrag:
        SetTexturizerRigidity(tool, std::clamp(tool->params.rigidity + steps, kGridRigidityMin, kGridRigidityMax));
        return true;
    case kTexPanelScaleDrag:
        // One step is one percent: a factor of 1.20 moved by 5 steps becomes 1.25. The 1.0 used
        // without a grid has no effect, as the setter then does nothing.
        SetTexturizerScale(tool, (tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0) + steps * 0.01);
        break;
    case kTexPanelContentOpacityDrag:
        // The preview's opacity belongs to the tool and not to the display settings, so unlike the
        // grid's opacity below it needs no SetGridEditDisplay.
        tool->contentOpacity = SteppedOpacity(tool->contentOpacity, steps);
        break;
    case kTexPanelGridOpacityDrag:
        d.opacity = SteppedOpacity(d.opacity, steps);
        SetGridEditDisplay(d);
        break;
    default:
        return false;
    }
    RedrawTexturizerClip();
    return true;
}

// Gives an empty name when there is no layer, no texture list or no entry at the index. The index
// is tested for a negative value before the cast to size_t, which would turn it into a huge
// number.
cWString TexturizerTextureName(const cTexturizerTool* tool) {
    const tScribblesTextureList* list = tool->layer != nullptr ? tool->layer->GetScribblesTextures() : nullptr;
    if (list == nullptr || tool->textureIndex < 0 || size_t(tool->textureIndex) >= list->size()) {
        return cWString();
    }
    return (*list)[size_t(tool->textureIndex)].mName;
}

// This and the next three functions adapt the texturizer's own functions to the signatures of
// cGridPanelKind, which know only cTool. The tool they narrow comes from BuildTexturizerPanel or
// TexturizerPanelEvent, and both pass on a texturizer that is not null.
void ShowTexturizerOf(cTool* tool) {
    ShowTexturizerPanel(AsTexturizerTool(tool));
}

void LayOutTexturizerOf(cAIRequester* panel, cTool* tool) {
    LayOutTexturizerPanel(panel, AsTexturizerTool(tool));
}

bool ReleaseTexturizerOf(cAIRequester* panel, cTool* tool, int32_t gadget) {
    return ReleaseTexturizerGadget(panel, AsTexturizerTool(tool), gadget);
}

bool StepTexturizerOf(cAIRequester* panel, cTool* tool, int32_t gadget, double steps) {
    return StepTexturizerGadget(panel, AsTexturizerTool(tool), gadget, steps);
}

// The first list holds the fields read back with FieldInteger, the second those read with
// FieldReal. A new typed field belongs in the list that matches how its release reads it.
void FilterTexturizerFields(void* data) {
    FilterField(data, {kTexPanelSquareSize, kTexPanelRigidity},
                {kTexPanelScale, kTexPanelContentOpacity, kTexPanelGridOpacity});
}

// Filled by position, so the entries have to stay in the order of the struct's members: height,
// title, event, layout, show, release, step, filter.
const cGridPanelKind kTexPanelKind{kTexPanelHeight, kTextTexturizerTitle,  TexturizerPanelEvent,
                                          LayOutTexturizerOf,     ShowTexturizerOf,      ReleaseTexturizerOf,
                                          StepTexturizerOf,       FilterTexturizerFields};

} // namespace

// Rewrites each value from the tool's state and reads nothing back from the gadgets. This is how a
// clamped entry becomes visible: an opacity typed as 150 is stored as 1.0 and comes back as 100.
// It may be called while the panel is closed, when it does nothing.
void ShowTexturizerPanel(cTexturizerTool* tool) {
    if (tool == nullptr || !PanelOpen(tool->panel)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    const cGridDisplay& d = tool->params.display;
    cAIRequester::SetStringGadgetText(panel, kTexPanelTexture, TexturizerTextureName(tool));
    const cMultiProject* clip = tool->layer != nullptr ? tool->layer->mClip : nullptr;
    // The current frame counts from the clip's start: with a start frame of 100, frame 5 is shown
    // as 105. Without a layer or clip the start counts as 0.
    ShowInteger(panel, kTexPanelFrame, (clip != nullptr ? clip->GetStartFrame() : 0) + tool->currentFrame);
    cAIRequester::SelectGadget(panel, kTexPanelRegistration, d.locked == 0);
    ShowInteger(panel, kTexPanelSquareSize, tool->params.squareSize);
    // Rigidity is stored as the number on display, so it is not multiplied by 100; scale and
    // opacities are fractions and go through ShowPercent, where 0.4 becomes 40.
    cAIRequester::SetStringGadgetText(panel, kTexPanelRigidity, cWString::Format(u"%.0lf", tool->params.rigidity));
    // Without a grid the scale reads 100 and the pin count below 0.
    ShowPercent(panel, kTexPanelScale, tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0);
    cAIRequester::SelectGadget(panel, kTexPanelAutoScale, d.solveOption != 0);
    ShowInteger(panel, kTexPanelPinCount, tool->grid != nullptr ? int32_t(tool->grid->mPins.size()) : 0);
    ShowPercent(panel, kTexPanelContentOpacity, tool->contentOpacity);
    ShowPercent(panel, kTexPanelGridOpacity, d.opacity);
    cAIRequester::SelectGadget(panel, kTexPanelOutlines, d.showGrid != 0);
    panel->SetGadgetColor(kTexPanelGridColour, d.outlineColour, 0);
    panel->SetGadgetColor(kTexPanelOutlinesColour, d.gridColour, 0);
}

// The tool's panel member is passed by reference as the slot, so the newly opened panel is stored
// in the tool itself.
void BuildTexturizerPanel(cTexturizerTool* tool, bool force) {
    if (tool != nullptr) {
        BuildGridPanel(kTexPanelKind, tool, tool->panel, tool->grid, tool->params, force);
    }
}

// The tool is found from the panel on each event; without one the event is answered with 1, the
// same result GridPanelEvent gives for all codes.
int64_t TexturizerPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cTexturizerTool* tool = PanelTexturizerTool(panel);
    return tool != nullptr ? GridPanelEvent(kTexPanelKind, tool, tool->panel, panel, code, data) : 1;
}
