#pragma once
// The text tool, kind 9: draws a typed text in an installed font along the pen stroke, either one letter per step
// (letter mode, the letters as far apart as their advances, so that the text follows the stroke) or the whole text
// at every step (string mode). Size, x scale, spacing, italic shear, rotation, tracking and opacity can follow pen
// channels through nine connections; outline, border, glow and smoothing are effects drawn as a rendered image.
//
// This file is the record, its creation, copy, comparison and release, the defaults, the small slots, the font
// choice, the settings (SavePreset / LoadPreset), the script arguments, the glyph geometry, the stroke slots and the
// text renderer of image mode. The font is an entry of the vectorial font list (image/vector_font_list.h).
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "config/config_access.h"
#include "image/image_dab.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cConnection;
class cRGBABlock;
struct cRGBAPixel;
class cWString;
struct cPenEvent;

namespace nWindowingSystem {
class cVectorialFont;
}

// Text ids: the display name, the default text, the font warnings, the labels of the script and style fields when
// there are none, the orientation labels and the names of the nine connections.
inline constexpr uint32_t kTextToolNameText = 23357;
inline constexpr uint32_t kTextToolDefaultText = 24263;
inline constexpr uint32_t kTextToolNoFontListText = 24261;
inline constexpr uint32_t kTextToolFontFailedText = 24262;
inline constexpr uint32_t kTextToolNoScriptText = 24264;
inline constexpr uint32_t kTextToolNoStyleText = 24281;
inline constexpr uint32_t kTextToolHorizontalText = 24256;
inline constexpr uint32_t kTextToolVerticalText = 24257;
inline constexpr uint32_t kTextToolSizeText = 23250;
inline constexpr uint32_t kTextToolXScaleText = 24266;
inline constexpr uint32_t kTextToolSpaceText = 24267;
inline constexpr uint32_t kTextToolItalicText = 24268;
inline constexpr uint32_t kTextToolRotateText = 24269;
inline constexpr uint32_t kTextToolTrackText = 24270;
inline constexpr uint32_t kTextToolOpacityText = 23252;
inline constexpr uint32_t kTextToolOutlineText = 24271;
inline constexpr uint32_t kTextToolSmoothText = 24272;
// The text ids of the animation-mode names the panel shows (once, ping-pong, loop, random), which the script
// arguments also accept; they are the custom brush panel's texts.
inline constexpr uint32_t kLetterAnimationOnceName = 23612;
inline constexpr uint32_t kLetterAnimationPingPongName = 23613;
inline constexpr uint32_t kLetterAnimationLoopName = 23614;
inline constexpr uint32_t kLetterAnimationRandomName = 23615;

// Letter-mode animation (`Loop`).
inline constexpr uint32_t kLetterLoopOnce = 0;
inline constexpr uint32_t kLetterLoopLoop = 1;
inline constexpr uint32_t kLetterLoopPingPong = 2;
inline constexpr uint32_t kLetterLoopRandom = 3;

// The text's capacity in UTF-16 units, its terminating NUL included.
inline constexpr int32_t kToolTextCapacity = 2048;

// The context-change reason the stamp mode sends before it changes the drawing-mode lists.
inline constexpr uint32_t kStampModeBeforeReason = 0x1000A;

// Panel gadgets the record's operations refresh while the panel is open.
inline constexpr int32_t kToolTextPanelFontField = 10;
inline constexpr int32_t kToolTextPanelVerticalField = 15;
inline constexpr int32_t kToolTextPanelScriptField = 20;
inline constexpr int32_t kToolTextPanelStyleField = 22;
inline constexpr int32_t kToolTextPanelSizeField = 30;
inline constexpr int32_t kToolTextPanelOpacityField = 90;
inline constexpr int32_t kToolTextPanelLengthLabel = 170;

