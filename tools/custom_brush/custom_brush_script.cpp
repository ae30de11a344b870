/*
 * Reads and changes the custom brush tool's settings from a line of keyword and value pairs, and
 * writes the settings back as text in the same form. The parser looks each keyword up in one
 * table, whose entry first appends the setting's old value to the answer and then applies the new
 * one, so the answer can undo the line. Entries that alter the shape of the edited brush only
 * report that a rebuild is due, and the parser runs it once after the last pair. Two entries work
 * on whole brush images instead: one crops the source brush to its content, the other copies it
 * into the edited brush. Settings that the open panel displays are pushed to it as they change.
 */
#include "tools/custom_brush/custom_brush_script.h"

#include <algorithm>
#include <cstring>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "effects/values/profile.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_rebuild.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool.h"

namespace {

// The progress text of the source brush's optimisation.
constexpr uint32_t kTextOptimizingBrush = 23630;
// More pairs than this without a shift key reset the shift (an older form of the settings had none).
constexpr int32_t kPairsBeforeShiftReset = 20;
// The wait cursor's shape.
constexpr int32_t kWaitCursorShape = 2;

// The cast is unchecked, so the tool handed in must be a custom brush tool.
// FillCustomBrushScriptSlots keeps to this by installing the parser on a cCustomBrushTool.
cCustomBrushParams& ScriptParams(cTool* tool) {
    return static_cast<cCustomBrushTool*>(tool)->brush;
}

cCustomBrushTool* ScriptTool(cTool* tool) {
    return static_cast<cCustomBrushTool*>(tool);
}

cCustomBrushImage* ScriptBrushInUse(cTool* tool) {
    return GetCustomBrushInUse(ScriptTool(tool));
}

// The inclusive box of the image's pixels that are not 0; all 0 for an image without any.
void ContentBounds(const cRGBABlock* image, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // An empty image gets the box of the single pixel (0, 0), so a brush with nothing but empty
    // frames still comes out 1 x 1 in OptimizeSourceBrush instead of having no size.
    if (!image->GetBoundingBox(&x, &y, &width, &height) || width <= 0 || height <= 0) {
        left = top = right = bottom = 0;
        return;
    }
    left = x;
    top = y;
    // The edges are inclusive: x 3 with width 5 gives right 7, and OptimizeSourceBrush adds the 1
    // back when it turns edges into a size.
    right = x + width - 1;
    bottom = y + height - 1;
}

// A keyword compared on its first count characters, ignoring case; the end of either text counts as a character.
bool ScriptKeyIs(const cWString& key, const char16_t* keyword, int32_t count) {
    // With a count equal to the keyword's length this is a prefix test, so "widths" passes for
    // "width" at 5. A count one larger takes in the end of the text and demands the whole word, as
    // "anim" does at 5.
    return nWideText::CompareNoCase(key.Text(), keyword, size_t(count)) == 0;
}

int32_t ScriptInt(const cWString& value) {
    return value.ToInt();
}

double ScriptReal(const cWString& value) {
    return value.ToDouble();
}

// The quotes keep a text with blanks together as one value word when the answer is parsed again;
// the trailing blank separates it from the next item.
void AnswerQuotedItem(cWString& answer, const char16_t* key, const cWString& text) {
    answer += cWString::Format(u"%ls \"%ls\" ", key, text.Text());
}

// A connection the tool does not have answers as an empty text, so the item still has both its key
// and its value.
cWString ConnectionAnswer(const cConnection* connection) {
    return connection != nullptr ? connection->ToText() : cWString();
}

cWString ProfileAnswer(const cProfile* profile) {
    return profile != nullptr ? profile->ToString() : cWString();
}

// The panel, when it is open.
cAIRequester* ScriptPanelOf(cTool* tool) {
    return ScriptParams(tool).panel;
}

// Only the panel's text is rounded to two decimals; the setting keeps its full value. With the
// panel closed there is nothing to do, which makes these helpers callable from any entry.
void ShowPanelReal(cTool* tool, int32_t gadget, double value) {
    if (cAIRequester* panel = ScriptPanelOf(tool); panel != nullptr) {
        cAIRequester::SetStringGadgetText(panel, gadget, cWString::Format(u"%.02f", value));
    }
}

void ShowPanelSwitch(cTool* tool, int32_t gadget, bool on) {
    if (cAIRequester* panel = ScriptPanelOf(tool); panel != nullptr) {
        cAIRequester::SelectGadget(panel, gadget, on);
    }
}

// The mode and its inversion share one display, so a change of either one shows both again.
void ShowAnimMode(cTool* tool) {
    if (cAIRequester* panel = ScriptPanelOf(tool); panel != nullptr) {
        ShowAnimModeInPanel(panel, ScriptParams(tool).Anim, ScriptParams(tool).AnimInvert != 0);
    }
}

// --- animation modes ---

struct cAnimModeWord {
    // The value stored in Anim. The rows do not follow the order of these values, so a mode has to
    // be searched for and cannot serve as an index.
    int32_t mode;
    // The number of the mode's localised name.
    uint32_t text;
    // The English word, accepted whatever the language and used as the answer when the localised
    // name is empty.
    const char16_t* word;
};

// Row order matters for mode 1, which stands here twice: both "once" and "fade" are read as 1,
// while the search from mode to word stops at the first row and answers "once".
constexpr cAnimModeWord kAnimModeWords[] = {
    {0, 23611, u"none"},           {1, 23612, u"once"},          {2, 23619, u"start&once"},
    {3, 23614, u"loop"},           {4, 23613, u"ping-pong"},     {5, 23615, u"random"},
    {6, 23616, u"pressure"},       {7, 23617, u"speed"},         {8, 23618, u"direction"},
    {1000, 9523623, u"invert"},    {10, 9523624, u"tilt"},       {11, 9523625, u"twist"},
    {9, 9523626, u"azimuth"},      {12, 9523627, u"altitude"},   {13, 9523620, u"random&loop"},
    {15, 9523622, u"random&hold"}, {14, 9523621, u"start&loop"}, {1, 23612, u"fade"},
};

// --- the keyword table ---

// What one entry does with its value words; the answer item is appended before it runs. True when the edited brush
// must be rebuilt.
struct cScriptPair {
    // The entries change this tool's settings directly.
    cTool* tool;
    // Refers to the parser's local word, so a pair must not outlive the one apply call it is made
    // for.
    const cWString& value;
    cWString& rest; // what follows the value, for the entries that take more words
};

using tAnswerItem = void (*)(cTool* tool, cWString& answer);
using tApplyPair = bool (*)(cScriptPair& pair);

// One table row. The answer may be null for commands that have no value to report, but apply is
// called without a test and must be set.
struct cScriptEntry {
    const char16_t* keyword;
    int32_t count; // characters compared; 0: the whole word
    tAnswerItem answer;
    tApplyPair apply;
};

// Takes one word off the front of rest and leaves the remainder there. Called on a pair's rest it
// moves the parser's own text forward, so the words an entry takes are not read again as keywords.
cWString NextWord(cWString& rest) {
    cWString word;
    rest = ExtractQuotedWord(rest, word);
    return word;
}

// The value word is ignored, but the parser has already consumed it, so a script has to write one
// after "reset", as also after "optimizesource" and "preload".
bool ApplyReset(cScriptPair& pair) {
    if (pair.tool->ResetDefaults != nullptr) {
        pair.tool->ResetDefaults(pair.tool);
    }
    return false;
}

// Runs at once and not at the end of the line, and on success it sets Width and Height to the
// cropped size. In "width 50 optimizesource 1" the 50 is therefore replaced, while a width given
// after it counts.
bool ApplyOptimizeSource(cScriptPair& pair) {
    OptimizeSourceBrush(ScriptTool(pair.tool), true);
    return false;
}

bool ApplyPreload(cScriptPair& pair) {
    PreloadEditedBrush(ScriptTool(pair.tool));
    return false;
}

void AnswerWetProfile(cTool* tool, cWString& answer) {
    AnswerQuotedItem(answer, u"wetprofile", ProfileAnswer(ScriptParams(tool).WetProfile));
}

// The context change and the redraw follow even when there is no profile to fill; the panel's
// profile gadget draws from the profile, so it comes after the new values are read.
bool ApplyWetProfile(cScriptPair& pair) {
    cCustomBrushParams& brush = ScriptParams(pair.tool);
    if (brush.WetProfile != nullptr) {
        brush.WetProfile->FromString(pair.value);
    }
    ToolContextChanged(0);
    if (cAIRequester* panel = ScriptPanelOf(pair.tool); panel != nullptr) {
        panel->RedrawGadget(kCbPanelProfile);
    }
    return false;
}

void AnswerMode(cTool* tool, cWString& answer) {
    AnswerQuotedItem(answer, u"mode", GetToolDrawingModeName(tool));
}

bool ApplyMode(cScriptPair& pair) {
    pair.tool->SetDrawingModeByName(pair.value);
    return false;
}

// Without a brush in use the answer is 0, whatever CurrentImage still holds.
void AnswerPosition(cTool* tool, cWString& answer) {
    const cCustomBrushParams& brush = ScriptParams(tool);
    const bool hasImage = ScriptBrushInUse(tool) != nullptr;
    answer += cWString::Format(u"position %d ", hasImage ? brush.CurrentImage : 0);
}

bool ApplyPosition(cScriptPair& pair) {
    // A brush without frames gives last = -1; raising it to 0 keeps the clamp's upper limit from
    // falling below its lower one, which std::clamp does not allow. With 5 frames, position 9
    // selects frame 4 and -3 selects frame 0.
    const int32_t last = cCustomBrushImage::GetFrameCount(ScriptBrushInUse(pair.tool)) - 1;
    SelectCustomBrushFrame(ScriptTool(pair.tool), std::clamp(ScriptInt(pair.value), 0, std::max(last, 0)));
    return false;
}

void AnswerWidth(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"width %d ", ScriptParams(tool).Width);
}

