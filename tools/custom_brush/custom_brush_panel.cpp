// The custom brush tool's options panel (tools/custom_brush/custom_brush_panel.h).
#include "tools/custom_brush/custom_brush_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "effects/values/profile.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/connection.h"
#include "tools/shapes/callback_tool.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

using nPanelRows::kButtonWidth;
using nPanelRows::kButtonX;
using nPanelRows::kFieldX;
using nPanelRows::kLabelWidth;
using nPanelRows::kLabelX;
using nPanelRows::kWideWidth;

// Texts of the panel.
constexpr uint32_t kCbTextPreviewHelp = 23400;
constexpr uint32_t kCbTextEdit = 23622;
constexpr uint32_t kCbTextEditHelp = 23662;
constexpr uint32_t kCbTextStamp = 23500;
constexpr uint32_t kCbTextStampHelp = 23685;
constexpr uint32_t kCbTextProfileHelp = 23501;
constexpr uint32_t kCbTextSize = 23631;
constexpr uint32_t kCbTextSizeHelp = 23681;
constexpr uint32_t kCbTextShift = 23634;
constexpr uint32_t kCbTextShiftHelp = 23686;
constexpr uint32_t kCbTextSmear = 23635;
constexpr uint32_t kCbTextSmearHelp = 23687;
constexpr uint32_t kCbTextJitter = 23633;
constexpr uint32_t kCbTextJitterHelp = 23683;
constexpr uint32_t kCbTextOpacity = 23252;
constexpr uint32_t kCbTextOpacityHelp = 23452;
constexpr uint32_t kCbTextCurveHelp = 23402;
constexpr uint32_t kCbTextAngle = 23254;
constexpr uint32_t kCbTextAngleHelp = 23684;
constexpr uint32_t kCbTextStep = 23255;
constexpr uint32_t kCbTextStepHelp = 23455;
constexpr uint32_t kCbTextStepFieldHelp = 23403;
constexpr uint32_t kCbTextSubPixel = 23502;
constexpr uint32_t kCbTextSubPixelHelp = 23657;
constexpr uint32_t kCbTextWrap = 10023656;
constexpr uint32_t kCbTextWrapHelp = 10023657;
constexpr uint32_t kCbTextProjection = 60050;
constexpr uint32_t kCbTextProjectionHelp = 60051;
constexpr uint32_t kCbTextDry = 23256;
constexpr uint32_t kCbTextDryHelp = 23456;
constexpr uint32_t kCbTextHandle = 23600;
constexpr uint32_t kCbTextHandleHelp = 23651;
constexpr uint32_t kCbTextAnim = 23610;
constexpr uint32_t kCbTextAnimHelp = 23652;
constexpr uint32_t kCbTextScrollerHelp = 23653;
constexpr uint32_t kCbTextOptimize = 23623;
constexpr uint32_t kCbTextOptimizeHelp = 23655;
constexpr uint32_t kCbTextReplace = 23504;
constexpr uint32_t kCbTextReplaceHelp = 23505;
constexpr uint32_t kCbTextReset = 23258;
constexpr uint32_t kCbTextResetHelp = 23458;
constexpr uint32_t kCbTextCounterHelp = 23654;
constexpr uint32_t kCbTextAnimInvert = 9523623;

// The panel's events (the toolkit's codes).
constexpr uint32_t kCbEventOpened = 100;
constexpr uint32_t kCbEventDeleted = 101;
constexpr uint32_t kCbEventFieldEdited = 106;
constexpr uint32_t kCbEventPressed = 200;
constexpr uint32_t kCbEventReleased = 201;
constexpr uint32_t kCbEventDialReleased = 202;
constexpr uint32_t kCbEventTimer = 211;
constexpr uint32_t kCbEventStep = 212;
constexpr uint32_t kCbEventScrollMoved = 213;
constexpr uint32_t kCbEventScrollReleased = 214;

// The end code of a field's entry that switches spacing on (Enter).
constexpr int32_t kCbEntryEndEnter = 4;
// The animation menu's item for the inverted channel.
constexpr int32_t kCbAnimInvertItem = 1000;
// The on-canvas feedback of the frame selector goes after this many seconds.
constexpr double kCbFeedbackSeconds = 1.5;
// Upper bound of the size for both the field and the slider. Opacity, shift and smear stop at 100,
// while angle, jitter and step have no upper bound in this panel.
constexpr double kCbSizeLimit = 1000000.0;

// Labels of the stamp choice by mode, and the stamp menu in its order.
constexpr uint32_t kCbStampLabels[kCustomBrushStampCount] = {11023640, 23641, 23642, 23643,
                                                             23645,    23644, 9523648, 10023633};
// Each menu item carries its mode as id, so the order here can change without altering what a
// choice stores. kCbStampLabels is indexed by the mode itself: mode 5 stands third in this menu
// but takes its label from index 5. A new mode needs an entry in both tables.
constexpr struct {
    int32_t mode;
    uint32_t text;
} kCbStampMenu[] = {{0, 23625}, {1, 23626}, {5, 23624}, {2, 23627}, {4, 23629}, {3, 23628}, {6, 9523630}, {7, 10023633}};
// Indexed by the stored SubPixel value, 0 to 3. ChooseSubPixel also has the 3 written out in its
// clamp, so the two have to change together; the same holds for kCbHandleLabels below, with 0 to
// 5.
constexpr uint32_t kCbSubPixelLabels[] = {23646, 23647, 23648, 10023649};
constexpr uint32_t kCbHandleLabels[] = {23605, 23601, 23602, 23603, 23604, 23606};
// The animation menu: the modes before the inverted channel's item, then those after it.
constexpr int32_t kCbAnimMenuFirst[] = {0, 1, 2, 3, 4, 5, 13, 14, 15, 16};
// Together with the first list this covers modes 0 to 16 once each. ChooseAnimMode counts menu
// positions across both lists, so moving a mode from one to the other needs no further change
// there.
constexpr int32_t kCbAnimMenuSecond[] = {6, 7, 8, 10, 11, 9, 12};

// Label placements of SetGadgetLabelAlign.
constexpr uint32_t kCbAlignCentre = 0;
constexpr uint32_t kCbAlignLeft = 1;

// Layout in interface units: the preview and the profile side by side at the top, then one row per setting.
constexpr int32_t kCbPreviewSize = 83;
// The preview ends at 2 + 83 = 85 units, so the rows start just below it. CbRow measures every row
// from here.
constexpr int32_t kCbFirstRow = 90;
constexpr int32_t kCbHalfX = 96;

const cWString& CbText(uint32_t id) {
    return GetLocalizedText(id);
}

