#pragma once
#include <cstddef>
#include <cstdint>

class cFileInterface;
class cRGBABlock;
struct cRGBAPixel;

// The pixel codings of DEEP bodies. A stored pixel is 3 or 4 bytes; channel positions are byte offsets of red, green,
// blue and alpha within it. 32-bit pixels written by this program are in memory order (blue, green, red,
// premultiplied alpha), 24-bit ones red, green, blue.
//
// Run-length groups: a signed control byte c; 0..127 = c + 1 literal pixels follow; -1..-127 = one pixel follows,
// repeated 1 - c times; -128 = nothing. Delta bodies add -128, n: n > 0 skips n pixels (they keep the previous
// frame), n < 0 fills -n pixels with the pixel directly above the first of them, n = 0 does nothing.

// Longest group the encoders produce.
constexpr int32_t kDeepMaxGroup = 124;
// Size of the buffer the single-image decoders stream through.
constexpr int32_t kDeepReadBufferSize = 131072;

// Element types of the pixel layout.
constexpr int32_t kDeepElementRed = 1;
constexpr int32_t kDeepElementGreen = 2;
constexpr int32_t kDeepElementBlue = 3;
constexpr int32_t kDeepElementAlpha = 4;
constexpr int32_t kDeepElementMask = 9;
constexpr int32_t kDeepElementPremultipliedAlpha = 17;

// Warning codes of the decoders, which the file reader gives too: a pixel layout the decoders cannot read, and a
// body that holds fewer bytes than its frame needs.
constexpr int32_t kDeepWarningLayout = 1100;
constexpr int32_t kDeepWarningBodyPastData = 760;

// The rows are coded by the shared run-length and delta row encoders (image/rle_block.h): RunLengthEncodeRowRGB and
// RunLengthEncodeRow, DeltaEncodeRowRGB and DeltaEncodeRow.

// Write buffer of the delta chunk writers and the animation writer.
constexpr int32_t kDeepWriteBufferSize = 132096;

// Write a "DBAN" chunk for the image coded against previous (same size) at the file's current position, the size
// field patched afterwards and an odd chunk padded with 0x80 counted in the size. previous ends up equal to the
// image. Returns the bytes written, or 0 after a write failure (reported with localised text 2365).
int64_t WriteDeltaChunk24(cFileInterface* file, uint8_t* buffer, const cRGBABlock* image, cRGBABlock* previous);
int64_t WriteDeltaChunk32(cFileInterface* file, uint8_t* buffer, const cRGBABlock* image, cRGBABlock* previous);

// --- streaming reader ---

// Reads a file forward through a 131072-byte buffer. Once the data has ended every byte read is 0xFF.
class cBufferedByteReader {
public:
    explicit cBufferedByteReader(cFileInterface* file);
    ~cBufferedByteReader();
    cBufferedByteReader(const cBufferedByteReader&) = delete;
    cBufferedByteReader& operator=(const cBufferedByteReader&) = delete;

    bool HasBuffer() const { return mBuffer != nullptr; }
    // False when the data ended before n bytes (the missing ones are 0xFF).
    bool ReadBytes(void* destination, int64_t n);
    uint8_t ReadByte();
    // n words of 3 stored bytes (first byte lowest) with 0xFF in the top byte.
    void ReadPixels24(uint32_t* destination, int32_t n);
    uint32_t ReadPixel24();
    // Decodes n pixels of 32-bit run-length groups as stored; a group passing n is cut there. Returns the end flag.
    bool DecodeRunLength32(cRGBAPixel* destination, int32_t n);
    bool AtEnd() const { return mEnded; }

private:
    bool Refill();

    cFileInterface* mFile;
    uint8_t* mBuffer;
    int32_t mPosition = 0;
    int32_t mFilled = 0;
    bool mEnded = false;
};

// --- decoders ---

