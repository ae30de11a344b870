#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

class cRGBABlock;
struct cRGBAPixel;

// FLI and FLC animations (8-bit indexed frames with a 256-colour palette, stored as a first frame and deltas): read
// from both, written as FLC. All numbers in these files are little-endian. Paths are narrow.
//
// What a file declares is bounded before anything is allocated for it: a size of at most kFlicMaxSide on each side,
// no more pixels than kFlicMinPixels or 128 per byte of the file, and every chunk and sub-chunk inside the bytes
// that hold it; a packet that would pass the end of its row or of the frame ends the decoding of its sub-chunk.
//
// Colour packets count their skip from the entry after the previous packet's last one, as every FLI/FLC reader does.

constexpr int32_t kFlicHeaderSize = 128;
constexpr uint16_t kFliType = 0xAF11;
constexpr uint16_t kFlcType = 0xAF12;
constexpr uint16_t kFlicFrameType = 0xF1FA;
constexpr int32_t kFlicMaxSide = 32768;
constexpr int64_t kFlicMinPixels = int64_t(1) << 20;

// Sub-chunk types.
constexpr uint16_t kFlicColour256 = 4;
constexpr uint16_t kFlicDeltaFlc = 7;
constexpr uint16_t kFlicColour64 = 11;
constexpr uint16_t kFlicDeltaFli = 12;
constexpr uint16_t kFlicBlack = 13;
constexpr uint16_t kFlicByteRun = 15;
constexpr uint16_t kFlicCopy = 16;

// One open animation, read frame by frame from the first.
struct FliReader {
    int32_t frameCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The last decoded frame, -1 before the first.
    int32_t lastFrame = -1;
    std::FILE* file = nullptr;
    int64_t fileSize = 0;
    // (height + 1) x width index bytes.
    std::unique_ptr<uint8_t[]> frame;
    // 256 entries of red, green, blue.
    uint8_t palette[768] = {};
    // Set when the last decoded frame chunk held a colour sub-chunk.
    bool paletteChanged = false;
};

// True for an FLI or FLC file (type 0xAF11 or 0xAF12, depth 0 or 8, a size within the bounds), with its width,
// height, frame count, 0 in extra and the frame rate: FLI 70 / speed (70 for speed 0), FLC 1000 / the low 16 bits of
// speed (20 for 0). Every out-parameter may be null.
bool FliProbe(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* extra,
              double* frameRate);
// The open reader, or null when the file cannot be opened, is not an FLI or FLC file or memory is short.
FliReader* FliOpenReader(const char* path);
// Decodes frame `index` and converts it through the palette into the image (min of both sizes, alpha 255): true when
// decoded. Going back starts again from the first frame.
bool FliReadFrame(FliReader* reader, int32_t index, cRGBABlock* image);
// Closes the file and frees the reader; null is accepted.
void FliCloseReader(FliReader* reader);
// The palette in effect after the first frame chunk that holds a colour sub-chunk, as 256 entries of blue, green,
// red, alpha 255: 256, or 0 when there is none.
int32_t FliReadPaletteFile(const char* path, cRGBAPixel* palette);

struct FliWriter;
// A writer for an FLC of the first image's size (the width rounded down to even); speed 1000 / frames per second
// (1 for 0). Null when the file cannot be created, the header cannot be written (the file is then removed) or
// memory is short.
FliWriter* OpenFLIWriter(const char* path, const cRGBABlock* firstImage, double framesPerSecond);
// Stores the image's 256-colour palette as row frameIndex of the palette samples (for the one palette over all
// frames of the palette setting 2): false for an index at or past the frame count or when no palette was built.
bool FLIGatherPalette(FliWriter* writer, const cRGBABlock* image, int32_t frameIndex, int32_t frameCount);
// Reduces the image to the FLI save setting's colours, encodes it (the first frame as a byte run and the whole
// palette, later ones as deltas) and writes it: true when written. An image of another size is clipped or widened
// at the top left.
bool FLIWriteFrame(FliWriter* writer, const cRGBABlock* image);
// Writes the ring frame (the delta back to the first frame), patches the file size and frame count, closes the file
// and frees the writer; null is accepted. False when the file could not be completed.
bool CloseFLIWriter(FliWriter* writer);

// The reader the detector and the movie readers use for format 1002 (".flc" and ".fli" files), and the FLC writer
// of saver id 1002 for one picture.
void RegisterFlicFormat();
