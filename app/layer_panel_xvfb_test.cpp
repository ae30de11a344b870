// The built program on a real X server, given a project on its command line: the layer panel is docked along the
// bottom of the main window with the timeline in it, the red lines at the edges of the current frame's column run
// down it, and the canvas lies above it. The picture is kept as a test artefact
// ("test-artefacts/layer_panel_xvfb.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kClipWidth = 480;
constexpr int32_t kClipHeight = 300;
constexpr uint32_t kQuarters[4] = {0xd23c1e, 0x28b450, 0x3246be, 0xe6be28};
// The current-frame lines are a strong red on the grey panel (the screen shows the translucent line colour blended).
bool IsLineRed(uint32_t colour) {
    const uint32_t red = (colour >> 16) & 0xff, green = (colour >> 8) & 0xff, blue = colour & 0xff;
    return red >= 150 && green < 40 && blue < 40;
}

uint32_t QuarterAt(int32_t x, int32_t y) {
    return kQuarters[(y < kClipHeight / 2 ? 0 : 2) + (x < kClipWidth / 2 ? 0 : 1)];
}

// The box over the canvas's four quarters; empty while one of them is missing.
cBox CanvasBox(const cWindowPicture& picture) {
    cBox all;
    for (uint32_t colour : kQuarters) {
        const cBox box = FindColour(picture, colour);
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

// The columns that show the line colour over at least `length` rows, each with its first and last row.
struct cColumn {
    int32_t x = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};
std::vector<cColumn> RedColumns(const cWindowPicture& picture, int32_t length) {
    std::vector<cColumn> columns;
    for (int32_t x = 0; x < picture.width; ++x) {
        int32_t count = 0, top = -1, bottom = -1;
        for (int32_t y = 0; y < picture.height; ++y) {
            if (!IsLineRed(picture.At(x, y)))
                continue;
            ++count;
            if (top < 0)
                top = y;
            bottom = y;
        }
        if (count >= length)
            columns.push_back({x, top, bottom});
    }
    return columns;
}

class LayerPanelXvfb : public cXvfbProgramTest {};

TEST_F(LayerPanelXvfb, DockedAtTheBottomWithTheTimelineAndTheCanvasAboveIt) {
    const std::string project = WriteOneClipProject(mBase + "/quarters.crvp", kClipWidth, kClipHeight, QuarterAt);
    ASSERT_TRUE(std::filesystem::exists(project));
    if (!mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    // The layer panel was open at the end of the last run: it opens at the start.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                              "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
    auto run = Start({mProgram, project}, DisplayEnvironment(mServer.DisplayName()));
    mPeer = XOpenDisplay(mServer.DisplayName().c_str());
    ASSERT_NE(mPeer, nullptr);

    const bool shown = WaitFor(
        [&] {
            mWindow = nWindowPicture::FindProgramWindow(mPeer);
            if (mWindow == 0 || run->Out().find("LINUX64") == std::string::npos)
                return false;
            const cWindowPicture picture = Shoot();
            return !CanvasBox(picture).Empty() && !RedColumns(picture, 100).empty();
        },
        kPatience);
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_panel_xvfb.ppm"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    // The panel's lines: the current frame 0's right edge (its left edge is the frames' left edge, where no line is
    // drawn) runs down most of the panel, in the lower part of the window, right of the layer names column.
    const std::vector<cColumn> lines = RedColumns(picture, 100);
    ASSERT_FALSE(lines.empty());
    const cColumn line = lines.front();
    EXPECT_GT(line.x, 301) << "the line lies right of the names column";
    EXPECT_GT(line.top, picture.height / 4) << "the panel is docked at the bottom";
    EXPECT_GT(line.bottom, picture.height * 3 / 4) << "the panel reaches down to the bottom";
    EXPECT_GE(line.bottom - line.top + 1, 200);

    // The canvas lies above the panel, whole: the free area ends where the panel begins.
    const cBox canvas = CanvasBox(picture);
    ASSERT_FALSE(canvas.Empty());
    EXPECT_LT(canvas.bottom, line.top) << "canvas " << canvas.top << ".." << canvas.bottom << ", panel from "
                                       << line.top;
    EXPECT_GT(canvas.top, 0);

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
