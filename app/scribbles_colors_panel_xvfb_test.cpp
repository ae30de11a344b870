// The built program on a real X server, given a project of a Sequence layer and a Scribbles layer above it whose
// drawing holds two named colours: the first item of the colour rendering menu of the Scribbles layer's header opens
// the scribble colours panel, which shows both colours; Add puts the current drawing colour in the list, a colour
// marked for removal and applied leaves the list and the layer's drawing on the canvas; the third item opens the
// modal textures dialog, which Cancel and Apply close. The pictures are kept as test
// artefacts
// ("test-artefacts/scribbles_colors_panel_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// The drawing colour Add takes, as cv_setapen sets it.
constexpr uint32_t kAdded = 0xff1ea05au;

class ScribblesColorsPanelXvfb : public cScribblesColorsXvfbTest {};

TEST_F(ScribblesColorsPanelXvfb, TheColourRenderingMenuOpensThePanelWhichAddsAndRemovesNamedColours) {
    std::unique_ptr<cProgramRun> run;
    cBox count;
    ASSERT_NO_FATAL_FAILURE(LaunchOnScribbles(WriteScribblesProject(true), &run, &count));
    if (!Going())
        return;
    EXPECT_EQ(AskByHandOver(*run, "cv_setapen 30 160 90\nanswer=\"pen\"\n"), "pen");

    // Gadget 25 on the count's line: the colour rendering menu; its first row opens the colours panel.
    ASSERT_NO_FATAL_FAILURE(ChooseFromColourRenderingMenu(count, 0));

    cWindowPicture panel;
    cBox skin;
    cBox hair;
    const bool panelShown = WaitFor(
        [&] {
            panel = Settled(8);
            skin = FindColour(panel, ScreenRgb(kSkin));
            hair = FindColour(panel, ScreenRgb(kHair));
            return skin.Width() >= 10 && hair.Width() >= 10;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribbles_colors_panel_xvfb.png"), panel));
    ASSERT_TRUE(panelShown) << "the panel shows no swatches of the layer's colours\nerr: " << run->Err();
    // Rows are 19 pixels apart, the background's line above the first colour.
    EXPECT_EQ(hair.top - skin.top, 19);
    // The remove icons end the rows: the right edge of the light cross in the Hair row is the panel's inner right.
    const cBox cross = RemoveIconOfRow(panel, hair);
    ASSERT_FALSE(cross.Empty()) << "no remove icon on the Hair row";
    const int32_t right = cross.CentreX() + 9;
    // Only the panel's column counts: the colour panel shows the drawing colour too.
    auto inColumn = [&](const cWindowPicture& picture, uint32_t colour) {
        return BoxWhere(picture.width, skin.top - 19, skin.top + 200, [&](int32_t x, int32_t y) {
            return x >= skin.left && x <= skin.right && picture.At(x, y) == ScreenRgb(colour);
        });
    };
    // The canvas shows the drawing's scribbles in their colours.
    auto onCanvas = [&](const cWindowPicture& picture, uint32_t colour) {
        return BoxWhere(picture.width, 60, count.top - 100,
                        [&](int32_t x, int32_t y) { return x > 300 && picture.At(x, y) == ScreenRgb(colour); });
    };
    const int64_t hairOnCanvas = onCanvas(panel, kHair).count;

    // Add, left of the menu button on the background's line: the drawing colour becomes a third row.
    Click(right - 17 - 2 - 20, skin.top - 19 + 8);
    cWindowPicture added;
    ASSERT_TRUE(WaitFor(
        [&] {
            added = Settled(8);
            const cBox row = inColumn(added, kAdded);
            return row.top == hair.top + 19 && row.Width() >= 10;
        },
        std::chrono::seconds(30)))
        << "Add made no row of the drawing colour";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribbles_colors_panel_xvfb_added.png"), added));

    // Hair marked for removal and applied: its row goes, and so do its pixels in the drawing.
    Click(cross.CentreX(), cross.CentreY());
    TakeInput(std::chrono::milliseconds(300));
    Click(right - 37, skin.top + 182);
    cWindowPicture applied;
    const bool removed = WaitFor(
        [&] {
            applied = Settled(8);
            return inColumn(applied, kHair).Empty() && !inColumn(applied, kSkin).Empty() &&
                   inColumn(applied, kAdded).top == hair.top;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("scribbles_colors_panel_xvfb_applied.png"), applied));
    ASSERT_TRUE(removed) << "the Hair row stays after Apply";
    EXPECT_GT(hairOnCanvas, 0);
    EXPECT_EQ(onCanvas(applied, kHair).count, 0);
    EXPECT_GT(onCanvas(applied, kSkin).count, 0);

    // The third row (after a separator) opens the textures dialog, modal and centred on the screen: the windows
    // behind it are dimmed. Cancel, at its bottom right, closes it and the screen is as before; so does Apply (left
    // of Cancel), which gives the layer the dialog's (empty) list.
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "Apply" : "Cancel");
        const cWindowPicture before = Settled(8);
        ASSERT_NO_FATAL_FAILURE(ChooseFromColourRenderingMenu(count, 2));
        const int32_t cx = before.width / 2;
        const int32_t cy = before.height / 2;
        // Probes outside the dialog, which the dimming darkens.
        const std::pair<int32_t, int32_t> outside[] = {{40, 60}, {cx, 40}, {before.width - 40, before.height - 80}};
        auto dimmed = [&](const cWindowPicture& picture) {
            for (const auto& [x, y] : outside)
                if (picture.At(x, y) == before.At(x, y))
                    return false;
            return true;
        };
        cWindowPicture dialog;
        ASSERT_TRUE(WaitFor(
            [&] {
                dialog = Settled(8);
                return dimmed(dialog);
            },
            std::chrono::seconds(30)))
            << "no textures dialog";
        if (!apply) {
            EXPECT_TRUE(nWindowPicture::WritePicture(
                nWindowPicture::ArtefactPath("scribbles_colors_panel_xvfb_textures.png"), dialog));
        }
        Click(cx + (apply ? 235 : 313), cy + 142);
        MoveTo(1200, 1000);
        EXPECT_TRUE(WaitFor(
            [&] {
                const cWindowPicture now = Settled(8);
                for (const auto& [x, y] : outside)
                    if (now.At(x, y) != before.At(x, y))
                        return false;
                return true;
            },
            std::chrono::seconds(30)))
            << "the dialog stays";
    }

    const std::string quit = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
    auto second = Start({mProgram, "script=" + quit}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace
