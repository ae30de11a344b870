/*
 * Edits the size, rotation, outline, flips, transparency and opacity map of the current custom
 * brush, from a panel or by single commands. One shared parameter set, gEditParams, is the working
 * copy: panel events, arrow steps and pointer drags write to it, and EditOf turns it into the
 * request handed to the rebuild. Panel changes mostly end in a preview, while the apply button and
 * the single commands commit. The free resize and rotate drags run as callback tools, keep their
 * unfinished frame in gPanel and copy the result into gEditParams on release. The helpers that
 * show values do nothing while the panel is closed, so the commands also work without it.
 */
#include "tools/custom_brush/custom_brush_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_rebuild.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/callback_tool.h"

namespace {

constexpr int32_t kMaxBrushSide = 65536;
// Upper limit of BorderWidth for the typed field, the arrows and the outline command alike.
constexpr int32_t kMaxOutline = 20;
constexpr uint32_t kFrameColour = 0xFFFF0000u;

// Toolkit events of the panel.
constexpr uint32_t kEditOpened = 100;
constexpr uint32_t kEditClosing = 101;
constexpr uint32_t kEditTyping = 106;
constexpr uint32_t kEditPressed = 200;
constexpr uint32_t kEditReleased = 201;
constexpr uint32_t kEditStepped = 212;
// A bit mask for the pen event's buttons: 0x1 is the button that drags, 0x2 abandons a running
// resize or rotation.
constexpr uint32_t kEditSecondButton = 0x2;

// Texts.
constexpr uint32_t kTextEditTitle = 23700;
constexpr uint32_t kTextEditWidth = 23710;
constexpr uint32_t kTextEditHeight = 23711;
constexpr uint32_t kTextEditOutline = 23712;
constexpr uint32_t kTextEditRotation = 23713;
constexpr uint32_t kTextEditProportional = 23718;
constexpr uint32_t kTextEditFree = 23720;
constexpr uint32_t kTextEditApply = 23730;
constexpr uint32_t kTextEditReset = 23258;
constexpr uint32_t kTextEditQuality = 23656;
constexpr uint32_t kTextEditOpacityMap = 24014;
constexpr uint32_t kTextDegrees = 1051;
constexpr uint32_t kHelpEditFree = 23750;
constexpr uint32_t kHelpEditColour = 23751;
constexpr uint32_t kHelpEditReset = 23752;
constexpr uint32_t kHelpEditWidth = 23760;
constexpr uint32_t kHelpEditHeight = 23761;
constexpr uint32_t kHelpEditRotation = 23762;
constexpr uint32_t kHelpEditOutline = 23763;
constexpr uint32_t kHelpEditProportional = 23776;
constexpr uint32_t kHelpEditApply = 23780;
constexpr uint32_t kHelpEditQuality = 23657;
constexpr uint32_t kHelpEditOpacityMap = 24065;
constexpr uint32_t kHelpEditOpacityPicture = 24070;
// The quality's texts for 0 to 3.
constexpr uint32_t kQualityTexts[4] = {23646, 23648, 23647, 10023649};

// Labels and separators.
constexpr int32_t kEditLabelProportional = 245;
constexpr int32_t kEditLabelWidth = 8;
constexpr int32_t kEditLabelHeight = 13;
constexpr int32_t kEditLabelRotation = 18;
constexpr int32_t kEditLabelOutline = 23;
constexpr int32_t kEditLabelQuality = 26;
constexpr int32_t kEditLabelOpacityMap = 92;
constexpr int32_t kEditSeparators[4] = {65, 66, 67, 68};

// The twelve icon buttons, two rows.
struct cEditIcon {
    int32_t id;
    const char16_t* icon;
    const char16_t* fallback; // the label when the icon is missing
    uint32_t help;
    const char16_t* action;
};
// The order is the layout: AddIconRow takes entries 0 to 5 for the upper row and 6 to 11 for the
// lower, so each doubling or flip stands above its counterpart. Moving an entry moves its button,
// while the id decides what EditReleased does with it.
constexpr cEditIcon kEditIcons[12] = {
    {kBrushEditDouble, u"ToolCustomBrushEditDoubleXY.dip", u"x2", 23768, u"DoubleBrush"},
    {kBrushEditDoubleWidth, u"ToolCustomBrushEditDoubleX.dip", u"W2", 23770, u"DoubleBrushX"},
    {kBrushEditDoubleHeight, u"ToolCustomBrushEditDoubleY.dip", u"H2", 23771, u"DoubleBrushY"},
    {kBrushEditRotateLeft, u"ToolCustomBrushEditRotate90.dip", u"-90", 23772, u"RotBrush90"},
    {kBrushEditFlipX, u"ToolCustomBrushEditFlipX.dip", u"FX", 23766, u"FlipBrushX"},
    {kBrushEditOptimize, u"ToolCustomBrushEditOptimize.dip", u"Op", 23765, u"OptimizeBrush"},
    {kBrushEditHalf, u"ToolCustomBrushEditHalfXY.dip", u"/2", 23769, u"HalfBrush"},
    {kBrushEditHalveWidth, u"ToolCustomBrushEditHalfX.dip", u"W/", 23773, u"BrushHalveWidth"},
    {kBrushEditHalveHeight, u"ToolCustomBrushEditHalfY.dip", u"H/", 23774, u"BrushHalveHeight"},
    {kBrushEditRotateRight, u"ToolCustomBrushEditRotate-90.dip", u"+90", 23775, u"RotBrush270"},
    {kBrushEditFlipY, u"ToolCustomBrushEditFlipY.dip", u"FY", 23767, u"FlipBrushY"},
    {kBrushEditOpaque, u"ToolCustomBrushEditOpacity.dip", u"Tr", 23764, u"BrushRemoveTrans"},
};

// Layout in interface units inside the window's inner area.
constexpr int32_t kEditLeft = 2;
// The window width less 2 units on either side; kEditLeft is the left one of these margins.
constexpr int32_t kEditWidth = kBrushEditPanelWidth - 4;
constexpr int32_t kEditRight = kEditLeft + kEditWidth;
constexpr int32_t kEditIcon = 25;
constexpr int32_t kEditRow = 17;
constexpr int32_t kEditGap = 2;
constexpr int32_t kEditArrows = 21;
constexpr int32_t kEditSmallButton = 17;
constexpr int32_t kEditPicture = 89;
const cWString kEditSection(u"CustomBrushEdit");

// Shared by the panel, the drags and the single commands, and open to other code through
// GetBrushEditParams. Loading parameters from the tool overwrites the whole set, so any value of
// one's own has to be written after the load.
cCustomBrushEditParams gEditParams;
// The window pointer and place, the proportional lock, and the state of the running drag: origin,
// size, angle, corners and dragCount. Both drags use the same fields, so each start sets up those
// it depends on.
cBrushEditPanelState gPanel;

const cWString& EditText(uint32_t id) {
    return GetLocalizedText(id);
}

// The stored pointer alone is not enough, since the window may have gone since it was stored; the
// toolkit is asked whether it still exists. Code that touches gPanel.panel directly has to ask
// here first.
bool EditPanelOpen() {
    return gPanel.panel != nullptr && IsRequesterValid(gPanel.panel);
}

cIntRect EditRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// Rotation one step on: above 359 it comes back by a turn, below -359 too.
double WrapRotation(double degrees) {
    if (degrees > 359.0) {
        degrees -= 360.0;
    }
    if (degrees < -359.0) {
        degrees += 360.0;
    }
    return degrees;
}

// A typed rotation brought into (-360, 360).
double FoldRotation(double degrees) {
    if (!std::isfinite(degrees)) {
        return 0.0;
    }
    return std::fmod(degrees, 360.0);
}

// Takes 64 bits so that callers can add or double before the limit is applied: 40000 * 2 = 80000
// comes back as 65536, and 0 or a negative side as 1.
int32_t ClampSide(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, 1, kMaxBrushSide));
}

