// The selection tool's panel in the tools panel: the feathering and anti-aliasing rows, the flood rows while the flood
// shape drives the tool, the invert and clear buttons and the copies of the selection to a layer, a brush or a new
// project. A change affects the next gesture only.
#include <algorithm>

#include "config/localisation.h"
#include "document/document.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool_registry.h"
#include "tools/selection/selection_mask_actions.h"
#include "tools/selection/selection_tool.h"

using namespace nPanelRows;

namespace {

// Ids into the localised text table: the kText entries are captions, the kHelp entries the hints
// attached to a gadget with SetGadgetHelp.
constexpr uint32_t kTextSmooth = 24550;
constexpr uint32_t kTextInvertMask = 24551;
constexpr uint32_t kTextClear = 24552;
constexpr uint32_t kTextCopyButton = 24553;
constexpr uint32_t kTextCutButton = 24554;
constexpr uint32_t kTextCopyToBrush = 24555;
constexpr uint32_t kTextCutToBrush = 24556;
constexpr uint32_t kTextNewProject = 24557;
constexpr uint32_t kHelpSmooth = 24560;
constexpr uint32_t kHelpInvert = 24561;
constexpr uint32_t kHelpClear = 24562;
constexpr uint32_t kHelpCopyToLayer = 24563;
constexpr uint32_t kHelpCutToLayer = 24564;
constexpr uint32_t kHelpCopyToBrush = 24565;
constexpr uint32_t kHelpCutToBrush = 24566;
constexpr uint32_t kHelpNewProject = 24567;
constexpr uint32_t kTextFloodModeNames = 22930; // 22930-22934: modes 0-4
constexpr uint32_t kTextDisplay = 11022988;
constexpr uint32_t kHelpDisplay = 11022989;
constexpr uint32_t kTextAliasingLabel = 23259;
constexpr uint32_t kHelpAliasingToggle = 23459;

// Ids of labels and separators. They share one panel with the gadget ids in selection_tool.h, so a
// new one must differ from both sets; the smooth row, for example, uses 10 for its field, 11 for
// its drag gadget and 12 for its label.
constexpr int32_t kLabelSmooth = 12;
constexpr int32_t kLabelAliasing = 16;
constexpr int32_t kSeparatorActions = 30;
constexpr int32_t kSeparatorProject = 31;
constexpr int32_t kLabelDisplay = 61;
// Used as the id of the gap row's label, beside field 100 and drag gadget 101; no layout is
// measured with it.
constexpr int32_t kGapLabelWidth = 102;
constexpr int32_t kLabelExpand = 112;
constexpr int32_t kLabelRange = 122;
constexpr int32_t kLabelFloodMode = 130;
constexpr int32_t kLabelContiguous = 191;

// The main panel's entry shown after a new project was made.
constexpr int32_t kMainPanelEntryAfterNewProject = 2;

constexpr int32_t kTop = 4;
constexpr int32_t kSelectionSeparatorStep = 8;
// Width of one of two buttons sharing a row with 2 pixels between them. With a full width of 200
// this gives 99, and 99 + 2 + 99 fills the row; an odd full width leaves one pixel free at the
// right.
constexpr int32_t kHalfWidth = (kSliderX + kSliderWidth - kLabelX) / 2 - 1;

// The user data is read as the base type cTool first, and AsSelectionTool then decides whether it
// is a selection tool. Callers must therefore expect null.
cSelectionTool* PanelTool(cAIRequester* panel) {
    return AsSelectionTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

// A null tool counts as a closed panel, so RefreshSelectionPanel can be called without checking
// first.
bool SelectionPanelOpen(const cSelectionTool* tool) {
    return tool != nullptr && nPanelRows::PanelOpen(tool->params.panel);
}

// Rows are laid out from the top; separators take less room than a row.
struct cRowCursor {
    int32_t y = kTop;
    // Does not move the cursor, so the gadgets of one row all take the same y; each row ends with
    // a single Next or Separator.
    cIntRect At(int32_t x, int32_t width) const { return cIntRect{false, x, y, width, kRowHeight}; }
    void Next() { y += kRowStep; }
    void Separator() { y += kSelectionSeparatorStep; }
};

// One setting with two ways in: the field's id is handled in SelectionEntered, the drag gadget's
// in Stepped, and both must clamp to the same limits. The field starts empty and gets its number
// from RefreshSelectionPanel.
void AddValueField(cAIRequester* panel, cRowCursor& rows, int32_t label, uint32_t labelText, int32_t field,
                   int32_t drag, uint32_t help) {
    panel->AddTextAligned(label, rows.At(kLabelX, kLabelWidth + kButtonWidth), Text(labelText), 0);
    panel->AddStringGadget(field, rows.At(kFieldX, kFieldWidth), cWString());
    panel->SetGadgetHelp(field, Text(help), cWString());
    panel->AddGadgetKind14(drag, rows.At(kSliderX, kSliderWidth), cWString());
    rows.Next();
}

void AddToggleRow(cAIRequester* panel, cRowCursor& rows, int32_t label, uint32_t labelText, int32_t toggle, bool on,
                  uint32_t help) {
    panel->AddTextAligned(label, rows.At(kLabelX, kLabelWidth + kButtonWidth), Text(labelText), 0);
    panel->AddToggleGadget(toggle, rows.At(kFieldX, kButtonWidth), cWString(), on);
    panel->SetGadgetHelp(toggle, Text(help), cWString());
    rows.Next();
}

void AddButtonPair(cAIRequester* panel, cRowCursor& rows, int32_t left, uint32_t leftText, uint32_t leftHelp,
                   int32_t right, uint32_t rightText, uint32_t rightHelp) {
    panel->AddButton(left, rows.At(kLabelX, kHalfWidth), Text(leftText), 0);
    panel->SetGadgetHelp(left, Text(leftHelp), cWString());
    panel->AddButton(right, rows.At(kLabelX + kHalfWidth + 2, kHalfWidth), Text(rightText), 0);
    panel->SetGadgetHelp(right, Text(rightHelp), cWString());
    rows.Next();
}

// The rows depend on the flood flag at the moment of layout. The same test picks the height in
// BuildSelectionPanel and the gadgets written by RefreshSelectionPanel, so a new flood row needs a
// change in all three. The two heights differ by 114 for the six flood rows, 19 each.
void LayOutSelectionPanel(cAIRequester* panel, const cSelectionTool* tool) {
    const cSelectionToolParams& p = tool->params;
    const bool flood = p.floodShape == 1;
    cRowCursor rows;
    AddValueField(panel, rows, kLabelSmooth, kTextSmooth, kSelectionPanelSmoothField, kSelectionPanelSmoothDrag,
                  kHelpSmooth);
    if (flood) {
        panel->AddTextAligned(kLabelFloodMode, rows.At(kLabelX, kLabelWidth + kButtonWidth), Text(kTextFloodMode), 0);
        panel->AddButton(kSelectionPanelFloodMode, rows.At(kFieldX, kWideWidth), FloodModeName(p.floodMode), 0);
        panel->SetGadgetHelp(kSelectionPanelFloodMode, Text(kHelpFloodMode), cWString());
        rows.Next();
        AddToggleRow(panel, rows, kLabelContiguous, kTextContiguous, kSelectionPanelContiguous, p.contiguous,
                     kHelpContiguous);
        AddValueField(panel, rows, kGapLabelWidth, kTextGap, kSelectionPanelGapField, kSelectionPanelGapDrag, kHelpGap);
        AddValueField(panel, rows, kLabelExpand, kTextExpand, kSelectionPanelExpandField, kSelectionPanelExpandDrag,
                      kHelpExpand);
        AddValueField(panel, rows, kLabelRange, kTextRange, kSelectionPanelRangeField, kSelectionPanelRangeDrag,
                      kHelpRange);
        AddToggleRow(panel, rows, kLabelDisplay, kTextDisplay, kSelectionPanelDisplay, p.display, kHelpDisplay);
    }
    AddToggleRow(panel, rows, kLabelAliasing, kTextAliasingLabel, kSelectionPanelAliasing, p.aliasing,
                 kHelpAliasingToggle);
    panel->AddActionButton(kSelectionPanelInvert, rows.At(kLabelX, kHalfWidth), Text(kTextInvertMask));
    panel->SetGadgetHelp(kSelectionPanelInvert, Text(kHelpInvert), cWString(u"SelectInvert"));
    panel->AddActionButton(kSelectionPanelClear, rows.At(kLabelX + kHalfWidth + 2, kHalfWidth), Text(kTextClear));
    panel->SetGadgetHelp(kSelectionPanelClear, Text(kHelpClear), cWString(u"SelectClear"));
    rows.Next();
    panel->AddSeparator(kSeparatorActions, 0, rows.At(kLabelX, kSliderX + kSliderWidth - kLabelX), cWString());
    rows.Separator();
    AddButtonPair(panel, rows, kSelectionPanelCopyToLayer, kTextCopyButton, kHelpCopyToLayer, kSelectionPanelCutToLayer,
                  kTextCutButton, kHelpCutToLayer);
    AddButtonPair(panel, rows, kSelectionPanelCopyToBrush, kTextCopyToBrush, kHelpCopyToBrush,
                  kSelectionPanelCutToBrush, kTextCutToBrush, kHelpCutToBrush);
    panel->AddSeparator(kSeparatorProject, 0, rows.At(kLabelX, kSliderX + kSliderWidth - kLabelX), cWString());
    rows.Separator();
    panel->AddButton(kSelectionPanelNewProject, rows.At(kLabelX, kSliderX + kSliderWidth - kLabelX),
                     Text(kTextNewProject), 0);
    panel->SetGadgetHelp(kSelectionPanelNewProject, Text(kHelpNewProject), cWString());
}

// The menu of the five flood modes with the current one marked; the chosen one becomes the mode.
void PopFloodModes(cSelectionTool* tool) {
    // The menu items hold pointers to these texts rather than the texts themselves; being static,
    // the texts outlive every item that points at them.
    static cWString labels[5];
    // One more than the five modes: the last item keeps its default values behind the filled ones,
    // and PopupMenuItems is given no count.
    cAIMenuItem items[6];
    for (int32_t i = 0; i < 5; ++i) {
        labels[i] = FloodModeName(i);
        items[i].label = &labels[i];
        items[i].id = i;
        items[i].flags = i == tool->params.floodMode ? kMenuItemMarked : 0;
    }
    // A script can store a mode outside 0-4. With mode 7 no item is marked and the clamp passes 4,
    // so the position always names an existing item.
    const int32_t chosen = PopupMenuItems(items, std::clamp(tool->params.floodMode, 0, 4));
    // Any answer outside the five ids leaves the mode as it was.
    if (chosen >= 0 && chosen <= 4) {
        tool->params.floodMode = chosen;
    }
}

// Handles a released gadget. Fields are read and clamped here, and the refresh that follows in
// SelectionPanelEvent replaces the typed text with the stored value: 150 entered for smooth
// becomes 100 in both places. The flood mode button is absent because its menu opens on the press.
void SelectionEntered(cAIRequester* panel, cSelectionTool* tool, int32_t gadget) {
    cSelectionToolParams& p = tool->params;
    switch (gadget) {
    case kSelectionPanelSmoothField:
        p.smooth = std::clamp(FieldInteger(panel, gadget), 0, 100);
        break;
    case kSelectionPanelGapField:
        p.gap = std::clamp(FieldInteger(panel, gadget), 0, 25);
        break;
    case kSelectionPanelExpandField:
        p.expand = std::clamp(FieldInteger(panel, gadget), -50, 50);
        break;
    case kSelectionPanelRangeField:
        p.range = std::clamp(FieldInteger(panel, gadget), 0, 255);
        break;
    case kSelectionPanelAliasing:
        // The stored setting is flipped without asking the gadget for its state; the later refresh
        // makes the gadget match the setting. The other two toggles work the same way.
        p.aliasing = !p.aliasing;
        break;
    case kSelectionPanelContiguous:
        p.contiguous = !p.contiguous;
        break;
    case kSelectionPanelDisplay:
        p.display = !p.display;
        break;
    case kSelectionPanelInvert:
        // From here on the cases act on the selection at once instead of storing a setting. They
        // may also change the document or the panel, so nothing here touches the tool after the
        // call.
        InvertSelectionMask();
        break;
    case kSelectionPanelClear:
        ClearSelectionMask();
        break;
    case kSelectionPanelCopyToLayer:
        CopySelectionToLayer();
        break;
    case kSelectionPanelCutToLayer:
        CutSelectionToLayer();
        break;
    case kSelectionPanelCopyToBrush:
        CopySelectionToBrush();
        break;
    case kSelectionPanelCutToBrush:
        CutSelectionToBrush();
        break;
    case kSelectionPanelNewProject:
        NewProjectFromSelection();
        break;
    default:
        break;
    }
}

// Adds a signed step count and clamps the sum: expand at 50 with -60 steps gives -10, and another
// -60 stops at -50. A smooth of 500 stored by script falls back to 100 at the first small step,
// since the limit applies to the result.
void Stepped(cSelectionTool* tool, int32_t gadget, int32_t steps) {
    cSelectionToolParams& p = tool->params;
    switch (gadget) {
    case kSelectionPanelSmoothDrag:
        p.smooth = std::clamp(p.smooth + steps, 0, 100);
        break;
    case kSelectionPanelGapDrag:
        p.gap = std::clamp(p.gap + steps, 0, 25);
        break;
    case kSelectionPanelExpandDrag:
        p.expand = std::clamp(p.expand + steps, -50, 50);
        break;
    case kSelectionPanelRangeDrag:
        p.range = std::clamp(p.range + steps, 0, 255);
        break;
    default:
        break;
    }
}

} // namespace

void BuildSelectionPanel(cSelectionTool* tool) {
    // An open panel is only brought forward; its rows are not laid out a second time.
    if (RaiseOpenPanel(tool->params.panel)) {
        return;
    }
    const int32_t height = tool->params.floodShape == 1 ? kSelectionPanelFloodHeight : kSelectionPanelHeight;
    cAIRequester* panel = OpenToolPanel(tool, height, SelectionPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Must be stored before the refresh below, which finds the panel through this pointer and
    // would otherwise return without filling the fields.
    tool->params.panel = panel;
    LayOutSelectionPanel(panel, tool);
    RefreshSelectionPanel(tool);
}

const cWString& FloodModeName(int32_t mode) {
    // The function returns a reference, so the empty text has to outlive the call.
    static const cWString none;
    // The range test comes before the cast, so a negative mode never turns into a huge text id.
    // Mode 4 reads text 22934; mode 7 gives the empty text.
    return mode >= 0 && mode <= 4 ? GetLocalizedText(kTextFloodModeNames + uint32_t(mode)) : none;
}

void RefreshSelectionPanel(cSelectionTool* tool) {
    if (!SelectionPanelOpen(tool)) {
        return;
    }
    cAIRequester* panel = tool->params.panel;
    const cSelectionToolParams& p = tool->params;
    ShowInteger(panel, kSelectionPanelSmoothField, p.smooth);
    cAIRequester::SelectGadget(panel, kSelectionPanelAliasing, p.aliasing);
    // The gadgets below are laid out only for the flood shape, hence the same test as in
    // LayOutSelectionPanel.
    if (p.floodShape == 1) {
        ShowInteger(panel, kSelectionPanelGapField, p.gap);
        ShowInteger(panel, kSelectionPanelExpandField, p.expand);
        ShowInteger(panel, kSelectionPanelRangeField, p.range);
        cAIRequester::SelectGadget(panel, kSelectionPanelContiguous, p.contiguous);
        cAIRequester::SelectGadget(panel, kSelectionPanelDisplay, p.display);
        panel->SetGadgetLabel(kSelectionPanelFloodMode, FloodModeName(p.floodMode));
    }
}

int64_t SelectionPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cSelectionTool* tool = PanelTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // Only the press, release and step cases read this pointer. For an edited field the data is a
    // different record, which goes to FilterField untouched.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        // The tool outlives its panel. Its pointer is dropped here so that later refreshes see a
        // closed panel instead of writing into a deleted one.
        ForgetPanel(panel, tool->params.panel);
        return 1;
    case kEventFieldEdited:
        // Digits only: a negative expand is reached by dragging or by script.
        FilterField(data,
                    {kSelectionPanelSmoothField, kSelectionPanelGapField, kSelectionPanelExpandField,
                     kSelectionPanelRangeField},
                    {});
        return 1;
    case kEventPressed:
        // The flood mode button reacts to the press; the other gadgets wait for the release or a
        // step.
        if (pointer != nullptr && pointer->gadget == kSelectionPanelFloodMode) {
            PopFloodModes(tool);
            RefreshSelectionPanel(tool);
        }
        return 1;
    case kEventReleased:
        if (pointer != nullptr) {
            SelectionEntered(panel, tool, pointer->gadget);
            // The buttons may have freed or replaced the panel; the settings are shown where it is still open.
            if (cSelectionTool* still = PanelTool(panel); still != nullptr) {
                RefreshSelectionPanel(still);
            }
        }
        return 1;
    case kEventValueStep:
        if (pointer != nullptr) {
            // Here the value is a signed number of steps, not a new setting. Stepping changes only
            // the settings, so the tool can be used again right after it.
            Stepped(tool, pointer->gadget, pointer->value);
            RefreshSelectionPanel(tool);
        }
        return 1;
    default:
        return 1;
    }
}

void NewProjectFromSelection() {
    cSelectionMask* selection = FindSelectionMask(GetCurrentProject());
    cStoryboard* document = GetCurrentStoryboard();
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The tests run in this order because the later ones use the mask. The box variables hold a
    // usable rectangle only once GetBounds has answered non-zero.
    if (selection == nullptr || document == nullptr || selection->trivial != 0 ||
        selection->GetBounds(&x, &y, &width, &height, 0) == 0) {
        return;
    }
    // The size comes before the position in this call. A selection of x 10-49 and y 20-39 passes
    // 40, 20, 10, 20 and yields a 40 by 20 project.
    cStoryboard* copy = document->CropToNewProject(width, height, x, y, selection->mask);
    if (copy == nullptr)
        return;
    // Reached only with a finished copy, so a failed one leaves the current document and the main
    // panel alone. The source document stays open.
    copy->Activate();
    nToolKindHooks::Hooks().SelectMainPanelEntry(kMainPanelEntryAfterNewProject);
}
