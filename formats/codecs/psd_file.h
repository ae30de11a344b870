#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cFileBasicReadAhead;
class cMultiProject;
class cRGBABlock;
class cImageList;

// Photoshop documents (version 1, big-endian). A file with at most one layer is a still picture (its merged image);
// one with two or more layers is a movie whose frames are its layers, top layer first, or a document whose layers
// are the file's layers. Every length, count and offset the file declares is checked against the file's size before
// anything is read or allocated for it; a file that does not hold what it declares is refused with a code and a
// reason.

// Result codes of the reader (four characters, big-endian).
constexpr int32_t kPsdBadFile = 0x62616466;     // 'badf': not a version 1 document, or a form this reader refuses
constexpr int32_t kPsdShortFile = 0x66696c65;   // 'file': data ends early, or coded rows that do not fit
constexpr int32_t kPsdNoMemory = 0x206d656d;    // ' mem'
constexpr int32_t kPsdNoLayers = 0x6e6c7972;    // 'nlyr'
constexpr int32_t kPsdNoSuchLayer = 0x6e696d67; // 'nimg'
constexpr int32_t kPsdUserStopped = 0x75736572; // 'user'

// A layer record can hold at most this many channels; a file declaring more is refused.
constexpr int32_t kPsdMaxLayerChannels = 24;

struct cPSDChannel {
    // 0 red, 1 green, 2 blue, -1 transparency, -2 user mask; other ids are read like colour channels.
    int16_t id = 0;
    uint32_t length = 0;
    // Filled only while the layer is read.
    std::vector<uint8_t> data;
};

struct cPSDLayerRecord {
    // At most 255 bytes, in the ANSI code page.
    std::string name;
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channelCount = 0;
    cPSDChannel channels[kPsdMaxLayerChannels];
    char blendKey[5] = {0, 0, 0, 0, 0};
    uint8_t opacity = 255;
    uint8_t flags = 0;
    int32_t maskTop = 0;
    int32_t maskLeft = 0;
    int32_t maskBottom = 0;
    int32_t maskRight = 0;
    // Bit value 2: the mask is disabled; 4: the mask is inverted.
    uint8_t maskFlags = 0;
    bool hasMask = false;
    std::vector<uint8_t> mask;

    // The channels as pixels of the scratch image (its size may differ from the layer's: the smaller rows and
    // columns are converted).
    void ToImage(cRGBABlock& scratch, int32_t colourMode, int32_t depth) const;
    void FreeChannels();
};

// A layer as handed to the clip builder.
struct cPSDLayerInfo {
    cWString name;
    // 1 when the layer is hidden.
    uint8_t hidden = 0;
    // 0 to 255.
    int32_t opacity = 255;
    int32_t blendingMode = 0;
};
using cPSDLayerInfoList = std::vector<cPSDLayerInfo>;

class cPSDReader {
public:
    // Opens the file and reads its structure; Status tells whether that succeeded. A file that cannot be opened is
    // told to the user (text 2350).
    explicit cPSDReader(const cFilePath& path);
    ~cPSDReader();
    cPSDReader(const cPSDReader&) = delete;
    cPSDReader& operator=(const cPSDReader&) = delete;

    // 0, or the code of the first failure met while reading the structure.
    int32_t GetStatus() const { return mStatus; }
    // Why the file was refused (English, for the refusal warning); empty when it was not.
    const std::string& Reason() const { return mReason; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t Depth() const { return mDepth; }
    int32_t ColourMode() const { return mColourMode; }
    int32_t ChannelCount() const { return mChannelCount; }
    int32_t LayerCount() const { return mLayerCount; }
    const std::vector<cPSDLayerRecord>& Layers() const { return mLayers; }

    // The merged picture into the image; rows and columns beyond either size are dropped. 0 or a code.
    int32_t ReadMergedImage(cRGBABlock& image);
    // Layer n (in file order: 0 is the bottom layer) into an image of the document's size, placed at its rectangle
    // and cleared around it. 0 or a code.
    int32_t ReadLayer(int32_t n, cRGBABlock& image);
    // Frame f of the movie: layer (count - 1 - f), so frame 0 is the top layer. Always 1.
    int32_t ReadFrame(int32_t f, cRGBABlock* image);
    // Every layer with pixels, bottom first, appended to the list with its settings, under a progress display. 0,
    // 'user' when the user stopped it.
    int32_t ReadAllLayers(cImageList& images, cPSDLayerInfoList& infos);
    // A new document of one clip made from the file's layers (or its merged image when it has none), at the frame
    // rate; null when nothing could be read. Defined with the document opening.
    cMultiProject* BuildClip(double frameRate);

private:
    int32_t Fail(int32_t code, const char* reason);
    bool ReadBytes(void* buffer, int64_t count);
    bool Read16(int32_t& value);
    bool Read32(int64_t& value);
    bool SeekTo(int64_t position);
    int32_t ReadHeader();
    int32_t ReadLayerSection();
    int32_t ReadLayerRecords(int64_t end);
    int32_t ReadLayerChannel(cPSDLayerRecord& layer, cPSDChannel& channel, int64_t end);
    int32_t ReadLayerMask(cPSDLayerRecord& layer, int64_t end);
    int32_t ReadPlanes(std::vector<uint8_t>& planes, int32_t count, int64_t rowBytes);

    std::unique_ptr<cFileBasicReadAhead> mFile;
    cFilePath mPath;
    int64_t mFileSize = 0;
    int32_t mStatus = 0;
    std::string mReason;
    int32_t mChannelCount = 0;
    int32_t mHeight = 0;
    int32_t mWidth = 0;
    int32_t mDepth = 0;
    int32_t mColourMode = 0;
    uint8_t mPalette[3][256];
    int64_t mMergedStart = 0;
    int64_t mChannelDataStart = 0;
    int64_t mLayerInfoEnd = 0;
    int32_t mLayerCount = 0;
    std::vector<cPSDLayerRecord> mLayers;
    std::unique_ptr<cRGBABlock> mScratch;
};

// 0 with the size, bits per pixel (channels x depth) and layer count (each may be null), or -1 when the file cannot
// be opened, is not a version 1 document or ends before its layer section's length.
int32_t ProbePSDFile(const char* path, int32_t* width, int32_t* height, int32_t* bitsPerPixel, int32_t* layerCount);
// The movie view of a file ProbePSDFile accepts: frames = layers, field order 0, 24 frames a second, square pixels.
bool GetPSDMovieInfo(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                     double* frameRate, double* pixelAspect, int32_t* bitsPerPixel);
// A reader whose structure was read, or null.
cPSDReader* CreatePSDReader(const cFilePath& path);
void DeletePSDReader(cPSDReader* reader);
// The merged picture into the image: 0, or the reader's code (reason, when given, says why).
int32_t LoadPSDImage(const cFilePath& path, cRGBABlock& image, std::string* reason = nullptr);
// Opens the file as a new document (BuildClip) named after it, whose path is the file's, and activates it; null
// when it cannot be read.
cMultiProject* OpenPSDAsClip(const cFilePath& path, double frameRate);

// The blending mode of a layer's blend key ("norm", "mul ", ...); an unknown key gives Color (0).
int32_t PSDKeyToBlendMode(const char* key);
// The key written for a blending mode; modes without a key of their own are written as "norm".
const char* BlendModeToPSDKey(int32_t mode);

// Registers the still reader (code 12: at most one layer), the layered reader (code 1116, also as a movie reader)
// and the flat image writer ("psd").
void RegisterPsdFormat();