cIntRect CbRow(int32_t row, int32_t x, int32_t width) {
    return cIntRect{false, x, kCbFirstRow + row * kCbPanelRowHeight, width, 17};
}

// The tool travels as the panel's user data, which is how CustomBrushPanelEvent finds it; that
// function does nothing but answer 1 when it is null.
cCustomBrushTool* PanelTool(cAIRequester* panel) {
    return static_cast<cCustomBrushTool*>(cAIRequester::GetUserData(panel));
}

// Accepts a null tool, which lets ShowAngleInPanel pass on the result of a failed lookup without a
// check of its own.
bool CbPanelOpen(const cCustomBrushTool* tool) {
    return tool != nullptr && nPanelRows::PanelOpen(tool->brush.panel);
}

// Also serves as the test for a curve button: any other gadget gives null, and so does a button
// whose curve the tool does not have. Callers must check the result.
cConnection* CurveOfButton(cCustomBrushTool* tool, int32_t gadget) {
    cCustomBrushParams& p = tool->brush;
    switch (gadget) {
    case kCbPanelOpacityCurve:
        return p.ConOpacity;
    case kCbPanelSizeCurve:
        return p.ConSize;
    case kCbPanelAngleCurve:
        return p.ConAngle;
    case kCbPanelJitterCurve:
        return p.ConJitter;
    case kCbPanelShiftCurve:
        return p.ConShift;
    case kCbPanelSmearCurve:
        return p.ConSmear;
    default:
        return nullptr;
    }
}

// BindCurves and UnbindCurves walk this list, while CurveOfButton has its own switch. A new curve
// needs an entry in both, or it gets no preview and is not released with the panel.
constexpr int32_t kCbCurveButtons[] = {kCbPanelOpacityCurve, kCbPanelSizeCurve,  kCbPanelAngleCurve,
                                       kCbPanelJitterCurve,  kCbPanelShiftCurve, kCbPanelSmearCurve};

// The shift and smear buttons exist just for some stamp modes, so each button is looked up before
// its curve draws into it. The gadgets must already be laid out when this runs.
void BindCurves(cCustomBrushTool* tool) {
    for (const int32_t button : kCbCurveButtons) {
        cConnection* curve = CurveOfButton(tool, button);
        if (curve != nullptr && cAIRequester::FindGadget(tool->brush.panel, button) != nullptr) {
            curve->ShowPreview(tool->brush.panel, button);
        }
    }
}

// The curves let go of their buttons; their editors close.
void UnbindCurves(cCustomBrushTool* tool) {
    // No gadget lookup here, unlike BindCurves: a curve is released even when the present panel
    // has no row for it.
    for (const int32_t button : kCbCurveButtons) {
        if (cConnection* curve = CurveOfButton(tool, button)) {
            curve->ReleasePreview();
        }
    }
}

// The stored value keeps its full precision and just the text is rounded. Ending an entry in the
// field reads the text back, though, so 33.337 shown as 33.34 becomes 33.34 from then on.
void ShowCbReal(cAIRequester* panel, int32_t field, double value) {
    cAIRequester::SetStringGadgetText(panel, field, cWString::Format(u"%.2f", value));
}

// A field's number; text that is no finite number reads as 0.
double CbFieldNumber(cAIRequester* panel, int32_t field) {
    // The check matters because std::clamp passes NaN straight through, as every comparison with
    // it is false, and the angle and jitter fields have no clamp at all that would stop an
    // infinity.
    const double value = nPanelRows::FieldReal(panel, field);
    return std::isfinite(value) ? value : 0.0;
}

cCustomBrushImage* BrushInUse(cCustomBrushTool* tool) {
    return GetCustomBrushInUse(tool);
}

// More than a query: with both an edited and a source brush present, it unloads the source brush
// on the way. Without a brush it answers 1, so the counter and scroller still get a valid range.
int32_t FrameCountInUse(cCustomBrushTool* tool) {
    cCustomBrushImage* brush = BrushInUse(tool);
    if (brush == nullptr) {
        return 1;
    }
    // The source brush's frames are not needed while an edited brush is drawn.
    if (tool->brush.editedBrush != nullptr && tool->brush.sourceBrush != nullptr) {
        tool->brush.sourceBrush->Unload();
    }
    return cCustomBrushImage::GetFrameCount(brush);
}

// CurrentImage counts from 0 and the counter from 1: index 2 of 8 frames shows as "3 / 8". The
// scroller gets the index as it is, and the value it sends back goes unchanged to
// ShowCustomBrushFrame.
void ShowFrameCounter(cCustomBrushTool* tool) {
    cAIRequester* panel = tool->brush.panel;
    const int32_t frames = FrameCountInUse(tool);
    panel->SetGadgetLabelAlign(kCbPanelFrameCounter, kCbAlignCentre,
                               cWString::Format(u"%d / %d", tool->brush.CurrentImage + 1, frames));
    panel->SetScrollerValuesOwnAxis(kCbPanelFrameScroller, frames, 1, tool->brush.CurrentImage);
}

// Called by the profile editor with the tool that was registered as owner. The editor can outlive
// the panel, so the context change is reported in any case and the drawing waits on an open panel.
void CbProfileChanged(void* owner) {
    auto* tool = static_cast<cCustomBrushTool*>(owner);
    ToolContextChanged(kContextGeneral);
    if (CbPanelOpen(tool)) {
        DrawProfilePreview(tool->brush.panel, tool->brush.WetProfile, kCbPanelProfile);
    }
}

// A value row: the label, the curve's button, the field and the slider (or the angle dial).
void AddCurveRow(cAIRequester* panel, int32_t row, int32_t label, uint32_t labelText, int32_t curve, int32_t field,
                 int32_t slider, uint32_t help) {
    // The button and the field start empty; BindCurves and RefreshCustomBrushPanel fill them once
    // all rows stand. Slider and dial are the same gadget kind here, and their ids decide in
    // CbPanelPressed and CbPanelStepped how they behave.
    panel->AddTextAligned(label, CbRow(row, kLabelX, kLabelWidth), CbText(labelText), 0);
    panel->AddDragButton(curve, CbRow(row, kButtonX, kButtonWidth), cWString());
    panel->SetGadgetHelp(curve, CbText(kCbTextCurveHelp), cWString());
    panel->AddStringGadget(field, CbRow(row, kFieldX, nPanelRows::kFieldWidth), cWString());
    panel->SetGadgetHelp(field, CbText(help), cWString());
    panel->AddGadgetKind14(slider, CbRow(row, nPanelRows::kSliderX, nPanelRows::kSliderWidth), cWString());
}