// A size of 0 or less, which is also what a text that reads as 0 gives, becomes 1. Returning true
// leaves the rebuild to the end of the line, so a width, a height and a rotation in one line cost
// a single rebuild.
bool ApplyWidth(cScriptPair& pair) {
    ScriptParams(pair.tool).Width = std::max(ScriptInt(pair.value), 1);
    return true;
}

void AnswerHeight(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"height %d ", ScriptParams(tool).Height);
}

bool ApplyHeight(cScriptPair& pair) {
    ScriptParams(pair.tool).Height = std::max(ScriptInt(pair.value), 1);
    return true;
}

void AnswerStep(cTool* tool, cWString& answer) {
    const cCustomBrushParams& brush = ScriptParams(tool);
    // A step that is switched off answers 0 and not the value it keeps, and 0 is exactly what
    // switches it off again when the answer is given back.
    answer += cWString::Format(u"step %f ", double(brush.StepOn) * brush.StepVal);
}

// Zero switches the step off but leaves StepVal alone, so the old distance is still there when the
// step is switched on again elsewhere. Any other number switches it on, with negative ones stored
// as 0.
bool ApplyStep(cScriptPair& pair) {
    cCustomBrushParams& brush = ScriptParams(pair.tool);
    const double step = ScriptReal(pair.value);
    if (step == 0.0) {
        brush.StepOn = 0;
    } else {
        brush.StepOn = 1;
        brush.StepVal = std::max(step, 0.0);
    }
    // Comes after both fields are set, because it works from them, and before the panel is
    // written, so that the panel shows the settled value.
    UpdateStep(ScriptTool(pair.tool));
    if (cAIRequester* panel = ScriptPanelOf(pair.tool); panel != nullptr) {
        if (brush.StepOn == 0) {
            cAIRequester::SelectGadget(panel, kCbPanelStepToggle, false);
        } else {
            cAIRequester::SetStringGadgetText(panel, kCbPanelStepField, cWString::Format(u"%.2f", brush.StepVal));
            cAIRequester::SelectGadget(panel, kCbPanelStepToggle, true);
        }
    }
    return false;
}

