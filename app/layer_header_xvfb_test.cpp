// The built program on a real X server, given a project of one Sequence layer: the layer's header row in the
// timeline shows its switches, and a click on each one changes the layer's state and the icon that shows it (pixel
// probes of the icon; the layer's state read back by a script a second start hands over; hiding the layer empties
// the canvas). A second click brings both back. The opacity slider fades the layer on the canvas, and undo brings
// it back. The pictures are kept as test artefacts
// ("test-artefacts/layer_header_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kHeaderClipWidth = 480;
constexpr int32_t kHeaderClipHeight = 300;
constexpr int32_t kHeaderFrames = 10;
constexpr uint32_t kHeaderColour = 0x2e8bc8;

uint32_t HeaderFrameColour(int32_t) {
    return kHeaderColour;
}

// The layer's switches as a script reads them: display, lock, light table, stencil, position lock, automatic
// instance break and automatic layer stretch, separated by commas.
constexpr const char* kHeaderStateScript = "cv_layerdisplay 0\n"
                                           "answer=result\n"
                                           "cv_layerlock 0\n"
                                           "answer=answer \",\" result\n"
                                           "cv_layerdisplay 0 lighttable\n"
                                           "answer=answer \",\" result\n"
                                           "cv_layerstencil\n"
                                           "answer=answer \",\" result\n"
                                           "cv_layerlockposition 0\n"
                                           "answer=answer \",\" result\n"
                                           "cv_layerautobreakinstance 0\n"
                                           "answer=answer \",\" result\n"
                                           "cv_layerautocreateinstance 0\n"
                                           "answer=answer \",\" result\n";

std::vector<std::string> SplitState(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : text) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

class LayerHeaderXvfb : public cXvfbProgramTest {
protected:
    // The layer panel open at the start (the timeline docked with it), and scripts that may write their answers.
    void Launch(std::unique_ptr<cProgramRun>* run, const std::string& project) {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
        LaunchOnServer(run, {project});
    }
    std::vector<std::string> State(const cProgramRun& run) {
        return SplitState(AskByHandOver(run, kHeaderStateScript));
    }
};