// The record of kind 9, after the cTool header. The font is an entry of the vectorial font list
// (image/vector_font_list.h), with the script and style chosen for it; the factors are the values of the connections
// for the current pen sample (1.0 when none is evaluated).
struct cTextToolParams {
    cAIRequester* panel = nullptr;            // the tool panel while it is open
    cAIRequester* biggerTextWindow = nullptr; // the bigger-text window while it is open
    uint32_t Letter = 1;
    double Size = 50.0;
    cConnection* ConSize = nullptr;
    double sizeFactor = 1.0;
    int32_t XScaleOn = 0;
    double XScale = 50.0;
    cConnection* ConXScale = nullptr;
    double xScaleFactor = 1.0;
    int32_t SpaceOn = 0;
    double Space = 0.0;
    cConnection* ConSpace = nullptr;
    double spaceFactor = 1.0;
    int32_t ItalicOn = 0;
    double Italic = 50.0;
    cConnection* ConItalic = nullptr;
    double italicFactor = 1.0;
    int32_t RotateOn = 1;
    double Rotate = 0.0;
    cConnection* ConRotate = nullptr; // its factor counts in turns
    double rotateFactor = 1.0;
    int32_t TrackOn = 0;
    double Track = 100.0;
    cConnection* ConTrack = nullptr;
    double trackFactor = 1.0;
    uint32_t OpacityOn = 1;
    uint32_t Opacity = 100; // percent
    cConnection* ConOpacity = nullptr;
    double opacityFactor = 1.0;
    uint32_t Opacity2On = 1;
    uint32_t Opacity2 = 100;         // percent, 1..100
    uint8_t opacity2Table[256] = {}; // entry i = i x Opacity2 / 100
    uint32_t OutlineOn = 0;
    uint32_t Outline = 2;
    cConnection* ConOutline = nullptr;
    double outlineFactor = 1.0;
    uint32_t SmoothOn = 0;
    uint32_t Smooth = 1;
    cConnection* ConSmooth = nullptr;
    double smoothFactor = 1.0;
    uint32_t BorderOn = 0;
    uint32_t Border = 2;
    uint32_t BorderColor = 0xFFFF0000; // 0xAARRGGBB
    double borderFactor = 1.0;
    uint32_t GlowOn = 0;
    uint32_t Glow = 1;
    double glowFactor = 1.0;
    uint32_t GlowColor = 0xFF00FF00;
    char16_t Text[kToolTextCapacity] = {};
    cRGBABlock* previewImage = nullptr; // the image under the pointer preview (owned)
    int32_t fontIndex = -1;             // the family's index in the vectorial font list, -1 for none
    int32_t fontScript = 0;             // the family's current script and style (indices into its lists)
    int32_t fontStyle = 0;
    nWindowingSystem::cVectorialFont* font = nullptr; // made from the family (owned); null draws nothing
    uint32_t strokeBoxValid = 0;
    int32_t strokeX0 = 0, strokeY0 = 0, strokeX1 = 0, strokeY1 = 0; // inclusive
    tToolImageSpanKernel imageKernel = nullptr;
    uint32_t Stamp = 1; // 1 coverage mode, 0 image mode (an effect is on)
    double lastX = 0.0, lastY = 0.0;
    double carried = 0.0;
    double stepDistance = 0.0;
    double strokeReach = -1.0; // how far from the pen a dab of the stroke can draw, measured as it begins; -1 unknown
    int32_t letterIndex = 0;
    uint32_t Loop = kLetterLoopLoop;
    uint32_t pingPongBackwards = 0;
    uint32_t StepON = 1;
    double StepVAL = 50.0; // percent of the first letter's cell
    double previewTime = 0.0;
    uint32_t secondButton = 0; // the stroke began with the second pen button
    uint8_t Vertical = 0;
};

struct cTextTool : cTool {
    cTextToolParams text;

    // The text converted by the font object into glyph codes; empty without a font.
    std::vector<int32_t> GetGlyphs() const;
};

// The tool as a text tool: null for null and for a tool of another kind.
cTextTool* AsTextTool(cTool* tool);
const cTextTool* AsTextTool(const cTool* tool);

// --- the kind --------------------------------------------------------------------------------------------------------

// The factory of kind 9: a new tool with the defaults, the default text and the font "Arial" (else the first family of
// the font list); null when memory runs out.
cTool* CreateTextTool();
// Registers the factory for kind 9.
void RegisterTextTool();

bool TextToolEquals(const cTool* tool, const cTool* other);
void FreeTextTool(cTool* tool, int32_t flags);
cTool* CloneTextTool(const cTool* tool);
// Copies every field, the header included; pointers are shared. For a temporary copy discarded without freeing.
void CopyTextTool(cTextTool* destination, const cTextTool* source);
// The defaults of every setting but the text and the font family (whose script and style go back to the first).
int32_t ResetTextTool(cTool* tool);
// What the reset asks of the main window at its end: the display-mode flags cleared. The application installs it;
// without it the flags stay.
void SetTextToolDisplayModeReset(void (*clearDisplayModeFlags)());
// Index 0 steps the size by whole pixels (at least 1), index 1 the opacity by 1 within 0..100.
void TextToolIncrease(cPaintContext* ctx, int32_t which);
void TextToolDecrease(cPaintContext* ctx, int32_t which);
// The tool's picture for the tool bin: the text's first character at size 25 in grey with the tool's effects, owned by
// the caller; null for an empty text or without a font.
cRGBABlock* TextToolPreviewImage(cTool* tool);
// The size as "%.f"; 1.
int32_t TextToolInfoText(cTool* tool, char* buffer, int32_t size);

