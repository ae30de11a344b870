// The built program on a real X server, on a project of one light clip: the text tool is chosen by a click on its
// button in the tools panel and a click on the canvas writes its text there. What the window shows changed only
// inside the box FreeType gives for the text at the click, one run of columns per letter; Ctrl+Z takes it away. The
// pictures are kept as test artefacts ("test-artefacts/text_tool_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "tools/text/internal/text_measure_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nCanvasStrokeXvfbTest::kClipHeight;
using nCanvasStrokeXvfbTest::kClipWidth;
using nCanvasStrokeXvfbTest::kPaper;

// The tools panel's button frame (interface units, at scale 1 under the test's server): ten square buttons in two
// rows of five, centred in the panel's width, below its title bar; the text tool's button is the fourth of the
// second row.
constexpr int32_t kToolTextPanelButtonSize = 25;
constexpr int32_t kToolTextPanelButtonStep = 28;
constexpr int32_t kToolTextPanelButtonBlockWidth = 137;
constexpr int32_t kToolTextPanelTitleHeight = 24;
constexpr int32_t kToolTextPanelToolBarBottom = 60;
constexpr int32_t kToolTextPanelStatusBarHeight = 40;
constexpr int32_t kToolTextButtonRow = 1;
constexpr int32_t kToolTextButtonPlace = 3;
constexpr double kToolTextSize = 60;

class TextToolXvfb : public nCanvasStrokeXvfbTest::cCanvasStrokeXvfbTest {
protected:
    // The box of the screen pixels that differ between the pictures within the canvas and within reach of the point,
    // leaving out whatever else on the screen follows a change of the picture (thumbnails, labels).
    cBox ChangedNear(const cWindowPicture& a, const cWindowPicture& b, int32_t x, int32_t y) const {
        cBox box;
        for (int32_t py = std::max(mCanvas.top, y - 120); py <= std::min(mCanvas.bottom, y + 120); ++py)
            for (int32_t px = std::max(mCanvas.left, x - 200); px <= std::min(mCanvas.right, x + 200); ++px)
                if (a.At(px, py) != b.At(px, py)) {
                    box.left = std::min(box.left, px), box.right = std::max(box.right, px);
                    box.top = std::min(box.top, py), box.bottom = std::max(box.bottom, py);
                    ++box.count;
                }
        return box;
    }
};

