// A clip saved as a movie through the saver framework: read back by ffprobe and by our own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_manager.h"
#include "formats/internal/counting_mixer_test_support.h"

#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"
#include "platform/testing/scoped_env.h"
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

// The progress of a movie save asks to stop once its position reaches gMovieSaverStopAt (never while it is -1).
int32_t gMovieSaverStopAt = -1;
class cMovieSaverProgress : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t position) override { return gMovieSaverStopAt >= 0 && position >= gMovieSaverStopAt; }
};

// A configuration set of the test's own, where the codec window stores its choice as in the program, and the
// H.264 entry of the codec list chosen there.
class MovieSaverCodecTest : public cMovieLibraryTest {
protected:
    void SetUp() override {
        cMovieLibraryTest::SetUp();
        ASSERT_FALSE(mFolder.Path().empty());
        mConfigHome = std::make_unique<cScopedEnv>("XDG_CONFIG_HOME", mFolder / "xdg");
        ASSERT_TRUE(WriteTestFile(mFolder / "install/Default Config/config.ini", "[IO]\n"));
        std::filesystem::create_directories(mFolder / "root");
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mFolder / "install"), Wide(mFolder / "root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
        ASSERT_TRUE(LoadMediaStreamLibrary());
        for (int32_t i = 0; const char16_t* name = GetMediaStreamVideoCodecName(i); ++i)
            if (std::u16string_view(name).find(u"H.264") != std::u16string_view::npos &&
                std::u16string_view(name).find(u"RGB") == std::u16string_view::npos) {
                mH264 = i;
                break;
            }
        nBase::nUserInteraction::SetProgressBarFactory(
            []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cMovieSaverProgress(); });
        gMovieSaverStopAt = -1;
    }
    void TearDown() override {
        gMovieSaverStopAt = -1;
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        SelectMediaStreamVideoCodec(0);
        cConfigManager::Destroy();
        mConfigHome.reset();
        cMovieLibraryTest::TearDown();
    }
    // Saves count frames at 25 per second through the movie saver; with a mixer, its sound too.
    bool Save(const std::string& name, int32_t count, nSound::cTrackMixer* mixer) {
        cMovieSource source;
        source.mWidth = kWidth;
        source.mHeight = kHeight;
        source.mFrameCount = count;
        source.mFrameRate = 25.0;
        source.mSoundMixer = mixer;
        source.GetFrame = &PatternFrame;
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdVBX));
        saver->SetOutputPath(MultiByteToWString((mFolder / name).c_str(), 1));
        return saver->BeginSave() && saver->SaveAnimation(&source) && saver->EndSave();
    }
    // ffprobe's answer for the entries of the streams, one line per stream ("" when it fails).
    static std::string Streams(const std::string& path, const std::string& entries) {
        std::string probed;
        if (RunProgram({CORVANA_FFPROBE, "-v", "error", "-count_frames", "-show_entries", "stream=" + entries, "-of",
                        "csv=p=0", path},
                       &probed) != 0)
            return std::string();
        return probed;
    }
    // The seconds of sound in the first audio stream, from the samples ffprobe decodes.
    static double AudioSeconds(const std::string& path) {
        std::string probed;
        if (RunProgram({CORVANA_FFPROBE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                        "stream=sample_rate:frame=nb_samples", "-of", "csv=p=0", path},
                       &probed) != 0)
            return 0.0;
        // One line per decoded frame with its sample count, then the stream's line with its rate.
        std::vector<int64_t> numbers;
        for (size_t at = 0; at < probed.size();) {
            const size_t end = std::min(probed.find('\n', at), probed.size());
            if (end > at)
                numbers.push_back(std::atoll(probed.substr(at, end - at).c_str()));
            at = end + 1;
        }
        if (numbers.size() < 2)
            return 0.0;
        const int64_t rate = numbers.back();
        int64_t samples = 0;
        for (size_t i = 0; i + 1 < numbers.size(); ++i)
            samples += numbers[i];
        return rate > 0 ? double(samples) / rate : 0.0;
    }
    std::unique_ptr<cScopedEnv> mConfigHome;
    int32_t mH264 = -1;
};

// The codec chosen in the saver's codec window is what every movie gets, save after save (the library builds its
// codec list again after each movie), and the clip's sound goes in beside the pictures.
TEST_F(MovieSaverCodecTest, TheChosenCodecAndTheSoundGoIntoEveryMovie) {
    ASSERT_GE(mH264, 0) << "this FFmpeg has no H.264 encoder";
    SelectMediaStreamVideoCodec(mH264);
    SaveMediaStreamCodecSettings();
    cCountingTestMixer mixer(48000);
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Save(std::string(name) + ".mov", 20, &mixer));
        // The extension is the saver's own.
        const std::string path = mFolder / (std::string(name) + ".avi");
        ASSERT_TRUE(std::filesystem::exists(path));
        const std::string streams = Streams(path, "codec_type,codec_name,width,height,r_frame_rate,nb_read_frames");
        EXPECT_NE(streams.find("h264,video,64,48,25/1,20"), std::string::npos) << streams;
        EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
        // 20 frames at 25 per second: 0.8 s of sound.
        EXPECT_NEAR(AudioSeconds(path), 0.8, 0.05);
    }
}

// A movie save stopped part way answers false and leaves a movie of the frames written before the stop, which
// ffprobe reads; so does one whose source fails to deliver a frame.
TEST_F(MovieSaverCodecTest, AStoppedMovieKeepsTheFramesWrittenBefore) {
    ASSERT_GE(mH264, 0) << "this FFmpeg has no H.264 encoder";
    for (const int32_t entry : {mH264, 0}) {
        SCOPED_TRACE(entry);
        SelectMediaStreamVideoCodec(entry);
        SaveMediaStreamCodecSettings();
        // The gauge reaches i + 1 after frame i: a stop at 5 comes after the fifth frame.
        gMovieSaverStopAt = 5;
        const std::string name = "stopped" + std::to_string(entry);
        EXPECT_FALSE(Save(name, 24, nullptr));
        gMovieSaverStopAt = -1;
        const std::string streams = Streams(mFolder / (name + ".avi"), "width,height,r_frame_rate,nb_read_frames");
        EXPECT_EQ(streams, "64,48,25/1,5\n");
    }
}

} // namespace
