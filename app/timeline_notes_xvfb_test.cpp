// The built program on a real X server (1920 x 1080), given the 48-frame playback clip with the timeline docked below
// it, driven with XTest: the notes button of the timeline's frame opens the notes strip above the layer rows, a stroke
// dragged across frame 0's column of its drawing area shows there in the pencil's blue, and the notes actions show it
// over the canvas: with the notes on the canvas the strip runs along the top of the view with the stroke in the current
// frame's band at frame 0, without it at the last frame, and again back at frame 0; hiding takes the strip away and the
// toggle brings it back; the placement menu of the strip's tool column moves it to the bottom edge. The actions are
// bound to function keys in the keyboard settings; End and Home go to the last and the first frame. The pictures are
// kept as test artefacts
// ("test-artefacts/timeline_notes_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// The width of the timeline's header column, which the notes strip's tool column takes (interface scale 1).
constexpr int32_t kHeaderWidth = 301;

// The height of a ruler's line at interface scale 1.
constexpr int32_t kRulerLine = 17;

// The notes strip's background (colour 2 of the colour scheme).
constexpr uint32_t kNotesStripGrey = 0xb6b6b6;

// The pencil's blue (red 0, green 150, blue 255) as the screen shows it, its edges smoothed: no frame of the clip
// and none of the program's greys comes near it.
bool IsNoteBlue(uint32_t colour) {
    const int32_t r = int32_t((colour >> 16) & 0xff), g = int32_t((colour >> 8) & 0xff), b = int32_t(colour & 0xff);
    return r < 60 && g >= 110 && g <= 190 && b >= 215;
}

// The main panel along the window's left edge holds the colour wheel, whose blues are left out.
constexpr int32_t kLeftPanelWidth = 200;

// The box of the stroke's blue in the rows [fromRow, toRow), right of the main panel.
cBox NoteBlue(const cWindowPicture& picture, int32_t fromRow, int32_t toRow) {
    return BoxWhere(picture.width, std::max(fromRow, 0), std::min(toRow, picture.height),
                    [&](int32_t x, int32_t y) { return x >= kLeftPanelWidth && IsNoteBlue(picture.At(x, y)); });
}

// The rows in [fromRow, toRow) in which more than `least` pixels right of column `left` show the strip's grey: the
// first and the last of them, or {-1, -1}.
std::pair<int32_t, int32_t> GreyRows(const cWindowPicture& picture, int32_t left, int32_t fromRow, int32_t toRow,
                                     int32_t least) {
    std::pair<int32_t, int32_t> rows{-1, -1};
    for (int32_t y = std::max(fromRow, 0); y < std::min(toRow, picture.height); ++y) {
        int32_t count = 0;
        for (int32_t x = std::max(left, 0); x < picture.width; ++x)
            count += picture.At(x, y) == kNotesStripGrey ? 1 : 0;
        if (count <= least)
            continue;
        if (rows.first < 0)
            rows.first = y;
        rows.second = y;
    }
    return rows;
}

