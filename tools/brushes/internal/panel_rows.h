#pragma once
// What the brushes' option panels share (defined in tools/brushes/panel_rows.cpp): the event codes and texts, the row
// layout (a label, a connection or switch button, a field and a slider on one row), reading, filtering and showing
// fields, the limits of the percent and radius settings, the dab image, and opening, raising and letting go of a panel
// in the tools panel's area. User-interface thread only.
#include <cstdint>
#include <initializer_list>

#include "foundation/geometry.h"
#include "gui/requester.h"

class cConnection;
class cMask16Block;
class cRGBABlock;
class cTool;
class cWString;
struct cBrushParams;
struct cBrushTool;

namespace nPanelRows {

// Panel events: the panel went away, a field's text changed while typing, a press, a release (a field entered, a
// switch or button clicked) and a slider's or dial's step.
inline constexpr uint32_t kEventDeleted = 101;
inline constexpr uint32_t kEventFieldEdited = 106;
inline constexpr uint32_t kEventPressed = 200;
inline constexpr uint32_t kEventReleased = 201;
inline constexpr uint32_t kEventValueStep = 212;

// Texts of the rows and their help.
inline constexpr uint32_t kTextSize = 23250;
inline constexpr uint32_t kTextPower = 23251;
inline constexpr uint32_t kTextOpacity = 23252;
inline constexpr uint32_t kTextAspect = 23253;
inline constexpr uint32_t kTextAngle = 23254;
inline constexpr uint32_t kTextStep = 23255;
inline constexpr uint32_t kTextAliasing = 23259;
inline constexpr uint32_t kTextPercent = 1050;
inline constexpr uint32_t kTextDegrees = 1051;
inline constexpr uint32_t kHelpDabPreview = 23400;
inline constexpr uint32_t kHelpProfileImage = 23401;
inline constexpr uint32_t kHelpStepField = 23403;
inline constexpr uint32_t kHelpSize = 23450;
inline constexpr uint32_t kHelpPower = 23451;
inline constexpr uint32_t kHelpOpacity = 23452;
inline constexpr uint32_t kHelpAspect = 23453;
inline constexpr uint32_t kHelpAngle = 23454;
inline constexpr uint32_t kHelpStep = 23455;
inline constexpr uint32_t kHelpAliasing = 23459;
// Texts of the flood settings that the fill and the selection panels share.
inline constexpr uint32_t kTextFloodMode = 22920;
inline constexpr uint32_t kTextRange = 22921;
inline constexpr uint32_t kTextExpand = 22926;
inline constexpr uint32_t kTextGap = 22945;
inline constexpr uint32_t kTextContiguous = 11022986;
inline constexpr uint32_t kHelpFloodMode = 22951;
inline constexpr uint32_t kHelpRange = 22952;
inline constexpr uint32_t kHelpExpand = 22956;
inline constexpr uint32_t kHelpGap = 22995;
inline constexpr uint32_t kHelpContiguous = 11022987;

// Layout in interface units: rows kRowStep apart from the panel's first row; on a row the label, the button, the field
// and the slider side by side; a wide gadget spans field and slider. The label column holds the longest label of the
// brushes ("Anti-alias", "Gradient") whole in the interface font; the row ends at 188, inside the docked width.
inline constexpr int32_t kRowStep = 20;
inline constexpr int32_t kRowHeight = 17;
inline constexpr int32_t kLabelX = 2;
inline constexpr int32_t kLabelWidth = 58;
inline constexpr int32_t kButtonX = 62;
inline constexpr int32_t kButtonWidth = 18;
inline constexpr int32_t kFieldX = 82;
// Fields as wide as the step field's "12.50%".
inline constexpr int32_t kFieldWidth = 58;
inline constexpr int32_t kSliderX = 142;
inline constexpr int32_t kSliderWidth = 46;
inline constexpr int32_t kWideWidth = kFieldWidth + kSliderWidth + 2;
// The dab preview and the profile image above the rows of the panels that have them.
inline constexpr int32_t kImageSize = 83;

const cWString& Text(uint32_t id);

// The rectangle at x, width wide, on the row of a panel whose first row stands at top.
inline cIntRect RowRect(int32_t top, int32_t row, int32_t x, int32_t width) {
    return cIntRect{false, x, top + row * kRowStep, width, kRowHeight};
}

// A value row: the label, the connection's curve button (none when button is 0), the field with its help and suffix
// (none when suffix is 0) and the slider.
void AddValueRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, uint32_t labelText, int32_t button,
                 int32_t field, int32_t slider, uint32_t fieldHelp, uint32_t suffix);
// A switch row: the label and the switch with its help.
void AddSwitchRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, uint32_t labelText, int32_t check,
                  bool on, uint32_t help);
// The dry switch's row, the gradient switch's row with its ramp button, and the reset button (wide, on a row's right).
void AddDryRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, int32_t check, bool on);
void AddGradientRow(cAIRequester* panel, int32_t top, int32_t row, int32_t label, int32_t check, int32_t button,
                    bool on);
void AddResetButton(cAIRequester* panel, int32_t top, int32_t row, int32_t button);
// The dab preview and the profile image side by side at the panel's top.
void AddImages(cAIRequester* panel);

