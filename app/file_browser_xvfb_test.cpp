// The built program on a real X server, driven with XTest input: File > Open (Ctrl+O) shows the Browser window in the
// home folder; after a click in its list, the first letters of a folder's name select that folder and Return enters
// it; the thumbnails its button makes show the pictures of the files, each in its own cell, and a project file the
// icon its save stored; the first letter of a picture's name and Return open that picture, whose red then fills the canvas. The screens go to the test artefacts
// ("test-artefacts/file_browser_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// The list's first row (the scheme's second text background) and a selected row.
constexpr uint32_t kBrowserFirstRow = 0x354647;
constexpr uint32_t kBrowserSelected = 0x4D6565;
// The import footage window's Import button, where the program opens that window.
constexpr int32_t kImportButtonX = 100 + 6 + 37;
constexpr int32_t kImportButtonY = 100 + 5 + 475 + 8;

struct cListOrigin {
    int32_t x = -1;
    int32_t y = -1;
};

// The list's top-left corner: the first row holding a run of at least 400 pixels of the first row's colour.
bool FindList(const cWindowPicture& shot, cListOrigin* origin) {
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x) {
            int32_t end = x;
            while (end < shot.width && shot.At(end, y) == kBrowserFirstRow)
                ++end;
            if (end - x >= 400) {
                *origin = {x, y};
                return true;
            }
            x = end;
        }
    return false;
}

// Pixels of a pure colour (red, or else blue) within a rectangle of the shot.
int32_t CountPure(const cWindowPicture& shot, bool red, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t count = 0;
    for (int32_t y = std::max(0, top); y < std::min(bottom, shot.height); ++y)
        for (int32_t x = std::max(0, left); x < std::min(right, shot.width); ++x) {
            const uint32_t c = shot.At(x, y);
            const uint32_t r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
            count += (red ? r > 230 && b < 30 : b > 230 && r < 30) && g < 30 ? 1 : 0;
        }
    return count;
}

bool WritePicturePng(const std::string& path, uint8_t r, uint8_t b) {
    cRGBABlock picture(64, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            picture.At(x, y) = cRGBAPixel{b, 0, r, 255};
    return SavePng24(cFilePath(Wide(path)), &picture, -1) == 1;
}

class FileBrowserXvfb : public cXvfbProgramTest {};

TEST_F(FileBrowserXvfb, FileOpenShowsTheBrowserWhoseThumbnailsAndTypedLettersOpenAPicture) {
    std::filesystem::create_directories(mBase + "/pictures");
    ASSERT_TRUE(WritePicturePng(mBase + "/pictures/red.png", 255, 0));
    ASSERT_TRUE(WritePicturePng(mBase + "/pictures/blue.png", 0, 255));
    // A headless run saves a project showing the blue picture beside them.
    {
        const std::string project = mBase + "/pictures/sky.crvp";
        auto maker = Start({mProgram}, Environment());
        ASSERT_TRUE(WaitFor([&] { return maker->Out().find("LINUX64") != std::string::npos; }, kPatience));
        const std::string script = mBase + "/make.tlx";
        ASSERT_TRUE(WriteTestFile(script, "cv_projectnew \"" + project + "\" 64 48 1 24 none 0\ncv_loadsequence \"" +
                                              mBase + "/pictures/blue.png\"\ncv_saveproject \"" + project +
                                              "\"\ncv_quit\n"));
        auto second = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(maker->WaitForExit(kPatience), 0) << maker->Err();
        ASSERT_TRUE(std::filesystem::is_regular_file(project)) << maker->Err();
    }
    // The script at the end writes its answer without the question the write-warning setting would ask.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[FileBrowser]\nWIN_X=40\nWIN_Y=60\n"
                                               "WIN_WIDTH=1000\nWIN_HEIGHT=600\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    MoveTo(640, 900);
    Settled();
    PressKeyWith(XK_Control_L, XK_o);
    cWindowPicture shot;
    cListOrigin list;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = Shoot();
            return FindList(shot, &list);
        },
        std::chrono::seconds(60)))
        << "the browser shows\n"
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("file_browser_xvfb_open.png"), shot));

    // A click on the list's first row gives the keys to the list; "pic" selects the folder "pictures".
    Click(list.x + 100, list.y + 8);
    TypeText("pic");
    // Letters typed within a second of the last one add to the name searched for.
    const auto typed = std::chrono::steady_clock::now();
    PressKey(XK_Return);
    // Inside: blue.png, red.png and sky.crvp, the first of them selected.
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = Shoot();
            return shot.At(list.x + 300, list.y + 8) == kBrowserSelected &&
                   shot.At(list.x + 300, list.y + 17 + 8) != kBrowserSelected &&
                   shot.At(list.x + 300, list.y + 2 * 17 + 8) == kBrowserFirstRow &&
                   shot.At(list.x + 300, list.y + 3 * 17 + 8) != kBrowserFirstRow;
        },
        std::chrono::seconds(30)))
        << run->Err();

    // The thumbnail view, then its pictures made: the blue file's cell first, the red one's beside it, then the
    // project's stored icon of its blue clip.
    const int32_t buttons = list.y - 55 + 27;
    Click(list.x + 40, buttons);
    Click(list.x + 2 * 88 + 40, buttons);
    const int32_t cells = list.y - 17;
    const bool made = WaitFor(
        [&] {
            shot = Settled(8);
            return CountPure(shot, false, list.x, cells, list.x + 128, cells + 128) > 1000 &&
                   CountPure(shot, true, list.x + 128, cells, list.x + 256, cells + 128) > 1000 &&
                   CountPure(shot, false, list.x + 256, cells, list.x + 384, cells + 128) > 1000;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("file_browser_xvfb_thumbnails.png"), shot));
    ASSERT_TRUE(made) << run->Err();
    EXPECT_EQ(CountPure(shot, true, list.x, cells, list.x + 128, cells + 128), 0) << "no red in the blue cell";
    EXPECT_EQ(CountPure(shot, false, list.x + 128, cells, list.x + 256, cells + 128), 0) << "no blue in the red cell";
    EXPECT_EQ(CountPure(shot, true, list.x + 256, cells, list.x + 384, cells + 128), 0) << "no red in the project's";

    // "r" selects red.png, Return opens it: the browser goes, the import footage window shows the red picture, and
    // its Import button makes the picture the current project (64 x 48, read by a script a second start hands over).
    std::this_thread::sleep_until(typed + std::chrono::milliseconds(1200));
    TypeText("r");
    PressKey(XK_Return);
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = Settled(8);
            cListOrigin none;
            return !FindList(shot, &none) && CountPure(shot, true, 0, 0, shot.width, shot.height) > 2000;
        },
        std::chrono::seconds(60)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("file_browser_xvfb_opened.png"), shot));
    Click(kImportButtonX, kImportButtonY);
    const std::string answer = mBase + "/info.txt";
    const std::string script = mBase + "/info.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_projectinfo\ninfo=result\ncv_writetextfile Create \"" + answer + "\" info\n"));
    const bool imported = WaitFor(
        [&] {
            std::filesystem::remove(answer);
            auto second = Start({mProgram, "script=" + script}, Environment());
            second->WaitForExit(kPatience);
            return WaitFor([&] { return !ReadTestFile(answer).empty(); }, std::chrono::seconds(10)) &&
                   ReadTestFile(answer).find("/pictures/red.png 64 48 ") != std::string::npos;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(imported) << ReadTestFile(answer) << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