// Takes the row without advancing it, and x moves the whole switch sideways. That lets two
// switches share a row, one at 0 and one at kCbHalfX, with the caller stepping the row after the
// last of them.
void AddSwitch(cAIRequester* panel, int32_t row, int32_t x, int32_t label, uint32_t labelText, int32_t toggle,
               bool on, uint32_t help) {
    panel->AddTextAligned(label, CbRow(row, x + kLabelX, kLabelWidth), CbText(labelText), 0);
    panel->AddToggleGadget(toggle, CbRow(row, x + kButtonX, kButtonWidth), cWString(), on);
    panel->SetGadgetHelp(toggle, CbText(help), cWString());
}

void AddChoice(cAIRequester* panel, int32_t row, int32_t label, uint32_t labelText, int32_t choice, uint32_t help,
               const char16_t* action) {
    panel->AddTextAligned(label, CbRow(row, kLabelX, kLabelWidth), CbText(labelText), 0);
    // The width runs from the button column to the right edge of the wide field, kFieldX +
    // kWideWidth. The label stays empty until the matching label function sets it from the stored
    // mode.
    panel->AddButton(choice, CbRow(row, kButtonX, kWideWidth + kFieldX - kButtonX), cWString(), 0);
    panel->SetGadgetHelp(choice, CbText(help), action != nullptr ? cWString(action) : cWString());
}

// Builds the gadgets from top to bottom with one running row number, so an optional row pushes
// down all that follow. Jitter lands on row 2 for stamp mode 1, row 3 for mode 2 and row 4 for
// mode 6. The optional rows must be decided by the same tests as in CustomBrushPanelHeight, or the
// window no longer fits its contents.
void LayOutCbPanel(cAIRequester* panel, cCustomBrushTool* tool) {
    const cCustomBrushParams& p = tool->brush;
    panel->AddText(kCbPanelPreview, cIntRect{false, 2, 2, kCbPreviewSize, kCbPreviewSize}, cWString());
    panel->SetGadgetHelp(kCbPanelPreview, CbText(kCbTextPreviewHelp), cWString());
    panel->AddText(kCbPanelProfile, cIntRect{false, kCbHalfX + 4, 2, 88, 44}, cWString());
    panel->SetGadgetHelp(kCbPanelProfile, CbText(kCbTextProfileHelp), cWString());
    panel->AddDialogButton(kCbPanelEditButton, cIntRect{false, kCbHalfX + 4, 50, 88, 17}, CbText(kCbTextEdit));
    panel->SetGadgetHelp(kCbPanelEditButton, CbText(kCbTextEditHelp), cWString());

    int32_t row = 0;
    AddChoice(panel, row++, kCbPanelStampLabel, kCbTextStamp, kCbPanelStampChoice, kCbTextStampHelp, nullptr);
    AddCurveRow(panel, row++, kCbPanelSizeLabel, kCbTextSize, kCbPanelSizeCurve, kCbPanelSizeField, kCbPanelSizeSlider,
                kCbTextSizeHelp);
    if (CustomBrushPanelHasShiftRow(p.Stamp)) {
        AddCurveRow(panel, row++, kCbPanelShiftLabel, kCbTextShift, kCbPanelShiftCurve, kCbPanelShiftField,
                    kCbPanelShiftSlider, kCbTextShiftHelp);
    }
    if (CustomBrushPanelHasSmearRow(p.Stamp)) {
        AddCurveRow(panel, row++, kCbPanelSmearLabel, kCbTextSmear, kCbPanelSmearCurve, kCbPanelSmearField,
                    kCbPanelSmearSlider, kCbTextSmearHelp);
    }
    AddCurveRow(panel, row++, kCbPanelJitterLabel, kCbTextJitter, kCbPanelJitterCurve, kCbPanelJitterField,
                kCbPanelJitterSlider, kCbTextJitterHelp);
    AddCurveRow(panel, row++, kCbPanelOpacityLabel, kCbTextOpacity, kCbPanelOpacityCurve, kCbPanelOpacityField,
                kCbPanelOpacitySlider, kCbTextOpacityHelp);
    AddCurveRow(panel, row++, kCbPanelAngleLabel, kCbTextAngle, kCbPanelAngleCurve, kCbPanelAngleField,
                kCbPanelAngleDial, kCbTextAngleHelp);

    // Label, toggle, field and slider share this row, so the number advances with the slider, the
    // last of the four.
    AddSwitch(panel, row, 0, kCbPanelStepLabel, kCbTextStep, kCbPanelStepToggle, p.StepOn != 0, kCbTextStepHelp);
    panel->AddStringGadget(kCbPanelStepField, CbRow(row, kFieldX, nPanelRows::kFieldWidth), cWString());
    panel->SetGadgetHelp(kCbPanelStepField, CbText(kCbTextStepFieldHelp), cWString());
    panel->AddGadgetKind14(kCbPanelStepSlider, CbRow(row++, nPanelRows::kSliderX, nPanelRows::kSliderWidth),
                           cWString());

    AddChoice(panel, row++, kCbPanelSubPixelLabel, kCbTextSubPixel, kCbPanelSubPixelChoice, kCbTextSubPixelHelp,
              nullptr);
    // Wrap and projection stand side by side; the row advances with the second one. The dry switch
    // and the reset button below share a row in the same way.
    AddSwitch(panel, row, 0, kCbPanelWrapLabel, kCbTextWrap, kCbPanelWrapToggle, p.WrapToScreen != 0, kCbTextWrapHelp);
    AddSwitch(panel, row++, kCbHalfX, kCbPanelProjectionLabel, kCbTextProjection, kCbPanelProjectionToggle,
              p.Projection != 0, kCbTextProjectionHelp);
    AddSwitch(panel, row, 0, kCbPanelDryLabel, kCbTextDry, kCbPanelDryToggle, p.Dry != 0, kCbTextDryHelp);
    panel->AddActionButton(kCbPanelResetButton, CbRow(row++, kCbHalfX + 4, 88), CbText(kCbTextReset));
    panel->SetGadgetHelp(kCbPanelResetButton, CbText(kCbTextResetHelp), cWString(u"ResetTool"));
    AddChoice(panel, row++, kCbPanelHandleLabel, kCbTextHandle, kCbPanelHandleChoice, kCbTextHandleHelp,
              u"ChangeBrushHandle");
    AddChoice(panel, row++, kCbPanelAnimLabel, kCbTextAnim, kCbPanelAnimChoice, kCbTextAnimHelp, nullptr);

    // A range of one frame and "1 / 1" are starting values. ShowFrameCounter puts in the real ones
    // when the preview is first refreshed.
    panel->AddSlider(kCbPanelFrameScroller, CbRow(row, kLabelX, 120), false, 1, 1, 0);
    panel->SetGadgetHelp(kCbPanelFrameScroller, CbText(kCbTextScrollerHelp), cWString());
    panel->AddTextAligned(kCbPanelFrameCounter, CbRow(row++, 126, 62), cWString(u"1 / 1"), kCbAlignCentre);
    panel->SetGadgetHelp(kCbPanelFrameCounter, CbText(kCbTextCounterHelp), cWString());

    panel->AddActionButton(kCbPanelOptimizeButton, CbRow(row, kLabelX, 90), CbText(kCbTextOptimize));
    panel->SetGadgetHelp(kCbPanelOptimizeButton, CbText(kCbTextOptimizeHelp), cWString(u"OptimizeSourceBrush"));
    panel->AddActionButton(kCbPanelReplaceButton, CbRow(row, kCbHalfX + 4, 88), CbText(kCbTextReplace));
    panel->SetGadgetHelp(kCbPanelReplaceButton, CbText(kCbTextReplaceHelp), cWString(u"ReplaceCBrush"));
}

