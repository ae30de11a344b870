// The built program on a real X server, on a project of one light clip, with the text tool set up on its command line
// in DejaVu Sans at 48 pixels: a click writes the text "Hello" once, centred on its advance with its baseline through
// the clicked pixel, one run of ink per letter where FreeType puts the letter; then, letter by letter, a mouse drag
// across the canvas writes the letters of "HIL" one per step, as far apart as their advances, in the order of each
// animation mode (once, loop, ping-pong, random), which a script handed over between the strokes chooses (the words in
// double quotes inside single quotes, which the script language hands on as they are). Ctrl+Z takes
// every one of them away again. The pictures are kept as test artefacts ("test-artefacts/text_stroke_xvfb*.png" in
// the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "tools/text/internal/text_measure_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr double kStrokeTextSize = 48;

// A run of columns holding ink: where it starts and ends on the screen.
struct cInkRun {
    int32_t left;
    int32_t right;
    double Centre() const { return (left + right) / 2.0; }
    int32_t Width() const { return right - left + 1; }
};

class TextStrokeXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The runs of columns of the canvas, between the rows, in which the pictures differ, left to right.
    std::vector<cInkRun> InkRuns(const cWindowPicture& a, const cWindowPicture& b, int32_t top, int32_t bottom) const {
        std::vector<cInkRun> runs;
        bool inRun = false;
        for (int32_t x = mCanvas.left; x <= mCanvas.right; ++x) {
            bool changed = false;
            for (int32_t y = std::max(top, mCanvas.top); y <= std::min(bottom, mCanvas.bottom) && !changed; ++y)
                changed = a.At(x, y) != b.At(x, y);
            if (changed && !inRun)
                runs.push_back({x, x});
            if (changed)
                runs.back().right = x;
            inRun = changed;
        }
        return runs;
    }

    // The count of pixels of the canvas in which the pictures differ.
    int32_t Changed(const cWindowPicture& a, const cWindowPicture& b) const {
        int32_t count = 0;
        for (int32_t y = mCanvas.top; y <= mCanvas.bottom; ++y)
            for (int32_t x = mCanvas.left; x <= mCanvas.right; ++x)
                count += a.At(x, y) != b.At(x, y) ? 1 : 0;
        return count;
    }

    // The picture once it differs from the one before, settled.
    cWindowPicture ChangedFrom(const cWindowPicture& before, const nProgramRunTest::cProgramRun& run) {
        cWindowPicture after;
        EXPECT_TRUE(WaitFor(
            [&] {
                after = Shoot();
                return Changed(before, after) > 100;
            },
            std::chrono::seconds(20)))
            << "err: " << run.Err();
        return Settled();
    }

    // Ctrl+Z with the pointer off the canvas; true once the canvas is as it was.
    bool Undone(const cWindowPicture& before, const std::string& artefact) {
        PressKey(XK_z, true);
        cWindowPicture undone;
        const bool back = WaitFor(
            [&] {
                undone = Shoot();
                return Changed(before, undone) == 0;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), undone));
        return back;
    }
};

