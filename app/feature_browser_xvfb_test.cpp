// The built program on a real X server, driven with XTest input: a feature that asks for a path asks through its own
// Browser window. The key bound to "SaveGradient" shows the gradient editor's browser in the home folder, with the
// gradient files' pattern; the name typed into its name field and Return save the current gradient there as a ".grd"
// file. The screen goes to the test artefacts ("test-artefacts/feature_browser_xvfb_save.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// The browser list's first row (the scheme's second text background).
constexpr uint32_t kFeatureBrowserFirstRow = 0x354647;

// Whether the shot shows the browser's list: a run of at least 400 pixels of its first row's colour.
bool ShowsBrowserList(const cWindowPicture& shot) {
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x) {
            int32_t end = x;
            while (end < shot.width && shot.At(end, y) == kFeatureBrowserFirstRow)
                ++end;
            if (end - x >= 400)
                return true;
            x = end;
        }
    return false;
}

class FeatureBrowserXvfb : public cXvfbProgramTest {};

TEST_F(FeatureBrowserXvfb, TheGradientEditorSavesThroughItsOwnBrowserWindow) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Keyboard]\nF11=SaveGradient\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    MoveTo(640, 900);
    Settled();
    PressKey(XK_F11);
    cWindowPicture shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = Shoot();
            return ShowsBrowserList(shot);
        },
        std::chrono::seconds(60)))
        << "the gradient editor's browser shows\n"
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("feature_browser_xvfb_save.png"), shot));

    // The name field has the keys: the typed name and Return save the gradient in the home folder.
    TypeText("mine");
    PressKey(XK_Return);
    const std::string saved = mBase + "/mine.grd";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(saved) && !ReadTestFile(saved).empty(); },
                        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(WaitFor([&] { return !ShowsBrowserList(Shoot()); }, std::chrono::seconds(30))) << "the browser went";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