void RunPanelAction(const char* name) {
    // The action is looked up by name outside this panel. With no hook installed the button does
    // nothing.
    if (GetBrushPanelHooks().runAction != nullptr) {
        GetBrushPanelHooks().runAction(name);
    }
}

// The position of the item with the id in the order the menu shows them.
template <size_t N> int32_t PositionIn(const int32_t (&order)[N], int32_t id) {
    for (size_t i = 0; i < N; ++i) {
        if (order[i] == id) {
            return int32_t(i);
        }
    }
    return 0;
}

// Popup takes the position to start from but answers with an item id, so position and mode are
// tracked apart. A stored mode found in neither list opens the menu at position 0.
void ChooseAnimMode(cAIRequester* panel, cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    cAIMenu menu;
    int32_t current = 0;
    int32_t position = 0;
    for (const int32_t mode : kCbAnimMenuFirst) {
        current = mode == p.Anim ? position : current;
        menu.AddItem(GetAnimModeName(mode), mode, mode == p.Anim ? kMenuItemMarked : 0, nullptr, nullptr);
        ++position;
    }
    menu.AddSeparator();
    menu.AddItem(CbText(kCbTextAnimInvert), kCbAnimInvertItem, p.AnimInvert != 0 ? kMenuItemMarked : 0, nullptr,
                 nullptr);
    // Steps over the separator and the inverted-channel item. The ten modes of the first list take
    // positions 0 to 9, those two take 10 and 11, and mode 6 opens the second list at 12; mode 10
    // follows at 15.
    position += 2;
    for (const int32_t mode : kCbAnimMenuSecond) {
        current = mode == p.Anim ? position : current;
        menu.AddItem(GetAnimModeName(mode), mode, mode == p.Anim ? kMenuItemMarked : 0, nullptr, nullptr);
        ++position;
    }
    const int32_t chosen = menu.Popup(current);
    // The inverted channel is a flag beside the mode, so this item flips the flag and leaves the
    // mode alone. An answer that is neither this item nor a valid mode leaves both settings and
    // the label as they were.
    if (chosen == kCbAnimInvertItem) {
        p.AnimInvert = p.AnimInvert != 0 ? 0 : 1;
    } else if (chosen >= 0 && chosen < kCustomBrushAnimModeCount) {
        p.Anim = chosen;
    } else {
        return;
    }
    ShowAnimModeInPanel(panel, p.Anim, p.AnimInvert != 0);
}

