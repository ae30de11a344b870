#pragma once
#include <cstdint>
#include <memory>

#include "foundation/wide_string.h"

class cFileInterface;
class cFilePath;
class cRGBABlock;

// DPX images (version 1.0 headers). The writer stores one 8-bit RGBA element with straight colours and big-endian
// headers. The reader takes big- ("SDPX") and little-endian ("XPDS") files: 10-bit RGB words (linear or
// logarithmic) and 8-bit, 16-bit and 32-bit float RGBA of linear transfer, of which it decodes the first element into
// premultiplied pixels.

// One image element of the image information header (72 bytes in the file). Floats are kept as their bit patterns,
// so that the all-ones "undefined" value survives a read and a write unchanged.
struct cDpxElement {
    uint32_t dataSign = 0;
    uint32_t lowData = 0;
    uint32_t lowQuantity = 0;
    uint32_t highData = 0;
    uint32_t highQuantity = 0;
    uint8_t descriptor = 0;
    uint8_t transfer = 0;
    uint8_t colorimetric = 0;
    uint8_t bitDepth = 0;
    uint16_t packing = 0;
    uint16_t encoding = 0;
    uint32_t dataOffset = 0;
    uint32_t endOfLinePadding = 0;
    uint32_t endOfImagePadding = 0;
    char description[32] = {};
};

// The four headers of the file, field by field in file order.
struct cDpxHeaders {
    // File information (offset 0).
    char magic[4] = {};
    uint32_t imageOffset = 0;
    char version[8] = {};
    uint32_t fileSize = 0;
    uint32_t dittoKey = 0;
    uint32_t genericSize = 0;
    uint32_t industrySize = 0;
    uint32_t userSize = 0;
    char fileName[100] = {};
    char creationTime[24] = {};
    char creator[100] = {};
    char project[200] = {};
    char copyright[200] = {};
    uint32_t encryptionKey = 0;
    // Image information (offset 768).
    uint16_t orientation = 0;
    uint16_t elementCount = 0;
    uint32_t pixelsPerLine = 0;
    uint32_t linesPerElement = 0;
    cDpxElement elements[8];
    // Orientation (offset 1408).
    uint32_t xOffset = 0;
    uint32_t yOffset = 0;
    uint32_t xCentre = 0;
    uint32_t yCentre = 0;
    uint32_t xOriginalSize = 0;
    uint32_t yOriginalSize = 0;
    char sourceFileName[100] = {};
    char sourceTime[24] = {};
    char inputDevice[32] = {};
    char inputSerial[32] = {};
    uint16_t border[4] = {};
    uint32_t aspectRatio[2] = {};
    uint32_t xScannedSize = 0;
    uint32_t yScannedSize = 0;
    // Film (offset 1664).
    char filmMaker[2] = {};
    char filmType[2] = {};
    char filmOffset[2] = {};
    char filmPrefix[6] = {};
    char filmCount[4] = {};
    char filmFormat[32] = {};
    uint32_t framePosition = 0;
    uint32_t sequenceLength = 0;
    uint32_t heldCount = 0;
    uint32_t filmFrameRate = 0;
    uint32_t shutterAngle = 0;
    char frameId[32] = {};
    char slate[100] = {};
    // Television (offset 1920).
    uint32_t timeCode = 0;
    uint32_t userBits = 0;
    uint8_t interlace = 0;
    uint8_t fieldNumber = 0;
    uint8_t videoSignal = 0;
    uint8_t videoPadding = 0;
    // Horizontal and vertical sampling rate, temporal sampling rate, time offset, gamma, black level, black gain,
    // break point, reference white level, integration time.
    uint32_t television[10] = {};
};

// The size of the four headers together.
constexpr int32_t kDpxHeaderBytes = 2048;
// Larger declared pictures are not opened by the format detector.
constexpr int64_t kDpxMaxPixels = int64_t(1) << 28;

class cImageDPX {
public:
    // The writer form for the image (not owned), with the header values of a written file.
    explicit cImageDPX(const cRGBABlock* image);
    virtual ~cImageDPX();
    cImageDPX(const cImageDPX&) = delete;
    cImageDPX& operator=(const cImageDPX&) = delete;

    // Writes the headers and the pixels to the path through its file system. The image file name fields hold the
    // path's text, or recordedName when given (the target of a file written under a temporary name). False when the
    // file cannot be opened or a write fails.
    bool Write(const cFilePath& path, int32_t framePosition, int32_t sequenceLength,
               const cWString* recordedName = nullptr);
    // The reader form with all headers read; null when the file cannot be opened, does not start with either magic
    // or is shorter than the headers.
    static cImageDPX* Open(const cFilePath& path);
    // Decodes the first image element into the image from its top-left corner. False for a layout this reader does
    // not take (the image is then unchanged); a file that ends early stops the decoding with true.
    bool ReadPixels(cRGBABlock* image);

    bool IsBigEndian() const { return mBigEndian; }
    const cDpxHeaders& Headers() const { return mHeaders; }
    // The file's size in bytes (the reader form).
    int64_t FileSize() const { return mFileSize; }

    // The conversion constants of logarithmic reading.
    static constexpr double kLogGamma = 2.2;
    static constexpr double kLogBlack = 93.0;
    static constexpr double kLogWhite = 700.0;

private:
    cImageDPX() = default;

    bool mBigEndian = true;
    std::unique_ptr<cFileInterface> mFile;
    const cRGBABlock* mImage = nullptr;
    cDpxHeaders mHeaders;
    int64_t mFileSize = 0;
};

// Open, ReadPixels, release: true when the pixels were decoded.
bool LoadDPXImage(const cFilePath& path, cRGBABlock* image);
// Open, then the first element's pixels per line and lines per element: false when Open fails.
bool GetDPXImageSize(const cFilePath& path, int32_t* width, int32_t* height);
// The byte of a 10-bit code of a logarithmic file.
uint8_t DpxLogCodeToByte(uint32_t code);
// The byte of a 10-bit code of a linear file.
uint8_t DpxLinearCodeToByte(uint32_t code);

// The reader of format 17 for the detector (extension ".dpx", a readable header of a supported layout whose pixels
// the file holds) and the writer of saver id 17.
void RegisterDpxFormat();
