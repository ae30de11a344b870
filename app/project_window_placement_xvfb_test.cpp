// The built program on a 1920 x 1080 X server, driven with XTest keys: a second project window ("m") cascades partly
// off the screen; when the program quits ("Q") the placement it saves lies on the screen above the info bar, and a
// placement saved off the screen opens fitted, with the info bar in view. A second window cascaded from one near the
// bottom right of the screen opens fitted to the screen too. An un-maximised window on a 32 x 32 picture, by default or
// from a smaller saved size, keeps the size that shows its transport strip.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using cPicture = cWindowPicture;

constexpr int32_t kScreenHeight = 1080;
// The info bar's band along the bottom of the screen, and a point in it clear of its texts.
constexpr int32_t kInfoBarTop = 1055;
constexpr int32_t kInfoBarX = 1500;
constexpr int32_t kInfoBarY = 1068;
constexpr int32_t kProjectWindowPlacementRestX = 900;
constexpr int32_t kProjectWindowPlacementRestY = 500;

class ProjectWindowPlacementXvfb : public cXvfbProgramTest {
protected:
    void SetUp() override {
        cXvfbProgramTest::SetUp();
        if (!mServer.Start("1920x1080x24"))
            GTEST_SKIP() << "Xvfb is not available";
    }
    // Quits with Shift+Q and waits for the end.
    void Quit(cProgramRun& run) {
        MoveTo(kProjectWindowPlacementRestX, kProjectWindowPlacementRestY);
        PressKeyWith(XK_Shift_L, XK_q);
        EXPECT_EQ(run.WaitForExit(std::chrono::seconds(60)), 0) << run.Err();
    }
    int32_t Saved(const char16_t* key) const { return std::stoi(ReadSetting(u"Display", key)); }
    // Starts the program and reads the info bar's colour at its probe point; false when the test does not go on.
    bool StartReadingTheInfoBar(std::unique_ptr<cProgramRun>& run, uint32_t& infoBar) {
        StartOnServer(&run);
        if (!Going())
            return false;
        infoBar = Settled().At(kInfoBarX, kInfoBarY);
        return true;
    }
    // A second project window ("m"), cascaded from the first.
    void OpenSecondWindow() const {
        MoveTo(kProjectWindowPlacementRestX, kProjectWindowPlacementRestY);
        PressKey(XK_m);
        TakeInput(std::chrono::milliseconds(2000));
    }
    // The colours along the middle of the transport strip's first row (its marks and its rate) in a window whose
    // canvas shows the picture in `box`: the strip lies 2 below the canvas's bottom row of 17; the row spans the
    // canvas's middle 300 pixels. A window without the strip shows only its frame and what lies under it there.
    static size_t StripColours(const cPicture& shot, const cBox& box) {
        const uint32_t canvas = shot.At(box.right + 1, box.CentreY());
        int32_t row = box.bottom + 1;
        while (row < shot.height && shot.At(box.CentreX(), row) == canvas)
            ++row;
        std::set<uint32_t> colours;
        const int32_t y = row + 17 + 2 + 8;
        for (int32_t x = box.CentreX() - 150; x < box.CentreX() + 150; ++x)
            if (y < shot.height && x >= 0 && x < shot.width)
                colours.insert(shot.At(x, y));
        return colours.size();
    }
};

constexpr uint32_t kSmallPictureColour = 0x3366cc;

// An un-maximised window opening a 32 x 32 picture keeps the size that shows its controls and transport strip, and
// so does one whose saved size is smaller.
TEST_F(ProjectWindowPlacementXvfb, ASmallPictureKeepsTheWindowsControls) {
    const std::string project =
        WriteOneClipProject(mBase + "/small.crvp", 32, 32, [](int32_t, int32_t) { return kSmallPictureColour; });
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved size of 350 x 112" : "the default size");
        if (saved)
            WriteSettings({{u"ReqMode", u"0"},
                           {u"DisplayW", u"32"},
                           {u"DisplayH", u"32"},
                           {u"ReqX", u"300"},
                           {u"ReqY", u"200"},
                           {u"ReqW", u"350"},
                           {u"ReqH", u"112"}},
                          u"Display");
        else
            WriteSettings({{u"ReqMode", u"0"}}, u"Display");
        std::unique_ptr<cProgramRun> run;
        LaunchOnServer(&run, {project});
        if (!Going())
            return;
        cBox box;
        cPicture shot;
        ASSERT_TRUE(WaitForWindow(*run, [&] {
            shot = Shoot();
            box = FindColour(shot, kSmallPictureColour);
            return box.Width() == 32 && box.Height() == 32;
        })) << run->Err();
        shot = Settled();
        box = FindColour(shot, kSmallPictureColour);
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath(saved ? "small_picture_saved_xvfb.png" : "small_picture_xvfb.png"), shot));
        EXPECT_GE(StripColours(shot, box), 4u) << "no transport strip under the bottom row";
        Quit(*run);
        EXPECT_GE(Saved(u"ReqW"), 350);
        EXPECT_GE(Saved(u"ReqH"), 120);
    }
}

TEST_F(ProjectWindowPlacementXvfb, SavedPlacementsAreFittedToTheScreen) {
    std::unique_ptr<cProgramRun> run;
    uint32_t infoBar = 0;
    if (!StartReadingTheInfoBar(run, infoBar))
        return;

    // A second window, then quit: the saved window lies above the info bar.
    OpenSecondWindow();
    Quit(*run);
    ASSERT_EQ(ReadSetting(u"Display", u"ReqMode"), "0");
    EXPECT_LE(Saved(u"ReqY") + Saved(u"ReqH"), kInfoBarTop);
    EXPECT_LE(Saved(u"ReqX") + Saved(u"ReqW"), 1920);

    // A placement stored 45 pixels past the bottom of the screen opens fitted: the info bar stays in view.
    WriteSettings({{u"ReqX", u"283"}, {u"ReqY", u"150"}, {u"ReqW", u"1695"}, {u"ReqH", u"975"}}, u"Display");
    std::unique_ptr<cProgramRun> again;
    StartOnServer(&again);
    if (!Going())
        return;
    const cPicture shot = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_window_placement_xvfb.png"), shot));
    EXPECT_TRUE(Near(shot.At(kInfoBarX, kInfoBarY), infoBar)) << "the window leaves the info bar in view";
    Quit(*again);
    EXPECT_LE(Saved(u"ReqY") + Saved(u"ReqH"), kScreenHeight);
}

// The first window near the bottom right of the screen (its saved placement, fitted when read), then "m": the
// cascaded window lies on the screen above the info bar, so the info bar under it stays in view.
TEST_F(ProjectWindowPlacementXvfb, ACascadedWindowOpensOnTheScreen) {
    WriteSettings({{u"ReqMode", u"0"}, {u"ReqX", u"1000"}, {u"ReqY", u"500"}, {u"ReqW", u"880"}, {u"ReqH", u"500"}},
                  u"Display");
    std::unique_ptr<cProgramRun> run;
    uint32_t infoBar = 0;
    if (!StartReadingTheInfoBar(run, infoBar))
        return;
    OpenSecondWindow();
    const cPicture shot = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_window_cascade_xvfb.png"), shot));
    EXPECT_TRUE(Near(shot.At(kInfoBarX, kInfoBarY), infoBar)) << "the cascaded window leaves the info bar in view";
    Quit(*run);
}

} // namespace