void AnswerOpacity(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"opacity %f ", ScriptParams(tool).Opacity);
}

// The limits are in percent: 0 is raised to 1 and 150 lowered to 100. The panel is given the
// stored value, not the one in the script, so the two agree after clamping.
bool ApplyOpacity(cScriptPair& pair) {
    ScriptParams(pair.tool).Opacity = std::clamp(ScriptReal(pair.value), 1.0, 100.0);
    ShowPanelReal(pair.tool, kCbPanelOpacityField, ScriptParams(pair.tool).Opacity);
    return false;
}

void AnswerSize(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"size %f ", ScriptParams(tool).Size);
}

bool ApplySize(cScriptPair& pair) {
    ScriptParams(pair.tool).Size = std::clamp(ScriptReal(pair.value), 1.0, 2000.0);
    ShowPanelReal(pair.tool, kCbPanelSizeField, ScriptParams(pair.tool).Size);
    return false;
}

void AnswerSmear(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"smear %f ", ScriptParams(tool).Smear);
}

bool ApplySmear(cScriptPair& pair) {
    // The detour through float rounds the value to single precision, so 33.3 is stored as about
    // 33.2999992 and the answer's six decimals show 33.299999.
    ScriptParams(pair.tool).Smear = std::clamp(double(float(ScriptReal(pair.value))), 0.0, 100.0);
    ShowPanelReal(pair.tool, kCbPanelSmearField, ScriptParams(pair.tool).Smear);
    return false;
}

void AnswerShift(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"shift %f ", ScriptParams(tool).Shift);
}

// A script cannot set 0 with this key, since the lower limit is 0.01. The reset at the end of
// CustomBrushParseScriptArgs writes 0 directly and bypasses the limit.
bool ApplyShift(cScriptPair& pair) {
    ScriptParams(pair.tool).Shift = std::clamp(ScriptReal(pair.value), 0.01, 100.0);
    ShowPanelReal(pair.tool, kCbPanelShiftField, ScriptParams(pair.tool).Shift);
    return false;
}

void AnswerJitter(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"jitter %f ", ScriptParams(tool).Jitter);
}

bool ApplyJitter(cScriptPair& pair) {
    ScriptParams(pair.tool).Jitter = std::max(ScriptReal(pair.value), 0.0);
    ShowPanelReal(pair.tool, kCbPanelJitterField, ScriptParams(pair.tool).Jitter);
    return false;
}

void AnswerAngle(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"angle %f ", ScriptParams(tool).Angle);
}

bool ApplyAngle(cScriptPair& pair) {
    ScriptParams(pair.tool).Angle = ScriptReal(pair.value);
    ShowPanelReal(pair.tool, kCbPanelAngleField, ScriptParams(pair.tool).Angle);
    return false;
}

void AnswerStamp(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"stamp %d ", ScriptParams(tool).Stamp);
}

bool ApplyStamp(cScriptPair& pair) {
    SetStampMode(ScriptTool(pair.tool), ScriptInt(pair.value));
    return false;
}

void AnswerOrigine(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"origine %d %d ", ScriptParams(tool).OrigineX, ScriptParams(tool).OrigineY);
}

// Takes two words. In "origine 4 7 width 10" the value is 4, NextWord removes the 7 from the
// parser's text, and parsing goes on at "width 10". FindCustomBrushScriptKeyword has to report the
// same number of words.
bool ApplyOrigine(cScriptPair& pair) {
    cCustomBrushParams& brush = ScriptParams(pair.tool);
    brush.OrigineX = ScriptInt(pair.value);
    brush.OrigineY = ScriptInt(NextWord(pair.rest));
    return false;
}

void AnswerHandle(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"handle %d %d ", ScriptParams(tool).CenterX, ScriptParams(tool).CenterY);
}

// Also takes two words, like ApplyOrigine. The point is handed to SetCustomBrushHandle and not
// written to CenterX and CenterY here.
bool ApplyHandle(cScriptPair& pair) {
    const double x = ScriptReal(pair.value);
    const double y = ScriptReal(NextWord(pair.rest));
    SetCustomBrushHandle(x, y);
    return false;
}

void AnswerRotate(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"rotate %f ", ScriptParams(tool).Rotation);
}

