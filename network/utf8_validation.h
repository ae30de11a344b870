#pragma once
// A check of narrow text from files and peers: is it UTF-8, or text in an older single-byte code page?

// True when the whole NUL-terminated text is a sequence of UTF-8 forms: a byte below 0x80 alone, or a lead byte of
// the two-, three- or four-byte form followed by that many minus one continuation bytes (0x80 to 0xBF) before the
// terminator. Pure ASCII and the empty text are valid; a null text is treated as empty.
bool IsValidUTF8(const char* text);
