// The built program on a real X server, given a project of one clip of 12 frames whose layer panel shows the
// storyboard in its timeline view. A script handed over to the running program adds a quarter-second WAV file as a
// storyboard sound (cv_soundprojectnew): the storyboard sound panel below the clip panes gets a row whose wave area
// shows the sound's envelope, its top line in blue as long as the sound lasts on the time axis (6 frames of 32
// pixels), with the waveform under it, once a click on the collapsed row's discloser has expanded it. A missing file
// answers -3, removing a track that is not there -2; cv_undo takes the row away again.
// The pictures are kept as test artefacts ("test-artefacts/storyboard_sound_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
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

// Pixels a frame at the timeline view's first zoom, and the sound's length in frames of the 24-frame clip.
constexpr int32_t kSoundPanelFrameWidth = 32;
constexpr int32_t kSoundPanelSoundFrames = 6;

// The colour of the waveform (the scheme's colour 34).
constexpr uint32_t kSoundPanelWave = 0x4D6565;

// The longest run of the colour in a row of the picture's lower half (where the layer panel shows the storyboard)
// whose length lies in [shortest, longest]: its row, first column and length; row -1 when none.
struct cBlueRun {
    int32_t y = -1;
    int32_t x = 0;
    int32_t length = 0;
};

cBlueRun FindRun(const cWindowPicture& picture, uint32_t colour, int32_t shortest, int32_t longest) {
    cBlueRun best;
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
            const int32_t length = x - start;
            if (length >= shortest && length <= longest && length > best.length)
                best = cBlueRun{y, start, length};
        }
    }
    return best;
}

cBlueRun FindBlueRun(const cWindowPicture& picture, int32_t shortest, int32_t longest) {
    return FindRun(picture, 0x0000FF, shortest, longest);
}

class StoryboardSoundPanelXvfb : public cXvfbProgramTest {
protected:
    void Launch() {
        const std::string project = WriteNewClipProject(mBase + "/one_clip.crvp", 160, 100, [](cMultiProject* clip) {
            cLayer* layer = clip->mCurrentLayer;
            return layer != nullptr && layer->AddExposures(layer->mLastFrame, 11);
        });
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"
                                                   "[Storyboard]\nCurrentView=3\n"));
        LaunchOnServer(&mRun, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();
        EXPECT_EQ(AskByHandOver(*mRun, "cv_menushow Project\nanswer=\"shown\"\n"), "shown");
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(StoryboardSoundPanelXvfb, AStoryboardSoundGetsARowWhoseEnvelopeSpansTheSound) {
    // A quarter of a second of a loud tone.
    const std::string tone = mBase + "/tone.wav";
    ASSERT_TRUE(WriteTestFile(tone, nSoundTest::SimpleWave(11025, 1, 44100)));
    Launch();
    if (!Going())
        return;
    const cWindowPicture before = Settled();
    const int32_t span = kSoundPanelSoundFrames * kSoundPanelFrameWidth;
    EXPECT_EQ(FindBlueRun(before, span / 3, span + 8).y, -1) << "no sound row yet";

    EXPECT_EQ(AskByHandOver(*mRun, "cv_soundprojectnew \"" + tone + "\"\nanswer=result\n"), "0") << mRun->Err();
    // A new track's row comes collapsed: its wave area alone, where the loud tone fills the row with the waveform for
    // as long as the sound lasts (the discloser's icon at its left end takes a few columns).
    cBlueRun wave;
    const bool collapsed = WaitFor(
        [&] { return (wave = FindRun(Shoot(), kSoundPanelWave, span / 3, span + 8)).y >= 0; }, std::chrono::seconds(20));
    const cWindowPicture first = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_sound_collapsed.png"), first));
    ASSERT_TRUE(collapsed) << "the waveform of the collapsed row; err: " << mRun->Err();
    // The time cursor's lines cross the panel, so the waveform may be cut in two; its right end is where the sound
    // ends, 6 frames right of the wave area's left edge (found as the first column of the waveform).
    wave = FindRun(first, kSoundPanelWave, span / 3, span + 8);
    int32_t waveLeft = 0;
    while (waveLeft < wave.x && (first.At(waveLeft, wave.y) & 0xFFFFFF) != kSoundPanelWave)
        ++waveLeft;
    EXPECT_NEAR(wave.x + wave.length - waveLeft, span, 4);
    // A click on the discloser expands the row: header above, the envelope over the wave area.
    Click(waveLeft + 4, wave.y);
    cBlueRun top;
    const bool shown =
        WaitFor([&] { return (top = FindBlueRun(Shoot(), span / 3, span + 8)).y >= 0; }, std::chrono::seconds(20));
    const cWindowPicture added = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_sound_added.png"), added));
    ASSERT_TRUE(shown) << "the envelope's top line; err: " << mRun->Err();
    top = FindBlueRun(added, span / 3, span + 8);
    ASSERT_GE(top.y, 0);
    // The line ends where the sound ends (its point square a couple of pixels wider).
    EXPECT_NEAR(top.x + top.length - waveLeft, span, 5);
    // The envelope's bottom line runs along the whole wave area a little lower down, on past the sound's end.
    const cBlueRun bottom = FindBlueRun(added, 3 * span, 1 << 20);
    ASSERT_GE(bottom.y, top.y + 10) << "the bottom line below the top one";
    EXPECT_GT(bottom.x + bottom.length, waveLeft + 4 * span);
    // Between the lines, the column in the middle of the sound shows the waveform over the track's colour; the
    // column past the sound's end shows the plain row.
    const int32_t inside = waveLeft + span / 2 + 8;
    const int32_t outside = waveLeft + span + 2 * kSoundPanelFrameWidth;
    int32_t differing = 0;
    for (int32_t y = top.y + 2; y < bottom.y - 1; ++y)
        differing += added.At(inside, y) != added.At(outside, y) ? 1 : 0;
    EXPECT_GE(differing, (bottom.y - top.y) / 2) << "rows " << top.y << " to " << bottom.y;
    // The row lies below the clip panes: above it, the picture did not change.
    EXPECT_GT(top.y, 100);

    // A missing file and a track that is not there are refused; undo takes the new row away.
    EXPECT_EQ(AskByHandOver(*mRun, "cv_soundprojectremove 1\nanswer=result\n"), "-2");
    EXPECT_EQ(AskByHandOver(*mRun, "cv_soundprojectnew \"" + mBase + "/missing.wav\"\nanswer=result\n"), "-3");
    EXPECT_EQ(AskByHandOver(*mRun, "cv_undo\nanswer=result\n"), "1");
    ASSERT_TRUE(WaitFor([&] { return FindBlueRun(Shoot(), span / 3, span + 8).y < 0; }, std::chrono::seconds(20)))
        << "the row goes with the undo";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("storyboard_sound_undone.png"), Settled()));
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
