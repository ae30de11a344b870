#pragma once
// The information pictures of the project panels: an inverted-text gadget carrying an image of its inner size, into
// which the panel writes lines of text in the scheme's picture ink. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cRGBABlock;

// Scheme colour 45 with each of red, green and blue lowered by 48 (not below 0), opaque.
uint32_t InfoPictureInk();
// Gives the gadget an image of its inner size (one scaled unit of border left free on each side).
void AttachInfoPicture(cAIRequester* window, int32_t id);
// The gadget's image, cleared; null without one.
cRGBABlock* ClearedInfoPicture(cAIRequester* window, int32_t id);
// One line of text in the ink with its top at top.
void DrawInfoPictureText(cRGBABlock* image, const cWString& text, int32_t x, int32_t top);
int32_t InfoPictureTextWidth(const cWString& text);
