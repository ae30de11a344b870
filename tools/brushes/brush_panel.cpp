/*
 * Builds a brush's settings panel, turns its events into changes of the brush, and shows the
 * result in the fields and images. A form describes how one kind of brush departs from the
 * airbrush's layout, and gadget numbers are translated to the airbrush's before the handlers see
 * them. After a release or a slider step the data runs one way: setting, mask, spacing, fields,
 * images. The profile editor and the gradient windows are reached through replaceable hooks, and
 * one editor serves all brushes, so the file remembers which brush it points at. A brush that goes
 * away must be released here first, so that neither the editor nor the panel keeps a pointer to
 * it.
 */
#include "tools/brushes/brush_panel.h"

#include <algorithm>
#include <new>
#include <numbers>
#include <vector>

#include "effects/values/profile.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

using namespace nPanelRows;

// The panel's first row stands below the images.
constexpr int32_t kFirstRow = 90;

// Event sub-kinds: a left-button press, a right-button release, a field confirmed with Enter.
constexpr int32_t kSubKindLeftPress = 1;
constexpr int32_t kSubKindRightRelease = 2;
constexpr int32_t kSubKindEnter = 4;

// One set for all panels. Each slot is tested for null before its call, so the panel also works
// with no editor connected.
cBrushPanelHooks gBrushPanelHooks;
// The brush the shared profile editor was last pointed at.
const cBrushTool* gEditorOwner = nullptr;

// Stands in when a brush has no form of its own; its values are the form type's own defaults.
const cBrushPanelForm kAirbrushForm;

// Gives a usable form in every case, so callers needn't test for null. The result changes when the
// brush's panelForm does, which is why the form is set before the panel is built.
const cBrushPanelForm& Form(const cBrushTool* brush) {
    return brush->brush.panelForm != nullptr ? *brush->brush.panelForm : kAirbrushForm;
}

// The panel's change of the opacity refills the table the form's way, or the engine's.
void RefillOpacityTable(cBrushTool* brush) {
    if (Form(brush).fillOpacityTable != nullptr) {
        Form(brush).fillOpacityTable(brush);
    } else {
        BuildOpacityTable(brush);
    }
}

cIntRect Row(int32_t row, int32_t x, int32_t width) {
    return RowRect(kFirstRow, row, x, width);
}

// A gadget of the form's step row under the airbrush's id, which the handlers below know it by.
int32_t CommonId(const cBrushPanelForm& form, int32_t gadget) {
    // The form's own numbers are tested first, because a form may give a step gadget a number that
    // means something else on the airbrush's panel. Testing the airbrush's numbers first would
    // send such a gadget to the wrong handler.
    if (gadget == form.stepCheck) {
        return kBrushPanelStepCheck;
    }
    if (gadget == form.stepField) {
        return kBrushPanelStepField;
    }
    if (gadget == form.stepSlider) {
        return kBrushPanelStepSlider;
    }
    // Reached only if the form uses another number for its step gadgets. The airbrush's number
    // then belongs to no step gadget here, and 0 keeps the step handlers from acting on it.
    if (gadget == kBrushPanelStepCheck || gadget == kBrushPanelStepField || gadget == kBrushPanelStepSlider) {
        return 0;
    }
    // Without a gradient row its numbers mean nothing. This must come before the translation of
    // the button below, which would otherwise still report a gradient button.
    if (!form.gradientRow &&
        (gadget == form.gradientLabel || gadget == kBrushPanelGradientCheck || gadget == form.gradientButton)) {
        return 0;
    }
    if (gadget == form.gradientButton) {
        return kBrushPanelGradientButton;
    }
    if (!form.opacityRow && (gadget == kBrushPanelOpacityLabel || gadget == kBrushPanelOpacityField ||
                             gadget == kBrushPanelOpacitySlider)) {
        return 0;
    }
    // Everything else has the same number in every form and passes through unchanged.
    return gadget;
}

// The brush was attached to the panel as user data. It can be null, which the event handler tests
// before doing anything else.
cBrushTool* PanelBrush(cAIRequester* panel) {
    return static_cast<cBrushTool*>(cAIRequester::GetUserData(panel));
}

