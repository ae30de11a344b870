// The built program on a real X server with the timeline docked: the layer-rows window shows its time ruler above
// and below the time bars (the current frame's column filled in both), the frame field, the zoom button and the strip
// buttons where its layout puts them; turning the wheel over the frame field changes the current frame, and the
// notes and sound buttons show and hide their strips above the rows; a click or a drag on either ruler makes the frame
// under the pointer current. The pictures are kept as test artefacts
// ("test-artefacts/timeline_frame_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// The layout of the rows' window at interface scale 1: the time bars start 301 pixels from its left edge, the
// vertical scroller and the frame field stand in the 17 pixels before; each line is 17 high.
constexpr int32_t kColumnLeft = 301;
constexpr int32_t kLine = 17;

uint32_t FrameColour(int32_t frame) {
    return 0x2080c0u + (uint32_t(frame * 6) << 16);
}

// The box of a popup that opened with its lower edge just above row `limit`, over the columns around `anchorX`.
// Only the popup counts, not whatever else redrew meanwhile (a loaded machine may redraw the layer's row late, and
// a box of every change would then reach up into the rows): its columns are the run of changes through the anchor
// in its lowest rows (gaps of a few unchanged pixels allowed), its rows those where both of its frame's sides
// changed. Empty when no run of at least `minWidth` columns has opened there.
cBox PopupAbove(const cWindowPicture& before, const cWindowPicture& after, int32_t limit, int32_t anchorX,
                int32_t minWidth) {
    cBox box;
    if (before.width != after.width || before.height != after.height || limit > after.height)
        return box;
    const auto changed = [&](int32_t x, int32_t y) {
        return x >= 0 && x < after.width && before.At(x, y) != after.At(x, y);
    };
    // The run through the anchor (or the nearest wide one) in one of the rows just above the limit.
    int32_t row = -1, left = 0, right = -1;
    for (int32_t y = limit - 1; y >= std::max(limit - kLine * 2, 0) && row < 0; --y) {
        for (int32_t x = 0; x < after.width;) {
            if (!changed(x, y)) {
                ++x;
                continue;
            }
            int32_t end = x, gap = 0;
            for (int32_t i = x + 1; i < after.width && gap <= 8; ++i) {
                if (changed(i, y)) {
                    end = i;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            const bool wide = end - x + 1 >= minWidth;
            const int32_t distance = anchorX < x ? x - anchorX : anchorX > end ? anchorX - end : 0;
            if (wide && (row < 0 || distance < (anchorX < left ? left - anchorX : anchorX - right))) {
                row = y;
                left = x;
                right = end;
            }
            x = end + 1;
        }
    }
    if (row < 0)
        return box;
    const auto framed = [&](int32_t y) {
        return (changed(left, y) || changed(left + 1, y)) && (changed(right - 1, y) || changed(right, y));
    };
    int32_t top = row, bottom = row;
    while (top > 0 && framed(top - 1))
        --top;
    while (bottom + 1 < limit && framed(bottom + 1))
        ++bottom;
    box.left = left;
    box.right = right;
    box.top = top;
    box.bottom = bottom;
    box.count = ChangedPixels(before, after, box, top, bottom);
    return box;
}

class TimelineFrameXvfb : public cXvfbProgramTest {
protected:
    // Where the rows' window stands in a picture: its top (below the folded strips' splitters) and the top of its
    // lower ruler, both found by the current frame's filled column in the two rulers.
    struct cFrame {
        int32_t top = -1;
        int32_t lowerRuler = -1;
        uint32_t current = 0; // the current frame's colour in the rulers
    };
    // With a colour, only runs of that colour (the current frame's, once known) count.
    cFrame FindFrame(const cWindowPicture& shot, int32_t probeX, uint32_t current = 0) const {
        cFrame frame;
        // Rows of the current-frame colour at the probe column: two runs of one line each.
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (int32_t y = mLinesTop; y < shot.height; ++y) {
            const uint32_t c = shot.At(probeX, y);
            if (!runs.empty() && runs.back().second == y - 1 && shot.At(probeX, runs.back().first) == c) {
                runs.back().second = y;
                continue;
            }
            runs.emplace_back(y, y);
        }
        // The rows' window is the lowest band of the clip panel: its lower ruler is the last run exactly a line
        // tall, its upper ruler the nearest run above of that height and colour (a strip above may show the current
        // frame's colour too).
        for (size_t j = runs.size(); j-- > 0;) {
            if (runs[j].second - runs[j].first + 1 != kLine)
                continue;
            const uint32_t colour = shot.At(probeX, runs[j].first);
            if (current != 0 && colour != current)
                continue;
            for (size_t i = j; i-- > 0;) {
                if (runs[i].second - runs[i].first + 1 == kLine && shot.At(probeX, runs[i].first) == colour) {
                    frame.top = runs[i].first;
                    frame.lowerRuler = runs[j].first;
                    frame.current = colour;
                    return frame;
                }
            }
        }
        return frame;
    }
    // Pixels of the box that differ from its first pixel: a drawn gadget shows a face with a label, an icon or a
    // border.
    static int32_t Drawn(const cWindowPicture& shot, int32_t left, int32_t top, int32_t width, int32_t height) {
        const uint32_t first = shot.At(left + 1, top + 1);
        int32_t count = 0;
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = left; x < left + width; ++x)
                count += shot.At(x, y) != first ? 1 : 0;
        return count;
    }
    void Wheel(int32_t x, int32_t y, unsigned button, int32_t turns) const {
        MoveTo(x, y);
        for (int32_t i = 0; i < turns; ++i) {
            XTestFakeButtonEvent(mPeer, button, True, 0);
            XTestFakeButtonEvent(mPeer, button, False, 0);
            XFlush(mPeer);
            Pause(150);
        }
    }
    int32_t mLinesTop = 0;
};

TEST_F(TimelineFrameXvfb, RulersFieldAndButtonsStandWhereTheLayoutPutsThemAndWork) {
    const std::string project =
        WriteFramesProject(mBase + "/frames.crvp", 320, 200, 12, 3, 2, FrameColour, false);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    LaunchWithTheLayerPanel(&run, project);
    if (!Going())
        return;
    const bool shown = WaitForWindow(*run, [&] { return RedColumns(Shoot(), 100).size() == 2; });
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_frame_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_EQ(lines.size(), 2u);
    const int32_t x0 = lines.front().x;
    const int32_t w = lines.back().x - x0;
    mLinesTop = lines.front().top;
    ASSERT_GE(w, 10);
    // The clip panel's left edge: the time bars begin 301 pixels right of it, frame 0 at the view's scroll.
    const int32_t probeX = x0 + w - 3;

    // (a) Both rulers fill the current frame's column over a whole line; the rows' window begins with the upper one.
    const cFrame frame = FindFrame(picture, probeX);
    ASSERT_GE(frame.top, mLinesTop) << "no ruler pair at x " << probeX;
    EXPECT_LT(frame.top - mLinesTop, 20) << "the rows' window lies below the two folded strips' splitters only";
    EXPECT_GT(frame.lowerRuler - frame.top, 60) << "the rows lie between the rulers";
    // Another frame's column of the ruler is not filled.
    EXPECT_NE(picture.At(x0 + 7 * w - 3, frame.top + 3), frame.current);
    // The lower ruler is a copy of the upper one, ticks and labels included.
    int32_t same = 0;
    int32_t compared = 0;
    for (int32_t y = 0; y < kLine; ++y)
        for (int32_t x = x0; x < x0 + 10 * w; ++x, ++compared)
            same += picture.At(x, frame.top + y) == picture.At(x, frame.lowerRuler + y) ? 1 : 0;
    EXPECT_EQ(same, compared) << "the rulers differ";
    int32_t ticks = 0;
    for (int32_t x = x0 + w; x < x0 + 10 * w; ++x)
        ticks += picture.At(x, frame.top + kLine - 2) != picture.At(x0 + w + 2, frame.top + 1) ? 1 : 0;
    EXPECT_GT(ticks, 5) << "ticks along the ruler";

    // (b) Left of the time bars: the zoom button beside the upper ruler, the frame field beside the lower one; the
    // strip buttons share the header column's width beside the lower ruler.
    // The docked layer panel spans the window from its left edge; frame 0 lies a margin right of the time bars' edge.
    const int32_t panelLeft = 0;
    ASSERT_GT(x0, panelLeft + kColumnLeft);
    EXPECT_GT(Drawn(picture, panelLeft + kColumnLeft - kLine, frame.top, kLine, kLine), 0) << "zoom button";
    const int32_t fieldX = panelLeft + kColumnLeft - kLine;
    const int32_t fieldY = frame.lowerRuler;
    EXPECT_GT(Drawn(picture, fieldX, fieldY, kLine, kLine), 0) << "frame field";
    // Header column 284 wide: three buttons of 92, 92 and 91 with gaps of 3.
    const int32_t stripLeft[3] = {panelLeft, panelLeft + 95, panelLeft + 190};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_GT(Drawn(picture, stripLeft[i] + 2, fieldY + 2, 80, kLine - 4), 10) << "strip button " << i;

    // (c) Three turns of the wheel over the frame field move the current frame by three: the lines follow.
    Wheel(fieldX + kLine / 2, fieldY + kLine / 2, 4, 3);
    const bool moved = WaitFor(
        [&] {
            const std::vector<cLineColumn> now = RedColumns(Shoot(), 100);
            return now.size() == 2 && (now.front().x - x0 == 3 * w || now.front().x - x0 == -3 * w ||
                                       std::abs(now.front().x - x0 - 3 * w) <= 3);
        },
        std::chrono::seconds(30));
    {
        const cWindowPicture shot = Settled();
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_frame_xvfb_wheel.png"), shot));
        EXPECT_TRUE(moved) << "lines at " << RedColumns(shot, 100).front().x << ", frame 0 at " << x0 << run->Err();
        // The field shows the new frame: its pixels changed.
        int32_t changed = 0;
        for (int32_t y = fieldY; y < fieldY + kLine; ++y)
            for (int32_t x = fieldX; x < fieldX + kLine; ++x)
                changed += shot.At(x, y) != picture.At(x, y) ? 1 : 0;
        EXPECT_GT(changed, 0) << "the frame field";
    }
    // Back to frame 0 for the strips.
    Wheel(fieldX + kLine / 2, fieldY + kLine / 2, 5, 3);
    ASSERT_TRUE(WaitFor([&] { return FindFrame(Shoot(), probeX, frame.current).top == frame.top; },
                        std::chrono::seconds(30)));

    // (d) The notes button opens the notes strip above the rows (the rows' window moves down) and closes it again;
    // the sound button does the same with the sound strip. The buttons stay put: the window keeps its bottom edge.
    const struct {
        const char* name;
        int32_t x;
    } strips[] = {{"notes", stripLeft[0] + 40}, {"sound", stripLeft[1] + 40}};
    for (const auto& strip : strips) {
        SCOPED_TRACE(strip.name);
        Click(strip.x, fieldY + kLine / 2);
        cFrame opened;
        const bool opens = WaitFor(
            [&] {
                opened = FindFrame(Shoot(), probeX, frame.current);
                return opened.top > frame.top + 40 && opened.lowerRuler == frame.lowerRuler;
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("timeline_frame_xvfb_") + strip.name + ".png"), Settled()));
        EXPECT_TRUE(opens) << "rows' window at " << opened.top << ", was " << frame.top;
        Click(strip.x, fieldY + kLine / 2);
        const bool closes = WaitFor([&] { return FindFrame(Shoot(), probeX, frame.current).top == frame.top; },
                                    std::chrono::seconds(30));
        EXPECT_TRUE(closes) << "rows' window at " << FindFrame(Shoot(), probeX, frame.current).top;
    }

    // (e) The x-sheet button opens the exposure-sheet panel in the layer panel's x-sheet tab (turned on first when
    // it is off, as it is here): the rows' window with its rulers gives way to the panel's grids.
    const cWindowPicture rows = Settled();
    Click(stripLeft[2] + 40, fieldY + kLine / 2);
    const bool sheet = WaitFor([&] { return FindFrame(Shoot(), probeX, frame.current).top < 0; },
                               std::chrono::seconds(30));
    const cWindowPicture sheetShot = Settled();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_frame_xvfb_xsheet.png"), sheetShot));
    EXPECT_TRUE(sheet) << "the rows' rulers stayed";
    int32_t changed = 0;
    for (int32_t y = frame.top; y < frame.lowerRuler; y += 4)
        for (int32_t x = 0; x < sheetShot.width; x += 4)
            changed += sheetShot.At(x, y) != rows.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 1000) << "the panel's grids";
}