bool ApplyRotate(cScriptPair& pair) {
    ScriptParams(pair.tool).Rotation = ScriptReal(pair.value);
    return true;
}

void AnswerFlipX(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"flip_x %d ", ScriptParams(tool).FlipX);
}

// Any non-zero number counts as on and is stored as 1, so the answer is 0 or 1. The other switches
// in this table follow the same rule.
bool ApplyFlipX(cScriptPair& pair) {
    ScriptParams(pair.tool).FlipX = ScriptInt(pair.value) != 0 ? 1 : 0;
    return true;
}

void AnswerFlipY(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"flip_y %d ", ScriptParams(tool).FlipY);
}

bool ApplyFlipY(cScriptPair& pair) {
    ScriptParams(pair.tool).FlipY = ScriptInt(pair.value) != 0 ? 1 : 0;
    return true;
}

void AnswerOptimize(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"optimize %d ", ScriptParams(tool).Optimize);
}

bool ApplyOptimize(cScriptPair& pair) {
    ScriptParams(pair.tool).Optimize = ScriptInt(pair.value) != 0 ? 1 : 0;
    return true;
}

void AnswerOpaque(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"opaque %d ", ScriptParams(tool).Opaque);
}

bool ApplyOpaque(cScriptPair& pair) {
    ScriptParams(pair.tool).Opaque = ScriptInt(pair.value) != 0 ? 1 : 0;
    return true;
}

void AnswerScreenWrap(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"screenwrap %d ", int32_t(ScriptParams(tool).WrapToScreen));
}

bool ApplyScreenWrap(cScriptPair& pair) {
    ScriptParams(pair.tool).WrapToScreen = ScriptInt(pair.value) != 0 ? 1 : 0;
    ShowPanelSwitch(pair.tool, kCbPanelWrapToggle, ScriptParams(pair.tool).WrapToScreen != 0);
    return false;
}

void AnswerProjection(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"projection %d ", int32_t(ScriptParams(tool).Projection));
}

bool ApplyProjection(cScriptPair& pair) {
    ScriptParams(pair.tool).Projection = ScriptInt(pair.value) != 0 ? 1 : 0;
    ShowPanelSwitch(pair.tool, kCbPanelProjectionToggle, ScriptParams(pair.tool).Projection != 0);
    return false;
}

// The border colour's channels as the settings keep them (blue, green, red, alpha from the low byte up).
int32_t ColourChannel(uint32_t colour, int32_t shift) {
    return int32_t((colour >> shift) & 0xFFu);
}

// The answer has red first: 0xFF102030 gives "border_color 16 32 48". The alpha is left out, as
// ApplyBorderColor does not read one.
void AnswerBorderColor(cTool* tool, cWString& answer) {
    const uint32_t colour = ScriptParams(tool).BorderColor;
    answer += cWString::Format(u"border_color %d %d %d ", ColourChannel(colour, 16), ColourChannel(colour, 8),
                               ColourChannel(colour, 0));
}

// Takes three words; the separate statements fix the order in which green and blue are taken from
// the text. Each number is cut to its low byte and not clamped, so 300 becomes 44 and -1 becomes
// 255. The alpha already in the setting is kept.
bool ApplyBorderColor(cScriptPair& pair) {
    cCustomBrushParams& brush = ScriptParams(pair.tool);
    const uint32_t red = uint32_t(ScriptInt(pair.value)) & 0xFFu;
    const uint32_t green = uint32_t(ScriptInt(NextWord(pair.rest))) & 0xFFu;
    const uint32_t blue = uint32_t(ScriptInt(NextWord(pair.rest))) & 0xFFu;
    brush.BorderColor = (brush.BorderColor & 0xFF000000u) | red << 16 | green << 8 | blue;
    return true;
}

void AnswerBorder(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"border %d ", ScriptParams(tool).BorderWidth);
}

bool ApplyBorder(cScriptPair& pair) {
    // Limited to 0 to 100 pixels. The border adds to both sides of the rebuilt brush, so 100
    // widens it by 200 before rotation.
    ScriptParams(pair.tool).BorderWidth = std::clamp(ScriptInt(pair.value), 0, 100);
    return true;
}

void AnswerDry(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"dry %d ", ScriptParams(tool).Dry);
}

bool ApplyDry(cScriptPair& pair) {
    ScriptParams(pair.tool).Dry = ScriptInt(pair.value) != 0 ? 1 : 0;
    ShowPanelSwitch(pair.tool, kCbPanelDryToggle, ScriptParams(pair.tool).Dry != 0);
    return false;
}

void AnswerSubPixel(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"subpixel %d ", ScriptParams(tool).SubPixel);
}

bool ApplySubPixel(cScriptPair& pair) {
    // Stored as the number given and not reduced to 0 or 1, unlike the switches.
    ScriptParams(pair.tool).SubPixel = ScriptInt(pair.value);
    if (cAIRequester* panel = ScriptPanelOf(pair.tool); panel != nullptr) {
        SetSubPixelLabel(panel, ScriptParams(pair.tool).SubPixel);
    }
    return false;
}

// The connections: the text form and the channel-code form.
template <cConnection* cCustomBrushParams::*kConnection>
void AnswerConnectionOf(cTool* tool, cWString& answer, const char16_t* key) {
    AnswerQuotedItem(answer, key, ConnectionAnswer(ScriptParams(tool).*kConnection));
}

