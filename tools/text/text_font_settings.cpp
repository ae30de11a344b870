// The text tool's settings one at a time, its font by name, the length of a text and a text as the custom brush.
#include "tools/text/text_font_settings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/custom_brush.h"
#include "gui/cursor_shapes.h"
#include "gui/requester.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/text_tool.h"

namespace nTextFontSettings {

// Changes single text settings on behalf of callers outside the panel, and turns text into a
// custom brush. The public setters pass their switch, value and gadget numbers to a few shared
// helpers, which note the previous value, store the new one and then refresh the panel. The tool's
// parameters are the shared state, and the font's matrix is derived from them, so it has to be
// brought up to date before text is measured or rendered. With the panel closed the setters skip
// that step, and the measuring and brush functions do it themselves.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int32_t kWaitCursor = 2;

// While the panel is open: the switch's check box selected, the value in its field, and the length of the text.
void ShowInPanel(cTextTool* tool, int32_t check, int32_t field, const cWString& value) {
    cAIRequester* panel = tool->text.panel;
    if (panel == nullptr) {
        return;
    }
    // Check 0 stands for a setting without a switch, which is how the size is passed.
    if (check != 0) {
        cAIRequester::SelectGadget(panel, check, true);
    }
    cAIRequester::SetStringGadgetText(panel, field, value);
    // The font's matrix follows the setting just changed before the text is measured.
    SetTextTransform(tool);
    // Without a font the label shows 0.0 and no glyphs are asked for.
    const double length = tool->text.font != nullptr ? GetTextLength(tool, tool->GetGlyphs()) : 0.0;
    panel->SetGadgetLabel(kToolTextPanelLengthLabel, cWString::Format(u"%.1f", length));
}

// The switch's type is left open; it only has to convert to double and accept 1.
template <typename tOn>
double SetSwitchedReal(cTextTool* tool, tOn& on, double& setting, double value, int32_t check, int32_t field) {
    // Must be read before the switch is set: a stored 150 answers 150 if it was on and 0 if it was
    // off.
    const double previous = setting * double(on);
    on = 1;
    setting = value;
    ShowInPanel(tool, check, field, cWString::Format(u"%.1f", value));
    return previous;
}

int32_t SetSwitchedInt(cTextTool* tool, uint32_t& on, uint32_t& setting, int32_t value, int32_t check, int32_t field) {
    // Negative numbers survive the unsigned storage: -3 is kept as 4294967293 and converts back to
    // -3 here, while a switch of 0 makes the product 0.
    const int32_t previous = int32_t(setting * on);
    on = 1;
    setting = uint32_t(value);
    ShowInPanel(tool, check, field, cWString::Format(u"%d", value));
    return previous;
}

// The width is passed only to be shown, because the field beside the switch holds the width and
// not the colour; the stored width does not change.
uint32_t SetSwitchedColour(cTextTool* tool, uint32_t& on, uint32_t& colour, uint32_t width, int32_t red, int32_t green,
                           int32_t blue, int32_t check, int32_t field, int32_t gadget) {
    const uint32_t previous = colour;
    on = 1;
    // Numbers outside a byte wrap instead of being limited: red 300, green 0 and blue -1 give
    // 0xFF2C00FF.
    colour = 0xFF000000u | (uint32_t(red) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF);
    if (tool->text.panel != nullptr) {
        tool->text.panel->SetGadgetColor(gadget, colour, 0);
    }
    ShowInPanel(tool, check, field, cWString::Format(u"%d", int32_t(width)));
    return previous;
}

} // namespace nTextFontSettings

using namespace nTextFontSettings;

double SetTextSize(cTextTool* tool, double size) {
    cTextToolParams& p = tool->text;
    const double previous = p.Size;
    // The field below shows the stored size, so a request for 0.2 appears as 0.5.
    p.Size = std::max(size, 0.5);
    ShowInPanel(tool, 0, kToolTextPanelSizeField, cWString::Format(u"%.1f", p.Size));
    return previous;
}

double SetTextXScale(cTextTool* tool, double percent) {
    cTextToolParams& p = tool->text;
    return SetSwitchedReal(tool, p.XScaleOn, p.XScale, percent, kToolTextPanelXScaleCheck, kToolTextPanelXScaleField);
}

double SetTextSpace(cTextTool* tool, double percent) {
    cTextToolParams& p = tool->text;
    return SetSwitchedReal(tool, p.SpaceOn, p.Space, percent, kToolTextPanelSpaceCheck, kToolTextPanelSpaceField);
}

double SetTextItalic(cTextTool* tool, double percent) {
    cTextToolParams& p = tool->text;
    return SetSwitchedReal(tool, p.ItalicOn, p.Italic, percent, kToolTextPanelItalicCheck, kToolTextPanelItalicField);
}

