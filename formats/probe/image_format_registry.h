#pragma once
#include <cstddef>
#include <cstdint>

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
    cWStringList texts;

    // Format 0, every number 0, no texts (the state of a new record).
    void Reset();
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

// The first bytes of a file, read once by the detector for the readers' signature tests: the first
// kImageFileHeadSize bytes, or the whole file when it is shorter.
constexpr size_t kImageFileHeadSize = 4096;
struct cImageFileHead {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    uint64_t fileSize = 0;
};

// A reader's quick test of a file's first bytes (its magic numbers): false only where the reader's probe would
// refuse the file for certain. The detector reads the head once and runs the probe only of the readers whose test
// accepts it, so that a file is not opened and read again by every reader.
using tImageSignatureTest = bool (*)(const cImageFileHead& head);

// Adds a reader, or replaces the one already registered for the same format code. The detector tries readers in
// the order of their first registration. The formats of this library (RegisterBuiltInImageFormats) are registered
// on the first use of the table, before any other; the table is not guarded for registrations made while other
// threads detect.
void RegisterImageFormatReader(const cImageFormatReader& reader);
// Gives the reader of the format code a signature test (null: its probe always runs). A later registration of the
// same code through RegisterImageFormatReader drops the test.
void RegisterImageFormatSignature(int32_t format, tImageSignatureTest test);
// The reader registered for the code, or null.
const cImageFormatReader* FindImageFormatReader(int32_t format);
// Registers the readers of the formats built into this library (PNG, DEEP, ...), once; later calls do nothing.
void RegisterImageFormats();

// Resets the record (frame count, field order, frame rate, file size and pixel aspect 0, texts emptied), then asks
// the still readers in order and, unless noMovies is set, the movie readers. The first that recognises the file
// fills the record; a still gets frame count 1, field order 0, frame rate 0.0 and pixel aspect 1.0. Returns the
// code, also stored in the record, or -1.
int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies);
// From the path's extension alone, for files the still readers did not recognise: 1 an extension of a still reader,
// 2 an extension of a movie reader whose probe accepts the file, 0 otherwise.
int32_t ClassifyImageFileExtension(const cFilePath& path);
// The file's picture (a still, or an animation's first frame) at full size in a new image owned by the caller, or
// null when no reader recognises or reads it.
cRGBABlock* LoadPreviewImage(const cFilePath& path);
