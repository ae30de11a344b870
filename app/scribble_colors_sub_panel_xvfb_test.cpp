// The built program on a real X server, given a project of a Sequence layer and a Scribbles layer above it with two
// named colours, its scribble colours panel opened from the colour rendering menu of the layer's header:
// - the panel's Locked switch hands the colours to the colour panel, which shows them as rows; a click on a row makes
//   it the drawing colour, and the next speed-fill stroke on the layer paints in it;
// - a second click on the drawing colour's swatch picks its replacement from the screen (the colour panel's B swatch),
//   and Apply repaints the layer's drawing of that colour in the picked one.
// The pictures are kept as test artefacts ("test-artefacts/scribble_colors_sub_panel_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/scribbles_colors_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nScribblesColorsXvfbTest;

// The B pen, which the replacement is picked from.
constexpr uint32_t kSubPicked = 0xffe030a0u;

class ScribbleColorsSubPanelXvfb : public cScribblesColorsXvfbTest {
protected:
    // The first row of the header's colour rendering menu opens the scribble colours panel; the boxes of its Skin
    // and Hair swatches and the panel's inner right edge (found from the remove icon of the Hair row).
    void OpenColoursPanel(const cBox& count, cBox* skin, cBox* hair, int32_t* right) {
        ASSERT_NO_FATAL_FAILURE(ChooseFromColourRenderingMenu(count, 0));
        cWindowPicture panel;
        ASSERT_TRUE(WaitFor(
            [&] {
                panel = Settled(8);
                *skin = FindColour(panel, ScreenRgb(kSkin), count.top - 100);
                *hair = FindColour(panel, ScreenRgb(kHair), count.top - 100);
                return skin->Width() >= 10 && skin->Width() <= 20 && hair->Width() >= 10 && hair->Width() <= 20;
            },
            std::chrono::seconds(30)))
            << "the panel shows no swatches of the layer's colours";
        const cBox cross = RemoveIconOfRow(panel, *hair);
        ASSERT_FALSE(cross.Empty()) << "no remove icon on the Hair row";
        *right = cross.CentreX() + 9;
    }

