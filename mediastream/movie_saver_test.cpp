// A clip saved as a movie through the saver framework: read back by ffprobe and by our own reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_registry.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

int32_t PatternFrame(cMovieSource*, int32_t index, cRGBABlock* image) {
    const std::vector<uint32_t> pixels = FramePixels(index, kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            image->At(x, y) = ArgbPixel(pixels[size_t(y) * kWidth + size_t(x)]);
    return 1;
}

using MovieSaverTest = cMovieLibraryTest;

TEST_F(MovieSaverTest, AClipSavedAsAMovieIsReadBackByFfprobeAndByOurReader) {
    cMovieSource source;
    source.mWidth = kWidth;
    source.mHeight = kHeight;
    source.mFrameCount = 24;
    source.mFrameRate = 25.0;
    source.GetFrame = &PatternFrame;
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdVBX));
    ASSERT_NE(saver, nullptr);
    const std::string wanted = mFolder / "clip";
    saver->SetOutputPath(MultiByteToWString(wanted.c_str(), 1));
    const std::string path = mFolder / "clip.avi";
    ASSERT_TRUE(saver->BeginSave());
    ASSERT_TRUE(saver->SaveAnimation(&source));
    ASSERT_TRUE(saver->EndSave());
    saver.reset();

    std::string probed;
    RunProgram({CORVANA_FFPROBE, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                "stream=nb_read_frames,width,height,r_frame_rate", "-of", "csv=p=0", path},
               &probed);
    EXPECT_EQ(probed.substr(0, probed.find_last_not_of("\r\n") + 1), "64,48,25/1,24");

    cMovieSource* read = OpenMovieFileSource(PathOf(path));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mFrameCount, 24);
    EXPECT_DOUBLE_EQ(read->mFrameRate, 25.0);
    cRGBABlock image(kWidth, kHeight);
    for (int32_t i : {0, 12, 23}) {
        ASSERT_EQ(GetMovieSourceFrame(read, i, &image), 1);
        EXPECT_TRUE(Near(*reinterpret_cast<const uint32_t*>(&image.At(kWidth / 2, kHeight / 4)), TopColour(i), 16))
            << i;
    }
    ReleaseMovieSource(read);
}

} // namespace
