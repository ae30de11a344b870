#pragma once
#include <cstdint>
#include <cstdio>

#include "image/rgba_block.h"

class cFilePath;
struct cImageFileHead;

// TGA images: colour-mapped (types 1 and 9), true colour (2 and 10) and grey (3 and 11), the higher types run-length
// coded; 8-bit indices and grey, 15/16-, 24- and 32-bit pixels, rows from the top or from the bottom. Pixels with
// colour go through the alpha load mode; colour-map entries of 32 bits are converted once when the map is read.
//
// The header is bounded before anything is allocated: the image type and pixel depth must go together, the colour
// map must be of a known entry size and held by the file, and the declared width x height must be at most
// kTgaMaxPixels and no more than the pixel data could fill. LoadTga refuses a damaged file with the damaged-file
// warning, its place number (kTgaDamage...) and the path; IsTgaFile, the format sniffer's test, stays silent.

constexpr int32_t kTgaFormatCode = 3;
constexpr int64_t kTgaMaxPixels = int64_t(1) << 27;

// Place numbers of the damaged-file warning.
constexpr int32_t kTgaDamageHeader = 1171;    // the header or the identifier is cut short
constexpr int32_t kTgaDamageType = 1172;      // an image type other than 1, 2, 3, 9, 10, 11
constexpr int32_t kTgaDamageDepth = 1173;     // a pixel depth that does not go with the image type
constexpr int32_t kTgaDamageColourMap = 1174; // a missing, cut short or unknown colour map
constexpr int32_t kTgaDamageSize = 1175;      // a size of 0, beyond the limit or more than the file holds
constexpr int32_t kTgaDamagePixels = 1176;    // the pixel data is cut short

// The reader of one TGA file. Its destructor closes the file and frees the colour map and the line buffer.
class TGAInput {
public:
    TGAInput() = default;
    virtual ~TGAInput();
    TGAInput(const TGAInput&) = delete;
    TGAInput& operator=(const TGAInput&) = delete;

    // Opens the file and reads the header and the colour map: 0, or the place number of the refusal.
    int32_t Open(const char* path, int32_t alphaLoadMode);
    // Reads the pixels into the image (rows and columns beyond it are dropped): 0, or kTgaDamagePixels when the data
    // ends first (the rows read so far stay stored).
    int32_t Read(cRGBABlock* image);

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t BytesPerPixel() const { return mBytesPerPixel; }
    bool IsValid() const { return mValid; }

private:
    bool ReadColourMap(int32_t entries, int32_t entryBits);
    void ConvertPixels(const uint8_t* values, int32_t count, cRGBAPixel* out) const;
    // Hands one finished row of the line buffer to the image: false when the row lies outside it.
    bool StoreRow(int32_t count);

    std::FILE* mFile = nullptr;
    uint8_t mHeader[18] = {};
    cRGBAPixel* mColourMap = nullptr;
    int32_t mColourCount = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBytesPerPixel = 0;
    bool mBottomUp = false;
    bool mRunLength = false;
    bool mIndexed = false;
    cRGBABlock* mImage = nullptr;
    int32_t mRow = 0;
    int32_t mColumn = 0;
    cRGBAPixel* mLine = nullptr;
    int32_t mAlphaLoadMode = 2;
    bool mValid = false;
};

// 0 when the header is one we read (width, height and bytes per pixel reported; each may be null), -1 otherwise.
int32_t IsTgaFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* bytesPerPixel);
// IsTgaFile's decision from the file's head, for the format detector: 1 a Targa file (width and height filled), 0
// not one, -1 undecided (a file with a colour map, which IsTgaFile reads and checks).
int32_t IsTgaHead(const cImageFileHead& head, int32_t* width, int32_t* height);
// Reads the file into the image (of the probed size) with the current alpha load mode: 1 loaded, 0 refused.
int32_t LoadTga(const cFilePath& path, cRGBABlock* image);

// Whether the TGA writer codes runs; initially on.
int32_t GetTgaCompression();
void SetTgaCompression(int32_t flag);
// "TGACompression" of section "IO" of the current configuration set: read (the current value as default) and
// written as "0" or "1".
void LoadTgaSettings();
void SaveTgaSettings();

// The options window is drawn by the toolkit, above this folder: the window installs its opener here. Without one
// the result is -1 (cancelled) and nothing changes.
using tTgaOptionsHook = int32_t (*)();
void SetTgaOptionsHook(tTgaOptionsHook hook);
// 1 when the user confirmed, -1 when cancelled.
int32_t ShowTgaOptions();