// Packs the channels as 0xAARRGGBB: a 255, r 16, g 32, b 48 gives 0xFF102030. The casts come
// before the shifts because an 8-bit channel would otherwise be promoted to signed int, where a
// shift by 24 can reach the sign bit.
uint32_t ArgbOf(const cRGBAPixel& pixel) {
    return uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
}

cCustomBrushTool* CurrentCustomBrushTool() {
    return AsCustomBrushTool(GetCurrentTool());
}

// The open project's aspect goes first, the paint context's is the substitute. The corner and
// pointer formulas divide by the result, so zero, negative and non-finite values are replaced by
// 1.
double PixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    const double aspect = clip != nullptr ? clip->mPixelAspect : GetMainPaintContext().pixelAspect;
    return aspect > 0.0 && std::isfinite(aspect) ? aspect : 1.0;
}

// ---- the panel's fields
// ----------------------------------------------------------------------------------------------

void ShowEditInteger(int32_t gadget, int32_t value) {
    if (EditPanelOpen()) {
        cAIRequester::SetStringGadgetText(gPanel.panel, gadget, cWString::Format(u"%d", int(value)));
    }
}

void ShowEditRotation(double value) {
    if (EditPanelOpen()) {
        cAIRequester::SetStringGadgetText(gPanel.panel, kBrushEditRotationField, cWString::Format(u"%.2f", value));
    }
}

void ShowEditToggle(int32_t gadget, int32_t on) {
    if (EditPanelOpen()) {
        cAIRequester::SelectGadget(gPanel.panel, gadget, on != 0);
    }
}

// The swatch is forced opaque so that a colour with low alpha can still be seen; BorderColor
// itself keeps the alpha it was given.
void ShowOutlineColour(uint32_t colour) {
    if (EditPanelOpen()) {
        gPanel.panel->SetGadgetColor(kBrushEditOutlineColour, colour | 0xFF000000u, 0);
    }
}

// Writes every field from gEditParams and the lock from gPanel. It needs gPanel.panel to be set
// already, otherwise each helper returns without showing anything.
void ShowAllEditValues() {
    const cCustomBrushEditParams& p = gEditParams;
    ShowEditInteger(kBrushEditWidthField, p.Width);
    ShowEditInteger(kBrushEditHeightField, p.Height);
    ShowEditRotation(p.Rotation);
    ShowEditInteger(kBrushEditOutlineField, p.BorderWidth);
    ShowOutlineColour(p.BorderColor);
    ShowEditToggle(kBrushEditFlipX, p.FlipX);
    ShowEditToggle(kBrushEditFlipY, p.FlipY);
    ShowEditToggle(kBrushEditOptimize, p.Optimize);
    ShowEditToggle(kBrushEditOpaque, p.Opaque);
    ShowEditToggle(kBrushEditOpacityMap, p.OpacityMap_On);
    ShowEditToggle(kBrushEditProportional, gPanel.proportional);
    if (EditPanelOpen()) {
        ShowBrushEditFilter(gPanel.panel, p.ResampleQuality);
    }
}

// The fields the step changed, shown again in the open panel.
void ShowStep(eBrushEditStep step) {
    const cCustomBrushEditParams& p = gEditParams;
    switch (step) {
    case eBrushEditStep::kOutline:
        ShowEditInteger(kBrushEditOutlineField, p.BorderWidth);
        break;
    case eBrushEditStep::kHalf:
    case eBrushEditStep::kDouble:
        ShowEditInteger(kBrushEditWidthField, p.Width);
        ShowEditInteger(kBrushEditHeightField, p.Height);
        break;
    case eBrushEditStep::kHalveWidth:
    case eBrushEditStep::kDoubleWidth:
        ShowEditInteger(kBrushEditWidthField, p.Width);
        break;
    case eBrushEditStep::kHalveHeight:
    case eBrushEditStep::kDoubleHeight:
        ShowEditInteger(kBrushEditHeightField, p.Height);
        break;
    case eBrushEditStep::kRotate90:
        ShowEditRotation(p.Rotation);
        break;
    case eBrushEditStep::kFlipX:
        ShowEditToggle(kBrushEditFlipX, p.FlipX);
        break;
    case eBrushEditStep::kFlipY:
        ShowEditToggle(kBrushEditFlipY, p.FlipY);
        break;
    case eBrushEditStep::kOptimize:
        ShowEditToggle(kBrushEditOptimize, p.Optimize);
        break;
    case eBrushEditStep::kRemoveTransparency:
        ShowEditToggle(kBrushEditOpaque, p.Opaque);
        break;
    }
}

// ---- the rebuild
// -----------------------------------------------------------------------------------------------------

cCustomBrushEdit EditOf(const cCustomBrushEditParams& e) {
    cCustomBrushEdit edit;
    edit.width = e.Width;
    edit.height = e.Height;
    edit.rotation = e.Rotation;
    edit.borderWidth = e.BorderWidth;
    edit.borderColour = &e.BorderColor;
    edit.opaque = e.Opaque;
    edit.flipX = e.FlipX;
    edit.flipY = e.FlipY;
    edit.optimize = e.Optimize;
    edit.opacityMapOn = e.OpacityMap_On;
    edit.resampleQuality = e.ResampleQuality;
    return edit;
}

// The shared start of the operations: the custom brush of the current tool and the parameters loaded from it.
bool LoadForOperation() {
    if (GetContextCustomBrush(&GetMainPaintContext()) == nullptr) {
        return false;
    }
    return GetCustomBrushEditParams(gEditParams);
}

// ---- the panel's layout
// ------------------------------------------------------------------------------------------------

void AddIconRow(cAIRequester* panel, int32_t top, int32_t first) {
    int32_t x = kEditLeft;
    for (int32_t i = 0; i < 6; ++i) {
        const cEditIcon& icon = kEditIcons[first + i];
        if (i > 0) {
            // What six icons leave of the row width is shared among the five gaps between them; i
            // - 1 is the index of the gap just crossed, so the first icon stays at the left edge.
            x += kEditIcon + SpreadRemainder(kEditWidth - 6 * kEditIcon, 5, i - 1);
        }
        cRGBABlock* image = LoadThemeIcon(cWString(icon.icon));
        // A missing theme icon does not lose the button: it then carries the short fallback text,
        // such as "x2". With an image the label stays empty.
        panel->AddActionButton(icon.id, EditRect(x, top, kEditIcon, kEditIcon),
                               image != nullptr ? cWString() : cWString(icon.fallback));
        if (image != nullptr) {
            // The gadget is given a clone, so the block returned by LoadThemeIcon is not the one
            // handed over.
            cAIRequester::SetGadgetImage(panel, icon.id, cRGBABlock::Clone(image), 0);
        }
        panel->SetGadgetHelp(icon.id, EditText(icon.help), cWString(icon.action));
        panel->SetGadgetHighlight(icon.id, true);
    }
}

