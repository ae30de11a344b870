// The pieces the brushes' option panels share (tools/brushes/internal/panel_rows.h).
#include "tools/brushes/internal/panel_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <numbers>
#include <string>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/paper.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

// Texts of the panels' title, switches and buttons and the connection buttons' help.
constexpr uint32_t kTextTitle = 23200;
constexpr uint32_t kTextDry = 23256;
constexpr uint32_t kTextGradient = 23257;
constexpr uint32_t kTextReset = 23258;
constexpr uint32_t kHelpConnection = 23402;
constexpr uint32_t kHelpGradientButton = 23404;
constexpr uint32_t kHelpDry = 23456;
constexpr uint32_t kHelpGradient = 23457;
constexpr uint32_t kHelpReset = 23458;

// The percent range starts at 1, so a field that is empty or holds 0 is stored as 1 once it passes
// through ClampPercent.
constexpr int32_t kPercentMin = 1;
constexpr int32_t kPercentMax = 100;

constexpr cRGBAPixel kWhite{255, 255, 255, 255};

} // namespace

namespace nPanelRows {

const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

// Returns a square image filled with opaque white, or null when the allocation fails or the block
// does not have the requested width. The caller owns the result.
cRGBABlock* WhiteImage(int32_t size) {
    auto* image = new (std::nothrow) cRGBABlock(size, size);
    if (image == nullptr || image->Width() != size) {
        delete image;
        return nullptr;
    }
    for (int32_t y = 0; y < size; ++y) {
        std::fill_n(image->Row(y), size, kWhite);
    }
    return image;
}

// Passing 0 for button leaves out the connection button and its help, and passing 0 for suffix
// leaves the field without a unit. The gadgets share top and row, so RowRect puts them on one line
// and only the column differs.
void AddValueRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, uint32_t labelText, int32_t button,
                 int32_t field, int32_t slider, uint32_t fieldHelp, uint32_t suffix) {
    panel->AddTextAligned(label, RowRect(top, row, kLabelX, kLabelWidth), Text(labelText), 0);
    if (button != 0) {
        panel->AddDragButton(button, RowRect(top, row, kButtonX, kButtonWidth), cWString());
        panel->SetGadgetHelp(button, Text(kHelpConnection), cWString());
    }
    panel->AddStringGadget(field, RowRect(top, row, kFieldX, kFieldWidth), cWString());
    panel->SetGadgetHelp(field, Text(fieldHelp), cWString());
    if (suffix != 0) {
        panel->SetStringGadgetSuffix(field, Text(suffix));
    }
    panel->AddGadgetKind14(slider, RowRect(top, row, kSliderX, kSliderWidth), cWString());
}

// The toggle sits in the column that AddValueRow uses for the connection button. The field column
// stays free, which AddGradientRow relies on to put its wide button on the same row.
void AddSwitchRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, uint32_t labelText, int32_t check,
                  bool on, uint32_t help) {
    panel->AddTextAligned(label, RowRect(top, row, kLabelX, kLabelWidth), Text(labelText), 0);
    panel->AddToggleGadget(check, RowRect(top, row, kButtonX, kButtonWidth), cWString(), on);
    panel->SetGadgetHelp(check, Text(help), cWString());
}

void AddDryRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, int32_t check, bool on) {
    AddSwitchRow(panel, top, row, label, kTextDry, check, on, kHelpDry);
}

void AddGradientRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, int32_t check, int32_t button,
                    bool on) {
    AddSwitchRow(panel, top, row, label, kTextGradient, check, on, kHelpGradient);
    panel->AddButton(button, RowRect(top, row, kFieldX, kWideWidth), cWString(), 0);
    panel->SetGadgetHelp(button, Text(kHelpGradientButton), cWString());
}

void AddResetButton(cAIRequester* panel, int32_t top, int32_t row, int32_t button) {
    panel->AddActionButton(button, RowRect(top, row, kFieldX, kWideWidth), Text(kTextReset));
    panel->SetGadgetHelp(button, Text(kHelpReset), cWString(u"ResetTool"));
}

