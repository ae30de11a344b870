// The built program on a real X server, given a project whose clip holds a hidden painted layer of five coloured
// images, a source A that names it and an exposure-sheet layer showing A's image 1 on frames 0 and 1, and a second room
// whose layer panel shows its x-sheet tab: chosen in the info bar's room menu, the x-sheet panel shows the sheet; a double click on the sheet layer's cell of
// frame 0 opens the cell editor, "3" and Return expose image 3 there (the canvas shows it) and the editor opens again on
// frame 1; a double click on the painted layer's column rings the refusal bell; Ctrl+Z gives the cell back (the canvas
// shows image 1 again). A key bound to OpenXSheetPanel shows the sheet in the layer panel though no room or button offered
// its tab before. The pictures are kept as test artefacts ("test-artefacts/xsheet_panel_xvfb*.png" in the
// build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xsheet_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/multi_project.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nXSheetXvfbTest;

// The painted layer (hidden) holds the five images; the sheet layer above it names image 1 of source A on frames 0 and 1 ("1" and a hold).
void AddTheSheet(cMultiProject* clip) {
    nXSheetXvfbTest::AddSheetOverThePaintedLayer(clip, {u"1", u"-"});
}

class XSheetPanelXvfb : public cXvfbProgramTest {
protected:
    // Bells rung on the server since the last call.
    int32_t Bells() {
        int32_t count = 0;
        while (XPending(mPeer) > 0) {
            XEvent event;
            XNextEvent(mPeer, &event);
            if (event.type == mXkbEventBase) {
                const auto* xkb = reinterpret_cast<const XkbAnyEvent*>(&event);
                count += xkb->xkb_type == XkbBellNotify ? 1 : 0;
            }
        }
        return count;
    }
    // The current layer's column of the sheet grid: the run of its light body colour along a row well inside the
    // layer panel.
    static cBox SheetColumn(const cWindowPicture& shot) {
        return BoxWhere(shot.width, shot.height * 5 / 8, shot.height * 5 / 8 + 40,
                        [&](int32_t x, int32_t y) { return x < shot.width / 2 && shot.At(x, y) == kSheetBody; });
    }
    static constexpr uint32_t kSheetBody = 0xe9e7e3;
    int mXkbEventBase = 0;
};