// A click on the ruler makes the frame under the pointer current: the script reads it back, the canvas shows it and
// the current-frame lines stand at it; a drag along the ruler scrubs through the frames it passes and leaves the frame
// under the release current, the lines shown there.
TEST_F(TimelineFrameXvfb, ClickAndDragOnTheRulerGoToTheFrameUnderThePointer) {
    const std::string project = WritePlaybackProject(mBase + "/ruler.crvp");
    ASSERT_TRUE(std::filesystem::exists(project));
    // The layer panel open at the start (the timeline docked with it), and scripts that may write their answers.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    const bool shown = WaitForWindow(*run, [&] {
        const cWindowPicture shot = Shoot();
        return RedColumns(shot, 100).size() == 2 && PlaybackFrameShown(shot) == 0;
    });
    const cWindowPicture picture = Settled();
    ASSERT_TRUE(shown) << "err: " << run->Err();
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_EQ(lines.size(), 2u);
    const int32_t x0 = lines.front().x;
    const int32_t w = lines.back().x - x0;
    mLinesTop = lines.front().top;
    ASSERT_GE(w, 10);
    const cFrame frame = FindFrame(picture, x0 + w - 3);
    ASSERT_GE(frame.top, mLinesTop) << "no ruler pair";
    const int32_t rulerY = frame.top + kLine / 2;
    auto frameX = [&](int32_t f) { return x0 + f * w + w / 2; };
    auto current = [&] { return AskByHandOver(*run, "cv_projectcurrentframe\nanswer=result\n"); };
    // Where the frame f shows: the canvas, the lines (left line at its left edge) and the script's answer.
    auto expectAt = [&](int32_t f, const char* name) {
        SCOPED_TRACE(name);
        cWindowPicture shot;
        const bool there = WaitFor(
            [&] {
                shot = Shoot();
                const std::vector<cLineColumn> now = RedColumns(shot, 100);
                return PlaybackFrameShown(shot) == f && now.size() == 2 && std::abs(now.front().x - (x0 + f * w)) <= 2;
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("timeline_frame_xvfb_ruler_") + name + ".png"), Settled()));
        const std::vector<cLineColumn> now = RedColumns(shot, 100);
        EXPECT_TRUE(there) << "canvas shows " << PlaybackFrameShown(shot) << ", " << now.size() << " lines"
                           << (now.empty() ? std::string() : ", the first at " + std::to_string(now.front().x))
                           << ", frame " << f << " at " << x0 + f * w << run->Err();
        EXPECT_EQ(current(), std::to_string(f));
    };

    // (a) A click on the upper ruler, then one on the lower ruler.
    Click(frameX(7), rulerY);
    expectAt(7, "click");
    Click(frameX(3), frame.lowerRuler + kLine / 2);
    expectAt(3, "click_lower");

    // (b) A drag from frame 3 to frame 20 shows the frames on the way and leaves frame 20 current.
    MoveTo(frameX(3), rulerY);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    Pause(150);
    for (int32_t f = 4; f <= 12; ++f) {
        MoveTo(frameX(f), rulerY);
        Pause(40);
    }
    EXPECT_TRUE(WaitFor([&] { return PlaybackFrameShown(Shoot()) == 12; }, std::chrono::seconds(30)))
        << "the scrub shows the frame under the pointer while the button is held";
    for (int32_t f = 13; f <= 20; ++f) {
        MoveTo(frameX(f), rulerY);
        Pause(40);
    }
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    Pause(200);
    expectAt(20, "drag");
}

