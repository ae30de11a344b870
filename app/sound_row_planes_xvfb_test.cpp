// The built program on a real X server, its layer panel open with the timeline's sound strip, given a clip of 24
// frames. A script handed over adds a WAV file of one second, loud in its first half and quiet in its second, to the
// clip (cv_soundclipnew): the sound row below the master row shows the envelope's top line in blue over the sound and
// the waveform under it, tall where the samples are loud and short where they are quiet. A drag of the fade-in end's
// handle (XTest) fades the sound in: the mix that the master row draws drops at the start of the sound and the
// script reads the new fade back (cv_soundclipinfo); Ctrl+Z brings both back. The pictures are kept as test
// artefacts ("test-artefacts/sound_row_planes_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "sound/internal/sound_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// The colour of the waveform (the scheme's colour 34) and of the envelope.
constexpr uint32_t kRowPlanesWave = 0x4D6565;
constexpr uint32_t kRowPlanesBlue = 0x0000FF;
// The handles are squares 2 * UiScale(3) + 1 wide around their time.
constexpr int32_t kRowPlanesHandle = 3;

// One second at 44100 frames a second, a square wave loud in the first half and quiet in the second.
std::string LoudThenQuietWave() {
    constexpr int32_t rate = 44100;
    std::string samples;
    for (int32_t f = 0; f < rate; ++f) {
        const int32_t level = f < rate / 2 ? 24000 : 1500;
        nSoundTest::PutLE(samples, uint32_t(uint16_t(int16_t(f % 100 < 50 ? level : -level))), 2);
    }
    return nSoundTest::Riff(nSoundTest::FormatChunk(1, 1, rate, 16) + nSoundTest::Chunk("data", samples));
}

// The first run of the colour, at least `shortest` long, in the rows of the picture's lower half from the top down.
struct cRowPlanesRun {
    int32_t y = -1;
    int32_t x = 0;
    int32_t length = 0;
};

cRowPlanesRun FirstRun(const cWindowPicture& picture, uint32_t colour, int32_t shortest) {
    for (int32_t y = picture.height / 2; y < picture.height; ++y) {
        int32_t x = 0;
        while (x < picture.width) {
            if ((picture.At(x, y) & 0xFFFFFF) != colour) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < picture.width && (picture.At(x, y) & 0xFFFFFF) == colour)
                ++x;
            if (x - start >= shortest)
                return {y, start, x - start};
        }
    }
    return {};
}

// Pixels of the column between two rows within a few levels of the colour.
int32_t CountNear(const cWindowPicture& picture, int32_t x, int32_t top, int32_t bottom, uint32_t colour) {
    int32_t count = 0;
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, picture.height - 1); ++y) {
        const uint32_t p = picture.At(x, y);
        bool near = true;
        for (int32_t shift = 0; shift < 24; shift += 8)
            near = near && std::abs(int32_t((p >> shift) & 0xFF) - int32_t((colour >> shift) & 0xFF)) <= 24;
        count += near ? 1 : 0;
    }
    return count;
}

class SoundRowPlanesXvfb : public cXvfbProgramTest {};

