#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/kept_bytes.h"
#include "foundation/wide_string_list.h"

class cFilePath;
class cRGBABlock;

// What the program knows of an image or movie file.
struct cImageFileInfo {
    // -2 not yet probed, -1 not recognised, else the format code (stills 1 to 18, movies 1001 and up).
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 1 for a still image; above 1 marks an animation.
    int32_t frameCount = 0;
    int32_t fieldOrder = 0;
    // Frames per second; 0.0 for stills.
    double frameRate = 0.0;
    // The file's size in bytes when its cache entry was made or refreshed.
    uint64_t fileSize = 0;
    double pixelAspect = 0.0;
    // Empty, with no storage until a reader adds a text: most records never hold one, and a record is made for every
    // file probed.
    cWStringList texts{0};

    // Format 0, every number 0, no texts (the state of a new record). Inline: detection resets the record before
    // every reader it asks.
    void Reset() {
        format = 0;
        width = 0;
        height = 0;
        frameCount = 0;
        fieldOrder = 0;
        frameRate = 0.0;
        fileSize = 0;
        pixelAspect = 0.0;
        texts.Clear();
    }
};

// Format codes of the detector.
enum eImageFormatCode : int32_t {
    kImageFormatUnknown = -1,
    kImageFormatClip = 1,
    kImageFormatIff = 2,
    kImageFormatTarga = 3,
    kImageFormat6RN = 4,
    kImageFormatJpeg = 5,
    kImageFormatPpm = 6,
    kImageFormatSunRaster = 7,
    kImageFormatBmp = 8,
    kImageFormatPcx = 9,
    kImageFormatSoftimage = 10,
    kImageFormatPng = 11,
    kImageFormatPsd = 12,
    kImageFormatCineon = 13,
    kImageFormatVpb = 14,
    kImageFormatModule = 15,
    kImageFormatDpx = 17,
    kImageFormatProject = 18,
    kImageFormatDeep = 1001,
    kImageFormatFlic = 1002,
    kImageFormatGif = 1003,
    kImageFormatAvi = 1005,
    // A movie read through the media stream library.
    kImageFormatMediaStream = 1011,
};

// One reader of a file format, as the format registers it with the detector.
struct cImageFormatReader {
    // The code detection reports for the format.
    int32_t format = kImageFormatUnknown;
    // Lower-case extensions with their dot, ending with null. When given, the probe runs only for a path with one
    // of them; the list also answers ClassifyImageFileExtension. Null: the probe runs for every path.
    const char16_t* const* extensions = nullptr;
    // An animation or movie reader: probed only when movie probing is on, after every still reader.
    bool movie = false;
    // Reads the file's header: true when the file is of this format, with width, height, frame count (1 for a
    // still), frame rate and pixel aspect filled in the record. Must bound what it reads by the file's size and never
    // show a message.
    bool (*probe)(const cFilePath& path, cImageFileInfo& info) = nullptr;
    // Reads the (first) picture into an image the caller allocated at the probed size; rows and columns beyond
    // either size are dropped. 0 read, -1 refused (after the reader's own warning naming the file and the reason).
    int32_t (*load)(const cFilePath& path, cRGBABlock* image) = nullptr;
};

// The first bytes of a file, read once by the detector for the readers' signature tests and head probes: the first
// kImageFileHeadSize bytes, or the whole file when it is shorter.
constexpr size_t kImageFileHeadSize = 4096;
struct cImageFileHead {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    uint64_t fileSize = 0;
    // The file, open for reading while the detection runs, for a head probe that needs bytes beyond the head (read
    // by place, through cImageFileHeadReader); -1 when there is none.
    int descriptor = -1;
};

// Reads a file from its start: the head's bytes, then the rest through the head's descriptor in large reads, so that
// a probe walking the file makes no call per field it reads. One probe at a time.
class cImageFileHeadReader {
public:
    explicit cImageFileHeadReader(const cImageFileHead& head);
    ~cImageFileHeadReader();
    cImageFileHeadReader(const cImageFileHeadReader&) = delete;
    cImageFileHeadReader& operator=(const cImageFileHeadReader&) = delete;

    // Copies up to count bytes from the current place and moves past them: the number copied, fewer at the end of
    // the file (or of the head, when there is no descriptor) or on a read error.
    size_t Read(void* buffer, size_t count);
    // The next byte, or -1 at the end.
    int32_t Get() {
        if (mPlace < mHead.length)
            return mHead.bytes[mPlace++];
        if (mPlace >= mBufferStart && mPlace - mBufferStart < mBufferLength)
            return mBuffer.bytes[mPlace++ - mBufferStart];
        return GetAfterFill();
    }
    // The bytes from the current place on that are at hand without a read (in the head or the last read piece), and
    // their count; null with a count of 0 where there are none.
    const uint8_t* Available(size_t* count) const {
        if (mPlace < mHead.length) {
            *count = size_t(mHead.length - mPlace);
            return mHead.bytes + mPlace;
        }
        if (mPlace >= mBufferStart && mPlace - mBufferStart < mBufferLength) {
            *count = size_t(mBufferLength - (mPlace - mBufferStart));
            return mBuffer.bytes.get() + (mPlace - mBufferStart);
        }
        *count = 0;
        return nullptr;
    }
    // Moves forward; the place may pass the end, where reads give nothing.
    void Skip(uint64_t count) { mPlace += count; }
    // Tells the reader that the probe walks the file on to its end (a block walk that counts the images): the rest
    // after the head is then read in one call where it is up to 4 MiB, rather than in 64 KiB pieces. Before the
    // first read past the head.
    void WalksToEnd() { mWalksToEnd = true; }
    uint64_t Tell() const { return mPlace; }

private:
    bool Fill();
    int32_t GetAfterFill();