class TimelineNotesXvfb : public nXvfbProgramTest::cXvfbProgramTest {
protected:
    // The program on the playback clip with the timeline docked and the notes actions on function keys, once the
    // canvas shows frame 0 and the timeline its two lines; check Going() after it.
    void Start() {
        if (!mServer.Start("1920x1080x24"))
            GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"
                                                   "[LayerPanel]\nWinVisible=1\n"
                                                   "[TimelineNotes]\nPlayerDisplaySize=1\n"
                                                   "[Keyboard]\nF5=TLNoteShowHud\nF6=TLNoteHideHud\n"
                                                   "F7=TLNoteToggleHud\n"));
        LaunchOnServer(&mRun, {WritePlaybackProject(mBase + "/frames.crvp")});
        if (!Going())
            return;
        const bool shown = WaitForWindow(*mRun, [&] {
            const cWindowPicture picture = Shoot();
            return PlaybackFrameShown(picture) == 0 && RedColumns(picture, 100).size() == 2;
        });
        const cWindowPicture picture = Settled();
        Keep("start", picture);
        ASSERT_TRUE(shown) << "err: " << mRun->Err();
        const std::vector<cLineColumn> lines = RedColumns(picture, 100);
        ASSERT_EQ(lines.size(), 2u);
        mX0 = lines.front().x;
        mWidth = lines.back().x - mX0;
        mPanelTop = lines.front().top;
        ASSERT_GE(mWidth, 4);
        ASSERT_EQ(NoteBlue(picture, 0, picture.height).count, 0) << "nothing is blue before the stroke";
    }

    // Whether the canvas shows frame f: many pixels of its colour. (The strip's grey over the canvas lies near the
    // colour of frame 11, so the frame is not told by the colour that covers most.)
    static bool ShowsFrame(const cWindowPicture& picture, int32_t frame) {
        const uint32_t colour = PlaybackFrameColour(frame);
        int64_t count = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = kLeftPanelWidth; x < picture.width; ++x)
                count += Near(picture.At(x, y), colour) ? 1 : 0;
        return count > 2000;
    }

    // The top of the lower of the two rulers that frame the layer rows (each a line 17 pixels high): the current
    // frame's column is filled in both with one colour, found down the column just left of the frame's right line.
    int32_t LowerRuler(const cWindowPicture& shot) const {
        const int32_t x = mX0 + mWidth - 3;
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (int32_t y = mPanelTop; y < shot.height; ++y) {
            if (!runs.empty() && runs.back().second == y - 1 && shot.At(x, runs.back().first) == shot.At(x, y))
                runs.back().second = y;
            else
                runs.emplace_back(y, y);
        }
        int32_t lower = -1;
        for (size_t i = 0; i < runs.size(); ++i) {
            for (size_t j = i + 1; j < runs.size(); ++j) {
                const bool lines = runs[i].second - runs[i].first + 1 == kRulerLine &&
                                   runs[j].second - runs[j].first + 1 == kRulerLine;
                if (lines && shot.At(x, runs[i].first) == shot.At(x, runs[j].first))
                    lower = runs[j].first;
            }
        }
        return lower;
    }

    static void Keep(const std::string& name, const cWindowPicture& picture) {
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_notes_xvfb_" + name + ".png"),
                                                 picture));
    }

    // A function key, then the picture once `ready` holds (or the last one after 20 s); whether it did.
    bool KeyUntil(KeySym key, const std::function<bool(const cWindowPicture&)>& ready, cWindowPicture* picture) {
        PressKey(key);
        const bool done = WaitFor(
            [&] {
                *picture = Shoot();
                return ready(*picture);
            },
            std::chrono::seconds(20));
        *picture = Settled();
        return done && ready(*picture);
    }

    std::unique_ptr<cProgramRun> mRun;
    int32_t mX0 = 0;
    int32_t mWidth = 0;
    int32_t mPanelTop = 0;
};

