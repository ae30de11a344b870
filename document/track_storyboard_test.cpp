#include "document/track_storyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

using cDrawing = cStoryboard::cDrawing;

constexpr int32_t kRate = 1000;

// A track whose frame f holds (base + f, base + f).
nSound::cTrackSimple* RampTrack(const char* path, int32_t frames, int16_t base) {
    std::vector<int16_t> samples;
    for (int32_t f = 0; f < frames; ++f) {
        samples.push_back(int16_t(base + f));
        samples.push_back(int16_t(base + f));
    }
    return new nSound::cTrackSimple(new nSound::cDataCache(cFilePath(MultiByteToWString(path, 1)), samples.data(),
                                                           nSound::kChannelLayoutStereo, 2, 16, kRate, frames));
}

// Two clips of 24 frames at 24 fps: a with 2 s of sound from 0 on, b with 1 s of sound from 10000 on.
class StoryboardTrack : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        mDocument = NewDocument();
        mDocument->GetShot(0)->InsertNewDrawing(1);
        mA = mDocument->GetDrawingAt(0);
        mB = mDocument->GetDrawingAt(1);
        SetLength(mA, 24);
        SetLength(mB, 24);
        mA->mContent->mAudioMixer->AddTrack(RampTrack("/s/a.wav", 2000, 0));
        mB->mContent->mAudioMixer->AddTrack(RampTrack("/s/b.wav", 1000, 10000));
    }

    // Frame f of a read of `frames` frames at `first` through the storyboard track (channel 0).
    std::vector<int16_t> Read(int32_t first, int32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2, int16_t(-7));
        int32_t delivered = 0;
        EXPECT_EQ(mDocument->mStoryboardTrack->ReadFrames(out.data(), frames, delivered, first), 0);
        EXPECT_EQ(delivered, frames);
        std::vector<int16_t> left;
        for (int32_t f = 0; f < frames; ++f) {
            left.push_back(out[size_t(f) * 2]);
        }
        return left;
    }

    cStoryboard* mDocument = nullptr;
    cDrawing* mA = nullptr;
    cDrawing* mB = nullptr;
};

TEST_F(StoryboardTrack, ClipsSoundWhereTheyPlayInTheStoryboard) {
    struct cCase {
        const char* name;
        int32_t markIn;
        bool hideA;
        bool muteA;
        int32_t first;
        // Channel 0 at frames 0 and 19 of a read of 20 frames.
        int16_t atStart;
        int16_t atEnd;
    };
    const cCase cases[] = {
        {"the first clip from its start", 0, false, false, 0, 0, 19},
        {"the first clip is cut at its end, the second begins at 1 s", 0, false, false, 990, 990, 10009},
        {"the second clip at its own frame 500", 0, false, false, 1500, 10500, 10519},
        {"after the storyboard: silence", 0, false, false, 2000, 0, 0},
        {"mark-in at frame 12 plays the clip from 0.5 s", 12, false, false, 0, 500, 519},
        {"with mark-in the second clip begins at 0.5 s", 12, false, false, 490, 990, 10009},
        {"a hidden clip takes no time", 0, true, false, 0, 10000, 10019},
        {"a muted clip mixer is left out", 0, false, true, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mA->SetMarkInEnabled(c.markIn != 0);
        mA->SetMarkInFrame(c.markIn);
        mA->SetHidden(c.hideA);
        mA->mContent->mAudioMixer->SetMute(c.muteA);
        const std::vector<int16_t> left = Read(c.first, 20);
        EXPECT_EQ(left.front(), c.atStart);
        EXPECT_EQ(left.back(), c.atEnd);
    }
}

TEST_F(StoryboardTrack, LengthRateAndTheDocumentsMix) {
    nSound::cTrackStoryboard& track = *mDocument->mStoryboardTrack;
    EXPECT_EQ(track.GetSamplingRate(), kRate);
    EXPECT_EQ(track.GetChannelCount(), 2);
    EXPECT_DOUBLE_EQ(track.GetSoundStart(), 0.0);
    EXPECT_DOUBLE_EQ(track.GetSoundEnd(), 2.0);
    EXPECT_EQ(track.GetSampleCount(), 2000);
    // The document's mixer plays the storyboard track first, its own tracks after it.
    nSound::cTrackMixer& mixer = *mDocument->GetMixer();
    ASSERT_EQ(mixer.GetTrack(0), &track);
    mixer.AddTrack(RampTrack("/s/own.wav", 3000, 1));
    std::vector<int16_t> out(20, 0);
    int32_t delivered = 0;
    ASSERT_EQ(mixer.ReadFrames(out.data(), 10, delivered, 1000), 0);
    EXPECT_EQ(out[0], 10000 + 1001);

    // Without any clip sound the track writes nothing and delivers no frame.
    mA->mContent->mAudioMixer->RemoveAndDeleteTrack(mA->mContent->mAudioMixer->GetTrack(0));
    mB->mContent->mAudioMixer->RemoveAndDeleteTrack(mB->mContent->mAudioMixer->GetTrack(0));
    EXPECT_EQ(track.GetSamplingRate(), 0);
    std::vector<int16_t> untouched(8, 5);
    ASSERT_EQ(track.ReadFrames(untouched.data(), 4, delivered, 0), 0);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(untouched[0], 5);
}

TEST_F(StoryboardTrack, PeaksCoverTheStoryboardAndFullScaleIsNotRescaled) {
    mB->mContent->mAudioMixer->SetVolume(100000.0); // b's mix is limited to full scale
    nSound::cTrackStoryboard& track = *mDocument->mStoryboardTrack;
    EXPECT_TRUE(track.BuildPeaks());
    EXPECT_FALSE(track.BuildPeaks());
    ASSERT_EQ(track.GetPeaksLeft().Count(), 2048 * 2);
    // a rises to 999 in its second: 999 >> 8 = 3, left as it is; b is at 127.
    EXPECT_EQ(track.GetPeaksLeft()[2000], 3);
    EXPECT_EQ(track.GetPeaksLeft()[3000], 127);
    track.Changed();
    mB->mContent->mAudioMixer->SetVolume(1.0);
    EXPECT_TRUE(track.BuildPeaks());
    // Now the loudest is b's 10999: everything is scaled up (and limited to 127).
    EXPECT_GT(track.GetPeaksLeft()[2000], 3);
    for (int32_t i = 0; i < track.GetPeaksLeft().Count(); ++i) {
        ASSERT_LE(track.GetPeaksLeft()[i], 127);
        ASSERT_GE(track.GetPeaksLeft()[i], 0);
    }
}

} // namespace