// The connection is a template argument, so each instance is a plain function that fits the
// table's apply pointer without needing a parameter to say which connection it is for. A missing
// connection is skipped. Nothing is rebuilt, as connections are not among the rebuild's settings.
template <cConnection* cCustomBrushParams::*kConnection> bool ApplyConnectionText(cScriptPair& pair) {
    if (cConnection* connection = ScriptParams(pair.tool).*kConnection; connection != nullptr) {
        connection->SetFromText(pair.value);
    }
    return false;
}

// Serves the con_ keywords, which set the same connections from another notation. Their table rows
// answer under the c keyword in text form: "con_size" answers with "csize", which then goes
// through ApplyConnectionText when given back.
template <cConnection* cCustomBrushParams::*kConnection> bool ApplyConnectionCode(cScriptPair& pair) {
    if (cConnection* connection = ScriptParams(pair.tool).*kConnection; connection != nullptr) {
        connection->SetFromWord(pair.value);
    }
    return false;
}

// These small functions exist because AnswerConnectionOf needs the key as a third parameter, which
// the table's answer pointer has no place for.
void AnswerCOpacity(cTool* tool, cWString& answer) {
    AnswerConnectionOf<&cCustomBrushParams::ConOpacity>(tool, answer, u"copacity");
}
void AnswerCSize(cTool* tool, cWString& answer) {
    AnswerConnectionOf<&cCustomBrushParams::ConSize>(tool, answer, u"csize");
}
void AnswerCJitter(cTool* tool, cWString& answer) {
    AnswerConnectionOf<&cCustomBrushParams::ConJitter>(tool, answer, u"cjitter");
}
void AnswerCShift(cTool* tool, cWString& answer) {
    AnswerConnectionOf<&cCustomBrushParams::ConShift>(tool, answer, u"cshift");
}
void AnswerCSmear(cTool* tool, cWString& answer) {
    AnswerConnectionOf<&cCustomBrushParams::ConSmear>(tool, answer, u"csmear");
}
void AnswerCAngle(cTool* tool, cWString& answer) {
    AnswerConnectionOf<&cCustomBrushParams::ConAngle>(tool, answer, u"cangle");
}

void AnswerAnimInvert(cTool* tool, cWString& answer) {
    answer += cWString::Format(u"animinvert %d ", int32_t(ScriptParams(tool).AnimInvert));
}

bool ApplyAnimInvert(cScriptPair& pair) {
    ScriptParams(pair.tool).AnimInvert = ScriptInt(pair.value) != 0 ? 1 : 0;
    ShowAnimMode(pair.tool);
    return false;
}

// The mode's localised name; its English word when the texts lack the name, so that a backup answer given back still
// reads as pairs.
cWString AnimModeAnswerName(int32_t mode) {
    cWString name = GetAnimModeName(mode);
    if (name.IsEmpty()) {
        // Reached only for a mode whose localised name is empty. A mode with no row either leaves
        // the name empty.
        for (const cAnimModeWord& entry : kAnimModeWords) {
            if (entry.mode == mode) {
                return cWString(entry.word);
            }
        }
    }
    return name;
}

void AnswerAnim(cTool* tool, cWString& answer) {
    answer += u"anim ";
    answer += AnimModeAnswerName(ScriptParams(tool).Anim);
    answer += u" ";
}

bool ApplyAnim(cScriptPair& pair) {
    const int32_t mode = CustomBrushAnimModeFromWord(pair.value);
    // An unknown word gives -1 and leaves the mode as it was; the panel is refreshed all the same.
    if (mode >= 0) {
        ScriptParams(pair.tool).Anim = mode;
    }
    ShowAnimMode(pair.tool);
    return false;
}

// The first matching row wins and most rows match by prefix, so a longer keyword must stand before
// a shorter one it begins with: "optimizesource" before "optimize", "border_color" before
// "border". In the other order the longer key would run the shorter one's entry. Check a new
// keyword against the prefixes above it.
constexpr cScriptEntry kScriptEntries[] = {
    {u"reset", 5, nullptr, ApplyReset},
    {u"optimizesource", 12, nullptr, ApplyOptimizeSource},
    {u"preload", 7, nullptr, ApplyPreload},
    {u"wetprofile", 0, AnswerWetProfile, ApplyWetProfile},
    {u"mode", 4, AnswerMode, ApplyMode},
    {u"position", 8, AnswerPosition, ApplyPosition},
    {u"width", 5, AnswerWidth, ApplyWidth},
    {u"height", 6, AnswerHeight, ApplyHeight},
    {u"step", 4, AnswerStep, ApplyStep},
    {u"opacity", 7, AnswerOpacity, ApplyOpacity},
    {u"size", 4, AnswerSize, ApplySize},
    {u"smear", 4, AnswerSmear, ApplySmear},
    {u"shift", 5, AnswerShift, ApplyShift},
    {u"jitter", 6, AnswerJitter, ApplyJitter},
    {u"angle", 5, AnswerAngle, ApplyAngle},
    {u"stamp", 5, AnswerStamp, ApplyStamp},
    {u"origine", 6, AnswerOrigine, ApplyOrigine},
    {u"handle", 6, AnswerHandle, ApplyHandle},
    {u"rotate", 6, AnswerRotate, ApplyRotate},
    {u"flip_x", 6, AnswerFlipX, ApplyFlipX},
    {u"flip_y", 6, AnswerFlipY, ApplyFlipY},
    {u"optimize", 8, AnswerOptimize, ApplyOptimize},
    {u"opaque", 6, AnswerOpaque, ApplyOpaque},
    {u"screenwrap", 10, AnswerScreenWrap, ApplyScreenWrap},
    {u"projection", 10, AnswerProjection, ApplyProjection},
    {u"border_color", 12, AnswerBorderColor, ApplyBorderColor},
    {u"border", 6, AnswerBorder, ApplyBorder},
    {u"dry", 3, AnswerDry, ApplyDry},
    {u"subpixel", 8, AnswerSubPixel, ApplySubPixel},
    {u"copacity", 8, AnswerCOpacity, ApplyConnectionText<&cCustomBrushParams::ConOpacity>},
    {u"csize", 5, AnswerCSize, ApplyConnectionText<&cCustomBrushParams::ConSize>},
    {u"cjitter", 7, AnswerCJitter, ApplyConnectionText<&cCustomBrushParams::ConJitter>},
    {u"cshift", 6, AnswerCShift, ApplyConnectionText<&cCustomBrushParams::ConShift>},
    {u"csmear", 6, AnswerCSmear, ApplyConnectionText<&cCustomBrushParams::ConSmear>},
    {u"cangle", 6, AnswerCAngle, ApplyConnectionText<&cCustomBrushParams::ConAngle>},
    {u"con_opacity", 11, AnswerCOpacity, ApplyConnectionCode<&cCustomBrushParams::ConOpacity>},
    {u"con_size", 8, AnswerCSize, ApplyConnectionCode<&cCustomBrushParams::ConSize>},
    {u"con_jitter", 10, AnswerCJitter, ApplyConnectionCode<&cCustomBrushParams::ConJitter>},
    {u"con_angle", 9, AnswerCAngle, ApplyConnectionCode<&cCustomBrushParams::ConAngle>},
    {u"animinvert", 8, AnswerAnimInvert, ApplyAnimInvert},
    {u"anim", 5, AnswerAnim, ApplyAnim},
};