TEST_F(TextToolXvfb, TheTextToolChosenFromTheToolsPanelWritesItsTextWhereTheCanvasIsClicked) {
    // The text tool's settings, then the airbrush current: the click on the button below chooses the text tool.
    auto run = StartOnPaper({"cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 60 angle off csize 0 copacity 0 "
                             "string HIL",
                             "cmd=cv_airbrush 5"});
    if (!Going())
        return;
    MoveTo(600, 4);
    const cWindowPicture withPanel = Settled();
    mCanvas = FindColour(withPanel, kPaper);

    // Where the tools panel is: what goes when Shift+A hides it.
    PressKeyWith(XK_Shift_L, XK_a);
    cWindowPicture withoutPanel;
    ASSERT_TRUE(WaitFor(
        [&] {
            withoutPanel = Shoot();
            return Difference(withPanel, withoutPanel).count > 1000;
        },
        std::chrono::seconds(20)));
    withoutPanel = Settled();
    const cBox panel = Difference(withPanel, withoutPanel, kToolTextPanelToolBarBottom,
                                  withPanel.height - kToolTextPanelStatusBarHeight);
    PressKeyWith(XK_Shift_L, XK_a);
    ASSERT_TRUE(
        WaitFor([&] { return Difference(withoutPanel, Shoot(), kToolTextPanelToolBarBottom).count >= panel.count / 2; },
                std::chrono::seconds(20)));
    // The panel's title, which names the current tool.
    const auto title = [&](const cWindowPicture& picture) {
        std::vector<uint32_t> pixels;
        for (int32_t y = panel.top + 2; y < panel.top + kToolTextPanelTitleHeight - 2; ++y)
            for (int32_t x = panel.left + 2; x < panel.left + panel.Width() - 40; ++x)
                pixels.push_back(picture.At(x, y));
        return pixels;
    };
    const std::vector<uint32_t> airbrushTitle = title(Settled());
    const int32_t buttonsLeft = panel.left + (panel.Width() - kToolTextPanelButtonBlockWidth) / 2;
    const int32_t buttonsTop = panel.top + kToolTextPanelTitleHeight + 2;
    Click(buttonsLeft + kToolTextButtonPlace * kToolTextPanelButtonStep + kToolTextPanelButtonSize / 2,
          buttonsTop + kToolTextButtonRow * kToolTextPanelButtonStep + kToolTextPanelButtonSize / 2);
    MoveTo(600, 4);
    const cWindowPicture before = Settled();
    mCanvas = FindColour(before, kPaper);
    EXPECT_NE(title(before), airbrushTitle) << "the panel shows the text tool";

    // A click right of the middle of the canvas, clear of the panels floating over its left side.
    const auto [clickX, clickY] = At(0.6, 0.5);
    Click(clickX, clickY);
    MoveTo(600, 4);
    cWindowPicture after;
    ASSERT_TRUE(WaitFor(
        [&, clickX = clickX, clickY = clickY] {
            after = Shoot();
            return ChangedNear(before, after, clickX, clickY).count > 100;
        },
        std::chrono::seconds(20)))
        << "err: " << run->Err();
    after = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_tool_xvfb.png"), after));

    // The text in clip pixels, centred on its advance with its baseline through the clicked pixel's centre, then on
    // the screen at the canvas's scale.
    const nTextMeasureTest::cFreeTypeLine line =
        nTextMeasureTest::MeasureWithFreeType("DejaVu Sans", u"HIL", kToolTextSize);
    ASSERT_TRUE(line.valid);
    const double scale = double(mCanvas.Width()) / kClipWidth;
    ASSERT_NEAR(double(mCanvas.Height()) / kClipHeight, scale, 0.02);
    const double clipX = std::floor((clickX - mCanvas.left) / scale) + 0.5;
    const double clipY = std::floor((clickY - mCanvas.top) / scale) + 0.5;
    const double penX = clipX - line.advance / 2;
    const auto screenX = [&](double x) { return mCanvas.left + x * scale; };
    const auto screenY = [&](double y) { return mCanvas.top + y * scale; };
    const double tolerance = scale + 2;

    const cBox ink = ChangedNear(before, after, clickX, clickY);
    EXPECT_NEAR(ink.left, screenX(penX + line.left), tolerance);
    EXPECT_NEAR(ink.right, screenX(penX + line.right), tolerance);
    EXPECT_NEAR(ink.top, screenY(clipY + line.top), tolerance);
    EXPECT_NEAR(ink.bottom, screenY(clipY + line.bottom), tolerance);
    // One run of changed columns per letter, each starting where its letter's ink does.
    std::vector<int32_t> runStarts;
    bool inRun = false;
    for (int32_t x = ink.left; x <= ink.right; ++x) {
        bool changed = false;
        for (int32_t y = ink.top; y <= ink.bottom && !changed; ++y)
            changed = after.At(x, y) != before.At(x, y);
        if (changed && !inRun)
            runStarts.push_back(x);
        inRun = changed;
    }
    ASSERT_EQ(runStarts.size(), 3u) << "one run of ink per letter";
    for (size_t i = 0; i < runStarts.size(); ++i)
        EXPECT_NEAR(runStarts[i], screenX(penX + line.glyphLeft[i]), tolerance) << "letter " << i;

    // Ctrl+Z with the pointer off the canvas: the paper comes back where the text was.
    PressKey(XK_z, true);
    cWindowPicture undone;
    const bool gone = WaitFor(
        [&, clickX = clickX, clickY = clickY] {
            undone = Shoot();
            return ChangedNear(before, undone, clickX, clickY).count == 0;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_tool_xvfb_undone.png"), undone));
    EXPECT_TRUE(gone) << "err: " << run->Err();
}

} // namespace
