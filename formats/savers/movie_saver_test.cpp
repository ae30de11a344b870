/*
 * Runs the saver made for kSaverIdVBX against a fake movie writer, so the tests need no media
 * library. The fake notes what it receives in the global gWritten, and the tests compare those
 * notes with the grey frames and counting sound they fed in. Its switches make single steps of a
 * save fail. The fixture swaps the hooks in before a test and puts the former ones back
 * afterwards.
 */
#include "formats/savers/movie_saver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/internal/counting_mixer_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_source.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// What the fake writer was given.
struct cWritten {
    // The two switches are set by a test to make the fake fail; the remaining fields are filled in
    // by the hooks.
    bool refuseCreate = false;
    bool leaveNoFile = false;
    int32_t created = 0;
    int32_t finished = 0;
    int32_t channels = -1;
    int32_t sampleRate = -1;
    std::vector<uint8_t> alphas;
    std::vector<int64_t> pieces;
    std::vector<int16_t> firstSamples;
    std::string path;
};
cWritten gWritten;

// The hooks are plain function pointers, so these lambdas can capture nothing and have to share
// their state through gWritten.
void InstallFakeWriter() {
    cMovieWriterHooks hooks;
    hooks.create = [](const char* path, int32_t, int32_t, int32_t, double, double, int32_t channels, int32_t,
                      int32_t sampleRate) -> void* {
        if (gWritten.refuseCreate)
            return nullptr;
        ++gWritten.created;
        gWritten.channels = channels;
        gWritten.sampleRate = sampleRate;
        gWritten.path = path;
        // The saver needs a non-null handle to go on. The other hooks ignore it and use gWritten
        // directly.
        return &gWritten;
    };
    hooks.putVideo = [](void*, const cRGBABlock* image) {
        // One pixel stands for the frame, because GreyFrame fills the whole image with a single
        // value.
        gWritten.alphas.push_back(image->At(0, 0).a);
        return true;
    };
    hooks.putAudio = [](void*, const void* samples, int64_t frames) {
        gWritten.pieces.push_back(frames);
        gWritten.firstSamples.push_back(static_cast<const int16_t*>(samples)[0]);
        return true;
    };
    hooks.finish = [](void*) {
        ++gWritten.finished;
        if (!gWritten.leaveNoFile)
            PutFile(gWritten.path, {'R', 'I', 'F', 'F'});
    };
    SetMovieWriterHooks(hooks);
}

// Frames of half-transparent grey; frames from failFrom on are not delivered.
struct cGreySource {
    // GreyFrame casts the pointer to this member back to the whole struct, so it has to stay the
    // first member.
    cMovieSource source;
    // The default lies far above the frame counts used here, so a source delivers everything
    // unless a test lowers it.
    int32_t failFrom = 1 << 30;
};
int32_t GreyFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    if (index >= reinterpret_cast<cGreySource*>(source)->failFrom)
        return 0;
    // The top byte, 0x80, is the alpha of 128; the three colour bytes are 0x40.
    const uint32_t value = 0x80404040u;
    image->Fill(&value);
    return 1;
}
// Callers keep the returned struct and pass the address of its source member; a lone cMovieSource
// copied out of it would break the cast in GreyFrame.
cGreySource GreySource(int32_t frames, double rate, nSound::cTrackMixer* mixer, double soundStart) {
    cGreySource grey;
    grey.source.mWidth = 4;
    grey.source.mHeight = 2;
    grey.source.mFrameCount = frames;
    grey.source.mFrameRate = rate;
    grey.source.mSoundMixer = mixer;
    grey.source.mSoundStart = soundStart;
    grey.source.GetFrame = &GreyFrame;
    return grey;
}

class MovieSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The former hooks have to be read before the fake replaces them, or TearDown would have
        // nothing to restore. Clearing gWritten also turns off switches left by an earlier test.
        mHooksBefore = GetMovieWriterHooks();
        InstallFakeWriter();
        gWritten = cWritten();
    }
    void TearDown() override { SetMovieWriterHooks(mHooksBefore); }

    std::unique_ptr<cFileFormatSaver> Saver(const std::string& name) {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdVBX));
        EXPECT_NE(saver, nullptr);
        saver->SetOutputPath(cWString(std::u16string(name.begin(), name.end()).c_str()));
        return saver;
    }
    cMovieWriterHooks mHooksBefore;
    cTempFolder mFolder;
};