// One field row: the label, the state (or drag) button, the field and its arrows.
void AddFieldRow(cAIRequester* panel, int32_t top, int32_t label, uint32_t labelText, int32_t button, int32_t field,
                 int32_t arrows, uint32_t help, const char16_t* action, bool dragButton) {
    const int32_t arrowsX = kEditRight - kEditArrows;
    const int32_t fieldX = kEditLeft + kEditWidth / 2;
    const int32_t buttonX = fieldX - 20;
    panel->AddTextAligned(label, EditRect(kEditLeft, top, buttonX - 4 - kEditLeft, kEditRow), EditText(labelText), 0);
    if (dragButton) {
        panel->AddDragButton(button, EditRect(buttonX, top, kEditSmallButton, kEditSmallButton), cWString());
        panel->SetGadgetHelp(button, EditText(kHelpEditColour), cWString());
    } else {
        panel->AddStatButton(button, EditRect(buttonX, top, kEditSmallButton, kEditSmallButton),
                             EditText(kTextEditFree));
        panel->SetGadgetHelp(button, EditText(kHelpEditFree),
                             cWString(button == kBrushEditRotate ? u"RotateBrush" : u"SelectResizeBrush"));
    }
    panel->AddStringGadget(field, EditRect(fieldX, top, arrowsX - 4 - fieldX, kEditRow), cWString());
    panel->SetGadgetHelp(field, EditText(help), cWString(action != nullptr ? action : u""));
    panel->AddGadgetKind14(arrows, EditRect(arrowsX, top, kEditArrows, kEditRow), cWString());
}

// Builds the gadgets from top to bottom with a running y, so inserting a row shifts all that
// follows, and kBrushEditPanelHeight has to leave room for it. The toggles take their first state
// from gPanel and gEditParams, which is why the parameters are loaded before this runs.
void LayOutEditPanel(cAIRequester* panel) {
    int32_t y = kEditGap;
    AddIconRow(panel, y, 0);
    y += kEditIcon + kEditGap;
    AddIconRow(panel, y, 6);
    y += kEditIcon + kEditGap;
    panel->AddSeparator(kEditSeparators[0], 0, EditRect(kEditLeft, y, kEditWidth, 2), cWString());
    y += 2 + kEditGap;
    panel->AddToggleGadget(kBrushEditProportional, EditRect(kEditRight - 21, y, 21, kEditRow), cWString(),
                           gPanel.proportional != 0);
    panel->SetGadgetHelp(kBrushEditProportional, EditText(kHelpEditProportional), cWString());
    panel->AddTextAligned(kEditLabelProportional, EditRect(kEditLeft, y, kEditWidth - 21 - 4, kEditRow),
                          EditText(kTextEditProportional), 0);
    y += kEditRow + kEditGap;
    AddFieldRow(panel, y, kEditLabelWidth, kTextEditWidth, kBrushEditWidthResize, kBrushEditWidthField,
                kBrushEditWidthArrows, kHelpEditWidth, nullptr, false);
    y += kEditRow + kEditGap;
    AddFieldRow(panel, y, kEditLabelHeight, kTextEditHeight, kBrushEditHeightResize, kBrushEditHeightField,
                kBrushEditHeightArrows, kHelpEditHeight, nullptr, false);
    y += kEditRow + kEditGap;
    AddFieldRow(panel, y, kEditLabelRotation, kTextEditRotation, kBrushEditRotate, kBrushEditRotationField,
                kBrushEditRotationArrows, kHelpEditRotation, nullptr, false);
    panel->SetStringGadgetSuffix(kBrushEditRotationField, EditText(kTextDegrees));
    y += kEditRow + kEditGap;
    AddFieldRow(panel, y, kEditLabelOutline, kTextEditOutline, kBrushEditOutlineColour, kBrushEditOutlineField,
                kBrushEditOutlineArrows, kHelpEditOutline, u"OutlineBrush", true);
    y += kEditRow + kEditGap;
    const int32_t buttonX = kEditLeft + kEditWidth / 2 - 20;
    panel->AddTextAligned(kEditLabelQuality, EditRect(kEditLeft, y, buttonX - 4 - kEditLeft, kEditRow),
                          EditText(kTextEditQuality), 0);
    panel->AddValueField(kBrushEditQuality, EditRect(buttonX, y, kEditRight - buttonX, kEditRow), cWString());
    panel->SetGadgetHelp(kBrushEditQuality, EditText(kHelpEditQuality), cWString());
    y += kEditRow + kEditGap;
    panel->AddSeparator(kEditSeparators[1], 0, EditRect(kEditLeft, y, kEditWidth, 2), cWString());
    y += 2 + kEditGap;
    panel->AddToggleGadget(kBrushEditOpacityMap, EditRect(kEditRight - 21, y, 21, kEditRow), cWString(),
                           gEditParams.OpacityMap_On != 0);
    panel->SetGadgetHelp(kBrushEditOpacityMap, EditText(kHelpEditOpacityMap), cWString());
    panel->AddTextAligned(kEditLabelOpacityMap, EditRect(kEditLeft, y, kEditWidth - 21 - 4, kEditRow),
                          EditText(kTextEditOpacityMap), 0);
    y += kEditRow + kEditGap;
    panel->AddButton(kBrushEditOpacityPicture, EditRect(kEditRight - kEditPicture, y, kEditPicture, kEditPicture),
                     cWString(), 0);
    panel->SetGadgetHelp(kBrushEditOpacityPicture, EditText(kHelpEditOpacityPicture), cWString());
    y += kEditPicture + kEditGap;
    panel->AddSeparator(kEditSeparators[2], 0, EditRect(kEditLeft, y, kEditWidth, 2), cWString());
    y += 2 + kEditGap;
    panel->AddActionButton(kBrushEditReset, EditRect(kEditLeft + kEditWidth / 2, y, kEditWidth / 2, kEditRow),
                           EditText(kTextEditReset));
    panel->SetGadgetHelp(kBrushEditReset, EditText(kHelpEditReset), cWString(u"ResetTool"));
    y += kEditRow + kEditGap;
    panel->AddSeparator(kEditSeparators[3], 0, EditRect(kEditLeft, y, kEditWidth, 2), cWString());
    y += 2 + kEditGap;
    panel->AddActionButton(kBrushEditApply, EditRect(kEditLeft, y, kEditWidth, kEditRow), EditText(kTextEditApply));
    panel->SetGadgetHelp(kBrushEditApply, EditText(kHelpEditApply), cWString());
}

void ShowOpacityPicture() {
    if (!EditPanelOpen()) {
        return;
    }
    // The preview is made at the scaled pixel size, because kEditPicture is in interface units. If
    // none can be made, the button keeps the picture it had.
    if (cRGBABlock* picture = MakeOpacityMapPreview(UiScale(kEditPicture)); picture != nullptr) {
        cAIRequester::SetGadgetImage(gPanel.panel, kBrushEditOpacityPicture, picture, 0);
    }
}

// ---- the panel's events
// ------------------------------------------------------------------------------------------------

