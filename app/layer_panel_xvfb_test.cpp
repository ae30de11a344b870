// The built program on a real X server, given a project on its command line: the layer panel is docked along the
// bottom of the main window with the timeline in it, the red lines at the edges of the current frame's column run
// down it, and the canvas lies above it. The picture is kept as a test artefact
// ("test-artefacts/layer_panel_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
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

constexpr int32_t kLayerPanelClipWidth = 480;
constexpr int32_t kLayerPanelClipHeight = 300;
constexpr uint32_t kLayerPanelQuarters[4] = {0xd23c1e, 0x28b450, 0x3246be, 0xe6be28};

uint32_t LayerPanelQuarterAt(int32_t x, int32_t y) {
    return kLayerPanelQuarters[(y < kLayerPanelClipHeight / 2 ? 0 : 2) + (x < kLayerPanelClipWidth / 2 ? 0 : 1)];
}

// The box over the canvas's four quarters above the row `below`; empty while one of them is missing.
cBox CanvasBox(const cWindowPicture& picture, int32_t below = 1 << 30) {
    cBox all;
    for (uint32_t colour : kLayerPanelQuarters) {
        const cBox box = FindColour(picture, colour, below);
        if (box.count < 100)
            return cBox();
        all.left = std::min(all.left, box.left);
        all.top = std::min(all.top, box.top);
        all.right = std::max(all.right, box.right);
        all.bottom = std::max(all.bottom, box.bottom);
        all.count += box.count;
    }
    return all;
}

class LayerPanelXvfb : public cXvfbProgramTest {};

TEST_F(LayerPanelXvfb, DockedAtTheBottomWithTheTimelineAndTheCanvasAboveIt) {
    const std::string project =
        WriteOneClipProject(mBase + "/quarters.crvp", kLayerPanelClipWidth, kLayerPanelClipHeight, LayerPanelQuarterAt);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    LaunchWithTheLayerPanel(&run, project);
    if (!Going())
        return;

    const bool shown = WaitForWindow(*run, [&] {
        const cWindowPicture picture = Shoot();
        return !CanvasBox(picture).Empty() && !RedColumns(picture, 100).empty();
    });
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_panel_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    // The panel's lines: the current frame 0's right edge (its left edge is the frames' left edge, where no line is
    // drawn) runs down most of the panel, in the lower part of the window, right of the layer names column.
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_FALSE(lines.empty());
    const cLineColumn line = lines.front();
    EXPECT_GT(line.x, 301) << "the line lies right of the names column";
    EXPECT_GT(line.top, picture.height / 4) << "the panel is docked at the bottom";
    EXPECT_GT(line.bottom, picture.height * 3 / 4) << "the panel reaches down to the bottom";
    EXPECT_GE(line.bottom - line.top + 1, 200);

    // The canvas lies above the panel, whole: the free area ends where the panel begins. (The layer's row shows the
    // image as a thumbnail in the panel: the canvas is the clip's full size above the panel.)
    const cBox canvas = CanvasBox(picture, line.top);
    EXPECT_EQ(canvas.Width(), kLayerPanelClipWidth);
    EXPECT_EQ(canvas.Height(), kLayerPanelClipHeight);
    ASSERT_FALSE(canvas.Empty());
    EXPECT_LT(canvas.bottom, line.top) << "canvas " << canvas.top << ".." << canvas.bottom << ", panel from "
                                       << line.top;
    EXPECT_GT(canvas.top, 0);

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
