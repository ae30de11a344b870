#include "mediastream/movie_format.h"

#include "formats/movie_files.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/movie_saver.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "mediastream/avi_movie.h"
#include "mediastream/media_stream_library.h"

namespace {

// The extensions the detector offers to the media stream library; the library's probe then answers only for those
// of its own list.
const char16_t* const kDetectorMovieExtensions[] = {u".avi",  u".asf",  u".wmv", u".mts", u".dps", u".camv",
                                                    u".divx", u".qt",   u".mov", u".m4v", u".m4t", u".m3u",
                                                    u".mpg",  u".mpeg", u".m2v", u".m2t", u".dv",  nullptr};

bool ProbeMovie(const cFilePath& path, cImageFileInfo& info) {
    return ProbeMediaStreamMovie(path, &info.width, &info.height, &info.frameCount, &info.fieldOrder, &info.frameRate,
                                 &info.pixelAspect) != 0;
}

// The first frame into the caller's image (rows and columns beyond either size dropped).
int32_t LoadFirstFrame(const cFilePath& path, cRGBABlock* image) {
    tVBXReader* reader = OpenMediaStreamMovie(path.GetNarrowText());
    if (reader == nullptr) {
        return -1;
    }
    const int32_t read = GetMediaStreamFrame(reader, 0, image);
    CloseMediaStreamMovie(reader);
    return read != 0 ? 0 : -1;
}

} // namespace

void RegisterMediaStreamMovieFormat() {
    RegisterImageFormatReader({kImageFormatMediaStream, kDetectorMovieExtensions, true, &ProbeMovie, &LoadFirstFrame});
    // The movie reader behind frame sources: the library is loaded on first use, and a movie kind it would read
    // counts as unavailable when it cannot be bound.
    RegisterMovieFileReader(
        {kMovieFormatMediaLibrary, &IsMediaStreamLibraryAvailable, &ProbeMovie,
         [](const cFilePath& path, double) -> void* { return OpenMediaStreamMovie(path.GetNarrowText()); },
         [](void* reader, int32_t index, cRGBABlock* image) {
             return GetMediaStreamFrame(static_cast<tVBXReader*>(reader), index, image);
         },
         [](void* reader) { CloseMediaStreamMovie(static_cast<tVBXReader*>(reader)); }});
    // The movie saver writes through the library's writer, with the codecs chosen for it.
    cMovieWriterHooks writer;
    writer.create = [](const char* path, int32_t width, int32_t height, int32_t fieldOrder, double frameRate,
                       double pixelAspect, int32_t channels, int32_t bitsPerSample, int32_t sampleRate) -> void* {
        return CreateMediaStreamMovie(path, width, height, fieldOrder, frameRate, pixelAspect, channels, bitsPerSample,
                                      sampleRate, 1);
    };
    writer.putVideo = [](void* movie, const cRGBABlock* image) {
        return PutMediaStreamVideoFrame(static_cast<tVBXWriter*>(movie), image);
    };
    writer.putAudio = [](void* movie, const void* samples, int64_t frames) {
        return PutMediaStreamAudio(static_cast<tVBXWriter*>(movie), samples, frames);
    };
    writer.finish = [](void* movie) { FinishMediaStreamMovie(static_cast<tVBXWriter*>(movie)); };
    SetMovieWriterHooks(writer);
    // AVI files the library cannot read (or all of them, without the library) through the program's own reader.
    RegisterAviMovieFormat();
}
