/*
 * Runs the position tool's options panel: it builds the rows, turns the panel's events into
 * changes of the tool's settings and keeps fields and canvas in step. BuildPositionPanel opens the
 * panel, swaps its user data and handler, then lays out and fills the gadgets. From then on
 * PositionToolPanelEvent finds the tool through the paint context and passes each press, release
 * or step to a helper. The settings live in the tool, not in the gadgets, so a helper changes the
 * tool first and returns true when the fields must be rewritten from it.
 */
#include "tools/panel/position_panel.h"

#include <cmath>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/paint_context.h"
#include "tools/position/position_tool.h"
#include "tools/shapes/position_shape.h"
#include "tools/shapes/shape.h"

namespace {

// The code decides what the handler's data pointer is: a cStringChangeRecord for an edit, a
// cAIPointerEvent for a press, a release or a step. The closed event's data is not read.
constexpr uint32_t kPositionEventClosed = 101;
constexpr uint32_t kPositionEventEdited = 106;
constexpr uint32_t kPositionEventPressed = 200;
constexpr uint32_t kPositionEventReleased = 201;
constexpr uint32_t kPositionEventStepped = 212;

// Limits for both typed and stepped scales. The lower one keeps the scale above zero: an entered 0
// becomes 0.01, and 20000 becomes 10000.
constexpr double kMinimumScale = 0.01;
constexpr double kMaximumScale = 10000.0;
// Beyond this size an angle is first reduced by the remainder of a division, as whole turns of 360 would no longer
// change it.
constexpr double kLargeAngle = 1e9;

// The popups' items: value and text, in the order shown.
struct cChoiceItem {
    int32_t value;
    uint32_t text;
};
// Each of the three tables must hold exactly four items, because BuildPositionChoiceMenu loops to
// a fixed 4. The value is what gets stored in the tool; the text is an id for GetLocalizedText.
constexpr cChoiceItem kFlipItems[] = {{0, 11023940}, {1, 11023941}, {2, 11023942}, {3, 11023943}};
constexpr cChoiceItem kAATypeItems[] = {{0, 23646}, {1, 23647}, {2, 23648}, {3, 10023649}};
// Here the order shown differs from the values: value 3 stands third and value 2 last. Position
// and value must therefore not be swapped for one another.
constexpr cChoiceItem kApplyToItems[] = {{0, 9523656}, {1, 9523657}, {3, 11023666}, {2, 9523658}};

double ClampScale(double value) {
    return value < kMinimumScale ? kMinimumScale : (value > kMaximumScale ? kMaximumScale : value);
}

double FieldValue(cAIRequester* panel, int32_t gadget) {
    return cAIRequester::GetGadgetText(panel, gadget).ToDouble();
}

// Makes the three target toggles exclusive by setting all of them on each call, the chosen one on
// and the other two off.
void SelectTargetToggle(cAIRequester* panel, int32_t chosen) {
    for (const int32_t toggle : {kPositionPanelImageOnly, kPositionPanelStencilOnly, kPositionPanelImageAndStencil}) {
        cAIRequester::SelectGadget(panel, toggle, toggle == chosen);
    }
}

// A press on a value gadget: the popup of its values; a chosen value is stored and shown, a dismissed popup changes
// nothing.
void ChooseFromPopup(cAIRequester* panel, cPositionTool* tool, int32_t gadget) {
    cAIMenu menu;
    // This is the index of the marked item, not its value: with ApplyTo at 2 it is 3, as value 2
    // is listed last. Popup gives back an item's value instead, which is stored as it is.
    const int32_t current = BuildPositionChoiceMenu(tool, gadget, &menu);
    if (menu.mCount == 0) {
        return;
    }
    const int32_t chosen = menu.Popup(current);
    menu.Destroy();
    // The items' values run from 0 to 3, so a negative result cannot be a choice and leaves the
    // setting as it was.
    if (chosen < 0) {
        return;
    }
    if (gadget == kPositionPanelFlip) {
        tool->Flip = chosen;
        // Flip has no show function of its own here, unlike the other two choices, so its text is
        // brought up to date with the rest of the fields.
        RefreshPositionFields(tool);
    } else if (gadget == kPositionPanelAAType) {
        tool->AAType = chosen;
        ShowAATypeChoice(panel, chosen);
    } else {
        tool->ApplyTo = chosen;
        ShowApplyToChoice(panel, chosen);
    }
}

void PositionPressed(cAIRequester* panel, cPositionTool* tool, int32_t gadget) {
    // Only the dials and the value gadgets act on the press. A dial starts from the tool's stored
    // angle and stays open until the release closes it; the steps in between redraw it.
    switch (gadget) {
    case kPositionPanelRotationDial:
        OpenAngleDial(panel, gadget, tool->Rotation);
        break;
    case kPositionPanelPivotAngleDial:
        OpenAngleDial(panel, gadget, tool->PivotAngle);
        break;
    case kPositionPanelFlip:
    case kPositionPanelAAType:
    case kPositionPanelApplyTo:
        ChooseFromPopup(panel, tool, gadget);
        break;
    default:
        break;
    }
}

// A release or an entered field; true when the fields are to be rewritten.
bool PositionReleased(cAIRequester* panel, cPositionTool* tool, cPaintContext* ctx, int32_t gadget) {
    switch (gadget) {
    case kPositionPanelImageOnly:
    case kPositionPanelStencilOnly:
    case kPositionPanelImageAndStencil:
        // Each flag is switched off only by the toggle that names the other target, so at least
        // one stays on: the image toggle gives 1 and 0, the stencil toggle 0 and 1, the third 1
        // and 1.
        tool->TransformImage = gadget != kPositionPanelStencilOnly ? 1 : 0;
        tool->TransformStencil = gadget != kPositionPanelImageOnly ? 1 : 0;
        SelectTargetToggle(panel, gadget);
        // Cleared on every release of a target toggle, even when the same target was already
        // chosen.
        tool->SourceValid = 0;
        return false;
    case kPositionPanelOffsetX: {
        // The pivot travels with the image.
        const double offset = FieldValue(panel, gadget);
        // The pivot moves by the difference, so this must come before OffsetX is overwritten. With
        // OffsetX 10 and PivotX 50, entering 12.5 adds 2.5 and gives a pivot of 52.5.
        tool->PivotX += offset - tool->OffsetX;
        tool->OffsetX = offset;
        return true;
    }
    case kPositionPanelOffsetY: {
        const double offset = FieldValue(panel, gadget);
        tool->PivotY += offset - tool->OffsetY;
        tool->OffsetY = offset;
        return true;
    }
    case kPositionPanelScale:
        // Returning true puts the limited value back in the field, so a typed 20000 is then shown
        // as 10000.00.
        tool->Scale = ClampScale(FieldValue(panel, gadget));
        return true;
    case kPositionPanelRotation:
        tool->Rotation = WrapPositionAngle(FieldValue(panel, gadget));
        return true;
    case kPositionPanelOffsetReset:
        // Takes the offset's share back out of the pivot while the offset is still known; zeroing
        // the offsets first would leave the pivot displaced.
        tool->PivotX -= tool->OffsetX;
        tool->PivotY -= tool->OffsetY;
        tool->OffsetX = 0;
        tool->OffsetY = 0;
        return true;
    case kPositionPanelPivotX:
        // Pivot changes go through SetPositionPivot rather than straight into the tool, and the
        // coordinate that was not edited is passed on unchanged.
        SetPositionPivot(tool, ctx, FieldValue(panel, gadget), tool->PivotY);
        return true;
    case kPositionPanelPivotY:
        SetPositionPivot(tool, ctx, tool->PivotX, FieldValue(panel, gadget));
        return true;
    case kPositionPanelPivotAngle:
        SetPositionPivotAngle(tool, ctx, WrapPositionAngle(FieldValue(panel, gadget)));
        return true;
    case kPositionPanelRotationDial:
    case kPositionPanelPivotAngleDial:
        CloseAngleDial();
        return false;
    case kPositionPanelDefaults:
        // The callback is optional. The false below means the handler does not rewrite the fields
        // after it.
        if (tool->ResetDefaults != nullptr) {
            tool->ResetDefaults(tool);
        }
        return false;
    case kPositionPanelApply:
        // Unlike the action, the button does not ask first whether the current image is editable.
        if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Apply != nullptr) {
            shape->Apply(shape);
        }
        return false;
    default:
        return false;
    }
}

