/*
 * One test drives the three sound commands as script text against a real document and checks both
 * the answers and the mixer. The fixture opens the document, installs the handlers and collects
 * warnings in a global list, then takes all of it back. The steps of the test build on each other:
 * the added track is adjusted, undone, removed and brought back, so their order matters.
 */
#include "mainwindow/storyboard_sound_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/clip_test_support.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "mainwindow/internal/test_helpers.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/timeline_audio.h"

namespace {

// Filled by the warning hook, whose lambda captures nothing and so cannot reach the fixture.
std::vector<cWString> gSoundCommandWarnings;

class StoryboardSoundCommands : public cClipTest {
protected:
    // The document comes first, because the commands work on whichever storyboard is current.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 6, u"clip"));
        ASSERT_EQ(GetCurrentStoryboard(), mDocument.get());
        InstallStoryboardSoundCommands();
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        gSoundCommandWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gSoundCommandWarnings.push_back(message); });
        ResetSoundHistory();
    }
    void TearDown() override {
        SetCommandHandler("cv_soundprojectnew", nullptr);
        SetCommandHandler("cv_soundprojectremove", nullptr);
        SetCommandHandler("cv_soundprojectadjust", nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ResetSoundHistory();
        cClipTest::TearDown();
        SetPreferredTempFolder(cWString());
    }
    // Counts the clips' own track too, so a document without added sounds gives 1.
    int32_t Tracks() const { return mDocument->GetMixer()->CountTracks(); }

    // Destroyed after TearDown, which by then has cleared the preferred temp folder.
    cTempFolder mFolder;
};

// The file word is checked before anything opens: none, a missing file, a file that is no sound; a sound becomes the
// storyboard's track after the clips' own sound; adjusting it and removing it by its number are undo steps.
TEST_F(StoryboardSoundCommands, NewAdjustAndRemoveTheDocumentsSoundTracks) {
    const std::string tone = mFolder / "tone.wav";
    const std::string damaged = mFolder / "damaged.wav";
    // 4410 samples at 44100 per second last 0.1 seconds, the fade-out start expected again after
    // the first undo.
    ASSERT_TRUE(WriteTestFile(tone, nSoundTest::SimpleWave(4410, 1, 44100)));
    // A wave file needs at least 44 bytes before its samples, so 30 bytes end inside the header.
    ASSERT_TRUE(WriteTestFile(damaged, nSoundTest::SimpleWave(4410, 1, 44100).substr(0, 30)));
    ASSERT_EQ(Tracks(), 1);

    EXPECT_EQ(Cmd("cv_soundprojectnew"), "-1");
    EXPECT_EQ(Cmd("cv_soundprojectnew " + (mFolder / "missing.wav")), "-3");
    EXPECT_EQ(Cmd("cv_soundprojectnew " + damaged), "-4");
    EXPECT_EQ(Tracks(), 1);
    // Only the damaged file warns; a missing argument or file is answered by the code alone.
    ASSERT_EQ(gSoundCommandWarnings.size(), 1u);
    EXPECT_NE(gSoundCommandWarnings[0].Find(MultiByteToWString(damaged.c_str(), 1)), -1);

    EXPECT_EQ(Cmd("cv_soundprojectnew \"" + tone + "\""), "0");
    ASSERT_EQ(Tracks(), 2);
    EXPECT_EQ(mDocument->GetMixer()->GetTrack(1)->GetName(), cWString(u"tone.wav"));

    // Adjusting: mute and volume, a position alone, then position and envelope, each move one undo step.
    auto* track = dynamic_cast<nSound::cTrackSimple*>(mDocument->GetMixer()->GetTrack(1));
    ASSERT_NE(track, nullptr);
    auto* envelope = dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope());
    ASSERT_NE(envelope, nullptr);
    // With one added track the count is 2, and script number 1 means mixer track 2, just past the
    // end.
    EXPECT_EQ(Cmd("cv_soundprojectadjust 1 1"), "-2");
    EXPECT_EQ(Cmd("cv_soundprojectadjust 2147483647 1"), "-2");
    EXPECT_EQ(Cmd("cv_soundprojectadjust 0 1 0.5"), "0");
    EXPECT_TRUE(track->IsMuted());
    EXPECT_DOUBLE_EQ(track->GetVolume(), 0.5);
    EXPECT_EQ(Cmd("cv_soundprojectadjust 0 0 1 2.5"), "0");
    EXPECT_FALSE(track->IsMuted());
    EXPECT_DOUBLE_EQ(track->GetStartTime(), 2.5);
    EXPECT_EQ(Cmd("cv_soundprojectadjust 0 0 1 3 0 0.02 0.05 0.1 4"), "0");
    EXPECT_DOUBLE_EQ(track->GetStartTime(), 3.0);
    EXPECT_DOUBLE_EQ(envelope->GetFadeInEnd(), 0.02);
    EXPECT_DOUBLE_EQ(envelope->GetFadeOutStart(), 0.05);
    EXPECT_EQ(track->GetColorIndex(), 4);
    // One undo brings back position and envelope together.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(track->GetStartTime(), 2.5);
    EXPECT_DOUBLE_EQ(envelope->GetFadeOutStart(), 0.1);
    // This reaches the position before 2.5, as the mute and volume command left no record between.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(track->GetStartTime(), 0.0);

    // Track numbers count from the first track after the clips' own sound.
    EXPECT_EQ(Cmd("cv_soundprojectremove 1"), "-2");
    // -1 would mean mixer track 0, the clips' own sound.
    EXPECT_EQ(Cmd("cv_soundprojectremove -1"), "-2");
    EXPECT_EQ(Cmd("cv_soundprojectremove 2147483647"), "-2");
    EXPECT_EQ(Cmd("cv_soundprojectremove 0"), "0");
    EXPECT_EQ(Tracks(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Tracks(), 2);
}

} // namespace
