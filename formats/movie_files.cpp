/*
 * Keeps a table of movie readers keyed by format code and uses it to recognise a movie file, to
 * guess its kind from the name and to open it as a frame source. Probing runs through ProbeKind,
 * which sets the order of the kinds, and Ask, which calls one reader's probe and checks its answer
 * with MakePlausible. OpenMovieFileSource starts from the record of GetImageFileInfo instead,
 * opens the reader and returns a cMovieSource whose callbacks work on their own copy of the table
 * entry. Lookups and registrations first make sure the built-in readers are present.
 */
#include "formats/movie_files.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "formats/codecs/gif_movie.h"
#include "formats/deep_file.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

namespace {

// A function-local static is built on the first call, so a registration made during static
// initialisation already finds a constructed table.
std::vector<cMovieFileReader>& MovieReaders() {
    static std::vector<cMovieFileReader> readers;
    return readers;
}

std::once_flag gBuiltInOnce;

// Keeps at most one entry per format code. A replacement happens in place, but push_back can move
// the table, which makes pointers from FindMovieFileReader invalid.
void AddReader(const cMovieFileReader& reader) {
    for (cMovieFileReader& existing : MovieReaders()) {
        if (existing.format == reader.format) {
            existing = reader;
            return;
        }
    }
    MovieReaders().push_back(reader);
}

// The lambda must call AddReader directly: RegisterMovieFileReader would enter call_once again on
// the same flag while it is still running.
void EnsureBuiltInMovieReaders() {
    std::call_once(gBuiltInOnce, [] {
        // The DEEP and GIF animation readers of this library.
        AddReader(
            {kMovieFormatDeep, nullptr,
             [](const cFilePath& path, cImageFileInfo& info) {
                 return IsDeepAnimation(path, &info.width, &info.height, &info.frameCount, &info.fieldOrder,
                                        &info.frameRate, &info.pixelAspect);
             },
             [](const cFilePath& path, double) -> void* { return OpenDeepReader(path); },
             [](void* reader, int32_t index, cRGBABlock* image) {
                 return ReadDeepFrameInto(static_cast<cDeepReader*>(reader), index, image);
             },
             [](void* reader) { CloseDeepReader(static_cast<cDeepReader*>(reader)); }});
        AddReader(
            {kMovieFormatGif, nullptr,
             [](const cFilePath& path, cImageFileInfo& info) {
                 return ProbeGifMovie(path.GetNarrowText(), &info.width, &info.height, &info.frameCount,
                                      &info.fieldOrder, &info.frameRate, &info.pixelAspect) == 1;
             },
             [](const cFilePath& path, double) -> void* { return OpenGifMovie(path.GetNarrowText()); },
             [](void* reader, int32_t index, cRGBABlock* image) {
                 return static_cast<cGifMovie*>(reader)->GetFrame(index, image);
             },
             [](void* reader) { CloseGifMovie(static_cast<cGifMovie*>(reader)); }});
    });
}

// Null covers both an unregistered format and a reader whose library cannot be used now. The
// availability is asked on each call, so the answer can change while the program runs.
const cMovieFileReader* Usable(int32_t format) {
    const cMovieFileReader* reader = FindMovieFileReader(format);
    if (reader == nullptr || (reader->available != nullptr && !reader->available()))
        return nullptr;
    return reader;
}

// The lower-case extension of the last component, without its dot; empty when there is none.
std::string ExtensionOf(const cFilePath& path) {
    const std::string text = path.GetNarrowText();
    const size_t slash = text.find_last_of("/\\");
    const size_t dot = text.rfind('.');
    // A dot before the last separator belongs to a folder: "dir.avi/file" has its dot at 3 and its
    // slash at 7, so the extension is empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = text.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> list) {
    for (const char* candidate : list)
        if (extension == candidate)
            return true;
    return false;
}

// Refuses a declared size or frame count that no movie can have and corrects a rate or aspect that is not one, so
// nothing is ever allocated for a damaged header.
bool MakePlausible(cImageFileInfo& info) {
    // The limits apply together: 32768 by 8192 is exactly 1 << 28 pixels and passes, while 32768
    // by 8193 is refused although both sides are within the side limit.
    if (info.width <= 0 || info.height <= 0 || info.width > kMovieMaxSide || info.height > kMovieMaxSide ||
        int64_t(info.width) * info.height > kMovieMaxPixels || info.frameCount <= 0)
        return false;
    // The negated comparison together with isfinite catches NaN, infinity, zero and negative
    // rates, which become the default. A finite rate of 1e9 is cut to the maximum instead.
    if (!std::isfinite(info.frameRate) || !(info.frameRate > 0.0))
        info.frameRate = kMovieDefaultFrameRate;
    else if (info.frameRate > kMovieMaxFrameRate)
        info.frameRate = kMovieMaxFrameRate;
    if (!std::isfinite(info.pixelAspect) || !(info.pixelAspect > 0.0))
        info.pixelAspect = 1.0;
    return true;
}

// Set while the format detector asks for the movie kinds it has no reader of its own for.
thread_local bool tOnlyUnlisted = false;

// Returns true only when the reader accepts the file and its numbers pass MakePlausible. After a
// refusal info can still hold what the probe wrote, so callers must go by the result.
bool Ask(int32_t format, const cFilePath& path, cImageFileInfo& info) {
    if (tOnlyUnlisted && FindImageFormatReader(format) != nullptr)
        return false;
    const cMovieFileReader* reader = Usable(format);
    if (reader == nullptr || reader->probe == nullptr)
        return false;
    // Clears what an earlier reader in the chain may have left, so a refused probe cannot leak its
    // values into the next answer.
    info.Reset();
    info.pixelAspect = 1.0;
    return reader->probe(path, info) && MakePlausible(info);
}

const std::initializer_list<const char*> kMediaLibraryExtensions = {
    "avi", "asf", "wmv", "mts", "dps", "camv", "divx", "qt", "mov", "m4v", "m4t", "m3u", "mpg", "mpeg", "m2v", "m2t",
    "dv"};

// Asks one kind after another and stops at the first that accepts, so the order decides when
// several readers could read the same file. The caller gets -1 when all that were asked refuse.
int32_t ProbeKind(const cFilePath& path, cImageFileInfo& info) {
    // Some movie readers register with the image formats (the layered Photoshop reader).
    RegisterImageFormats();
    const std::string extension = ExtensionOf(path);
    // These two extensions are decided by their own probe alone.
    if (extension == "flc" || extension == "fli")
        return Ask(kMovieFormatFlic, path, info) ? kMovieFormatFlic : -1;
    if (extension == "dip" || extension == "deep")
        return Ask(kMovieFormatDeep, path, info) ? kMovieFormatDeep : -1;
    // Asked whatever the extension is, so a GIF under another name is still found, except under
    // the extensions settled above.
    if (Ask(kMovieFormatGif, path, info)) {
        info.fieldOrder = 0;
        info.pixelAspect = 1.0;
        return kMovieFormatGif;
    }
    if (extension == "avi") {
        if (Ask(kMovieFormatMediaLibrary, path, info))
            return kMovieFormatMediaLibrary;
        if (Ask(kMovieFormatAvi, path, info))
            return kMovieFormatAvi;
    }
    // A refusal here is not final: "dps" is also in the media library list, so that library is
    // asked next and the loader modules after it.
    if (extension == "dps" && Ask(kMovieFormatDps, path, info))
        return kMovieFormatDps;
    if (IsOneOf(extension, kMediaLibraryExtensions) && Ask(kMovieFormatMediaLibrary, path, info))
        return kMovieFormatMediaLibrary;
    if (Ask(kMovieFormatLoaderModule, path, info))
        return kMovieFormatLoaderModule;
    if (extension == "psd" && Ask(kMovieFormatLayeredPsd, path, info)) {
        // These values replace whatever the reader put in the record, so a layered file has the
        // same rate, aspect and field order every time.
        info.frameRate = 24.0;
        info.pixelAspect = 1.0;
        info.fieldOrder = 0;
        return kMovieFormatLayeredPsd;
    }
    return -1;
}

double CurrentDocumentRate() {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

// The source of a movie file: the record first, so the callbacks find the block from the record they are given.
struct cMovieFileSource {
    cMovieSource source;
    // A copy: the table may grow while the source lives.
    cMovieFileReader reader;
};

// Undoes OpenMovieFileSource in reverse: reader object, destructor, raw memory. The block was
// placed in calloc memory, so it must end with free and not with delete.
int32_t ReleaseFileSource(cMovieSource* source) {
    auto* block = reinterpret_cast<cMovieFileSource*>(source);
    if (block->reader.close != nullptr && source->mOwner != nullptr)
        block->reader.close(source->mOwner);
    block->~cMovieFileSource();
    std::free(block);
    return 1;
}

int32_t ReadFileFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    auto* block = reinterpret_cast<cMovieFileSource*>(source);
    if (image == nullptr || index < 0 || index >= source->mFrameCount || block->reader.readFrame == nullptr)
        return 0;
    // The load mode is shared state outside this source. It is set for this one read and put back
    // afterwards, so other loading code keeps its own mode.
    const int32_t previous = SetAlphaLoadMode(source->mAlphaLoadMode);
    const int32_t read = block->reader.readFrame(source->mOwner, index, image);
    SetAlphaLoadMode(previous);
    return read;
}

} // namespace