// The two popup buttons under the strip buttons: the background button's popup, its first row clicked, shows the
// "none" toggle selected and leaves the clip without a background once closed by a click elsewhere; the first-frame
// button's popup, its second row clicked, makes the clip count from 1. Escape after trying a row puts the
// background of the opening back. The merge button's menu merges two layers into one. Read back by scripts a second
// start hands over.
TEST_F(TimelineFrameXvfb, TheMergeAndPopupButtonsActOnTheClip) {
    const std::string project = WriteFramesProject(mBase + "/popups.crvp", 320, 200, 12, -1, 0, FrameColour, false);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    // The layer panel open at the start, and scripts that may write their answers.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    const bool shown = WaitForWindow(*run, [&] { return RedColumns(Shoot(), 100).size() == 2; });
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_popups_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_EQ(lines.size(), 2u);
    mLinesTop = lines.front().top;
    const int32_t probeX = lines.back().x - 3;
    const cFrame frame = FindFrame(picture, probeX);
    ASSERT_GE(frame.top, mLinesTop);
    // The popup buttons: the line under the strip buttons, the header column (284 wide) shared by two of 139.
    const int32_t popupsY = frame.lowerRuler + kLine + 2 + kLine / 2;
    const int32_t buttonX[2] = {60, 142 + 60};
    auto ask = [&](const char* command) {
        return AskByHandOver(*run, std::string(command) + "\nanswer=result\n");
    };
    // Opens a button's popup: the box it takes just above the popup buttons' line.
    auto open = [&](int32_t button) {
        const cWindowPicture before = Settled();
        Click(buttonX[button], popupsY);
        cBox box;
        const auto whole = [&](const cWindowPicture& shot) {
            box = PopupAbove(before, shot, popupsY - kLine, buttonX[button], 150);
            return box.right - box.left > 150 && box.bottom - box.top > 50;
        };
        // Measured again on a settled picture: a picture taken mid-draw may hold the popup half drawn.
        if (WaitFor([&] { return whole(Shoot()); }, std::chrono::seconds(30)))
            whole(Settled());
        return box;
    };
    // A row's text inside the popup (content width 191 or 200, rows 17 high and 2 apart).
    auto rowPoint = [](const cBox& box, int32_t contentWidth, int32_t row) {
        const int32_t margin = std::max((box.right - box.left + 1 - contentWidth) / 2, 0);
        return std::pair<int32_t, int32_t>{box.left + margin + 50, box.top + margin + row * 19 + kLine / 2};
    };
    const std::string background = ask("cv_background");
    ASSERT_NE(background, "none");
    // (a) Background: the "none" row clicked, then Escape: the toggle shows it while open, the cancel restores.
    {
        const cBox box = open(0);
        ASSERT_GT(box.right - box.left, 150) << "no background popup";
        const cWindowPicture opened = Settled();
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_popups_xvfb_background.png"), opened));
        const auto [x, y] = rowPoint(box, 191, 0);
        Click(x, y);
        EXPECT_TRUE(WaitFor([&] { return !Difference(opened, Shoot(), box.top, box.bottom + 1).Empty(); },
                            std::chrono::seconds(30)))
            << "the popup did not show the choice";
        PressKey(XK_Escape);
        TakeInput(std::chrono::milliseconds(300));
        EXPECT_EQ(ask("cv_background"), background);
    }
    // (b) The same row kept by a click elsewhere: the clip has no background.
    {
        const cBox box = open(0);
        ASSERT_GT(box.right - box.left, 150) << "no background popup";
        const cWindowPicture opened = Settled();
        const auto [x, y] = rowPoint(box, 191, 0);
        Click(x, y);
        // On a busy machine the program may take the row's click late: the click elsewhere waits for the choice.
        EXPECT_TRUE(WaitFor([&] { return !Difference(opened, Shoot(), box.top, box.bottom + 1).Empty(); },
                            std::chrono::seconds(30)))
            << "the popup did not show the choice";
        Click(box.right + 40, box.bottom + 5);
        EXPECT_TRUE(WaitFor([&] { return ask("cv_background") == "none"; }, std::chrono::seconds(30)))
            << ask("cv_background");
    }
    // (c) The first frame: the second row counts from 1 (the first from 0).
    {
        const std::string first = ask("cv_startframe");
        const int32_t row = first == "1" ? 0 : 1;
        const cBox box = open(1);
        ASSERT_GT(box.right - box.left, 150) << "no first-frame popup";
        const cWindowPicture opened = Settled();
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_popups_xvfb_first.png"), opened));
        const auto [x, y] = rowPoint(box, 200, row);
        Click(x, y);
        EXPECT_TRUE(WaitFor([&] { return !Difference(opened, Shoot(), box.top, box.bottom + 1).Empty(); },
                            std::chrono::seconds(30)))
            << "the popup did not show the choice";
        Click(box.right + 40, box.bottom + 5);
        EXPECT_TRUE(WaitFor([&] { return ask("cv_startframe") == (row == 0 ? "0" : "1"); }, std::chrono::seconds(30)))
            << first << " -> " << ask("cv_startframe");
    }
    // (d) The merge button's menu: with a copy of the layer made by a script, its second row (merge the visible
    // layers), confirmed in the merge options, leaves one layer that shows what the two showed.
    {
        ASSERT_NE(ask("cv_layerduplicate"), "");
        ASSERT_NE(ask("cv_layergetid 1"), "none");
        const cBox canvas = FindColour(Settled(), FrameColour(0), frame.top);
        ASSERT_GT(canvas.count, 1000);
        const cWindowPicture before = Settled();
        Click(kLine / 2, frame.top + kLine / 2);
        cBox menu;
        EXPECT_TRUE(WaitFor(
            [&] {
                menu = Difference(before, Shoot(), frame.top + kLine, picture.height - 60);
                return menu.right - menu.left > 60 && menu.bottom - menu.top > 60;
            },
            std::chrono::seconds(30)))
            << "no merge menu";
        const cWindowPicture opened = Settled();
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_popups_xvfb_merge.png"), opened));
        // The menu opens under the button, a row of 17 pixels per item: the second row is the visible layers'.
        const int32_t rowX = 100;
        const int32_t rowY = frame.top + kLine + kLine + kLine / 2 - 1;
        EXPECT_TRUE(HoverMenuRow(opened, rowX, rowY)) << "the second row does not light up";
        Click(rowX, rowY);
        TakeInput(std::chrono::milliseconds(1000));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_popups_xvfb_merge_options.png"),
                                                 Settled()));
        // The merge options: accepted as they stand.
        PressKey(XK_Return);
        EXPECT_TRUE(WaitFor([&] { return ask("cv_layergetid 1") == "none"; }, std::chrono::seconds(30)))
            << "the layers were not merged";
        EXPECT_EQ(Settled().At(canvas.CentreX(), canvas.CentreY()), FrameColour(0));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("timeline_popups_xvfb_merged.png"),
                                                 Settled()));
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