int32_t FieldNumber(cAIRequester* panel, int32_t gadget) {
    const cNarrowText text(cAIRequester::GetGadgetText(panel, gadget));
    return int32_t(std::clamp<long>(std::strtol(text.View().data(), nullptr, 10), INT32_MIN, INT32_MAX));
}

double FieldReal(cAIRequester* panel, int32_t gadget) {
    const cNarrowText text(cAIRequester::GetGadgetText(panel, gadget));
    return std::strtod(text.View().data(), nullptr);
}

// The other side follows the source brush's proportions while the lock is on.
void FollowWidth() {
    cCustomBrushEditParams& p = gEditParams;
    if (gPanel.proportional != 0 && p.sourceWidth > 0) {
        p.Height = ClampSide(int64_t(double(p.Width) / p.sourceWidth * p.sourceHeight));
        ShowEditInteger(kBrushEditHeightField, p.Height);
    }
}

// The mirror of FollowWidth: for a 300 x 200 source, a height of 50 gives a width of 75. Neither
// function calls the other, so the side the user entered is not rounded a second time.
void FollowHeight() {
    cCustomBrushEditParams& p = gEditParams;
    if (gPanel.proportional != 0 && p.sourceHeight > 0) {
        p.Width = ClampSide(int64_t(double(p.Height) / p.sourceHeight * p.sourceWidth));
        ShowEditInteger(kBrushEditWidthField, p.Width);
    }
}

// Runs for each arrow step and changes parameters and fields without a preview. The preview comes
// with the release, where EditReleased returns true for the arrow gadgets, so holding an arrow
// does not rebuild the brush at every step.
void EditStepped(int32_t gadget, int32_t step) {
    cCustomBrushEditParams& p = gEditParams;
    switch (gadget) {
    case kBrushEditWidthArrows:
        p.Width = ClampSide(int64_t(p.Width) + step);
        ShowEditInteger(kBrushEditWidthField, p.Width);
        FollowWidth();
        break;
    case kBrushEditHeightArrows:
        p.Height = ClampSide(int64_t(p.Height) + step);
        ShowEditInteger(kBrushEditHeightField, p.Height);
        FollowHeight();
        break;
    case kBrushEditRotationArrows:
        p.Rotation = WrapRotation(p.Rotation + step);
        ShowEditRotation(p.Rotation);
        // The dial was opened by the press event on these same arrows and is redrawn here at the
        // new angle, until the release closes it.
        DrawAngleDial(p.Rotation);
        break;
    case kBrushEditOutlineArrows:
        p.BorderWidth = std::clamp(p.BorderWidth + step, 0, kMaxOutline);
        ShowEditInteger(kBrushEditOutlineField, p.BorderWidth);
        break;
    default:
        break;
    }
}

// The outline colour taken with the colour picker: followed while the pointer moves.
int32_t PickOutlineColour(void* userData, uint32_t colour, int32_t state) {
    (void)userData;
    (void)state;
    // Writes straight into gEditParams while the pointer is still moving. That is why EditReleased
    // remembers the old colour before it starts the picker.
    OnOutlineColorChosen(&GetMainPaintContext(), colour);
    return 1;
}

void PopQuality(cAIRequester* panel) {
    // The menu lists none, mip-map, filtered and automatic: qualities 0, 2, 1 and 3.
    static cWString labels[4];
    constexpr int32_t kMenuQualities[4] = {0, 2, 1, 3};
    // Four items are filled and the fifth stays as constructed; no count is passed to the menu
    // call, so keep that spare item when adding an entry.
    cAIMenuItem items[5];
    for (int32_t i = 0; i < 4; ++i) {
        labels[i] = EditText(kQualityTexts[kMenuQualities[i]]);
        items[i].label = &labels[i];
        // The item's id is the quality itself, not its place in the menu. The second line has id
        // 2, and the choice can be stored without being mapped back.
        items[i].id = kMenuQualities[i];
        items[i].flags = kMenuQualities[i] == gEditParams.ResampleQuality ? kMenuItemMarked : 0;
    }
    const int32_t chosen = PopupMenuItems(items, 0);
    // Any other result, such as a menu left without a choice, keeps the quality as it was. The
    // tool is still given the current value afterwards.
    if (chosen >= 0 && chosen <= 3) {
        gEditParams.ResampleQuality = chosen;
        ShowBrushEditFilter(panel, chosen);
    }
    cPaintContext& context = GetMainPaintContext();
    SetCustomBrushQuality(&context, gEditParams.ResampleQuality);
}

// Puts the parameters back to the unedited source and drops what the tool had built from the
// earlier edit. EditReleased returns true after it, so a preview with the fresh values follows.
void ResetEditParams(cAIRequester* panel) {
    cCustomBrushEditParams& p = gEditParams;
    // At least 1, so that a source size of 0 does not leave an empty side in the parameters.
    p.Width = std::max(1, p.sourceWidth);
    p.Height = std::max(1, p.sourceHeight);
    p.BorderWidth = 0;
    const cPaintContext& context = GetMainPaintContext();
    // The outline takes the current pen colour, or opaque black if the context has none.
    p.BorderColor = context.aPenColour != nullptr ? ArgbOf(*context.aPenColour) : 0xFF000000u;
    p.Rotation = 0.0;
    p.Opaque = p.FlipX = p.FlipY = p.Optimize = p.OpacityMap_On = 0;
    p.ResampleQuality = 1;
    // The editor is closed before the map it works on is reset, and the new picture is drawn after
    // the reset so that it shows the fresh map.
    CloseOpacityEditor();
    // The current map's two settings back to 1, and the tool given a fresh map.
    cOpacityMapping::SetXMode(1);
    cOpacityMapping::SetYMode(1);
    ResetCustomBrushOpacityMap(&GetMainPaintContext());
    ShowAllEditValues();
    ShowOpacityPicture();
    cAIRequester::SelectGadget(panel, kBrushEditQuality, true);
    if (cCustomBrushTool* tool = CurrentCustomBrushTool(); tool != nullptr) {
        cCustomBrushImage::Release(tool->brush.editedBrush);
        // Cleared right after the release so that the tool does not keep a pointer to a brush it
        // has given up.
        tool->brush.editedBrush = nullptr;
        tool->brush.processedFrameIndex = -1;
        if (tool->brush.Handle != kCustomBrushHandleFree) {
            UpdateHandlePoint(tool);
        }
        UnloadCustomBrushFrames(tool);
    }
}

// The drags have no flag of their own: the callback installed at the moment tells which one runs.
// The same test lets a second press on a drag button end the drag.
bool RotateDragRunning() {
    return GetCallbackToolData() == CustomBrushRotateDrag;
}

bool ResizeDragRunning() {
    return GetCallbackToolData() == CustomBrushResizeDrag;
}

void StartRotate(cAIRequester* panel) {
    if (RotateDragRunning()) {
        EndCallbackTool();
        return;
    }
    if (CurrentCustomBrushTool() == nullptr) {
        return;
    }
    cAIRequester::SelectGadget(panel, kBrushEditRotate, true);
    // Zero means that the main button has not gone down yet, so the frame still hangs on the
    // pointer.
    gPanel.dragCount = 0;
    // The drag turns a copy of the angle. gEditParams.Rotation changes on release, so abandoning
    // the drag leaves the old angle in place.
    gPanel.dragRotation = gEditParams.Rotation;
    gPanel.dragWidth = gEditParams.Width;
    gPanel.dragHeight = gEditParams.Height;
    StartCallbackToolWithOverlay(CustomBrushRotateDrag, EndRotate, nullptr, DrawRotateFrame);
}

