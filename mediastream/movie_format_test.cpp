// Movies through the image-format detector: recognised with their description, their first frame as the picture.
#include <gtest/gtest.h>

#include <memory>

#include "formats/probe/image_format_registry.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;

namespace {

class MovieFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        BindBuiltLibrary();
        RegisterImageFormats();
        RegisterMediaStreamMovieFormat();
    }
    void TearDown() override { nMediaStreamTesting::Reset(); }
    cTempFolder mFolder;
};

TEST_F(MovieFormatTest, MoviesAreDetectedWithTheirDescriptionAndFirstFrame) {
    const std::string movie = mFolder / "clip.mov";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), movie, 8, 40, 30, "24", {"-c:v", "mpeg4", "-q:v", "2"}));
    cImageFileInfo info;
    ASSERT_EQ(DetectImageFileFormat(PathOf(movie), &info, false), kImageFormatMediaStream);
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.frameCount, 8);
    EXPECT_DOUBLE_EQ(info.frameRate, 24.0);
    EXPECT_EQ(info.fieldOrder, 0);
    EXPECT_EQ(info.pixelAspect, 1.0);
    // Movies are not looked at when the caller asks for stills only.
    EXPECT_EQ(DetectImageFileFormat(PathOf(movie), &info, true), -1);

    std::unique_ptr<cRGBABlock> picture(LoadPreviewImage(PathOf(movie)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 40);
    EXPECT_TRUE(Near(*reinterpret_cast<const uint32_t*>(&picture->At(20, 5)), TopColour(0), 12));

    // The same movie under an extension the library is not asked about, and a file that is no movie.
    const std::string other = mFolder / "clip.mp4";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), other, 2, 16, 16, "24", {"-c:v", "mpeg4"}));
    EXPECT_EQ(DetectImageFileFormat(PathOf(other), &info, false), -1);
    const std::string junk = mFolder / "junk.avi";
    ASSERT_TRUE(WriteTestFile(junk, std::string(500, 'x')));
    EXPECT_EQ(DetectImageFileFormat(PathOf(junk), &info, false), -1);
}

} // namespace