void ChooseHandleMode(cAIRequester* panel, cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    cAIMenu menu;
    for (int32_t mode = 0; mode < int32_t(std::size(kCbHandleLabels)); ++mode) {
        menu.AddItem(CbText(kCbHandleLabels[mode]), mode, mode == p.Handle ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    // Ids and positions are the same in this menu, so the stored mode serves as the start
    // position. The clamp keeps a stored value outside 0 to 5 from pointing past the items.
    const int32_t chosen =
        menu.Popup(std::clamp(p.Handle, 0, 5));
    if (chosen < 0 || chosen >= int32_t(std::size(kCbHandleLabels))) {
        return;
    }
    // The mode must be stored before UpdateHandlePoint, which is handed just the tool and has no
    // other way to learn of the choice.
    p.Handle = chosen;
    ShowHandleModeInPanel(panel, chosen);
    UpdateHandlePoint(tool);
}

void ChooseStampMode(cAIRequester* panel, cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    cAIMenu menu;
    int32_t current = 0;
    int32_t position = 0;
    for (const auto& item : kCbStampMenu) {
        // The menu is not in mode order, so the start position has to be searched: stored mode 5
        // opens the menu at position 2, and mode 2 at position 3.
        current = item.mode == p.Stamp ? position : current;
        menu.AddItem(CbText(item.text), item.mode, item.mode == p.Stamp ? kMenuItemMarked : 0, nullptr, nullptr);
        ++position;
    }
    const int32_t chosen = menu.Popup(current);
    if (chosen < 0 || chosen >= kCustomBrushStampCount) {
        return;
    }
    // SetStampMode rebuilds the open panel for the rows of the new mode.
    SetStampMode(tool, chosen);
    // From here on the function works through the tool and no longer touches panel, since the
    // rebuild may have replaced the panel that pointer refers to. Selecting the current frame
    // again prepares the stamp for the new mode and refreshes the preview.
    ToolContextChanged(kContextGeneral);
    ShowCustomBrushFrame(tool, p.CurrentImage);
}

void ChooseSubPixel(cAIRequester* panel, cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    cAIMenu menu;
    for (int32_t mode = 0; mode < int32_t(std::size(kCbSubPixelLabels)); ++mode) {
        menu.AddItem(CbText(kCbSubPixelLabels[mode]), mode, mode == p.SubPixel ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    }
    const int32_t chosen =
        menu.Popup(std::clamp(p.SubPixel, 0, 3));
    if (chosen >= 0 && chosen < int32_t(std::size(kCbSubPixelLabels))) {
        p.SubPixel = chosen;
        SetSubPixelLabel(panel, chosen);
    }
}

// A press: the curve buttons open their curve's editor (the answer 0 keeps the toolkit's own press handling out),
// the choices pop their menus and the angle dial opens.
int64_t CbPanelPressed(cAIRequester* panel, cCustomBrushTool* tool, const cAIPointerEvent& pointer) {
    // Curve buttons are tried first because they alone need the answer 0. A curve button without a
    // curve falls through to the switch, matches nothing there and answers 1.
    if (cConnection* curve = CurveOfButton(tool, pointer.gadget)) {
        int32_t x = 0;
        int32_t y = 0;
        // The button's own origin turned into screen coordinates, so the editor opens at the
        // button that was pressed.
        panel->GadgetToScreen(pointer.gadget, 0, 0, &x, &y);
        curve->OpenCurveEditor(x, y);
        return 0;
    }
    switch (pointer.gadget) {
    case kCbPanelAnimChoice:
        ChooseAnimMode(panel, tool);
        break;
    case kCbPanelHandleChoice:
        ChooseHandleMode(panel, tool);
        break;
    case kCbPanelStampChoice:
        ChooseStampMode(panel, tool);
        break;
    case kCbPanelSubPixelChoice:
        ChooseSubPixel(panel, tool);
        break;
    case kCbPanelAngleDial:
        // The dial opens on the press, follows the steps in CbPanelStepped and closes on either of
        // the two release events, 201 or 202.
        OpenAngleDial(panel, kCbPanelAngleDial, tool->brush.Angle);
        break;
    default:
        break;
    }
    return 1;
}

// A field entered, a switch or button clicked.
void CbPanelReleased(cAIRequester* panel, cCustomBrushTool* tool, const cAIPointerEvent& pointer) {
    cCustomBrushParams& p = tool->brush;
    const int32_t gadget = pointer.gadget;
    switch (gadget) {
    // The fields share one pattern: read, bring into range, store, write the stored number back.
    // An opacity entered as 250 is stored as 100 and the field then reads "100.00"; an entry that
    // is no number becomes "0.00".
    case kCbPanelOpacityField:
        p.Opacity = std::clamp(CbFieldNumber(panel, gadget), 0.0, 100.0);
        ShowCbReal(panel, gadget, p.Opacity);
        break;
    case kCbPanelStepField:
        p.StepVal = std::max(0.0, CbFieldNumber(panel, gadget));
        ShowCbReal(panel, gadget, p.StepVal);
        // For a field the event's buttons value holds the code of how the entry ended. Enter
        // switches spacing on as well; leaving the field in another way stores the number and
        // keeps the switch as it was.
        if (pointer.buttons == kCbEntryEndEnter) {
            p.StepOn = 1;
            cAIRequester::SelectGadget(panel, kCbPanelStepToggle, true);
        }
        break;
    case kCbPanelSizeField:
        p.Size = std::clamp(CbFieldNumber(panel, gadget), 0.0, kCbSizeLimit);
        ShowCbReal(panel, gadget, p.Size);
        break;
    // The angle is neither clamped nor wrapped: 450 stays 450, and negative values are kept.
    case kCbPanelAngleField:
        p.Angle = CbFieldNumber(panel, gadget);
        ShowCbReal(panel, gadget, p.Angle);
        break;
    // Nothing is clamped here: the typing filter admits no minus in this field, and jitter has no
    // upper bound.
    case kCbPanelJitterField:
        p.Jitter = CbFieldNumber(panel, gadget);
        ShowCbReal(panel, gadget, p.Jitter);
        break;
    case kCbPanelShiftField:
        p.Shift = std::clamp(CbFieldNumber(panel, gadget), 0.0, 100.0);
        ShowCbReal(panel, gadget, p.Shift);
        break;
    case kCbPanelSmearField:
        p.Smear = std::clamp(CbFieldNumber(panel, gadget), 0.0, 100.0);
        ShowCbReal(panel, gadget, p.Smear);
        break;
    // The switches flip the stored flag without asking the gadget for its state. Flag and gadget
    // therefore have to agree beforehand, which is why each other place in this panel that sets
    // StepOn also selects the toggle.
    case kCbPanelStepToggle:
        p.StepOn = p.StepOn != 0 ? 0 : 1;
        break;
    case kCbPanelDryToggle:
        p.Dry = p.Dry != 0 ? 0 : 1;
        // Of the four switches this is the one that reports a change of the tool's context.
        ToolContextChanged(kContextGeneral);
        break;
    case kCbPanelWrapToggle:
        p.WrapToScreen = p.WrapToScreen != 0 ? 0 : 1;
        break;
    case kCbPanelProjectionToggle:
        p.Projection = p.Projection != 0 ? 0 : 1;
        break;
    case kCbPanelProfile:
        // The editor is pointed at this tool's profile before it opens, so that it does not come
        // up with the profile of whichever tool used it last. Each hook is optional and checked by
        // itself.
        if (p.WetProfile != nullptr) {
            const cBrushPanelHooks& hooks = GetBrushPanelHooks();
            if (hooks.retargetProfileEditor != nullptr) {
                hooks.retargetProfileEditor(p.WetProfile, CbProfileChanged, tool);
            }
            if (hooks.openProfileEditor != nullptr) {
                hooks.openProfileEditor();
            }
        }
        break;
    case kCbPanelEditButton:
        OpenBrushEditPanel(&GetMainPaintContext());
        break;
    case kCbPanelOptimizeButton:
        RunPanelAction("OptimizeSourceBrush");
        break;
    case kCbPanelResetButton:
        // The reset is a slot of the tool and may be empty, in which case the button has no
        // effect.
        if (tool->ResetDefaults != nullptr) {
            tool->ResetDefaults(tool);
        }
        break;
    case kCbPanelReplaceButton:
        RunPanelAction("ReplaceCBrush");
        break;
    case kCbPanelAngleDial:
        CloseAngleDial();
        break;
    default:
        break;
    }
    // Runs after every release, whatever the gadget. Size, step value and step switch can all have
    // changed above, and one call here spares each case from remembering it.
    UpdateStep(tool);
}

// The sliders and the angle dial stepped by steps.
void CbPanelStepped(cAIRequester* panel, cCustomBrushTool* tool, int32_t gadget, int32_t steps) {
    cCustomBrushParams& p = tool->brush;
    // One step counts 1 for opacity, shift, smear, angle and jitter, 0.5 for the step value and
    // 0.2 for the size. Five steps therefore take a size of 10 to 11, a step value of 4 to 6.5,
    // and an opacity of 98 to its limit of 100.
    const double d = steps;
    switch (gadget) {
    case kCbPanelOpacitySlider:
        p.Opacity = std::clamp(p.Opacity + d, 0.0, 100.0);
        ShowCbReal(panel, kCbPanelOpacityField, p.Opacity);
        break;
    case kCbPanelShiftSlider:
        p.Shift = std::clamp(p.Shift + d, 0.0, 100.0);
        ShowCbReal(panel, kCbPanelShiftField, p.Shift);
        break;
    case kCbPanelSmearSlider:
        p.Smear = std::clamp(p.Smear + d, 0.0, 100.0);
        ShowCbReal(panel, kCbPanelSmearField, p.Smear);
        break;
    case kCbPanelStepSlider:
        p.StepVal = std::max(0.0, p.StepVal + 0.5 * d);
        // Moving the slider switches spacing on every time, where the field does so just on Enter.
        // The toggle is selected along with the flag to keep the two equal.
        p.StepOn = 1;
        cAIRequester::SelectGadget(panel, kCbPanelStepToggle, true);
        ShowCbReal(panel, kCbPanelStepField, p.StepVal);
        break;
    case kCbPanelSizeSlider:
        p.Size = std::clamp(p.Size + 0.2 * d, 0.0, kCbSizeLimit);
        ShowCbReal(panel, kCbPanelSizeField, p.Size);
        break;
    case kCbPanelAngleDial:
        // The angle adds up without wrapping, so turning on past a full circle gives values above
        // 360 and turning back gives negative ones. The open dial is redrawn with each step.
        p.Angle += d;
        DrawAngleDial(p.Angle);
        ShowCbReal(panel, kCbPanelAngleField, p.Angle);
        break;
    case kCbPanelJitterSlider:
        p.Jitter = std::max(0.0, p.Jitter + d);
        ShowCbReal(panel, kCbPanelJitterField, p.Jitter);
        break;
    default:
        break;
    }
    UpdateStep(tool);
}

void CbPanelDeleted(cAIRequester* panel, cCustomBrushTool* tool) {
    // The brush edit panel is closed along with this one, and the curves let go of their buttons
    // before the tool forgets the panel.
    CloseBrushEditPanel();
    UnbindCurves(tool);
    // A brush being turned or resized on the canvas ends with the panel.
    const tCallbackAction running = GetCallbackToolData();
    // Just these two drags are ended. A callback tool running for another purpose is left to go
    // on.
    if (running == CustomBrushRotateDrag || running == CustomBrushResizeDrag) {
        EndCallbackTool();
    }
    nPanelRows::ForgetPanel(panel, tool->brush.panel);
    panel->SetSizingFlags(0);
}

// Typing keeps the characters of a number: digits and points, and in the angle field a minus too.
void CbFilterTyping(void* data) {
    // For this event the data is a text change record and not a pointer event. The text is
    // filtered while it is being typed; reading the number and limiting its range waits until the
    // entry ends in CbPanelReleased.
    auto* edit = static_cast<cStringChangeRecord*>(data);
    if (edit == nullptr) {
        return;
    }
    switch (edit->gadget) {
    case kCbPanelOpacityField:
    case kCbPanelStepField:
    case kCbPanelSizeField:
    case kCbPanelJitterField:
    case kCbPanelShiftField:
    case kCbPanelSmearField:
        KeepUnsignedReal(edit->text);
        break;
    case kCbPanelAngleField:
        KeepSignedReal(edit->text);
        break;
    default:
        break;
    }
}

void CbPanelTimer(cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    // A time of 0 means that no feedback is showing. Feedback started at 10.0 survives a tick at
    // 11.4 and goes with the first one from 11.5 on; setting the time to 0 then keeps later ticks
    // from clearing again.
    if (p.feedbackTime != 0.0 && nOS::GetTime() - p.feedbackTime >= kCbFeedbackSeconds) {
        p.feedbackTime = 0.0;
        GetMainPaintContext().ClearFeedbackRect();
    }
}

void CustomBrushBuildPanel(cPaintContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    // AsCustomBrushTool gives null when the context's tool is of another kind, and nothing opens
    // then. Passing false means a panel that is already open gets raised and not built anew.
    if (cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool)) {
        OpenCustomBrushPanel(tool, false);
    }
}

} // namespace

// Of the modes 0 to 7 just 1 and 5 go without the shift row. Layout and height both ask this
// function, which keeps them in step.
bool CustomBrushPanelHasShiftRow(int32_t stampMode) {
    return stampMode == 0 || stampMode == 2 || stampMode == 3 || stampMode == 4 || stampMode == 6 || stampMode == 7;
}

// Both modes named here also have the shift row, so smear comes as the second extra row and does
// not appear alone.
bool CustomBrushPanelHasSmearRow(int32_t stampMode) {
    return stampMode == 6 || stampMode == 7;
}

// Modes 1 and 5 get the base height, modes 0, 2, 3 and 4 one row more, and modes 6 and 7 two rows
// more.
int32_t CustomBrushPanelHeight(int32_t stampMode) {
    return kCbPanelBaseHeight + (CustomBrushPanelHasShiftRow(stampMode) ? kCbPanelRowHeight : 0) +
           (CustomBrushPanelHasSmearRow(stampMode) ? kCbPanelRowHeight : 0);
}

void FillCustomBrushPanelSlots(cCustomBrushTool* tool) {
    tool->BuildPanel = CustomBrushBuildPanel;
    tool->LoadFile = CustomBrushLoadBrushFile;
    tool->SaveFile = CustomBrushSaveBrushFile;
}

void OpenCustomBrushPanel(cCustomBrushTool* tool, bool rebuild) {
    if (tool == nullptr) {
        return;
    }
    cCustomBrushParams& p = tool->brush;
    // With rebuild set the raise is not even tried, so an open panel is built again. That is what
    // a stamp mode with other rows needs.
    if (!rebuild && nPanelRows::RaiseOpenPanel(p.panel)) {
        return;
    }
    // The curves must let go before the old panel is replaced, because they are bound to buttons
    // of that panel.
    if (CbPanelOpen(tool)) {
        UnbindCurves(tool);
    }
    const cBrushPanelHooks& hooks = GetBrushPanelHooks();
    // This just points the editor at the tool's profile, so edits made there reach this tool.
    // Opening the editor is left to a click on the profile gadget.
    if (hooks.retargetProfileEditor != nullptr && p.WetProfile != nullptr) {
        hooks.retargetProfileEditor(p.WetProfile, CbProfileChanged, tool);
    }
    cAIRequester* panel = nPanelRows::OpenToolPanel(tool, CustomBrushPanelHeight(p.Stamp), CustomBrushPanelEvent);
    // Clearing the pointer makes CbPanelOpen answer false, so later refreshes do nothing and do
    // not write to a panel that is gone.
    if (panel == nullptr) {
        p.panel = nullptr;
        return;
    }
    // The order from here matters. The pointer is stored first because BindCurves and the refresh
    // read it from the tool, the gadgets are laid out next because both write into them, and the
    // frame selection comes last so that the stamp and preview match the current frame.
    p.panel = panel;
    if (p.opacityMap != nullptr) {
        p.opacityMap->MakeCurrent();
    }
    LayOutCbPanel(panel, tool);
    BindCurves(tool);
    RefreshCustomBrushPanel(tool);
    ShowCustomBrushFrame(tool, p.CurrentImage);
}

// Goes one way, from the stored settings to the gadgets, and reads no field back. An entry still
// being typed is therefore overwritten by the stored value.
void RefreshCustomBrushPanel(cCustomBrushTool* tool) {
    if (!CbPanelOpen(tool)) {
        return;
    }
    cCustomBrushParams& p = tool->brush;
    cAIRequester* panel = p.panel;
    ShowHandleModeInPanel(panel, p.Handle);
    ShowAnimModeInPanel(panel, p.Anim, p.AnimInvert != 0);
    cAIRequester::SelectGadget(panel, kCbPanelStepToggle, p.StepOn != 0);
    cAIRequester::SelectGadget(panel, kCbPanelDryToggle, p.Dry != 0);
    cAIRequester::SelectGadget(panel, kCbPanelWrapToggle, p.WrapToScreen != 0);
    cAIRequester::SelectGadget(panel, kCbPanelProjectionToggle, p.Projection != 0);
    SetSubPixelLabel(panel, p.SubPixel);
    SetStampLabel(tool);
    const struct {
        int32_t field;
        double value;
    } fields[] = {{kCbPanelSmearField, p.Smear}, {kCbPanelShiftField, p.Shift}, {kCbPanelOpacityField, p.Opacity},
                  {kCbPanelSizeField, p.Size},   {kCbPanelAngleField, p.Angle}, {kCbPanelJitterField, p.Jitter},
                  {kCbPanelStepField, p.StepVal}};
    for (const auto& field : fields) {
        // The shift and smear fields are missing in some stamp modes, so each field is looked up
        // before it is written.
        if (panel->HasGadget(field.field)) {
            ShowCbReal(panel, field.field, field.value);
        }
    }
    BindCurves(tool);
    DrawProfilePreview(panel, p.WetProfile, kCbPanelProfile);
    // The preview follows the brush too: a brush replaced while the panel is open shows at once.
    cCustomBrushImage* brush = BrushInUse(tool);
    const int32_t frames = FrameCountInUse(tool);
    // A brush with a single frame is asked for with -1 and not with CurrentImage. Without a brush
    // the frame stays null and the preview shows the bare checkerboard.
    const cRGBABlock* frame = brush != nullptr ? GetCustomBrushFrame(brush, frames > 1 ? p.CurrentImage : -1) : nullptr;
    RefreshCustomBrushPreview(tool, frame, brush != nullptr ? brush->PixelAspect() : 1.0);
}

void ShowCustomBrushHandleChoice(cCustomBrushTool* tool) {
    if (CbPanelOpen(tool)) {
        ShowHandleModeInPanel(tool->brush.panel, tool->brush.Handle);
    }
}

void ReleaseCustomBrushPanel(cCustomBrushTool* tool) {
    if (tool == nullptr) {
        return;
    }
    // The curves have to be released first: this test reads the panel pointer that LetGoOfPanel is
    // given next.
    if (CbPanelOpen(tool)) {
        UnbindCurves(tool);
    }
    nPanelRows::LetGoOfPanel(tool->brush.panel);
}

int64_t CustomBrushPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cCustomBrushTool* tool = PanelTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // The cast is made ahead of the switch for every code, but just the pointer cases read through
    // it. Typing and scroll events carry other records and cast data for themselves.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kCbEventOpened:
        // Set when the panel opens and taken back to 0 in CbPanelDeleted.
        panel->SetSizingFlags(1);
        return 1;
    case kCbEventDeleted:
        CbPanelDeleted(panel, tool);
        return 1;
    case kCbEventFieldEdited:
        CbFilterTyping(data);
        return 1;
    case kCbEventPressed:
        // The one case whose answer can be 0, which happens for the curve buttons; all others
        // answer 1.
        return pointer != nullptr ? CbPanelPressed(panel, tool, *pointer) : 1;
    case kCbEventReleased:
        if (pointer != nullptr) {
            CbPanelReleased(panel, tool, *pointer);
        }
        return 1;
    case kCbEventStep:
        if (pointer != nullptr) {
            CbPanelStepped(panel, tool, pointer->gadget, pointer->value);
        }
        return 1;
    case kCbEventDialReleased:
        if (pointer != nullptr && pointer->gadget == kCbPanelAngleDial) {
            CloseAngleDial();
        }
        return 1;
    case kCbEventTimer:
        CbPanelTimer(tool);
        return 1;
    case kCbEventScrollMoved:
    case kCbEventScrollReleased: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(data);
        if (scroll != nullptr && scroll->gadget == kCbPanelFrameScroller) {
            // Letting go of the scroller removes the on-canvas feedback at once, while during the
            // move it is left to the timer. Both events then select the frame.
            if (code == kCbEventScrollReleased) {
                tool->brush.feedbackTime = 0.0;
                GetMainPaintContext().ClearFeedbackRect();
            }
            ShowCustomBrushFrame(tool, scroll->valueX);
        }
        return 1;
    }
    default:
        return 1;
    }
}

