// The built program on a real X server, given a project of one Sequence layer of ten frames, each of its own colour:
// dragging the layer's end in the timeline from frame 10 to frame 20 asks with the layer stretch dialog for
// lengthening, dragging it to frame 5 with the one for shortening; each choice re-times the layer as its mode says
// (the canvas shows the frames' images), Cancel leaves the layer as it was, and the choices are kept in the settings'
// section "LayerStretch". With the window text check on, neither dialog draws a label cut by its gadget. The screens
// with the dialogs are kept as test artefacts ("test-artefacts/layer_stretch_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

constexpr int32_t kStretchClipWidth = 480;
constexpr int32_t kStretchClipHeight = 300;
constexpr int32_t kStretchFrames = 10;

uint32_t StretchFrameColour(int32_t frame) {
    return 0x1e3c00u | uint32_t(0x40 + frame * 16) << 16 | uint32_t(0xf0 - frame * 12);
}

class LayerStretchXvfb : public cXvfbProgramTest {
protected:
    void Launch(std::unique_ptr<cProgramRun>* run, const std::string& project) {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
        mExtraEnvironment.push_back(kTextCheckEnvironment);
        LaunchOnServer(run, {project});
    }
    // The dialog opens in the middle of the screen, its frame one pixel wider than its gadgets on each side and 25
    // pixels taller (the title bar).
    static cBox DialogBox(const cWindowPicture& window, int32_t innerHeight) {
        cBox box;
        box.left = (window.width - 193) / 2;
        box.top = std::max((window.height - (innerHeight + 25)) / 2, 4);
        box.right = box.left + 192;
        box.bottom = box.top + innerHeight + 24;
        return box;
    }
    // Whether the dialog came or went: its title bar's pixels are not those the window had before.
    static bool DialogShown(const cWindowPicture& before, const cWindowPicture& now, const cBox& box) {
        if (before.width != now.width || before.height != now.height)
            return false;
        int32_t changed = 0;
        for (int32_t y = box.top + 2; y < box.top + 20; ++y)
            for (int32_t x = box.left; x <= box.right; ++x)
                changed += before.At(x, y) != now.At(x, y) ? 1 : 0;
        return changed > 193 * 18 * 8 / 10;
    }
    // The layer's first and last frame as a script reads them.
    std::string Range(const cProgramRun& run) {
        return AskByHandOver(run, "cv_firstimage\nanswer=result\ncv_lastimage\nanswer=answer \" \" result\n");
    }
};