TEST_F(SoundRowPlanesXvfb, TheWaveformShowsAndTheFadeInHandleFadesTheMixUndoably) {
    const std::string sound = mBase + "/loud_then_quiet.wav";
    ASSERT_TRUE(WriteTestFile(sound, LoudThenQuietWave()));
    const std::string project = WriteNewClipProject(mBase + "/one_clip.crvp", 160, 100, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        return layer != nullptr && layer->AddExposures(layer->mLastFrame, 23);
    });
    // The sound strip open below the layer rows; the master row shows the clip's own mix.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\nAudio_H=85\n"
                                               "[Remote]\nPlayProjectSoundInClip=0\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run)) << run->Err();
    EXPECT_EQ(FirstRun(Settled(), kRowPlanesBlue, 40).y, -1) << "no sound row yet";

    EXPECT_EQ(AskByHandOver(*run, "cv_soundclipnew \"" + sound + "\"\nanswer=result\n"), "0") << run->Err();
    cRowPlanesRun top;
    const bool shown =
        WaitFor([&] { return (top = FirstRun(Shoot(), kRowPlanesBlue, 40)).y >= 0; }, std::chrono::seconds(20));
    const cWindowPicture added = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("sound_row_planes_added.png"), added));
    ASSERT_TRUE(shown) << "the envelope's top line; err: " << run->Err();
    top = FirstRun(added, kRowPlanesBlue, 40);
    ASSERT_GE(top.y, 0);
    // The top line runs from the fade-in end to the fade-out start, the whole second, between their handles.
    const int32_t start = top.x + kRowPlanesHandle;
    const double perSecond = top.length - 2 * kRowPlanesHandle - 1;
    ASSERT_GT(perSecond, 60) << "the second spans " << perSecond << " pixels";
    auto xAt = [&](double seconds) { return start + int32_t(seconds * perSecond); };
    // The row's envelope lines lie 3 pixels inside the row's image (17 pixels high: a new track's row comes
    // closed); the master row's image ends just above it.
    const int32_t rowTop = top.y - kRowPlanesHandle;
    const int32_t rowBottom = rowTop + 16;
    const int32_t loud = CountNear(added, xAt(0.25), top.y + 1, rowBottom, kRowPlanesWave);
    const int32_t quiet = CountNear(added, xAt(0.75), top.y + 1, rowBottom, kRowPlanesWave);
    EXPECT_GE(loud, 8) << "the loud half reaches near the row's edges";
    EXPECT_LE(quiet, 3) << "the quiet half keeps to the middle";
    EXPECT_EQ(CountNear(added, xAt(1.0) + 12, top.y + 1, rowBottom, kRowPlanesWave), 0) << "after the sound";

    // The master row, just above, shows the mix once its peaks are built in the idle steps.
    const int32_t masterTop = rowTop - 37;
    const int32_t masterBottom = rowTop - 2;
    auto mixAt = [&](const cWindowPicture& picture, double seconds) {
        return CountNear(picture, xAt(seconds), masterTop, masterBottom, kRowPlanesWave);
    };
    int32_t mixedBefore = 0;
    EXPECT_TRUE(WaitFor([&] { return (mixedBefore = mixAt(Shoot(), 0.1)) >= 10; }, std::chrono::seconds(20)))
        << "the mix at 0.1 s: " << mixedBefore;
    // The description's envelope times (the text file that carries the answer back keeps its words, not its
    // blanks and quotes).
    auto envelope = [&] {
        const std::string info = AskByHandOver(*run, "cv_soundclipinfo 0 0\nanswer=result\n");
        double values[7] = {0, 0, 0, 0, 0, 0, 0};
        int mute = 0;
        const int read = std::sscanf(info.c_str(), "%lf %lf %d %lf %lf %lf %lf", &values[0], &values[1], &mute,
                                     &values[3], &values[4], &values[5], &values[6]);
        EXPECT_EQ(read, 7) << info;
        return std::vector<double>{values[3], values[4], values[5], values[6]};
    };
    EXPECT_EQ(envelope(), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));

    // The fade-in end's handle, on the top line at the sound's start, dragged a quarter of a second on.
    DragAtEase({start, top.y}, {{start + int32_t(0.25 * perSecond), top.y}});
    cWindowPicture faded;
    const bool dropped = WaitFor(
        [&] {
            faded = Shoot();
            return mixAt(faded, 0.1) < mixedBefore * 3 / 4;
        },
        std::chrono::seconds(20));
    faded = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("sound_row_planes_faded.png"), faded));
    EXPECT_TRUE(dropped) << "the mix at 0.1 s: " << mixAt(faded, 0.1) << " of " << mixedBefore;
    EXPECT_GE(mixAt(faded, 0.4), mixedBefore - 4) << "full level after the fade";
    // The fade-in now ends about a quarter of a second in.
    const std::vector<double> fadedEnvelope = envelope();
    EXPECT_DOUBLE_EQ(fadedEnvelope[0], 0.0);
    EXPECT_NEAR(fadedEnvelope[1], 0.25, 0.03);

    PressKey(XK_z, true);
    cWindowPicture undone;
    const bool back = WaitFor(
        [&] {
            undone = Shoot();
            return mixAt(undone, 0.1) >= mixedBefore - 2;
        },
        std::chrono::seconds(20));
    undone = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("sound_row_planes_undone.png"), undone));
    EXPECT_TRUE(back) << "the mix at 0.1 s after Ctrl+Z: " << mixAt(undone, 0.1);
    EXPECT_EQ(envelope(), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