bool BrushPanelOpen(const cBrushTool* brush) {
    return nPanelRows::PanelOpen(brush->brush.panel);
}

// Row numbers shift with the form. With a choice row and no opacity row, top and up are both 1:
// size is on row 1, power on 2, aspect on 3, angle on 4, step on 5, dry on 6 and gradient on 7. A
// new row must take both shifts into account.
void LayOut(cAIRequester* panel, const cBrushTool* brush) {
    const cBrushPanelForm& form = Form(brush);
    // The choice row, when there is one, comes first and moves the others down.
    const int32_t top = form.choiceLabel != 0 ? 1 : 0;
    if (form.choiceLabel != 0) {
        panel->AddTextAligned(form.choiceLabel, Row(0, kLabelX, kLabelWidth), Text(form.choiceLabelText), 0);
        // The button covers the places of the connection button and the value field together, plus
        // the gap of 2. Its label stays empty until RefreshBrushPanel fills it from the form.
        panel->AddButton(form.choiceButton, Row(0, kButtonX, kButtonWidth + kFieldWidth + 2), cWString(), 0);
        panel->SetGadgetHelp(form.choiceButton, Text(form.choiceHelp), cWString());
    }
    AddImages(panel);
    AddValueRow(panel, kFirstRow, top + 0, kBrushPanelSizeLabel, kTextSize, kBrushPanelSizeConnection,
                kBrushPanelSizeField, kBrushPanelSizeSlider, kHelpSize, 0);
    AddValueRow(panel, kFirstRow, top + 1, kBrushPanelPowerLabel, kTextPower, kBrushPanelPowerConnection,
                kBrushPanelPowerField, kBrushPanelPowerSlider, kHelpPower, kTextPercent);
    // Without the opacity row the rows below it move up.
    const int32_t up = form.opacityRow ? 0 : 1;
    if (form.opacityRow) {
        // The 0 stands where the other rows pass a connection button: opacity can't be tied to a
        // pen channel.
        AddValueRow(panel, kFirstRow, top + 2, kBrushPanelOpacityLabel, kTextOpacity, 0, kBrushPanelOpacityField,
                    kBrushPanelOpacitySlider, kHelpOpacity, kTextPercent);
    }
    AddValueRow(panel, kFirstRow, top + 3 - up, kBrushPanelAspectLabel, kTextAspect, kBrushPanelAspectConnection,
                kBrushPanelAspectField, kBrushPanelAspectSlider, kHelpAspect, kTextPercent);
    AddValueRow(panel, kFirstRow, top + 4 - up, kBrushPanelAngleLabel, kTextAngle, kBrushPanelAngleConnection,
                kBrushPanelAngleField, kBrushPanelAngleDial, kHelpAngle, kTextDegrees);
    // The step row: label, switch, field, slider.
    AddSwitchRow(panel, kFirstRow, top + 5 - up, form.stepLabel, kTextStep, form.stepCheck, brush->brush.StepOn != 0,
                 kHelpStep);
    // The gadgets get the form's own numbers, so code that reads or fills this field must use
    // form.stepField and not the airbrush's constant.
    panel->AddStringGadget(form.stepField, Row(top + 5 - up, kFieldX, kFieldWidth), cWString());
    panel->SetStringGadgetSuffix(form.stepField, Text(kTextPercent));
    panel->AddGadgetKind14(form.stepSlider, Row(top + 5 - up, kSliderX, kSliderWidth), cWString());
    panel->SetGadgetHelp(form.stepSlider, Text(kHelpStepField), cWString());
    AddDryRow(panel, kFirstRow, top + 6 - up, kBrushPanelDryLabel, kBrushPanelDryCheck, brush->brush.Dry != 0);
    if (form.gradientRow) {
        AddGradientRow(panel, kFirstRow, top + 7 - up, form.gradientLabel, kBrushPanelGradientCheck,
                       form.gradientButton, brush->usesGradient != 0);
        // A right click on the ramp opens the gradient editor.
        panel->SetGadgetRightButton(form.gradientButton, true);
    }
    // Shares its row with the dry switch, hence the same row number, so the panel doesn't grow by
    // a row.
    AddResetButton(panel, kFirstRow, top + 6 - up, kBrushPanelResetButton);
}

