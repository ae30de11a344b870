// The built program on a real X server, driven with XTest input: with the effect-stack preview on in split mode 1
// (kept in the settings), the canvas shows the unfiltered image left of the split line and the Blender render right
// of it. The line is drawn red, yellow while the pointer rests by its lower end below the image; dragging it from
// there moves the boundary between unfiltered and filtered pixels with it. A press on the image over the line does
// not move it. Choosing another tool switches the preview off. The pictures are kept as test artefacts
// ("test-artefacts/effect_stack_split_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>

#include "app/internal/effect_stack_xvfb_test_support.h"

namespace {

namespace nSplit = nEffectStackXvfbTest;
using nProgramRunTest::cProgramRun;

constexpr uint32_t kSplitRed = 0xff0000;
constexpr uint32_t kSplitYellow = 0xffff00;

class EffectStackSplitXvfb : public nSplit::cEffectStackXvfbTest {
protected:
    // Probes of the free lower part of the canvas in the image columns [from, to) where the Blender render differs
    // from the image, so that each shows which of the two the canvas shows there.
    std::vector<cPoint> Probes(const cRGBABlock& render, int32_t from, int32_t to) const {
        std::vector<cPoint> points;
        for (int32_t y = 190; y < 290; y += 7)
            for (int32_t x = from; x < to; x += 5)
                if (nSplit::Rgb(render.At(x, y)) != nSplit::FramePixel(0, x, y))
                    points.push_back({x, y});
        return points;
    }
    // How many probes show the unfiltered image and how many the render.
    std::pair<int32_t, int32_t> Shown(const nSplit::cWindowPicture& picture, const cRGBABlock& render,
                                      const std::vector<cPoint>& points) const {
        int32_t unfiltered = 0;
        int32_t filtered = 0;
        for (const cPoint& p : points) {
            const auto [x, y] = Screen(p);
            unfiltered += Near(picture.At(x, y), nSplit::FramePixel(0, p.x, p.y)) ? 1 : 0;
            filtered += Near(picture.At(x, y), nSplit::Rgb(render.At(p.x, p.y))) ? 1 : 0;
        }
        return {unfiltered, filtered};
    }
    // Whether the columns [from, to) show the unfiltered image (true) or the render (false), all but a few probes.
    bool ShowsUnfiltered(const nSplit::cWindowPicture& picture, const cRGBABlock& render, int32_t from, int32_t to,
                         bool unfiltered) const {
        const std::vector<cPoint> points = Probes(render, from, to);
        const auto [source, result] = Shown(picture, render, points);
        const int32_t wanted = int32_t(points.size()) - int32_t(points.size()) / 20;
        return !points.empty() && (unfiltered ? source >= wanted : result >= wanted);
    }
    // Whether the picture shows the colour within a pixel of the column at the row.
    bool LineShows(const nSplit::cWindowPicture& picture, int32_t x, int32_t y, uint32_t colour) const {
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (Near(picture.At(x + dx, y), colour))
                return true;
        return false;
    }
};

TEST_F(EffectStackSplitXvfb, DraggingTheSplitLineBelowTheImageMovesTheBoundaryBetweenUnfilteredAndFilteredPixels) {
    const std::string project = nSplit::WriteMarkedFramesProject(mBase + "/split.crvp", 1);
    std::unique_ptr<cProgramRun> run;
    Start(&run, project, "F6=ShapeRectangle\n[EffectStackGUI]\nPreviewSplitMode=1\nPreviewSplitX=0.5\n");
    if (!Going())
        return;
    OpenPanelWithBlender(*run);
    if (!Going())
        return;
    const std::unique_ptr<cRGBABlock> render = nSplit::BlenderRender(0, nFilterStack::cFSFBlender::kDefaultSeed);

    // Split at column 240: unfiltered on the left, the render on the right; the line is red.
    nSplit::cWindowPicture split;
    ASSERT_TRUE(nSplit::WaitFor(
        [&] {
            split = Settled(8);
            return ShowsUnfiltered(split, *render, 130, 236, true) && ShowsUnfiltered(split, *render, 244, 470, false);
        },
        std::chrono::seconds(60)))
        << "the preview splits at the middle " << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_split_xvfb_middle.png"), split));
    const auto [lineX, imageBottom] = Screen({240, nSplit::kClipHeight - 1});
    EXPECT_TRUE(LineShows(split, lineX, imageBottom + 30, kSplitRed)) << std::hex << split.At(lineX, imageBottom + 30);

    // A press on the image over the line leaves the split where it is.
    const auto [onImageX, onImageY] = Screen({240, 250});
    DragAtEase({onImageX, onImageY}, {{onImageX - 100, onImageY}});
    MoveTo(1200, 1000);
    split = Settled(8);
    EXPECT_TRUE(ShowsUnfiltered(split, *render, 130, 236, true)) << "a press on the image moved the line";

    // Resting by the line's lower end below the image lights it up.
    const int32_t belowY = imageBottom + 5;
    MoveTo(lineX + 3, belowY);
    MoveTo(lineX + 2, belowY);
    nSplit::cWindowPicture hovered;
    EXPECT_TRUE(nSplit::WaitFor(
        [&, lineX = lineX, imageBottom = imageBottom] {
            hovered = Settled(8);
            return LineShows(hovered, lineX, imageBottom + 30, kSplitYellow);
        },
        std::chrono::seconds(20)))
        << "the hovered line is yellow: " << std::hex << hovered.At(lineX, imageBottom + 30);

    // Dragged 100 columns to the left: the boundary follows to column 140.
    DragAtEase({lineX + 2, belowY}, {{lineX + 2 - 100, belowY}});
    MoveTo(1200, 1000);
    nSplit::cWindowPicture moved;
    ASSERT_TRUE(nSplit::WaitFor(
        [&] {
            moved = Settled(8);
            return ShowsUnfiltered(moved, *render, 130, 136, true) && ShowsUnfiltered(moved, *render, 144, 470, false);
        },
        std::chrono::seconds(60)))
        << "the boundary moved to column 140 " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_split_xvfb_moved.png"), moved));
    const auto [movedLineX, movedLineY] = Screen({140, nSplit::kClipHeight - 1});
    EXPECT_TRUE(LineShows(moved, movedLineX, movedLineY + 30, kSplitRed));

    // Another tool chosen (the rectangle, by its key) takes the preview's tool away: the preview goes off, the canvas
    // shows the image as it is and the line is gone.
    const auto [restX, restY] = Screen({300, 150});
    MoveTo(restX, restY);
    PressKey(XK_F6);
    MoveTo(1200, 1000);
    nSplit::cWindowPicture off;
    EXPECT_TRUE(nSplit::WaitFor(
        [&, movedLineX = movedLineX, movedLineY = movedLineY] {
            off = Settled(8);
            return ShowsUnfiltered(off, *render, 144, 470, true) &&
                   !LineShows(off, movedLineX, movedLineY + 30, kSplitRed);
        },
        std::chrono::seconds(30)))
        << "the preview goes off with its tool " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_split_xvfb_off.png"), off));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
