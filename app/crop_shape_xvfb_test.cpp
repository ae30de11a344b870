// The built program on a real X server, on a clip of four coloured quarters split at (200, 120): the main panel's
// crop entry (chosen by its script word) shows the crop rectangle over the middle half of the clip; its top-left
// handle dragged on the canvas to (100, 60) and Enter (the shape's Apply) make a new document of the rectangle's
// size, 260 x 165, current, its clip cut at (100, 60), so that the quarters meet at (100, 60) in it; the original
// stays open and, chosen again, shows its whole unchanged clip. The pictures are kept as test artefacts
// ("test-artefacts/crop_shape_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kQuarters[4] = {0x3050a0, 0xa05030, 0x30a050, 0xa0a030};
constexpr int32_t kSplitX = 200, kSplitY = 120;

uint32_t QuarterAt(int32_t x, int32_t y) {
    return kQuarters[(x >= kSplitX ? 1 : 0) + (y >= kSplitY ? 2 : 0)];
}

class CropShapeXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The window's point of a clip pixel; mCanvas holds the bottom-right quarter, from the split to the clip's corner.
    cProbe Pixel(double x, double y) const {
        const double scale = double(mCanvas.Width()) / (kClipWidth - kSplitX);
        return {mCanvas.left + int32_t((x - kSplitX) * scale), mCanvas.top + int32_t((y - kSplitY) * scale)};
    }

    // The boxes of the four quarters' colours in the window, once the first of them has the width asked for.
    bool QuartersWhere(int32_t firstWidth, cBox (&boxes)[4], const std::string& artefact) {
        cWindowPicture picture;
        const bool met = WaitFor(
            [&] {
                picture = Shoot();
                boxes[0] = FindColour(picture, kQuarters[0]);
                return std::abs(boxes[0].Width() - firstWidth) <= 2 && boxes[0].count > 100;
            },
            std::chrono::seconds(30));
        picture = Settled(12);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        for (int32_t i = 0; i < 4; ++i)
            boxes[i] = FindColour(picture, kQuarters[i]);
        return met;
    }
};

TEST_F(CropShapeXvfb, ApplyMakesANewDocumentOfTheRectangleCutFromTheClip) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"));
    mProject = WriteOneClipProject(mBase + "/quarters.crvp", kClipWidth, kClipHeight, QuarterAt);
    auto run = StartOnPaper({"cmd=cv_setactiveshape crop"}, kQuarters[3]);
    if (!Going())
        return;
    // The clip at the view's scale: the bottom-right quarter runs from the split to the clip's corner.
    const double scale = double(mCanvas.Width()) / (kClipWidth - kSplitX);
    cBox before[4];
    ASSERT_TRUE(QuartersWhere(int32_t(kSplitX * scale + 0.5), before, "crop_shape_xvfb.png")) << run->Err();
    const std::string original = AskByHandOver(*run, "cv_projectcurrentid\nanswer=result\n");

    // The rectangle starts over the middle half: (120, 75) to (359, 224); its top-left handle goes to (100, 60).
    const auto [hx, hy] = Pixel(120, 75);
    const auto [tx, ty] = Pixel(100, 60);
    DragAtEase({hx, hy}, {{tx, ty}});
    MoveTo(tx, 4);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);

    cBox cut[4];
    EXPECT_TRUE(QuartersWhere(int32_t((kSplitX - 100) * scale + 0.5), cut, "crop_shape_xvfb_cut.png")) << run->Err();
    // The new document's clip holds the rectangle, the quarters meeting at (100, 60) of it.
    EXPECT_NEAR(cut[0].Width(), 100 * scale, 2);
    EXPECT_NEAR(cut[0].Height(), 60 * scale, 2);
    EXPECT_NEAR(cut[3].Width(), (360 - kSplitX) * scale, 2);
    EXPECT_NEAR(cut[3].Height(), (225 - kSplitY) * scale, 2);
    EXPECT_NEAR(cut[3].right - cut[0].left + 1, 260 * scale, 2);
    EXPECT_NEAR(cut[3].bottom - cut[0].top + 1, 165 * scale, 2);
    const std::string made = AskByHandOver(*run, "cv_projectcurrentid\nanswer=result\n");
    EXPECT_NE(made, original);

    // The original is still open, and chosen again it shows its whole clip as it was.
    const std::string first = AskByHandOver(*run, "cv_projectenumid 0\nanswer=result\n");
    const std::string second = AskByHandOver(*run, "cv_projectenumid 1\nanswer=result\n");
    EXPECT_TRUE((first == original && second == made) || (first == made && second == original))
        << first << " " << second;
    EXPECT_EQ(AskByHandOver(*run, "cv_projectselect \"" + original + "\"\nanswer=\"chosen\"\n"), "chosen");
    cBox again[4];
    EXPECT_TRUE(QuartersWhere(before[0].Width(), again, "crop_shape_xvfb_original.png")) << run->Err();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again[i].Width(), before[i].Width()) << i;
        EXPECT_EQ(again[i].Height(), before[i].Height()) << i;
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