void ShowHandleModeInPanel(cAIRequester* panel, int32_t mode) {
    // A mode outside the table leaves the present label standing and does not read past the end of
    // the array.
    if (panel == nullptr || mode < 0 || mode >= int32_t(std::size(kCbHandleLabels))) {
        return;
    }
    panel->SetGadgetLabelAlign(kCbPanelHandleChoice, kCbAlignLeft, CbText(kCbHandleLabels[mode]));
}

void ShowAnimModeInPanel(cAIRequester* panel, int32_t mode, bool invert) {
    if (panel == nullptr) {
        return;
    }
    // An inverted channel shows as a minus in front of the mode's name, so the label carries both
    // settings.
    cWString label = invert ? cWString(u"-") : cWString();
    label += GetAnimModeName(mode);
    panel->SetGadgetLabelAlign(kCbPanelAnimChoice, kCbAlignLeft, label);
}

void SetSubPixelLabel(cAIRequester* panel, int32_t mode) {
    if (panel == nullptr || mode < 0 || mode >= int32_t(std::size(kCbSubPixelLabels))) {
        return;
    }
    panel->SetGadgetLabel(kCbPanelSubPixelChoice, CbText(kCbSubPixelLabels[mode]));
}

void SetStampLabel(cCustomBrushTool* tool) {
    if (!CbPanelOpen(tool)) {
        return;
    }
    const int32_t mode = tool->brush.Stamp;
    // Unlike the handle and sub-pixel labels this one reads the mode from the tool, so Stamp must
    // be set before the call.
    if (mode >= 0 && mode < kCustomBrushStampCount) {
        tool->brush.panel->SetGadgetLabel(kCbPanelStampChoice, CbText(kCbStampLabels[mode]));
    }
}

