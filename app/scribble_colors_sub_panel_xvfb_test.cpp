// The built program on a real X server, given a project of a Sequence layer and a Scribbles layer above it with two
// named colours, its scribble colours panel opened from the colour rendering menu of the layer's header:
// - the panel's Locked switch hands the colours to the colour panel, which shows them as rows; a click on a row makes
//   it the drawing colour, and the next speed-fill stroke on the layer paints in it;
// - a second click on the drawing colour's swatch picks its replacement from the screen (the colour panel's B swatch),
//   and Apply repaints the layer's drawing of that colour in the picked one.
// The pictures are kept as test artefacts ("test-artefacts/scribble_colors_sub_panel_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr uint32_t kSubSkin = 0xffd02060u;
constexpr uint32_t kSubHair = 0xff20a0d0u;
// The B pen, which the replacement is picked from.
constexpr uint32_t kSubPicked = 0xffe030a0u;

uint32_t SubPanelSourceColour(int32_t frame) {
    return 0x406080u + uint32_t(frame) * 0x200000u;
}

uint32_t SubPanelRgb(uint32_t colour) {
    return colour & 0xffffffu;
}

class ScribbleColorsSubPanelXvfb : public cXvfbProgramTest {
protected:
    // The project: a Sequence layer and above it the Scribbles layer, with Skin and Hair named; `lines` draws a line
    // of each colour into the layer's drawing.
    std::string WriteProject(bool lines) {
        return WriteFramesProject(mBase + "/colours.crvp", 480, 300, 3, -1, 0, SubPanelSourceColour, true,
                                  [lines](cMultiProject* clip) {
                                      cLayer* scribbles = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
                                      ASSERT_NE(scribbles, nullptr);
                                      scribbles->mName = cWString(u"Scribbles");
                                      cRGBABlock image(480, 300);
                                      image.Clear();
                                      for (int32_t x = 100; lines && x < 140; ++x) {
                                          image.At(x, 100) = ArgbPixel(kSubSkin);
                                          image.At(x, 120) = ArgbPixel(kSubHair);
                                      }
                                      EXPECT_EQ(scribbles->SetImage(image, 0, nullptr), 1);
                                      clip->mCurrentLayer = scribbles;
                                      ASSERT_TRUE(MakeScribblesLayer(scribbles));
                                      tScribblesColorList colours(2);
                                      colours[0].mAUID.Create();
                                      colours[0].mColor = kSubSkin;
                                      colours[0].mName = cWString(u"Skin");
                                      colours[1].mAUID.Create();
                                      colours[1].mColor = kSubHair;
                                      colours[1].mName = cWString(u"Hair");
                                      scribbles->SetScribblesColors(colours);
                                  });
    }

    // Starts the program on the project; the count line of the Scribbles layer's header.
    void Launch(const std::string& project, std::unique_ptr<cProgramRun>* run, cBox* count) {
        ASSERT_TRUE(std::filesystem::exists(project));
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        constexpr int32_t kColumnEnd = 301 - 17;
        const bool shown = WaitForWindow(**run, [&] {
            const cWindowPicture picture = Shoot();
            const std::vector<cLineColumn> lines = RedColumns(picture, 100);
            if (lines.empty())
                return false;
            *count = BoxWhere(picture.width, lines.front().top, picture.height,
                              [&](int32_t x, int32_t y) { return x < kColumnEnd && IsLineRed(picture.At(x, y)); });
            return count->count > 20;
        });
        ASSERT_TRUE(shown) << "no red source count\nerr: " << (*run)->Err();
    }

