// The built program on a real X server, with the window text check on (CORVANA_TEXT_CHECK): one key bound to the
// action list of every panel and dialog the action table opens opens them all, Escape closes each modal one in turn
// so that the list goes on, and no window draws a text of a gadget cut by the gadget's edge or over another gadget.
// The check names each window and text it finds on the standard error; those of a layout the program keeps on purpose
// are listed below as known. The last picture is kept as a test artefact
// ("test-artefacts/window_text_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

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
// with their numbers up to "10"; the gradient editor's button that deletes a stop is 17 units wide, labelled "Delete";
// the export panel's grid of 21-unit columns gives the source's field order three columns.
const std::set<std::string> kKnownWindowTexts = {"\"Light Table\" \"10\"", "\"Gradient\" \"Delete\"",
                                                 "\"Export footage\" \"None (progressive)\""};

class WindowTextXvfb : public cXvfbProgramTest {};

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
    TakeInput(std::chrono::seconds(2));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("window_text_xvfb.png"), Settled(8)));
    AskWindowToClose();
    run->WaitForExit(kPatience);

    EXPECT_EQ(TextsOutsideTheirGadgets(run->Err(), kKnownWindowTexts), "")
        << "windows that draw a text outside its gadget (window, text)";
}
