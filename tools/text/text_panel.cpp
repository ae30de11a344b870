// The text tool's panel in the tools panel: the text with its recent-text popup and the bigger text window, the font
// family, script, style and orientation, letter or string mode, one row per setting (switch, connection, value and
// arrows), the mode row, the reset, the text's length and the button that makes a custom brush of the text.
#include "tools/text/text_panel.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "foundation/pointer_array.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "image/vector_font_list.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/text/font_chooser.h"
#include "tools/text/text_font_settings.h"
#include "tools/text/text_tool.h"

namespace nTextPanel {

using nPanelRows::kEventDeleted;
using nPanelRows::kEventFieldEdited;
using nPanelRows::kEventPressed;
using nPanelRows::kEventReleased;
using nPanelRows::kEventValueStep;

// Both codes arrive in TextToolPanelEvent: 100 records the panel in gTextPanel, 211 is the tick
// that takes the centred preview away once it has stood for 1.5 seconds.
constexpr uint32_t kLetteringPanelShown = 100;
constexpr uint32_t kLetteringPanelTick = 211;

// Layout in interface units: rows 17 high, 19 apart; a separator takes 3.
constexpr int32_t kLetteringPanelRowHeight = 17;
// Each row leaves a gap of 2 units to the next, 19 - 17. The vertical places below are all built
// from this step, so changing it moves the whole panel and the height check with it.
constexpr int32_t kLetteringPanelRowStep = 19;
constexpr int32_t kLetteringPanelSeparatorStep = 3;
// Rows start at x 2 and end at 189, which leaves the same margin of 2 on both sides: 168 + 21 for
// the arrows, 138 + 51 for the right-hand labels and 85 + 104 for the lower buttons all come to
// 189.
constexpr int32_t kLetteringPanelWidth = 191;
constexpr int32_t kLetteringPanelLabelX = 2;
// The setting rows' columns: the labels as wide as "Smoothing", the values as "100.0%", the step arrows as wide as
// the effect editors' jog arrows.
constexpr int32_t kLetteringPanelLabelWidth = 70;
// The columns of a setting row follow one another with a gap of 1 unit: label 2 to 72, switch 73
// to 87, connection 88 to 110, value 111 to 167, arrows 168 to 189. Widening one means shifting
// every column to its right.
constexpr int32_t kToggleX = 73;
constexpr int32_t kToggleWidth = 14;
constexpr int32_t kConnectionX = 88;
constexpr int32_t kConnectionWidth = 22;
constexpr int32_t kValueX = 111;
constexpr int32_t kValueWidth = 56;
constexpr int32_t kStepsX = 168;
constexpr int32_t kStepsWidth = 21;
// The head row: the text field, the recent-text button and the bigger-text button, wide enough for "Bigger...".
constexpr int32_t kLetteringFieldWidth = 111;
// The head row closes the same way: the field ends at 113, the recent-text button takes 17 units
// from 114 to 131, and the bigger-text button runs from 132 to 189.
constexpr int32_t kRecentButtonX = 114;
constexpr int32_t kBiggerButtonX = 132;
constexpr int32_t kBiggerButtonWidth = 57;

// Texts.
constexpr uint32_t kTextPanelTitle = 23200;
constexpr uint32_t kTextBiggerButton = 24275;
constexpr uint32_t kTextChooserButton = 9524258;
constexpr uint32_t kTextScriptLabel = 24265;
constexpr uint32_t kTextStyleLabel = 24282;
constexpr uint32_t kTextOrientationLabel = 24255;
constexpr uint32_t kTextLetterButton = 24279;
constexpr uint32_t kTextStringButton = 24280;
constexpr uint32_t kTextAnimationLabel = 24278;
constexpr uint32_t kTextStepLabel = 23255;
constexpr uint32_t kTextPanelReset = 23258;
constexpr uint32_t kTextToBrush = 24276;
constexpr uint32_t kTextNoFamily = 24261;
constexpr uint32_t kTextPanelPercent = 1050;
constexpr uint32_t kTextPanelDegrees = 1051;

// Gadgets of the head of the panel.
constexpr int32_t kLetteringPanelFontField = 10;
constexpr int32_t kNextFont = 11;
constexpr int32_t kPreviousFont = 12;
constexpr int32_t kVerticalLabel = 16;
// LayoutTextModeRow deletes every id from 136 to 144 before it builds the row anew. A gadget added
// to the mode row needs an id in this range, or it stays behind when the mode changes; a gadget of
// another row must keep out of it.
constexpr int32_t kModeRowFirst = 136;
constexpr int32_t kModeRowLast = 144;
constexpr int32_t kAnimationLabel = 137;
constexpr int32_t kStepLabel = 142;
constexpr int32_t kStepArrows = 141;
constexpr int32_t kLetteringPanelLengthReadout = 170;
// In interface units, a little less than the 135 of the font field; ShortFontName multiplies it by
// the interface scale before comparing it with measured text.
constexpr int32_t kFontNameLength = 110;

// One setting row.
struct cSettingRow {
    // Gadget ids, which must be unique in the panel because the event code recognises a row by
    // these numbers alone.
    int32_t label;
    uint32_t labelText;
    int32_t toggle;      // 0: none
    uint32_t toggleHelp; //
    int32_t connection;  // the drag button, or the colour swatch for border and glow
    uint32_t connectionHelp;
    // The id of the entry field. The field tables further down use the same number to find the
    // setting behind it.
    int32_t value;
    uint32_t valueHelp;
    uint32_t suffix; // 0: none
    // The id of the arrows, paired with the value field in kLetteringPanelStepRows.
    int32_t steps;
};

// The order here is the order on screen, and the number of rows sets where the mode row begins.
// The ids come back as plain numbers in the connection, field and arrow tables, in
// ShowTextPanelAll and in the switch statements, so a new or renumbered row has to be carried into
// each of those that applies to it.
constexpr cSettingRow kLetteringPanelSettingRows[] = {
    {32, 23250, 0, 0, 33, 24304, 30, 24305, 0, 31},
    {41, 24266, 44, 24306, 43, 24307, 40, 24308, kTextPanelPercent, 42},
    {51, 24267, 54, 24309, 53, 24310, 50, 24311, kTextPanelPercent, 52},
    {61, 24268, 64, 24312, 63, 24313, 60, 24314, kTextPanelPercent, 62},
    {71, 24269, 74, 24315, 73, 24316, 70, 24317, kTextPanelDegrees, 72},
    {81, 24270, 84, 24318, 83, 24319, 80, 24320, kTextPanelPercent, 82},
    {91, 23251, 94, 23402, 93, 23402, 90, 23451, kTextPanelPercent, 92},
    {96, 23252, 99, 23452, 98, 23452, 95, 23452, kTextPanelPercent, 97},
    {101, 24271, 104, 24324, 103, 24325, 100, 24326, 0, 102},
    {111, 24272, 114, 24327, 113, 24328, 110, 24329, 0, 112},
    {121, 24273, 125, 24330, 124, 24331, 120, 24332, 0, 122},
    {131, 24274, 135, 24333, 134, 24334, 130, 24335, 0, 132},
};
// These two equal the connection column of the border and glow rows. LayOutSettingRows compares
// against them to build a colour swatch in place of a drag button.
constexpr int32_t kBorderSwatch = 124;
constexpr int32_t kGlowSwatch = 134;

// The vertical place of each part, from the top.
constexpr int32_t kLetteringPanelTop = 2;
// Each place is the one before plus a row or separator step, so an inserted row shifts all that
// follows. In numbers: separator 21, font 24, script 43, style 62, orientation 81, letter row 100,
// separator 119, first setting 122.
constexpr int32_t kLetteringPanelRowY = kLetteringPanelTop;
constexpr int32_t kFirstSeparatorY = kLetteringPanelRowY + kLetteringPanelRowStep;
constexpr int32_t kFontRowY = kFirstSeparatorY + kLetteringPanelSeparatorStep;
constexpr int32_t kScriptRowY = kFontRowY + kLetteringPanelRowStep;
constexpr int32_t kStyleRowY = kScriptRowY + kLetteringPanelRowStep;
constexpr int32_t kOrientationRowY = kStyleRowY + kLetteringPanelRowStep;
constexpr int32_t kLetterRowY = kOrientationRowY + kLetteringPanelRowStep;
constexpr int32_t kSecondSeparatorY = kLetterRowY + kLetteringPanelRowStep;
constexpr int32_t kFirstSettingY = kSecondSeparatorY + kLetteringPanelSeparatorStep;
// With the table's twelve rows this is 122 + 12 * 19 = 350. LayOutSettingRows adds the same step
// for each row, so its last row ends just above.
constexpr int32_t kModeRowY = kFirstSettingY + int32_t(std::size(kLetteringPanelSettingRows)) * kLetteringPanelRowStep;
constexpr int32_t kResetRowY = kModeRowY + kLetteringPanelRowStep;
constexpr int32_t kThirdSeparatorY = kResetRowY + kLetteringPanelRowStep;
constexpr int32_t kLengthRowY = kThirdSeparatorY + kLetteringPanelSeparatorStep;
// The last row starts at 391 and ends at 408. The height constant is kept apart from this chain,
// so the build stops here if added rows outgrow it.
static_assert(kLengthRowY + kLetteringPanelRowHeight <= kLetteringPanelHeight, "the panel's rows fit its height");

// The text panel opened or shown last. It is cleared when that panel is deleted, and GetTextPanel
// still checks it before handing it out.
cAIRequester* gTextPanel = nullptr;
// Both hooks are null until SetTextHistoryHooks is called. AddRecentText and GetRecentText test
// for that, so the panel works without a history.
tAddRecentText gAddRecentText = nullptr;
tGetRecentText gGetRecentText = nullptr;

const cWString& PanelText(uint32_t id) {
    return nPanelRows::Text(id);
}

// The height is fixed to one row; separators, which are 2 high, build their rectangles themselves.
cIntRect TextRowRect(int32_t x, int32_t y, int32_t width) {
    return cIntRect{false, x, y, width, kLetteringPanelRowHeight};
}

// The panel carries its tool as user data. The event handler takes a null result as a panel with
// nothing to do.
cTextTool* TextPanelTool(cAIRequester* panel) {
    return AsTextTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

// The guard in front of each use of tool->text.panel outside the layout code. It takes a null tool
// too, and it has to be asked again after a popup or modal loop, during which the panel can close.
bool TextPanelIsOpen(const cTextTool* tool) {
    return tool != nullptr && nPanelRows::PanelOpen(tool->text.panel);
}

cWString FormatValue(const char16_t* format, double value) {
    return cWString::Format(format, value);
}

void ShowTextValue(cAIRequester* panel, int32_t id, const char16_t* format, double value) {
    cAIRequester::SetStringGadgetText(panel, id, FormatValue(format, value));
}

// The cast is there for %d, which reads a signed int while the whole settings are stored unsigned.
void ShowTextWhole(cAIRequester* panel, int32_t id, uint32_t value) {
    cAIRequester::SetStringGadgetText(panel, id, cWString::Format(u"%d", int32_t(value)));
}

// The connections in the order of their drag buttons.
struct cBoundConnection {
    int32_t gadget;
    // A pointer to member instead of a connection: the table stays constant, and the connection is
    // read from whichever tool is passed in at the moment of use.
    cConnection* cTextToolParams::* connection;
};
// The gadget numbers must match the connection column of kLetteringPanelSettingRows. The border
// and glow ids are absent since their column holds a swatch.
constexpr cBoundConnection kLetteringPanelConnections[] = {
    {33, &cTextToolParams::ConSize},    {43, &cTextToolParams::ConXScale}, {53, &cTextToolParams::ConSpace},
    {63, &cTextToolParams::ConItalic},  {73, &cTextToolParams::ConRotate}, {83, &cTextToolParams::ConTrack},
    {93, &cTextToolParams::ConOpacity}, {103, &cTextToolParams::ConOutline}, {113, &cTextToolParams::ConSmooth},
};

// Null means either that the gadget is no connection button or that the tool has no connection
// there. The press handler treats both alike and goes on to TextPanelPressed.
cConnection* TextConnectionOfButton(cTextTool* tool, int32_t gadget) {
    for (const cBoundConnection& bound : kLetteringPanelConnections) {
        if (bound.gadget == gadget) {
            return tool->text.*bound.connection;
        }
    }
    return nullptr;
}

// Needs the drag buttons to exist and tool->text.panel to be set, which is why BuildTextToolPanel
// calls it after the layout.
void BindTextConnections(cTextTool* tool) {
    for (const cBoundConnection& bound : kLetteringPanelConnections) {
        if (cConnection* connection = tool->text.*bound.connection) {
            connection->ShowPreview(tool->text.panel, bound.gadget);
        }
    }
}

// The counterpart of BindTextConnections over the same table, run by the delete event before the
// tool's panel pointer is dealt with.
void UnbindTextConnections(cTextTool* tool) {
    for (const cBoundConnection& bound : kLetteringPanelConnections) {
        if (cConnection* connection = tool->text.*bound.connection) {
            connection->ReleasePreview();
        }
    }
}

// The centred preview of the text after a change. The preview drawing itself belongs to the tool's stroke code; the
// panel only asks for it.
void PreviewText(cTextTool* tool) {
    // Draws in the main paint context whichever event asked for it. The panel's tick clears it
    // again, timed by previewTime.
    ShowTextPreview(tool, &GetMainPaintContext(), tool->GetGlyphs());
}

// The family's name cut to the font field's width: two characters at its end give way to "." until it fits.
cWString ShortFontName(const cTextTool* tool) {
    // An empty name, such as for an index without a family, gives the "no family" text, so the
    // field is never blank.
    const cWString& name = GetFontFamilyName(tool->text.fontIndex);
    if (name.IsEmpty()) {
        return PanelText(kTextNoFamily);
    }
    cWString shown = name;
    // The measured width is compared with a scaled length; the lower bound of 1 keeps a scale of 0
    // from making the limit 0 and cutting every name down.
    const int32_t width = kFontNameLength * std::max(1, GetUiScale());
    // Each pass drops two characters and adds one ".", so the text gets one shorter and the loop
    // ends. From the second pass on, the "." added before is one of the two: "Sample" becomes
    // "Samp.", then "Sam.". At two characters it stops, even if they are still too wide.
    while (shown.Length() > 2 && MeasureText(shown.Text(), shown.Length()) > width) {
        shown = cWString(shown.Text(), shown.Length() - 2) + u".";
    }
    return shown;
}

// Falls back to a fixed text when the family gives no name for this script number, so the caller
// can put the result in the label without a check.
const cWString& ScriptLabel(const cTextTool* tool) {
    const cWString& name = GetVectorFontScript(tool->text.fontIndex, tool->text.fontScript);
    return name.IsEmpty() ? PanelText(kTextToolNoScriptText) : name;
}

const cWString& StyleLabel(const cTextTool* tool) {
    const cWString& name = GetVectorFontStyle(tool->text.fontIndex, tool->text.fontStyle);
    return name.IsEmpty() ? PanelText(kTextToolNoStyleText) : name;
}

uint32_t AnimationText(uint32_t mode) {
    switch (mode) {
    case kLetterLoopOnce:
        return kLetterAnimationOnceName;
    case kLetterLoopPingPong:
        return kLetterAnimationPingPongName;
    case kLetterLoopRandom:
        return kLetterAnimationRandomName;
    // Covers the loop mode and any value outside the four, so a stored mode that is out of range
    // still gets a label.
    default:
        return kLetterAnimationLoopName;
    }
}

// Shows all four fields together because one choice can change the others: a new family brings its
// own scripts and styles.
void ShowFontFields(cAIRequester* panel, const cTextTool* tool) {
    panel->SetGadgetLabel(kLetteringPanelFontField, ShortFontName(tool));
    panel->SetGadgetLabel(kToolTextPanelScriptField, ScriptLabel(tool));
    panel->SetGadgetLabel(kToolTextPanelStyleField, StyleLabel(tool));
    panel->SetGadgetLabel(kToolTextPanelVerticalField,
                          PanelText(tool->text.Vertical != 0 ? kTextToolVerticalText : kTextToolHorizontalText));
}

// Every value, switch and label of the panel from the tool.
void ShowTextPanelAll(cAIRequester* panel, const cTextTool* tool) {
    const cTextToolParams& p = tool->text;
    cAIRequester::SetStringGadgetText(panel, kLetteringPanelTextField, GetTextToolText(tool));
    ShowFontFields(panel, tool);
    // The two buttons act as a pair and are set from the same value, so that one goes out as the
    // other lights up.
    cAIRequester::SelectGadget(panel, kLetteringPanelLetterButton, p.Letter == 1);
    cAIRequester::SelectGadget(panel, kLetteringPanelStringButton, p.Letter == 0);
    // The numbers are the value ids of the setting rows. Values held as doubles are shown with one
    // decimal, the whole ones without.
    ShowTextValue(panel, 30, u"%.1f", p.Size);
    ShowTextValue(panel, 40, u"%.1f", p.XScale);
    ShowTextValue(panel, 50, u"%.1f", p.Space);
    ShowTextValue(panel, 60, u"%.1f", p.Italic);
    ShowTextValue(panel, 70, u"%.1f", p.Rotate);
    ShowTextValue(panel, 80, u"%.1f", p.Track);
    ShowTextWhole(panel, 90, p.Opacity);
    ShowTextWhole(panel, 95, p.Opacity2);
    ShowTextWhole(panel, 100, p.Outline);
    ShowTextWhole(panel, 110, p.Smooth);
    ShowTextWhole(panel, 120, p.Border);
    ShowTextWhole(panel, 130, p.Glow);
    // The size row has no switch and is therefore missing here. The step switch is left to
    // ShowModeRowValues, since it exists in string mode only.
    const std::pair<int32_t, bool> toggles[] = {
        {44, p.XScaleOn != 0},   {54, p.SpaceOn != 0},  {64, p.ItalicOn != 0},  {74, p.RotateOn != 0},
        {84, p.TrackOn != 0},    {94, p.OpacityOn != 0}, {99, p.Opacity2On != 0}, {104, p.OutlineOn != 0},
        {114, p.SmoothOn != 0},  {125, p.BorderOn != 0}, {135, p.GlowOn != 0},
    };
    for (const auto& [id, on] : toggles) {
        cAIRequester::SelectGadget(panel, id, on);
    }
    panel->SetGadgetColor(kBorderSwatch, p.BorderColor, 0);
    panel->SetGadgetColor(kGlowSwatch, p.GlowColor, 0);
}

// Fills just the gadgets of the current mode; those of the other mode have been deleted by
// LayoutTextModeRow, which must run first.
void ShowModeRowValues(cAIRequester* panel, const cTextTool* tool) {
    if (tool->text.Letter != 0) {
        SetAnimationModeLabel(panel, tool->text.Loop);
    } else {
        cAIRequester::SelectGadget(panel, kLetteringPanelStepToggle, tool->text.StepON != 0);
        ShowTextValue(panel, kLetteringPanelStepField, u"%.2f", tool->text.StepVAL);
    }
}

// Text fields and name fields are created empty here and filled by ShowTextPanelAll, so the same
// code serves the first showing and later refreshes.
void LayOutHead(cAIRequester* panel) {
    panel->AddStringGadget(kLetteringPanelTextField, TextRowRect(kLetteringPanelLabelX, kLetteringPanelRowY, kLetteringFieldWidth), cWString());
    panel->SetGadgetHelp(kLetteringPanelTextField, PanelText(24336), cWString());
    panel->AddValueField(kLetteringPanelRecentButton, TextRowRect(kRecentButtonX, kLetteringPanelRowY, 17), cWString());
    panel->SetGadgetHelp(kLetteringPanelRecentButton, PanelText(24341), cWString());
    panel->AddDialogButton(kLetteringPanelBiggerButton, TextRowRect(kBiggerButtonX, kLetteringPanelRowY, kBiggerButtonWidth), PanelText(kTextBiggerButton));
    panel->SetGadgetHelp(kLetteringPanelBiggerButton, PanelText(24337), cWString());
    // The width of 191 - 4 takes the margin of 2 off on both sides, so the line runs from 2 to 189
    // like the rows.
    panel->AddSeparator(202, 0, cIntRect{false, kLetteringPanelLabelX, kFirstSeparatorY, kLetteringPanelWidth - 4, 2}, cWString());

    panel->AddValueField(kLetteringPanelFontField, TextRowRect(kLetteringPanelLabelX, kFontRowY, 135), cWString());
    panel->SetGadgetHelp(kLetteringPanelFontField, PanelText(24300), cWString());
    panel->AddDragButton(kLetteringPanelChooserButton, TextRowRect(138, kFontRowY, 51), PanelText(kTextChooserButton));
    panel->SetGadgetHelp(kLetteringPanelChooserButton, PanelText(9524346), cWString());

    panel->AddValueField(kToolTextPanelScriptField, TextRowRect(kLetteringPanelLabelX, kScriptRowY, 135), cWString());
    panel->SetGadgetHelp(kToolTextPanelScriptField, PanelText(24303), cWString());
    panel->AddTextAligned(21, TextRowRect(138, kScriptRowY, 51), PanelText(kTextScriptLabel), 0);
    panel->AddValueField(kToolTextPanelStyleField, TextRowRect(kLetteringPanelLabelX, kStyleRowY, 135), cWString());
    panel->SetGadgetHelp(kToolTextPanelStyleField, PanelText(24283), cWString());
    panel->AddTextAligned(23, TextRowRect(138, kStyleRowY, 51), PanelText(kTextStyleLabel), 0);

    // The label and the field beside it share one help text, so the pointer finds it over either.
    panel->AddTextAligned(kVerticalLabel, TextRowRect(kLetteringPanelLabelX, kOrientationRowY, 80), PanelText(kTextOrientationLabel), 0);
    panel->SetGadgetHelp(kVerticalLabel, PanelText(24345), cWString());
    panel->AddValueField(kToolTextPanelVerticalField, TextRowRect(85, kOrientationRowY, 104), cWString());
    panel->SetGadgetHelp(kToolTextPanelVerticalField, PanelText(24345), cWString());

    panel->AddStatButton(kLetteringPanelLetterButton, TextRowRect(kLetteringPanelLabelX, kLetterRowY, 92), PanelText(kTextLetterButton));
    panel->SetGadgetHelp(kLetteringPanelLetterButton, PanelText(24343), cWString());
    panel->AddStatButton(kLetteringPanelStringButton, TextRowRect(97, kLetterRowY, 92), PanelText(kTextStringButton));
    panel->SetGadgetHelp(kLetteringPanelStringButton, PanelText(24344), cWString());
    panel->AddSeparator(200, 0, cIntRect{false, kLetteringPanelLabelX, kSecondSeparatorY, kLetteringPanelWidth - 4, 2}, cWString());
}

// Walks the table from top to bottom with y advancing one row step each time. The rows have no
// stored position: moving an entry in the table moves its row.
void LayOutSettingRows(cAIRequester* panel) {
    int32_t y = kFirstSettingY;
    for (const cSettingRow& row : kLetteringPanelSettingRows) {
        panel->AddTextAligned(row.label, TextRowRect(kLetteringPanelLabelX, y, kLetteringPanelLabelWidth), PanelText(row.labelText), 0);
        // A switch id of 0, as in the size row, leaves the column empty: that setting is always in
        // force.
        if (row.toggle != 0) {
            panel->AddToggleGadget(row.toggle, TextRowRect(kToggleX, y, kToggleWidth), cWString(), false);
            panel->SetGadgetHelp(row.toggle, PanelText(row.toggleHelp), cWString());
        }
        // Border and glow have a colour in place of a connection. The swatch gets its colour
        // later, from ShowTextPanelAll.
        if (row.connection == kBorderSwatch || row.connection == kGlowSwatch) {
            panel->AddStatButton(row.connection, TextRowRect(kConnectionX, y, kConnectionWidth), cWString());
        } else {
            panel->AddDragButton(row.connection, TextRowRect(kConnectionX, y, kConnectionWidth), cWString());
        }
        panel->SetGadgetHelp(row.connection, PanelText(row.connectionHelp), cWString());
        panel->AddStringGadget(row.value, TextRowRect(kValueX, y, kValueWidth), cWString());
        panel->SetGadgetHelp(row.value, PanelText(row.valueHelp), cWString());
        // The suffix belongs to the gadget, not to its text, so the number can be written and read
        // back without the percent or degree sign.
        if (row.suffix != 0) {
            panel->SetStringGadgetSuffix(row.value, PanelText(row.suffix));
        }
        panel->AddGadgetKind14(row.steps, TextRowRect(kStepsX, y, kStepsWidth), cWString());
        y += kLetteringPanelRowStep;
    }
}

void LayOutFoot(cAIRequester* panel) {
    // Starts in the value column and runs to the right margin: 191 - 111 - 2 = 78 units, ending at
    // 189.
    panel->AddActionButton(kLetteringPanelResetButton, TextRowRect(kValueX, kResetRowY, kLetteringPanelWidth - kValueX - 2), PanelText(kTextPanelReset));
    panel->SetGadgetHelp(kLetteringPanelResetButton, PanelText(23458), cWString(u"ResetTool"));
    panel->AddSeparator(201, 0, cIntRect{false, kLetteringPanelLabelX, kThirdSeparatorY, kLetteringPanelWidth - 4, 2}, cWString());
    panel->AddInvertedText(kLetteringPanelLengthReadout, TextRowRect(kLetteringPanelLabelX, kLengthRowY, 80), cWString());
    panel->SetGadgetHelp(kLetteringPanelLengthReadout, PanelText(24338), cWString());
    panel->AddActionButton(kLetteringPanelBrushButton, TextRowRect(85, kLengthRowY, 104), PanelText(kTextToBrush));
    panel->SetGadgetHelp(kLetteringPanelBrushButton, PanelText(24339), cWString());
}

// A popup of the names at the pointer with the current one marked: the chosen position, -1 for none.
int32_t PopupTextNames(const cWStringList& names, int32_t current) {
    return PopupNameList(names, cPointerArray(), current);
}

// The position in the popup is used as the family index. For that reason a family without a name
// is listed with a placeholder; leaving it out would shift every family after it.
void ChooseFamily(cTextTool* tool) {
    const int32_t count = GetVectorFontCount();
    cWStringList names;
    for (int32_t i = 0; i < count; ++i) {
        const cWString& name = GetFontFamilyName(i);
        names.Append(name.IsEmpty() ? PanelText(kTextNoFamily) : name, 1);
    }
    const int32_t chosen = PopupTextNames(names, tool->text.fontIndex);
    // Rejects -1, which means that nothing was chosen. The label is not touched here, as
    // TextPanelPressed shows the font fields after each press.
    if (chosen >= 0 && chosen < count) {
        SelectTextFont(chosen, tool);
    }
}

void ChooseOrientation(cAIRequester* panel, cTextTool* tool) {
    cWStringList names;
    // The order gives the stored value: horizontal is position 0 and vertical position 1, just as
    // Vertical holds them.
    names.Append(PanelText(kTextToolHorizontalText), 1);
    names.Append(PanelText(kTextToolVerticalText), 1);
    const int32_t chosen = PopupTextNames(names, tool->text.Vertical != 0 ? 1 : 0);
    if (chosen == 0 || chosen == 1) {
        tool->text.Vertical = uint8_t(chosen);
        panel->SetGadgetLabel(kToolTextPanelVerticalField, names[chosen]);
    }
}

void ChooseAnimationMode(cAIRequester* panel, cTextTool* tool) {
    cWStringList names;
    // The chosen position is stored directly as the mode, and the current mode marks its own
    // position. The order of this list therefore has to follow the values 0 to 3 of the constants.
    for (uint32_t mode : {kLetterLoopOnce, kLetterLoopLoop, kLetterLoopPingPong, kLetterLoopRandom}) {
        names.Append(PanelText(AnimationText(mode)), 1);
    }
    const int32_t chosen = PopupTextNames(names, int32_t(tool->text.Loop));
    if (chosen >= 0 && chosen < 4) {
        tool->text.Loop = uint32_t(chosen);
        SetAnimationModeLabel(panel, tool->text.Loop);
    }
}

// The colour picked from the screen with the pointer, shown in the swatch while it moves.
struct cTextSwatchPick {
    // Passed through the tracking loop as an untyped pointer; it lives on the stack of
    // PickSwatchColour, which waits until the loop ends.
    cAIRequester* panel;
    int32_t swatch;
    uint32_t colour;
};

int32_t FollowTextSwatchPick(void* data, uint32_t colour, int32_t state) {
    (void)state;
    auto* pick = static_cast<cTextSwatchPick*>(data);
    // The top byte is forced to 255 to make the colour opaque: 0x00204060 becomes 0xFF204060.
    pick->colour = colour | 0xFF000000u;
    pick->panel->SetGadgetColor(pick->swatch, pick->colour, 0);
    return 1;
}

void PickSwatchColour(cAIRequester* panel, int32_t swatch, uint32_t& setting) {
    cTextSwatchPick pick{panel, swatch, setting};
    // While the pointer moves, the colour goes to the local record and the swatch only. The tool's
    // setting changes when the tracking ends with 1; any other result leaves it as it was.
    if (TrackPointerUntilClick(&FollowTextSwatchPick, &pick) == 1) {
        setting = pick.colour;
    }
    // The panel may have been closed while the tracking ran. The redraw is needed after an
    // abandoned pick as well, because the swatch still shows the last colour under the pointer.
    if (IsRequesterValid(panel)) {
        panel->SetGadgetColor(swatch, setting, 0);
    }
}

// The switch of a row set on (end code 4 or an arrow), with the outline and the border excluding each other.
void SwitchTextRowOn(cAIRequester* panel, cTextTool* tool, int32_t toggle) {
    // Two pointers because the switches are stored in two types, int32_t for the layout settings
    // and uint32_t for the rest. Each case sets one of them, and the shared end writes the 1.
    cTextToolParams& p = tool->text;
    uint32_t* flag = nullptr;
    int32_t* sflag = nullptr;
    switch (toggle) {
    case 44:
        sflag = &p.XScaleOn;
        break;
    case 54:
        sflag = &p.SpaceOn;
        break;
    case 64:
        sflag = &p.ItalicOn;
        break;
    case 74:
        sflag = &p.RotateOn;
        break;
    case 84:
        sflag = &p.TrackOn;
        break;
    case 94:
        flag = &p.OpacityOn;
        break;
    case 99:
        flag = &p.Opacity2On;
        break;
    case 104:
        flag = &p.OutlineOn;
        // The partner's flag and its gadget have to change together, or the panel would show a
        // switch that no longer applies. Moving the outline's arrows while the border is on thus
        // turns the border off.
        p.BorderOn = 0;
        cAIRequester::SelectGadget(panel, 125, false);
        break;
    case 114:
        flag = &p.SmoothOn;
        break;
    case 125:
        flag = &p.BorderOn;
        p.OutlineOn = 0;
        cAIRequester::SelectGadget(panel, 104, false);
        break;
    case 135:
        flag = &p.GlowOn;
        break;
    case kLetteringPanelStepToggle:
        flag = &p.StepON;
        break;
    default:
        // Leaves before the SelectGadget at the end, so an unknown id changes neither a flag nor a
        // gadget.
        return;
    }
    // Nothing that depends on the flags is renewed here: callers rebuild the second opacity's
    // table and the stamp mode themselves, or leave the latter to RefreshTextPanel on release.
    if (flag != nullptr) {
        *flag = 1;
    }
    if (sflag != nullptr) {
        *sflag = 1;
    }
    cAIRequester::SelectGadget(panel, toggle, true);
}

// Flips the switch; false for a gadget that is no switch.
bool FlipTextSwitch(cAIRequester* panel, cTextTool* tool, int32_t toggle) {
    // Each case assigns the flipped value and keeps it in one expression, so the gadget below is
    // set from what was really stored.
    cTextToolParams& p = tool->text;
    bool on = false;
    switch (toggle) {
    case 44:
        on = (p.XScaleOn = !p.XScaleOn) != 0;
        break;
    case 54:
        on = (p.SpaceOn = !p.SpaceOn) != 0;
        break;
    case 64:
        on = (p.ItalicOn = !p.ItalicOn) != 0;
        break;
    case 74:
        on = (p.RotateOn = !p.RotateOn) != 0;
        break;
    case 84:
        on = (p.TrackOn = !p.TrackOn) != 0;
        break;
    case 94:
        on = (p.OpacityOn = p.OpacityOn != 0 ? 0 : 1) != 0;
        break;
    case 99:
        on = (p.Opacity2On = p.Opacity2On != 0 ? 0 : 1) != 0;
        // The table is built from this setting's switch and value, so it is rebuilt on a flip as
        // well as when the value changes.
        BuildOpacity2Table(tool);
        break;
    case 104:
        on = (p.OutlineOn = p.OutlineOn != 0 ? 0 : 1) != 0;
        // Cleared whichever way the outline goes. When it is being switched off this changes
        // nothing, since the two are not on together.
        p.BorderOn = 0;
        cAIRequester::SelectGadget(panel, 125, false);
        break;
    case 114:
        on = (p.SmoothOn = p.SmoothOn != 0 ? 0 : 1) != 0;
        break;
    case 125:
        on = (p.BorderOn = p.BorderOn != 0 ? 0 : 1) != 0;
        p.OutlineOn = 0;
        cAIRequester::SelectGadget(panel, 104, false);
        break;
    case 135:
        on = (p.GlowOn = p.GlowOn != 0 ? 0 : 1) != 0;
        break;
    case kLetteringPanelStepToggle:
        on = (p.StepON = p.StepON != 0 ? 0 : 1) != 0;
        break;
    default:
        // Tells TextPanelReleased that the gadget is no switch, so that it can go on to ask
        // whether it is an arrow.
        return false;
    }
    cAIRequester::SelectGadget(panel, toggle, on);
    return true;
}

double ClampTextSize(double size) {
    // A size of 2 gives 4 and one of 5000 gives 3072. The finite test has to come first:
    // std::clamp passes a NaN straight through, as every comparison with it is false. An infinite
    // size also ends at 4, not at the upper limit.
    return std::isfinite(size) ? std::clamp(size, 4.0, 3072.0) : 4.0;
}

uint32_t ClampWhole(long value, uint32_t low, uint32_t high) {
    // Works on a signed value so that numbers below zero reach the lower limit: -5 with a range of
    // 1 to 100 gives 1. Converted to unsigned before the clamp, it would be huge and give 100.
    return uint32_t(std::clamp<long>(value, long(low), long(high)));
}

// A field of a decimal setting entered: the value, its format and its switch.
struct cRealField {
    int32_t field;
    double cTextToolParams::* value;
    int32_t toggle;
};
// These five have no range; they are merely kept finite. The size is not listed because it has
// limits and no switch, and both handlers treat it on its own.
constexpr cRealField kLetteringPanelRealFields[] = {
    {40, &cTextToolParams::XScale, 44}, {50, &cTextToolParams::Space, 54}, {60, &cTextToolParams::Italic, 64},
    {70, &cTextToolParams::Rotate, 74}, {80, &cTextToolParams::Track, 84},
};

struct cWholeField {
    int32_t field;
    uint32_t cTextToolParams::* value;
    // Both limits are inclusive, and they hold for typed values and for the arrows alike.
    uint32_t low;
    uint32_t high;
    int32_t toggle;
};
// The lower limit is 1 throughout, so a value of 0 cannot be entered here; an effect is turned off
// with its switch instead.
constexpr cWholeField kLetteringPanelWholeFields[] = {
    {90, &cTextToolParams::Opacity, 1, 100, 94},  {95, &cTextToolParams::Opacity2, 1, 100, 99},
    {100, &cTextToolParams::Outline, 1, 16, 104}, {110, &cTextToolParams::Smooth, 1, 32, 114},
    {120, &cTextToolParams::Border, 1, 16, 125},  {130, &cTextToolParams::Glow, 1, 48, 135},
};

// The arrows of a row and the field they move.
struct cStepRow {
    int32_t steps;
    int32_t field;
};
// The last entry belongs to the mode row, whose arrows come and go with string mode; the others
// match the setting rows.
constexpr cStepRow kLetteringPanelStepRows[] = {
    {31, 30}, {42, 40}, {52, 50}, {62, 60}, {72, 70}, {82, 80}, {92, 90}, {97, 95}, {102, 100}, {112, 110},
    {122, 120}, {132, 130}, {kStepArrows, kLetteringPanelStepField},
};

int32_t FieldOfSteps(int32_t steps) {
    for (const cStepRow& row : kLetteringPanelStepRows) {
        if (row.steps == steps) {
            return row.field;
        }
    }
    // No field has the id 0, so this also serves as the answer "not an arrow", which
    // TextPanelReleased relies on.
    return 0;
}

// A field entered (event 201 on a string gadget); true when it was one of the setting fields.
bool EnterTextField(cAIRequester* panel, cTextTool* tool, int32_t field, int32_t endCode) {
    cTextToolParams& p = tool->text;
    // Enter also turns the row's switch on. Ending the entry in another way stores the value but
    // leaves the switch as it is.
    const bool enter = endCode == kEntryEndEnter;
    if (field == 30) {
        // The size is clamped and then written back, so the field shows the value in use: a typed
        // 1 turns into 4.0.
        p.Size = ClampTextSize(nPanelRows::FieldReal(panel, field));
        ShowTextValue(panel, field, u"%.1f", p.Size);
        PreviewText(tool);
        return true;
    }
    for (const cRealField& row : kLetteringPanelRealFields) {
        if (row.field == field) {
            const double value = cAIRequester::GetGadgetText(panel, field).ToDouble();
            // Text that gives no finite number counts as 0, which keeps NaN and infinity out of
            // the layout arithmetic.
            p.*row.value = std::isfinite(value) ? value : 0.0;
            ShowTextValue(panel, field, u"%.1f", p.*row.value);
            if (enter) {
                SwitchTextRowOn(panel, tool, row.toggle);
            }
            // The stamp mode is brought up to date before the preview, so that the preview is
            // drawn with the new value and switch.
            UpdateTextStampMode(tool);
            PreviewText(tool);
            return true;
        }
    }
    for (const cWholeField& row : kLetteringPanelWholeFields) {
        if (row.field == field) {
            // Out-of-range entries are pulled in and shown as such: 250 typed for the opacity
            // becomes 100.
            p.*row.value = ClampWhole(nPanelRows::FieldLong(panel, field), row.low, row.high);
            ShowTextWhole(panel, field, p.*row.value);
            if (enter) {
                SwitchTextRowOn(panel, tool, row.toggle);
            }
            // Field 95 is the second opacity, whose table must be rebuilt after both the value and
            // the switch are set.
            if (field == 95) {
                BuildOpacity2Table(tool);
            }
            UpdateTextStampMode(tool);
            PreviewText(tool);
            return true;
        }
    }
    if (field == kLetteringPanelStepField) {
        const double value = cAIRequester::GetGadgetText(panel, field).ToDouble();
        // A negative step becomes 0, as does anything that is not a finite number. No preview
        // follows, in keeping with the step's switch and arrows.
        p.StepVAL = std::isfinite(value) ? std::max(value, 0.0) : 0.0;
        ShowTextValue(panel, field, u"%.2f", p.StepVAL);
        if (enter) {
            SwitchTextRowOn(panel, tool, kLetteringPanelStepToggle);
        }
        return true;
    }
    // The gadget is none of the setting fields; TextPanelReleased then tries it as a switch.
    return false;
}

// An arrow gadget held: the row's value moves by the delta and its switch goes on; no preview until the release.
void StepTextField(cAIRequester* panel, cTextTool* tool, int32_t steps, int32_t delta) {
    cTextToolParams& p = tool->text;
    // Gives 0 for a gadget that is no arrow. None of the branches below matches 0, so such an
    // event passes without effect.
    const int32_t field = FieldOfSteps(steps);
    if (field == 30) {
        // The fraction is dropped after the delta is added, so the arrows land on whole sizes:
        // 50.7 with a delta of 1 gives 51, with -1 it gives 49. At 4 a further step down stays at
        // 4.
        p.Size = ClampTextSize(std::trunc(p.Size + delta));
        ShowTextValue(panel, field, u"%.f", p.Size);
        return;
    }
    for (const cRealField& row : kLetteringPanelRealFields) {
        if (row.field == field) {
            // std::trunc cuts towards zero, also for negative values: -0.5 with a delta of -1 is
            // -1.5 and becomes -1.
            p.*row.value = std::trunc(p.*row.value + delta);
            ShowTextValue(panel, field, field == 70 || field == 80 ? u"%.1f" : u"%.f", p.*row.value);
            SwitchTextRowOn(panel, tool, row.toggle);
            // The press on the rotation's arrows opened the dial, so each step redraws it at the
            // new angle until the release closes it.
            if (field == 70) {
                DrawAngleDial(p.Rotate);
            }
            return;
        }
    }
    for (const cWholeField& row : kLetteringPanelWholeFields) {
        if (row.field == field) {
            // The sum is formed as a signed long. An opacity of 1 with a delta of -5 is -4 and
            // clamps to 1; in unsigned arithmetic it would wrap round to a huge number.
            p.*row.value = ClampWhole(long(p.*row.value) + delta, row.low, row.high);
            ShowTextWhole(panel, field, p.*row.value);
            SwitchTextRowOn(panel, tool, row.toggle);
            if (field == 95) {
                BuildOpacity2Table(tool);
            }
            return;
        }
    }
    if (field == kLetteringPanelStepField) {
        // The step moves by halves and is not cut to whole numbers: 2.00 with a delta of 1 gives
        // 2.50. It stops at 0.
        p.StepVAL = std::max(p.StepVAL + delta * 0.5, 0.0);
        ShowTextValue(panel, field, u"%.2f", p.StepVAL);
        SwitchTextRowOn(panel, tool, kLetteringPanelStepToggle);
    }
}

// The font chooser run for the tool; a family chosen with OK becomes the tool's font at the chosen size.
void RunFontChooser(cPaintContext* ctx, cTextTool* tool) {
    // The state is shared and outlives the chooser, so it is filled from the tool each time, and
    // accepted is cleared to keep an earlier OK from counting.
    cFontChooserState& state = GetFontChooserState();
    state.family = tool->text.fontIndex;
    state.style = tool->text.fontStyle;
    state.script = tool->text.fontScript;
    state.size = tool->text.Size;
    state.accepted = false;
    RunFontChooserModal(ctx, tool);
    // Without OK the tool keeps its font and size. The range test also covers a family index that
    // does not fit the current font list.
    if (!state.accepted || state.family < 0 || state.family >= GetVectorFontCount()) {
        return;
    }
    // The family is selected before the style and script are stored, and once more afterwards, so
    // that the last selection runs with the chosen style and script in place.
    SelectTextFont(state.family, tool);
    tool->text.fontStyle = state.style;
    tool->text.fontScript = state.script;
    SelectTextFont(state.family, tool);
    tool->text.Size = ClampTextSize(state.size);
    // The chooser ran modally, so the panel is tested again before it is written to.
    if (TextPanelIsOpen(tool)) {
        ShowFontFields(tool->text.panel, tool);
        ShowTextValue(tool->text.panel, 30, u"%.1f", tool->text.Size);
    }
}

void TextPanelPressed(cAIRequester* panel, cTextTool* tool, const cAIPointerEvent& event) {
    // Presses open the popups and the angle dial; buttons and fields act on release in
    // TextPanelReleased. The arrows of the rotation appear in both, to open the dial here and
    // close it there.
    switch (event.gadget) {
    case kLetteringPanelFontField:
        ChooseFamily(tool);
        PreviewText(tool);
        break;
    case kToolTextPanelVerticalField:
        ChooseOrientation(panel, tool);
        PreviewText(tool);
        break;
    case kToolTextPanelScriptField:
        ChooseFontScript(panel, tool);
        PreviewText(tool);
        break;
    case kToolTextPanelStyleField:
        ChooseFontStyle(panel, tool);
        PreviewText(tool);
        break;
    case 72:
        OpenAngleDial(panel, 72, tool->text.Rotate);
        break;
    case kLetteringPanelAnimationField:
        // Changes how letters follow one another in a stroke and not how the text looks, so no
        // preview is drawn.
        ChooseAnimationMode(panel, tool);
        break;
    case kLetteringPanelRecentButton:
        // False means the text stayed the same, and then there is nothing to draw anew.
        if (ChooseRecentText(tool)) {
            PreviewText(tool);
        }
        break;
    default:
        break;
    }
    // Asked through the tool and not through the panel argument, because a popup has run in
    // between and the panel may be gone.
    if (TextPanelIsOpen(tool)) {
        ShowFontFields(tool->text.panel, tool);
    }
}

void TextPanelReleased(cAIRequester* panel, cTextTool* tool, const cAIPointerEvent& event) {
    cTextToolParams& p = tool->text;
    const int32_t gadget = event.gadget;
    switch (gadget) {
    case kNextFont:
        SelectNextFont(tool);
        PreviewText(tool);
        break;
    case kPreviousFont:
        SelectPreviousFont(tool);
        PreviewText(tool);
        break;
    case kLetteringPanelChooserButton:
        RunFontChooser(&GetMainPaintContext(), tool);
        break;
    case kLetteringPanelStringButton:
    case kLetteringPanelLetterButton:
        // The mode row holds different gadgets for letters and strings, so it has to be rebuilt
        // each time the mode is set.
        p.Letter = gadget == kLetteringPanelLetterButton ? 1 : 0;
        cAIRequester::SelectGadget(panel, kLetteringPanelLetterButton, p.Letter == 1);
        cAIRequester::SelectGadget(panel, kLetteringPanelStringButton, p.Letter == 0);
        LayoutTextModeRow(tool);
        break;
    case kBorderSwatch:
        PickSwatchColour(panel, gadget, p.BorderColor);
        PreviewText(tool);
        break;
    case kGlowSwatch:
        PickSwatchColour(panel, gadget, p.GlowColor);
        PreviewText(tool);
        break;
    case kLetteringPanelTextField: {
        // The field is written back from the tool, not from the typed string, so that it shows the
        // text as the tool holds it.
        const cWString typed = cAIRequester::GetGadgetText(panel, gadget);
        SetTextToolText(tool, typed);
        cAIRequester::SetStringGadgetText(panel, gadget, GetTextToolText(tool));
        PreviewText(tool);
        // The history takes the text when the entry ends. TextFieldTyped passes each keystroke to
        // the tool but leaves the history alone, which keeps half-typed words out of it.
        AddRecentText(GetTextToolText(tool));
        break;
    }
    case kLetteringPanelBiggerButton:
        OpenBiggerTextWindow(tool);
        break;
    case kLetteringPanelResetButton:
        // The reset shows the defaults in the open panel and the text in the middle of the canvas.
        ResetTextTool(tool);
        break;
    case kLetteringPanelBrushButton:
        // Returns false when there is nothing to render, for instance with no glyphs; the panel
        // then simply stays as it is.
        TextToCustomBrush(tool, &GetMainPaintContext(), tool->GetGlyphs());
        break;
    case 72:
        CloseAngleDial();
        PreviewText(tool);
        break;
    default:
        // Fields, switches and arrows are tried in turn by their ids. For an entry field the
        // event's buttons member carries the code of how the entry ended.
        if (EnterTextField(panel, tool, gadget, event.buttons)) {
            break;
        }
        if (FlipTextSwitch(panel, tool, gadget)) {
            UpdateTextStampMode(tool);
            // The step concerns a stroke and not the standing text, so its switch alone brings no
            // preview.
            if (gadget != kLetteringPanelStepToggle) {
                PreviewText(tool);
            }
            break;
        }
        // The value already moved while the arrow was held; this is the single preview for the
        // whole movement.
        if (FieldOfSteps(gadget) != 0) {
            PreviewText(tool);
        }
        break;
    }
}

void TextFieldTyped(cTextTool* tool, cStringChangeRecord& edit) {
    // Runs at each keystroke and edits the record's text in place. It sorts out characters only;
    // limits are applied in EnterTextField once the entry ends, so that a number may pass through
    // values out of range while it is typed.
    switch (edit.gadget) {
    case 30:
    case 110:
    case 130:
        KeepUnsignedReal(edit.text);
        break;
    case 40:
    case 50:
    case 60:
    case 70:
    case 80:
        KeepSignedReal(edit.text);
        break;
    case 90:
    case 95:
    case 100:
    case 120:
        KeepDigits(edit.text);
        break;
    case kLetteringPanelTextField:
        SetTextToolText(tool, edit.text);
        // Keeps the bigger window in step with the panel while both are open. The pointer can
        // outlast the window, hence the validity test on top of the null test.
        if (tool->text.biggerTextWindow != nullptr && IsRequesterValid(tool->text.biggerTextWindow)) {
            cAIRequester::SetStringGadgetText(tool->text.biggerTextWindow, kLetteringPanelTextField,
                                              GetTextToolText(tool));
        }
        break;
    default:
        break;
    }
}

} // namespace nTextPanel

using namespace nTextPanel;


void SetTextHistoryHooks(tAddRecentText add, tGetRecentText get) {
    gAddRecentText = add;
    gGetRecentText = get;
}

void AddRecentText(const cWString& text) {
    // An empty text is not recorded, so callers may pass whatever the tool holds.
    if (gAddRecentText != nullptr && !text.IsEmpty()) {
        gAddRecentText(text);
    }
}

const cWString* GetRecentText(int32_t index) {
    // Null stands for the end of the history as well as for no history at all; ChooseRecentText
    // stops at the first one.
    return gGetRecentText != nullptr ? gGetRecentText(index) : nullptr;
}

cAIRequester* GetTextPanel() {
    // A pointer to a panel that has since become invalid is reported as null, so callers need a
    // null test and nothing more.
    return gTextPanel != nullptr && IsRequesterValid(gTextPanel) ? gTextPanel : nullptr;
}

// Runs after every release and at the end of building. Settings changed by the arrows get their
// stamp mode renewed here, since StepTextField does not do it.
void RefreshTextPanel(cTextTool* tool) {
    if (!TextPanelIsOpen(tool)) {
        return;
    }
    const double length = GetTextLength(tool, tool->GetGlyphs());
    tool->text.panel->SetGadgetLabel(kLetteringPanelLengthReadout, cWString::Format(u"%.1f", length));
    UpdateTextStampMode(tool);
}

void ShowTextPanelSettings(cTextTool* tool) {
    if (!TextPanelIsOpen(tool)) {
        return;
    }
    // This leaves out the mode row, which is why LayoutTextModeRow follows: the new settings may
    // have changed between letters and strings.
    ShowTextPanelAll(tool->text.panel, tool);
    LayoutTextModeRow(tool);
    tool->text.panel->SetGadgetLabel(kLetteringPanelLengthReadout,
                                     cWString::Format(u"%.1f", GetTextLength(tool, tool->GetGlyphs())));
}

void ShowTextPanelFont(cTextTool* tool) {
    if (TextPanelIsOpen(tool)) {
        ShowFontFields(tool->text.panel, tool);
    }
}

// A narrow update for one changed value: 0 shows the size and 1 the opacity, anything else shows
// nothing.
void ShowTextPanelStep(cTextTool* tool, int32_t which) {
    if (!TextPanelIsOpen(tool)) {
        return;
    }
    cAIRequester* panel = tool->text.panel;
    if (which == 0) {
        ShowTextValue(panel, kToolTextPanelSizeField, u"%.f", tool->text.Size);
        // The length depends on the size and is therefore shown along with it; the opacity has no
        // bearing on it.
        panel->SetGadgetLabel(kLetteringPanelLengthReadout,
                              cWString::Format(u"%.1f", GetTextLength(tool, tool->GetGlyphs())));
    } else if (which == 1) {
        ShowTextWhole(panel, kToolTextPanelOpacityField, tool->text.Opacity);
    }
}

void ShowPanelText(cTextTool* tool) {
    if (!TextPanelIsOpen(tool)) {
        return;
    }
    // The text and its length change together, so both are written here.
    cAIRequester::SetStringGadgetText(tool->text.panel, kLetteringPanelTextField, GetTextToolText(tool));
    tool->text.panel->SetGadgetLabel(kLetteringPanelLengthReadout,
                                     cWString::Format(u"%.1f", GetTextLength(tool, tool->GetGlyphs())));
}

void SetAnimationModeLabel(cAIRequester* panel, uint32_t mode) {
    // Takes a null panel, so a caller without an open panel need not test first.
    if (panel != nullptr) {
        panel->SetGadgetLabel(kLetteringPanelAnimationField, PanelText(AnimationText(mode)));
    }
}

void LayoutTextModeRow(cTextTool* tool) {
    if (!TextPanelIsOpen(tool)) {
        return;
    }
    cAIRequester* panel = tool->text.panel;
    // Clears the whole id range without asking which mode was shown before. On the first call from
    // BuildTextToolPanel none of these gadgets exists yet.
    for (int32_t id = kModeRowFirst; id <= kModeRowLast; ++id) {
        cAIRequester::DeleteGadget(panel, id);
    }
    if (tool->text.Letter != 0) {
        panel->AddTextAligned(kAnimationLabel, TextRowRect(kLetteringPanelLabelX, kModeRowY, 80), PanelText(kTextAnimationLabel), 0);
        panel->AddValueField(kLetteringPanelAnimationField, TextRowRect(kValueX, kModeRowY, kLetteringPanelWidth - kValueX - 2), cWString());
        panel->SetGadgetHelp(kLetteringPanelAnimationField, PanelText(24342), cWString());
    } else {
        panel->AddTextAligned(kStepLabel, TextRowRect(kLetteringPanelLabelX, kModeRowY, kLetteringPanelLabelWidth), PanelText(kTextStepLabel), 0);
        panel->AddToggleGadget(kLetteringPanelStepToggle, TextRowRect(kToggleX, kModeRowY, kToggleWidth), cWString(),
                               tool->text.StepON != 0);
        panel->SetGadgetHelp(kLetteringPanelStepToggle, PanelText(23455), cWString());
        panel->AddStringGadget(kLetteringPanelStepField, TextRowRect(kValueX, kModeRowY, kValueWidth), cWString());
        panel->SetGadgetHelp(kLetteringPanelStepField, PanelText(23403), cWString());
        panel->AddGadgetKind14(kStepArrows, TextRowRect(kStepsX, kModeRowY, kStepsWidth), cWString());
    }
    // The new gadgets are empty until this fills them, so it has to come after the branch that
    // creates them.
    ShowModeRowValues(panel, tool);
}

bool ChooseRecentText(cTextTool* tool) {
    // A copy, because the tool's text is replaced below while this is still needed for comparison.
    const cWString current = GetTextToolText(tool);
    // Recorded before the list is read, so that the text in use can be found in the popup and is
    // not lost when another one replaces it.
    AddRecentText(current);
    cWStringList names;
    for (int32_t i = 0; i < kLetteringPanelRecentPopupLimit; ++i) {
        const cWString* text = GetRecentText(i);
        if (text == nullptr) {
            break;
        }
        names.Append(*text, 1);
    }
    if (names.Count() == 0) {
        return false;
    }
    // The current text, first in the list, is the marked one.
    const int32_t chosen = PopupTextNames(names, names[0] == current ? 0 : -1);
    // Picking the text already in use counts as no choice: nothing is set, and the caller skips
    // the preview.
    if (chosen < 0 || chosen >= names.Count() || names[chosen] == current) {
        return false;
    }
    SetTextToolText(tool, names[chosen]);
    ShowPanelText(tool);
    // Recorded once more after the change, so the history takes note of the text now in use.
    AddRecentText(GetTextToolText(tool));
    return true;
}

namespace nTextPanel {

// The popup of a family's scripts or styles; the choice becomes the tool's and the family is selected again.
void ChooseFontOption(cAIRequester* panel, cTextTool* tool, bool scripts) {
    const int32_t family = tool->text.fontIndex;
    const int32_t count = scripts ? GetVectorFontScriptCount(family) : GetVectorFontStyleCount(family);
    // A family without scripts or styles opens no popup; the label is still shown below with its
    // fallback text.
    if (count > 0) {
        cWStringList names;
        for (int32_t i = 0; i < count; ++i) {
            names.Append(scripts ? GetVectorFontScript(family, i) : GetVectorFontStyle(family, i), 1);
        }
        const int32_t chosen = PopupTextNames(names, scripts ? tool->text.fontScript : tool->text.fontStyle);
        if (chosen >= 0 && chosen < count) {
            (scripts ? tool->text.fontScript : tool->text.fontStyle) = chosen;
            // Storing the number is not enough: the font in use is set by the selection, so the
            // same family is selected again with the new option.
            SelectTextFont(family, tool);
        }
    }
    // After the popup the tool's own panel is preferred if it is still open. If the family offered
    // nothing to choose, the panel shown last stands in; otherwise no label is written. The panel
    // argument plays no part.
    cAIRequester* target = TextPanelIsOpen(tool) ? tool->text.panel : (count == 0 ? GetTextPanel() : nullptr);
    (void)panel;
    if (target != nullptr) {
        if (scripts) {
            target->SetGadgetLabel(kToolTextPanelScriptField, ScriptLabel(tool));
        } else {
            target->SetGadgetLabel(kToolTextPanelStyleField, StyleLabel(tool));
        }
    }
}

} // namespace nTextPanel

void ChooseFontScript(cAIRequester* panel, cTextTool* tool) {
    ChooseFontOption(panel, tool, true);
}

void ChooseFontStyle(cAIRequester* panel, cTextTool* tool) {
    ChooseFontOption(panel, tool, false);
}

int64_t TextToolPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cTextTool* tool = TextPanelTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // Holds for the pointer events only. For kEventFieldEdited the same data is a
    // cStringChangeRecord, so this pointer must not be read in that case.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kLetteringPanelShown:
        gTextPanel = panel;
        return 1;
    case kEventDeleted:
        // The bigger window and the connections are released while the tool still has its panel
        // pointer; ForgetPanel comes after them. The global is cleared only if it names this
        // panel, as another may have taken its place.
        CloseBiggerTextWindow(tool);
        UnbindTextConnections(tool);
        nPanelRows::ForgetPanel(panel, tool->text.panel);
        if (gTextPanel == panel) {
            gTextPanel = nullptr;
        }
        return 1;
    case kEventFieldEdited:
        if (data != nullptr) {
            TextFieldTyped(tool, *static_cast<cStringChangeRecord*>(data));
        }
        return 1;
    case kEventPressed:
        if (pointer == nullptr) {
            return 1;
        }
        // Connection buttons are caught before the other presses, and theirs is the one path that
        // returns 0; all others return 1.
        if (TextConnectionOfButton(tool, pointer->gadget) != nullptr) {
            nPanelRows::ShowConnectionMenu(TextConnectionOfButton(tool, pointer->gadget), *pointer);
            return 0;
        }
        TextPanelPressed(panel, tool, *pointer);
        return 1;
    case kEventReleased:
        if (pointer != nullptr) {
            TextPanelReleased(panel, tool, *pointer);
        }
        // Handling the release may have closed the panel, for example through a modal window.
        // RefreshTextPanel tests for that itself.
        RefreshTextPanel(tool);
        return 1;
    case kEventValueStep:
        if (pointer != nullptr && TextPanelIsOpen(tool)) {
            StepTextField(panel, tool, pointer->gadget, pointer->value);
        }
        return 1;
    case kLetteringPanelTick:
        // A time of 0 means that no preview is showing. One drawn at 10.0 goes with the first tick
        // from 11.5 on, and the reset to 0 makes the clearing happen once.
        if (tool->text.previewTime > 0.0 && nOS::GetTime() - tool->text.previewTime >= 1.5) {
            tool->text.previewTime = 0.0;
            GetMainPaintContext().ClearFeedbackRect();
        }
        return 1;
    default:
        return 1;
    }
}

void BuildTextToolPanel(cPaintContext* ctx) {
    // Both a missing context and a current tool of another kind end here, with no panel opened.
    cTextTool* tool = AsTextTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr) {
        return;
    }
    cAIRequester* panel = nPanelRows::OpenPanelWithoutProfile(tool, tool->text.panel, kLetteringPanelHeight,
                                                              TextToolPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // The layout and the filling sit between BeginUpdate and EndUpdate, so each path added in
    // between has to reach EndUpdate.
    cAIRequester::BeginUpdate(panel);
    LayOutHead(panel);
    LayOutSettingRows(panel);
    LayOutFoot(panel);
    // Filling comes after all three layout steps, since it writes to gadgets by id and they have
    // to exist. LayoutTextModeRow also relies on tool->text.panel, which must name the open panel
    // by now.
    ShowTextPanelAll(panel, tool);
    LayoutTextModeRow(tool);
    cAIRequester::EndUpdate(panel);
    gTextPanel = panel;
    BindTextConnections(tool);
    // Settings can have changed while the panel was closed, so the stamp mode is renewed on
    // opening, before the length is shown.
    UpdateTextStampMode(tool);
    RefreshTextPanel(tool);
}
