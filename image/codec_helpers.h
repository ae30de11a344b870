#pragma once
#include <cstdint>

class cFileInterface;
class cRGBABlock;
class cWString;

// Small routines shared by the image readers and writers: PackBits (IFF ByteRun1) rows, bit planes, palette
// expansion, colour ordering, failure reports, the in-memory ILBM chunk walk, palette option words and file-name
// helpers. None keeps state between calls.

// --- PackBits rows ---
// A stream of runs, each a signed count byte n and its data: 0..127 = n + 1 literal bytes follow, -1..-127 = the
// next byte stands for 1 - n copies, -128 = nothing (only the count byte is consumed).

// Packs length source bytes into destination; returns the bytes written. Runs are at most 126 bytes long and -128 is
// never written, so the destination needs at most length + (length + 125) / 126 bytes.
int32_t PackBitsEncodeRow(const uint8_t* source, uint8_t* destination, int32_t length);
// Unpacks exactly length bytes from the sourceLength bytes of source: 1 done; -1 when a run would pass the end of the
// destination or the source ends first (the destination then holds what was decoded).
int32_t PackBitsDecode(const uint8_t* source, int32_t sourceLength, uint8_t* destination, int32_t length);
// The same, reading the runs from a file: -1 also for a read that comes back short.
int32_t PackBitsDecodeStream(cFileInterface* file, uint8_t* destination, int32_t length);
// Unpacks length bytes, cutting each run to the bytes still wanted (a cut literal run consumes only what it copies);
// returns the source position after the consumed runs. When the source ends first the rest of the destination is
// left as it was and the end of the source is returned.
const uint8_t* PackBitsDecodeClipped(const uint8_t* source, const uint8_t* sourceEnd, uint8_t* destination,
                                     int32_t length);

// --- bit planes and palettes ---

// For each of the width / 8 bytes of a plane row (first pixel in the most significant bit), ORs bitValue into every
// pixel whose bit is set. A remainder of width modulo 8 pixels is not touched.
void OrBitPlane(const uint8_t* plane, uint32_t* pixels, int32_t width, uint32_t bitValue);
// Splits 16 x groups pixels (one byte read every 4 bytes of pixels) into four plane rows of 2 x groups bytes each:
// the high form takes bits 7..4 into rows 3..0, the low form bits 3..0 into rows 3..0.
void PlanesFromChunkyHigh(const uint8_t* pixels, uint8_t* const planes[4], int32_t groups);
void PlanesFromChunkyLow(const uint8_t* pixels, uint8_t* const planes[4], int32_t groups);
// Replaces each value, in place, by the opaque colour (0xAARRGGBB) of its palette entry; the palette is red, green,
// blue bytes of paletteEntries entries. A value beyond the entries becomes opaque black.
void ExpandPaletteIndices(uint32_t* values, const uint8_t* palette, int32_t paletteEntries, int32_t count);
// Orders colours by blue^2 + 4 red^2 + 16 green^2: 1 when b weighs more than a, -1 when less, 0 when equal.
int32_t CompareColoursByWeight(uint32_t a, uint32_t b);

// --- failure reports ---

// Shows a warning: the message, a line break and the system's text for the current error number.
void ReportRuntimeError(const cWString& message);
// Shows the damaged-file warning of the readers: localised text 2350, " (", the place number and ")".
void ReportDamagedFile(int32_t place);

// --- ILBM ---

// Walks the chunks of a whole IFF "ILBM" or "PBM " file held in memory and decodes its "BODY" into the image (which
// keeps its size). 0 decoded, -1 not readable (with the damaged-file warning, except for another form type). The
// data is not changed.
int32_t ParseIlbmInMemory(const uint8_t* data, int64_t size, cRGBABlock* image);

// --- option words ---

// Reads the palette words of a save-mode text: "b24" 4, "b32" 5, "quant" 2, "loca" 3, "glob" 2, "fix" 0, "user" 1
// set the kind; "dither" 1, "nodither" 0, "mat" and "tram" 2 set the dither; a word starting with a digit sets the
// colour count (16 to 256). Each word is matched at its start, ignoring case. True when any word was recognised.
bool ParsePaletteOptionWords(const cWString& text, int32_t& kind, int32_t& dither, int32_t& count);

// --- names ---

// The wide text followed by the narrow text (ANSI code page).
cWString ConcatWStringNarrow(const cWString& wide, const char* narrow);
// The text without the extension of its last component (if any), followed by the extension (given with its dot).
cWString ReplaceExtension(const cWString& text, const char16_t* extension);
// Replaces the extension of the last component of the path in the buffer (or appends it when there is none). False,
// with the buffer unchanged, when the result and its terminator do not fit in capacity bytes.
bool SetNarrowPathExtension(char* buffer, int32_t capacity, const char* extension);
// Cuts the name at a "." among its last five characters (the fifth from the end only for names of six characters or
// more): extensions of up to four characters go. A "." at the start of the name stays.
void StripShortExtension(char* name);
// The text after the last "/", ":" or "\", or the whole text.
const char* FileNamePart(const char* path);
// 0 when the path's extension (from the last "." of its last component) equals the given one, ignoring case.
int32_t HasExtension(const char* path, const char* extension);
