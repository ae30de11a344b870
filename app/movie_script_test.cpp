// Movies through the program's own way in: a Tolvex script handed to the headless first instance loads a movie
// (written by the media stream library) as a layer through its frame source, one layer frame per movie frame, and
// saves the clip back as a movie through the media stream library's saver.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/still_image_source.h"
#include "image/rgba_block.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"
#include "platform/instance_link.h"

namespace {

constexpr int32_t kMovieScriptWidth = 64;
constexpr int32_t kMovieScriptHeight = 48;
constexpr int32_t kMovieScriptFrames = 6;

// The channels are joined with OR, so each must stay within a byte: blue reaches 240 at frame 6
// and would spill into green at frame 7. Neighbouring frames differ by at least 20 in each
// channel, so a frame can be told by its colour.
uint32_t MovieScriptFrameColour(int32_t frame) {
    return 0xFF000000u | uint32_t(30 + frame * 30) << 16 | uint32_t(200 - frame * 20) << 8 | uint32_t(frame * 40);
}

class MovieScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function; the wrapper stops
        // this one too. The library's directory must be set before the library is loaded, and the
        // library loaded before its movie format is registered.
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        nMediaStreamTesting::RebindFrom(PathOf(std::string(CORVANA_RUNTIME_DIR) + "/data"));
        ASSERT_TRUE(LoadMediaStreamLibrary());
        RegisterImageFormats();
        RegisterMediaStreamMovieFormat();
        ClearImageFileInfoCache();
        InstallScriptCommands();
        // The save format outlives a test and a script may change it with cv_savemode, so TearDown
        // puts this value back.
        mSaveFormat = GetSaveFormat();
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        SetMainWindowSeams({});
        // A layer loaded from the movie reads it through the library: the documents go before the library does.
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ClearImageFileInfoCache();
        nMediaStreamTesting::Reset();
        cHeadlessScriptTest::TearDown();
    }

    // An uncompressed movie of flat frames, so that its pixels come back exactly.
    void WriteMovie(const std::string& path) {
        // The codec is found by its name, so its place in the list does not matter; a null name
        // ends the list.
        for (int32_t i = 0; const char16_t* name = GetMediaStreamVideoCodecName(i); ++i)
            if (std::u16string_view(name) == u"Uncompressed (BGR32)")
                SelectMediaStreamVideoCodec(i);
        tVBXWriter* writer =
            CreateMediaStreamMovie(path.c_str(), kMovieScriptWidth, kMovieScriptHeight, 0, 12.0, 1.0, 0, 16, 44100, 1);
        ASSERT_NE(writer, nullptr);
        cRGBABlock frame(kMovieScriptWidth, kMovieScriptHeight);
        for (int32_t k = 0; k < kMovieScriptFrames; ++k) {
            const uint32_t value = MovieScriptFrameColour(k);
            frame.Fill(&value);
            ASSERT_TRUE(PutMediaStreamVideoFrame(writer, &frame));
        }
        // The scripts read the file right after this, so the movie has to be complete here.
        FinishMediaStreamMovie(writer);
    }

    int32_t mSaveFormat = 0;
};

TEST_F(MovieScriptTest, AHandedOverScriptLoadsAMovieAsALayer) {
    const std::string movie = mBase + "/take.avi";
    ASSERT_NO_FATAL_FAILURE(WriteMovie(movie));
    const std::string script = mBase + "/movie.tlx";
    // Start frame, counted from 0, and number of frames: 2 3 takes the frames whose red is 90, 120
    // and 150.
    ASSERT_TRUE(WriteTestFile(script, "cv_loadsequence \"" + movie + "\" 2 3\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    // Movie frames 2 to 4, one per clip frame, at the movie's size centred in the 320 x 200 clip.
    ASSERT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 3);
    cRGBABlock image(320, 200);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Cleared each time, so that pixels of the frame before cannot pass for this one's.
        image.Clear();
        ASSERT_EQ(ComposeProjectFrame(image, clip, layer->mFirstFrame + i, 0), 1);
        // The movie lands on columns 128 to 191 and rows 76 to 123. The checks take a point near
        // its first corner, its very last pixel, and column 127, which must stay transparent.
        const int32_t left = (320 - kMovieScriptWidth) / 2, top = (200 - kMovieScriptHeight) / 2;
        EXPECT_EQ(image.At(left + 3, top + 3), ArgbPixel(MovieScriptFrameColour(2 + i)));
        EXPECT_EQ(image.At(left + kMovieScriptWidth - 1, top + kMovieScriptHeight - 1),
                  ArgbPixel(MovieScriptFrameColour(2 + i)));
        EXPECT_EQ(image.At(left - 1, top).a, 0);
    }
}

TEST_F(MovieScriptTest, AClipLoadedFromAMovieIsSavedBackAsAMovie) {
    const std::string movie = mBase + "/take.avi";
    ASSERT_NO_FATAL_FAILURE(WriteMovie(movie));
    const std::string out = mBase + "/again.avi";
    const std::string script = mBase + "/movie.tlx";
    // Without a start and a count the whole movie is loaded. The save mode has to be set before
    // the save that uses it.
    ASSERT_TRUE(WriteTestFile(script, "cv_loadsequence \"" + movie +
                                          "\"\n"
                                          "cv_savemode \"Mode=1005\"\n"
                                          "cv_savesequence \"" +
                                          out + "\"\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cMovieSource* saved = LoadImageRecord(out.c_str());
    ASSERT_NE(saved, nullptr);
    // The saved movie has the size of the clip, not the 64 x 48 of the movie loaded into it.
    EXPECT_EQ(saved->mWidth, 320);
    EXPECT_EQ(saved->mHeight, 200);
    EXPECT_EQ(saved->mFrameCount, kMovieScriptFrames);
    EXPECT_DOUBLE_EQ(saved->mFrameRate, 24.0);
    cRGBABlock image(320, 200);
    for (int32_t k : {0, 3, kMovieScriptFrames - 1}) {
        SCOPED_TRACE(k);
        ASSERT_EQ(GetMovieSourceFrame(saved, k, &image), 1);
        // The centre lies inside the movie's area. It is read as one packed word like the one
        // WriteMovie fills with, so a shift picks the same channel from both.
        const uint32_t centre = *reinterpret_cast<const uint32_t*>(&image.At(160, 100));
        const uint32_t wanted = MovieScriptFrameColour(k);
        // Alpha is left out by stopping at 24. The tolerance of 6 is well below the 20 between
        // neighbouring frames, so a frame out of place still fails.
        for (int32_t shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int32_t((centre >> shift) & 0xFF), int32_t((wanted >> shift) & 0xFF), 6) << shift;
    }
    // Released here, before TearDown resets the library that the source reads through.
    ReleaseMovieSource(saved);
}

} // namespace