// Released or changed: the gadget's step; false when the preview is not to follow.
bool EditReleased(cAIRequester* panel, int32_t gadget) {
    cCustomBrushEditParams& p = gEditParams;
    switch (gadget) {
    case kBrushEditWidthField:
        p.Width = ClampSide(FieldNumber(panel, gadget));
        ShowEditInteger(gadget, p.Width);
        FollowWidth();
        return true;
    case kBrushEditHeightField:
        p.Height = ClampSide(FieldNumber(panel, gadget));
        ShowEditInteger(gadget, p.Height);
        FollowHeight();
        return true;
    case kBrushEditWidthResize:
    case kBrushEditHeightResize:
        if (ResizeDragRunning()) {
            EndCallbackTool();
            return false;
        }
        // Ends another running callback tool before the flags below are set, since the end
        // handlers of both drags write applyAtEnd and would undo the new value.
        EndCallbackTool();
        // Tells the drag which side is measured and which is derived while the lock is on.
        // applyAtEnd stays 0 because a drag started from the panel leaves its result in the fields
        // for the user to apply.
        gPanel.widthLeads = gadget == kBrushEditWidthResize ? 1 : 0;
        gPanel.applyAtEnd = 0;
        BeginFreeResize();
        return false;
    case kBrushEditRotationField:
        p.Rotation = FoldRotation(FieldReal(panel, gadget));
        ShowEditRotation(p.Rotation);
        return true;
    case kBrushEditRotationArrows:
        CloseAngleDial();
        return true;
    case kBrushEditRotate:
        StartRotate(panel);
        return false;
    case kBrushEditOutlineField:
        p.BorderWidth = std::clamp(FieldNumber(panel, gadget), 0, kMaxOutline);
        ShowEditInteger(gadget, p.BorderWidth);
        return true;
    case kBrushEditOutlineColour: {
        const uint32_t kept = p.BorderColor;
        // A result of 0 means that no colour was taken. The picker has by then overwritten
        // BorderColor with colours passed on the way, so the kept one is restored in both the
        // parameters and the swatch.
        if (TrackPointerUntilClick(PickOutlineColour, nullptr) == 0) {
            p.BorderColor = kept;
            ShowOutlineColour(kept);
        }
        return true;
    }
    case kBrushEditProportional:
        gPanel.proportional = gPanel.proportional != 0 ? 0 : 1;
        cAIRequester::SelectGadget(panel, gadget, gPanel.proportional != 0);
        return false;
    case kBrushEditQuality:
        PopQuality(panel);
        return false;
    case kBrushEditFlipX:
        // The toggles hold 0 or 1, and 1 - x swaps them; a parameter set with any other value
        // would not switch cleanly between the two.
        p.FlipX = 1 - p.FlipX;
        ShowEditToggle(gadget, p.FlipX);
        return true;
    case kBrushEditFlipY:
        p.FlipY = 1 - p.FlipY;
        ShowEditToggle(gadget, p.FlipY);
        return true;
    case kBrushEditOptimize:
        p.Optimize = 1 - p.Optimize;
        ShowEditToggle(gadget, p.Optimize);
        return true;
    case kBrushEditOpaque:
        p.Opaque = 1 - p.Opaque;
        ShowEditToggle(gadget, p.Opaque);
        return true;
    case kBrushEditReset:
        ResetEditParams(panel);
        return true;
    case kBrushEditApply:
        CommitBrushEditParams(p);
        return false;
    case kBrushEditDouble:
    case kBrushEditDoubleWidth:
    case kBrushEditDoubleHeight:
        // Each test excludes the button for the other side, so the plain doubling button passes
        // both. These buttons act on the sides as named and do not consult the proportional lock.
        if (gadget != kBrushEditDoubleHeight) {
            p.Width = ClampSide(int64_t(p.Width) * 2);
        }
        if (gadget != kBrushEditDoubleWidth) {
            p.Height = ClampSide(int64_t(p.Height) * 2);
        }
        ShowEditInteger(kBrushEditWidthField, p.Width);
        ShowEditInteger(kBrushEditHeightField, p.Height);
        return true;
    case kBrushEditHalf:
    case kBrushEditHalveWidth:
    case kBrushEditHalveHeight:
        if (gadget != kBrushEditHalveHeight) {
            // Halving rounds down, 5 to 2, and stops at 1, so a side cannot vanish.
            p.Width = std::max(1, p.Width / 2);
        }
        if (gadget != kBrushEditHalveWidth) {
            p.Height = std::max(1, p.Height / 2);
        }
        ShowEditInteger(kBrushEditWidthField, p.Width);
        ShowEditInteger(kBrushEditHeightField, p.Height);
        return true;
    case kBrushEditRotateLeft:
    case kBrushEditRotateRight:
        // Folded rather than left to grow: -300 with the left button gives -390, which becomes
        // -30.
        p.Rotation = FoldRotation(p.Rotation + (gadget == kBrushEditRotateLeft ? -90.0 : 90.0));
        ShowEditRotation(p.Rotation);
        return true;
    case kBrushEditOpacityMap:
        p.OpacityMap_On = 1 - p.OpacityMap_On;
        ShowEditToggle(gadget, p.OpacityMap_On);
        return true;
    case kBrushEditOpacityPicture:
        // Opening the editor with the map off would show no effect on the brush, so the map is
        // switched on first. The preview is made here because this case returns false.
        if (p.OpacityMap_On == 0) {
            p.OpacityMap_On = 1;
            ShowEditToggle(kBrushEditOpacityMap, 1);
            PreviewBrushEditParams(p);
        }
        OpenOpacityEditor();
        return false;
    case kBrushEditWidthArrows:
    case kBrushEditHeightArrows:
    case kBrushEditOutlineArrows:
        return true;
    default:
        return false;
    }
}

// The transform frame's corners from the panel state.
void UpdateFrameCorners(double degrees) {
    ComputeBrushEditCorners(gPanel.originX, gPanel.originY, gPanel.dragWidth, gPanel.dragHeight, degrees, PixelAspect(),
                            gPanel.cornerX, gPanel.cornerY);
}

// The origin that puts corner 2 of the frame under the pointer.
void FollowPointer(int32_t a, int32_t b, double degrees, int32_t width, int32_t height) {
    const double t = degrees * std::numbers::pi / 180.0;
    const double aspect = PixelAspect();
    gPanel.originX = a - int32_t(std::sin(t) * height * aspect + std::cos(t) * width);
    gPanel.originY = b - int32_t((std::cos(t) * height * aspect - std::sin(t) * width) / aspect);
}

void RequestClipRedraw() {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
}

void DrawFrameEdges(cHudContext* overlay) {
    const cHudStyle red(kFrameColour);
    for (int32_t i = 0; i < 4; ++i) {
        // The modulo closes the outline: the fourth line runs from corner 3 back to corner 0.
        const int32_t j = (i + 1) % 4;
        overlay->DrawLine(cPoint2D(gPanel.cornerX[i], gPanel.cornerY[i]),
                          cPoint2D(gPanel.cornerX[j], gPanel.cornerY[j]), red);
    }
}

