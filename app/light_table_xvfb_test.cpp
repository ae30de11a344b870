// The built program on a real X server, given a clip of two frames whose layer is on the light table: frame 1 shows
// paper with a black block, frame 2 (made current) plain paper. The light table shows the block of the previous frame
// in its own colours at the level's percentage times the master opacity, in front of the drawing. A key bound to
// "OpenLTPanel" opens the light table panel; its out-of-peg button of the previous level starts the out-of-peg shape
// on the canvas, a drag moves the ghost by whole pixels, the editor's entries move it back, turn it and scale it; keys
// bound to "OutOfPegNext" and "OutOfPegPrev" step the level being edited and "OutOfPegReset" puts every ghost back on
// its pegs.
// The pictures are kept as test artefacts ("test-artefacts/light_table_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// The block of frame 1, in clip pixels.
constexpr int32_t kGhostLeft = 60;
constexpr int32_t kGhostRight = 160;
constexpr int32_t kGhostTop = 60;
constexpr int32_t kGhostBottom = 140;
// The previous side shows its images in their own colours; the nearest level's default 50 % and the master opacity
// 60 %.
constexpr uint32_t kBlock = 0x000000;
constexpr double kGhostOpacity = 0.5 * 0.6;

uint32_t Mix(uint32_t under, uint32_t over, double opacity) {
    uint32_t out = 0;
    for (const int32_t shift : {0, 8, 16}) {
        const double a = double((under >> shift) & 0xff);
        const double b = double((over >> shift) & 0xff);
        out |= uint32_t(std::lround(a + (b - a) * opacity)) << shift;
    }
    return out;
}

const uint32_t kGhost = Mix(kPaper, kBlock, kGhostOpacity);

// The light table panel on the screen: below the menu and tool rows, its columns 17 pixels wide (3 more on each side
// of the centre column), the middle of the first 15 pixels from the window's left edge, the out-of-peg buttons'
// middles 177 pixels below its top.
constexpr int32_t kPanelRowsFrom = 100;
constexpr int32_t kFirstColumnMiddle = 15;
constexpr int32_t kColumn = 17;
constexpr int32_t kOutOfPegRowMiddle = 177;
// The out-of-peg editor's entries, from the window's top left corner, once it shows.
constexpr cProbe kXEntry{198, 196};
constexpr cProbe kYEntry{198, 215};
constexpr cProbe kAngleEntry{320, 196};
constexpr cProbe kScaleEntry{320, 215};

class LightTableXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    // Inside the block, moved by (dx, dy).
    std::vector<cProbe> Ghost(int32_t dx = 0, int32_t dy = 0) const {
        return {Pixel(kGhostLeft + 10 + dx, kGhostTop + 10 + dy), Pixel(kGhostRight - 10 + dx, kGhostBottom - 10 + dy),
                Pixel((kGhostLeft + kGhostRight) / 2 + dx, (kGhostTop + kGhostBottom) / 2 + dy)};
    }
    static cProbeCheck Near(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return IsWithinStep(p.At(x, y), colour, 4); };
    }
    // The light table's state as cv_lighttablemode answers it.
    std::string LightTableState(const cProgramRun& run) {
        return AskByHandOver(run, "cv_lighttablemode\nanswer=result\n");
    }
    // The words of one out-of-peg item of the state ("OoPValuePosition -1 " followed by what the program wrote).
    static std::string Item(const std::string& state, const std::string& key, int32_t words) {
        const size_t at = state.find(key);
        if (at == std::string::npos)
            return "<missing>";
        size_t end = at + key.size();
        for (int32_t i = 0; i < words && end != std::string::npos; ++i)
            end = state.find(' ', end + 1);
        return state.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    }
};