void ShowAngleInPanel() {
    // For callers without a tool at hand: it is looked up by kind. Just the number in the field is
    // updated; an open dial is not redrawn.
    cCustomBrushTool* tool = AsCustomBrushTool(GetToolOfKind(kToolKindCustomBrush));
    if (CbPanelOpen(tool)) {
        ShowCbReal(tool->brush.panel, kCbPanelAngleField, tool->brush.Angle);
    }
}

// The caller takes ownership of the result. It is null for a size below 1 or when memory runs out;
// a null or empty frame still gives an image, the checkerboard alone.
cRGBABlock* MakeCustomBrushPreviewImage(const cRGBABlock* frame, double pixelAspect, int32_t stampMode, int32_t width,
                                        int32_t height) {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (!image || !image->HasPixels()) {
        return nullptr;
    }
    if (frame != nullptr && frame->Width() > 0 && frame->Height() > 0) {
        // The frame as it looks on screen: its width stretched by the pixel aspect, fitted whole and centred.
        const double aspect = pixelAspect > 0.0 && std::isfinite(pixelAspect) ? pixelAspect : 1.0;
        const double shownWidth = frame->Width() * aspect;
        // The smaller of the two ratios fits the whole frame. A 40 x 20 frame with aspect 2 counts
        // as 80 x 20; in an 81 x 81 box the scale is min(1.0125, 4.05) = 1.0125, which gives 81 x
        // 20. The lower clamp keeps a very thin frame at least one pixel thick.
        const double scale = std::min(width / shownWidth, double(height) / frame->Height());
        const int32_t w = std::clamp(int32_t(std::lround(shownWidth * scale)), 1, width);
        const int32_t h = std::clamp(int32_t(std::lround(frame->Height() * scale)), 1, height);
        std::unique_ptr<cRGBABlock> scaled(new (std::nothrow) cRGBABlock(w, h));
        if (!scaled || !scaled->HasPixels()) {
            return nullptr;
        }
        frame->CopyScaledTo(0, scaled.get(), 0);
        // In these modes the preview shows the brush's shape in place of its colours. Each pixel
        // turns into a grey as bright as its alpha, so 255 gives white and 128 a mid grey, and the
        // alpha itself stays for the checkerboard.
        if (stampMode == 1 || stampMode == 5 || stampMode == 6 || stampMode == 7) {
            for (int32_t y = 0; y < h; ++y) {
                cRGBAPixel* row = scaled->Row(y);
                for (int32_t x = 0; x < w; ++x) {
                    row[x].r = row[x].g = row[x].b = row[x].a;
                }
            }
        }
        // The copy relies on the clamps above: w and h do not exceed the box, so the centring
        // offsets are 0 or more. The 81 x 20 example lands at 0, 30.
        scaled->CopyRectUnclipped(0, 0, image.get(), (width - w) / 2, (height - h) / 2, w, h);
    }
    image->CompositeOnCheckerboard(0xFF929292u, 0xFF6E6E6Eu, 8);
    return image.release();
}