// The shared profile editor follows the brush's profile and tells the brush of its changes.
void RetargetProfileEditor(cBrushTool* brush) {
    // The owner is recorded only if the editor was really given the profile. ReleaseBrushPanel
    // relies on this to know whether the editor has to let go.
    if (gBrushPanelHooks.retargetProfileEditor != nullptr && brush->brush.profile != nullptr) {
        gBrushPanelHooks.retargetProfileEditor(brush->brush.profile, BrushProfileChanged, brush);
        gEditorOwner = brush;
    }
}

// Takes the translated gadget number and changes settings only. The mask, the spacing and the
// display are brought up to date by BrushPanelEvent afterwards, so a new case needs no redraw of
// its own.
void FieldEntered(cAIRequester* panel, cBrushTool* brush, int32_t gadget, int32_t subKind) {
    cBrushParams& p = brush->brush;
    // The settings shared with other dab brushes are tried first, and true means the gadget was
    // one of them. That is why power, aspect and angle have no case below.
    if (EnterDabSetting(panel, p, gadget)) {
        return;
    }
    switch (gadget) {
    case kBrushPanelSizeField:
        p.Radius = ClampBrushRadius(FieldReal(panel, gadget));
        break;
    case kBrushPanelOpacityField:
        p.Opacity = ClampPercent(FieldInteger(panel, gadget));
        // The table is derived from the opacity, so it is refilled after the new value is stored
        // and before the pending stroke is committed.
        RefillOpacityTable(brush);
        CommitPendingStroke(brush);
        break;
    case kBrushPanelStepField: {
        // The gadget number was translated on the way in, so the field has to be read under the
        // form's own number. A negative entry becomes 0; there is no upper limit at this point.
        const double step = FieldReal(panel, Form(brush).stepField);
        p.StepVal = step < 0.0 ? 0.0 : step;
        // Confirming with Enter also switches spacing on, since a typed step would have no effect
        // while it is off. Leaving the field in another way keeps the switch as it was.
        if (subKind == kSubKindEnter) {
            p.StepOn = 1;
        }
        break;
    }
    case kBrushPanelStepCheck:
        p.StepOn = p.StepOn != 0 ? 0 : 1;
        break;
    case kBrushPanelDryCheck:
        FlipAndCommit(p.Dry, brush);
        break;
    case kBrushPanelGradientCheck:
        FlipGradient(brush);
        break;
    case kBrushPanelResetButton:
        ResetTool(brush);
        break;
    case kBrushPanelProfileImage:
        // The editor is pointed at this brush before it opens; otherwise it would show the profile
        // of the brush it served last.
        RetargetProfileEditor(brush);
        if (gBrushPanelHooks.openProfileEditor != nullptr) {
            gBrushPanelHooks.openProfileEditor();
        }
        break;
    case kBrushPanelGradientButton:
        // Acts on the release of the right button, and only while the gradient is in use. The left
        // button is dealt with on the press, in BrushPanelEvent.
        if (subKind == kSubKindRightRelease && brush->usesGradient != 0 && gBrushPanelHooks.runAction != nullptr) {
            gBrushPanelHooks.runAction("OpenGradient");
        }
        break;
    default:
        return;
    }
}

// The steps are signed and relative to the current value. As with typed fields, the shared dab
// settings come first, and the caller renews the mask, spacing and display.
void SliderMoved(cBrushTool* brush, int32_t gadget, int32_t steps) {
    cBrushParams& p = brush->brush;
    if (StepDabSetting(p, gadget, steps)) {
        return;
    }
    if (gadget == kBrushPanelOpacitySlider) {
        p.Opacity = ClampPercent(p.Opacity + steps);
        RefillOpacityTable(brush);
        CommitPendingStroke(brush);
    } else if (gadget == kBrushPanelStepSlider) {
        StepSpacing(p, steps);
    }
}

constexpr cRGBAPixel kBlack{0, 0, 0, 255};