const cScriptEntry* FindScriptEntry(const cWString& key) {
    for (const cScriptEntry& entry : kScriptEntries) {
        // A count of 0 asks for the whole word; otherwise only the first count characters decide,
        // so "origin" finds "origine", which compares 6.
        const bool matches =
            entry.count == 0 ? key.EqualsNoCase(entry.keyword) : ScriptKeyIs(key, entry.keyword, entry.count);
        if (matches) {
            return &entry;
        }
    }
    return nullptr;
}

// The source brush's frame count with its frames loaded.
int32_t LoadedFrameCount(cCustomBrushImage* brush) {
    // Frames are loaded only for a brush that has a source file; a brush without one already holds
    // its frames. The count is taken after loading, so that it covers what was loaded.
    if (brush != nullptr && brush->SourceFile() != nullptr) {
        brush->LoadFrames();
    }
    return cCustomBrushImage::GetFrameCount(brush);
}

// A new brush image like the source (its size given), animated when the source has two or more frames; the default
// warning when it cannot be made.
cCustomBrushImage* CreateBrushLike(cCustomBrushImage* source, int32_t width, int32_t height, int32_t frames) {
    // Callers must test for null, although the user has been warned by then. The caller owns the
    // new brush and releases it if it is not put into the tool.
    cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, source->PixelAspect(), frames >= 2);
    if (brush == nullptr) {
        nBase::nUserInteraction::WarningDefault();
    }
    return brush;
}

// Copies the rectangle of the source's frame into the new brush's current image and appends it as a frame.
bool CopyFrameRect(cCustomBrushImage* source, int32_t frame, cCustomBrushImage* target, int32_t left, int32_t top) {
    cRGBABlock* from = GetCustomBrushFrame(source, frame);
    cRGBABlock* into = GetCustomBrushFrame(target, -1);
    // The frame must reach as far as the rectangle does, because the copy below does no clipping:
    // a 5 wide target taken from left 3 needs a frame at least 8 wide. A smaller frame makes the
    // whole operation fail and is not padded.
    if (from == nullptr || into == nullptr || from->Width() < left + target->Width() ||
        from->Height() < top + target->Height()) {
        return false;
    }
    from->CopyRectUnclipped(left, top, into, 0, 0, target->Width(), target->Height());
    return cCustomBrushImage::AppendFrame(target) != 0;
}

// Without a gauge there is no progress to update, so the call is skipped and the answer is false:
// a brush of one frame cannot be cancelled.
bool EscapePressed(int32_t position, int32_t total, bool gauge) {
    return gauge && UpdateProgress(position, total) != 0;
}

} // namespace

// Makes the parser reachable through the tool's script slot; it has to run before scripts address
// the tool.
void FillCustomBrushScriptSlots(cCustomBrushTool* tool) {
    tool->ParseScriptArgs = CustomBrushParseScriptArgs;
}

int32_t CustomBrushAnimModeFromWord(const cWString& word) {
    for (const cAnimModeWord& entry : kAnimModeWords) {
        const cWString& name = GetLocalizedText(entry.text);
        // The test for an empty name keeps a missing text from matching an empty word, which would
        // otherwise select the first mode that lacks a name. Localised and English words are both
        // accepted, so scripts written in English work in other languages.
        if ((!name.IsEmpty() && word.EqualsNoCase(name)) || word.EqualsNoCase(entry.word)) {
            return entry.mode;
        }
    }
    return -1;
}

