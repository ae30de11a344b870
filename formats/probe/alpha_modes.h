#pragma once
#include <cstdint>

#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

class cWString;

// How alpha is produced when premultiplied pixels go out to a file: one program-wide mode, initially 2. The load
// side (GetAlphaLoadMode, SetAlphaLoadMode, ApplyAlphaLoadMode) lives with the pixel routines in image/.
//   0, 1 and any value not listed: pixels written as they are (premultiplied colour);
//   2: a pixel with 0 < A < 255 whose colours are each at most A gets every colour C x 255 / A (truncated);
//   3: alpha 255, colours kept;
//   4: all four bytes become A (a white matte);
//   5: a pixel with A above 0 keeps its colours and gets alpha 255; one with A = 0 becomes all zero.
int32_t GetAlphaSaveMode();
// Returns the previous mode.
int32_t SetAlphaSaveMode(int32_t mode);
// Converts count pixels by the save mode; source and destination may be the same span.
void ApplyAlphaSaveMode(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t mode);

// Reads "AlphaLoadMode" and "AlphaSaveMode" of section "IO" of the current configuration set; an absent key leaves
// its mode as it is. A stored value is taken without a range check.
void LoadAlphaModes();
// Writes both modes as decimal text.
void SaveAlphaModes();

// The localised text of a mode as a choice list shows it, and as a field shows it; empty for modes other than 0 to 4.
cWString GetAlphaModeChoiceText(int32_t mode);
cWString GetAlphaModeText(int32_t mode);