TEST(MovieSoundPieces, FollowTheSampleRateOverTheFrameRate) {
    const struct {
        double frameRate;
        int32_t sampleRate;
        std::vector<int64_t> pieces;
    } cases[] = {
        {25.0, 44100, {1764, 1764, 1764}},
        {29.97, 48000, {1601, 1602, 1601, 1602, 1602}},
        {24.0, 48000, {2000, 2000}},
    };
    // At 48000 / 29.97, about 1601.6 samples fall on a frame. The truncated totals 1601, 3203,
    // 4804, 6406 and 8008 differ by 1601, 1602, 1601, 1602 and 1602, so the rounding never adds up
    // to a drift.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameRate);
        int64_t written = 0;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const int64_t total = MovieSoundFramesAfter(static_cast<int32_t>(i), c.sampleRate, c.frameRate);
            EXPECT_EQ(total - written, c.pieces[i]) << i;
            written = total;
        }
    }
    // A frame rate of zero has to give no sound instead of a division by zero.
    EXPECT_EQ(MovieSoundFramesAfter(3, 48000, 0.0), 0);
}

TEST_F(MovieSaverTest, FramesArePreparedAndTheSoundIsInterleavedFromItsStart) {
    std::unique_ptr<cFileFormatSaver> saver = Saver(mFolder / "clip.mov");
    EXPECT_TRUE(saver->IsMovie());
    EXPECT_TRUE(saver->SupportsSound());
    // The saver's own extension.
    EXPECT_EQ(std::string(cNarrowText(saver->GetOutputPath()).Data()), mFolder / "clip.avi");
    saver->GetOptions()->SetMode(cSaverMode::kModeRGB);
    cCountingTestMixer mixer(48000);
    cGreySource grey = GreySource(5, 29.97, &mixer, 2.5);
    ASSERT_TRUE(saver->BeginSave());
    ASSERT_TRUE(saver->SaveAnimation(&grey.source));
    EXPECT_TRUE(saver->EndSave());
    EXPECT_EQ(gWritten.created, 1);
    EXPECT_EQ(gWritten.finished, 1);
    EXPECT_EQ(gWritten.channels, 2);
    EXPECT_EQ(gWritten.sampleRate, 48000);
    // RGB mode: every frame loses its alpha before it is written.
    EXPECT_EQ(gWritten.alphas, std::vector<uint8_t>(5, 255));
    EXPECT_EQ(gWritten.pieces, (std::vector<int64_t>{1601, 1602, 1601, 1602, 1602}));
    // The first piece starts 2.5 seconds into the mixer: sample 120000 (modulo 2^15 in the counting mixer).
    EXPECT_EQ(gWritten.firstSamples[0], static_cast<int16_t>(120000 & 0x7FFF));
    // The second piece must go on exactly where the first ended: 121601 masked with 0x7FFF is
    // 23297, against 21696 for the first.
    EXPECT_EQ(gWritten.firstSamples[1], static_cast<int16_t>((120000 + 1601) & 0x7FFF));
}

// The steps share one saver and one gWritten, so the counters run on from step to step and the
// order of the steps matters for the expected values.
TEST_F(MovieSaverTest, FailuresAreReportedAsFailures) {
    std::unique_ptr<cFileFormatSaver> saver = Saver(mFolder / "clip");
    // Frame 0 missing: no movie is created.
    cGreySource none = GreySource(3, 25.0, nullptr, 0.0);
    none.failFrom = 0;
    EXPECT_FALSE(saver->SaveAnimation(&none.source));
    EXPECT_EQ(gWritten.created, 0);
    // A movie that cannot be created is no success.
    gWritten.refuseCreate = true;
    cGreySource grey = GreySource(3, 25.0, nullptr, 0.0);
    EXPECT_FALSE(saver->SaveAnimation(&grey.source));
    cRGBABlock image(4, 2);
    // A single image goes through the same create hook, so a refusal must fail it too.
    EXPECT_FALSE(saver->SaveImage(image, 1.0));
    gWritten.refuseCreate = false;
    // A frame that fails part-way stops the walk; the movie is still closed.
    cGreySource broken = GreySource(4, 25.0, nullptr, 0.0);
    broken.failFrom = 2;
    EXPECT_FALSE(saver->SaveAnimation(&broken.source));
    // Frames 0 and 1 were written before frame 2 failed. The earlier steps never got as far as
    // writing a frame.
    EXPECT_EQ(gWritten.alphas.size(), 2u);
    EXPECT_EQ(gWritten.finished, 1);
    // A writer that could not put its file in place.
    gWritten.leaveNoFile = true;
    // The finish hook wrote this file in the step before; a leftover could hide that the next
    // finish writes none.
    std::remove((mFolder / "clip.avi").c_str());
    EXPECT_FALSE(saver->SaveAnimation(&grey.source));
    EXPECT_FALSE(saver->SaveImage(image, 1.0));
    gWritten.leaveNoFile = false;
    EXPECT_TRUE(saver->SaveImage(image, 1.0));
    // A single image has no sound, which the create hook sees as zero channels.
    EXPECT_EQ(gWritten.channels, 0);
}

} // namespace
