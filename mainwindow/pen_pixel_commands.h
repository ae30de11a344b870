#pragma once
// The script commands that read pixels and palette entries: cv_getpixel (the current image), cv_getpixeldisplay (the
// clip's displayed image), cv_getpixellayer (the current, spare, undo or custom brush image), each answering the pixel
// un-premultiplied as "R G B A"; cv_getpalette and cv_setpalette over the palette's entries; cv_piccolor, the user's
// pick of a colour on the screen; and cv_currentapenbpen and cv_stylusonly, which are accepted and do nothing.
#include <cstdint>

#include "image/rgba_block.h"

// The screen pick behind cv_piccolor: follows the pointer until a button is released, showing the colour under it as
// the A pen while a button is held, and puts the A pen back at the end. Gives -1 when no press was seen, 0 after a
// left press, 1 after a right press, and the last colour read in `picked`. The application installs the main
// window's pick; without one the command answers -1 and a black, transparent colour.
using tScreenColorPicker = int32_t (*)(cRGBAPixel& picked);
// Null restores the default.
void SetScreenColorPicker(tScreenColorPicker picker);

// The pixel with its colour channels divided by its alpha (truncating); alpha 0 gives all four channels 0.
cRGBAPixel UnpremultipliedPixel(cRGBAPixel pixel);

// Fills the command table's rows of the pixel and palette commands.
void InstallPenPixelCommands();

// The pixel of the current clip's displayed image (what cv_getpixeldisplay answers); colour 10 of the colour scheme
// outside it or without a clip (inside, when given, tells which). The document's GetDisplayPixel answers 0 outside the
// clip instead.
cRGBAPixel GetDisplayedPixel(int32_t x, int32_t y, bool* inside = nullptr);
