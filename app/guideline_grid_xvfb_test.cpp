// The built program on a real X server, given a project whose clip keeps a grid guideline in its settings: the grid is
// drawn over the canvas, and a mouse drag with the pen (radius 8) just below one of its horizontal lines paints along
// that line instead, because every pointer sample snaps to the nearest grid intersection before the brush sees it. The
// picture is kept as a test artefact ("test-artefacts/guideline_grid_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guideline_grid.h"
#include "guidelines/guidelines.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// The grid: vertical lines every 40 pixels, horizontal lines at y = 50, 200 and 350. The drag runs from canvas
// y = 252 up to 228 (kStrokeFrom, kStrokeTo), so every sample is nearest to the line at y = 200.
constexpr double kCellWidth = 40;
constexpr double kCellHeight = 150;
constexpr double kLineY = 200;

// The paper project of one 480 x 300 clip whose settings hold the grid.
std::string WriteGridProject(const std::string& path) {
    InstallClipGuidelines();
    WriteOneClipProject(
        path, kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; },
        [](cMultiProject* clip) {
            EXPECT_TRUE(AddGuideline(clip, kGuidelineGrid));
            auto* grid = static_cast<cGuidelineGrid*>(clip->mGuidelines->GetAt(0));
            grid->SetY(kLineY);
            grid->SetCellWidth(kCellWidth);
            grid->SetCellHeight(kCellHeight);
        });
    RemoveClipGuidelines();
    return path;
}

class GuidelineGridXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(GuidelineGridXvfb, AStrokeDrawnNearAGridLineLandsOnIt) {
    mProject = WriteGridProject(mBase + "/grid.crvp");
    auto run = StartOnPaper({"cmd=cv_pen 8 csize 0 cpower 0"});
    if (!Going())
        return;
    // The canvas at 100 %: canvas pixel (x, y) shows at mCanvas.left + x, mCanvas.top + y.
    auto screen = [this](double x, double y) -> cProbe {
        return {mCanvas.left + int32_t(x), mCanvas.top + int32_t(y)};
    };

    // The grid shows before anything is drawn: along a row of the canvas away from the stroke, its vertical lines
    // (one every 40 pixels) tint the paper blue.
    cWindowPicture picture = Settled();
    int32_t tinted = 0;
    for (int32_t x = 0; x < kClipWidth; ++x) {
        const uint32_t colour = picture.At(screen(x, 120).first, screen(x, 120).second);
        if (colour != kPaper) {
            ++tinted;
            EXPECT_GT(colour & 0xff, (colour >> 16) & 0xff) << x << ": " << std::hex << colour;
        }
    }
    EXPECT_GE(tinted, kClipWidth / int32_t(kCellWidth) - 1);
    EXPECT_LE(tinted, 3 * kClipWidth / int32_t(kCellWidth));

    // Just below the grid line (clear of its tint), between its vertical lines, along the middle of the snapped
    // stroke: paper before the drag.
    std::vector<cProbe> onLine;
    for (const double x : {267.0, 307.0, 347.0, 387.0})
        onLine.push_back(screen(x, kLineY + 5));
    for (const auto& [x, y] : onLine)
        ASSERT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    const std::vector<cProbe> drag = DragStroke(24);
    const bool painted = WaitForProbes(onLine, IsNotPaper, picture, "guideline_grid_xvfb.png");
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : onLine) {
        const uint32_t colour = picture.At(x, y);
        // Paint of the black pen: darker than the paper in every channel.
        EXPECT_LT(colour & 0xff, kPaper & 0xff) << x << "," << y;
        EXPECT_LT((colour >> 8) & 0xff, (kPaper >> 8) & 0xff) << x << "," << y;
        EXPECT_LT((colour >> 16) & 0xff, (kPaper >> 16) & 0xff) << x << "," << y;
    }
    // Where the pointer went (30 to 50 pixels below the line) the paper stays untouched.
    // (probes next to a vertical grid line would see its tint).
    for (const auto& [x, y] : drag) {
        const int32_t fromLine = (x - mCanvas.left) % int32_t(kCellWidth);
        if (fromLine > 2 && fromLine < int32_t(kCellWidth) - 2) {
            EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
        }
    }
    ExpectPaperAway(picture);
}

} // namespace