// The built-in readers go in first. Otherwise their later registration would overwrite a caller's
// reader of the same format code.
void RegisterMovieFileReader(const cMovieFileReader& reader) {
    EnsureBuiltInMovieReaders();
    AddReader(reader);
}

const cMovieFileReader* FindMovieFileReader(int32_t format) {
    EnsureBuiltInMovieReaders();
    for (const cMovieFileReader& reader : MovieReaders())
        if (reader.format == format)
            return &reader;
    return nullptr;
}

void RegisterBuiltInMovieReaders() {
    EnsureBuiltInMovieReaders();
}

int32_t ProbeMovieFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frameCount,
                       int32_t* fieldOrder, double* frameRate, double* pixelAspect) {
    if (pixelAspect != nullptr)
        *pixelAspect = 1.0;
    // Probing fills a local record, so on failure the caller's outputs keep their values, apart
    // from the pixel aspect set above.
    cImageFileInfo info;
    const int32_t kind = ProbeKind(path, info);
    if (kind < 0)
        return -1;
    if (width != nullptr)
        *width = info.width;
    if (height != nullptr)
        *height = info.height;
    if (frameCount != nullptr)
        *frameCount = info.frameCount;
    if (fieldOrder != nullptr)
        *fieldOrder = info.fieldOrder;
    if (frameRate != nullptr)
        *frameRate = info.frameRate;
    if (pixelAspect != nullptr)
        *pixelAspect = info.pixelAspect;
    return kind;
}

