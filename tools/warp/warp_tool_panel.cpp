// The warp tool's panel: what the warp changes, the corners' coordinates typed or dragged, the reset of the corners
// and the apply. Every change redraws the wrap shape's overlay and preview.
#include <cstdint>

#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/warp_shape.h"
#include "tools/warp/warp_tool.h"

using namespace nPanelRows;

namespace {

// The rows in LayOutWarpPanel add up to this height: y starts at 4, twelve row steps of 18 and
// three separator steps of 6 have brought it to 274 by the apply button, which leaves 21 for that
// last row. Adding a row means raising this too.
constexpr int32_t kWarpPanelHeight = 295;
constexpr int32_t kWarpPanelTop = 4;
constexpr int32_t kWarpRowStep = 18;
constexpr int32_t kWarpSeparatorStep = 6;
// From the left edge of the label column to the right edge of the slider column.
constexpr int32_t kWarpFullWidth = kSliderX + kSliderWidth - kLabelX;
// Gadget ids share one number space in the panel, so the separator and label ids must stay clear
// of the corner block, 10 to 47, and of each toggle's id + 1, which its label takes.
constexpr int32_t kWarpSeparatorChoice = 7;
constexpr int32_t kWarpSeparatorButtons = 75;
constexpr uint32_t kWarpChoiceTexts[3] = {9523650, 9523651, 9523652};
constexpr uint32_t kWarpChoiceHelps[3] = {9523660, 9523661, 9523662};
// Same order as the results of ChoiceOf, so an index into this table can be compared with the
// choice directly.
constexpr int32_t kWarpChoiceGadgets[3] = {kWarpPanelImageOnly, kWarpPanelSelectionOnly, kWarpPanelBoth};
// Interleaved to follow the coordinate index: even entries are the x texts 24350 to 24353, odd
// ones the y texts 24354 to 24357. The help ids below follow the same pattern.
constexpr uint32_t kWarpCornerTexts[8] = {24350, 24354, 24351, 24355, 24352, 24356, 24353, 24357};
constexpr uint32_t kWarpCornerHelps[8] = {24376, 24380, 24377, 24381, 24378, 24382, 24379, 24383};
constexpr uint32_t kWarpTextReset = 23258;
constexpr uint32_t kWarpHelpReset = 23458;
constexpr uint32_t kWarpTextApply = 9523653;
constexpr int32_t kWarpSeparatorQuality = 77;
constexpr int32_t kWarpQualityLabel = 79;
constexpr uint32_t kWarpTextQuality = 23656;
constexpr uint32_t kWarpHelpQuality = 23657;
constexpr int32_t kWarpScopeLabel = 82;
constexpr uint32_t kWarpTextScope = 9523655;
constexpr uint32_t kWarpHelpScope = 9523665;
// The label alignment of the value fields: left, inside.
constexpr uint32_t kWarpAlignLeft = 1;

// The popups' items: value and text, in the order shown.
struct cWarpChoice {
    int32_t value;
    uint32_t text;
};
constexpr cWarpChoice kWarpQualityItems[] = {{0, 23646}, {1, 23647}, {2, 23648}};
// Value 3 is listed before value 2, so a row's position is not its value; look items up by value.
constexpr cWarpChoice kWarpScopeItems[] = {{0, 9523656}, {1, 9523657}, {3, 11023666}, {2, 9523658}};

// Returns 0 for a value the table lacks, which ShowWarpChoices takes as "no text".
template <size_t tCount> uint32_t ChoiceText(const cWarpChoice (&items)[tCount], int32_t value) {
    for (const cWarpChoice& item : items) {
        if (item.value == value) {
            return item.text;
        }
    }
    return 0;
}
constexpr uint32_t kWarpHelpApply = 9523663;

cWarpTool* PanelWarpTool(cAIRequester* panel) {
    return AsWarpTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

// Corner coordinate i (0 to 7: P1.x, P1.y, ... P4.y).
double& Coordinate(cWarpTool* tool, int32_t i) {
    // For example i = 5 gives corners[2].y, which is P3.y. The result is a reference, so callers
    // write straight into the tool's parameters; i is not checked here.
    cPoint2D& corner = tool->params.corners[i / 2];
    return i % 2 == 0 ? corner.x : corner.y;
}

// The coordinate index of a field (10, 15, ... 45) or of its drag gadget (12, 17, ... 47); -1 for others.
int32_t CornerIndex(int32_t gadget, int32_t offset) {
    // Field 35 with offset 0 gives 25, index 5 (P3.y); drag gadget 27 with offset 2 gives 15,
    // index 3 (P2.y). Gadget 50 would give index 8 and is refused.
    const int32_t at = gadget - kWarpPanelFirstCorner - offset;
    return at >= 0 && at % 5 == 0 && at / 5 < 8 ? at / 5 : -1;
}

// The choice as the three toggles show it: 0 image only, 1 selection only, 2 both.
int32_t ChoiceOf(const cWarpToolParams& p) {
    // With neither flag set the result is 0, so one toggle is on whatever the flags hold.
    if (p.transformImage != 0 && p.transformSelection != 0) {
        return 2;
    }
    return p.transformSelection != 0 ? 1 : 0;
}

void LayOutWarpPanel(cAIRequester* panel, const cWarpTool* tool) {
    int32_t y = kWarpPanelTop;
    // Captures y by reference, so each call places its gadget on the current row; y must advance
    // only after all gadgets of a row are added.
    auto at = [&y](int32_t x, int32_t width) { return cIntRect{false, x, y, width, kRowHeight}; };
    const int32_t choice = ChoiceOf(tool->params);
    for (int32_t i = 0; i < 3; ++i) {
        panel->AddTextAligned(kWarpChoiceGadgets[i] + 1, at(kLabelX, kLabelWidth + kButtonWidth),
                              Text(kWarpChoiceTexts[i]), 0);
        panel->AddToggleGadget(kWarpChoiceGadgets[i], at(kFieldX, kButtonWidth), cWString(), choice == i);
        panel->SetGadgetHelp(kWarpChoiceGadgets[i], Text(kWarpChoiceHelps[i]), cWString());
        y += kWarpRowStep;
    }
    panel->AddSeparator(kWarpSeparatorChoice, 0, at(kLabelX, kWarpFullWidth), cWString());
    y += kWarpSeparatorStep;
    for (int32_t i = 0; i < 8; ++i) {
        // Each coordinate owns a block of five ids: the field, its label at +1 and its drag gadget
        // at +2. CornerIndex relies on this spacing.
        const int32_t field = kWarpPanelFirstCorner + 5 * i;
        panel->AddTextAligned(field + 1, at(kLabelX, kLabelWidth + kButtonWidth), Text(kWarpCornerTexts[i]), 0);
        // Created empty; ShowWarpCorners fills in the number once the layout is done.
        panel->AddStringGadget(field, at(kFieldX, kFieldWidth), cWString());
        panel->SetGadgetHelp(field, Text(kWarpCornerHelps[i]), cWString());
        panel->AddGadgetKind14(field + 2, at(kSliderX, kSliderWidth), cWString());
        y += kWarpRowStep;
    }
    panel->AddButton(kWarpPanelReset, at(kFieldX, kWideWidth), Text(kWarpTextReset), 0);
    panel->SetGadgetHelp(kWarpPanelReset, Text(kWarpHelpReset), Text(kWarpHelpReset));
    y += kWarpRowStep;
    panel->AddSeparator(kWarpSeparatorButtons, 0, at(kLabelX, kWarpFullWidth), cWString());
    y += kWarpSeparatorStep;
    panel->AddTextAligned(kWarpQualityLabel, at(kLabelX, kLabelWidth), Text(kWarpTextQuality), 0);
    panel->SetGadgetHelp(kWarpQualityLabel, Text(kWarpHelpQuality), cWString());
    panel->AddValueField(kWarpPanelQuality, at(kFieldX, kWideWidth), cWString());
    panel->SetGadgetHelp(kWarpPanelQuality, Text(kWarpHelpQuality), cWString());
    y += kWarpRowStep;
    panel->AddSeparator(kWarpSeparatorQuality, 0, at(kLabelX, kWarpFullWidth), cWString());
    y += kWarpSeparatorStep;
    panel->AddTextAligned(kWarpScopeLabel, at(kLabelX, kLabelWidth), Text(kWarpTextScope), 0);
    panel->SetGadgetHelp(kWarpScopeLabel, Text(kWarpHelpScope), cWString());
    panel->AddValueField(kWarpPanelScope, at(kFieldX, kWideWidth), cWString());
    panel->SetGadgetHelp(kWarpPanelScope, Text(kWarpHelpScope), cWString());
    y += kWarpRowStep;
    panel->AddButton(kWarpPanelApply, at(kLabelX, kWarpFullWidth), Text(kWarpTextApply), 0);
    panel->SetGadgetHelp(kWarpPanelApply, Text(kWarpHelpApply), cWString(u"ShapeApply"));
}

// The quality and the layer scope on their value fields; a value without a text changes nothing.
void ShowWarpChoices(cAIRequester* panel, const cWarpToolParams& p) {
    if (const uint32_t text = ChoiceText(kWarpQualityItems, p.AAType); text != 0) {
        panel->SetGadgetLabelAlign(kWarpPanelQuality, kWarpAlignLeft, Text(text));
    }
    if (const uint32_t text = ChoiceText(kWarpScopeItems, p.layerScope); text != 0) {
        panel->SetGadgetLabelAlign(kWarpPanelScope, kWarpAlignLeft, Text(text));
    }
}

// A press on the quality or the layer scope: the popup of its values, the current one marked; a chosen value is
// stored and shown, a dismissed popup changes nothing.
void ChooseWarpValue(cAIRequester* panel, cWarpTool* tool, int32_t gadget) {
    const bool quality = gadget == kWarpPanelQuality;
    // A reference into the tool's parameters, so the assignment at the end stores the choice
    // without a second case distinction.
    int32_t& value = quality ? tool->params.AAType : tool->params.layerScope;
    const cWarpChoice* items = quality ? kWarpQualityItems : kWarpScopeItems;
    // The pointer above has lost the array's length, so these counts must be kept equal to the
    // sizes of the two tables.
    const int32_t count = quality ? 3 : 4;
    cAIMenu menu;
    int32_t marked = -1;
    for (int32_t i = 0; i < count; ++i) {
        const bool current = items[i].value == value;
        marked = current ? i : marked;
        // The item carries the value itself as its id, so what Popup returns can be stored without
        // mapping it back from a row.
        menu.AddItem(Text(items[i].text), items[i].value, current ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(marked);
    menu.Destroy();
    // Only a negative result means dismissed; 0 is a real value, the first item of both tables.
    if (chosen < 0) {
        return;
    }
    value = chosen;
    ShowWarpChoices(panel, tool->params);
}

void ApplyCurrentWarpShape() {
    if (cShape* shape = GetCurrentShape(); shape != nullptr) {
        shape->Apply(shape);
    }
}

} // namespace

void BuildWarpPanel(cWarpTool* tool, cPaintContext* ctx) {
    // A panel that is already open is raised instead of a second one being built.
    if (tool == nullptr || RaiseOpenPanel(tool->params.panel)) {
        return;
    }
    cAIRequester* panel = OpenToolPanel(tool, kWarpPanelHeight, WarpPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Must be stored before ShowWarpCorners runs, since that function finds the panel through the
    // tool.
    tool->params.panel = panel;
    // The corners are measured on the context the panel was opened for.
    (void)ctx;
    LayOutWarpPanel(panel, tool);
    ShowWarpCorners(tool);
    ShowWarpChoices(panel, tool->params);
}

void ShowWarpCorners(cWarpTool* tool) {
    // Lets callers report changed corners without knowing whether the panel is open.
    if (tool == nullptr || !PanelOpen(tool->params.panel)) {
        return;
    }
    for (int32_t i = 0; i < 8; ++i) {
        ShowReal(tool->params.panel, kWarpPanelFirstCorner + 5 * i, Coordinate(tool, i));
    }
    // All three toggles are set again, so exactly one is on however the click left them.
    const int32_t choice = ChoiceOf(tool->params);
    for (int32_t i = 0; i < 3; ++i) {
        cAIRequester::SelectGadget(tool->params.panel, kWarpChoiceGadgets[i], choice == i);
    }
}

int64_t WarpPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cWarpTool* tool = PanelWarpTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // The type of data depends on the code, so this pointer may be read only in the pointer cases;
    // for an edited field, data is a cStringChangeRecord.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        ForgetPanel(panel, tool->params.panel);
        return 1;
    case kEventFieldEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr &&
                                                                     CornerIndex(change->gadget, 0) >= 0) {
            // Filters the text in place while typing, so "-1a2.5x" becomes "-12.5". The corner
            // itself moves only when the field's release event arrives.
            KeepSignedReal(change->text);
        }
        return 1;
    case kEventPressed:
        if (pointer != nullptr && (pointer->gadget == kWarpPanelQuality || pointer->gadget == kWarpPanelScope)) {
            ChooseWarpValue(panel, tool, pointer->gadget);
        }
        return 1;
    case kEventReleased: {
        if (pointer == nullptr) {
            return 1;
        }
        const int32_t gadget = pointer->gadget;
        cWarpToolParams& p = tool->params;
        if (gadget == kWarpPanelImageOnly || gadget == kWarpPanelSelectionOnly || gadget == kWarpPanelBoth) {
            // Each flag is off only for the toggle that names the other one: selection only gives
            // 0 and 1, image only 1 and 0, both 1 and 1.
            p.transformImage = gadget != kWarpPanelSelectionOnly ? 1 : 0;
            p.transformSelection = gadget != kWarpPanelImageOnly ? 1 : 0;
            // Makes the next EnsureWarpSource measure the source rectangle again.
            p.sourceValid = 0;
        } else if (const int32_t i = CornerIndex(gadget, 0); i >= 0) {
            Coordinate(tool, i) = FieldReal(panel, gadget);
        } else if (gadget == kWarpPanelReset) {
            ResetWarpCorners(tool, &GetMainPaintContext());
        } else if (gadget == kWarpPanelApply) {
            ApplyCurrentWarpShape();
            // Returns before the redraw below, which serves the parameter changes.
            return 1;
        }
        // Reached by the release of other gadgets too. Rewriting the fields also puts a typed
        // number in the panel's format, 12.5 as 12.50.
        ShowWarpCorners(tool);
        RefreshWrapShape(true);
        return 1;
    }
    case kEventValueStep:
        if (pointer != nullptr) {
            if (const int32_t i = CornerIndex(pointer->gadget, 2); i >= 0) {
                // The event's value is a step relative to the current coordinate, one unit per
                // step: 4 on gadget 27 takes P2.y from 0 to 4, and -3 moves a coordinate back by
                // 3.
                Coordinate(tool, i) += pointer->value;
                ShowWarpCorners(tool);
                RefreshWrapShape(false);
            }
        }
        return 1;
    default:
        return 1;
    }
}
