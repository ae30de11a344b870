// The built program on a real X server, driven with XTest input: the effect-stack panel opened with its key, a
// Blender filter added from the add-filter menu, then its Seed row's jog gadget dragged sideways with the left button.
// The seed field shows the new number and the canvas, which previews the stack, shows the image shuffled otherwise.
// The pictures are kept as test artefacts ("test-artefacts/effect_editor_jog_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// A 480 x 300 clip, its left half red and its right half blue: the Blender filter shuffles pixels by its seed.
constexpr int32_t kJogClipWidth = 480;
constexpr int32_t kJogClipHeight = 300;
constexpr uint32_t kJogRed = 0xc02020;
constexpr uint32_t kJogBlue = 0x2020c0;
constexpr int32_t kJogToolBarsBottom = 50;
// The add-filter menu: rows 17 high, the first row's middle 10 below its top; Stylize is the tenth row, Blender the
// seventh of Stylize's group.
constexpr int32_t kJogMenuRowHeight = 17;
constexpr int32_t kJogStylizeRow = 3 + 7;
constexpr int32_t kJogBlenderRow = 6;
// The background of a text field in the panel.
constexpr uint32_t kFieldFace = 0x3e5252;

class EffectEditorJogXvfb : public cXvfbProgramTest {
protected:
    struct cPoint {
        int32_t x;
        int32_t y;
    };
    // Image points of the red half's lower part, where no panel covers the canvas.
    std::vector<cPoint> RedPoints() const {
        std::vector<cPoint> points;
        for (int32_t y = 200; y < 290; y += 15)
            for (int32_t x = 130; x < 235; x += 15)
                points.push_back({x, y});
        return points;
    }
    std::pair<int32_t, int32_t> Screen(const cPoint& p) const {
        return {mBlue.right - (kJogClipWidth - 1) + p.x, mBlue.bottom - (kJogClipHeight - 1) + p.y};
    }
    int32_t BlueAmongRed(const cWindowPicture& picture) const {
        int32_t blue = 0;
        for (const cPoint& p : RedPoints()) {
            const auto [x, y] = Screen(p);
            blue += Near(picture.At(x, y), kJogBlue) ? 1 : 0;
        }
        return blue;
    }
    // The points whose colour differs between two pictures of the canvas.
    int32_t ChangedAmongRed(const cWindowPicture& a, const cWindowPicture& b) const {
        int32_t changed = 0;
        for (const cPoint& p : RedPoints()) {
            const auto [x, y] = Screen(p);
            changed += Near(a.At(x, y), b.At(x, y)) ? 0 : 1;
        }
        return changed;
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
            red += answer.compare(at, end - at, "192 32 32 255") == 0 ? 1 : 0;
        return red;
    }

    cBox mBlue;
};

TEST_F(EffectEditorJogXvfb, DraggingTheSeedJogChangesTheFieldAndThePreview) {

    const std::string project =
        WriteOneClipProject(mBase + "/halves.crvp", kJogClipWidth, kJogClipHeight,
                            [](int32_t x, int32_t) { return x < kJogClipWidth / 2 ? kJogRed : kJogBlue; });
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[Keyboard]\nF5=OpenEffectPanel\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        mBlue = FindColour(Shoot(), kJogBlue);
        return mBlue.count > 20000;
    })) << run->Err();
    MoveTo(1200, 1000);
    const cWindowPicture start = Settled(8);
    mBlue = FindColour(start, kJogBlue);
    const std::vector<cPoint> points = RedPoints();
    for (const cPoint& p : points) {
        const auto [x, y] = Screen(p);
        ASSERT_TRUE(Near(start.At(x, y), kJogRed)) << "the canvas shows the red half at " << p.x << "," << p.y;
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
            panel = Difference(start, shown, kJogToolBarsBottom, mBlue.top - 10);
            return panel.Width() >= 400 && panel.Height() >= 120;
        },
        std::chrono::seconds(60)))
        << "no panel; changed " << panel.Width() << " x " << panel.Height() << "\n"
        << run->Err();
    EXPECT_LE(panel.Width(), 520);
    EXPECT_FALSE(Difference(start, shown, 0, kJogToolBarsBottom).Empty()) << "the tool bar's effect button lights up";
    EXPECT_EQ(BlueAmongRed(shown), 0) << "an empty stack shows the image as it is";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_editor_jog_xvfb_open.ppm"), shown));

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
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_editor_jog_xvfb_menu.ppm"), opened));
    const int32_t menuX = menu.left + 20;
    const int32_t rowY = menu.top + 10 + kJogStylizeRow * kJogMenuRowHeight;
    ASSERT_TRUE(HoverMenuRow(opened, menuX, rowY)) << "the Stylize row lights up; menu " << menu.left << "," << menu.top
                                                   << " to " << menu.right << "," << menu.bottom << run->Err();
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
    const int32_t blenderY = rowY + kJogBlenderRow * kJogMenuRowHeight;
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
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_editor_jog_xvfb_preview.ppm"), previewed));
    const cBox list = BoxWhere(previewed.width, panel.top + 40, panel.top + 90, [&](int32_t x, int32_t y) {
        return x > panel.left + 10 && x < panel.left + 200 && previewed.At(x, y) != shown.At(x, y);
    });
    EXPECT_GT(list.count, 20) << "Blender's row shows its name";
    // The layer keeps its own pixels while the preview shows the stack.
    EXPECT_EQ(RedInLayer(*run), count);

    // (c) The Seed row's text field (the only field of the row) and the jog gadget right of it: 4 units after the
    // field's right edge, 21 wide.
    const cBox field = BoxWhere(previewed.width, list.top, panel.bottom - 30, [&](int32_t x, int32_t y) {
        return x >= panel.left && x <= panel.right && previewed.At(x, y) == kFieldFace;
    });
    ASSERT_GT(field.count, 300) << "the seed field" << run->Err();
    const int32_t jogX = field.right + 14;
    const int32_t jogY = field.CentreY();
    const cBox fieldArea = field;
    auto fieldPixels = [&](const cWindowPicture& picture) {
        std::vector<uint32_t> pixels;
        for (int32_t y = fieldArea.top; y <= fieldArea.bottom; ++y)
            for (int32_t x = fieldArea.left; x <= fieldArea.right; ++x)
                pixels.push_back(picture.At(x, y));
        return pixels;
    };

    // (d) The drag: the field follows the steps, and the release stores the seed, which the preview renders.
    Drag({jogX, jogY}, {{jogX + 60, jogY}}, 6, 80);
    MoveTo(1200, 1000);
    cWindowPicture dragged;
    const bool rendered = WaitFor(
        [&] {
            dragged = Settled(8);
            return ChangedAmongRed(previewed, dragged) > count / 5;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_editor_jog_xvfb_dragged.ppm"), dragged));
    ASSERT_TRUE(rendered) << "the preview shows the new seed: " << ChangedAmongRed(previewed, dragged) << " of "
                          << count << " changed; jog at " << jogX << "," << jogY << run->Err();
    EXPECT_NE(fieldPixels(dragged), fieldPixels(previewed)) << "the seed field shows the new number";
    // The layer itself keeps its pixels: the drag changed the filter, not the image.
    EXPECT_EQ(RedInLayer(*run), count);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