// The flag is raised only around ProbeKind and must be lowered again, or later probes on this
// thread would skip the kinds the detector has readers for.
int32_t ProbeUnlistedMovieFile(const cFilePath& path, cImageFileInfo& info) {
    tOnlyUnlisted = true;
    const int32_t kind = ProbeKind(path, info);
    tOnlyUnlisted = false;
    return kind;
}

// Never opens the file, so the answer can differ from a probe: "mov" gives the loader module kind
// here, while ProbeKind asks the media library first.
int32_t GuessMovieKindByExtension(const cFilePath& path) {
    const std::string extension = ExtensionOf(path);
    if (extension == "flc" || extension == "fli")
        return kMovieFormatFlic;
    if (extension == "dip" || extension == "deep")
        return kMovieFormatDeep;
    if (extension == "gif")
        return kMovieFormatGif;
    if (IsOneOf(extension, {"avi", "asf", "mts", "m2v", "m2t", "mpg", "mpeg", "dv", "wmv"})) {
        if (Usable(kMovieFormatMediaLibrary) != nullptr)
            return kMovieFormatMediaLibrary;
        // Without the library the program's own AVI reader still reads AVI files.
        return extension == "avi" && Usable(kMovieFormatAvi) != nullptr ? kMovieFormatAvi : kMovieKindUnavailable;
    }
    // Board movies only while a board library is bound.
    if (extension == "dps")
        return Usable(kMovieFormatDps) != nullptr ? kMovieFormatDps : kMovieKindUnavailable;
    // This kind and the Photoshop one below are returned without asking Usable, so the answer does
    // not promise that a reader is registered.
    if (IsOneOf(extension, {"swf", "mkv", "qt", "mov", "mp4", "m4v", "divx", "xvid"}))
        return kMovieFormatLoaderModule;
    if (extension == "psd")
        return kMovieFormatLayeredPsd;
    return -1;
}

cMovieSource* OpenMovieFileSource(const cFilePath& path) {
    cImageFileInfo info;
    // Codes below 1000 are not movies. The record did not necessarily come through Ask, so its
    // numbers are checked again before any memory is taken.
    if (!GetImageFileInfo(path, &info) || info.format < 1000 || !MakePlausible(info))
        return nullptr;
    void* memory = std::calloc(1, sizeof(cMovieFileSource));
    if (memory == nullptr)
        return nullptr;
    auto* block = new (memory) cMovieFileSource();
    cMovieSource& source = block->source;
    source.mWidth = info.width;
    source.mHeight = info.height;
    source.mFrameCount = info.frameCount;
    source.mFieldOrder = info.fieldOrder;
    source.mFrameRate = info.frameRate;
    source.mPixelAspect = info.pixelAspect;
    source.mFirstFrame = 0;
    source.mCurrentFrame = 0;
    source.mSoundMixer = nullptr;
    source.mSoundStart = 0.0;
    source.mAlphaLoadMode = GetAlphaLoadMode();
    source.ReleaseSource = &ReleaseFileSource;
    source.GetFrame = &ReadFileFrame;

    int32_t format = info.format;
    void* reader = nullptr;
    const cMovieFileReader* kind = Usable(format);
    if (kind != nullptr && kind->open != nullptr)
        reader = kind->open(path, CurrentDocumentRate());
    // An AVI file the program's own reader cannot open goes to the media stream library.
    if (reader == nullptr && format == kMovieFormatAvi) {
        format = kMovieFormatMediaLibrary;
        kind = Usable(format);
        if (kind != nullptr && kind->open != nullptr)
            reader = kind->open(path, CurrentDocumentRate());
    }
    if (reader == nullptr) {
        block->~cMovieFileSource();
        std::free(memory);
        return nullptr;
    }
    source.mFormatCode = format;
    source.mOwner = reader;
    // kind cannot be null here, because a non-null reader can only have come from kind->open.
    block->reader = *kind;
    return &source;
}