// Does nothing while the panel is closed, so callers needn't test for that.
void RedrawImages(cBrushTool* brush) {
    if (!BrushPanelOpen(brush)) {
        return;
    }
    DrawDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
    RedrawProfileImage(brush);
}

} // namespace

bool DrawDabPreview(cAIRequester* panel, const cBrushTool* brush, int32_t gadget, int32_t size) {
    const cBrushParams& p = brush->brush;
    if (size <= 0 || p.mask == nullptr || p.profile == nullptr) {
        return false;
    }
    // The brush's own mask is used only for its size. Its longer side decides the scale, so that a
    // flat or turned dab is scaled by its full extent.
    const int32_t n = std::max(p.mask->mWidth, p.mask->mHeight);
    const int32_t z = DabScale(n, size);
    // A separate, smaller mask is computed for the picture, leaving the one used for painting
    // untouched. Its radius is half the scaled side: with n at 200 and z at 4 it is 25. The
    // conversion to double keeps the fraction that a whole-number division would lose.
    cMask16Block* mask = MakeRotatedDabMask(*p.profile, DabPeak(p.Power), double(n) / z * 0.5, p.Aspect * 0.01,
                                            p.Angle * std::numbers::pi / 180.0, 1.0);
    return ShowDabMask(panel, gadget, mask, size, z, true, 4);
}

bool DrawProfileImage(cAIRequester* panel, const cProfile& profile, int32_t gadget, int32_t size) {
    if (size <= 0) {
        return false;
    }
    // Has one entry more than there are columns and starts out as zeros, so each index the loop
    // reads is defined.
    std::vector<uint16_t> values(size_t(size) + 1, 0);
    profile.EvaluateTable16(values.data(), size - 1);
    cRGBABlock* image = WhiteImage(size);
    if (image == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < size; ++i) {
        // The curve is drawn mirrored: its first value goes to the rightmost column and its last
        // to column 0.
        const int32_t column = size - 1 - i;
        // Black fills the column from the top down to the curve. At size 64 the value 13107, a
        // fifth of the range, leaves 64 x 52428 / 65535 = 51 black rows; the value 65535 leaves
        // none and 0 fills all 64. The product is taken in 64 bits because it would pass the 32
        // bit range for large sizes.
        const int32_t filled = int32_t(int64_t(size) * (65535 - values[size_t(i)]) / 65535);
        for (int32_t y = 0; y < filled; ++y) {
            image->Row(y)[column] = kBlack;
        }
    }
    // The image is handed over to the gadget and isn't freed here.
    return cAIRequester::SetGadgetImage(panel, gadget, image, 0) != 0;
}

// Copies the brush's settings to the gadgets and never the other way, so it may be called after
// any change. Rows the form leaves out are skipped, as their gadgets were never made.
void RefreshBrushPanel(cBrushTool* brush) {
    if (brush == nullptr || !BrushPanelOpen(brush)) {
        return;
    }
    cAIRequester* panel = brush->brush.panel;
    const cBrushParams& p = brush->brush;
    ShowReal(panel, kBrushPanelSizeField, p.Radius);
    ShowInteger(panel, kBrushPanelPowerField, p.Power);
    if (Form(brush).opacityRow) {
        ShowInteger(panel, kBrushPanelOpacityField, p.Opacity);
    }
    ShowInteger(panel, kBrushPanelAspectField, p.Aspect);
    ShowInteger(panel, kBrushPanelAngleField, p.Angle);
    const cBrushPanelForm& form = Form(brush);
    ShowReal(panel, form.stepField, p.StepVal);
    cAIRequester::SelectGadget(panel, form.stepCheck, p.StepOn != 0);
    // Asked for anew at each refresh, so the button follows a choice that was made elsewhere.
    if (form.choiceLabel != 0 && form.choiceText != nullptr) {
        panel->SetGadgetLabel(form.choiceButton, form.choiceText(brush));
    }
    cAIRequester::SelectGadget(panel, kBrushPanelDryCheck, p.Dry != 0);
    if (form.gradientRow) {
        cAIRequester::SelectGadget(panel, kBrushPanelGradientCheck, brush->usesGradient != 0);
    }
}