void DrawBrushFrameInQuad(cHudContext* overlay) {
    const cCustomBrushTool* tool = GetCustomBrushTool();
    if (tool == nullptr || tool->brush.sourceBrush == nullptr) {
        return;
    }
    // Takes the first frame of the source brush, not of the edited one. The corners already carry
    // the whole size and rotation, so an edited picture would have them applied twice.
    const cRGBABlock* frame = GetCustomBrushFrame(tool->brush.sourceBrush, 0);
    if (frame == nullptr) {
        return;
    }
    overlay->DrawWarpedImage(
        *frame, cPoint2D(gPanel.cornerX[0], gPanel.cornerY[0]), cPoint2D(gPanel.cornerX[1], gPanel.cornerY[1]),
        cPoint2D(gPanel.cornerX[2], gPanel.cornerY[2]), cPoint2D(gPanel.cornerX[3], gPanel.cornerY[3]), 1.0);
}

// The pointer's direction from the origin in degrees, 0 to 360, y counted upwards and scaled by the pixel aspect.
double DirectionFromOrigin(int32_t a, int32_t b) {
    const double dx = a - gPanel.originX;
    const double dy = -(b - gPanel.originY) * PixelAspect();
    double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (degrees < 0.0) {
        degrees += 360.0;
    }
    return degrees;
}

} // namespace

cCustomBrushEditParams& GetBrushEditParams() {
    return gEditParams;
}

cBrushEditPanelState& GetBrushEditPanelState() {
    return gPanel;
}

// Changes nothing but the parameters it is given: no panel, no brush. The caller shows and applies
// the result.
void StepBrushEditParams(cCustomBrushEditParams& p, eBrushEditStep step) {
    switch (step) {
    case eBrushEditStep::kOutline:
        p.BorderWidth = std::min(p.BorderWidth + 1, kMaxOutline);
        break;
    case eBrushEditStep::kHalf:
        p.Width = std::max(1, p.Width / 2);
        p.Height = std::max(1, p.Height / 2);
        break;
    case eBrushEditStep::kHalveWidth:
        p.Width = std::max(1, p.Width / 2);
        // The side that is not stepped is brought into range too: raised to 1 when halving, cut to
        // the maximum when doubling.
        p.Height = std::max(1, p.Height);
        break;
    case eBrushEditStep::kHalveHeight:
        p.Height = std::max(1, p.Height / 2);
        p.Width = std::max(1, p.Width);
        break;
    case eBrushEditStep::kDouble:
        // Doubled in 64 bits, because twice a large 32-bit side could overflow before the minimum
        // is taken.
        p.Width = int32_t(std::min<int64_t>(int64_t(p.Width) * 2, kMaxBrushSide));
        p.Height = int32_t(std::min<int64_t>(int64_t(p.Height) * 2, kMaxBrushSide));
        break;
    case eBrushEditStep::kDoubleWidth:
        p.Width = int32_t(std::min<int64_t>(int64_t(p.Width) * 2, kMaxBrushSide));
        p.Height = std::min(p.Height, kMaxBrushSide);
        break;
    case eBrushEditStep::kDoubleHeight:
        p.Height = int32_t(std::min<int64_t>(int64_t(p.Height) * 2, kMaxBrushSide));
        p.Width = std::min(p.Width, kMaxBrushSide);
        break;
    case eBrushEditStep::kRotate90:
        p.Rotation = WrapRotation(p.Rotation + 90.0);
        break;
    case eBrushEditStep::kFlipX:
        p.FlipX = 1 - p.FlipX;
        break;
    case eBrushEditStep::kFlipY:
        p.FlipY = 1 - p.FlipY;
        break;
    case eBrushEditStep::kOptimize:
        p.Optimize = 1 - p.Optimize;
        break;
    case eBrushEditStep::kRemoveTransparency:
        p.Opaque = 1 - p.Opaque;
        break;
    }
}

// The step starts from the tool's current edit, loaded afresh, and is committed at once, unlike
// the panel's buttons, which preview.
void RunBrushEditStep(eBrushEditStep step) {
    if (!LoadForOperation()) {
        return;
    }
    StepBrushEditParams(gEditParams, step);
    ShowStep(step);
    CommitBrushEditParams(gEditParams);
}

void OutlineCustomBrush() {
    if (!LoadForOperation()) {
        return;
    }
    StepBrushEditParams(gEditParams, eBrushEditStep::kOutline);
    const cPaintContext& context = GetMainPaintContext();
    if (context.aPenColour != nullptr) {
        // Has to follow the load, which would overwrite the colour. Without a pen colour the
        // loaded outline colour stays.
        gEditParams.BorderColor = ArgbOf(*context.aPenColour);
    }
    ShowStep(eBrushEditStep::kOutline);
    ShowOutlineColour(gEditParams.BorderColor);
    CommitBrushEditParams(gEditParams);
}

void SelectFreeResizeBrush() {
    // Comes first for two reasons: a resize still running would make BeginFreeResize return at
    // once, and its end handler would clear the applyAtEnd flag set below.
    EndCallbackTool();
    if (CurrentCustomBrushTool() == nullptr) {
        return;
    }
    // With the panel open its present values are the starting point, including changes not yet
    // applied. Only a closed panel needs them loaded from the tool.
    if (!EditPanelOpen() && !GetCustomBrushEditParams(gEditParams)) {
        return;
    }
    // There may be no apply button in view, so EndFreeResize has to commit the result itself.
    gPanel.applyAtEnd = 1;
    BeginFreeResize();
}

void CommitBrushEditParams(const cCustomBrushEditParams& params) {
    if (ApplyCustomBrushEdit(&GetMainPaintContext(), EditOf(params))) {
        RequestClipRedraw();
    }
}

void PreviewBrushEditParams(const cCustomBrushEditParams& params) {
    PreviewCustomBrushEdit(&GetMainPaintContext(), EditOf(params));
}

// ---- the panel
// -----------------------------------------------------------------------------------------------------------

void OpenBrushEditPanel(cPaintContext* context) {
    (void)context;
    if (EditPanelOpen()) {
        gPanel.panel->ShowOrRaise();
        return;
    }
    // Drops a pointer to a window that no longer exists before a new one is created; if that
    // fails, the state already says closed.
    gPanel.panel = nullptr;
    cAIRequester* panel = CreateRequester(gPanel.rect, 0, EditText(kTextEditTitle), CustomBrushEditEvent);
    if (panel == nullptr) {
        return;
    }
    // Before the layout, which reads the opacity map's state for its toggle.
    GetCustomBrushEditParams(gEditParams);
    LayOutEditPanel(panel);
    panel->Open();
    // Set before the values are shown, because the helpers write through gPanel.panel.
    gPanel.panel = panel;
    ShowAllEditValues();
    ShowOpacityPicture();
}

void CloseBrushEditPanel() {
    if (!EditPanelOpen()) {
        gPanel.panel = nullptr;
        return;
    }
    // Held in a local, since the closing event clears gPanel.panel.
    cAIRequester* panel = gPanel.panel;
    cAIRequester::Delete(panel);
    gPanel.panel = nullptr;
}

