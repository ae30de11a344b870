// The built program on a real X server, on a paper project with the guideline panel opened by its key and a circle
// added by a script: a double click on the row's name edits it in place, the colour button picks the colour of the
// screen where the next click falls, a collapsed row shows the guideline's colour behind its visible icon, and the
// right button on the snap switch opens its menu, whose second item turns snapping off for every guideline. Read back
// by scripts; the pictures are kept as test artefacts ("test-artefacts/guideline_row_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// A new guideline's colour (0xRRGGBB).
constexpr uint32_t kRowColourMade = 0x0080ff;

class GuidelineRowXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(GuidelineRowXvfb, TheRowsNameColourMenusAndCollapsedIcon) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[Keyboard]\nF11=OpenGuidelinePanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    PressKey(XK_F11);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(AskByHandOver(*run, "cv_guidelineadd circle x 300 y 200 radius 40\nanswer=result\n"), "0");
    // The row's colour button shows the circle's colour (0x0080ff when made); the row's other gadgets are found from
    // it: the header line 19 pixels above, the visible switch 67 and the collapse mark 80 pixels left of it, the name
    // 20 pixels right of its left edge.
    nProjectWindowXvfbTest::cBox button;
    auto findButton = [&](const cWindowPicture& shot, uint32_t colour) {
        return nProjectWindowXvfbTest::BoxWhere(std::min(shot.width, 500), 100, std::min(shot.height, 600),
                                                [&](int32_t x, int32_t y) {
                                                    // A lone pixel of the colour elsewhere (the colour wheel has
                                                    // them) is not the swatch.
                                                    return shot.At(x, y) == colour && shot.At(x + 2, y) == colour &&
                                                           shot.At(x, y + 2) == colour;
                                                });
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            button = findButton(Shoot(), kRowColourMade);
            return button.count > 150;
        },
        std::chrono::seconds(30)))
        << "no row; err: " << run->Err();
    const cWindowPicture shown = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_row_xvfb_row.png"), shown));
    button = findButton(shown, kRowColourMade);
    const int32_t headerY = button.top - 19 + 8;
    const int32_t nameX = button.left + 20;
    const int32_t visibleX = button.left - 67 + 8;
    const int32_t snapX = button.left - 47 + 8;
    auto ask = [&](const std::string& command) { return AskByHandOver(*run, command + "\nanswer=result\n"); };

    // (a) A double click on the name edits it in place; Return keeps the edit.
    Click(nameX, headerY);
    Click(nameX, headerY);
    TakeInput(std::chrono::milliseconds(800));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_row_xvfb_editor.png"), Settled()));
    PressKey(XK_End);
    for (int i = 0; i < 12; ++i)
        PressKey(XK_BackSpace);
    TypeText("Rim");
    PressKey(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return ask("cv_guidelinename 0") == "rim" || ask("cv_guidelinename 0") == "Rim"; },
                        std::chrono::seconds(20)))
        << ask("cv_guidelinename 0");

    // (b) The colour button, then a click on the paper: the circle takes the paper's colour.
    Click(button.CentreX(), button.CentreY());
    TakeInput(std::chrono::milliseconds(500));
    const cProbe paper = At(0.8, 0.85);
    MoveTo(paper.first - 5, paper.second);
    TakeInput(std::chrono::milliseconds(200));
    Click(paper.first, paper.second);
    EXPECT_TRUE(WaitFor([&] { return ask("cv_guidelinecolor 0").rfind("210 220 230 ", 0) == 0; },
                        std::chrono::seconds(20)))
        << ask("cv_guidelinecolor 0");

    // (c) Collapsed by a script, the row shows the new colour behind its visible icon.
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    EXPECT_FALSE(ask("cv_guidelinecollapse 0 on").empty());
    cWindowPicture collapsed;
    auto tintedPixels = [&](const cWindowPicture& shot) {
        int32_t count = 0;
        for (int32_t y = headerY - 8; y <= headerY + 8; ++y)
            for (int32_t x = visibleX - 8; x <= visibleX + 8; ++x)
                count += IsWithinStep(shot.At(x, y), kPaper, 2) ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            collapsed = Shoot();
            return tintedPixels(collapsed) > 20;
        },
        std::chrono::seconds(20)))
        << tintedPixels(collapsed);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_row_xvfb_collapsed.png"), Settled()));
    EXPECT_EQ(tintedPixels(shown), 0);

    // (d) The right button on the snap switch: its menu's second item turns snapping off for every guideline.
    const cWindowPicture before = Settled();
    Click(snapX, headerY, 3);
    cWindowPicture menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = Shoot();
            return nProjectWindowXvfbTest::Difference(before, menu, headerY, headerY + 60).count > 300;
        },
        std::chrono::seconds(20)))
        << "no menu";
    menu = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_row_xvfb_menu.png"), menu));
    // The menu opens at the pointer, below the header line; only the part of the screen right of the switch counts.
    const nProjectWindowXvfbTest::cBox box = nProjectWindowXvfbTest::BoxWhere(
        std::min(menu.width, snapX + 400), headerY + 9, std::min(menu.height, headerY + 80),
        [&](int32_t x, int32_t y) { return x >= snapX - 10 && menu.At(x, y) != before.At(x, y); });
    const int32_t secondX = box.left + 40;
    const int32_t secondY = box.bottom - 4 - 8;
    ASSERT_TRUE(HoverMenuRow(menu, secondX, secondY)) << box.left << "," << box.top << " " << box.right << ","
                                                      << box.bottom;
    Click(secondX, secondY);
    EXPECT_TRUE(WaitFor([&] { return ask("cv_guidelinesnap 0") == "0"; }, std::chrono::seconds(20)))
        << ask("cv_guidelinesnap 0");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