// Each switch of the current layer's header, clicked once, changes one state of the layer and the icon that shows
// it; clicked again, both are back. The stencil goes on, on inverted and off in three clicks.
TEST_F(LayerHeaderXvfb, TheSwitchesOfTheHeaderChangeTheLayer) {
    const std::string project = WriteFramesProject(mBase + "/header.crvp", kHeaderClipWidth, kHeaderClipHeight,
                                                   kHeaderFrames, -1, 0, HeaderFrameColour, true);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    Launch(&run, project);
    if (!Going())
        return;
    const bool shown = WaitForWindow(*run, [&] {
        const cWindowPicture picture = Shoot();
        return FindColour(picture, kHeaderColour).count > 1000 && !RedColumns(picture, 100).empty();
    });
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    // The row: below the panel's top, a band of the header's colour 60 pixels high in the names column.
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_FALSE(lines.empty());
    const int32_t panelTop = lines.front().top;
    const cBox canvas = FindColour(picture, kHeaderColour, panelTop);
    ASSERT_GT(canvas.count, 1000);
    const uint32_t panel = picture.At(150, panelTop + 1);
    int32_t rowTop = panelTop + 1;
    while (rowTop < picture.height && picture.At(150, rowTop) == panel)
        ++rowTop;
    // The rows' window begins with its line of buttons (17 units) above the first row.
    rowTop += 17;
    ASSERT_LT(rowTop + 60, picture.height);
    const uint32_t header = picture.At(150, rowTop);
    // The switches' line: its right end is where the header's colour comes back for good.
    const int32_t lineY = rowTop + 2 + 19;
    // (The header column ends at the rows' vertical scroller, 17 pixels left of the time bars at 301.)
    constexpr int32_t kColumnEnd = 301 - 17;
    int32_t right = -1;
    for (int32_t x = 200; x < kColumnEnd && right < 0; ++x) {
        bool plain = true;
        for (int32_t k = 0; k < 10; ++k)
            plain = plain && (x + k >= kColumnEnd || picture.At(x + k, lineY) == header);
        if (plain && picture.At(x - 1, lineY) != header)
            right = x;
    }
    ASSERT_GT(right, 17 * 8) << "the switches' right end";
    constexpr int32_t kIconSize = 17;
    // A switch's box by its place: 0 to 4 the visibility, lock, light table, preserve transparency and stencil from
    // the right end leftwards; 5 to 7 the position lock, automatic break and automatic stretch left of them.
    auto iconLeft = [&](int32_t place) {
        if (place < 5)
            return right - kIconSize * (5 - place);
        return right - 5 * kIconSize - 3 - 2 * kIconSize - kIconSize * (8 - place);
    };
    // What the icon shows: its pixels, row by row.
    auto icon = [&](const cWindowPicture& shot, int32_t place) {
        std::vector<uint32_t> pixels;
        for (int32_t y = lineY; y < lineY + kIconSize; ++y)
            for (int32_t x = iconLeft(place); x < iconLeft(place) + kIconSize; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    };
    auto clickIcon = [&](int32_t place) {
        Click(iconLeft(place) + kIconSize / 2, lineY + kIconSize / 2);
        MoveTo(canvas.CentreX(), canvas.CentreY());
    };
    const std::vector<std::string> initial = State(*run);
    ASSERT_EQ(initial.size(), 7u) << AskByHandOver(*run, kHeaderStateScript);
    EXPECT_EQ(initial[0], "On");
    EXPECT_EQ(initial[1], "Off");
    EXPECT_EQ(initial[2], "Lighttable Off");
    EXPECT_EQ(initial[4], "off");

    struct cCase {
        const char* name;
        int32_t place;
        int32_t field; // -1: the state no script reads (preserve transparency)
        std::string after;
    };
    const cCase cases[] = {
        {"visibility", 0, 0, "Off"},
        {"lock", 1, 1, "On"},
        {"light table", 2, 2, "Lighttable On"},
        {"preserve transparency", 3, -1, ""},
        {"position lock", 5, 4, "on"},
        {"automatic break", 6, 5, initial[5] == "1" ? "0" : "1"},
        {"automatic stretch", 7, 6, initial[6] == "1" ? "0" : "1"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> before = icon(Settled(), c.place);
        clickIcon(c.place);
        EXPECT_TRUE(WaitFor([&] { return icon(Shoot(), c.place) != before; }, std::chrono::seconds(10)))
            << "the icon did not change";
        if (c.field >= 0) {
            std::vector<std::string> expected = initial;
            expected[size_t(c.field)] = c.after;
            EXPECT_EQ(State(*run), expected);
        }
        if (c.field == 0) {
            // The hidden layer leaves the canvas.
            EXPECT_TRUE(WaitFor([&] { return Shoot().At(canvas.CentreX(), canvas.CentreY()) != kHeaderColour; },
                                std::chrono::seconds(10)));
            EXPECT_TRUE(
                nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_xvfb_hidden.png"), Settled()));
        }
        clickIcon(c.place);
        EXPECT_TRUE(WaitFor([&] { return icon(Shoot(), c.place) == before; }, std::chrono::seconds(10)))
            << "the icon did not come back";
        EXPECT_EQ(State(*run), initial);
        if (c.field == 0) {
            EXPECT_TRUE(WaitFor([&] { return Shoot().At(canvas.CentreX(), canvas.CentreY()) == kHeaderColour; },
                                std::chrono::seconds(10)));
        }
    }

    // The stencil: on, on inverted, off; each step shows another icon.
    std::vector<std::vector<uint32_t>> stencilIcons = {icon(Settled(), 4)};
    std::vector<std::string> stencils;
    for (int32_t step = 0; step < 3; ++step) {
        clickIcon(4);
        EXPECT_TRUE(WaitFor([&] { return icon(Shoot(), 4) != stencilIcons.back(); }, std::chrono::seconds(10))) << step;
        stencilIcons.push_back(icon(Settled(), 4));
        const std::vector<std::string> state = State(*run);
        stencils.push_back(state.size() > 3 ? state[3].substr(state[3].find(' ') + 1) : std::string());
    }
    EXPECT_EQ(stencils, (std::vector<std::string>{"on normal", "on invert", "off invert"}));
    EXPECT_EQ(stencilIcons[3], stencilIcons[0]) << "off shows the same icon again";
    EXPECT_NE(stencilIcons[1], stencilIcons[2]);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_xvfb_end.png"), Settled()));

    // The opacity slider under the switches, dragged to its left end, shows the layer faded over the background
    // once let go; one undo (Ctrl+Z over the canvas) brings the layer's opacity back.
    {
        const int32_t sliderY = rowTop + 2 + 2 * 19 + kIconSize / 2;
        const int32_t sliderLeft = right - 5 * kIconSize;
        DragAtEase({right - 3, sliderY}, {{sliderLeft - 30, sliderY}});
        MoveTo(canvas.CentreX(), canvas.CentreY());
        EXPECT_TRUE(WaitFor([&] { return Shoot().At(canvas.CentreX(), canvas.CentreY()) != kHeaderColour; },
                            std::chrono::seconds(10)))
            << "the layer did not fade";
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_xvfb_opacity.png"), Settled()));
        PressKey(XK_z, true);
        EXPECT_TRUE(WaitFor([&] { return Shoot().At(canvas.CentreX(), canvas.CentreY()) == kHeaderColour; },
                            std::chrono::seconds(10)))
            << "undo did not bring the opacity back";
    }

    // The arrow collapses the row to one line, the switches moving up into it, and expands it again.
    auto collapsed = [&] { return AskByHandOver(*run, "cv_layercollapse 0\nanswer=result\n"); };
    const std::vector<uint32_t> expandedIcon = icon(Settled(), 0);
    Click(20 + kIconSize / 2, rowTop + 2 + kIconSize / 2);
    MoveTo(canvas.CentreX(), canvas.CentreY());
    EXPECT_TRUE(WaitFor([&] { return icon(Shoot(), 0) != expandedIcon; }, std::chrono::seconds(10)));
    EXPECT_EQ(collapsed(), "1");
    Click(20 + kIconSize / 2, rowTop + 2 + kIconSize / 2);
    MoveTo(canvas.CentreX(), canvas.CentreY());
    EXPECT_TRUE(WaitFor([&] { return icon(Shoot(), 0) == expandedIcon; }, std::chrono::seconds(10)));
    EXPECT_EQ(collapsed(), "0");

    // The context button below the layers opens the new-layer menu: its first preset makes a new layer, current, with
    // a header row of its own above the first one's.
    const std::string first = AskByHandOver(*run, "cv_layercurrentid\nanswer=result\n");
    const cWindowPicture beforeMenu = Settled();
    Click(100, rowTop + 60 + 40, 3);
    EXPECT_TRUE(WaitFor([&] { return !Difference(beforeMenu, Shoot(), rowTop + 60 + 30, picture.height).Empty(); },
                        std::chrono::seconds(10)))
        << "no menu";
    const cWindowPicture opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_xvfb_new_menu.png"), opened));
    // The menu's first row: the first row of its box with text in it.
    // (The status bar below shows the pointer's place: it is left out.)
    const cBox menu = Difference(beforeMenu, opened, rowTop + 60 + 30, picture.height - 60);
    ASSERT_FALSE(menu.Empty());
    int32_t textTop = -1;
    for (int32_t y = menu.top; y <= menu.bottom && textTop < 0; ++y) {
        int32_t ink = 0;
        for (int32_t x = menu.left; x <= menu.right; ++x)
            ink += opened.At(x, y) != opened.At(menu.left + 2, y) ? 1 : 0;
        if (ink > 3)
            textTop = y;
    }
    ASSERT_GE(textTop, 0);
    const int32_t firstRowY = textTop + 5;
    EXPECT_TRUE(HoverMenuRow(opened, menu.left + 10, firstRowY)) << "the first row does not light up";
    Click(menu.left + 10, firstRowY);
    EXPECT_TRUE(WaitFor([&] { return AskByHandOver(*run, "cv_layercurrentid\nanswer=result\n") != first; },
                        std::chrono::seconds(20)))
        << "no new layer";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_xvfb_new_layer.png"), Settled()));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
