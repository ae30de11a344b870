// The built program on a real X server, driven with XTest input: a right click on the info bar's load gauge runs
// "OpenPreviewSetPanel", which opens the preview and playback settings panel; a click on its "show time code" toggle
// makes playback draw the time code over the played frames at once, the setting is written at the end of the run
// ("PreviewSet"/"ShowTC") and the next run plays with the time code again. The pictures are kept as test artefacts
// ("test-artefacts/preview_settings_xvfb_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using nProgramRunTest::cProgramRun;
using nProgramRunTest::kPatience;
using nProgramRunTest::WaitFor;
using nProjectWindowXvfbTest::cBox;
using nProjectWindowXvfbTest::PlaybackFrameColour;
using nProjectWindowXvfbTest::PlaybackFrameShown;
using nWindowPicture::cWindowPicture;

// The info bar: 28 units along the window's bottom edge; its load gauge, 180 x 17 units, sits 6 + 339 units in from
// its left edge and 5 down, inside a one-unit frame (interface scale 1).
constexpr int32_t kPreviewBarHeight = 28;
constexpr int32_t kPreviewGaugeLeft = 1 + 6 + 339;
constexpr int32_t kPreviewGaugeWidth = 180;
// The panel: 191 x 144 inner units; the "show time code" toggle, 17 units square, 4 units in and 89 down.
constexpr int32_t kPreviewPanelWidth = 191;
constexpr int32_t kPreviewPanelHeight = 144;
constexpr int32_t kShowTCToggleX = 4;
constexpr int32_t kShowTCToggleY = 89;

// Where `after` differs from `before`, above the info bar and below the menu strip.
cBox ChangedArea(const cWindowPicture& before, const cWindowPicture& after) {
    return nProjectWindowXvfbTest::Difference(before, after, 20, after.height - 40);
}

// Pixels of the time code's box (x 292 to 308, y 424 to 446 of the 600 x 480 clip, inside the digits' black box)
// that are far from the frame's own colour.
int32_t TimeCodeInk(const cWindowPicture& picture, const cBox& clip, int32_t frame) {
    const uint32_t own = PlaybackFrameColour(frame);
    int32_t ink = 0;
    for (int32_t y = clip.top + 424 * clip.Height() / 480; y <= clip.top + 446 * clip.Height() / 480; ++y)
        for (int32_t x = clip.left + 292 * clip.Width() / 600; x <= clip.left + 308 * clip.Width() / 600; ++x) {
            const uint32_t c = picture.At(x, y);
            int32_t far = 0;
            for (int32_t shift : {0, 8, 16})
                far = std::max(far, std::abs(int32_t((c >> shift) & 0xff) - int32_t((own >> shift) & 0xff)));
            ink += far > 40 ? 1 : 0;
        }
    return ink;
}

class PreviewSettingsXvfb : public nPlaybackXvfbTest::cPlaybackXvfbTest {
protected:
    // Plays the clip from the first frame: whether a played frame carries the time code; stops and comes back home.
    bool PlaysWithTimeCode(const cBox& clip, const std::string& name) {
        MoveTo(clip.CentreX(), clip.CentreY());
        PressKey(XK_space);
        cWindowPicture picture;
        int32_t frame = -1;
        const bool drawn = WaitFor(
            [&] {
                picture = Shoot();
                frame = PlaybackFrameShown(picture);
                return frame > 0 && TimeCodeInk(picture, clip, frame) > 20;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(name + ".png"), picture));
        PressKey(XK_Escape);
        ExpectBackOnTheFirstFrame(name);
        return drawn;
    }
};

} // namespace

TEST_F(PreviewSettingsXvfb, TheGaugeOpensThePanelAndTheTimeCodeToggleTakesEffectAndIsKept) {
    const std::string project = nProjectWindowXvfbTest::WriteFramesProject(
        mBase + "/tall.crvp", 600, 480, nProjectWindowXvfbTest::kPlaybackFrames, -1, 0, PlaybackFrameColour);
    std::unique_ptr<cProgramRun> run;
    cWindowPicture quiet;
    StartOnTheFirstFrame(project, &run, &quiet);
    if (!Going())
        return;
    EXPECT_EQ(ReadSetting(u"PreviewSet", u"ShowTC"), "<absent>");
    const cBox clip = nProjectWindowXvfbTest::FindColour(quiet, PlaybackFrameColour(0));
    ASSERT_GT(clip.Width(), 100);
    EXPECT_EQ(TimeCodeInk(quiet, clip, 0), 0) << "the stopped frame has no time code";

    // A right click on the gauge opens the panel: the one new window on the screen.
    const int32_t barTop = quiet.height - kPreviewBarHeight;
    Click(kPreviewGaugeLeft + kPreviewGaugeWidth / 2, barTop + 1 + 5 + 8, 3);
    cWindowPicture opened;
    cBox panel;
    const bool shown = WaitFor(
        [&] {
            opened = Settled(8);
            panel = ChangedArea(quiet, opened);
            return panel.Width() >= kPreviewPanelWidth && panel.Height() >= kPreviewPanelHeight;
        },
        kPatience);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("preview_settings_xvfb_panel.png"), opened));
    ASSERT_TRUE(shown) << run->Err() << "the panel did not open: changed " << panel.Width() << " x " << panel.Height()
                       << "\n"
                       << run->Err();
    EXPECT_LE(panel.Width(), kPreviewPanelWidth + 8);
    EXPECT_LE(panel.Height(), kPreviewPanelHeight + 40);

    // Its inner area ends one unit above the frame's bottom edge; the toggle lights up when clicked.
    const int32_t innerLeft = panel.left + 1;
    const int32_t innerTop = panel.bottom - kPreviewPanelHeight;
    const int32_t toggleX = innerLeft + kShowTCToggleX + 8;
    const int32_t toggleY = innerTop + kShowTCToggleY + 8;
    Click(toggleX, toggleY);
    cWindowPicture toggled;
    const bool lit = WaitFor(
        [&] {
            toggled = Shoot();
            const cBox changed = ChangedArea(opened, toggled);
            return !changed.Empty() && changed.left >= innerLeft && changed.right < innerLeft + 40 &&
                   changed.top >= toggleY - 12 && changed.bottom <= toggleY + 12;
        },
        kPatience);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("preview_settings_xvfb_toggled.png"), toggled));
    ASSERT_TRUE(lit) << "the toggle did not change";

    // Playback now draws the time code over the frames it plays.
    EXPECT_TRUE(PlaysWithTimeCode(clip, "preview_settings_xvfb_played")) << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"PreviewSet", u"ShowTC"), "1");

    // The next run reads it back.
    cWindowPicture again;
    StartOnTheFirstFrame(project, &run, &again);
    if (!Going())
        return;
    const cBox clipAgain = nProjectWindowXvfbTest::FindColour(again, PlaybackFrameColour(0));
    EXPECT_TRUE(PlaysWithTimeCode(clipAgain, "preview_settings_xvfb_next_run")) << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"PreviewSet", u"ShowTC"), "1");
}
