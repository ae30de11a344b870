// Movies as frame sources: a movie made by the ffmpeg tool opens through the movie reader table with its frame
// count, rate and pixels, and the kinds of the media stream library follow the library's availability.
#include <gtest/gtest.h>

#include <string>

#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/still_image_source.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;

namespace {

using MovieFrameSourceTest = cMovieLibraryTest;

TEST_F(MovieFrameSourceTest, AMovieOpensWithItsCountRateAndPixelsPerFrame) {
    for (const char* name : {"clip.mov", "clip.avi"}) {
        SCOPED_TRACE(name);
        const std::string movie = mFolder / name;
        ASSERT_TRUE(MakeMovie(mFolder.Path(), movie, 24, 48, 32, "25", {"-c:v", "mpeg4", "-q:v", "2"}));
        int32_t width = 0, height = 0, count = 0;
        double rate = 0.0;
        EXPECT_EQ(ProbeMovieFile(PathOf(movie), &width, &height, &count, nullptr, &rate, nullptr),
                  kMovieFormatMediaLibrary);
        EXPECT_EQ(width, 48);
        EXPECT_EQ(height, 32);
        EXPECT_EQ(count, 24);
        EXPECT_DOUBLE_EQ(rate, 25.0);

        // Through the still-image sources too: a path naming a movie gives the movie's source.
        cMovieSource* source = LoadImageRecord(movie.c_str());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->mFormatCode, kMovieFormatMediaLibrary);
        EXPECT_EQ(source->mFrameCount, 24);
        EXPECT_DOUBLE_EQ(source->mFrameRate, 25.0);
        cRGBABlock image(48, 32);
        // Out of order, as a re-timing step asks.
        for (int32_t i : {0, 23, 7, 8, 3, 16}) {
            SCOPED_TRACE(i);
            ASSERT_EQ(GetMovieSourceFrame(source, i, &image), 1);
            EXPECT_TRUE(Near(*reinterpret_cast<const uint32_t*>(&image.At(24, 4)), TopColour(i), 12));
            EXPECT_TRUE(Near(*reinterpret_cast<const uint32_t*>(&image.At(24, 28)), 0xFF000000u, 12));
        }
        EXPECT_EQ(GetMovieSourceFrame(source, 24, &image), 0);
        ReleaseMovieSource(source);
    }
}

TEST_F(MovieFrameSourceTest, WithoutTheLibraryItsKindsAreUnavailable) {
    const std::string movie = mFolder / "clip.mov";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), movie, 3, 16, 16, "24", {"-c:v", "mpeg4"}));
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(mFolder / "a.avi")), kMovieFormatMediaLibrary);
    nMediaStreamTesting::RebindFrom(PathOf(mFolder / "no-library-here"));
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(mFolder / "a.mpg")), kMovieKindUnavailable);
    // AVI files still have the program's own reader.
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(mFolder / "a.avi")), kMovieFormatAvi);
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(movie)), kMovieFormatLoaderModule);
    EXPECT_EQ(ProbeMovieFile(PathOf(movie), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(OpenMovieFileSource(PathOf(movie)), nullptr);
}

} // namespace
