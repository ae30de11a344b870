#pragma once
// Palettes read from files and written to them: the program's own palette text file ("[Palette]" and one "RGB8=",
// "RGB16=" or "RGB=" line per colour), the colour map of an IFF ILBM picture, the palette at the end of a PCX file,
// the global colour table of a GIF file and the first colour chunk of an FLI/FLC animation; a picture that holds none
// of these gives 256 colours extracted from it.
// Entries are four bytes (blue, green, red, alpha), and every entry read from a file gets alpha 255.
#include <cstdint>

class cFilePath;
class cRGBABlock;
struct cRGBAPixel;

// The most entries a palette text file gives, and the most any other source gives.
inline constexpr int32_t kPaletteFileMaxEntries = 1024;
inline constexpr int32_t kPaletteImageMaxEntries = 256;

// The palette text file: the "[Palette]" header among the first 49 lines (case ignored, the closing bracket not
// compared), then entry lines until a line beginning with "[", the end of the file, 1024 entries or the 2047th line.
// The number of entries written into entries (room for 1024), 0 when the file does not open or has no header.
int32_t ReadPaletteTextFile(const cFilePath& path, cRGBAPixel* entries);
// The "CMAP" chunk of an IFF ILBM file before its "BODY": at most 256 entries; maps of 32 entries or fewer are 4-bit
// colours spread over 0 .. 255; a map cut short by the end of the file gives the entries it holds. 0 for other
// files; a file that does not open is reported (text 2363).
int32_t ReadIlbmColourMap(const char* path, cRGBAPixel* entries);
// Writes "[Palette]" and one "RGB=r g b" line per entry (each component the byte over 255, six decimals), line feeds
// only, through a temporary file that replaces the target when complete. 1 written; 0 when the file cannot be made
// or written (reported with text 2363), the old file then untouched.
int32_t WritePaletteTextFile(const char* path, const cRGBAPixel* entries, int32_t count);

// The first source that gives colours: the text file, the ILBM colour map, the PCX palette, the GIF global table, the
// FLI/FLC palette.
// entries has room for 1024; the number written, 0 when the file holds no palette.
int32_t ReadPaletteFromFile(const cFilePath& path, cRGBAPixel* entries);
// ReadPaletteFromFile into the palette image's pixels (at most as many as it has); when the file holds no palette
// but a picture, 256 colours quantised from the picture, heaviest first. The number of entries, 0 when neither.
int32_t LoadPaletteFromImageFile(const cFilePath& path, cRGBABlock* paletteImage);
// count colours (2 to 256) quantised from the image, heaviest first, into entries: count, or 0 when no palette could
// be built.
int32_t ExtractSortedPalette(const cRGBABlock& image, cRGBAPixel* entries, int32_t count);
// The same from the current clip's display image.
int32_t ExtractSortedPalette(cRGBAPixel* entries, int32_t count);