// Lets a caller step over a pair without applying it. valueWords is 1 for an unknown word too, as
// the parser also drops one value after a key it does not know.
const char16_t* FindCustomBrushScriptKeyword(const cWString& word, int32_t& valueWords) {
    const cScriptEntry* entry = FindScriptEntry(word);
    valueWords = 1;
    if (entry == nullptr)
        return nullptr;
    // The entry is recognised by its apply function. An entry that begins to call NextWord must be
    // added here, or callers will take its extra words for keywords.
    if (entry->apply == ApplyOrigine || entry->apply == ApplyHandle)
        valueWords = 2;
    else if (entry->apply == ApplyBorderColor)
        valueWords = 3;
    return entry->keyword;
}

// Writes the settings as one command line: the command word, then pairs in the form the parser
// reads. It has more than 20 pairs, so the shift items must stay in it; without both of them,
// parsing the pairs would reset Shift to 0.
cWString CustomBrushBackupLine(cTool* tool) {
    const cCustomBrushParams& brush = ScriptParams(tool);
    cWString line(u"cv_restorebrush ");
    AnswerMode(tool, line);
    line += cWString::Format(u"width %d height %d step %f opacity %f size %f shift %f ", brush.Width, brush.Height,
                             double(brush.StepOn) * brush.StepVal, brush.Opacity, brush.Size, brush.Shift);
    line += cWString::Format(u"position %d jitter %f angle %f stamp %d handle %d %d origine %d %d ", brush.CurrentImage,
                             brush.Jitter, brush.Angle, brush.Stamp, brush.CenterX, brush.CenterY, brush.OrigineX,
                             brush.OrigineY);
    line += cWString::Format(u"rotate %f flip_x %d flip_y %d optimize %d opaque %d border %d ", brush.Rotation,
                             brush.FlipX, brush.FlipY, brush.Optimize, brush.Opaque, brush.BorderWidth);
    AnswerBorderColor(tool, line);
    // The casts give Format the int that %d expects, whatever the width of the fields.
    line += cWString::Format(u"dry %d screenwrap %d projection %d subpixel %d ", brush.Dry, int32_t(brush.WrapToScreen),
                             int32_t(brush.Projection), brush.SubPixel);
    AnswerAnim(tool, line);
    line += cWString::Format(u"animinvert %d smear %f ", int32_t(brush.AnimInvert), brush.Smear);
    AnswerWetProfile(tool, line);
    AnswerCOpacity(tool, line);
    AnswerCSize(tool, line);
    AnswerCJitter(tool, line);
    AnswerCAngle(tool, line);
    AnswerCShift(tool, line);
    AnswerCSmear(tool, line);
    return line;
}

// Existing text in answer is discarded. Pairs are applied strictly from left to right, so when a
// key is repeated the last one counts, while the answer lists the value before each of them: with
// Width 10, "width 20 width 30" answers "width 10 width 20".
void CustomBrushParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();
    // Only the word on its own asks for the backup; it changes no setting.
    if (text.EqualsNoCase(u"backup")) {
        answer = CustomBrushBackupLine(tool);
        return;
    }
    int32_t pairs = 0;
    bool shiftGiven = false;
    bool rebuild = false;
    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (key.IsEmpty()) {
            // Only blanks were left.
            break;
        }
        // Unknown keys count as well, so the test for the older form of the settings depends on
        // the length of the line and not on how much of it was understood.
        ++pairs;
        const cScriptEntry* entry = FindScriptEntry(key);
        if (entry == nullptr) {
            // The value word is already gone at this point, so an unknown pair is passed over
            // whole and adds nothing to the answer.
            continue;
        }
        // The shift's connection counts as a shift key too. Comparing the answer function covers
        // it because "cshift" is the one row that uses AnswerCShift.
        if (entry->apply == ApplyShift || entry->answer == AnswerCShift) {
            shiftGiven = true;
        }
        if (entry->answer != nullptr) {
            // Must come before apply, as the answer is meant to hold the value being replaced.
            entry->answer(tool, answer);
        }
        cScriptPair pair{tool, value, text};
        // apply stands to the left of ||, since the other order would skip it, and with it the
        // setting, once a rebuild is due.
        rebuild = entry->apply(pair) || rebuild;
    }
    if (pairs > kPairsBeforeShiftReset && !shiftGiven) {
        ScriptParams(tool).Shift = 0.0;
        if (cAIRequester* panel = ScriptPanelOf(tool); panel != nullptr) {
            cAIRequester::SetStringGadgetText(panel, kCbPanelShiftField, cWString(u"0"));
        }
    }
    // Done after the loop, when the settings are complete, so that no brush is made from a
    // half-applied line.
    if (rebuild) {
        RebuildCustomBrush(&GetMainPaintContext());
    }
}