// A step gadget moved by d steps; true when the fields are to be rewritten.
bool PositionStepped(cPositionTool* tool, cPaintContext* ctx, int32_t gadget, int32_t d) {
    // Steps start from the tool's stored value, not from the field's text, and d is added in the
    // setting's own unit. Offsets carry the pivot along just as typed ones do.
    switch (gadget) {
    case kPositionPanelOffsetXStep:
        tool->OffsetX += d;
        tool->PivotX += d;
        return true;
    case kPositionPanelOffsetYStep:
        tool->OffsetY += d;
        tool->PivotY += d;
        return true;
    case kPositionPanelScaleStep:
        // Limited after adding: at 0.01 a step of -1 stays at 0.01, while a step of +1 gives 1.01.
        tool->Scale = ClampScale(tool->Scale + d);
        return true;
    case kPositionPanelRotationDial:
        // Wrapped before it is drawn, so dial, tool and field agree: 359 plus 1 gives 0.
        tool->Rotation = WrapPositionAngle(tool->Rotation + d);
        DrawAngleDial(tool->Rotation);
        return true;
    case kPositionPanelPivotXStep:
        SetPositionPivot(tool, ctx, tool->PivotX + d, tool->PivotY);
        return true;
    case kPositionPanelPivotYStep:
        SetPositionPivot(tool, ctx, tool->PivotX, tool->PivotY + d);
        return true;
    case kPositionPanelPivotAngleDial: {
        const double angle = WrapPositionAngle(tool->PivotAngle + d);
        SetPositionPivotAngle(tool, ctx, angle);
        DrawAngleDial(angle);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

double WrapPositionAngle(double degrees) {
    // NaN fails every comparison below and would be returned as it came, and an infinity would
    // become NaN in fmod.
    if (!std::isfinite(degrees)) {
        return 0;
    }
    if (std::fabs(degrees) > kLargeAngle) {
        // The remainder keeps the sign of the angle and is smaller than 360 in size, so the loops
        // below have at most one turn left to correct.
        degrees = std::fmod(degrees, 360.0);
    }
    // The test is against 359, so angles between 359 and 360 take a detour: 359.5 drops to -0.5
    // here and the next loop lifts it back to 359.5. 720 goes to 360 and then 0.
    while (degrees > 359) {
        degrees -= 360;
    }
    while (degrees < 0) {
        degrees += 360;
    }
    return degrees;
}

int32_t BuildPositionChoiceMenu(const cPositionTool* tool, int32_t gadget, cAIMenu* menu) {
    const cChoiceItem* items = nullptr;
    int32_t current = 0;
    if (gadget == kPositionPanelFlip) {
        items = kFlipItems;
        current = tool->Flip;
    } else if (gadget == kPositionPanelAAType) {
        items = kAATypeItems;
        current = tool->AAType;
    } else if (gadget == kPositionPanelApplyTo) {
        items = kApplyToItems;
        current = tool->ApplyTo;
    } else {
        return -1;
    }
    // Stays -1 when the stored value matches no item; the menu is still filled, with nothing
    // marked.
    int32_t marked = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const bool isCurrent = items[i].value == current;
        if (isCurrent) {
            marked = i;
        }
        menu->AddItem(GetLocalizedText(items[i].text), items[i].value, isCurrent ? kMenuItemMarked : 0, nullptr,
                      nullptr);
    }
    return marked;
}

int64_t PositionToolPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    // The cast relies on the user data being the paint context, which BuildPositionPanel sets
    // before it installs this handler.
    auto* ctx = static_cast<cPaintContext*>(cAIRequester::GetUserData(panel));
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return 1;
    }
    switch (code) {
    case kPositionEventClosed:
        // Forgets the closed panel, so that the next BuildPositionPanel opens a new one instead of
        // trying to raise this one.
        tool->panel = nullptr;
        break;
    case kPositionEventEdited:
        if (auto* edit = static_cast<cStringChangeRecord*>(data); edit != nullptr) {
            // An edit only filters the text being typed; the tool is untouched until the release
            // event reads the field. Scale has the unsigned filter because it cannot go below
            // zero, while offsets, pivot and angles may be negative.
            switch (edit->gadget) {
            case kPositionPanelOffsetX:
            case kPositionPanelOffsetY:
            case kPositionPanelRotation:
            case kPositionPanelPivotX:
            case kPositionPanelPivotY:
            case kPositionPanelPivotAngle:
                KeepSignedReal(edit->text);
                break;
            case kPositionPanelScale:
                KeepUnsignedReal(edit->text);
                break;
            default:
                break;
            }
        }
        break;
    case kPositionEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            PositionPressed(panel, tool, pointer->gadget);
        }
        break;
    case kPositionEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            if (PositionReleased(panel, tool, ctx, pointer->gadget)) {
                RefreshPositionFields(tool);
            }
        }
        // Runs for every release, also when no field needs rewriting, since the target toggles,
        // for instance, change the tool and return false. A press does not refresh the canvas.
        RefreshPositionShape(true);
        break;
    case kPositionEventStepped:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            if (PositionStepped(tool, ctx, pointer->gadget, pointer->value)) {
                RefreshPositionFields(tool);
            }
        }
        RefreshPositionShape(false);
        break;
    default:
        break;
    }
    return 1;
}

