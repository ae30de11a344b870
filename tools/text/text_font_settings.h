#pragma once
// The text tool's settings one at a time, as the vectorial font script commands change them: each setter switches its
// setting on, takes the new value (unclamped, except the size's floor of 0.5) and answers the previous value times
// the previous switch (0 when the setting was off); the size answers its previous value and the colours their
// previous colour. While the tool's panel is open the setters show the new value there and the length of the text.
// The setters leave the stamp mode as it is. Also: the font by family name, the length of a text and a text made into
// the custom brush. User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

struct cPaintContext;
struct cTextTool;

// Panel gadgets: each setting's check box and value field, the colour gadgets of the border and the glow.
inline constexpr int32_t kToolTextPanelXScaleCheck = 44, kToolTextPanelXScaleField = 40;
inline constexpr int32_t kToolTextPanelSpaceCheck = 54, kToolTextPanelSpaceField = 50;
inline constexpr int32_t kToolTextPanelItalicCheck = 64, kToolTextPanelItalicField = 60;
inline constexpr int32_t kToolTextPanelRotateCheck = 74, kToolTextPanelRotateField = 70;
inline constexpr int32_t kToolTextPanelTrackCheck = 84, kToolTextPanelTrackField = 80;
inline constexpr int32_t kToolTextPanelOutlineCheck = 104, kToolTextPanelOutlineField = 100;
inline constexpr int32_t kToolTextPanelSmoothCheck = 114, kToolTextPanelSmoothField = 110;
inline constexpr int32_t kToolTextPanelBorderCheck = 125, kToolTextPanelBorderField = 120,
                         kToolTextPanelBorderColour = 124;
inline constexpr int32_t kToolTextPanelGlowCheck = 135, kToolTextPanelGlowField = 130, kToolTextPanelGlowColour = 134;

// `Size` = max(size, 0.5); the previous size.
double SetTextSize(cTextTool* tool, double size);
double SetTextXScale(cTextTool* tool, double percent);
double SetTextSpace(cTextTool* tool, double percent);
double SetTextItalic(cTextTool* tool, double percent);
// The largest lean, in percent of a glyph's height, a script may give the text: the work of drawing a glyph grows
// with its lean, and a glyph leaning ten times its height is already far past any lettering.
inline constexpr double kTextItalicLimit = 1000.0;
// The angle comes in radians and is kept in degrees; the previous angle in degrees.
double SetTextRotate(cTextTool* tool, double radians);
double SetTextTrack(cTextTool* tool, double percent);
int32_t SetTextOutline(cTextTool* tool, int32_t width);
int32_t SetTextBorder(cTextTool* tool, int32_t width);
int32_t SetTextSmooth(cTextTool* tool, int32_t radius);
int32_t SetTextGlow(cTextTool* tool, int32_t radius);
// Each channel keeps the low 8 bits of its number, alpha 255; the previous colour as 0xAARRGGBB.
uint32_t SetTextBorderColor(cTextTool* tool, int32_t red, int32_t green, int32_t blue);
uint32_t SetTextGlowColor(cTextTool* tool, int32_t red, int32_t green, int32_t blue);

// Makes the family of that name (case ignored) the tool's font: 1; 0 and no change when no family has that name.
int32_t SetTextFontByName(cTextTool* tool, const cWString& name);
// The length of the text in the tool's font along its line with the current settings; 0 without a font.
double GetStringLength(cTextTool* tool, const cWString& text);
// Renders the glyphs with the factors at 1 in the context's colour, the text at the image's top left, and makes the
// image the custom brush (which selects the custom brush tool) with its handle on the text's anchor: the middle of
// its advance on the baseline (the first letter's centre in vertical text). False when nothing could be rendered or
// taken.
bool TextToCustomBrush(cTextTool* tool, cPaintContext* ctx, const std::vector<int32_t>& glyphs);
// TextToCustomBrush of the text with the main paint context; nothing for an empty text or without a font.
bool MakeTextBrush(cTextTool* tool, const cWString& text);