TEST_F(LayerStretchXvfb, DraggingTheLayersEndAsksHowToFitItsImages) {
    const std::string project = WriteFramesProject(mBase + "/stretch.crvp", kStretchClipWidth, kStretchClipHeight,
                                                   kStretchFrames, -1, 0, StretchFrameColour, true);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    Launch(&run, project);
    if (!Going())
        return;
    const bool shown = WaitForWindow(*run, [&] {
        const cWindowPicture picture = Shoot();
        return FindColour(picture, StretchFrameColour(0)).count > 1000 && !RedColumns(picture, 100).empty();
    });
    const cWindowPicture picture = Settled();
    ASSERT_TRUE(shown) << "err: " << run->Err();
    const std::vector<cLineColumn> lines = RedColumns(picture, 100);
    ASSERT_GE(lines.size(), 2u);
    const int32_t x0 = lines.front().x;
    const int32_t w = lines.back().x - x0;
    const int32_t panelTop = lines.front().top;
    const cBox canvas = FindColour(picture, StretchFrameColour(0), panelTop);
    ASSERT_GT(canvas.count, 1000);
    const uint32_t panel = picture.At(100, panelTop + 1);
    int32_t rowTop = panelTop + 1;
    while (rowTop < picture.height && picture.At(100, rowTop) == panel)
        ++rowTop;
    // The rows' window begins with its line of buttons (17 units) above the first row.
    rowTop += 17;
    EXPECT_EQ(Range(*run), "0 9");

    // The canvas at a frame of the clip.
    auto shownAt = [&](int32_t frame) {
        AskByHandOver(*run, "cv_layerimage " + std::to_string(frame) + "\nanswer=\"ok\"\n");
        uint32_t colour = 0;
        WaitFor(
            [&] {
                const uint32_t now = Shoot().At(canvas.CentreX(), canvas.CentreY());
                const bool same = now == colour;
                colour = now;
                return same;
            },
            std::chrono::seconds(5));
        return colour;
    };
    // The end's handle lies right of the bar's end (frame 10's left edge), in the upper half of the bar zone; the
    // frame columns are measured again at frame 0 before each drag. Answers the window before the press.
    const int32_t handleY = rowTop + 10;
    auto dragEnd = [&](int32_t toFrame) {
        EXPECT_EQ(shownAt(0), StretchFrameColour(0));
        const std::vector<cLineColumn> at = RedColumns(Settled(), 100);
        const int32_t left = at.size() >= 2 ? at.front().x : x0;
        const int32_t width = at.size() >= 2 ? at.back().x - at.front().x : w;
        const int32_t from = left + kStretchFrames * width + 4;
        MoveTo(from, handleY);
        const cWindowPicture before = Settled();
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        Pause(150);
        const int32_t to = left + toFrame * width + 4;
        for (int32_t step = 1; step <= 8; ++step)
            MoveTo(from + (to - from) * step / 8, handleY);
        Pause(300);
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        return before;
    };
    // The dialog's rows from the top of its gadgets (28 below its frame's top), 17 high and 2 apart; its buttons on
    // its last row.
    struct cAnswer {
        const char* name;
        int32_t toFrame;
        // The rows clicked in order: an option's row index, -1 the interpolation toggle; then OK (1) or Cancel (0).
        std::vector<int32_t> rows;
        bool ok;
        std::string range;
        // Frames and the frame whose colour the canvas shows there (-1: none of the frames' colours).
        std::vector<std::pair<int32_t, int32_t>> shows;
    };
    const cAnswer answers[] = {
        {"cancel", 20, {}, false, "0 9", {{9, 9}}},
        {"copies of the end image (the stored choice)", 20, {}, true, "0 19", {{3, 3}, {15, 9}, {19, 9}}},
        {"empty images", 20, {4}, true, "0 19", {{3, 3}, {15, -1}}},
        {"resampled without blending", 20, {-1}, true, "0 19", {{0, 0}, {15, 7}, {19, 9}}},
        {"the last choice is kept", 20, {}, true, "0 19", {{15, 7}}},
        {"shorter: cut", 5, {2}, true, "0 4", {{3, 3}, {4, 4}}},
        {"shorter: cancel", 5, {}, false, "0 9", {{9, 9}}},
    };
    auto isFrameColour = [](uint32_t colour) {
        for (int32_t f = 0; f < kStretchFrames; ++f)
            if (colour == StretchFrameColour(f))
                return true;
        return false;
    };
    for (const cAnswer& answer : answers) {
        SCOPED_TRACE(answer.name);
        const cWindowPicture held = dragEnd(answer.toFrame);
        // Lengthening asks with the taller dialog (its extra options), shortening with the shorter one.
        const cBox dialog = DialogBox(held, answer.toFrame > kStretchFrames ? 154 : 93);
        EXPECT_TRUE(WaitFor([&] { return DialogShown(held, Shoot(), dialog); }, std::chrono::seconds(10)))
            << "no dialog";
        const cWindowPicture asked = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(answer.toFrame > kStretchFrames
                                                                                  ? "layer_stretch_xvfb_longer.png"
                                                                                  : "layer_stretch_xvfb_shorter.png"),
                                                 asked));
        const int32_t rowsTop = dialog.top + 28;
        for (const int32_t row : answer.rows) {
            if (row < 0)
                Click(dialog.right - 15, rowsTop + 19 + 8);
            else
                Click((dialog.left + dialog.right) / 2, rowsTop + (row == 2 ? 42 : row == 4 ? 84 : 0) + 8);
            TakeInput(std::chrono::milliseconds(200));
        }
        // Return answers as OK does, Escape as Cancel.
        PressKey(answer.ok ? XK_Return : XK_Escape);
        // Closed: its title bar is gone.
        ASSERT_TRUE(WaitFor([&] { return DialogShown(asked, Shoot(), dialog); }, std::chrono::seconds(10)))
            << "the dialog stayed open";
        EXPECT_EQ(Range(*run), answer.range);
        for (const auto& [frame, image] : answer.shows) {
            const uint32_t colour = shownAt(frame);
            if (image >= 0)
                EXPECT_EQ(colour, StretchFrameColour(image)) << "frame " << frame << std::hex << ": " << colour;
            else
                EXPECT_FALSE(isFrameColour(colour)) << "frame " << frame << std::hex << ": " << colour;
        }
        if (answer.ok) {
            // Undo takes the change back (after the frame changes the probes made, each undone on its own).
            for (int32_t undo = 0; undo < 8 && Range(*run) != "0 9"; ++undo) {
                PressKey(XK_z, true);
                TakeInput(std::chrono::milliseconds(300));
            }
            ASSERT_EQ(Range(*run), "0 9");
        }
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(TextsOutsideTheirGadgets(run->Err(), {}, {"Lengthen Layers", "Shorten Layers"}), "") << "texts the dialogs draw outside their gadgets";
    // The choices are kept: each variant's mode and blending switch, the repeat kind untouched.
    EXPECT_EQ(ReadSetting(u"LayerStretch", u"Mode0"), "1");
    EXPECT_EQ(ReadSetting(u"LayerStretch", u"Inter0"), "0");
    EXPECT_EQ(ReadSetting(u"LayerStretch", u"Repeat"), "2");
    EXPECT_EQ(ReadSetting(u"LayerStretch", u"Mode1"), "6");
}

} // namespace
