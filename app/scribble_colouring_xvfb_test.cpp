// The built program on a real X server, given a project of a line drawing (a box split into three regions by two
// walls, the second wall with a gap of 2 pixels) and a Scribbles layer above it that follows the drawing: a script a
// second start hands over paints one stroke of its own colour into each region with the speed-fill brush, and the
// display the program then saves shows every region in its stroke's colour, pixel for pixel as a flood fill of the
// drawing with its gap closed finds the regions, while the paper outside the box takes none of the colours.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kDrawingWidth = 240;
constexpr int32_t kDrawingHeight = 150;

// The walls of the drawing, 2 pixels thick: {x0, y0, x1, y1} with x1, y1 excluded.
constexpr int32_t kWalls[][4] = {{20, 20, 220, 22},   {20, 128, 220, 130}, {20, 20, 22, 130},
                                 {218, 20, 220, 130}, {85, 20, 87, 130},   {150, 20, 152, 130}};
// The gap in the second inner wall.
constexpr int32_t kGapTop = 74;
constexpr int32_t kGapRows = 2;

bool IsWall(int32_t x, int32_t y, bool closed) {
    if (!closed && x >= 150 && x < 152 && y >= kGapTop && y < kGapTop + kGapRows)
        return false;
    for (const auto& w : kWalls)
        if (x >= w[0] && x < w[2] && y >= w[1] && y < w[3])
            return true;
    return false;
}

// The paper reached from a seed by a 4-connected flood fill of the drawing with its gap closed.
std::vector<uint8_t> ClosedRegion(int32_t sx, int32_t sy) {
    std::vector<uint8_t> reached(size_t(kDrawingWidth) * kDrawingHeight, 0);
    std::vector<std::pair<int32_t, int32_t>> stack{{sx, sy}};
    reached[size_t(sy * kDrawingWidth + sx)] = 1;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        const std::pair<int32_t, int32_t> next[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= kDrawingWidth || ny >= kDrawingHeight || IsWall(nx, ny, true))
                continue;
            uint8_t& seen = reached[size_t(ny * kDrawingWidth + nx)];
            if (seen == 0) {
                seen = 1;
                stack.emplace_back(nx, ny);
            }
        }
    }
    return reached;
}

class ScribbleColouringXvfb : public cXvfbProgramTest {};

TEST_F(ScribbleColouringXvfb, EachRegionOfTheDrawingTakesTheColourOfItsScribbleAcrossTheGap) {
    const std::string project =
        WriteNewClipProject(mBase + "/regions.crvp", kDrawingWidth, kDrawingHeight, [](cMultiProject* clip) {
            cLayer* lines = clip->mCurrentLayer;
            EXPECT_NE(lines, nullptr);
            if (lines == nullptr)
                return false;
            cRGBABlock drawing(kDrawingWidth, kDrawingHeight);
            for (int32_t y = 0; y < kDrawingHeight; ++y)
                for (int32_t x = 0; x < kDrawingWidth; ++x)
                    drawing.At(x, y) = IsWall(x, y, false) ? ArgbPixel(0xff000000u) : cRGBAPixel{0, 0, 0, 0};
            EXPECT_EQ(lines->SetImage(drawing, 0, nullptr), 1);
            cLayer* scribbles = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
            EXPECT_NE(scribbles, nullptr);
            if (scribbles == nullptr || !MakeScribblesLayer(scribbles))
                return false;
            scribbles->mName = cWString(u"Colours");
            scribbles->mScribbles->mSourceIds.Append(lines->mId);
            clip->mCurrentLayer = scribbles;
            clip->mCurrentFrame = 0;
            return true;
        });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run)) << run->Err();

    struct cStroke {
        const char* pen;
        int32_t x0, y0, x1, y1;
        uint32_t colour;
        int32_t seedX, seedY;
    };
    const cStroke strokes[] = {{"255 0 0", 40, 60, 70, 60, 0xffff0000u, 50, 100},
                               {"0 200 0", 110, 40, 110, 110, 0xff00c800u, 120, 100},
                               {"0 0 255", 170, 100, 200, 100, 0xff0000ffu, 190, 50}};
    std::string paint = "cv_speedfillbrush 3\n";
    for (const cStroke& s : strokes)
        paint += "cv_setapen " + std::string(s.pen) + "\ncv_line " + std::to_string(s.x0) + " " + std::to_string(s.y0) +
                 " " + std::to_string(s.x1) + " " + std::to_string(s.y1) + " 0 0\n";
    EXPECT_EQ(AskByHandOver(*run, paint + "answer=\"painted\"\n"), "painted");
    // The layer recomputes its colours once the script has ended and the main loop sees the changed clip.
    WaitUntilIdle(std::chrono::seconds(30));
    const std::string display = mBase + "/display.png";
    EXPECT_EQ(AskByHandOver(*run, "cv_savedisplay \"" + display + "\"\nanswer=\"saved\"\n"), "saved");
    std::unique_ptr<cRGBABlock> shown(LoadImageFile(PathOf(display)));
    ASSERT_NE(shown, nullptr) << run->Err();
    ASSERT_EQ(shown->Width(), kDrawingWidth);
    ASSERT_EQ(shown->Height(), kDrawingHeight);
    const cWindowPicture picture = Shoot();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colouring_xvfb.png"), picture));

    auto word = [&](int32_t x, int32_t y) {
        const cRGBAPixel p = shown->At(x, y);
        return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
    };
    for (const cStroke& s : strokes) {
        SCOPED_TRACE(s.pen);
        const std::vector<uint8_t> region = ClosedRegion(s.seedX, s.seedY);
        int64_t size = 0;
        int64_t coloured = 0;
        for (int32_t y = 0; y < kDrawingHeight; ++y)
            for (int32_t x = 0; x < kDrawingWidth; ++x)
                if (region[size_t(y * kDrawingWidth + x)] != 0) {
                    ++size;
                    coloured += word(x, y) == s.colour ? 1 : 0;
                }
        EXPECT_GT(size, 5000);
        EXPECT_EQ(coloured, size);
    }
    const std::vector<uint8_t> outside = ClosedRegion(5, 5);
    int64_t outsideColoured = 0;
    for (int32_t y = 0; y < kDrawingHeight; ++y)
        for (int32_t x = 0; x < kDrawingWidth; ++x)
            if (outside[size_t(y * kDrawingWidth + x)] != 0)
                for (const cStroke& s : strokes)
                    outsideColoured += word(x, y) == s.colour ? 1 : 0;
    EXPECT_EQ(outsideColoured, 0);
}

} // namespace
