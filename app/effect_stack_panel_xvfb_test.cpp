// The built program on a real X server, driven with XTest input: a key bound to "OpenEffectPanel" opens the
// effect-stack panel over the main window; its add-filter field's menu, Stylize group, Blender adds a Blender filter,
// whose row appears in the panel. The panel opens with the preview on: the canvas shows the image shuffled by the
// stack while the layer's pixels, read back by a script, are still the image's own. Apply shuffles the layer itself,
// and Ctrl+Z brings the image back. The pictures are kept as test artefacts
// ("test-artefacts/effect_stack_panel_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// A 480 x 300 clip, its left half red and its right half blue: the Blender filter shuffles pixels, so it shows blue
// in the red half and red in the blue half.
constexpr int32_t kClipWidth = 480;
constexpr int32_t kClipHeight = 300;
constexpr uint32_t kRed = 0xc02020;
constexpr uint32_t kBlue = 0x2020c0;
constexpr uint32_t kButtonFace = 0xc0c0c0;
// The main menu strip and the menu panel's buttons above the panel's place.
constexpr int32_t kToolBarsBottom = 50;
constexpr const char* kRedAnswer = "192 32 32 255";

// The add-filter menu's rows are 17 units high; the middle of its first row lies 10 below the menu's top. Its rows:
// the two mode items, a separator, then the nine groups; Stylize is the eighth group. Blender's row in Stylize: Shadow,
// Toon Shading, Highlight, a separator, Mosaic, Noise, Blender.
constexpr int32_t kMenuRowHeight = 17;
constexpr int32_t kStylizeRow = 3 + 7;
constexpr int32_t kBlenderRow = 6;

class EffectStackPanelXvfb : public cXvfbProgramTest {
protected:
    // Image points of the red half's lower part, where no panel of a fresh start covers the canvas.
    struct cPoint {
        int32_t x;
        int32_t y;
    };
    std::vector<cPoint> RedPoints() const {
        std::vector<cPoint> points;
        for (int32_t y = 200; y < 290; y += 15)
            for (int32_t x = 130; x < 235; x += 15)
                points.push_back({x, y});
        return points;
    }
    // The screen point of an image point: the canvas at 100 %, placed by the blue half's lower right corner.
    std::pair<int32_t, int32_t> Screen(const cPoint& p) const {
        return {mBlue.right - (kClipWidth - 1) + p.x, mBlue.bottom - (kClipHeight - 1) + p.y};
    }
    // How many of the red points the picture shows blue.
    int32_t BlueAmongRed(const cWindowPicture& picture) const {
        int32_t blue = 0;
        for (const cPoint& p : RedPoints()) {
            const auto [x, y] = Screen(p);
            blue += Near(picture.At(x, y), kBlue) ? 1 : 0;
        }
        return blue;
    }
    // How many of the red points the current layer holds in red, as a script reads them.
    int32_t RedInLayer(const cProgramRun& run) {
        std::string script = "a=\"\"\n";
        for (const cPoint& p : RedPoints())
            script += "cv_getpixel " + std::to_string(p.x) + " " + std::to_string(p.y) +
                      "\na=concat(concat(a,result),\";\")\n";
        const std::string answer = AskByHandOver(run, script + "answer=a\n");
        if (answer.empty())
            return -1;
        int32_t red = 0;
        for (size_t at = 0, end = 0; (end = answer.find(';', at)) != std::string::npos; at = end + 1)
            red += answer.compare(at, end - at, kRedAnswer) == 0 ? 1 : 0;
        return red;
    }

    cBox mBlue;
};

