// The built program on a real X server, given a project of a Sequence layer of three different drawings and a
// Scribbles layer above it without source layers: the Scribbles layer's header row shows its source count in red;
// ticking the Sequence layer in the list of gadget 26 (the source count) makes it the layer's source and the count
// loses its red; choosing "Follow the Source Layers' Exposures" from the menu of gadget 25 (colour rendering) gives
// the Scribbles layer a drawing wherever its source changes image (its frames, read back by a script a second start
// hands over). The pictures are kept as test artefacts ("test-artefacts/layer_header_scribbles_xvfb*.png" in the
// build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

uint32_t ScribblesSourceColour(int32_t frame) {
    return 0x2060a0u + uint32_t(frame) * 0x300000u;
}

// The source count of a Scribbles layer without sources is drawn in opaque red (its letters smoothed into the
// gadget's grey at their edges).
bool IsCountRed(uint32_t c) {
    return IsLineRed(c);
}

class LayerHeaderScribblesXvfb : public cXvfbProgramTest {
protected:
    // The Scribbles layer's frames as a script reads them: "<first> <last>" of the current layer.
    std::string ScribblesFrames(const cProgramRun& run) {
        return AskByHandOver(run, "cv_layerinfo 0\nanswer=result\n");
    }
    static cBox RedCount(const cWindowPicture& picture, int32_t below, int32_t columnEnd) {
        return BoxWhere(picture.width, below, picture.height,
                        [&](int32_t x, int32_t y) { return x < columnEnd && IsCountRed(picture.At(x, y)); });
    }
};

TEST_F(LayerHeaderScribblesXvfb, SourceListTicksASourceAndTheColourRenderingMenuFollowsItsExposures) {
    const std::string project = WriteFramesProject(
        mBase + "/scribbles.crvp", 480, 300, 3, -1, 0, ScribblesSourceColour, true, [](cMultiProject* clip) {
            cLayer* scribbles = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
            ASSERT_NE(scribbles, nullptr);
            scribbles->mName = cWString(u"Scribbles");
            clip->mCurrentLayer = scribbles;
            ASSERT_TRUE(MakeScribblesLayer(scribbles));
            ASSERT_EQ(scribbles->mType, cLayer::kTypeScribbles);
        });
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    constexpr int32_t kColumnEnd = 301 - 17;
    // The layer panel's top is where the timeline's current-frame lines begin; the red count lies below it, in the
    // header column.
    cBox count;
    const bool shown = WaitForWindow(*run, [&] {
        const cWindowPicture picture = Shoot();
        const std::vector<cLineColumn> lines = RedColumns(picture, 100);
        if (lines.empty())
            return false;
        count = RedCount(picture, lines.front().top, kColumnEnd);
        return count.count > 20;
    });
    cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_scribbles_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "no red source count\nerr: " << run->Err();

    // Gadget 26: the list of the clip's other layers hangs below it; its one row (the unnamed Sequence layer, listed
    // as its header names it) ticked, then Escape.
    Click(count.CentreX(), count.CentreY());
    cWindowPicture list;
    cBox popup;
    ASSERT_TRUE(WaitFor(
        [&] {
            list = Settled(8);
            popup = BoxWhere(list.width, count.bottom + 1, count.bottom + 60, [&](int32_t x, int32_t y) {
                return x >= count.left - 20 && x < count.left + 200 && list.At(x, y) != picture.At(x, y);
            });
            return popup.Width() > 40 && popup.Height() > 15;
        },
        std::chrono::seconds(30)))
        << "no source list";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_scribbles_xvfb_list.png"), list));
    const int32_t rowY = popup.top + 4 + 8;
    EXPECT_TRUE(HoverMenuRow(list, popup.left + 30, rowY)) << "the row does not light up";
    Click(popup.left + 30, rowY);
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Escape);
    const bool sourced = WaitFor(
        [&] {
            picture = Settled(8);
            return RedCount(picture, count.top - 2, kColumnEnd).count == 0;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_scribbles_xvfb_sourced.png"), picture));
    ASSERT_TRUE(sourced) << "the source count stays red";

    // Gadget 25, 20 units from the header's left on the count's line: the colour rendering menu; its first item
    // after the colours panel's and the textures dialog's follows the source's exposures. The Scribbles layer (one
    // frame) gets a drawing at each of the source's three. (The script's text loses the quotes around the name.)
    EXPECT_EQ(ScribblesFrames(*run), "ON 0 255 Scribbles Scribbles 0 0 0 0 0 1 OFF");
    const cWindowPicture header = Settled(8);
    Click(20 + 8, count.CentreY());
    cWindowPicture menu;
    cBox opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = Settled(8);
            opened = BoxWhere(menu.width, count.bottom + 1, count.bottom + 260,
                              [&](int32_t x, int32_t y) { return x < 400 && menu.At(x, y) != header.At(x, y); });
            return opened.Width() > 100 && opened.Height() > 80;
        },
        std::chrono::seconds(30)))
        << "no colour rendering menu";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("layer_header_scribbles_xvfb_menu.png"), menu));
    // Twelve rows: the colours panel, a separator, the textures dialog, a separator, three commands, a separator, the
    // colour extraction submenu (its two commands inside it), a separator and the two ticks.
    EXPECT_NEAR(opened.Height(), 12 * 17 + 8, 3) << "the menu's rows";
    const int32_t followRow = opened.top + 4 + 8 + 4 * 17;
    EXPECT_TRUE(HoverMenuRow(menu, opened.left + 30, followRow)) << "the follow item does not light up";
    Click(opened.left + 30, followRow);
    MoveTo(1200, 1000);
    EXPECT_TRUE(WaitFor([&] { return ScribblesFrames(*run) == "ON 0 255 Scribbles Scribbles 0 2 0 0 0 1 OFF"; },
                        std::chrono::seconds(30)))
        << ScribblesFrames(*run);

    const std::string quit = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
    auto second = Start({mProgram, "script=" + quit}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace
