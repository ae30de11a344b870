// The built program on a real X server: a key bound to "OpenProjectRecorderPanel" opens the drawing recorder's panel;
// its record button starts a recording, three airbrush strokes dragged with the mouse add frames (the preview shows
// the last), the button pauses it, the slider taken to its start shows the first frame again (the clean paper), and
// the new-drawing button makes a drawing whose Sequence layer plays the recording: its first frame is the paper and
// its last the three strokes. "ToggleProjectRecorderPanel" closes the panel. The pictures are kept as test artefacts
// ("test-artefacts/drawing_recorder_panel_xvfb*.png" in the build tree). While the slider is away from its end the
// preview stays on the frame it shows, and follows the last frame again once the slider is back at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace nDrawingRecorderPanelXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

class DrawingRecorderPanelXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The frame the preview shows: the box of its paper-coloured pixels within the preview's box (empty while the
    // preview is cleared), and the pixels in it clearly darker than the paper (ink).
    static int32_t InkShown(const cWindowPicture& picture, const cBox& preview, bool* shown) {
        cBox paper;
        for (int32_t y = preview.top; y <= preview.bottom; ++y)
            for (int32_t x = preview.left; x <= preview.right; ++x)
                if (IsWithinStep(picture.At(x, y), kPaper, 4)) {
                    paper.left = std::min(paper.left, x);
                    paper.right = std::max(paper.right, x);
                    paper.top = std::min(paper.top, y);
                    paper.bottom = std::max(paper.bottom, y);
                    ++paper.count;
                }
        *shown = paper.count > 3000;
        int32_t n = 0;
        for (int32_t y = paper.top; y <= paper.bottom; ++y)
            for (int32_t x = paper.left; x <= paper.right; ++x)
                n += (picture.At(x, y) & 0xff) + 30 < (kPaper & 0xff) ? 1 : 0;
        return n;
    }

    // A stroke across the canvas at the height (a fraction of the clip's), in steps the program sees one by one.
    void StrokeAt(double fy) {
        const auto [x0, y0] = At(0.15, fy);
        const auto [x1, y1] = At(0.85, fy);
        Drag({x0, y0}, {{x1, y1}}, 30, 40);
        TakeInput(std::chrono::milliseconds(150));
    }
};

// The first three numbers of an answer ("R G B A"), as 0xRRGGBB; 0xffffffff when it has fewer.
uint32_t AnswerColour(const std::string& answer) {
    std::istringstream in(answer);
    uint32_t r = 0, g = 0, b = 0;
    if (!(in >> r >> g >> b))
        return 0xffffffff;
    return (r << 16) | (g << 8) | b;
}

