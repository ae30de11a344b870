#pragma once
#include <cstdint>

class cFilePath;
class cRGBABlock;
struct cImageFileInfo;
struct cMovieSource;

// Files that hold several frames (animations and movies): ProbeMovieFile decides which movie reader reads a file,
// GuessMovieKindByExtension answers from the extension alone, and OpenMovieFileSource opens a recognised movie as a
// frame source, so that loading, thumbnails, the footage import and the still-image sources read movie frames the
// same way as the frames of a clip.
//
// The readers stand behind a small table: this library registers its own (DEEP and GIF animations); readers that
// live in higher folders (the media stream library's binding, external loader modules) register theirs at start-up.
// A kind without a registered reader is simply never recognised.

// Movie format codes (the numbering of the format detector).
constexpr int32_t kMovieKindUnavailable = 1000; // a media-library extension while that library is not available
constexpr int32_t kMovieFormatDeep = 1001;
constexpr int32_t kMovieFormatFlic = 1002;
constexpr int32_t kMovieFormatGif = 1003;
constexpr int32_t kMovieFormatAvi = 1005;
constexpr int32_t kMovieFormatDps = 1008;
constexpr int32_t kMovieFormatMediaLibrary = 1011;
constexpr int32_t kMovieFormatLoaderModule = 1014;
constexpr int32_t kMovieFormatLayeredPsd = 1116;

// What a movie may declare before anything is allocated for it: a side of at most kMovieMaxSide pixels and at most
// kMovieMaxPixels pixels in all (a frame of 4-byte pixels stays below 1 GiB). A frame rate that is not a positive
// number is taken as kMovieDefaultFrameRate, one above kMovieMaxFrameRate as that; a pixel aspect that is not a
// positive number as 1.0.
constexpr int32_t kMovieMaxSide = 32768;
constexpr int64_t kMovieMaxPixels = int64_t(1) << 28;
constexpr double kMovieMaxFrameRate = 1000.0;
constexpr double kMovieDefaultFrameRate = 24.0;

// One movie reader. Every callback must bound what it reads by the file's size and show no message while probing.
struct cMovieFileReader {
    int32_t format = 0;
    // True when the reader's library can be used (it may load it on first use); null: always.
    bool (*available)() = nullptr;
    // True when the reader reads the file, with width, height, frame count, field order, frame rate and pixel
    // aspect filled in the record.
    bool (*probe)(const cFilePath& path, cImageFileInfo& info) = nullptr;
    // The open reader object, or null. frameRate is the rate of the current clip's document (24 without one), which
    // only readers that cannot tell a rate use.
    void* (*open)(const cFilePath& path, double frameRate) = nullptr;
    // Frame `index` into an image of the movie's size; non-zero when delivered.
    int32_t (*readFrame)(void* reader, int32_t index, cRGBABlock* image) = nullptr;
    void (*close)(void* reader) = nullptr;
};

// Adds a reader, or replaces the one of the same format code. Registrations happen at start-up, before any probe.
void RegisterMovieFileReader(const cMovieFileReader& reader);
const cMovieFileReader* FindMovieFileReader(int32_t format);
// Registers this library's own readers (DEEP, GIF); once, later calls do nothing. The table does it on first use.
void RegisterBuiltInMovieReaders();

// The movie format code of the file, or -1; its size, frame count, field order, frame rate and pixel aspect in the
// outputs (every output may be null; the pixel aspect is set to 1.0 before any test). A reader's answer with a size
// outside the limits above or no frame at all is refused; its rate and pixel aspect are corrected as described.
int32_t ProbeMovieFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frameCount,
                       int32_t* fieldOrder, double* frameRate, double* pixelAspect);
// ProbeMovieFile asking only the movie readers that have no reader registered with the format detector; the detector
// calls it after its own movie readers, so that every movie kind is recognised exactly once.
int32_t ProbeUnlistedMovieFile(const cFilePath& path, cImageFileInfo& info);
// From the extension only: a movie format code, kMovieKindUnavailable (an extension whose reader's library is not
// there: the media stream library's, with the program's own AVI reader as the fallback for ".avi", and the DPS board
// library's), or -1.
int32_t GuessMovieKindByExtension(const cFilePath& path);
// The movie as a frame source (released through its own release callback), or null when the file is no movie or
// its reader cannot open it. Its frames are read under the alpha load mode in force when it was opened.
cMovieSource* OpenMovieFileSource(const cFilePath& path);