// Builds with the form the brush already carries; a null form leads to the airbrush's layout.
void BrushBuildPanel(cPaintContext* ctx) {
    if (const cBrushTool* brush = ContextBrush(ctx); brush != nullptr) {
        BuildBrushPanelWithForm(ctx, brush->brush.panelForm);
    }
}

void BuildBrushPanelWithForm(cPaintContext* ctx, const cBrushPanelForm* form) {
    cBrushTool* brush = ContextBrush(ctx);
    if (brush == nullptr) {
        return;
    }
    // A panel that is already open is brought forward and left as it is, so a brush never gets a
    // second one and its form isn't exchanged under existing gadgets.
    if (RaiseOpenPanel(brush->brush.panel)) {
        return;
    }
    RetargetProfileEditor(brush);
    // Must be set before the next line, since the panel's height and the whole layout are looked
    // up through it.
    brush->brush.panelForm = form;
    cAIRequester* panel = OpenToolPanel(brush, Form(brush).height, BrushPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Stored before the refresh calls below, because they take a brush without a panel as closed
    // and would leave the fields and images empty.
    brush->brush.panel = panel;
    LayOut(panel, brush);
    AttachBrushConnections(brush);
    RefreshBrushPanel(brush);
    RedrawImages(brush);
    RefreshGradientGadget(brush, ctx);
}

// Returns 0 only if a press was fully handled by the shared dab gadgets, and 1 in all other cases,
// including unknown events and a panel without a brush.
int64_t BrushPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cBrushTool* brush = PanelBrush(panel);
    if (brush == nullptr) {
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        DabPanelDeleted(panel, brush);
        return 1;
    case kEventFieldEdited:
        // The first list holds the fields for whole numbers, the second those that accept a
        // fraction. The step field is listed under the form's number because events carry the real
        // gadget numbers.
        FilterField(data,
                    {kBrushPanelAspectField, kBrushPanelAngleField, kBrushPanelPowerField, kBrushPanelOpacityField},
                    {kBrushPanelSizeField, Form(brush).stepField});
        return 1;
    case kEventPressed:
        if (pointer != nullptr) {
            if (PressDabGadget(panel, brush, *pointer)) {
                return 0;
            }
            // The choice button has no counterpart on the airbrush's panel, so its number is
            // compared untranslated. The refresh afterwards shows the new choice and any settings
            // it changed.
            if (const cBrushPanelForm& form = Form(brush);
                form.choiceLabel != 0 && pointer->gadget == form.choiceButton && form.choicePressed != nullptr) {
                form.choicePressed(panel, brush);
                RefreshBrushPanel(brush);
            }
            // A left press on the ramp opens the gradient popup at once, without waiting for the
            // release, and only while the gradient is in use.
            if (CommonId(Form(brush), pointer->gadget) == kBrushPanelGradientButton &&
                pointer->buttons == kSubKindLeftPress && brush->usesGradient != 0 &&
                gBrushPanelHooks.pickGradientPopup != nullptr) {
                gBrushPanelHooks.pickGradientPopup();
            }
        }
        return 1;
    case kEventReleased:
    case kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        // The same event data is read in two ways: a release carries its sub-kind in buttons, a
        // slider step carries the signed distance in value.
        if (code == kEventReleased) {
            FieldEntered(panel, brush, CommonId(Form(brush), pointer->gadget), pointer->buttons);
        } else {
            SliderMoved(brush, CommonId(Form(brush), pointer->gadget), pointer->value);
        }
        // The order matters: the preview takes its scale from the mask's size, so the mask must be
        // rebuilt before the images are drawn. This runs after every release or step, even if no
        // setting changed.
        RebuildDabMask(brush, 1.0, 1.0, 1.0);
        UpdateSpacing(brush);
        RefreshBrushPanel(brush);
        RedrawImages(brush);
        return 1;
    default:
        return 1;
    }
}

