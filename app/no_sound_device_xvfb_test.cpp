// The built program on a real X server, given the 48-frame clip with a sound track of its own: when Space starts
// playback and the sound output finds no device (ALSA pointed at a device that does not exist), the info bar says so
// while the clip plays; with a device (the test's WAV-file output) the info bar stays as it was. The pictures are
// kept as test artefacts ("test-artefacts/no_sound_device_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_files.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class NoSoundDeviceXvfb : public cPlaybackXvfbTest {};

TEST_F(NoSoundDeviceXvfb, TheInfoBarSaysSoWhenPlaybackStarts) {
    const std::string sound = mBase + "/tone.wav";
    ASSERT_TRUE(WriteTestFile(sound, nSoundTest::SimpleWave(44100 * 4, 2, 44100)));
    // The playback clip with a track of the document's own that plays the sound.
    const std::string project = WriteFramesProject(
        mBase + "/frames.crvp", 320, 200, kPlaybackFrames, -1, 0, PlaybackFrameColour, false, [&](cMultiProject* clip) {
            nSound::cDataCache* data = nSound::GetSoundDataCache(PathOf(sound), false);
            ASSERT_NE(data, nullptr);
            clip->GetStoryboard()->GetMixer()->AddTrack(new nSound::cTrackSimple(data));
        });
    const struct {
        const char* name;
        std::string sink;
        bool told;
    } cases[] = {
        {"no_device", "alsa:corvana_missing", true},
        {"wav_device", "wav:" + mBase + "/heard.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!mServer.IsRunning() && !mServer.Start("1280x1024x24"))
            GTEST_SKIP() << "Xvfb is not available";
        std::vector<std::string> environment = DisplayEnvironment(mServer.DisplayName());
        environment.push_back("CORVANA_AUDIO_SINK=" + c.sink);
        std::unique_ptr<cProgramRun> run = Start({mProgram, project}, environment);
        Connect();
        if (!Going())
            return;
        cWindowPicture picture;
        ASSERT_TRUE(WaitForWindow(*run, [&] {
            picture = Shoot();
            return PlaybackFrameShown(picture) == 0;
        })) << run->Err();
        const cBox canvas = FindColour(Settled(), PlaybackFrameColour(0));
        const int32_t restX = (canvas.left + canvas.right) / 2;
        const int32_t restY = (canvas.top + canvas.bottom) / 2;
        Pause(1000);
        const std::vector<uint32_t> quiet = InfoBand(restX, restY);

        // Space plays: while the clip plays, the info bar tells of the missing device, or stays as it was.
        PressKey(XK_space);
        if (ExpectPlaybackAdvances(std::string("no_sound_device_xvfb_") + c.name, *run) < 0)
            return;
        std::vector<uint32_t> playing;
        const bool changed = WaitFor([&] { return (playing = InfoBand(restX, restY)) != quiet; },
                                     std::chrono::seconds(c.told ? 20 : 3));
        EXPECT_EQ(changed, c.told) << run->Err();
        // The clip loops, so one picture may well show the first frame again: playing means it still advances.
        EXPECT_GE(ExpectPlaybackAdvances(std::string("no_sound_device_xvfb_later_") + c.name, *run), 0)
            << "still playing";
        PressKey(XK_Escape);
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }
}

} // namespace
