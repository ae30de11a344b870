// The built program on a real X server, with the window text check on (CORVANA_TEXT_CHECK): one key bound to the
// action list of every panel and dialog the action table opens opens them all, Escape closes each modal one in turn
// so that the list goes on, and no window draws a text of a gadget cut by the gadget's edge or over another gadget.
// The check names each window and text it finds on the standard error; those of a layout the program keeps on purpose
// are listed below as known. A second run opens a project with the text tool's and the airbrush's panels built. The
// last pictures are kept as test artefacts ("test-artefacts/window_text_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using nProjectWindowXvfbTest::WriteOneClipProject;

// The actions that open a panel or a dialog, in the order they are run.
constexpr const char* kWindowTextActions =
    "OpenMainPanel,OpenMenuPanel,OpenToolPanel,OpenEffectPanel,OpenTimeLinePanel,OpenXSheetPanel,OpenProjectPanel,"
    "OpenLTPanel,OpenPalettePanel,OpenMixer,OpenNavigatorPanel,OpenRemotePanel,OpenGradient,OpenCoordinates,"
    "OpenPaper,OpenLibraryImagePanel,OpenColorCheckerPanel,OpenGuidelinePanel,OpenShareServicesPanel,OpenFlipOptions,"
    "OpenVideoInPanel,OpenVideoOutPanel,OpenPreviewSetPanel,OpenSettingsPanel,OpenDisplayOptionPanel,"
    "OpenShapeSettingsPanel,OpenPathManagerPanel,OpenPixelTrackerPanel,OpenStrokeRecorderPanel,"
    "OpenConnectionSettingsPanel,OpenProjectRecorderPanel,OpenAnimatorToolBox,OpenPegHolesRegistration,"
    "OpenImageMarkPanel,OpenColorGroupPanel,OpenChronoPanel,OpenUndoPanel,OpenProjectSize,OpenZoom,SaveSequence,"
    "Print,About,ConfigureKeyboard,NewLayerPresetPanel";

// Windows and texts whose layout is kept as it is: "window" "text". The light table's level buttons are 17 units wide
// with their numbers up to "10"; the gradient editor's button that deletes a stop is 17 units wide, labelled "Delete".
const std::set<std::string> kKnownWindowTexts = {"\"Light Table\" \"10\"", "\"Gradient\" \"Delete\""};

class WindowTextXvfb : public cXvfbProgramTest {
protected:
    // Once the program is idle: the picture kept as the artefact, the program closed, and the texts its check named
    // but the known ones.
    std::string CloseAndCollect(cProgramRun& run, const char* artefact) {
        TakeInput(std::chrono::seconds(2));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), Settled(8)));
        AskWindowToClose();
        run.WaitForExit(kPatience);
        return TextsOutsideTheirGadgets(run.Err(), kKnownWindowTexts);
    }
};

} // namespace

TEST_F(WindowTextXvfb, NoPanelOrDialogDrawsATextOutsideItsGadget) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), std::string("[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\n"
                                                           "F12=") +
                                                   kWindowTextActions + "\nEscape=none\n"));
    mExtraEnvironment.push_back(kTextCheckEnvironment);
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    MoveTo(1200, 1000);
    PressKey(XK_F12);
    // Each modal window holds the list until Escape closes it; the list is through once the About window, the
    // shortcut panel and the layer preset panel have come and gone and the program stays idle.
    for (int i = 0; i < 12; ++i) {
        TakeInput(std::chrono::seconds(2));
        PressKey(XK_Escape);
    }
    EXPECT_EQ(CloseAndCollect(*run, "window_text_xvfb.png"), "")
        << "windows that draw a text outside its gadget (window, text)";
}

// With a project open the project window's status line and transport, the timeline's frame numbers and the text
// tool's and the airbrush's panels (a script's commands choose the tools as the program starts) draw their texts whole
// too.
TEST_F(WindowTextXvfb, AProjectsWindowsAndTheToolPanelsDrawTheirTextsWhole) {
    const std::string project =
        WriteOneClipProject(mBase + "/grey.crvp", 320, 240, [](int32_t, int32_t) { return 0x808080u; });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\n"
                                               "F12=OpenTimeLinePanel\n"));
    mExtraEnvironment.push_back(kTextCheckEnvironment);
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {"cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 40 string HIL", "cmd=cv_airbrush 5",
                          project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run)) << run->Err();
    WaitUntilIdle(std::chrono::seconds(1));
    MoveTo(1200, 1000);
    PressKey(XK_F12);
    EXPECT_EQ(CloseAndCollect(*run, "window_text_xvfb_project.png"), "")
        << "windows that draw a text outside its gadget (window, text)";
}