void LoadBrushEditPanelPosition() {
    int32_t x = 0;
    int32_t y = 0;
    // The suggested place is computed in screen pixels and serves as the default below. The stored
    // values are in interface units, so it is scaled back first and a saved place holds at another
    // interface scale.
    GetPopupPosition(x, y, UiScale(kBrushEditPanelWidth), UiScale(kBrushEditPanelHeight));
    x = UiUnscaleFloor(x);
    y = UiUnscaleFloor(y);
    // Zero-filled and read with a limit of 255, one less than its size. A stored text that is no
    // number gives 0.
    char buffer[256] = {};
    GetConfigStringA(kEditSection, cWString(u"WIN_X"), buffer, cWString::Format(u"%d", int(x)), 255);
    gPanel.rect.x = int32_t(std::strtol(buffer, nullptr, 10));
    GetConfigStringA(kEditSection, cWString(u"WIN_Y"), buffer, cWString::Format(u"%d", int(y)), 255);
    gPanel.rect.y = int32_t(std::strtol(buffer, nullptr, 10));
}

void SaveBrushEditPanelPosition() {
    // Closing first is what brings gPanel.rect up to date, as the place is taken from the window
    // in the closing event.
    CloseBrushEditPanel();
    SetConfigString(kEditSection, cWString(u"WIN_X"), cWString::Format(u"%d", int(gPanel.rect.x)));
    SetConfigString(kEditSection, cWString(u"WIN_Y"), cWString::Format(u"%d", int(gPanel.rect.y)));
}

void RefreshBrushEditSize() {
    if (!EditPanelOpen()) {
        return;
    }
    GetCustomBrushEditParams(gEditParams);
    ShowEditInteger(kBrushEditWidthField, gEditParams.Width);
    ShowEditInteger(kBrushEditHeightField, gEditParams.Height);
}

// The picture is renewed on every call with the panel open; the brush is rebuilt only for a
// non-zero apply, so a caller can skip the costlier part.
void RefreshCustomBrushOpacityPreview(int32_t apply) {
    if (!EditPanelOpen()) {
        return;
    }
    ShowOpacityPicture();
    if (apply != 0) {
        PreviewBrushEditParams(gEditParams);
    }
}

void ShowBrushEditFilter(cAIRequester* panel, int32_t value) {
    // The value indexes kQualityTexts, so anything outside 0 to 3 leaves the label unchanged.
    if (panel != nullptr && value >= 0 && value <= 3) {
        panel->SetGadgetLabel(kBrushEditQuality, EditText(kQualityTexts[value]));
    }
}

int32_t OnOutlineColorChosen(cPaintContext* context, uint32_t colour) {
    (void)context;
    gEditParams.BorderColor = colour;
    ShowOutlineColour(colour);
    return 1;
}

int64_t CustomBrushEditEvent(cAIRequester* panel, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEditOpened:
        // Stored here as well as in OpenBrushEditPanel, so the helpers can already reach the
        // window from the moment it reports itself open.
        gPanel.panel = panel;
        return 1;
    case kEditClosing: {
        // The inner area's place, as the window is created from it.
        gPanel.rect.x = UiUnscaleFloor(panel->mX + panel->mInnerLeft);
        gPanel.rect.y = UiUnscaleFloor(panel->mY + panel->mInnerTop);
        // A drag must not go on without its panel. It is ended while gPanel.panel is still set, so
        // that its end handler can run in the usual state.
        if (ResizeDragRunning() || RotateDragRunning()) {
            EndCallbackTool();
        }
        CloseOpacityEditor();
        gPanel.panel = nullptr;
        return 1;
    }
    case kEditTyping:
        // For this event data points to a text change, not to a pointer event. The text is
        // filtered in place: rotation may carry a sign, the sizes and the outline may not.
        if (auto* edit = static_cast<cStringChangeRecord*>(data); edit != nullptr) {
            if (edit->gadget == kBrushEditRotationField) {
                KeepSignedReal(edit->text);
            } else if (edit->gadget == kBrushEditWidthField || edit->gadget == kBrushEditHeightField ||
                       edit->gadget == kBrushEditOutlineField) {
                KeepUnsignedReal(edit->text);
            }
        }
        return 1;
    case kEditPressed:
        if (pointer != nullptr && pointer->gadget == kBrushEditRotationArrows) {
            OpenAngleDial(panel, kBrushEditRotationArrows, gEditParams.Rotation);
        }
        return 1;
    case kEditStepped:
        if (pointer != nullptr) {
            EditStepped(pointer->gadget, pointer->value);
        }
        return 1;
    case kEditReleased:
        // The gadget's step runs first and fills gEditParams; the preview then uses the finished
        // set.
        if (pointer != nullptr && EditReleased(panel, pointer->gadget)) {
            PreviewBrushEditParams(gEditParams);
        }
        return 1;
    default:
        return 1;
    }
}

// Corner 0 is the origin, 1 the end of the width edge, 2 the far corner and 3 the end of the
// height edge. Positive angles turn upwards on the screen. With origin 0, 0, size 100 x 50, 90
// degrees and aspect 2, corner 1 is 0, -50, corner 2 is 100, -50 and corner 3 is 100, 0. At 0
// degrees the aspect cancels out. It must not be 0.
void ComputeBrushEditCorners(double x0, double y0, double width, double height, double degrees, double aspect,
                             double cornerX[4], double cornerY[4]) {
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    cornerX[0] = x0;
    cornerY[0] = y0;
    cornerX[1] = x0 + width * c;
    cornerY[1] = y0 - width * s / aspect;
    cornerX[2] = x0 + width * c + height * aspect * s;
    cornerY[2] = y0 + (height * aspect * c - width * s) / aspect;
    cornerX[3] = x0 + height * aspect * s;
    cornerY[3] = y0 + height * aspect * c / aspect;
}

// Expects widthLeads and applyAtEnd to be set by the caller; it sets up the rest of the drag. A
// resize already running is left undisturbed.
void BeginFreeResize() {
    if (ResizeDragRunning()) {
        return;
    }
    ShowEditToggle(kBrushEditWidthResize, 1);
    ShowEditToggle(kBrushEditHeightResize, 1);
    // The frame starts with its far corner on the middle of the canvas; the first pointer move puts it under the
    // pointer.
    const cPaintContext& context = GetMainPaintContext();
    gPanel.dragWidth = gEditParams.Width;
    gPanel.dragHeight = gEditParams.Height;
    gPanel.originX = context.width / 2 - gPanel.dragWidth;
    gPanel.originY = context.height / 2 - int32_t(gPanel.dragHeight * PixelAspect());
    gPanel.dragCount = 0;
    UpdateFrameCorners(gEditParams.Rotation);
    StartCallbackToolWithOverlay(CustomBrushResizeDrag, EndFreeResize, nullptr, DrawFreeResizeFrame);
}