// Decodes a single-image body from the file's current position into the image: min(height, image height) rows of
// width stored pixels, min(width, image width) of which reach the image. Offsets are bit offsets, -1 for a missing
// element; premultipliedAlpha is the bit offset of a premultiplied-alpha element (or -1), alpha that of a straight
// one. Compression 0 or 1. Returns 0, or -1 after the damaged-file warning 1100 when a colour element is missing or
// the layout cannot be read.
int32_t DecodeDeepBodyRows(cFileInterface* file, cRGBABlock* image, int32_t width, int32_t height, int32_t compression,
                           int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t mask,
                           int32_t premultipliedAlpha, int32_t bits);
int32_t DecodeDeepBodyRowsGeneral(cFileInterface* file, cRGBABlock* image, int32_t width, int32_t height,
                                  int32_t compression, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                                  int32_t premultipliedAlpha, int32_t bits);

// Nibble-delta bodies: size bytes at the file's position. premultipliedAlpha is true when the layout has a
// premultiplied-alpha element. 0, or -1 after a warning (depth other than 24 and 32, memory, a size beyond the data).
int32_t DecodeNibbleDeltaBody(cFileInterface* file, cRGBABlock* image, int32_t width, int32_t height,
                              const int16_t table[16], bool premultipliedAlpha, int32_t bits, int64_t size);
// Decode one plane of width outputs into every fourth byte of row starting at planeByte, reading no byte at or past
// end. Returns the codes consumed.
int64_t DecodeNibbleDeltaPlane(const uint8_t* data, const uint8_t* end, uint8_t* row, int32_t width, int32_t planeByte,
                               const int16_t table[16]);
// One row of 3 or 4 planes; returns the bytes consumed.
int64_t DecodeNibbleDeltaRow24(const uint8_t* data, const uint8_t* end, cRGBAPixel* row, int32_t width,
                               const int16_t table[16]);
int64_t DecodeNibbleDeltaRow32(const uint8_t* data, const uint8_t* end, cRGBAPixel* row, int32_t width,
                               const int16_t table[16]);

// Whole-frame decoders of the animation reader, over the image's width x height pixels; each stops at the end of the
// data or of the image. Byte offsets of red, green, blue for 24 bits.
void DecodeRunLengthFrame24(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green,
                            int32_t blue);
void DecodeRunLengthFrame32(const uint8_t* data, size_t size, cRGBABlock* image);
void DecodeDeltaFrame24(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green, int32_t blue);
void DecodeDeltaFrame32(const uint8_t* data, size_t size, cRGBABlock* image);
void DecodeXorDeltaFrame24(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green,
                           int32_t blue);
void DecodeXorDeltaFrame32(const uint8_t* data, size_t size, cRGBABlock* image);

// --- channel order ---

// Each 4-byte pixel becomes {blue, green, red, alpha} taken from the given byte offsets.
void ReorderChannels32(cRGBAPixel* pixels, int32_t n, int32_t red, int32_t green, int32_t blue, int32_t alpha);
// The same, skipped for the native layout with premultiplied alpha; premultiplied afterwards when the layout has no
// premultiplied-alpha element.
void ReorderPixels32(cRGBAPixel* pixels, int32_t n, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                     bool premultipliedAlpha);
// Words of 3 stored bytes (first byte lowest) become {blue, green, red, 255}.
void PackRGB24Pixels(uint32_t* words, int32_t n, int32_t red, int32_t green, int32_t blue);
// Rewrites in place every pixel of a 32-bit run-length stream of width x height pixels.
void ReorderChannelsRunLength(uint8_t* data, int64_t length, int32_t width, int32_t height, int32_t red, int32_t green,
                              int32_t blue, int32_t alpha);
// The same for the stream of one 64 x 64 tile (numbered row by row) of a width x height image; a stream longer than
// 20480 bytes is left untouched.
void ReorderChannelsRunLengthTile(uint8_t* data, int64_t length, int32_t tileIndex, int32_t width, int32_t height,
                                  int32_t red, int32_t green, int32_t blue, int32_t alpha);
// Decodes rows of width pixels, reorders them and stores min(width, image width) pixels of min(rows, image height)
// rows, colour clamped to alpha. Stops at the end of the data. Returns 1.
int32_t DecodeRunLengthRowsReordered(const uint8_t* data, int64_t length, cRGBABlock* image, int32_t width,
                                     int32_t rows, int32_t red, int32_t green, int32_t blue, int32_t alpha);