namespace {

constexpr int32_t kPositionPanelSize = 310;
constexpr int32_t kPositionRowStep = nPanelRows::kRowHeight + 2;
constexpr int32_t kPositionSeparatorStep = 4;
// Reaches from the left edge of the labels to the right end of the step gadgets, so separators and
// full-width buttons line up with the rows.
constexpr int32_t kPositionFullWidth = nPanelRows::kSliderX + nPanelRows::kSliderWidth - nPanelRows::kLabelX;

// Lays gadgets out from top to bottom: y is the top of the current row, and each row helper places
// its gadgets there and then moves y on. The order of the calls is thus the order on the panel.
struct cPositionRows {
    cAIRequester* panel;
    int32_t y = 4;
    cIntRect At(int32_t x, int32_t width) const { return cIntRect{false, x, y, width, nPanelRows::kRowHeight}; }
    void Next() { y += kPositionRowStep; }
    void Separator(int32_t id) {
        panel->AddSeparator(id, 0, cIntRect{false, nPanelRows::kLabelX, y, kPositionFullWidth, 1}, cWString());
        y += kPositionSeparatorStep;
    }
    void Help(int32_t id, uint32_t help, const cWString& action = cWString()) {
        panel->SetGadgetHelp(id, GetLocalizedText(help), action);
    }
    void Toggle(int32_t label, uint32_t text, int32_t toggle, bool on, uint32_t help) {
        panel->AddTextAligned(label, At(nPanelRows::kLabelX, nPanelRows::kLabelWidth + nPanelRows::kButtonWidth + 40),
                              GetLocalizedText(text), 0);
        panel->AddToggleGadget(
            toggle,
            At(nPanelRows::kSliderX + nPanelRows::kSliderWidth - nPanelRows::kButtonWidth, nPanelRows::kButtonWidth),
            cWString(), on);
        Help(toggle, help);
        Next();
    }
    void Choice(int32_t label, uint32_t text, int32_t value, uint32_t help) {
        panel->AddTextAligned(label, At(nPanelRows::kLabelX, nPanelRows::kLabelWidth), GetLocalizedText(text), 0);
        // Created empty; the text comes once the layout is done, from the refresh and show calls
        // in BuildPositionPanel.
        panel->AddValueField(value, At(nPanelRows::kFieldX, nPanelRows::kWideWidth), cWString());
        Help(value, help);
        Next();
    }
    void Field(int32_t label, uint32_t text, int32_t field, int32_t arrows, uint32_t suffix, uint32_t help) {
        panel->AddTextAligned(label, At(nPanelRows::kLabelX, nPanelRows::kLabelWidth), GetLocalizedText(text), 0);
        panel->AddStringGadget(field, At(nPanelRows::kFieldX, nPanelRows::kFieldWidth), cWString());
        // A suffix of 0 means the field has none.
        if (suffix != 0) {
            panel->SetStringGadgetSuffix(field, GetLocalizedText(suffix));
        }
        Help(field, help);
        panel->AddGadgetKind14(arrows, At(nPanelRows::kSliderX, nPanelRows::kSliderWidth), cWString());
        Next();
    }
    void Button(int32_t id, uint32_t text, uint32_t help, const cWString& action = cWString()) {
        panel->AddButton(id, At(nPanelRows::kLabelX, kPositionFullWidth), GetLocalizedText(text), 0);
        Help(id, help, action);
        Next();
    }
};

// Takes the events that arrive while the panel is opening. Its user data is still the tool then,
// which PositionToolPanelEvent would wrongly cast to a paint context.
int64_t IgnorePositionPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    (void)panel;
    (void)code;
    (void)data;
    return 1;
}

