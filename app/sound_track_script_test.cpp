// The sound track commands from a Tolvex script handed to the headless first instance: a table of command lines, each
// followed by the line that writes its answer into the document's settings, run as one script; then what the tracks
// of the clip and of the document hold. No cv_sound* command answers "not available" any more.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "config/config_access.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/instance_link.h"
#include "script/command_table.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

class SoundTrackScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        nBase::nUserInteraction::SetWarningHook([](const cWString&, const cWString&) {});
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    // Runs the lines as one script, each answer written under its own key of the user's settings (a string written
    // into the project would be an undo step of its own, in the way of the script's cv_undo); the answers in order.
    std::vector<std::string> Run(const std::vector<std::string>& lines) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            text += lines[i] + "\ncv_writeuserstring Answers a" + std::to_string(i) + " 'x'result\n";
        }
        const std::string script = mBase + "/sound" + std::to_string(mRuns++) + ".tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        std::vector<std::string> answers;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string answer =
                Narrow(GetConfigString(cWString(u"Answers"), Wide("a" + std::to_string(i)), cWString(u"?")));
            answers.push_back(answer.size() > 0 && answer[0] == 'x' ? answer.substr(1) : answer);
        }
        return answers;
    }
    void Expect(const std::vector<std::pair<std::string, std::string>>& cases) {
        std::vector<std::string> lines;
        for (const auto& [line, answer] : cases) {
            lines.push_back(line);
        }
        const std::vector<std::string> answers = Run(lines);
        ASSERT_EQ(answers.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(answers[i], cases[i].second) << cases[i].first;
        }
    }

    nSound::cTrackMixer* ClipMixer() const { return GetCurrentProject()->mAudioMixer; }
    nSound::cTrackSimple* ClipTrack(int32_t index) const {
        return dynamic_cast<nSound::cTrackSimple*>(ClipMixer()->GetTrack(index));
    }

    int32_t mRuns = 0;
};

TEST_F(SoundTrackScriptTest, NoSoundCommandIsLeftUnavailable) {
    for (const char* name : {"cv_soundclipinfo", "cv_soundclipadjust", "cv_soundclipnew", "cv_soundclipremove",
                             "cv_soundclipreload", "cv_soundprojectinfo", "cv_soundprojectadjust", "cv_soundprojectnew",
                             "cv_soundprojectremove", "cv_soundprojectreload"}) {
        const tCommandHandler handler = SetCommandHandler(name, nullptr);
        EXPECT_NE(handler, CommandNotAvailable) << name;
        SetCommandHandler(name, handler);
    }
}

