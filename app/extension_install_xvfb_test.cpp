// The built program on a real X server installs an extension package handed to it by a second start: the package
// (packages carry no signature) holds a paper, a filter preset and an effect stack, and its selection dialog is answered with a click on OK. The paper is
// copied into the configuration set, the preset and the stack land in their bins' files, and the installed items are
// recorded in the set's settings when the program ends. The screen with the dialog open is kept as a test artefact
// ("test-artefacts/extension_install_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/extension_package_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/blender_filter.h"
#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/tar_archive.h"

namespace {

namespace fs = std::filesystem;
using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

using nExtensionPackageTest::tEntries;

class ExtensionInstallXvfb : public cXvfbProgramTest {
protected:
    std::string WritePackage(const tEntries& entries) {
        const std::string file = mBase + "/studio.crvx";
        cFileBasic output;
        EXPECT_EQ(output.OpenWrite(PathOf(file)), 0);
        cTarWriter writer(&output, true);
        for (const auto& [path, content] : entries) {
            if (path.back() == '/') {
                EXPECT_EQ(writer.AddDirectory(Wide(path.substr(0, path.size() - 1))), 0);
            } else {
                cFileMemory memory(content.data(), int64_t(content.size()));
                EXPECT_EQ(writer.AddFile(Wide(path), &memory), 0);
            }
        }
        EXPECT_EQ(writer.Finish(), 0);
        return file;
    }
    std::string Set(const std::string& relative) const { return mConfigHome + "/crv studio 11/default/" + relative; }
};

// A package (packages carry no signature) handed to the running program shows its list and installs its items.
TEST_F(ExtensionInstallXvfb, APackageHandedToTheProgramInstallsWhereItsKindsSay) {
    const std::string blender = Narrow(nFilterStack::cFSFBlender::StaticClassAUID().ToString());
    const tEntries entries = {
        {"config.txt", "[Papers]\nkind=Paper.Dir\n[FX]\nkind=FX.FX\n[Stacks]\nkind=FX.Stack\n"},
        {"Papers/", ""},
        {"Papers/grain.png", "paper"},
        {"FX/", ""},
        {"FX/soft.bin", "[Filter]\nClassAUID=" + blender + "\nname=Blender\nusername=Soft\n"},
        {"Stacks/", ""},
        {"Stacks/night.bin", "[Stack]\nusername=Night\n"},
    };
    const std::string package = WritePackage(entries);

    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (IsSkipped() || HasFatalFailure())
        return;
    const cWindowPicture before = Settled();
    // The second start waits for the first instance's answer, which comes once the installation is over.
    auto second = Start({mProgram, package}, Environment());

    // The selection dialog (286 x 360 units, one pixel each here) opens in the middle of the window, over the canvas.
    const int32_t middleX = before.width / 2;
    const int32_t middleY = before.height / 2;
    cWindowPicture shot;
    const bool opened = WaitFor(
        [&] {
            shot = Settled();
            return shot.width == before.width && shot.height == before.height &&
                   shot.At(middleX, middleY) != before.At(middleX, middleY);
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("extension_install_xvfb.png"), shot));
    ASSERT_TRUE(opened) << "the selection dialog did not show\n" << run->Err();

    // OK is the left one of the two buttons on the dialog's last row: a quarter of the dialog's width left of its
    // middle, 178 pixels below the middle. The dialog sees the pointer rest on the button before the click.
    const int32_t x = middleX - 70;
    const int32_t y = middleY + 178;
    for (int nudge = 0; nudge < 6; ++nudge) {
        MoveTo(x + (nudge & 1), y);
        Pause(150);
    }
    Click(x, y);
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    ASSERT_TRUE(WaitFor([&] { return fs::is_regular_file(Set("papers/grain.png")); }, kPatience))
        << "out: " << run->Out() << "\nerr: " << run->Err();
    EXPECT_EQ(ReadTestFile(Set("papers/grain.png")), "paper");
    EXPECT_TRUE(WaitFor(
        [&] {
            return ReadTestFile(Set("filterstack/bin.bin")).find("Stacks/Night") != std::string::npos &&
                   ReadTestFile(Set("FSF/Blender/bin.bin")).find("FX/Soft") != std::string::npos;
        },
        kPatience))
        << ReadTestFile(Set("filterstack/bin.bin")) << "\n"
        << ReadTestFile(Set("FSF/Blender/bin.bin"));

    const std::string script = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_quit\n"));
    auto quit = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(quit->WaitForExit(kPatience), 0) << quit->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    // Keys are stored in lower case.
    std::string settings = ReadTestFile(ConfigSetFile());
    std::transform(settings.begin(), settings.end(), settings.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t records = settings.find("[installedextensions]");
    ASSERT_NE(records, std::string::npos) << settings;
    for (const char* item : {"papers=", "fx=", "stacks="})
        EXPECT_NE(settings.find(item, records), std::string::npos) << item << "\n" << settings;
}

} // namespace
