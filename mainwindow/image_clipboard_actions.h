#pragma once
// The actions that move the current image and the custom brush to and from the system clipboard.
#include <cstdint>

// "LoadImageFromClipboard": a new Sequence layer after the current one at the current frame (one undo step), whose
// image becomes the clipboard's picture; the clip is redrawn. 1.
int32_t LoadImageFromClipboard();
// "LoadBrushFromClipboard": the clipboard's picture becomes the custom brush. False, after warning text 2373, when
// the clipboard holds no picture; false when it cannot be read or made the brush.
bool LoadBrushFromClipboard();
// "SaveBrushToClipboard": the custom brush's image at its current frame goes to the clipboard. False, after warning
// text 2370, without a custom brush.
bool SaveBrushToClipboard();
