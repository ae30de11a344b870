// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// Movie files reach the frame sources from anywhere. The first byte of each input picks the file's extension (which
// decides which readers are asked); the rest is the file. It is probed, opened as a movie source and as a still-image
// source, and frames are fetched out of order: whatever a source describes must be a picture the program can hold
// with a real rate, and no index outside the source may deliver a frame.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/still_image_source.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void Silent(const cWString&, const cWString&) {}

const char* const kExtensions[] = {".dip", ".gif", ".jpg", ".fli", ".deep", ".png", ".mov", ".psd"};

void CheckSource(cMovieSource* source) {
    Check(source->mWidth > 0 && source->mHeight > 0 && source->mWidth <= kMovieMaxSide &&
          source->mHeight <= kMovieMaxSide && int64_t(source->mWidth) * source->mHeight <= kMovieMaxPixels);
    Check(source->mFrameCount >= 1);
    Check(source->mFrameRate > 0.0 && source->mFrameRate <= kMovieMaxFrameRate);
    Check(source->mPixelAspect > 0.0);
    // Frames are fetched only for pictures small enough to keep the run fast.
    if (int64_t(source->mWidth) * source->mHeight > (int64_t(1) << 20))
        return;
    cRGBABlock image(source->mWidth, source->mHeight);
    for (const int32_t index : {0, source->mFrameCount - 1, 1, 0})
        if (index < source->mFrameCount)
            GetMovieSourceFrame(source, index, &image);
    Check(source->GetFrame(source, source->mFrameCount, &image) == 0);
    Check(source->GetFrame(source, -1, &image) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    static cTempFolder folder;
    nBase::nUserInteraction::SetWarningHook(&Silent);
    const std::string extension = kExtensions[data[0] % (sizeof(kExtensions) / sizeof(kExtensions[0]))];
    std::string pattern = folder / ("movie-XXXXXX" + extension);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemps(name.data(), static_cast<int>(extension.size()));
    Check(descriptor >= 0);
    const size_t body = size - 1;
    Check(body == 0 || write(descriptor, data + 1, body) == static_cast<ssize_t>(body));
    close(descriptor);
    const cFilePath path(MultiByteToWString(name.data(), 1));

    int32_t width = 0, height = 0, count = 0, field = 0;
    double rate = 0.0, aspect = 0.0;
    const int32_t kind = ProbeMovieFile(path, &width, &height, &count, &field, &rate, &aspect);
    if (kind >= 0)
        Check(width > 0 && height > 0 && count >= 1 && rate > 0.0 && rate <= kMovieMaxFrameRate && aspect > 0.0);
    GuessMovieKindByExtension(path);
    if (cMovieSource* source = OpenMovieFileSource(path)) {
        CheckSource(source);
        ReleaseMovieSource(source);
    }
    if (cMovieSource* source = LoadImageRecordEx(name.data(), true)) {
        Check(source->mWidth > 0 && source->mHeight > 0 && source->mFrameCount >= 1);
        if (int64_t(source->mWidth) * source->mHeight <= (int64_t(1) << 20)) {
            cRGBABlock image(source->mWidth, source->mHeight);
            GetMovieSourceFrame(source, 0, &image);
        }
        ReleaseMovieSource(source);
    }
    ClearImageFileInfoCache();
    unlink(name.data());
    return 0;
}