// A quarter turn comes in as about 1.5708 and is stored as 90. The answer is in degrees, so a
// caller that wants to restore the old angle has to convert it to radians first. The angle is not
// wrapped to one turn.
double SetTextRotate(cTextTool* tool, double radians) {
    cTextToolParams& p = tool->text;
    return SetSwitchedReal(tool, p.RotateOn, p.Rotate, radians * kRadiansToDegrees, kToolTextPanelRotateCheck,
                           kToolTextPanelRotateField);
}

double SetTextTrack(cTextTool* tool, double percent) {
    cTextToolParams& p = tool->text;
    return SetSwitchedReal(tool, p.TrackOn, p.Track, percent, kToolTextPanelTrackCheck, kToolTextPanelTrackField);
}

int32_t SetTextOutline(cTextTool* tool, int32_t width) {
    cTextToolParams& p = tool->text;
    return SetSwitchedInt(tool, p.OutlineOn, p.Outline, width, kToolTextPanelOutlineCheck, kToolTextPanelOutlineField);
}

int32_t SetTextBorder(cTextTool* tool, int32_t width) {
    cTextToolParams& p = tool->text;
    return SetSwitchedInt(tool, p.BorderOn, p.Border, width, kToolTextPanelBorderCheck, kToolTextPanelBorderField);
}

int32_t SetTextSmooth(cTextTool* tool, int32_t radius) {
    cTextToolParams& p = tool->text;
    return SetSwitchedInt(tool, p.SmoothOn, p.Smooth, radius, kToolTextPanelSmoothCheck, kToolTextPanelSmoothField);
}

int32_t SetTextGlow(cTextTool* tool, int32_t radius) {
    cTextToolParams& p = tool->text;
    return SetSwitchedInt(tool, p.GlowOn, p.Glow, radius, kToolTextPanelGlowCheck, kToolTextPanelGlowField);
}

// Choosing a colour also switches the border on, at whatever width is already stored.
uint32_t SetTextBorderColor(cTextTool* tool, int32_t red, int32_t green, int32_t blue) {
    cTextToolParams& p = tool->text;
    return SetSwitchedColour(tool, p.BorderOn, p.BorderColor, p.Border, red, green, blue, kToolTextPanelBorderCheck,
                             kToolTextPanelBorderField, kToolTextPanelBorderColour);
}

uint32_t SetTextGlowColor(cTextTool* tool, int32_t red, int32_t green, int32_t blue) {
    cTextToolParams& p = tool->text;
    return SetSwitchedColour(tool, p.GlowOn, p.GlowColor, p.Glow, red, green, blue, kToolTextPanelGlowCheck,
                             kToolTextPanelGlowField, kToolTextPanelGlowColour);
}

int32_t SetTextFontByName(cTextTool* tool, const cWString& name) {
    const int32_t family = FindFontFamily(name);
    // Family 0 is a valid position; only a negative one means that the name was not found.
    if (family < 0) {
        return 0;
    }
    SelectTextFont(family, tool);
    return 1;
}

// The text need not be the tool's own: its glyphs are made here, and the tool supplies the font
// and settings.
double GetStringLength(cTextTool* tool, const cWString& text) {
    if (tool->text.font == nullptr) {
        return 0.0;
    }
    // The font's matrix may still be the one of an older setting.
    SetTextTransform(tool);
    return GetTextLength(tool, tool->text.font->TextToGlyphs(text));
}

bool TextToCustomBrush(cTextTool* tool, cPaintContext* ctx, const std::vector<int32_t>& glyphs) {
    int32_t cursor = 0;
    // The wait cursor is taken back at the end, so a return added between the two calls would
    // leave it showing.
    PushCursor(cursor, kWaitCursor);
    // The factors go back to 1 before the matrix is built, otherwise the brush would take on their
    // old scaling. They are not restored afterwards.
    ResetTextFactors(tool);
    SetTextTransform(tool);
    // Without a pen colour the text is opaque black, and a pixel aspect that is not positive
    // counts as 1.
    const cRGBAPixel colour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{0, 0, 0, 255};
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    double x = 0, y = 0;
    // Rendering also fills x and y with the anchor, which is needed only once the brush has been
    // made.
    cRGBABlock* image = RenderTextImage(tool, colour, glyphs, x, y, 1, aspect);
    // The brush takes the image, or frees it when it cannot be made; the text's anchor becomes its handle.
    const bool made = image != nullptr && SetCustomBrushFromImage(image);
    // The handle is set only if the brush was made and its tool is now the current one, so a
    // failure leaves the existing handle alone.
    if (made && GetToolKindNumber(GetCurrentTool()) == kToolKindCustomBrush) {
        SetCustomBrushHandle(x, y);
    }
    PopCursor(cursor);
    return made;
}

bool MakeTextBrush(cTextTool* tool, const cWString& text) {
    // The font is tested before it is used for the glyphs, and both refusals come before any
    // cursor or factor is touched.
    if (text.IsEmpty() || tool->text.font == nullptr) {
        return false;
    }
    return TextToCustomBrush(tool, &GetMainPaintContext(), tool->text.font->TextToGlyphs(text));
}
