#pragma once
#include <cstdint>

class cFilePath;
class cRGBABlock;

// IFF pictures: the image-file entry point that opens an IFF "FORM" and hands it on by its form type ("ILBM" and
// "PBM " to the in-memory chunk walk, "RGB8" to the RGB8 reader, "DEEP" and "CRVP" to the DEEP reader), and the ILBM
// writers: 24-bit and 32-bit colour with a thumbnail chunk, and 8-bit indexed with a 256-entry colour map. Every
// number in these files is big-endian; the body rows are bit planes packed with ByteRun1.

// Place numbers of the damaged-file warning (text 2350 and the number).
constexpr int32_t kIffDamageTooShort = 671;  // a "FORM" of type "ILBM" or "PBM " shorter than 40 bytes
constexpr int32_t kIffDamageShortRead = 691; // the file gave fewer bytes than its size

// The largest IFF picture file read whole into memory.
constexpr int64_t kIffMaxFileBytes = int64_t(1) << 31;

// Reads an IFF picture into the image (of the probed size): 0 read, -1 refused. A file that does not open is
// reported with text 2363; a file without a "FORM" head with text 2355; another form type gives -1 silently.
int32_t LoadIffImage(const cFilePath& path, cRGBABlock* image);

// The width, height and plane count of the "BMHD" of a "FORM" of type "ILBM", "PBM " or "RGB8"; true when found. No
// message is shown.
bool ReadIffImageSize(const char* path, int32_t* width, int32_t* height, int32_t* planes);

// The colour writers: planes 0-7 red, 8-15 green, 16-23 blue (and 24-31 alpha for the 32-bit form), the pixel bytes
// as the image holds them. 0 written (also after a short write, which is reported), -1 when the file cannot be
// created or a buffer cannot be allocated (with a warning).
int32_t WriteIlbmRgb(const char* path, const cRGBABlock* image);
int32_t WriteIlbmRgba(const char* path, const cRGBABlock* image);
// 8 planes of width x height index bytes (rows from the top) and a "CMAP" of 256 entries: the first count of the
// palette (4 bytes an entry: blue, green, red, alpha), the rest zero. 1 written, -1 failed.
int32_t WriteIlbmIndexed(const char* path, const uint8_t* indices, int32_t width, int32_t height,
                         const uint8_t* palette, int32_t count);

// The reader the detector uses for format 2 (an IFF "FORM" of type "ILBM", "PBM " or "RGB8"), and the ILBM writer of
// saver id 2 by the ILBM save setting: "b32" the 32-bit form (alpha by the alpha save mode), "b24" the 24-bit form,
// the palette kinds an indexed picture.
void RegisterIlbmFormat();