void LayOutPositionPanel(cAIRequester* panel, const cPositionTool* tool) {
    cPositionRows rows{panel};
    const bool image = tool->TransformImage != 0;
    const bool stencil = tool->TransformStencil != 0;
    // The toggles are derived from the two flags so that no more than one is on: both flags set
    // selects the third toggle alone.
    rows.Toggle(2, 9523650, kPositionPanelImageOnly, image && !stencil, 9523660);
    rows.Toggle(4, 9523651, kPositionPanelStencilOnly, stencil && !image, 9523661);
    rows.Toggle(6, 9523652, kPositionPanelImageAndStencil, image && stencil, 9523662);
    rows.Separator(7);
    rows.Choice(72, 11023935, kPositionPanelFlip, 11023986);
    rows.Field(11, 23930, kPositionPanelOffsetX, kPositionPanelOffsetXStep, 0, 23980);
    rows.Field(21, 23931, kPositionPanelOffsetY, kPositionPanelOffsetYStep, 0, 23981);
    rows.Button(kPositionPanelOffsetReset, 23932, 23982);
    rows.Field(31, 23933, kPositionPanelScale, kPositionPanelScaleStep, 1050, 23983);
    // The two angle rows pass a dial where the other rows pass a step gadget. The dial's id
    // therefore gets presses and releases, which open and close it, as well as steps.
    rows.Field(51, 23254, kPositionPanelRotation, kPositionPanelRotationDial, 1051, 23985);
    rows.Field(81, 11023950, kPositionPanelPivotX, kPositionPanelPivotXStep, 0, 11023990);
    rows.Field(84, 11023951, kPositionPanelPivotY, kPositionPanelPivotYStep, 0, 11023991);
    rows.Field(87, 11023952, kPositionPanelPivotAngle, kPositionPanelPivotAngleDial, 0, 11023992);
    rows.Button(kPositionPanelDefaults, 23258, 23458);
    rows.Separator(75);
    rows.Choice(77, 23656, kPositionPanelAAType, 23657);
    rows.Choice(102, 9523655, kPositionPanelApplyTo, 9523665);
    rows.Button(kPositionPanelApply, 9523653, 9523663, cWString(u"ShapeApply"));
}

} // namespace

void BuildPositionPanel(cPaintContext* ctx) {
    cPositionTool* tool = ContextPositionTool(ctx);
    // RaiseOpenPanel returning true ends the call here, so an open panel is neither laid out a
    // second time nor refilled.
    if (tool == nullptr || nPanelRows::RaiseOpenPanel(tool->panel)) {
        return;
    }
    // The panel opens with the tool as its user data; the handler finds the tool through the context, so the handler
    // comes in once the context is the user data.
    cAIRequester* panel = nPanelRows::OpenToolPanel(tool, kPositionPanelSize, IgnorePositionPanelEvent);
    if (panel == nullptr) {
        return;
    }
    cAIRequester::SetUserData(panel, ctx);
    panel->SetEventCallback(PositionToolPanelEvent);
    // Stored before the fields are filled, because RefreshPositionFields is given the tool and not
    // the panel.
    tool->panel = panel;
    LayOutPositionPanel(panel, tool);
    RefreshPositionFields(tool);
    ShowAATypeChoice(panel, tool->AAType);
    ShowApplyToChoice(panel, tool->ApplyTo);
}