TEST_F(XSheetPanelXvfb, TheCellEditorExposesATypedImageAndUndoGivesTheCellBack) {
    const std::string project = WriteFramesProject(mBase + "/sheet.crvp", kSheetClipWidth, kSheetClipHeight,
                                                   kSheetImages, -1, 0, SheetImageColour, false, AddTheSheet);
    ASSERT_TRUE(std::filesystem::exists(project));
    // The second room shows the layer panel's x-sheet tab.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nRoom=Room-1\n[ToolsReq]\nDisplay=OFF\n"
                                               "[LayerPanel]\nWinVisible=1\n[Room-2]\nLayerPanel-Tab=2\n"
                                               "LayerPanel-WinVisible=1\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    const bool bells = XkbQueryExtension(mPeer, &opcode, &mXkbEventBase, &error, &major, &minor) &&
                       XkbSelectEvents(mPeer, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);

    const bool shown = WaitForWindow(*run, [&] { return FindColour(Shoot(), SheetImageColour(1)).count > 1000; });
    ASSERT_TRUE(shown) << "err: " << run->Err();
    Pause(500);
    // The room menu at the right end of the info bar enters the second room.
    MoveTo(1240, 1008);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    Pause(800);
    MoveTo(1190, 953);
    Pause(300);
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    Pause(300);
    Click(1190, 953);
    TakeInput(std::chrono::milliseconds(1500));
    // The panel shows the sheet: the current (sheet) layer's column is drawn in its light colour.
    const bool panelShown = WaitFor([&] { return SheetColumn(Shoot()).count > 0; }, std::chrono::seconds(20));
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_panel_xvfb.png"), picture));
    ASSERT_TRUE(panelShown) << "err: " << run->Err();
    const cBox column = SheetColumn(picture);
    // The current frame's two red lines bound frame 0's row; the painted layer's column stands left of the sheet's.
    std::vector<int32_t> lines;
    for (int32_t y = column.top - 60; y < column.top + 60; ++y)
        if (IsLineRed(picture.At(column.CentreX(), y)))
            lines.push_back(y);
    ASSERT_GE(lines.size(), 2u);
    const int32_t rowTop = lines.front() + 1;
    const int32_t pitch = lines.back() - lines.front();
    ASSERT_GT(pitch, 8);
    const int32_t cellX = column.CentreX();
    const int32_t row0 = rowTop + pitch / 2;
    const int32_t row1 = row0 + pitch;
    const int32_t paintedX = column.left - column.Width() / 2;
    const cBox canvas = FindColour(picture, SheetImageColour(1), lines.front() - 100);
    ASSERT_GT(canvas.count, 1000) << "the canvas shows image 1";
    auto centreOfCanvas = [&] {
        const cWindowPicture shot = Shoot();
        return shot.At(canvas.CentreX(), canvas.CentreY());
    };
    auto rowChanged = [&](const cWindowPicture& before, const cWindowPicture& after, int32_t rowY) {
        return Difference(before, after, rowY - pitch / 2 + 2, rowY + pitch / 2 - 1).count;
    };
    Bells();

    // (a) A double click on frame 0's cell opens the cell editor there.
    Click(cellX, row0);
    Click(cellX, row0);
    TakeInput(std::chrono::milliseconds(500));
    const cWindowPicture editing = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_panel_xvfb_editor.png"), editing));
    EXPECT_GT(rowChanged(picture, editing, row0), 20) << "the editor over frame 0's cell";

    // (b) "3" and Return expose image 3 on frame 0, which the canvas shows, and the editor opens on frame 1.
    TypeText("3");
    PressKey(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(3); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    const cWindowPicture next = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_panel_xvfb_next.png"), next));
    EXPECT_GT(rowChanged(picture, next, row1), 20) << "the editor over frame 1's cell";
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(300));

    // (c) A double click on the painted layer's column rings the refusal bell and changes nothing.
    EXPECT_TRUE(bells) << "the server reports no bells";
    Bells();
    Click(paintedX, row0);
    Click(paintedX, row0);
    EXPECT_TRUE(WaitFor([&] { return Bells() > 0; }, std::chrono::seconds(5))) << "the refusal bell";
    EXPECT_EQ(centreOfCanvas(), SheetImageColour(3));

    // (d) Ctrl+Z gives frame 0 its image 1 back.
    PressKey(XK_z, true);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(1); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_panel_xvfb_undone.png"), Settled()));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace

// The action offers the x-sheet tab itself: with fresh settings (the tab not offered yet) a key bound to it shows the
// sheet in the layer panel.
TEST_F(XSheetPanelXvfb, OpenXSheetPanelShowsTheSheetWithoutTheTabOfferedBefore) {
    const std::string project = WriteFramesProject(mBase + "/sheet.crvp", kSheetClipWidth, kSheetClipHeight,
                                                   kSheetImages, -1, 0, SheetImageColour, false, AddTheSheet);
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ToolsReq]\nDisplay=OFF\n[Keyboard]\nF5=OpenXSheetPanel\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] { return FindColour(Shoot(), SheetImageColour(1)).count > 1000; }))
        << "err: " << run->Err();
    TakeInput(std::chrono::seconds(1));
    EXPECT_EQ(SheetColumn(Settled()).count, 0) << "the sheet shows before the action";
    MoveTo(1200, 700);
    PressKey(XK_F5);
    const bool panelShown = WaitFor([&] { return SheetColumn(Shoot()).count > 0; }, std::chrono::seconds(20));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_panel_xvfb_action.png"), Settled()));
    EXPECT_TRUE(panelShown) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}