// The editor holds both the brush's profile and the brush itself for its callback, so it is
// cleared first; a later edit would otherwise reach a brush that no longer exists. Connections are
// detached while the panel is still known, and the panel is let go last. An editor pointed at
// another brush is left alone.
void ReleaseBrushPanel(cBrushTool* brush) {
    // The shared profile editor lets go of a brush that goes away.
    if (gEditorOwner == brush) {
        gEditorOwner = nullptr;
        if (gBrushPanelHooks.retargetProfileEditor != nullptr) {
            gBrushPanelHooks.retargetProfileEditor(nullptr, nullptr, nullptr);
        }
    }
    if (BrushPanelOpen(brush)) {
        DetachBrushConnections(brush);
    }
    LetGoOfPanel(brush->brush.panel);
}

void RefreshGradientGadget(cBrushTool* brush, const cPaintContext* ctx) {
    if (brush == nullptr || !BrushPanelOpen(brush) || !Form(brush).gradientRow) {
        return;
    }
    const int32_t button = Form(brush).gradientButton;
    cAIRequester* panel = brush->brush.panel;
    // The ramp belongs to the paint context and is only read here. Without a context there is no
    // ramp, and the gadget is cleared below.
    const cRGBAPixel* ramp = ctx != nullptr ? ctx->GetSpanContext().mRamp : nullptr;
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(panel, button, &width, &height);
    // With the gradient off or nothing to draw, the old image is removed, so the button doesn't go
    // on showing a ramp that isn't used.
    if (brush->usesGradient == 0 || ramp == nullptr || width <= 0 || height <= 0) {
        cAIRequester::SetGadgetImage(panel, button, nullptr, 0);
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    // A block that doesn't have the requested width is treated like failed memory and deleted. The
    // gadget then keeps the image it had.
    if (image == nullptr || image->Width() != width) {
        delete image;
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // Spreads 256 ramp entries over the width: at width 64 column 63 takes entry 252, at
            // width 512 column 511 takes entry 255. The index stays below 256 because x is below
            // width, and 64 bits keep the product from overflowing.
            row[x] = ramp[int64_t(x) * 256 / width];
        }
    }
    // Puts black and white checks behind the ramp, so that its transparent parts can be seen on
    // the button.
    image->CompositeOnCheckerboard(0xFF000000u, 0xFFFFFFFFu, 4);
    constexpr uint32_t kScalableImage = 0x4;
    cAIRequester::SetGadgetImage(panel, button, image, kScalableImage);
}

// Called by the profile editor, which hands back the pointer it was given in
// RetargetProfileEditor; that pointer must therefore be a cBrushTool. The mask is rebuilt even
// with the panel closed, since painting depends on it, and the preview follows because it reads
// the new mask's size.
void BrushProfileChanged(void* owner) {
    auto* brush = static_cast<cBrushTool*>(owner);
    if (brush == nullptr) {
        return;
    }
    RedrawProfileImage(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    if (BrushPanelOpen(brush)) {
        DrawDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
    }
}

// Updates only what is displayed, in the editor and on the panel. Code that changes the profile
// has to rebuild the mask itself.
void RefreshBrushProfile(cBrushTool* brush) {
    if (gBrushPanelHooks.refreshProfileEditor != nullptr) {
        gBrushPanelHooks.refreshProfileEditor();
    }
    if (brush != nullptr) {
        RedrawProfileImage(brush);
    }
}

// A lighter refresh for a radius changed outside the panel: only the size field and the dab
// preview are renewed. The preview is scaled from the current mask, so the mask should already
// match the radius.
void ShowBrushRadius(cBrushTool* brush) {
    if (brush == nullptr || !BrushPanelOpen(brush)) {
        return;
    }
    ShowReal(brush->brush.panel, kBrushPanelSizeField, brush->brush.Radius);
    DrawDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
}

// Replaces the whole set by copy, so a slot left null switches that function off, and the caller
// needn't keep its own set.
void SetBrushPanelHooks(const cBrushPanelHooks& hooks) {
    gBrushPanelHooks = hooks;
}

// Returns the live set and not a copy: a reference that is kept will show later changes. To change
// one slot, copy the set, alter the copy and pass it to SetBrushPanelHooks.
const cBrushPanelHooks& GetBrushPanelHooks() {
    return gBrushPanelHooks;
}
