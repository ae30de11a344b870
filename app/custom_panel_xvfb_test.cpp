// The built program on a real X server, driven with XTest input: Custom Panels > New Custom Panel makes a panel, its
// menu's New Button opens the button editor, and two buttons are built there, one running the script command that
// makes a layer and one running a script file that makes another. Clicking them adds the layers. The panel is
// still there after a restart, where a key bound to the first button's identifier runs it, and after the project is
// saved and opened again as a project panel. A second start hands each run a script that reads the layers. The
// screens are kept as test artefacts ("test-artefacts/custom_panel_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kPanelStrip = 17;
constexpr int32_t kPanelMenuRow = 17;
constexpr int32_t kPanelMenuInset = 4;
// A new panel's inner area opens at (300, 200); its layout area starts 6 units in and 5 down.
constexpr int32_t kPanelX = 300 + 6;
constexpr int32_t kPanelY = 200 + 5;
constexpr int32_t kButtonPitch = 28;
// The panel menu's row of New Button, separators counted.
constexpr int32_t kNewButtonRow = 10;

struct cCustomPanelBox {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
    bool Found() const { return left >= 0; }
};

class CustomPanelXvfb : public cXvfbProgramTest {
protected:
    void Launch(const std::vector<std::string>& arguments = {}) {
        LaunchOnServer(&mRun, arguments);
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun, [&] {
            mQuiet = Shoot();
            mTitles = mQuiet.width > 0 ? FindMenuTitles(mQuiet, kPanelStrip) : std::vector<cMenuTitleSpan>();
            return mTitles.size() == 11;
        })) << mRun->Err();
        mQuiet = Settled();
    }

    void Stop() {
        EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
        mRun.reset();
        if (mPeer != nullptr)
            XCloseDisplay(mPeer);
        mPeer = nullptr;
        mServer.Stop();
    }

    // The pixels that changed from one picture to the next, as one box.
    static cCustomPanelBox Changed(const cWindowPicture& before, const cWindowPicture& after, int32_t fromY = 0) {
        // The info bar along the bottom follows the pointer: it is left out. The box's left edge is that of its top
        // rows, where a new window or menu starts.
        cCustomPanelBox box;
        for (int32_t y = fromY; y < std::min(before.height, after.height) - 40; ++y)
            for (int32_t x = 0; x < std::min(before.width, after.width); ++x)
                if (before.At(x, y) != after.At(x, y)) {
                    if (box.top < 0)
                        box.top = y;
                    if (y < box.top + 12 && (box.left < 0 || x < box.left))
                        box.left = x;
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // Waits for something new on the screen after `before`; its box.
    cCustomPanelBox WaitForChange(const cWindowPicture& before, const char* what, int32_t fromY = 0) {
        cCustomPanelBox box;
        EXPECT_TRUE(WaitFor(
            [&] {
                box = Changed(before, Settled(8), fromY);
                return box.Found();
            },
            kPatience))
            << what;
        return box;
    }

    // Row `row` of a menu whose box is given, lit and clicked.
    void ChooseRow(const cWindowPicture& opened, const cCustomPanelBox& menu, int32_t row) {
        const int32_t x = menu.left + 30;
        const int32_t y = menu.top + kPanelMenuInset + row * kPanelMenuRow + kPanelMenuRow / 2;
        EXPECT_TRUE(HoverMenuRow(opened, x, y)) << "menu row " << row << " lights up at " << x << "," << y;

        Click(x, y);
    }

    // A menu that opens at the pointer: its left edge a pixel left of it, its first row level with it.
    static cCustomPanelBox MenuAt(int32_t x, int32_t y) { return cCustomPanelBox{x - 1, y - 12, x + 100, y + 100}; }
    // The panel menu opens with its third row, Edit Mode, under the pointer.
    static cCustomPanelBox PanelMenuAt(int32_t x, int32_t y) { return cCustomPanelBox{x - 1, y - 12 - 2 * kPanelMenuRow, x + 100, y + 100}; }

    // Opens the panel's menu with the right button on its empty area and chooses New Button (below the three rows
    // that make buttons from the current tool and the pens, and a separator); the editor's inner
    // area (it opens centred across the pointer, 10 pixels above it, below its 23-pixel title).
    cCustomPanelBox NewButton(int32_t x, int32_t y) {
        WaitUntilIdle(std::chrono::seconds(10));
        const cWindowPicture before = Settled();
        Click(x, y, 3);
        WaitForChange(before, "the panel menu opens");
        const cWindowPicture opened = Shoot();
        const cCustomPanelBox menu = PanelMenuAt(x, y);
        ChooseRow(opened, menu, kNewButtonRow);
        const int32_t pointerX = menu.left + 30;
        const int32_t pointerY = menu.top + kPanelMenuInset + kNewButtonRow * kPanelMenuRow + kPanelMenuRow / 2;
        WaitForChange(opened, "the button editor opens");
        const int32_t frameX = std::max(pointerX - 151, 0);
        const int32_t frameY = std::max(pointerY - 10, 0);
        return cCustomPanelBox{frameX + 1, frameY + 23, frameX + 301, frameY + 373};
    }

    // In the editor: the label typed, then the command-line menu of the first line opened and its row chosen.
    cWindowPicture FirstLine(const cCustomPanelBox& editor, const std::string& label, int32_t row) {
        TypeText(label);
        PressKey(XK_Return);
        TakeInput(std::chrono::milliseconds(300));
        WaitUntilIdle(std::chrono::seconds(10));
        const cWindowPicture before = Settled();
        const int32_t x = editor.left + 6 + 80;
        const int32_t y = editor.top + 5 + 42 + 8;
        Click(x, y);
        WaitForChange(before, "the command-line menu opens");
        const cWindowPicture opened = Shoot();
        ChooseRow(opened, MenuAt(x, y), row);
        return opened;
    }

    // The number of layers of the current clip, from the positions that name a layer.
    int32_t LayerCount() {
        int32_t n = 0;
        while (n < 12 && AskByHandOver(*mRun, "cv_layergetid " + std::to_string(n) + "\nanswer=result\n")
                                 != "none")
            ++n;
        return n;
    }

    void Shot(const std::string& name) {
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_panel_xvfb_" + name + ".png"),
                                                 Settled()));
    }

    std::unique_ptr<cProgramRun> mRun;
    cWindowPicture mQuiet;
    std::vector<cMenuTitleSpan> mTitles;
};