// Adding, describing, adjusting, reloading and removing the clip's tracks and the document's, with the bad arguments
// of each command.
TEST_F(SoundTrackScriptTest, AScriptSetsQueriesAndClearsSoundTracks) {
    const std::string tone = mBase + "/tone.wav";
    ASSERT_TRUE(WriteTestFile(tone, nSoundTest::SimpleWave(11025, 1, 44100))); // a quarter of a second
    ASSERT_TRUE(WriteTestFile(mBase + "/damaged.wav", nSoundTest::SimpleWave(4410, 1, 44100).substr(0, 30)));
    ASSERT_NE(ClipMixer(), nullptr);
    ASSERT_EQ(ClipMixer()->CountTracks(), 0);
    const std::string quoted = "\"" + tone + "\"";
    const std::string clipId = std::to_string(GetCurrentProject()->mId);
    const std::string fresh =
        " 0.000000 1.000000 0  0.000000 0.000000 0.250000 0.250000 " + quoted + " 0.000000 0.250000 0";

    Expect({
        {"cv_soundclipnew", "-1"},
        {"cv_soundclipnew \"" + mBase + "/missing.wav\"", "-3"},
        {"cv_soundclipnew \"" + mBase + "/damaged.wav\"", "-4"},
        {"cv_soundclipnew " + quoted, "0"},
        {"cv_soundclipinfo 0 0", fresh},
        {"cv_soundclipinfo " + clipId + " 0", fresh},
        {"cv_soundclipinfo 0 1", "-2"},
        {"cv_soundclipinfo 0 -1", "-2"},
        {"cv_soundclipinfo 999999 0", "-1"},
        // Mute, volume and a position alone.
        {"cv_soundclipadjust 0 1 0.5 2.0", "0"},
        {"cv_soundclipinfo 0 0",
         " 2.000000 0.500000 1  0.000000 0.000000 0.250000 0.250000 " + quoted + " 0.000000 0.250000 0"},
        // Four words: the position stays.
        {"cv_soundclipadjust 0 0 1 3.0 0.1", "0"},
        {"cv_soundclipinfo 0 0",
         " 2.000000 1.000000 0  0.000000 0.000000 0.250000 0.250000 " + quoted + " 0.000000 0.250000 0"},
        // Position, envelope and colour group; a word that is no number reads as 0.
        {"cv_soundclipadjust 0 zero 1 1.5 0.05 0.1 0.2 0.25 5", "0"},
        {"cv_soundclipinfo 0 0",
         " 1.500000 1.000000 0  0.050000 0.100000 0.200000 0.250000 " + quoted + " 0.050000 0.250000 5"},
        {"cv_soundclipadjust 1 1", "-2"},
        {"cv_soundclipreload 0 7", "0"},
        {"cv_soundclipreload " + clipId + " 0", "0"},
        {"cv_soundclipreload " + clipId + " 4", "-2"},
        {"cv_soundclipreload 999999 0", "-1"},
        // The document's tracks: number 0 is the one after the clips' own sound.
        {"cv_soundprojectnew " + quoted, "0"},
        {"cv_soundprojectadjust 0 1 1 0.5 0.01 0.02 0.2 0.24", "0"},
        // A word that is no number reads as 0: the mute goes off again.
        {"cv_soundprojectadjust 0 off", "0"},
        {"cv_soundprojectinfo 0 0",
         " 0.500000 1.000000 0  0.010000 0.020000 0.240000 0.200000 " + quoted + " 0.010000 0.240000 0"},
        {"cv_soundprojectinfo \"" + Narrow(mDocument->GetUniqueId().ToString()) + "\" 0",
         " 0.500000 1.000000 0  0.010000 0.020000 0.240000 0.200000 " + quoted + " 0.010000 0.240000 0"},
        {"cv_soundprojectinfo 0", "-1"},
        {"cv_soundprojectinfo \"00000000-0000-0000-0000-000000000001\" 0", "-1"},
        {"cv_soundprojectinfo nothing 0", "-1"},
        {"cv_soundprojectinfo 0 1", "-2"},
        {"cv_soundprojectinfo 0 -1", "-2"},
        {"cv_soundprojectreload 0 0", "0"},
        {"cv_soundprojectreload 0 2", "-2"},
        {"cv_soundprojectreload nothing", "-1"},
        // Reloading every track of a document, or an empty argument, gives no answer.
        {"cv_soundprojectreload 0", ""},
        {"cv_soundprojectreload", ""},
        {"cv_soundclipremove 1", "-2"},
        {"cv_soundclipremove -1", "-2"},
    });
    ASSERT_EQ(ClipMixer()->CountTracks(), 1);
    nSound::cTrackSimple* track = ClipTrack(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetColorIndex(), 5);
    ASSERT_EQ(mDocument->GetMixer()->CountTracks(), 2);

    // Removing is an undo step; so is each move, while mute and volume are not.
    Expect({
        {"cv_soundclipremove 0", "0"},
        {"cv_soundclipinfo 0 0", "-2"},
        {"cv_undo", "1"},
        {"cv_soundclipinfo 0 0",
         " 1.500000 1.000000 0  0.050000 0.100000 0.200000 0.250000 " + quoted + " 0.050000 0.250000 5"},
        // The document's move and its new track, then the clip's last move.
        {"cv_undo", "1"},
        {"cv_undo", "1"},
        {"cv_undo", "1"},
        {"cv_soundclipinfo 0 0",
         " 2.000000 1.000000 0  0.000000 0.000000 0.250000 0.250000 " + quoted + " 0.000000 0.250000 5"},
    });
    EXPECT_EQ(mDocument->GetMixer()->CountTracks(), 1);
    EXPECT_EQ(ClipMixer()->CountTracks(), 1);
}

} // namespace
