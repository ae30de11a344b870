// The built program on a real X server: a custom panel of the configuration set whose buttons carry the line kinds
// that act on the program's own state, each button bound to a key as the keyboard settings allow. Pressing the keys
// sets the light table and the line smoothing (read back by scripts handed to the running program), grabs the pens
// and the current tool into new buttons of the panel (with an icon file written into the set's "icons" folder) and
// opens a stored panel of the tool-box bin as a new window; at the end all of it is kept in the settings. The screens
// are kept as test artefacts ("test-artefacts/custom_panel_lines_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kLinesStrip = 17;
constexpr const char* kLinesPanel = "5e1f0a00-0000-4000-8000-000000000001";
constexpr const char* kLinesBin = "5e1f0a00-0000-4000-8000-0000000000b1";

struct cLineButton {
    const char* id;
    const char* line;
    KeySym key;
};

const cLineButton kLineButtons[] = {
    {"5e1f0a00-0000-4000-8000-000000000011", "LTable:Density 37 ", XK_F5},
    {"5e1f0a00-0000-4000-8000-000000000012", "Line Smoothing: Type pulledstring Value 6", XK_F6},
    {"5e1f0a00-0000-4000-8000-000000000013", "GrabColor:ABPen", XK_F7},
    {"5e1f0a00-0000-4000-8000-000000000014", "Grab:APen", XK_F8},
    {"5e1f0a00-0000-4000-8000-000000000015", "CustomBox:5e1f0a00-0000-4000-8000-0000000000b1", XK_F9},
};

class CustomPanelLinesXvfb : public cXvfbProgramTest {
protected:
    void Launch() {
        LaunchOnServer(&mRun, {});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun, [&] {
            const cWindowPicture picture = Shoot();
            return picture.width > 0 && FindMenuTitles(picture, kLinesStrip).size() == 11;
        })) << mRun->Err();
    }

    void Shot(const std::string& name) {
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("custom_panel_lines_xvfb_" + name + ".png"), Settled()));
    }

    // Presses Shift with the key of a button and lets the program settle.
    void Press(KeySym key) {
        PressKeyWith(XK_Shift_L, key);
        TakeInput(std::chrono::milliseconds(600));
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(CustomPanelLinesXvfb, EachLineKindDoesWhatItSays) {
    std::string settings = "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolBoxList]\ncount=1\n00_id=";
    settings += std::string(kLinesPanel) + "\n00_name=Lines\n00_count=" + std::to_string(std::size(kLineButtons)) + "\n";
    std::string keys = "[Keyboard]\n";
    int32_t n = 0;
    for (const cLineButton& button : kLineButtons) {
        const std::string p = "00" + std::to_string(n++);
        settings += p + "_type=1\n" + p + "_text=L" + std::to_string(n) + "\n" + p + "_keyboardshortcut=" +
                    button.id + "\n" + p + "_count=1\n" + p + "_cmd0=" + button.line + "\n";
        keys += "Shift " + std::string(XKeysymToString(button.key)) + "=" + button.id + "\n";
    }
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), settings + keys));
    const std::string set = std::filesystem::path(ConfigSetFile()).parent_path().string();
    ASSERT_TRUE(WriteTestFile(set + "/toolbox.bin", std::string("[ToolBoxBin]\ncount=1\nauid 0=") + kLinesBin +
                                                       "\nname 0=Inks\n[" + kLinesBin +
                                                       "]\n_name=Ink Box\n_count=1\n0_type=1\n0_text=Ink\n"
                                                       "0_count=1\n0_cmd0=Nop:x\n"));
    Launch();
    if (!Going())
        return;
    Shot("start");

    // The light table and the line smoothing take the settings texts.
    Press(XK_F5);
    EXPECT_NE(AskByHandOver(*mRun, "cv_lighttablemode\nanswer=result\n").find("Density 37 "), std::string::npos);
    const std::string before = AskByHandOver(*mRun, "cv_drawsmoothing\nanswer=result\n");
    Press(XK_F6);
    const std::string after = AskByHandOver(*mRun, "cv_drawsmoothing\nanswer=result\n");
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("pulledstring"), std::string::npos) << after;
    EXPECT_NE(after.find("6.0"), std::string::npos) << after;

    // The pens and the current tool become new buttons; the tool-box bin's panel opens as a window of its own.
    Press(XK_F7);
    Press(XK_F8);
    const cWindowPicture beforeBox = Settled();
    Press(XK_F9);
    EXPECT_TRUE(WaitFor([&] { return !(Settled(8).pixels == beforeBox.pixels); }, kPatience))
        << "the tool-box panel opens";
    Shot("box");
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
    mRun.reset();

    cConfigFile kept(PathOf(ConfigSetFile()));
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"count", u"")), "2") << "the opened tool-box panel is kept";
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"00_count", u"")), "7") << "two buttons were added";
    const std::string colour = Narrow(kept.GetString(u"ToolBoxList", u"005_cmd0", u""));
    EXPECT_EQ(colour.rfind("ColorA: ", 0), 0u) << colour;
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"005_cmd1", u"")).rfind("ColorB: ", 0), 0u);
    const std::string icon = Narrow(kept.GetString(u"ToolBoxList", u"005_file", u""));
    EXPECT_TRUE(std::filesystem::is_regular_file(set + "/icons/" + icon)) << icon;
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"006_cmd0", u"")).rfind("Tool:", 0), 0u);
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"006_cmd1", u"")).rfind("ColorA: ", 0), 0u);
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"01_name", u"")), "Ink Box");
}

} // namespace