TEST_F(CustomPanelXvfb, ButtonsBuiltInTheEditorRunAndLastAcrossRestartsAndProjects) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    Launch();
    if (!Going())
        return;
    const int32_t start = LayerCount();

    // Custom Panels > New Custom Panel: the first row while there are no panels.
    const int32_t titleX = mTitles[9].left + 6;
    // The picture the menu is found against is taken once the program has drawn what came before (on a busy machine
    // the start-up's last redraws would otherwise count as the menu).
    WaitUntilIdle(std::chrono::seconds(10));
    const cWindowPicture quiet = Settled();
    Click(titleX, kPanelStrip / 2);
    const cCustomPanelBox menu = WaitForChange(quiet, "the Custom Panels menu opens", kPanelStrip);
    const cWindowPicture opened = Shoot();
    ChooseRow(opened, menu, 0);
    WaitForChange(opened, "the panel opens");
    Shot("new");

    // A button whose one line is the script command that makes a layer.
    cCustomPanelBox editor = NewButton(kPanelX + 100, kPanelY + 2);
    FirstLine(editor, "Layer", 2);
    TakeInput(std::chrono::milliseconds(500));
    TypeText("cv_layercreate Buttoned");
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(500));
    Shot("first_line");
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(500));

    // A button running a script file.
    const std::string script = mBase + "/make_layer.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_layercreate Scripted\n"));
    editor = NewButton(kPanelX + 150, kPanelY + 4);
    FirstLine(editor, "Script", 2);
    TakeInput(std::chrono::milliseconds(500));
    TypeText("cv_runscript " + script);
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(500));
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(500));
    Shot("built");

    Click(kPanelX + 12, kPanelY + 12);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(LayerCount(), start + 1) << "the first button makes a layer";
    Click(kPanelX + kButtonPitch + 12 + 40, kPanelY + 12);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(LayerCount(), start + 2) << "the second button runs its script";
    Stop();

    // The panel was kept in the configuration set; a key bound to the first button's identifier runs it.
    cConfigFile settings(PathOf(ConfigSetFile()));
    EXPECT_EQ(Narrow(settings.GetString(u"ToolBoxList", u"count", u"")), "1");
    EXPECT_EQ(Narrow(settings.GetString(u"ToolBoxList", u"000_cmd0", u"")), "Cmd:cv_layercreate Buttoned");
    const cWString id = settings.GetString(u"ToolBoxList", u"000_keyboardshortcut", u"");
    ASSERT_EQ(id.Length(), 36);
    settings.SetString(u"Keyboard", u"Shift F12", id);
    ASSERT_EQ(settings.Save(), 0);
    Launch();
    if (!Going())
        return;
    const int32_t again = LayerCount();
    PressKeyWith(XK_Shift_L, XK_F12);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(LayerCount(), again + 1) << "the key runs the button";
    Shot("restarted");

    // Panel > Attach to the Current Project, then the project saved and opened again: the panel comes with it.
    WaitUntilIdle(std::chrono::seconds(10));
    const cWindowPicture before = Settled();
    Click(kPanelX + 150, kPanelY + 4, 3);
    WaitForChange(before, "the panel menu opens");
    const cCustomPanelBox panelMenu = PanelMenuAt(kPanelX + 150, kPanelY + 4);
    const cWindowPicture menuOpened = Shoot();
    EXPECT_TRUE(ChooseFromMenuGroup(menuOpened, panelMenu.left + 30, panelMenu.top + kPanelMenuInset + 8,
                                    kPanelMenuRow, 8))
        << "Attach to the Current Project";
    TakeInput(std::chrono::milliseconds(500));
    const std::string project = mBase + "/panels.crvp";
    AskByHandOver(*mRun, "cv_saveproject \"" + project + "\"\nanswer=result\n");
    Stop();
    cConfigFile after(PathOf(ConfigSetFile()));
    EXPECT_EQ(Narrow(after.GetString(u"ToolBoxList", u"count", u"")), "0") << "a project's panel stays with it";

    Launch({project});
    if (!Going())
        return;
    Shot("project");
    const int32_t reopened = LayerCount();
    // A panel from a project file asks before its first line that runs a script command; Return says yes.
    Click(kPanelX + 12, kPanelY + 12);
    TakeInput(std::chrono::milliseconds(1000));
    Shot("question");
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(LayerCount(), reopened + 1) << "the project's panel runs its button once allowed";
    Stop();
}

} // namespace
