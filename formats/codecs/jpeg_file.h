#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class cFilePath;
class cFileMemory;
class cRGBABlock;

// JPEG files through libjpeg-turbo. JPEG holds no alpha: the colours are written as the image holds them
// (premultiplied, that is composed over black) and read back opaque. Files that begin with a 128-byte "FSPA" block
// are read from the JPEG data after it. Library errors of every call end at that call's own recovery point, which
// frees what the call made; nothing is half-read as success: a file that ends early or whose coded data is damaged
// is refused.
//
// Where a reader refuses a file and reason is given, *reason is set to a short English text saying why (the
// library's own message for its errors).

// The largest width x height a JPEG may declare to be read, and the most memory the library may take for one
// picture: a progressive file keeps its whole coefficient image, so a file of n bytes may have the library take
// kJpegBaseLibraryMemory + 64 n bytes, up to kJpegMaxLibraryMemory; a picture that needs more is refused.
constexpr int64_t kJpegMaxPixels = int64_t(1) << 28;
constexpr int64_t kJpegBaseLibraryMemory = int64_t(64) << 20;
constexpr int64_t kJpegMaxLibraryMemory = int64_t(1) << 30;
// Files above this size are read through a stream instead of whole into memory.
constexpr int64_t kJpegMaxWholeFileBytes = 512 + 0x7FFFE00;

// Writes the image as a baseline JPEG of the quality (1 to 100): 1 written, 0 failed. The file is written beside the
// target and renamed over it only when complete, so a failed save leaves the old file.
int32_t WriteJpegFile(int32_t quality, const char* path, const cRGBABlock* image);
// Compresses the image (4:2:0, fast DCT and fast upsampling) into the memory file: an empty one takes the coder's
// buffer over as its closed content (GetData has the bytes, a Close keeps them), any other gets the bytes in one
// write at its position. 1 written (or nothing to write), 0 failed.
int32_t CompressJpegToMemory(int32_t quality, cFileMemory* memory, const cRGBABlock* image);

// A coder that keeps its library handle and one output buffer for many pictures of one size (the frames of a
// movie): Prepare sizes the buffer for the largest file a picture of that size can give (4:4:4 sampling), Compress
// codes a picture into it as CompressJpegToMemory does (4:2:0, fast DCT and fast upsampling).
class cJpegFrameCoder {
public:
    cJpegFrameCoder();
    ~cJpegFrameCoder();
    cJpegFrameCoder(const cJpegFrameCoder&) = delete;
    cJpegFrameCoder& operator=(const cJpegFrameCoder&) = delete;

    // False when the library gives no buffer size for the picture size or memory runs out (no buffer then).
    bool Prepare(int32_t width, int32_t height);
    // False when the library's coder could not be made.
    bool HasCoder() const { return mHandle != nullptr; }
    // Codes an image of the prepared size: true with the coded bytes, valid until the next call (a size of 0 is
    // possible and no failure); false when the picture could not be coded.
    bool Compress(int32_t quality, const cRGBABlock& image, const uint8_t** bytes, size_t* size);

private:
    void* mHandle = nullptr;
    unsigned char* mBuffer = nullptr;
    unsigned long mCapacity = 0;
};

// Reads the picture into the caller's image (sized from the probe): min(image, picture) rows and columns are
// written, with alpha 255; the rest of the image is left as it was. True when the picture was read.
bool ReadJpegFile(const cFilePath& path, cRGBABlock* image, std::string* reason = nullptr);
bool DecodeJpegFromMemory(const uint8_t* bytes, size_t count, cRGBABlock* image, std::string* reason = nullptr);

// 0 with the picture's width and height, or -1. On a file system other than the operating system's only files of
// 512 bytes up to kJpegMaxWholeFileBytes named ".jpeg", ".jpg" or ".jif" (any case) are looked at.
int32_t ProbeJpeg(const cFilePath& path, int32_t* width, int32_t* height);

// The reader the detector uses for format 5 (extensions ".jpeg", ".jpg", ".jif" and a readable header). Its load
// shows the refused-file warning with the file and the reason, except for a file that cannot be opened.
void RegisterJpegFormat();
