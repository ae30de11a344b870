// The built program on a real X server, driven with XTest input: a custom panel's menu, Panel > Export Package,
// opens the package settings dialog with its seven labelled rows; the unique name typed with a slash is kept with a
// dash, and OK writes the ".crvx" package to the typed path, which the system's tar unpacks into the package's
// description and the panel's record with its button. The screens are kept as test artefacts
// ("test-artefacts/panel_package_xvfb_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/picture_probe_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kPackageStripHeight = 17;
constexpr int32_t kPackageMenuRow = 17;
// The stored panel's layout area (its inner area opens at (300, 200)); the Export Package row of the Panel group.
constexpr int32_t kPackagePanelX = 300 + 6;
constexpr int32_t kPackagePanelY = 200 + 5;
constexpr int32_t kExportRow = 5;
// The dialog opens centred on the main window: 500 x 163 units inside a 1-pixel frame, below a 22-pixel title bar
// with its own 2-pixel edge. Its rows start 5 pixels into the inner area, 17 high and 19 apart with 2 more after the
// splash and the copyright rows, the OK button below the separator; the field column starts 153 units in.
constexpr int32_t kDialogOuterWidth = 502;
constexpr int32_t kDialogOuterHeight = 188;
constexpr int32_t kDialogRowsDown = 29;
constexpr int32_t kDialogRowsIn = 7;
constexpr int32_t kDialogFieldX = 153 + 20;
constexpr int32_t kDialogRowY[7] = {0, 19, 38, 59, 78, 97, 118};
constexpr int32_t kDialogOkY = 139;

class PanelPackageXvfb : public cXvfbProgramTest {
protected:
    // A field of the dialog (inner area at left, top) emptied and typed into, the edit ended with Return.
    void Fill(int32_t left, int32_t top, int32_t row, const std::string& text) {
        Click(left + kDialogFieldX, top + kDialogRowY[row] + 8);
        TakeInput(std::chrono::milliseconds(200));
        PressKey(XK_a, true);
        TypeText(text);
        PressKey(XK_Return);
        TakeInput(std::chrono::milliseconds(300));
    }

    void Shot(const std::string& name, const cWindowPicture& picture) const {
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("panel_package_xvfb_" + name + ".png"), picture));
    }
};

TEST_F(PanelPackageXvfb, ExportPackageShowsItsDialogAndWritesThePackageItWasGiven) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n"
                                               "[ToolBoxList]\ncount=1\n00_name=Gift Panel\n00_x=300\n00_y=200\n"
                                               "00_w=191\n00_h=40\n00_showtext=1\n00_editable=0\n"
                                               "00_id=5e4d0000-0000-4000-8000-000000000002\n00_open=1\n00_count=1\n"
                                               "000_type=1\n000_text=Layer\n000_count=1\n"
                                               "000_cmd0=Cmd:cv_layercreate Gift\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        const cWindowPicture shot = Shoot();
        return shot.width > 0 && FindMenuTitles(shot, kPackageStripHeight).size() == 11;
    })) << run->Err();
    const cWindowPicture quiet = Settled();

    // The panel menu (its third row under the pointer), Panel > Export Package.
    const int32_t menuX = kPackagePanelX + 150, menuY = kPackagePanelY + 4;
    Click(menuX, menuY, 3);
    cWindowPicture opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Settled(8);
            return !nPictureProbe::ChangedWithin(quiet, opened, menuX, menuY - 2 * kPackageMenuRow - 12, menuX + 60,
                                                 menuY)
                        .Empty();
        },
        kPatience))
        << "the panel menu opens";
    const int32_t panelRowY = menuY - 12 - 2 * kPackageMenuRow + 4 + kPackageMenuRow / 2;
    ASSERT_TRUE(ChooseFromMenuGroup(opened, menuX + 29, panelRowY, kPackageMenuRow, kExportRow))
        << "Export Package";

    // The dialog, centred, with a label on each of its seven rows.
    const int32_t left = (quiet.width - kDialogOuterWidth) / 2 + kDialogRowsIn;
    const int32_t top = (quiet.height - kDialogOuterHeight) / 2 + kDialogRowsDown;
    const auto labelInk = [&](const cWindowPicture& picture, int32_t row) {
        return nPictureProbe::InkIn(picture, left + 2, top + kDialogRowY[row] + 2, left + 140,
                                    top + kDialogRowY[row] + 15);
    };
    cWindowPicture dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = Settled(8);
            return labelInk(dialog, 0) > 10 &&
                   !nPictureProbe::ChangedWithin(quiet, dialog, left, top, left + 490, top + 150).Empty();
        },
        kPatience))
        << "the package dialog opens";
    Shot("dialog", dialog);
    for (int32_t row = 1; row < 7; ++row)
        EXPECT_GT(labelInk(dialog, row), 10) << "the label of row " << row;

    const std::string package = mBase + "/inks.crvx";
    Fill(left, top, 0, "Inks/Blue");
    Fill(left, top, 1, "Blue Inks");
    Fill(left, top, 4, "Ada");
    Fill(left, top, 6, package);
    Shot("filled", Settled());
    Click(left + 30, top + kDialogOkY + 8);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(package) && std::filesystem::file_size(package) > 0; },
                        kPatience))
        << "OK writes the package";
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(run->Stop(), 0) << run->Err();

    const std::string out = mBase + "/out";
    std::filesystem::create_directories(out);
    ASSERT_EQ(std::system(("tar -xf '" + package + "' -C '" + out + "'").c_str()), 0);
    const cConfigFile description(PathOf(out + "/config.txt"));
    EXPECT_EQ(Narrow(description.GetString(u"Inks-Blue", u"name", u"")), "Blue Inks") << "the slash became a dash";
    EXPECT_EQ(Narrow(description.GetString(u"Inks-Blue", u"kind", u"")), "CustomPanel");
    EXPECT_EQ(Narrow(description.GetString(u"GLOBAL", u"author", u"")), "Ada");
    const cConfigFile record(PathOf(out + "/Inks-Blue/custompanel.bin"));
    EXPECT_EQ(Narrow(record.GetString(u"ToolBox", u"_name", u"")), "Blue Inks");
    EXPECT_EQ(Narrow(record.GetString(u"ToolBox", u"0_cmd0", u"")), "Cmd:cv_layercreate Gift");
    EXPECT_TRUE(std::filesystem::is_directory(out + "/Inks-Blue/custompanel.data"));
    EXPECT_FALSE(std::filesystem::exists(out + "/license")) << "no licence was given";
}

} // namespace