    void Quit(std::unique_ptr<cProgramRun>& run) {
        const std::string quit = mBase + "/quit.tlx";
        ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
        auto second = Start({mProgram, "script=" + quit}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    }
};

TEST_F(ScribbleColorsSubPanelXvfb, LockedColoursShowInTheColourPanelWhoseRowSetsTheColourOfTheNextStroke) {
    std::unique_ptr<cProgramRun> run;
    cBox count;
    ASSERT_NO_FATAL_FAILURE(LaunchOnScribbles(WriteScribblesProject(false), &run, &count));
    if (!Going())
        return;
    cBox skin;
    cBox hair;
    int32_t right = 0;
    ASSERT_NO_FATAL_FAILURE(OpenColoursPanel(count, &skin, &hair, &right));

    // Locked, at the top right above the background's line: the window closes and the colour panel shows the rows.
    Click(right - 8, skin.top - 38 + 8);
    MoveTo(1200, 1000);
    cWindowPicture rows;
    cBox hairRow;
    cBox skinRow;
    const bool moved = WaitFor(
        [&] {
            rows = Settled(8);
            hairRow = FindColour(rows, ScreenRgb(kHair), count.top - 100);
            skinRow = BoxWhere(rows.width, 0, count.top - 100, [&](int32_t x, int32_t y) {
                return y < hairRow.top && y >= hairRow.top - 19 && rows.At(x, y) == ScreenRgb(kSkin);
            });
            return hairRow.Width() >= 10 && hairRow.Width() <= 20 && hairRow.top != hair.top &&
                   skinRow.top == hairRow.top - 19;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb.png"), rows));
    ASSERT_TRUE(moved) << "the colour panel shows no rows of the layer's colours\nerr: " << run->Err();

    // The Hair row becomes the drawing colour; the next speed-fill stroke on the layer paints Hair.
    Click(hairRow.CentreX(), hairRow.CentreY());
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(300));
    EXPECT_EQ(AskByHandOver(*run, "cv_speedfillbrush 3\ncv_line 200 220 320 220 0 0\nanswer=\"painted\"\n"), "painted");
    // The stroke shows on the canvas, 120 pixels long at 100 %, as the layer shows its scribbles: a fine checker of
    // the stroke's colour lightened and darkened by 25 in each channel, whose mean is the colour.
    const uint32_t light = ScreenRgb(kHair) + 0x191919u;
    const uint32_t dark = ScreenRgb(kHair) - 0x191919u;
    cWindowPicture painted;
    cBox stroke;
    const bool inHair = WaitFor(
        [&] {
            painted = Settled(8);
            auto checker = [&](uint32_t colour) {
                return BoxWhere(painted.width, 60, count.top - 100,
                                [&](int32_t x, int32_t y) { return x > 300 && painted.At(x, y) == colour; });
            };
            stroke = checker(light);
            const cBox darker = checker(dark);
            return stroke.Width() >= 100 && darker.Width() >= 100 && darker.count == stroke.count;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb_stroke.png"),
                                             painted));
    ASSERT_TRUE(inHair) << "the stroke is not painted in the row's colour\nerr: " << run->Err();
    EXPECT_LE(stroke.Width(), 130);
    EXPECT_LE(stroke.Height(), 12);
    Quit(run);
}

TEST_F(ScribbleColorsSubPanelXvfb, AReplacementPickedFromTheScreenRepaintsTheColourOnApply) {
    std::unique_ptr<cProgramRun> run;
    cBox count;
    ASSERT_NO_FATAL_FAILURE(LaunchOnScribbles(WriteScribblesProject(true), &run, &count));
    if (!Going())
        return;
    EXPECT_EQ(AskByHandOver(*run, "cv_setbpen 224 48 160\nanswer=\"pen\"\n"), "pen");
    cBox skin;
    cBox hair;
    int32_t right = 0;
    ASSERT_NO_FATAL_FAILURE(OpenColoursPanel(count, &skin, &hair, &right));
    const cWindowPicture before = Settled(8);
    auto onCanvas = [&](const cWindowPicture& picture, uint32_t colour) {
        return BoxWhere(picture.width, 60, count.top - 100,
                        [&](int32_t x, int32_t y) { return x > 300 && picture.At(x, y) == ScreenRgb(colour); });
    };
    const cBox hairLine = onCanvas(before, kHair);
    ASSERT_GT(hairLine.count, 0) << "the canvas shows no Hair line";
    const cBox bSwatch = FindColour(before, ScreenRgb(kSubPicked));
    ASSERT_GT(bSwatch.Width(), 5) << "no swatch of the B pen";

    // The first click makes Hair the drawing colour, the second picks its replacement: the B swatch.
    Click(hair.CentreX(), hair.CentreY());
    TakeInput(std::chrono::milliseconds(500));
    Click(hair.CentreX(), hair.CentreY());
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(bSwatch.CentreX() - 1, bSwatch.CentreY());
    Click(bSwatch.CentreX(), bSwatch.CentreY());
    MoveTo(1200, 1000);
    cWindowPicture pending;
    ASSERT_TRUE(WaitFor(
        [&] {
            pending = Settled(8);
            const cBox replacement = BoxWhere(pending.width, hair.top, hair.bottom + 1, [&](int32_t x, int32_t y) {
                return x > hair.right && x < hair.right + 60 && pending.At(x, y) == ScreenRgb(kSubPicked);
            });
            return replacement.Width() >= 10;
        },
        std::chrono::seconds(30)))
        << "the Hair row shows no picked replacement\nerr: " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb_picked.png"),
                                             pending));
    // The drawing keeps its colours until Apply.
    EXPECT_EQ(onCanvas(pending, kHair).count, hairLine.count);

    Click(right - 37, skin.top + 182);
    MoveTo(1200, 1000);
    cWindowPicture applied;
    const bool repainted = WaitFor(
        [&] {
            applied = Settled(8);
            return onCanvas(applied, kHair).Empty();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb_applied.png"),
                                             applied));
    ASSERT_TRUE(repainted) << "Hair stays on the canvas after Apply";
    int64_t picked = 0;
    for (int32_t y = hairLine.top; y <= hairLine.bottom; ++y)
        for (int32_t x = hairLine.left; x <= hairLine.right; ++x)
            picked += applied.At(x, y) == ScreenRgb(kSubPicked) ? 1 : 0;
    EXPECT_EQ(picked, hairLine.count);
    EXPECT_GT(onCanvas(applied, kSkin).count, 0);
    Quit(run);
}

} // namespace