// Crops the source brush to the box that holds the content of all its frames, then fits the size,
// origin and handle to it. It works in two passes, first measuring and then copying, and the old
// source is replaced only when the copy is complete. After a cancel or a failure the source brush
// and these settings stay as they were, but the edited brush is already released.
void OptimizeSourceBrush(cCustomBrushTool* tool, bool forcing) {
    cCustomBrushParams& brush = ScriptParams(tool);
    cCustomBrushImage* source = brush.sourceBrush;
    if (source == nullptr) {
        return;
    }
    int32_t cursor = 0;
    PushCursor(cursor, kWaitCursorShape);
    // The processed frame and the edited brush are derived from the source as it was, so they are
    // dropped before the source changes. The pointer is cleared at once, so the released brush is
    // not reached through the tool.
    FreeProcessedFrame(tool);
    const int32_t current = brush.CurrentImage;
    cCustomBrushImage::Release(brush.editedBrush);
    brush.editedBrush = nullptr;
    const int32_t frames = LoadedFrameCount(source);
    const bool gauge = frames >= 2;
    if (gauge) {
        OpenProgress(GetLocalizedText(kTextOptimizingBrush));
    }
    // Both passes share one gauge. With 3 frames, measuring reports 1 to 3 of 6 and copying 4 to
    // 6.
    const int32_t total = 2 * frames;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool cancelled = false;
    for (int32_t frame = 0; frame < frames && !cancelled; ++frame) {
        int32_t l = 0;
        int32_t t = 0;
        int32_t r = 0;
        int32_t b = 0;
        // A frame that cannot be had keeps the zeros and so counts like an empty one.
        if (cRGBABlock* image = GetCustomBrushFrame(source, frame); image != nullptr) {
            ContentBounds(image, l, t, r, b);
        }
        // The first frame sets the box outright. Starting the minimum from the initial zeros would
        // hold left and top at 0, and no margin would be cut there.
        if (frame == 0) {
            left = l;
            top = t;
            right = r;
            bottom = b;
        } else {
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }
        cancelled = EscapePressed(frame + 1, total, gauge);
    }
    const int32_t width = right - left + 1;
    const int32_t height = bottom - top + 1;
    bool moved = false;
    // Comparing sizes is enough: a box inside the frame that is as large as the frame must start
    // at (0, 0). With forcing the brush is copied even when nothing would be cut.
    if (!cancelled && (forcing || width != source->Width() || height != source->Height())) {
        cCustomBrushImage* cropped = CreateBrushLike(source, width, height, frames);
        if (cropped == nullptr) {
            cancelled = true;
        }
        for (int32_t frame = 0; frame < frames && !cancelled; ++frame) {
            // Copying comes first, so the step reported is a finished one. A cancel on the last
            // frame still throws the copy away.
            if (!CopyFrameRect(source, frame, cropped, left, top) || EscapePressed(frames + frame + 1, total, gauge)) {
                cancelled = true;
            }
        }
        if (cancelled) {
            cCustomBrushImage::Release(cropped);
        } else {
            // The old source is released only now, since the loop above was still reading its
            // frames. From here on the local source may be dangling, which is why the code below
            // reads the size through brush.sourceBrush.
            cCustomBrushImage::Release(brush.sourceBrush);
            brush.sourceBrush = cropped;
            // The origin moves by the margin cut off at the left and top: with left 3, an OrigineX
            // of 10 becomes 13.
            brush.OrigineX += left;
            brush.OrigineY += top;
            moved = true;
        }
    }
    if (gauge) {
        CloseProgress();
    }
    // Also runs when nothing was cropped. The edited brush is gone by then, so Width and Height go
    // back to the size of the source.
    if (!cancelled) {
        brush.Width = brush.sourceBrush->Width();
        brush.Height = brush.sourceBrush->Height();
        // The thumbnail shows the brush before the crop. Clearing the pointer keeps it from being
        // deleted twice.
        delete brush.thumbnail;
        brush.thumbnail = nullptr;
        // A free handle is a point set by hand, so it is shifted to stay on the same pixel: (8, 5)
        // with a margin of 3 and 2 cut becomes (5, 3). Without a crop it must not move. In the
        // other modes the point follows from the size and is worked out again.
        if (brush.Handle == kCustomBrushHandleFree) {
            if (moved) {
                brush.CenterX -= left;
                brush.CenterY -= top;
            }
        } else {
            UpdateHandlePoint(ScriptTool(tool));
        }
        brush.CurrentImage = current;
        RefreshCustomBrushPanel(tool);
        RefreshBrushEditSize();
        // Comes last, when the new source, size and handle are in place, and returns to the frame
        // that was current before.
        SelectCustomBrushFrame(tool, current);
    }
    // Every path after PushCursor leads here, as the only early return lies before it. A return
    // added in between would leave the wait cursor on.
    PopCursor(cursor);
}

// Fills the edited brush with an unchanged copy of the source's frames: no scaling, rotation or
// border is applied.
void PreloadEditedBrush(cCustomBrushTool* tool) {
    cCustomBrushParams& brush = ScriptParams(tool);
    cCustomBrushImage* source = brush.sourceBrush;
    // An existing edited brush is kept. Going on would also lose its reference, because the
    // pointer is assigned at the end without a release.
    if (source == nullptr || brush.editedBrush != nullptr) {
        return;
    }
    int32_t cursor = 0;
    PushCursor(cursor, kWaitCursorShape);
    const int32_t frames = LoadedFrameCount(source);
    cCustomBrushImage* copy = CreateBrushLike(source, source->Width(), source->Height(), frames);
    bool cancelled = copy == nullptr;
    for (int32_t frame = 0; frame < frames && !cancelled; ++frame) {
        // The copy has the size of the source, so the rectangle starts at (0, 0) and covers the
        // whole frame.
        if (!CopyFrameRect(source, frame, copy, 0, 0) || (frames >= 2 && UpdateProgress(frame + 1, frames) != 0)) {
            cancelled = true;
        }
    }
    if (cancelled) {
        cCustomBrushImage::Release(copy);
        if (frames >= 2) {
            CloseProgress();
        }
    } else {
        // Handed to the tool only when every frame is in, so the tool does not see a partly filled
        // brush; ownership passes with it.
        brush.editedBrush = copy;
    }
    PopCursor(cursor);
}
