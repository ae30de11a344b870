#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cRGBABlock;

// Frame numbers shown either plainly or as time codes (hours, minutes, seconds, frames). Rates from 29.97 up to
// (not including) 29.98 count in drop-frame time code; every other rate counts plainly.

// The program-wide display mode: 1 shows time codes, any other value plain frame numbers. Initially 0.
int32_t GetFrameDisplayMode();
void SetFrameDisplayMode(int32_t mode);

// Appends the time code of frame to the NUL-terminated text in buffer (bufferSize bytes in all); the result is
// cut to fit. A negative frame shows as a time of the previous day. Callers use 256-byte buffers.
void AppendTimeCode(char* buffer, size_t bufferSize, int32_t frame, double rate);
cWString FormatTimeCode(int32_t frame, double rate);
// The time code in display mode 1, else the frame number.
cWString FormatFrame(int32_t frame, double rate);
cWString FormatFrameMode(int32_t frame, double rate, int32_t mode);
// Narrow form: writes over buffer.
void FormatFrameNarrow(char* buffer, size_t bufferSize, int32_t frame, double rate, int32_t mode);

// Reads "[-][[[hh:]mm:]ss:]ff" (any one character separates the fields) back to a frame number.
int32_t ParseTimeCode(const cWString& text, double rate);
int32_t ParseTimeCodeNarrow(const char* text, double rate);
// Display mode 1 reads a time code, any other a decimal frame number.
int32_t ParseFrame(const cWString& text, double rate, int32_t mode);

// A picture of 32-bit pixel words, row by row: alpha in the top byte, then red, green and blue (premultiplied), as
// the image code stores its pixels. The form in which glyphs and drawn time codes pass between this library and the
// code that owns images.
struct cTimeCodePicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // width x height
};

// The glyph pictures are files shipped beside the program ("TimeCode-0.dip" to "TimeCode-9.dip",
// "TimeCode-SemiColon.dip", "TimeCode-Dot.dip"), read by the toolkit, which installs this hook: it fills the picture
// for the file name and answers whether it could. A glyph that cannot be had (no hook, a false answer, a picture
// without pixels or with fewer pixels than its size) is drawn as a 5 x 5 transparent square. The set is loaded once,
// at first use; installing a hook makes the next use load it again.
typedef bool (*tLoadTimeCodeGlyphHook)(const char* fileName, cTimeCodePicture& glyph);
void SetTimeCodeGlyphHook(tLoadTimeCodeGlyphHook hook);

// The text drawn with the glyph set on opaque black: a 4-pixel margin on the left, 2 on the right, 2 above and below,
// the glyphs side by side with 2 more pixels after a colon or a dot. Characters other than digits, colon and dot take
// no room. The empty text gives 6 x 4 black. False (and an empty picture) when the picture would be too large.
bool ComposeTimeCode(const char* text, cTimeCodePicture& picture);

// Images belong to the image code, which installs this hook: a new image holding the picture's pixels, or null.
typedef cRGBABlock* (*tMakeTimeCodeImageHook)(const cTimeCodePicture& picture);
void SetTimeCodeImageHook(tMakeTimeCodeImageHook hook);
// The composed time code as a new image the caller owns; null without an image hook or when nothing was composed.
cRGBABlock* DrawTimeCode(const char* text);