TEST_F(EffectStackPanelXvfb, KeyOpensThePanelBlenderAddsARowPreviewKeepsTheLayerApplyChangesItCtrlZRestores) {
    const std::string project = WriteOneClipProject(mBase + "/halves.crvp", kClipWidth, kClipHeight,
                                                    [](int32_t x, int32_t) { return x < kClipWidth / 2 ? kRed : kBlue; });
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[Keyboard]\nF5=OpenEffectPanel\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        mBlue = FindColour(Shoot(), kBlue);
        return mBlue.count > 20000;
    })) << run->Err();
    MoveTo(1200, 1000);
    const cWindowPicture start = Settled(8);
    mBlue = FindColour(start, kBlue);
    const std::vector<cPoint> points = RedPoints();
    for (const cPoint& p : points) {
        const auto [x, y] = Screen(p);
        ASSERT_TRUE(Near(start.At(x, y), kRed)) << "the canvas shows the red half at " << p.x << "," << p.y;
    }
    const int32_t count = int32_t(points.size());
    ASSERT_EQ(RedInLayer(*run), count);

    // (a) The key opens the panel: a window about 477 units wide, 145 high.
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            // Only the rows between the tool bars and the canvas count: below, the window changes on its own, and
            // the tool bar's effect button lights up.
            panel = Difference(start, shown, kToolBarsBottom, mBlue.top - 10);
            return panel.Width() >= 400 && panel.Height() >= 120;
        },
        std::chrono::seconds(60)))
        << "no panel; changed " << panel.Width() << " x " << panel.Height() << "\n" << run->Err();
    EXPECT_LE(panel.Width(), 520);
    EXPECT_FALSE(Difference(start, shown, 0, kToolBarsBottom).Empty()) << "the tool bar's effect button lights up";
    EXPECT_EQ(BlueAmongRed(shown), 0) << "an empty stack shows the image as it is";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_open.ppm"), shown));

    // (b) The add-filter field (the strip's first field, under the title bar) pops its menu up at the pointer.
    // The title bar is 19 pixels high, the strip's fields 17 below it.
    const int32_t fieldX = panel.left + 30;
    const int32_t fieldY = panel.top + 19 + 9;
    cBox menu;
    cWindowPicture opened;
    int32_t tries = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (tries++ % 8 == 0)
                Click(fieldX, fieldY);
            opened = Settled(8);
            // The menu opens under the pointer: only the columns from the field on count (elsewhere the window
            // changes on its own).
            menu = BoxWhere(opened.width, fieldY + 9, std::min(opened.height, fieldY + 400), [&](int32_t x, int32_t y) {
                return x >= fieldX - 10 && x < fieldX + 300 && opened.At(x, y) != shown.At(x, y);
            });
            return menu.Height() > 150;
        },
        std::chrono::seconds(60)))
        << "the add-filter menu opens" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_menu.ppm"), opened));
    const int32_t menuX = menu.left + 20;
    const int32_t rowY = menu.top + 10 + kStylizeRow * kMenuRowHeight;
    ASSERT_TRUE(HoverMenuRow(opened, menuX, rowY)) << "the Stylize row lights up; menu " << menu.left << "," << menu.top << " to " << menu.right << "," << menu.bottom << run->Err();
    const cWindowPicture lit = Shoot();
    int32_t rowRight = menuX;
    while (rowRight + 1 < lit.width && lit.At(rowRight + 1, rowY) == (opened.At(rowRight + 1, rowY) ^ 0xFFFFFFu))
        ++rowRight;
    int32_t groupStart = -1;
    int32_t nudges = 0;
    cWindowPicture grouped;
    ASSERT_TRUE(WaitFor(
        [&] {
            MoveTo(menuX + (++nudges & 1), rowY);
            grouped = Shoot();
            for (int32_t column = rowRight + 4; column < grouped.width && groupStart < 0; ++column)
                if (grouped.At(column, rowY) != opened.At(column, rowY) &&
                    grouped.At(column, rowY) != (opened.At(column, rowY) ^ 0xFFFFFFu))
                    groupStart = column;
            return groupStart >= 0;
        },
        std::chrono::seconds(30)))
        << "the Stylize group opens" << run->Err();
    const int32_t groupX = groupStart + 6;
    MoveTo(groupX, rowY);
    const int32_t blenderY = rowY + kBlenderRow * kMenuRowHeight;
    ASSERT_TRUE(HoverMenuRow(grouped, groupX, blenderY)) << "the Blender row lights up" << run->Err();
    Click(groupX, blenderY);
    MoveTo(1200, 1000);

    // Blender's row appears in the panel's list, and with the preview on the canvas shows the shuffled image.
    cWindowPicture previewed;
    ASSERT_TRUE(WaitFor(
        [&] {
            previewed = Settled(8);
            return BlueAmongRed(previewed) > count / 5;
        },
        std::chrono::seconds(60)))
        << "the preview shows the stack: " << BlueAmongRed(previewed) << " of " << count << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_preview.ppm"), previewed));
    const cBox list = BoxWhere(previewed.width, panel.top + 40, panel.top + 90, [&](int32_t x, int32_t y) {
        return x > panel.left + 10 && x < panel.left + 200 && previewed.At(x, y) != shown.At(x, y);
    });
    EXPECT_GT(list.count, 20) << "Blender's row shows its name";
    // The layer keeps its own pixels while the preview shows the stack.
    EXPECT_EQ(RedInLayer(*run), count);

    // (c) Apply (the button centred at the panel's bottom) shuffles the layer itself.
    const cBox apply = BoxWhere(previewed.width, panel.bottom - 40, panel.bottom + 1, [&](int32_t x, int32_t y) {
        return x >= panel.left && x <= panel.right && previewed.At(x, y) == kButtonFace;
    });
    ASSERT_GT(apply.count, 500) << "the apply button";
    const int32_t applyX = apply.CentreX();
    const int32_t applyY = apply.CentreY();
    Click(applyX, applyY);
    MoveTo(1200, 1000);
    int32_t red = count;
    ASSERT_TRUE(WaitFor(
        [&] {
            red = RedInLayer(*run);
            return red >= 0 && red < count - count / 5;
        },
        std::chrono::seconds(60)))
        << "the layer holds " << red << " of " << count << " red" << run->Err();
    const cWindowPicture applied = Settled(8);
    EXPECT_GT(BlueAmongRed(applied), count / 5) << "the canvas shows the applied stack";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_applied.ppm"), applied));

    // (d) Ctrl+Z with the pointer over the canvas: the image comes back, on the canvas and in the layer.
    const auto [restX, restY] = Screen(points.front());
    MoveTo(restX, restY - 60);
    PressKey(XK_z, true);
    cWindowPicture undone;
    ASSERT_TRUE(WaitFor(
        [&] {
            undone = Settled(8);
            return BlueAmongRed(undone) == 0;
        },
        std::chrono::seconds(60)))
        << "the canvas shows the image again: " << BlueAmongRed(undone) << " blue" << run->Err();
    EXPECT_EQ(RedInLayer(*run), count);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