// Makes the family at that index of the font list the tool's font; on failure warns and falls back to the first
// family once, and without a usable family the tool keeps no font. An index outside the list does nothing.
void SelectTextFont(int32_t family, cTextTool* tool);
void SelectNextFont(cTextTool* tool);
void SelectPreviousFont(cTextTool* tool);
// The family index of a name (case ignored), -1 when the list has none.
int32_t FindFontFamily(const cWString& name);
// Stamp, the drawing-mode lists and the image kernel from the effect switches.
void UpdateTextStampMode(cTextTool* tool);
void BuildOpacity2Table(cTextTool* tool);
// The label of the orientation field while the tool panel is open; nothing without one.
void UpdateVerticalLabel(cTextTool* tool);
// "once", "loop", "ping-pong" or "random".
const char16_t* GetAnimationModeName(uint32_t mode);
// Sets the text from a UTF-16 text, cut to 2047 units.
void SetTextToolText(cTextTool* tool, const cWString& text);
cWString GetTextToolText(const cTextTool* tool);

// The tool's place in the tools panel (slot BuildPanel): the brush layout with the tool's title.
void BuildTextToolPanel(cPaintContext* ctx);

// --- settings --------------------------------------------------------------------------------------------------------

int32_t SaveTextToolSettings(cTool* tool, tConfigFileHandle file, const cWString& section);
// 1; 0 when the section's lean lay beyond kTextItalicLimit (held there): the preset list names it as damaged.
int32_t LoadTextToolSettings(cTool* tool, tConfigFileHandle file, const cWString& section);

// --- script arguments ------------------------------------------------------------------------------------------------

void ParseTextToolScriptArgs(cTool* tool, const cWString& arguments, cWString& answer);

// --- glyph geometry --------------------------------------------------------------------------------------------------

// Sets every factor to 1.0.
void ResetTextFactors(cTextTool* tool);
// The font transform from the settings and the factors: T((x, y)) = Size x (a x + c y, b x + d y), the font's upward
// axis turned into the canvas's downward one. Vertical distances are divided by the pixel aspect where they are placed.
void SetTextTransform(cTextTool* tool);
// Evaluates the connections for the sample and sets the transform; false when the size factor is 0.01 or less.
bool EvaluateTextConnections(cTextTool* tool, const cPenEvent& sample);
// The advance cell of one letter, with the spacing; zero for code 0 or without a font.
void GetGlyphCell(cTextTool* tool, int32_t code, double& x, double& y);
void GetVerticalCell(cTextTool* tool, int32_t code, double& x, double& y);
// The pen step from a letter to the next (0 after the last); its length.
double GetLetterAdvance(cTextTool* tool, int32_t code, int32_t next, double& x, double& y);
// The box of a glyph list (width, height as whole pixels, left, top unrounded) and the final pen position.
bool MeasureTextGlyphs(cTextTool* tool, const std::vector<int32_t>& glyphs, double& width, double& height, double& left,
                       double& top, double& endX, double& endY);
double GetTextLength(cTextTool* tool, const std::vector<int32_t>& glyphs);

// --- stroke ----------------------------------------------------------------------------------------------------------

void TextToolBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void TextToolSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t flags);
void TextToolDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void TextToolEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void TextToolCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
void TextToolContextChanged(cPaintContext* ctx, uint32_t reason);
// Draws one letter with its pen origin at (x, y): into the coverage buffer in coverage mode, growing the stroke box
// and the dirty rectangle; in image mode rendered with its effects and stamped centred on its cell.
void StampTextGlyph(cPaintContext* ctx, cTextTool* tool, double x, double y, int32_t code);
// Image mode of string mode: the whole text rendered with its effects and stamped with its anchor at (x, y); false in
// coverage mode (no effect on), when nothing is done.
bool StampTextImage(cPaintContext* ctx, cTextTool* tool, double x, double y);
// Renders the glyphs in the colour with the tool's effects (smoothing, outline or border, glow) into a new image the
// caller deletes; null without a font, glyphs or memory. On entry x and y are sub-pixel offsets in [0, 1); on return
// the anchor's place in the image, whole: with anchor mode 0 the middle of the text's advance (the first letter's
// centre in vertical text) placed on the offsets, with mode 1 the text at the image's top left and the anchor its
// handle. Vertical distances are divided by the pixel scale.
cRGBABlock* RenderTextImage(cTextTool* tool, cRGBAPixel colour, const std::vector<int32_t>& glyphs, double& x,
                            double& y, int32_t anchorMode, double pixelScale);
// The text shown for a moment in the middle of the canvas after a change in the panel: rendered with the factors at
// 1, drawn onto the live image, shown as the feedback rectangle and taken away from the live image again at once (the
// views keep what they showed until the panel's tick clears it 1.5 seconds later). The pointer preview keeps away
// meanwhile. Nothing without a bound image.
void ShowTextPreview(cTextTool* tool, cPaintContext* ctx, const std::vector<int32_t>& glyphs);
// The slot Hover: while a guideline holds the pointer, the text (its first letter in letter mode) shown where a click
// would place it; otherwise any preview is taken away. Nothing while "DisplayBrushDraw" is on.
void TextToolPointerPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// Whether a guideline of the current clip holds the pointer, and the point on it. The application installs it; without
// it the pointer preview never shows.
using tTextGuideSnapHook = bool (*)(const cPenEvent& sample, double& x, double& y);
void SetTextToolGuideSnapHook(tTextGuideSnapHook hook);