// Moves through three stages, told apart by dragCount and the main button. Before the press the
// frame hangs on the pointer by its far corner; the press fixes the origin; while held, the size
// follows the pointer; the release stores the size and ends the tool. The second button leaves at
// any stage without storing.
void CustomBrushResizeDrag(cShape* shape, cPenEvent& event) {
    (void)shape;
    if (CurrentCustomBrushTool() == nullptr) {
        EndCallbackTool();
        return;
    }
    cCustomBrushEditParams& p = gEditParams;
    const int32_t a = int32_t(event.x);
    const int32_t b = int32_t(event.y);
    if ((event.buttons & kEditSecondButton) != 0) {
        RequestClipRedraw();
        EndCallbackTool();
        return;
    }
    const bool held = (event.buttons & 1) != 0;
    if (gPanel.dragCount == 0 && !held) {
        FollowPointer(a, b, p.Rotation, p.Width, p.Height);
        gPanel.dragWidth = p.Width;
        gPanel.dragHeight = p.Height;
        UpdateFrameCorners(p.Rotation);
        RequestClipRedraw();
        return;
    }
    if (gPanel.dragCount == 0) {
        // Aligns the frame once more at the press, so that the size measured from the origin
        // begins at the present one and does not jump with the first movement.
        FollowPointer(a, b, p.Rotation, p.Width, p.Height);
        gPanel.dragWidth = p.Width;
        gPanel.dragHeight = p.Height;
        UpdateFrameCorners(p.Rotation);
        ++gPanel.dragCount;
        return;
    }
    if (held) {
        const double t = p.Rotation * std::numbers::pi / 180.0;
        const double aspect = PixelAspect();
        const double dx = a - gPanel.originX;
        const double dy = (b - gPanel.originY) * aspect;
        // Turns the pointer's offset back by the brush's angle, the inverse of the corner 2
        // formula. For the 100 x 50 frame at 90 degrees with aspect 1, the offset 50, -100 gives
        // width 100 and height 50 again.
        const double w = std::sin(-t) * dy + std::cos(-t) * dx;
        const double h = (std::cos(-t) * dy - std::sin(-t) * dx) / aspect;
        // Limited while still a double, since converting a value beyond the integer's range is
        // undefined. Dragging past the origin gives a negative size, which becomes 1.
        int32_t width = ClampSide(int64_t(std::clamp(w, -1e9, 1e9)));
        int32_t height = ClampSide(int64_t(std::clamp(h, -1e9, 1e9)));
        // The lock counts only for drags started from the panel. With a 200 x 100 source and the
        // width leading, a dragged width of 150 sets the height to 75, whatever the pointer's own
        // height says.
        if (gPanel.applyAtEnd == 0 && gPanel.proportional != 0 && p.sourceWidth > 0 && p.sourceHeight > 0) {
            if (gPanel.widthLeads != 0) {
                height = ClampSide(int64_t(double(width) / p.sourceWidth * p.sourceHeight));
            } else {
                width = ClampSide(int64_t(double(height) / p.sourceHeight * p.sourceWidth));
            }
        }
        gPanel.dragWidth = width;
        gPanel.dragHeight = height;
        UpdateFrameCorners(p.Rotation);
        RequestClipRedraw();
        ShowEditInteger(kBrushEditWidthField, width);
        ShowEditInteger(kBrushEditHeightField, height);
        ++gPanel.dragCount;
        return;
    }
    // Stored before the tool is ended, because EndFreeResize may commit gEditParams.
    p.Width = gPanel.dragWidth;
    p.Height = gPanel.dragHeight;
    ShowEditInteger(kBrushEditWidthField, p.Width);
    ShowEditInteger(kBrushEditHeightField, p.Height);
    EndCallbackTool();
}

void DrawFreeResizeFrame(cHudContext* overlay) {
    if (overlay == nullptr) {
        return;
    }
    DrawBrushFrameInQuad(overlay);
    DrawFrameEdges(overlay);
}

// Reached after a release as well as after a cancel. A cancelled drag has not touched gEditParams,
// so a commit then uses the size from before it.
void EndFreeResize(cShape* shape) {
    (void)shape;
    gPanel.widthLeads = 0;
    ShowEditToggle(kBrushEditWidthResize, 0);
    ShowEditToggle(kBrushEditHeightResize, 0);
    if (gPanel.applyAtEnd != 0 && CurrentCustomBrushTool() != nullptr) {
        CommitBrushEditParams(gEditParams);
    }
    // Cleared after it has been read, so that the request does not carry over into a later drag.
    gPanel.applyAtEnd = 0;
    RequestClipRedraw();
}

// Corner 0 is the pivot. Until the press the frame hangs on the pointer by corner 2; from then on
// the origin stays fixed and each movement adds the change of the pointer's direction as seen from
// it.
void CustomBrushRotateDrag(cShape* shape, cPenEvent& event) {
    (void)shape;
    if (CurrentCustomBrushTool() == nullptr) {
        EndCallbackTool();
        return;
    }
    cCustomBrushEditParams& p = gEditParams;
    const int32_t a = int32_t(event.x);
    const int32_t b = int32_t(event.y);
    if ((event.buttons & kEditSecondButton) != 0) {
        RequestClipRedraw();
        EndCallbackTool();
        return;
    }
    const bool held = (event.buttons & 1) != 0;
    if (gPanel.dragCount == 0) {
        FollowPointer(a, b, gPanel.dragRotation, p.Width, p.Height);
        gPanel.dragWidth = p.Width;
        gPanel.dragHeight = p.Height;
        UpdateFrameCorners(gPanel.dragRotation);
        RequestClipRedraw();
        if (held) {
            // The first point to measure from; the press itself does not turn the frame.
            gPanel.lastX = a;
            gPanel.lastY = b;
            ++gPanel.dragCount;
        }
        return;
    }
    if (held) {
        // Adds the difference of two directions, so it does not matter where the drag began. From
        // 350 degrees, a pointer going from 20 to 35 gives 365, wrapped to 5. If it crosses from
        // 359 to 1 the difference is -358 instead of 2, a whole turn apart and so the same
        // position of the frame.
        gPanel.dragRotation = WrapRotation(gPanel.dragRotation + DirectionFromOrigin(a, b) -
                                           DirectionFromOrigin(gPanel.lastX, gPanel.lastY));
        UpdateFrameCorners(gPanel.dragRotation);
        ShowEditRotation(gPanel.dragRotation);
        gPanel.lastX = a;
        gPanel.lastY = b;
        RequestClipRedraw();
        return;
    }
    // Copied before the tool is ended, as EndRotate may commit the parameters.
    p.Rotation = gPanel.dragRotation;
    ShowEditRotation(p.Rotation);
    RequestClipRedraw();
    EndCallbackTool();
}

void DrawRotateFrame(cHudContext* overlay) {
    if (overlay == nullptr) {
        return;
    }
    DrawBrushFrameInQuad(overlay);
    DrawFrameEdges(overlay);
    const cHudStyle red(kFrameColour);
    // Marks the corner that was under the pointer at the press, and with the next call the pivot
    // the frame turns about.
    overlay->DrawHandleAt(cPoint2D(gPanel.cornerX[2], gPanel.cornerY[2]), 0, red, 0);
    overlay->DrawHandleAt(cPoint2D(gPanel.cornerX[0], gPanel.cornerY[0]), 3, red, 1);
}

// Runs for release and cancel alike. After a cancel gEditParams still holds the angle from before
// the drag, as the turned copy was not stored.
void EndRotate(cShape* shape) {
    (void)shape;
    ShowEditToggle(kBrushEditRotate, 0);
    if (CurrentCustomBrushTool() == nullptr) {
        return;
    }
    if (gPanel.applyAtEnd != 0) {
        CommitBrushEditParams(gEditParams);
    }
    gPanel.applyAtEnd = 0;
}
