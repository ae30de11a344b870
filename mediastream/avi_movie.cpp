/*
 * Opens ".avi" files with an FFmpeg-backed loader and offers them to the image detector and to the
 * movie reader table. Probing and opening both start at OpenAviLoader, so they accept the same
 * names and container. A probe deletes its loader before it returns, while an opened movie keeps
 * its loader until CloseAviMovie. The registered functions pass the movie as an untyped pointer
 * between open, frame and close.
 */
#include "mediastream/avi_movie.h"

#include <cstring>
#include <new>

#include "formats/movie_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/vbx/video_loader.h"

namespace {

const char16_t* const kAviExtensions[] = {u".avi", nullptr};

bool HasAviName(const char* path) {
    if (path == nullptr)
        return false;
    const size_t length = std::strlen(path);
    // The length test comes first so that the suffix pointer stays inside the text; it also
    // refuses a bare ".avi", whose length is exactly 4.
    return length > 4 && strcasecmp(path + length - 4, ".avi") == 0;
}

cVideoLoader* OpenAviLoader(const char* path) {
    if (!HasAviName(path))
        return nullptr;
    cVideoLoaderOptions options;
    options.container = "avi";
    options.firstVideoStream = true;
    return cVideoLoader::CreateReader(path, cVideoLoader::kPictures, options);
}

bool ProbeAviFile(const cFilePath& path, cImageFileInfo& info) {
    info.pixelAspect = 1.0;
    return ProbeAviMovie(path.GetNarrowText(), &info.width, &info.height, &info.frameCount, &info.fieldOrder,
                         &info.frameRate) == 1;
}

// The result is 0 for success and -1 for failure, the reverse sense of GetFrame's 1 and 0.
int32_t LoadAviFirstFrame(const cFilePath& path, cRGBABlock* image) {
    cAviMovie* movie = OpenAviMovie(path.GetNarrowText());
    if (movie == nullptr)
        return -1;
    const int32_t read = movie->GetFrame(0, image);
    CloseAviMovie(movie);
    return read != 0 ? 0 : -1;
}

} // namespace

cAviMovie::cAviMovie(cVideoLoader* loader) : mLoader(loader) {}

cAviMovie::~cAviMovie() {
    delete mLoader;
}

int32_t cAviMovie::GetFrame(int32_t index, cRGBABlock* image) {
    if (mLoader == nullptr || image == nullptr || !image->HasPixels())
        return 0;
    // The target borrows the image's own pixels, so the loader decodes straight into the caller's
    // block.
    tVBXImage target{image->Width(), image->Height(), VBX_IMAGE_FORMAT_TAG,
                     reinterpret_cast<uint32_t*>(image->Pixels())};
    if (!mLoader->GetFrame(index, &target))
        return 0;
    ConvertLoadedMovieFrame(*image);
    return 1;
}

int32_t ProbeAviMovie(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                      double* frameRate) {
    cVideoLoader* loader = OpenAviLoader(path);
    if (loader == nullptr)
        return 0;
    // Unless all three are above 0, no output is written and the caller's values stay as they
    // were.
    const bool usable = loader->Width() > 0 && loader->Height() > 0 && loader->FrameCount() > 0;
    if (usable) {
        if (width != nullptr)
            *width = loader->Width();
        if (height != nullptr)
            *height = loader->Height();
        if (frameCount != nullptr)
            *frameCount = loader->FrameCount();
        if (fieldOrder != nullptr)
            *fieldOrder = 0;
        if (frameRate != nullptr)
            *frameRate = loader->FramesPerSecond();
    }
    delete loader;
    return usable ? 1 : 0;
}

cAviMovie* OpenAviMovie(const char* path) {
    cVideoLoader* loader = OpenAviLoader(path);
    if (loader == nullptr)
        return nullptr;
    cAviMovie* movie = new (std::nothrow) cAviMovie(loader);
    // Without a movie object nothing owns the loader, so it is released here and null is returned.
    if (movie == nullptr)
        delete loader;
    return movie;
}

int32_t CloseAviMovie(cAviMovie* movie) {
    delete movie;
    return 0;
}

void RegisterAviMovieFormat() {
    RegisterImageFormatReader({kImageFormatAvi, kAviExtensions, true, &ProbeAviFile, &LoadAviFirstFrame});
    // The frame and close functions cast the pointer back to cAviMovie, so they may only be given
    // what the open function returned.
    RegisterMovieFileReader({kMovieFormatAvi, nullptr, &ProbeAviFile,
                             [](const cFilePath& path, double) -> void* { return OpenAviMovie(path.GetNarrowText()); },
                             [](void* movie, int32_t index, cRGBABlock* image) {
                                 return static_cast<cAviMovie*>(movie)->GetFrame(index, image);
                             },
                             [](void* movie) { CloseAviMovie(static_cast<cAviMovie*>(movie)); }});
}