TEST_F(LightTableXvfb, ThePreviousFrameShowsAtItsOpacityAndThePanelsOutOfPegEditMovesTurnsAndScalesIt) {
    mProject = WriteNewClipProject(mBase + "/ghost.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return false;
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t frame = 0; frame < 2; ++frame) {
            if (frame > 0) {
                EXPECT_TRUE(layer->InsertEmptyFrame(frame - 1));
            }
            for (int32_t y = 0; y < kClipHeight; ++y) {
                for (int32_t x = 0; x < kClipWidth; ++x) {
                    const bool block =
                        frame == 0 && x >= kGhostLeft && x < kGhostRight && y >= kGhostTop && y < kGhostBottom;
                    image.At(x, y) = ArgbPixel(0xff000000u | (block ? 0x000000u : kPaper));
                }
            }
            EXPECT_EQ(layer->SetImage(image, frame, nullptr), 1);
        }
        layer->mFlags |= cLayer::kFlagLightTable;
        clip->mCurrentFrame = 1;
        return true;
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"
                                               "[LightTable]\nFront=1\nUsePrevColor=0\nLTOpacity=60\nBoolEntries10=0\nBoolEntries11=0\nBoolEntries12=0\n"
                                               "[Keyboard]\nF5=OpenLTPanel\nF6=OutOfPegNext\nF7=OutOfPegPrev\n"
                                               "F8=OutOfPegReset\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    // The second frame is made current.
    AskByHandOver(*run, "cv_projectcurrentframe 1\nanswer=result\n");
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Ghost(), Near(kGhost), picture, "light_table_xvfb.png"))
        << std::hex << picture.At(Ghost()[2].first, Ghost()[2].second) << " want " << kGhost;
    for (const auto& [x, y] : {Pixel(20, 20), Pixel(300, 200), Pixel(kGhostRight + 20, kGhostTop + 10)})
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    // The panel opens over the main window (the main panel's light-table button lights up in the rows above it).
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = Difference(before, picture, kPanelRowsFrom);
            return panel.Width() > 300 && panel.Height() > 150;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("light_table_xvfb_panel.png"), picture));
    const auto outOfPegButton = [&](int32_t index) {
        const int32_t column = index < 0 ? 10 + index : 10 + index;
        return cProbe{panel.left + kFirstColumnMiddle + column * kColumn + (column >= 10 ? 3 : 0) + (column >= 11 ? 3 : 0),
                      panel.top + kOutOfPegRowMiddle};
    };

    // The out-of-peg button of the previous level begins its edit: the out-of-peg shape takes the canvas.
    Click(outOfPegButton(-1).first, outOfPegButton(-1).second);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(Item(LightTableState(*run), "OoPValueCurrent ", 1), "-1");
    // A drag inside the drawing's frame moves the ghost by whole clip pixels, the drawing itself stays.
    const int32_t kMoveX = 100;
    const int32_t kMoveY = 60;
    DragAtEase(Pixel(240, 200), {Pixel(240 + kMoveX, 200 + kMoveY)});
    MoveTo(1200, 1000);
    EXPECT_TRUE(WaitForProbes(Ghost(kMoveX, kMoveY), Near(kGhost), picture, "light_table_xvfb_moved.png"));
    for (const auto& [x, y] : Ghost())
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(Item(LightTableState(*run), "OoPValuePosition -1 ", 2), "100 60");

    // The editor's entries: X and Y put the ghost back, the angle turns it half round about the clip's centre, the
    // scale halves it about the same centre.
    const auto type = [&](cProbe entry, const std::string& text) {
        Click(panel.left + entry.first, panel.top + entry.second);
        PressKey(XK_End);
        for (int32_t i = 0; i < 10; ++i)
            PressKey(XK_BackSpace);
        TypeText(text);
        PressKey(XK_Return);
        MoveTo(1200, 1000);
    };
    type(kXEntry, "0");
    type(kYEntry, "0");
    EXPECT_TRUE(WaitForProbes(Ghost(), Near(kGhost), picture, "light_table_xvfb_editor.png"));
    EXPECT_EQ(Item(LightTableState(*run), "OoPValuePosition -1 ", 2), "0 0");
    type(kAngleEntry, "180");
    // Half round, the block spans 320 to 420 across and 160 to 240 down.
    const std::vector<cProbe> turned = {Pixel(330, 170), Pixel(410, 230), Pixel(370, 200)};
    EXPECT_TRUE(WaitForProbes(turned, Near(kGhost), picture, "light_table_xvfb_turned.png"));
    for (const auto& [x, y] : Ghost())
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    type(kScaleEntry, "50");
    // Halved about the centre, it spans 280 to 330 across and 155 to 195 down.
    const std::vector<cProbe> halved = {Pixel(285, 160), Pixel(325, 190), Pixel(305, 175)};
    EXPECT_TRUE(WaitForProbes(halved, Near(kGhost), picture, "light_table_xvfb_halved.png"));
    EXPECT_EQ(picture.At(Pixel(410, 230).first, Pixel(410, 230).second), kPaper);
    EXPECT_EQ(Item(LightTableState(*run), "OoPValueAngle -1 ", 1), "180");
    EXPECT_EQ(Item(LightTableState(*run), "OoPValueScale -1 ", 1), "50");

    // The actions step the level being edited through 0 and wrap round it; the ghost keeps its placement.
    const struct {
        KeySym key;
        const char* current;
    } steps[] = {{XK_F6, "0"}, {XK_F6, "1"}, {XK_F7, "0"}, {XK_F7, "-1"}};
    for (const auto& step : steps) {
        PressKey(step.key);
        TakeInput(std::chrono::milliseconds(300));
        EXPECT_EQ(Item(LightTableState(*run), "OoPValueCurrent ", 1), step.current);
    }
    EXPECT_TRUE(WaitForProbes(halved, Near(kGhost), picture));
    // The reset ends the edit and puts every ghost back on its pegs.
    PressKey(XK_F8);
    EXPECT_TRUE(WaitForProbes(Ghost(), Near(kGhost), picture, "light_table_xvfb_reset.png"));
    for (const auto& [x, y] : halved)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    const std::string state = LightTableState(*run);
    EXPECT_EQ(Item(state, "OoPValueCurrent ", 1), "0");
    EXPECT_EQ(Item(state, "OoPValueActivate -1 ", 1), "0");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