    // The first row of the header's colour rendering menu opens the scribble colours panel; the boxes of its Skin
    // and Hair swatches and the panel's inner right edge (found from the remove icon of the Hair row).
    void OpenColoursPanel(const cBox& count, cBox* skin, cBox* hair, int32_t* right) {
        const cWindowPicture header = Settled(8);
        Click(20 + 8, count.CentreY());
        cWindowPicture menu;
        cBox opened;
        ASSERT_TRUE(WaitFor(
            [&] {
                menu = Settled(8);
                opened = BoxWhere(menu.width, count.bottom + 1, count.bottom + 250,
                                  [&](int32_t x, int32_t y) { return x < 400 && menu.At(x, y) != header.At(x, y); });
                return opened.Width() > 100 && opened.Height() > 80;
            },
            std::chrono::seconds(30)))
            << "no colour rendering menu";
        const int32_t rowY = opened.top + 4 + 8;
        EXPECT_TRUE(HoverMenuRow(menu, opened.left + 30, rowY)) << "the row does not light up";
        Click(opened.left + 30, rowY);
        MoveTo(1200, 1000);
        cWindowPicture panel;
        ASSERT_TRUE(WaitFor(
            [&] {
                panel = Settled(8);
                *skin = FindColour(panel, SubPanelRgb(kSubSkin), count.top - 100);
                *hair = FindColour(panel, SubPanelRgb(kSubHair), count.top - 100);
                return skin->Width() >= 10 && skin->Width() <= 20 && hair->Width() >= 10 && hair->Width() <= 20;
            },
            std::chrono::seconds(30)))
            << "the panel shows no swatches of the layer's colours";
        const cBox cross = BoxWhere(panel.width, hair->top, hair->bottom + 1, [&](int32_t x, int32_t y) {
            const uint32_t c = panel.At(x, y);
            return x > hair->right + 60 && x < hair->right + 260 && (c & 0xff) >= 0xd0 &&
                   ((c >> 8) & 0xff) == (c & 0xff) && ((c >> 16) & 0xff) == (c & 0xff);
        });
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
    ASSERT_NO_FATAL_FAILURE(Launch(WriteProject(false), &run, &count));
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
            hairRow = FindColour(rows, SubPanelRgb(kSubHair), count.top - 100);
            skinRow = BoxWhere(rows.width, 0, count.top - 100, [&](int32_t x, int32_t y) {
                return y < hairRow.top && y >= hairRow.top - 19 && rows.At(x, y) == SubPanelRgb(kSubSkin);
            });
            return hairRow.Width() >= 10 && hairRow.Width() <= 20 && hairRow.top != hair.top &&
                   skinRow.top == hairRow.top - 19;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb.ppm"), rows));
    ASSERT_TRUE(moved) << "the colour panel shows no rows of the layer's colours\nerr: " << run->Err();

    // The Hair row becomes the drawing colour; the next speed-fill stroke on the layer paints Hair.
    Click(hairRow.CentreX(), hairRow.CentreY());
    MoveTo(1200, 1000);
    Pause(300);
    EXPECT_EQ(AskByHandOver(*run, "cv_speedfillbrush 3\ncv_line 200 220 320 220 0 0\nanswer=\"painted\"\n"),
              "painted");
    // The stroke shows on the canvas, 120 pixels long at 100 %, as the layer shows its scribbles: a fine checker of
    // the stroke's colour lightened and darkened by 25 in each channel, whose mean is the colour.
    const uint32_t light = SubPanelRgb(kSubHair) + 0x191919u;
    const uint32_t dark = SubPanelRgb(kSubHair) - 0x191919u;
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
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb_stroke.ppm"),
                                             painted));
    ASSERT_TRUE(inHair) << "the stroke is not painted in the row's colour\nerr: " << run->Err();
    EXPECT_LE(stroke.Width(), 130);
    EXPECT_LE(stroke.Height(), 12);
    Quit(run);
}

TEST_F(ScribbleColorsSubPanelXvfb, AReplacementPickedFromTheScreenRepaintsTheColourOnApply) {
    std::unique_ptr<cProgramRun> run;
    cBox count;
    ASSERT_NO_FATAL_FAILURE(Launch(WriteProject(true), &run, &count));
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
                        [&](int32_t x, int32_t y) { return x > 300 && picture.At(x, y) == SubPanelRgb(colour); });
    };
    const cBox hairLine = onCanvas(before, kSubHair);
    ASSERT_GT(hairLine.count, 0) << "the canvas shows no Hair line";
    const cBox bSwatch = FindColour(before, SubPanelRgb(kSubPicked));
    ASSERT_GT(bSwatch.Width(), 5) << "no swatch of the B pen";

    // The first click makes Hair the drawing colour, the second picks its replacement: the B swatch.
    Click(hair.CentreX(), hair.CentreY());
    Pause(500);
    Click(hair.CentreX(), hair.CentreY());
    Pause(300);
    MoveTo(bSwatch.CentreX() - 1, bSwatch.CentreY());
    Click(bSwatch.CentreX(), bSwatch.CentreY());
    MoveTo(1200, 1000);
    cWindowPicture pending;
    ASSERT_TRUE(WaitFor(
        [&] {
            pending = Settled(8);
            const cBox replacement = BoxWhere(pending.width, hair.top, hair.bottom + 1, [&](int32_t x, int32_t y) {
                return x > hair.right && x < hair.right + 60 && pending.At(x, y) == SubPanelRgb(kSubPicked);
            });
            return replacement.Width() >= 10;
        },
        std::chrono::seconds(30)))
        << "the Hair row shows no picked replacement\nerr: " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb_picked.ppm"), pending));
    // The drawing keeps its colours until Apply.
    EXPECT_EQ(onCanvas(pending, kSubHair).count, hairLine.count);

    Click(right - 37, skin.top + 182);
    MoveTo(1200, 1000);
    cWindowPicture applied;
    const bool repainted = WaitFor(
        [&] {
            applied = Settled(8);
            return onCanvas(applied, kSubHair).Empty();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("scribble_colors_sub_panel_xvfb_applied.ppm"), applied));
    ASSERT_TRUE(repainted) << "Hair stays on the canvas after Apply";
    int64_t picked = 0;
    for (int32_t y = hairLine.top; y <= hairLine.bottom; ++y)
        for (int32_t x = hairLine.left; x <= hairLine.right; ++x)
            picked += applied.At(x, y) == SubPanelRgb(kSubPicked) ? 1 : 0;
    EXPECT_EQ(picked, hairLine.count);
    EXPECT_GT(onCanvas(applied, kSubSkin).count, 0);
    Quit(run);
}

} // namespace
