#pragma once
// Captions burnt into rendered frames: the slate's texts in the corners of a frame (the title, the frame number, the
// date and the author), on a border or on boxes of the slate's background colour, and a logo in the bottom border.
#include <cstdint>
#include <memory>

#include "document/document.h"
#include "document/shot.h"
#include "image/enhanced_text.h"

class cRGBABlock;
class cWString;
class cSlate;

// Alignments of a caption text.
inline constexpr int32_t kCaptionAlignLeft = 1;
inline constexpr int32_t kCaptionAlignRight = 2;

// The text object of one caption: the text in the font at the size in pixels, with the colour (ARGB), its baseline
// at (x, y) starting there (alignment 1) or ending there (alignment 2), at unit scale.
std::unique_ptr<nRender8::cEnhancedText> MakeCaptionText(const cWString& text, const cWString& fontName,
                                                         uint32_t colour, double x, double y, double size,
                                                         int32_t alignment);
// Draws the caption over the image.
void DrawCaptionText(nRender8::cEnhancedText& text, cRGBABlock& image);

// Burns the slate's captions into frame n of the clip, image of W x H, with a horizontal border of a pixels and a
// vertical border of b pixels: in mode 1 the borders are filled with the background colour first; the texts are
// two thirds of b high, the upper ones with their baseline at 3b/4, the lower ones at H - b/4, a / 2 from the sides;
// in mode 2 each text stands on a box of the background colour over the b rows of its border (nothing without a
// border); the logo (the slate's file, or the built-in picture) is scaled to b rows, centred above the bottom edge.
// Returns 0.
int32_t BurnCaptions(cStoryboard::cDrawing* clip, const cSlate& slate, cRGBABlock& image, int32_t frame,
                     int32_t horizontalBorder, int32_t verticalBorder);

// The program's own logo picture, 490 x 106 pixels, used when the slate names no logo file or it cannot be loaded.
std::unique_ptr<cRGBABlock> CreateBuiltInLogoImage();