// Both gadgets start as empty text gadgets that only reserve the space and carry the help.
// RedrawProfileImage later draws into the profile one.
void AddImages(cAIRequester* panel) {
    panel->AddText(kBrushPanelDabPreview, cIntRect{false, 8, 2, kImageSize, kImageSize}, cWString());
    panel->SetGadgetHelp(kBrushPanelDabPreview, Text(kHelpDabPreview), cWString());
    panel->AddText(kBrushPanelProfileImage, cIntRect{false, 100, 2, kImageSize, kImageSize}, cWString());
    panel->SetGadgetHelp(kBrushPanelProfileImage, Text(kHelpProfileImage), cWString());
}

namespace {

// Returns its own narrow copy of the gadget's text, so the C parsing functions below can read it
// after the temporaries used here are gone.
std::string FieldText(cAIRequester* panel, int32_t id) {
    return std::string(cNarrowText(cAIRequester::GetGadgetText(panel, id)).View());
}

bool Contains(std::initializer_list<int32_t> ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Parsing stops at the first character that is not part of a number: "12x" gives 12, and an empty
// field gives 0 rather than an error. Callers therefore have to bring the result into range
// themselves.
long FieldLong(cAIRequester* panel, int32_t id) {
    return std::strtol(FieldText(panel, id).c_str(), nullptr, 10);
}

int32_t FieldInteger(cAIRequester* panel, int32_t id) {
    return int32_t(FieldLong(panel, id));
}

double FieldReal(cAIRequester* panel, int32_t id) {
    return std::strtod(FieldText(panel, id).c_str(), nullptr);
}

// data must point to a cStringChangeRecord or be null, because the cast is not checked. A gadget
// in neither list keeps its text as typed, and one in both lists is treated as a whole-number
// field.
void FilterField(void* data, std::initializer_list<int32_t> wholeFields, std::initializer_list<int32_t> realFields) {
    auto* edit = static_cast<cStringChangeRecord*>(data);
    if (edit == nullptr) {
        return;
    }
    if (Contains(wholeFields, edit->gadget)) {
        KeepDigits(edit->text);
    } else if (Contains(realFields, edit->gadget)) {
        KeepUnsignedReal(edit->text);
    }
}

void ShowInteger(cAIRequester* panel, int32_t id, int32_t value) {
    cAIRequester::SetStringGadgetText(panel, id, cWString::Format(u"%d", value));
}

void ShowReal(cAIRequester* panel, int32_t id, double value) {
    cAIRequester::SetStringGadgetText(panel, id, cWString::Format(u"%.2f", value));
}

int32_t ClampPercent(int32_t value) {
    return std::clamp(value, kPercentMin, kPercentMax);
}

double ClampBrushRadius(double value) {
    return std::clamp(value, kBrushMinimumRadius, kBrushMaximumRadius);
}

// Adds or removes a single turn, so input from -360 to 719 lands in 0 to 359. For example 370
// becomes 10 and -30 becomes 330.
int32_t WrapAngle(int32_t angle) {
    if (angle >= 360) {
        return angle - 360;
    }
    if (angle < 0) {
        return angle + 360;
    }
    return angle;
}

// Unlike WrapAngle, this drops the overshoot at the ends: 355 plus 10 steps gives 0, not 5, and 3
// minus 5 steps gives 359, not 358.
int32_t StepDialAngle(int32_t angle, int32_t steps) {
    const int32_t stepped = angle + steps;
    return stepped < 0 ? 359 : (stepped >= 360 ? 0 : stepped);
}

// Takes ownership of the mask and deletes it on every path, so callers must not use it afterwards.
// Returns false for a null mask, when no image could be made, or when the gadget does not accept
// the image.
bool ShowDabMask(cAIRequester* panel, int32_t gadget, cMask16Block* mask, int32_t size, int32_t scale, bool roundLevels,
                 int32_t labelLift) {
    // No image is allocated for a missing mask. In the failure branch below at least one pointer
    // is null, and deleting null does nothing.
    cRGBABlock* image = mask != nullptr ? WhiteImage(size) : nullptr;
    if (mask == nullptr || image == nullptr) {
        delete mask;
        delete image;
        return false;
    }
    // Centres the mask. A mask larger than the image gives negative offsets: 100 wide in a size of
    // 60 gives left = -20, so columns 20 to 79 show and the bounds tests skip the rest.
    const int32_t left = (size - mask->mWidth) / 2;
    const int32_t top = (size - mask->mHeight) / 2;
    for (int32_t y = 0; y < mask->mHeight; ++y) {
        const int32_t row = top + y;
        if (row < 0 || row >= size) {
            continue;
        }
        const uint16_t* samples = mask->Row(y);
        cRGBAPixel* pixels = image->Row(row);
        for (int32_t x = 0; x < mask->mWidth; ++x) {
            const int32_t column = left + x;
            if (column >= 0 && column < size) {
                // Full coverage is drawn black and none white, hence the subtraction from 255. The
                // two conversions differ slightly: a sample of 200 rounds to 1 and gives level
                // 254, while the shift drops it to 0 and gives 255.
                const auto level = uint8_t(
                    255 - (roundLevels ? (int32_t(samples[x]) * 255 + 32767) / 65535 : int32_t(samples[x] >> 8)));
                pixels[column] = cRGBAPixel{level, level, level, 255};
            }
        }
    }
    // The samples pointers point into the mask, so it can go only after the copy loop.
    delete mask;
    // A preview at full size gets no label; one reduced four times is marked 1:4.
    if (scale != 1) {
        constexpr cRGBAPixel kRed{0, 0, 255, 255};
        cRGBABlock::DrawText(image, 2, size - GetTextLineHeight() - labelLift, cWString::Format(u"1:%d", scale), &kRed);
    }
    return cAIRequester::SetGadgetImage(panel, gadget, image, 0) != 0;
}

// Maps power to a peak between 0 and 1 along a cubic curve that rises fast at first: power 50
// gives 1 - 0.5 cubed = 0.875, and power 100 gives exactly 1.
double DabPeak(int32_t power) {
    const double falloff = 1.0 - power * 0.01;
    return 1.0 - falloff * falloff * falloff;
}

// Smallest whole reduction at which the width fits into size, never below 1. A width of 150 in a
// size of 64 gives 2.34, rounded up to 3. The conversion to double keeps the fraction that the
// rounding up needs, and size must not be 0.
int32_t DabScale(int32_t width, int32_t size) {
    return std::max(1, int32_t(std::ceil(double(width) / size)));
}

// The brush's panel pointer must be set before this call, since the previews are attached to it.
// Connections the brush lacks are skipped. DetachBrushConnections releases the same four.
void AttachBrushConnections(cBrushTool* brush) {
    cBrushParams& p = brush->brush;
    const struct {
        cConnection* connection;
        int32_t gadget;
    } bindings[] = {{p.ConAspect, kBrushPanelAspectConnection},
                    {p.ConAngle, kBrushPanelAngleConnection},
                    {p.ConPower, kBrushPanelPowerConnection},
                    {p.ConSize, kBrushPanelSizeConnection}};
    for (const auto& binding : bindings) {
        if (binding.connection != nullptr) {
            binding.connection->ShowPreview(p.panel, binding.gadget);
        }
    }
}

void DetachBrushConnections(cBrushTool* brush) {
    cBrushParams& p = brush->brush;
    for (cConnection* connection : {p.ConAspect, p.ConAngle, p.ConPower, p.ConSize}) {
        if (connection != nullptr) {
            connection->ReleasePreview();
        }
    }
}

// Null means either that the gadget is not a connection button or that the brush has no such
// connection. ShowConnectionMenu treats both as not handled.
cConnection* BrushConnectionOfButton(cBrushTool* brush, int32_t gadget) {
    cBrushParams& p = brush->brush;
    switch (gadget) {
    case kBrushPanelSizeConnection:
        return p.ConSize;
    case kBrushPanelPowerConnection:
        return p.ConPower;
    case kBrushPanelAspectConnection:
        return p.ConAspect;
    case kBrushPanelAngleConnection:
        return p.ConAngle;
    default:
        return nullptr;
    }
}

// Returns true when the gadget belongs to the settings handled here. The size field is not among
// them, so it falls through to false and is left to the caller. The corrected value is stored but
// not written back to the field.
bool EnterDabSetting(cAIRequester* panel, cBrushParams& p, int32_t gadget) {
    switch (gadget) {
    case kBrushPanelPowerField:
        p.Power = ClampPercent(FieldInteger(panel, gadget));
        return true;
    case kBrushPanelAspectField:
        p.Aspect = ClampPercent(FieldInteger(panel, gadget));
        return true;
    case kBrushPanelAngleField:
        p.Angle = WrapAngle(FieldInteger(panel, gadget));
        return true;
    // Only closes the dial: the angle was already stored step by step in StepDabSetting.
    case kBrushPanelAngleDial:
        CloseAngleDial();
        return true;
    default:
        return false;
    }
}

bool StepDabSetting(cBrushParams& p, int32_t gadget, int32_t steps) {
    switch (gadget) {
    case kBrushPanelSizeSlider:
        // One step is half a unit of radius, so 3 steps add 1.5 before the limits apply.
        p.Radius = ClampBrushRadius(p.Radius + steps * 0.5);
        return true;
    case kBrushPanelPowerSlider:
        p.Power = ClampPercent(p.Power + steps);
        return true;
    case kBrushPanelAspectSlider:
        p.Aspect = ClampPercent(p.Aspect + steps);
        return true;
    case kBrushPanelAngleDial:
        p.Angle = StepDialAngle(p.Angle, steps);
        // The dial is redrawn from the stored angle, after StepDialAngle has brought it into
        // range.
        DrawAngleDial(p.Angle);
        return true;
    default:
        return false;
    }
}

// Spacing moves by 0.5 per step and stops at 0, with no upper limit here: 0.5 with -3 steps would
// be -1.0 and becomes 0. Any call also switches spacing on, even if the value does not change.
void StepSpacing(cBrushParams& p, int32_t steps) {
    const double step = p.StepVal + steps * 0.5;
    p.StepVal = step < 0.0 ? 0.0 : step;
    p.StepOn = 1;
}

bool ShowConnectionMenu(cConnection* connection, const cAIPointerEvent& pointer) {
    if (connection == nullptr) {
        return false;
    }
    // Uses a copy of the real pen event when there is one; otherwise an event is built from the
    // pointer position alone.
    const cPenEvent click = pointer.pen != nullptr ? *pointer.pen : cPenEvent(pointer.x, pointer.y);
    connection->ShowMenu(click);
    return true;
}

// Returns true only when a connection menu was shown. Opening the angle dial still returns false,
// so the caller goes on handling that press.
bool PressDabGadget(cAIRequester* panel, cBrushTool* brush, const cAIPointerEvent& pointer) {
    if (ShowConnectionMenu(BrushConnectionOfButton(brush, pointer.gadget), pointer)) {
        return true;
    }
    if (pointer.gadget == kBrushPanelAngleDial) {
        OpenAngleDial(panel, kBrushPanelAngleDial, brush->brush.Angle);
    }
    return false;
}

void DabPanelDeleted(cAIRequester* panel, cBrushTool* brush) {
    DetachBrushConnections(brush);
    nToolKindHooks::Hooks().CloseProfileEditor();
    ForgetPanel(panel, brush->brush.panel);
}

// A stored pointer can outlive its panel, so a non-null value is not enough and the requester is
// checked as well.
bool PanelOpen(const cAIRequester* panel) {
    return panel != nullptr && IsRequesterValid(panel);
}

// Raises the window of the tools panel rather than the panel itself. The result says whether the
// panel is open, even if there is no window to raise.
bool RaiseOpenPanel(const cAIRequester* panel) {
    if (!PanelOpen(panel)) {
        return false;
    }
    if (cAIRequester* window = GetToolsPanelWindow(); window != nullptr) {
        cAIRequester::Raise(window, false);
    }
    return true;
}

cAIRequester* OpenToolPanel(cTool* tool, int32_t height, tAIEventCallback callback) {
    // The brushes show their settings under the tool buttons; the shape tools get the settings layout, with the
    // drawing-mode field for the tools that paint or cut.
    const int32_t kind = tool != nullptr && tool->kind != nullptr ? tool->kind->number : kToolKindAirbrush;
    cAIRequester* panel = nullptr;
    switch (kind) {
    case kToolKindFloodFill:
    case kToolKindPanning:
    case kToolKindPosition:
    case kToolKindBrushCut:
    case kToolKindSelection:
    case kToolKindWrap:
        panel = OpenToolSettingsPanelWithMode(height, callback, tool);
        break;
    default:
        // Kinds above 1000 that are not listed above get the settings layout without the
        // drawing-mode field; all others get the brush layout.
        panel = kind > 1000 ? OpenToolSettingsPanel(height, callback, tool) : OpenBrushPanel(height, callback, tool);
        break;
    }
    if (panel != nullptr) {
        cAIRequester::SetTitle(
            panel, cWString::Format(u"%ls : %ls", Text(kTextTitle).Text(), GetToolDisplayName(tool).Text()));
    }
    return panel;
}

// Returns null both when the panel was already open and when opening failed, so callers add rows
// only to a non-null result. The slot is written only on success.
cAIRequester* OpenPanelWithoutProfile(cTool* tool, cAIRequester*& slot, int32_t height, tAIEventCallback callback) {
    if (RaiseOpenPanel(slot)) {
        return nullptr;
    }
    nToolKindHooks::Hooks().CloseProfileEditor();
    cAIRequester* panel = OpenToolPanel(tool, height, callback);
    if (panel != nullptr) {
        slot = panel;
    }
    return panel;
}

void LetGoOfPanel(cAIRequester*& slot) {
    cAIRequester* panel = slot;
    // The slot is emptied first and the local copy used from here on, so code reached while the
    // gadgets are removed finds no panel in it.
    slot = nullptr;
    if (!PanelOpen(panel)) {
        return;
    }
    cAIRequester::SetUserData(panel, nullptr);
    if (panel == GetToolsPanelArea()) {
        RemoveToolsPanelGadgets();
    }
}

// Unlike LetGoOfPanel, this makes no validity test and removes no gadgets; it only cuts the links
// between panel and owner. The panel is passed by value, so it survives clearing the slot even
// when both name the same one.
void ForgetPanel(cAIRequester* panel, cAIRequester*& slot) {
    slot = nullptr;
    cAIRequester::SetUserData(panel, nullptr);
}

// Does nothing unless the current shape context belongs to this very tool and the tool has a
// ContextChanged handler, so another tool's stroke is left alone.
void CommitPendingStroke(cTool* tool) {
    cPaintContext* ctx = nToolNeighbours::Hooks().GetCurrentShapeContext();
    if (ctx != nullptr && ctx->tool == tool && tool->ContextChanged != nullptr) {
        tool->ContextChanged(ctx, kContextGeneral);
    }
}

void FlipAndCommit(int32_t& setting, cTool* tool) {
    // Any non-zero value counts as on and becomes 0. The setting changes before the commit, so the
    // handler already sees the new value.
    setting = setting != 0 ? 0 : 1;
    CommitPendingStroke(tool);
}

void FlipGradient(cTool* tool) {
    tool->usesGradient = tool->usesGradient != 0 ? 0 : 1;
    ToolContextChanged(kContextGradient);
}

void ResetTool(cTool* tool) {
    if (tool->ResetDefaults != nullptr) {
        tool->ResetDefaults(tool);
    }
    // A tool back at its defaults paints without paper.
    if (IsPaperActive()) {
        // This call flips the state, so without the test above it would switch paper on for a tool
        // that had it off.
        TogglePaperActive();
    }
}

// Can be called at any time: it does nothing while the panel is closed or the brush has no
// profile.
void RedrawProfileImage(const cBrushTool* brush) {
    if (PanelOpen(brush->brush.panel) && brush->brush.profile != nullptr) {
        DrawProfileImage(brush->brush.panel, *brush->brush.profile, kBrushPanelProfileImage, UiScale(kImageSize));
    }
}

} // namespace nPanelRows