    const cImageFileHead& mHead;
    uint64_t mPlace = 0;
    cKeptBytes mBuffer;
    uint64_t mBufferStart = 0;
    size_t mBufferLength = 0;
    // The bytes a fill reads (the buffer itself may be larger: a kept one).
    size_t mBufferSize = 0;
    bool mWalksToEnd = false;
};

// The descriptor of the file at the narrow path opened for reading as the probes read (close on exec, not blocking,
// the access time left alone where the system allows it), or -1 with errno set.
int OpenForProbing(const char* path);

// A file opened once to be recognised: its status and its head, which the detector, the readers' head probes and the
// image-file information cache share, so that the file is not opened again by each of them. Only paths of the
// operating system's file system are opened; the file stays open while the object lives.
class cOpenedImageFile {
public:
    explicit cOpenedImageFile(const cFilePath& path);
    ~cOpenedImageFile();
    cOpenedImageFile(const cOpenedImageFile&) = delete;
    cOpenedImageFile& operator=(const cOpenedImageFile&) = delete;

    // Opens the file on the first call; true when it is open (a folder or another kind of entry included).
    bool Open();
    // The path the object opens.
    const cFilePath& Path() const { return mPath; }
    // Of the open file: its modification time (as cFilePath::ModificationTime gives it) and its size in bytes.
    double ModificationTime() const;
    int64_t Size() const;
    // The head of an open regular file, read on the first call; null when there is none.
    const cImageFileHead* Head();

private:
    friend int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies,
                                         cOpenedImageFile& file);

    const cFilePath& mPath;
    int mDescriptor = -1;
    bool mOpenTried = false;
    bool mHeadTried = false;
    bool mHeadRead = false;
    bool mRegular = false;
    // Every still reader refused the file through this opening (set by detection).
    bool mStillsRefused = false;
    double mModificationTime = 0.0;
    int64_t mSize = 0;
    cImageFileHead mHead;
    uint8_t mBuffer[kImageFileHeadSize];
};

// A reader's quick test of a file's first bytes (its magic numbers): false only where the reader's probe would
// refuse the file for certain. The detector reads the head once and runs the probe only of the readers whose test
// accepts it, so that a file is not opened and read again by every reader.
using tImageSignatureTest = bool (*)(const cImageFileHead& head);
// A reader's probe that decides from the head (and reads further through cImageFileHeadReader where it must) in place
// of opening the file again: it answers exactly as the reader's probe would for the same file. 1 recognised (the
// record filled as the probe fills it), 0 refused, -1 undecided (the reader's probe then runs).
using tImageHeadProbe = int32_t (*)(const cImageFileHead& head, cImageFileInfo& info);

// Adds a reader, or replaces the one already registered for the same format code. The detector tries readers in
// the order of their first registration. The formats of this library (RegisterBuiltInImageFormats) are registered
// on the first use of the table, before any other; the table is not guarded for registrations made while other
// threads detect.
void RegisterImageFormatReader(const cImageFormatReader& reader);
// Gives the reader of the format code a signature test (null: its probe always runs). A later registration of the
// same code through RegisterImageFormatReader drops the test.
void RegisterImageFormatSignature(int32_t format, tImageSignatureTest test);
// Gives the reader of the format code a head probe (null: none). A later registration of the same code through
// RegisterImageFormatReader drops it.
void RegisterImageFormatHeadProbe(int32_t format, tImageHeadProbe probe);
// The reader registered for the code, or null.
const cImageFormatReader* FindImageFormatReader(int32_t format);
// Registers the readers of the formats built into this library (PNG, DEEP, ...), once; later calls do nothing.
void RegisterImageFormats();

// Resets the record (frame count, field order, frame rate, file size and pixel aspect 0, texts emptied), then asks
// the still readers in order and, unless noMovies is set, the movie readers. The first that recognises the file
// fills the record; a still gets frame count 1, field order 0, frame rate 0.0 and pixel aspect 1.0. Returns the
// code, also stored in the record, or -1.
int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies);
// The same, reading the file's head through an opening the caller shares (the path must be the opening's).
int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies, cOpenedImageFile& file);
// From the path's extension alone, for files the still readers did not recognise: 1 an extension of a still reader,
// 2 an extension of a movie reader whose probe accepts the file, 0 otherwise.
int32_t ClassifyImageFileExtension(const cFilePath& path);
// The file's picture (a still, or an animation's first frame) at full size in a new image owned by the caller, or
// null when no reader recognises or reads it.
cRGBABlock* LoadPreviewImage(const cFilePath& path);
