#pragma once
// The actions that move the current image and the custom brush to and from the system clipboard.
#include <cstdint>

// "LoadImageFromClipboard": a new Sequence layer after the current one at the current frame (one undo step), whose
// image becomes the clipboard's picture; the clip is redrawn. The picture is read first: without one, the warnings
// of LoadBrushFromClipboard and no layer. 1.
int32_t LoadImageFromClipboard();
// "LoadBrushFromClipboard": the clipboard's picture becomes the custom brush. False, after warning text 2373, when
// the clipboard holds no picture that can be read; false after the too-large warning (TooLargePictureText) for a
// picture beyond the image readers' limits; false when it cannot be made the brush.
bool LoadBrushFromClipboard();
// "SaveBrushToClipboard": the custom brush's image at its current frame goes to the clipboard. False, after warning
// text 2370, without a custom brush.
bool SaveBrushToClipboard();

// The script commands of the clipboard: cv_brushtoclipboard, cv_imagetoclipboard, cv_brushfromclipboard and
// cv_imagefromclipboard run the four actions; cv_clipboardsize answers "<width> <height>" of the clipboard's picture as
// its header gives them, or "empty".
void InstallClipboardCommands();
