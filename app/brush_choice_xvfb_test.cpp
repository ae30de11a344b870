// The built program on a real X server, given a project of one clip of upright stripes: every brush is chosen by a
// click on its button in the tools panel and paints a stroke dragged across the stripes with the mouse. The pixels
// along each stroke change, the pixels between the strokes stay as they were, and the picture is kept as a test
// artefact ("test-artefacts/brush_choice_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kBrushChoiceClipWidth = 960;
constexpr int32_t kBrushChoiceClipHeight = 600;
constexpr uint32_t kLight = 0xd2dce6;
constexpr uint32_t kWarm = 0xe6c8a0;

// The tools panel's button frame: ten square buttons in two rows of five, centred in the window's width, below the
// title bar (interface units, at scale 1 under the test's server).
constexpr int32_t kBrushChoicePanelWidth = 191;
constexpr int32_t kButtonSize = 25;
constexpr int32_t kButtonStep = 28;
constexpr int32_t kButtonBlockWidth = 137;
constexpr int32_t kTitleHeight = 24;
constexpr int32_t kToolBarBottom = 60;
constexpr int32_t kStatusBarHeight = 40;

struct cBrushButton {
    const char* name;
    int32_t row;
    int32_t place;
};

// Every brush of the panel, in the order the test paints them, each on its own line of the clip.
const std::vector<cBrushButton> kBrushes = {
    {"pen", 0, 0},       {"pencil", 0, 1},   {"eraser", 0, 2},    {"mechanical pencil", 0, 3},
    {"oil brush", 0, 4}, {"airbrush", 1, 0}, {"wet brush", 1, 1}, {"special brush", 1, 2},
};

class BrushChoiceXvfb : public nCanvasStrokeXvfbTest::cCanvasStrokeXvfbTest {
protected:
    void ToggleToolsPanel() const { PressKeyWith(XK_Shift_L, XK_a); }
};


TEST_F(BrushChoiceXvfb, EveryBrushChosenFromTheToolsPanelPaintsItsStroke) {
    mProject = WriteOneClipProject(mBase + "/stripes.crvp", kBrushChoiceClipWidth, kBrushChoiceClipHeight,
                                   [](int32_t x, int32_t) { return (x / 6) % 2 ? kWarm : kLight; });
    // Small sizes for every brush, so that the strokes keep apart, and full strength whatever the mouse's speed; each
    // command also makes its brush current, the clicks below choose them again one by one. The special brush keeps its
    // own mode ("toolmode"): the mode handed over from the brush before is none of its own, and would paint nothing.
    auto run = StartOnPaper({"cmd=cv_pen 3 csize 0 cpower 0", "cmd=cv_pencil 4 csize 0 cpower 0",
                             "cmd=cv_eraser 5 csize 0 cpower 0", "cmd=cv_point cpower 0",
                             "cmd=cv_oil 5 csize 0 cpower 0", "cmd=cv_airbrush 5 csize 0 cpower 0",
                             "cmd=cv_wet 5 csize 0 cpower 0", "cmd=cv_special toolmode size 6 csize 0 cpower 0"},
                            kLight);
    if (!Going())
        return;
    // The pointer rests over the menu bar, where no tool shows a preview.
    MoveTo(600, 4);
    const cWindowPicture withPanel = Settled();
    mCanvas = FindColour(withPanel, kLight);

    // Where the tools panel is: what goes when Shift+A hides it, and comes back when it shows it again (below the
    // tool bar, whose panel button changes with it).
    ToggleToolsPanel();
    cWindowPicture withoutPanel;
    ASSERT_TRUE(WaitFor(
        [&] {
            withoutPanel = Shoot();
            return Difference(withPanel, withoutPanel).count > 1000;
        },
        std::chrono::seconds(20)));
    withoutPanel = Settled();
    // The status bar at the bottom is left out: its load meter changes on its own.
    const cBox panel = Difference(withPanel, withoutPanel, kToolBarBottom, withPanel.height - kStatusBarHeight);
    ToggleToolsPanel();
    ASSERT_TRUE(WaitFor([&] { return Difference(withoutPanel, Shoot(), kToolBarBottom).count >= panel.count / 2; },
                        std::chrono::seconds(20)));
    // Docked in the left bin, the panel's left border lies outside the bin's area: the buttons are centred in what
    // shows of it, within a pixel.
    ASSERT_GE(panel.Width(), kBrushChoicePanelWidth - 1);
    const int32_t buttonsLeft = panel.left + (panel.Width() - kButtonBlockWidth) / 2;
    const int32_t buttonsTop = panel.top + kTitleHeight + 2;

    // Each brush strokes its own line across the stripes, right of the panels that float over the canvas.
    const cWindowPicture before = Settled();
    std::vector<int32_t> lines;
    std::vector<std::vector<uint32_t>> titles;
    for (size_t i = 0; i < kBrushes.size(); ++i) {
        const cBrushButton& brush = kBrushes[i];
        Click(buttonsLeft + brush.place * kButtonStep + kButtonSize / 2,
              buttonsTop + brush.row * kButtonStep + kButtonSize / 2);
        MoveTo(600, 4);
        // The panel's title names the chosen brush.
        const cWindowPicture chosen = Settled();
        std::vector<uint32_t> title;
        for (int32_t y = panel.top + 2; y < panel.top + kTitleHeight - 2; ++y)
            for (int32_t x = panel.left + 2; x < panel.left + kBrushChoicePanelWidth - 40; ++x)
                title.push_back(chosen.At(x, y));
        titles.push_back(std::move(title));
        const double line = 0.1 + 0.8 * double(i) / double(kBrushes.size() - 1);
        const auto from = At(0.5, line);
        const auto to = At(0.9, line);
        lines.push_back(from.second);
        Drag(from, {to}, 20, 40);
        MoveTo(600, 4);
        TakeInput(std::chrono::milliseconds(200));
    }
    const cWindowPicture after = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("brush_choice_xvfb.png"), after));

    for (size_t i = 0; i < titles.size(); ++i)
        for (size_t j = i + 1; j < titles.size(); ++j)
            EXPECT_NE(titles[i], titles[j]) << kBrushes[i].name << " and " << kBrushes[j].name << " have one title";

    // Along each stroke: in most short upright probes across the line, some pixel changed.
    for (size_t i = 0; i < kBrushes.size(); ++i) {
        SCOPED_TRACE(kBrushes[i].name);
        int32_t changedProbes = 0;
        constexpr int32_t kProbes = 10;
        for (int32_t p = 0; p < kProbes; ++p) {
            const int32_t x = At(0.55 + 0.3 * p / (kProbes - 1), 0).first;
            bool changed = false;
            for (int32_t dy = -3; dy <= 3; ++dy)
                changed |= after.At(x, lines[i] + dy) != before.At(x, lines[i] + dy);
            changedProbes += changed ? 1 : 0;
        }
        EXPECT_GE(changedProbes, kProbes * 7 / 10);
    }
    // Between the strokes, and left of where they begin, the stripes are untouched.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const int32_t y = (lines[i] + lines[i + 1]) / 2;
        for (double fx : {0.6, 0.7, 0.8}) {
            const int32_t x = At(fx, 0).first;
            EXPECT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
        }
    }
    for (int32_t line : lines) {
        const int32_t x = At(0.4, 0).first;
        EXPECT_EQ(after.At(x, line), before.At(x, line)) << x << "," << line;
    }
}

} // namespace