// A field's leading integer or real; text that is no number reads as 0.
long FieldLong(cAIRequester* panel, int32_t id);
int32_t FieldInteger(cAIRequester* panel, int32_t id);
double FieldReal(cAIRequester* panel, int32_t id);
// While a field is typed in (the data of kEventFieldEdited), the whole-number fields keep digits only and the real
// ones digits and points; other fields keep their text.
void FilterField(void* data, std::initializer_list<int32_t> wholeFields, std::initializer_list<int32_t> realFields);
// A field shows a whole number, or a real with two decimals.
void ShowInteger(cAIRequester* panel, int32_t id, int32_t value);
void ShowReal(cAIRequester* panel, int32_t id, double value);

// Percent settings stay within 1 to 100, the dab brushes' radius within their smallest and largest.
int32_t ClampPercent(int32_t value);
double ClampBrushRadius(double value);
// An angle typed in the field keeps one turn's overshoot: 365 is 5, -10 is 350.
int32_t WrapAngle(int32_t angle);
// The angle dial steps without keeping an overshoot: below 0 is 359, from 360 on is 0.
int32_t StepDialAngle(int32_t angle, int32_t steps);

// The dab mask drawn black on white into a size x size image, centred, and set into the gadget; a mask scaled down by
// scale (above 1) names it as "1:scale" in red at the lower left, labelLift pixels above the text line's height from
// the bottom. A mask sample s is the grey 255 - s x 255 / 65535 rounded, or 255 - s / 256 with roundLevels false.
// Takes the mask (null: nothing drawn); false when nothing could be drawn.
bool ShowDabMask(cAIRequester* panel, int32_t gadget, cMask16Block* mask, int32_t size, int32_t scale, bool roundLevels,
                 int32_t labelLift);
// A size x size image, all white; null when there is no memory for it.
cRGBABlock* WhiteImage(int32_t size);
// The peak of a dab of the power (percent): 1 - (1 - power / 100)^3.
double DabPeak(int32_t power);
// The whole factor that fits a dab of this width into the image.
int32_t DabScale(int32_t width, int32_t size);

// The connections of the dab brushes' size, power, aspect and angle rows: shown in their buttons of the open panel,
// let go of, and the one behind a button (null for another gadget).
void AttachBrushConnections(cBrushTool* brush);
void DetachBrushConnections(cBrushTool* brush);
cConnection* BrushConnectionOfButton(cBrushTool* brush, int32_t gadget);
// The dab brushes' power, aspect and angle fields entered (the angle dial let go closes it), and their size, power
// and aspect sliders and angle dial stepped: the setting is written within its limits; false for another gadget.
bool EnterDabSetting(cAIRequester* panel, cBrushParams& p, int32_t gadget);
bool StepDabSetting(cBrushParams& p, int32_t gadget, int32_t steps);
// The spacing slider steps it by half a percent, not below 0, and switches spacing on.
void StepSpacing(cBrushParams& p, int32_t steps);
// A press on a connection's button pops its menu at the press; false when there is no connection.
bool ShowConnectionMenu(cConnection* connection, const cAIPointerEvent& pointer);
// A press on a dab brush's panel: a connection's button pops its menu (true: the press is taken), the angle dial
// opens on the brush's angle.
bool PressDabGadget(cAIRequester* panel, cBrushTool* brush, const cAIPointerEvent& pointer);
// The panel of a dab brush went away: the connections let go of their buttons, the profile editor closes and the
// brush forgets the panel.
void DabPanelDeleted(cAIRequester* panel, cBrushTool* brush);

// The panel exists and the toolkit still knows it.
bool PanelOpen(const cAIRequester* panel);
// An open panel only raises the tools panel's window: true then, and nothing more is to be built.
bool RaiseOpenPanel(const cAIRequester* panel);
// Opens the tool's panel in the tools panel's area with the event handler and the tool as user data, titled with the
// panel's title and the tool's name; null when no panel could be opened.
cAIRequester* OpenToolPanel(cTool* tool, int32_t height, tAIEventCallback callback);
// Opens the panel of a tool that has no profile to edit: an open one is only raised; else the shared profile editor
// closes and the panel opens (OpenToolPanel) and is kept in slot. Null when it was open already or could not be opened,
// else the new panel, for the caller to lay out.
cAIRequester* OpenPanelWithoutProfile(cTool* tool, cAIRequester*& slot, int32_t height, tAIEventCallback callback);
// The tool lets go of its panel: it no longer reaches the tool, and the tools panel's gadgets go when it is the tools
// panel's area. The slot is cleared; a panel that is not open is only forgotten.
void LetGoOfPanel(cAIRequester*& slot);
// The panel went away (kEventDeleted): the tool forgets it and it no longer reaches the tool.
void ForgetPanel(cAIRequester* panel, cAIRequester*& slot);
// The pending stroke is committed when the tool is the one painting on the current shape's context.
void CommitPendingStroke(cTool* tool);
// A switch that changes how the stroke paints (dry, anti-aliasing) flips and commits the tool's pending stroke.
void FlipAndCommit(int32_t& setting, cTool* tool);
// The gradient switch flips; the paint context is bound again, which also tells the tool.
void FlipGradient(cTool* tool);
// The reset button: the tool's defaults come back, and an active paper goes off.
void ResetTool(cTool* tool);
// The profile image of the brush's open panel shows its profile; nothing when the panel is closed or there is none.
void RedrawProfileImage(const cBrushTool* brush);

} // namespace nPanelRows
