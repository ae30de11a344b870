#pragma once

#include <cstddef>
#include <cstdint>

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

// Drawing a time code needs the digit pictures of the toolkit, which installs this hook; the result is a new image
// the caller owns, or null. Without a hook nothing is drawn and DrawTimeCode returns null.
typedef cRGBABlock* (*tDrawTimeCodeHook)(const char* text);
void SetDrawTimeCodeHook(tDrawTimeCodeHook hook);
cRGBABlock* DrawTimeCode(const char* text);