TEST_F(DrawingRecorderPanelXvfb, ThePanelRecordsStrokesPlaysThemBackAndMakesADrawingOfThem) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                               "[Keyboard]\nF5=OpenProjectRecorderPanel\n"
                                               "F7=ToggleProjectRecorderPanel\n"));
    auto run = StartOnPaper({"cmd=cv_pen 8 csize 0 cpower 0"});
    if (!Going())
        return;
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture picture;
    // The window opens left of the canvas, right of the tools column.
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = BoxWhere(picture.width, 40, mCanvas.top - 2, [&](int32_t x, int32_t y) {
                return x >= 200 && x < mCanvas.left - 2 && before.At(x, y) != picture.At(x, y);
            });
            return panel.Width() > 150 && panel.Height() > 180;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("drawing_recorder_panel_xvfb_open.png"),
                                             picture));
    // 191 pixels wide; below the title the source field, the preview square and the row of the slider and the three
    // buttons.
    EXPECT_LE(panel.Width(), 196);
    const cBox preview{panel.left + 22, panel.top + 50, panel.left + 168, panel.top + 195, 1};
    const std::pair<int32_t, int32_t> record{panel.left + 128, panel.top + 213};
    const std::pair<int32_t, int32_t> newDrawing{panel.left + 151, panel.top + 213};
    bool shown = true;
    InkShown(picture, preview, &shown);
    EXPECT_FALSE(shown) << "the preview is cleared while there is no recording";

    // Record, three strokes: the preview follows the last frame, which shows them.
    const cWindowPicture idle = Settled(4);
    Click(record.first, record.second);
    MoveTo(1200, 1000);
    for (const double fy : {0.3, 0.5, 0.7}) {
        StrokeAt(fy);
        MoveTo(1200, 1000);
        TakeInput(std::chrono::milliseconds(200));
    }
    const bool recorded = WaitFor([&] { return InkShown(picture = Settled(4), preview, &shown) > 60 && shown; },
                                  std::chrono::seconds(20));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("drawing_recorder_panel_xvfb_recorded.png"),
                                             picture));
    ASSERT_TRUE(recorded) << run->Err();
    // The record button became the pause button.
    cBox button{record.first - 8, record.second - 8, record.first + 8, record.second + 8, 1};
    EXPECT_FALSE(Difference(idle, picture, button.top, button.bottom + 1).Empty());

    // Pause, then the slider's knob dragged from its end to its start: the preview plays back to the first frame, the
    // paper before the strokes.
    Click(record.first, record.second);
    TakeInput(std::chrono::milliseconds(300));
    DragAtEase({panel.left + 108, record.second}, {{panel.left + 2, record.second}});
    MoveTo(1200, 1000);
    const bool playedBack = WaitFor([&] { return InkShown(picture = Settled(4), preview, &shown) == 0 && shown; },
                                    std::chrono::seconds(20));
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("drawing_recorder_panel_xvfb_first_frame.png"), picture));
    ASSERT_TRUE(playedBack) << run->Err();

    // Recording again with the slider away from its end: the preview stays on the frame the slider shows, until the
    // slider is taken to its end again and the preview follows the last frame, the new stroke in it.
    Click(record.first, record.second);
    MoveTo(1200, 1000);
    StrokeAt(0.9);
    MoveTo(1200, 1000);
    Pause(600);
    EXPECT_EQ(InkShown(picture = Settled(4), preview, &shown), 0) << "the preview stays where the slider is";
    DragAtEase({panel.left + 10, record.second}, {{panel.left + 118, record.second}});
    MoveTo(1200, 1000);
    const bool following = WaitFor([&] { return InkShown(picture = Settled(4), preview, &shown) > 60 && shown; },
                                   std::chrono::seconds(20));
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("drawing_recorder_panel_xvfb_following.png"), picture));
    ASSERT_TRUE(following) << run->Err();
    Click(record.first, record.second);
    TakeInput(std::chrono::milliseconds(300));

    // The new-drawing button: the new drawing is current, one Sequence layer of the recorded frames.
    const std::string oldClip = AskByHandOver(*run, "cv_clipcurrentid\nanswer=result\n");
    Click(newDrawing.first, newDrawing.second);
    MoveTo(1200, 1000);
    ASSERT_TRUE(WaitFor([&] { return AskByHandOver(*run, "cv_clipcurrentid\nanswer=result\n") != oldClip; },
                        std::chrono::seconds(20)));
    const std::string info = AskByHandOver(*run, "cv_layerinfo 0\nanswer=result\n");
    // "ON position density "name" type first last ...": the new layer has no name.
    std::istringstream words(info);
    std::string word;
    int32_t first = -1, last = -1;
    while (words >> word && word != "Sequence") {
    }
    ASSERT_EQ(word, "Sequence") << info;
    words >> first >> last;
    // The frame of the start and at least one of each stroke.
    EXPECT_EQ(first, 0) << info;
    EXPECT_GE(last - first + 1, 4) << info;
    // Its first frame is the clean paper, its last shows the middle stroke; the stroke's place in the clip.
    const std::string probe = " 240 150\nanswer=result\n";
    EXPECT_EQ(AnswerColour(AskByHandOver(*run, "cv_layerimage " + std::to_string(first) + "\ncv_getpixel" + probe)),
              kPaper);
    const uint32_t inked =
        AnswerColour(AskByHandOver(*run, "cv_layerimage " + std::to_string(last) + "\ncv_getpixel" + probe));
    EXPECT_LT(inked & 0xff, kPaper & 0xff) << std::hex << inked;
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("drawing_recorder_panel_xvfb_drawing.png"),
                                             Settled(8)));

    // The toggle closes the panel.
    PressKey(XK_F7);
    EXPECT_TRUE(WaitFor([&] { return Difference(before, Settled(4), panel.top + 4, panel.top + 5).Empty(); },
                        std::chrono::seconds(10)));
}

} // namespace
} // namespace nDrawingRecorderPanelXvfbTests
