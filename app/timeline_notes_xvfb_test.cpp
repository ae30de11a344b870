// The built program on a real X server, given a clip of 30 frames of flat colours with the timeline docked below it and
// the notes shown over the canvas (a last run left that setting on): the notes strip open above the layer rows, a
// stroke of the pencil drawn in the strip over frame 5's column lands in the clip's notes, and the strip over the
// canvas shows it where the current frame's band is at frame 5, further right one frame earlier, and not at all once
// the current frame has moved far past it. The pictures are kept as test artefacts
// ("test-artefacts/timeline_notes_xvfb_*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// The notes' blue pencil: red 0, green 150, blue 255, with some room for the strip's scaling.
bool IsNoteBlue(uint32_t colour) {
    const int32_t r = int32_t((colour >> 16) & 0xff), g = int32_t((colour >> 8) & 0xff), b = int32_t(colour & 0xff);
    return r < 40 && g > 110 && g < 185 && b > 215;
}

// Right of the panels docked at the left edge (the colour wheel there holds the notes' blue too).
constexpr int32_t kLeftPanels = 200;

cBox NoteBlueBox(const cWindowPicture& picture, int32_t fromRow, int32_t toRow) {
    return BoxWhere(picture.width, fromRow, std::min(toRow, picture.height),
                    [&](int32_t x, int32_t y) { return x >= kLeftPanels && IsNoteBlue(picture.At(x, y)); });
}

// Frame f of the clip: an orange of its own, far from the program's greys and from the notes' blue.
constexpr int32_t kNotesClipFrames = 30;
uint32_t NotesFrameColour(int32_t f) {
    return 0xc80000u | uint32_t(10 + 7 * f) << 8 | 0x3cu;
}

// The frame the canvas shows: the frame whose colour covers most of the picture, or -1.
int32_t NotesFrameShown(const cWindowPicture& picture) {
    int32_t counts[kNotesClipFrames] = {};
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.At(x, y);
            const int32_t r = int32_t((c >> 16) & 0xff), g = int32_t((c >> 8) & 0xff), b = int32_t(c & 0xff);
            const int32_t f = (g - 10 + 3) / 7;
            if (std::abs(r - 0xc8) <= 3 && std::abs(b - 0x3c) <= 3 && f >= 0 && f < kNotesClipFrames &&
                std::abs(g - (10 + 7 * f)) <= 2)
                ++counts[f];
        }
    }
    const int32_t most = int32_t(std::max_element(counts, counts + kNotesClipFrames) - counts);
    return counts[most] > 2000 ? most : -1;
}

class TimelineNotesXvfb : public cXvfbProgramTest {
protected:
    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(TimelineNotesXvfb, ANoteDrawnInTheStripShowsOverTheCanvasAtItsFrame) {
    if (!mServer.Start("1920x1080x24"))
        GTEST_SKIP() << "Xvfb is not available";
    const std::string project =
        WriteFramesProject(mBase + "/notes.crvp", 320, 200, kNotesClipFrames, -1, 0, NotesFrameColour);
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                              "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[LayerPanel]\n"
                              "WinVisible=1\nNotes_H=200\n[TimelineNotes]\nDisplayProject=1\nPencilRadius=6\n"));
    LaunchOnServer(&mRun, {project});
    if (!Going())
        return;
    const bool shown = WaitForWindow(*mRun, [&] {
        const cWindowPicture picture = Shoot();
        return NotesFrameShown(picture) == 0 && RedColumns(picture, 100).size() == 2;
    });
    const cWindowPicture start = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_notes_xvfb_start.ppm"), start));
    ASSERT_TRUE(shown) << "err: " << mRun->Err();
    const std::vector<cLineColumn> before = RedColumns(start, 100);
    ASSERT_EQ(before.size(), 2u);
    const int32_t x0 = before.front().x;
    const int32_t frameWidth = before.back().x - x0;
    ASSERT_GE(frameWidth, 10);
    const cBox canvas = FindColour(start, NotesFrameColour(0), before.front().top);
    ASSERT_GT(canvas.count, 1000);
    // Nothing is drawn yet: no note blue anywhere.
    EXPECT_TRUE(NoteBlueBox(start, 0, start.height).Empty());

    // The notes strip lies above the layer rows (a last run left it open, 200 high, with a splitter below it).
    const int32_t stripBottom = before.front().top - 15;
    const int32_t stripTop = stripBottom - 170;

    // A zigzag of the pencil over frame 5's column of the strip.
    constexpr int32_t kNoteFrame = 5;
    const int32_t left = x0 + kNoteFrame * frameWidth + 3;
    const int32_t right = x0 + (kNoteFrame + 1) * frameWidth - 4;
    const int32_t top = stripTop + 20;
    const int32_t bottom = stripBottom - 10;
    Drag({left, top}, {{right, top + 10}, {left, (top + bottom) / 2}, {right, bottom - 10}, {left, bottom}}, 8, 20);
    // The strip shows the stroke in its drawing area, within frame 5's column.
    const bool inked =
        WaitFor([&] { return !NoteBlueBox(Shoot(), stripTop, stripBottom + 20).Empty(); }, std::chrono::seconds(10));
    const cWindowPicture drawn = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_notes_xvfb_drawn.ppm"), drawn));
    ASSERT_TRUE(inked) << "the stroke does not show in the notes strip" << mRun->Err();
    const cBox inStrip = NoteBlueBox(drawn, stripTop, stripBottom + 20);
    EXPECT_GE(inStrip.left, left - 12);
    EXPECT_LE(inStrip.right, right + 12);

    // Over the canvas (above the layer panel): the note at the current frame's band at frame 5.
    const int32_t panelTop = stripTop - 60;
    auto stepTo = [&](int32_t frame, const char* artefact) {
        MoveTo(canvas.CentreX(), canvas.CentreY());
        const int32_t now = NotesFrameShown(Shoot());
        for (int32_t i = now; i < frame; ++i)
            PressKey(XK_Right);
        for (int32_t i = now; i > frame; --i)
            PressKey(XK_Left);
        EXPECT_TRUE(WaitFor([&] { return NotesFrameShown(Shoot()) == frame; }, std::chrono::seconds(10)))
            << "frame " << frame;
        const cWindowPicture picture = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        return NoteBlueBox(picture, 0, panelTop);
    };
    const cBox atFrame = stepTo(kNoteFrame, "timeline_notes_xvfb_at.ppm");
    ASSERT_FALSE(atFrame.Empty()) << "the note does not show over the canvas at its frame";
    // The overlay runs along the top of the view at half size: 20 screen pixels a frame.
    EXPECT_LE(atFrame.Height(), 110);
    EXPECT_LE(atFrame.Width(), 24);

    // One frame earlier it lies one frame's width (20 pixels) further right, at the same height.
    const cBox earlier = stepTo(kNoteFrame - 1, "timeline_notes_xvfb_earlier.ppm");
    ASSERT_FALSE(earlier.Empty());
    EXPECT_NEAR(earlier.left - atFrame.left, 20, 2);
    EXPECT_NEAR(earlier.top, atFrame.top, 2);

    // Far past it, it has left the strip over the canvas; the notes strip of the clip panel still holds it.
    const cBox later = stepTo(kNoteFrame + 20, "timeline_notes_xvfb_later.ppm");
    EXPECT_TRUE(later.Empty()) << later.left << ", " << later.top;

    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