TEST_F(TextStrokeXvfb, AClickWritesTheTextOnceAndADragWritesOneLetterPerStepInTheAnimationsOrder) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    auto run = StartOnPaper({"cmd=cv_texttool reset",
                             "cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 48 angle off csize 0 copacity 0 "
                             "string Hello"});
    if (!Going())
        return;
    ASSERT_EQ(mCanvas.Width(), kClipWidth) << "the canvas is shown at 100 %";
    ASSERT_EQ(mCanvas.Height(), kClipHeight);

    // The click, right of the middle of the canvas, clear of the panels floating over its left side.
    MoveTo(600, 4);
    const cWindowPicture before = Settled();
    const auto [clickX, clickY] = At(0.7, 0.3);
    Click(clickX, clickY);
    MoveTo(600, 4);
    const cWindowPicture clicked = ChangedFrom(before, *run);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_stroke_xvfb_click.png"), clicked));

    // Centred on its advance, its baseline through the clicked pixel's centre: one text's box, not a smear of several.
    const nTextMeasureTest::cFreeTypeLine hello =
        nTextMeasureTest::MeasureWithFreeType("DejaVu Sans", u"Hello", kStrokeTextSize);
    ASSERT_TRUE(hello.valid);
    const double penX = clickX + 0.5 - hello.advance / 2;
    const double baseline = clickY + 0.5;
    const std::vector<cInkRun> letters =
        InkRuns(before, clicked, int32_t(baseline + hello.top) - 4, int32_t(baseline + hello.bottom) + 4);
    ASSERT_EQ(letters.size(), 5u) << "one run of ink per letter";
    for (size_t i = 0; i < letters.size(); ++i) {
        EXPECT_NEAR(letters[i].left, std::floor(penX + hello.glyphLeft[i]), 1.5) << "letter " << i;
        EXPECT_NEAR(letters[i].right, std::floor(penX + hello.glyphRight[i]), 1.5) << "letter " << i;
    }
    int32_t inkTop = mCanvas.bottom, inkBottom = mCanvas.top;
    for (int32_t y = mCanvas.top; y <= mCanvas.bottom; ++y)
        for (int32_t x = mCanvas.left; x <= mCanvas.right; ++x)
            if (before.At(x, y) != clicked.At(x, y))
                inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
    EXPECT_NEAR(inkTop, std::floor(baseline + hello.top), 1.5);
    EXPECT_NEAR(inkBottom, std::floor(baseline + hello.bottom), 1.5);
    EXPECT_TRUE(Undone(before, "text_stroke_xvfb_click_undone.png")) << "err: " << run->Err();

    // Letter by letter: each letter of HIL known by the width of its ink, and where its ink lies in its cell.
    const char16_t kLetters[] = u"HIL";
    struct cLetterInk {
        double width;  // of the ink
        double centre; // of the ink from the middle of the letter's advance
        double advance;
    };
    std::vector<cLetterInk> inks;
    for (int32_t i = 0; i < 3; ++i) {
        const nTextMeasureTest::cFreeTypeLine one =
            nTextMeasureTest::MeasureWithFreeType("DejaVu Sans", std::u16string(1, kLetters[i]), kStrokeTextSize);
        ASSERT_TRUE(one.valid);
        inks.push_back({one.right - one.left, (one.left + one.right) / 2 - one.advance / 2, one.advance});
    }
    const auto letterOf = [&](const cInkRun& run) {
        int32_t best = -1;
        for (int32_t i = 0; i < 3; ++i)
            if (std::abs(run.Width() - inks[size_t(i)].width) <= 3.0)
                best = i;
        return best;
    };
    EXPECT_FALSE(AskByHandOver(*run, "cv_texttool letter 1 string '\"HIL\"'\nanswer=result\n").empty());

    struct cCase {
        const char* name;
        // The letters' indices in the order they are written; empty: any order.
        std::vector<int32_t> order;
        // The letters the stroke holds: exactly, or at least for the modes that go on.
        size_t count;
        bool exactly;
    };
    const cCase cases[] = {
        {"once", {0, 1, 2}, 3, true},
        {"loop", {0, 1, 2, 0, 1, 2, 0, 1, 2}, 9, false},
        {"ping-pong", {0, 1, 2, 1, 0, 1, 2, 1, 0}, 9, false},
        {"random", {}, 9, false},
    };
    const auto [fromX, strokeY] = At(0.42, 0.75);
    const auto [toX, toY] = At(0.98, 0.75);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(
            AskByHandOver(*run, std::string("cv_texttool anim '\"") + c.name + "\"'\nanswer=result\n").empty());
        MoveTo(600, 4);
        const cWindowPicture clean = Settled();
        Drag({fromX, strokeY}, {{toX, toY}}, 60, 20);
        MoveTo(600, 4);
        const cWindowPicture stroked = ChangedFrom(clean, *run);
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(std::string("text_stroke_xvfb_") + c.name + ".png"), stroked));
        const std::vector<cInkRun> runs = InkRuns(clean, stroked, strokeY - 50, strokeY + 50);
        std::vector<int32_t> written;
        for (const cInkRun& ink : runs)
            written.push_back(letterOf(ink));
        std::string seen;
        for (int32_t letter : written)
            seen += letter >= 0 ? char(kLetters[letter]) : '?';
        if (c.exactly) {
            EXPECT_EQ(written.size(), c.count) << seen;
        } else {
            EXPECT_GE(written.size(), c.count) << seen;
        }
        for (size_t i = 0; i < written.size(); ++i) {
            ASSERT_GE(written[i], 0) << "a letter of the text: " << seen;
            if (!c.order.empty() && i < c.order.size()) {
                EXPECT_EQ(written[i], c.order[i]) << seen << " at " << i;
            }
        }
        // The first letter's advance is centred on the press; each next one a step on: half of each advance.
        ASSERT_FALSE(written.empty());
        EXPECT_NEAR(runs[0].Centre(), fromX + 0.5 + inks[size_t(written[0])].centre, 1.5) << seen;
        for (size_t i = 1; i < written.size(); ++i) {
            const cLetterInk& a = inks[size_t(written[i - 1])];
            const cLetterInk& b = inks[size_t(written[i])];
            const double step = (a.advance + b.advance) / 2 + b.centre - a.centre;
            EXPECT_NEAR(runs[i].Centre() - runs[i - 1].Centre(), step, 1.5) << seen << " at " << i;
        }
        EXPECT_TRUE(Undone(clean, std::string("text_stroke_xvfb_") + c.name + "_undone.png")) << "err: " << run->Err();
    }
}

} // namespace