void RefreshCustomBrushPreview(cCustomBrushTool* tool, const cRGBABlock* frame, double pixelAspect) {
    // During a stroke neither the counter nor the picture is touched.
    if (!CbPanelOpen(tool) || tool->brush.strokeActive != 0) {
        return;
    }
    cAIRequester* panel = tool->brush.panel;
    ShowFrameCounter(tool);
    int32_t width = 0;
    int32_t height = 0;
    // Below 3 pixels nothing would remain inside the frame, since 2 are taken off each measure.
    // The counter has been updated by then, so it is right even when the picture is skipped.
    if (cAIRequester::GetGadgetSize(panel, kCbPanelPreview, &width, &height) == 0 || width < 3 || height < 3) {
        return;
    }
    // The gadget's frame takes a pixel on each side.
    cRGBABlock* image = MakeCustomBrushPreviewImage(frame, pixelAspect, tool->brush.Stamp, width - 2, height - 2);
    if (image != nullptr) {
        cAIRequester::SetGadgetImage(panel, kCbPanelPreview, image, 0);
    }
}

void DrawProfilePreview(cAIRequester* panel, cProfile* profile, int32_t gadget) {
    if (panel == nullptr || profile == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetGadgetSize(panel, gadget, &width, &height) == 0) {
        return;
    }
    // Outside the flat scheme 3 pixels come off each measure, so 88 x 44 becomes 85 x 41, with at
    // least 4 left.
    if (GetColorScheme().mFlat == 0) {
        width = std::max(4, width - 3);
        height = std::max(4, height - 3);
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    const cRGBAPixel background = ArgbPixel(GetSchemeColor(10) | 0xFF000000u);
    const cRGBAPixel line = ArgbPixel(GetSchemeColor(33) | 0xFF000000u);
    image->FillRect(0, 0, width - 1, height - 1, &background);
    // Draws the profile as filled columns, mirrored: the left column takes the value at 1.0 and
    // the right one the value at 0. In an 85 x 41 image column 42 reads the profile at 0.5; a
    // value of 0.5 there gives top = 40 - 20 = 20, and a value of 0 still draws one pixel at the
    // bottom.
    for (int32_t i = 0; i < width; ++i) {
        const double value = std::clamp(profile->EvaluateAt(1.0 - double(i) / (width - 1)), 0.0, 1.0);
        const int32_t top = height - 1 - int32_t(value * (height - 1));
        cRGBABlock::DrawLine(image, i, height - 1, i, top, &line);
    }
    cAIRequester::SetGadgetImage(panel, gadget, image, 0);
}

void ShowCustomBrushFrame(cCustomBrushTool* tool, int32_t frame) {
    // The frame is selected even with the panel closed, so this also serves callers that just want
    // the frame changed; the preview refresh makes its own check for an open panel.
    if (tool == nullptr) {
        return;
    }
    // The stroke's frame selection: CurrentImage within the frame count, and the stamp prepared from that frame.
    SelectCustomBrushFrame(tool, frame);
    // Read after the selection, because CurrentImage may differ from the frame that was asked for.
    cCustomBrushImage* brush = BrushInUse(tool);
    const int32_t frames = FrameCountInUse(tool);
    const cRGBABlock* image = brush != nullptr ? GetCustomBrushFrame(brush, frames > 1 ? tool->brush.CurrentImage : -1)
                                               : nullptr;
    RefreshCustomBrushPreview(tool, image, brush != nullptr ? brush->PixelAspect() : 1.0);
}