TEST_F(TimelineNotesXvfb, AStrokeOnTheStripShowsOverTheCanvasAtItsFrameOnly) {
    Start();
    if (!Going())
        return;

    // The notes button at the left end of the lower ruler's line opens the strip at the top of the timeline: a band of
    // its grey right of the names column, at least 100 rows.
    const int32_t lowerRuler = LowerRuler(Shoot());
    ASSERT_GT(lowerRuler, mPanelTop) << "the lower ruler";
    Click(40, lowerRuler + kRulerLine / 2);
    cWindowPicture picture;
    std::pair<int32_t, int32_t> strip{-1, -1};
    const bool opened = WaitFor(
        [&] {
            picture = Shoot();
            strip = GreyRows(picture, mX0, mPanelTop, picture.height, 300);
            return strip.first >= 0 && strip.second - strip.first >= 100;
        },
        std::chrono::seconds(20));
    picture = Settled();
    Keep("open", picture);
    ASSERT_TRUE(opened) << "err: " << mRun->Err();
    EXPECT_LT(strip.first, mPanelTop + 30) << "the strip lies at the top of the timeline";

    // A stroke across frame 0's column, a little below the strip's middle.
    const int32_t y = (strip.first + strip.second) / 2;
    Drag({mX0 + 2, y}, {{mX0 + mWidth / 2, y + 6}, {mX0 + mWidth - 2, y + 3}}, 6, 40);
    cBox drawn;
    WaitFor(
        [&] {
            drawn = NoteBlue(Shoot(), mPanelTop, picture.height);
            return drawn.count > 10;
        },
        std::chrono::seconds(10));
    picture = Settled();
    Keep("drawn", picture);
    drawn = NoteBlue(picture, mPanelTop, picture.height);
    ASSERT_GT(drawn.count, 10) << "the stroke shows in the strip" << mRun->Err();
    EXPECT_GE(drawn.left, mX0 - 4);
    EXPECT_LE(drawn.right, mX0 + mWidth + 4);
    EXPECT_EQ(NoteBlue(picture, 0, mPanelTop).count, 0) << "the canvas shows no notes yet";

    // Shown on the canvas at frame 0: the strip along the top of the view, the stroke in it.
    auto overCanvas = [&](const cWindowPicture& shot) { return NoteBlue(shot, 0, mPanelTop).count > 10; };
    ASSERT_TRUE(KeyUntil(XK_F5, overCanvas, &picture)) << "err: " << mRun->Err();
    Keep("shown", picture);
    const cBox over = NoteBlue(picture, 0, mPanelTop);
    const std::pair<int32_t, int32_t> band = GreyRows(picture, kLeftPanelWidth, 0, mPanelTop, 300);
    ASSERT_GE(band.first, 0) << "the strip's grey lies over the canvas";
    EXPECT_GE(band.second - band.first + 1, 150) << "a strip of full size is 200 rows tall";
    EXPECT_GE(over.top, band.first);
    EXPECT_LE(over.bottom, band.second);
    EXPECT_TRUE(ShowsFrame(picture, 0));

    // At the last frame the strip still lies over the canvas but shows no stroke: frame 0 is out of its reach.
    ASSERT_TRUE(KeyUntil(
        XK_End, [&](const cWindowPicture& shot) { return ShowsFrame(shot, kPlaybackFrames - 1); }, &picture));
    Keep("last_frame", picture);
    const std::vector<cLineColumn> lastLines = RedColumns(picture, 100);
    EXPECT_EQ(lastLines.size(), 2u);
    EXPECT_EQ(NoteBlue(picture, 0, mPanelTop).count, 0) << "no notes over the canvas at the last frame";
    EXPECT_GE(GreyRows(picture, kLeftPanelWidth, 0, mPanelTop, 300).first, 0) << "the strip is still shown";

    // Back at frame 0 the stroke is there again.
    const bool back = KeyUntil(XK_Home, overCanvas, &picture);
    Keep("first_again", picture);
    ASSERT_TRUE(back);
    EXPECT_TRUE(ShowsFrame(picture, 0));
    // The current frame's lines, taken away and put back at frame 0 again, run in front of the strip: the strip's
    // picture shows again where they were at the last frame (no band of the panel's grey is left there).
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines.front().top, strip.first + 1);
    for (const cLineColumn& line : lastLines) {
        int32_t grey = 0;
        for (int32_t y = strip.first + 2; y < strip.second - 1; ++y)
            grey += picture.At(line.x, y) == kNotesStripGrey ? 1 : 0;
        EXPECT_GT(grey, (strip.second - strip.first) * 9 / 10) << "the strip's grey where a line was at x " << line.x;
    }

    // Hidden: neither the strip nor the stroke over the canvas; the toggle shows both again.
    ASSERT_TRUE(KeyUntil(
        XK_F6,
        [&](const cWindowPicture& shot) {
            return !overCanvas(shot) && GreyRows(shot, kLeftPanelWidth, 0, mPanelTop, 300).first < 0;
        },
        &picture));
    Keep("hidden", picture);
    EXPECT_GT(NoteBlue(picture, mPanelTop, picture.height).count, 10) << "the strip itself keeps the stroke";
    ASSERT_TRUE(KeyUntil(XK_F7, overCanvas, &picture));
    Keep("toggled", picture);
    const cBox atTop = NoteBlue(picture, 0, mPanelTop);

    // The placement field at the top of the tool column (its right edge 21 units left of the column's): its menu opens
    // below the pointer; "Bottom", the second row, puts the strip along the view's bottom edge.
    const cWindowPicture before = picture;
    const int32_t fieldX = kHeaderWidth - 106 + 40;
    const int32_t fieldY = strip.first + 8;
    Click(fieldX, fieldY);
    cWindowPicture menuShot;
    int32_t top = -1;
    const bool menu = WaitFor(
        [&] {
            menuShot = Shoot();
            for (int32_t y = fieldY + 2; y < menuShot.height && top < 0; ++y)
                if (menuShot.At(fieldX + 20, y) != before.At(fieldX + 20, y))
                    top = y;
            return top >= 0;
        },
        std::chrono::seconds(20));
    Keep("menu", menuShot);
    ASSERT_TRUE(menu) << "the placement menu opens\n" << mRun->Err();
    constexpr int32_t kMenuInset = 4;
    constexpr int32_t kMenuRow = 17;
    const int32_t rowX = fieldX + 20;
    const int32_t rowY = top + kMenuInset + kMenuRow + kMenuRow / 2;
    EXPECT_TRUE(HoverMenuRow(menuShot, rowX, rowY)) << "the Bottom row lights up under the pointer";
    Click(rowX, rowY);
    cBox atBottom;
    const bool moved = WaitFor(
        [&] {
            atBottom = NoteBlue(Shoot(), 0, mPanelTop);
            return atBottom.count > 10 && atBottom.top > atTop.bottom + 100;
        },
        std::chrono::seconds(20));
    Keep("bottom", Settled());
    EXPECT_TRUE(moved) << "the stroke over the canvas at rows " << atBottom.top << " to " << atBottom.bottom
                       << ", before at " << atTop.top << " to " << atTop.bottom;

    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
