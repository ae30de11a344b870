#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cRGBABlock;

// Interface text: every label, field, menu and tooltip is drawn with one interface font through FreeType, chosen
// with fontconfig from the face list of localised text 30 (faces separated by "\n") at the character height of text
// 31 times the interface scale. A line is rendered white on black into an off-screen bitmap as wide as the target,
// then used as coverage to blend the text colour into the target: per colour channel (subpixel coverage) on opaque
// target pixels, grey coverage composed over the others. Advances are the hinted glyph advances without kerning, so
// a measured width is exactly the width drawn. User-interface thread only; the state is global.

// True when the renderer is ready (made on the first call). A font that cannot be made is reported once per run
// ("CreateFont Error !"); the renderer then stays unmade, every measurement answers 0 and every drawing does
// nothing, until ReleaseTextRenderer allows another attempt.
bool InitTextRenderer();
// Frees the font and the render bitmap; the next use makes the renderer again. The system's font set stays loaded
// and is read again only when its fonts or configuration changed.
void ReleaseTextRenderer();
// ReleaseTextRenderer, and the font set too (at the end of the run).
void ReleaseInterfaceFontSet();

// Width in pixels of the first count UTF-16 units of the text (0 when the renderer cannot be made).
int32_t MeasureText(const char16_t* text, int32_t count);
// Width of the first min(n, length) characters; 0 for n < 0.
int32_t MeasureTextPrefix(const cWString& text, int32_t n);

// Blends the NUL-terminated text into the target in the colour (ARGB, premultiplied) with its left edge at x and its
// baseline at y, inside the clip rectangle (x1, y1) - (x2, y2), corners inclusive. Only the text's measured columns
// are drawn.
void DrawTextLine(const char16_t* text, cRGBABlock* target, uint32_t colour, int32_t x, int32_t y, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2);
// Fills the text's box, (x, y - ascent + 1) - (x + width, y + descent - 1) clipped, with the box colour, then draws
// the text over it.
void DrawTextLineOnBox(const char16_t* text, cRGBABlock* target, uint32_t textColour, uint32_t boxColour, int32_t x,
                       int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The text shortened to fit the pixel width in the interface font: trailing blanks go, then the blanks between
// words one by one from the first, then the middle of the text gives way to "..." one character at a time.
cWString FitTextWithEllipsis(const cWString& text, int32_t width);

// -(|n| x interface scale), n from text 31 (12 when it is missing or 0), for the input-method window.
int32_t GetInterfaceFontHeight();
// The face name in the ANSI code page, made on the first call and kept for the rest of the run.
const char* GetInterfaceFontFaceAnsi();
// The desktop's character set, for the font's creation. There is none on this platform: the answer is 0 (ANSI,
// which is UTF-8 here).
int32_t GetDesktopCharset();

// The made renderer's face name (empty when not made) and the font's ascent and descent in pixels (0 when not made).
const cWString& GetTextRendererFaceName();
int32_t GetTextRendererAscent();
int32_t GetTextRendererDescent();

// The lines of a text split at each line feed (an empty text is one empty line).
std::vector<cWString> SplitTextLines(const cWString& text);
