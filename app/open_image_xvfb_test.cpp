// The built program on a real X server, driven with XTest input: Ctrl+O asks for a file, the path of a PNG typed into
// the question and Return open the import footage window for the picture, whose Import button imports it as a new
// project (the stored target), and the project window then shows the picture (a red to blue gradient) in place of
// the white page it showed before, in a window opened maximised over the first one below the menus. The picture
// after the opening is kept as a test artefact ("test-artefacts/open_image_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

// A place of the main window away from the canvas, and the middles of the two project tabs of the tool bar (the new
// project's tab comes first).
constexpr int32_t kOpenImageRestX = 1200;
constexpr int32_t kOpenImageRestY = 900;
constexpr int32_t kNewTabX = 500;
constexpr int32_t kFirstTabX = 700;
constexpr int32_t kTabY = 34;
// Fewer white pixels than this (a page shows about 590,000): the first project's page is not drawn yet.
constexpr int32_t kOpenImageWhitePage = 100000;
// The rows of the menu strip along the top of the main window.
constexpr int32_t kMenuRows = 15;
// The import footage window's Import button, the window at its first place.
constexpr int32_t kOpenImageImportX = 100 + 6 + 37;
constexpr int32_t kOpenImageImportY = 100 + 5 + 475 + 8;
// The columns the pinned docking bin takes at the left edge, with a little to spare.
constexpr int32_t kOpenImageLeftBinWidth = 215;

class OpenImageXvfb : public cXvfbProgramTest {
protected:
    // Pixels of the window close to white: the first project's page.
    static int32_t CountWhite(const cPicture& shot) {
        int32_t white = 0;
        for (const uint32_t pixel : shot.pixels)
            white += (pixel >> 16 & 0xFF) > 245 && (pixel >> 8 & 0xFF) > 245 && (pixel & 0xFF) > 245 ? 1 : 0;
        return white;
    }

    // Whether the two pictures have the same pixels in rows 0 to rows - 1.
    static bool SameTopRows(const cPicture& a, const cPicture& b, int32_t rows) {
        if (a.width != b.width || a.height < rows || b.height < rows)
            return false;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    }

    // Pixels of the project windows close to pure red and to pure blue: the two ends of the picture's gradient. The
    // docking bin along the left edge, whose colour panel shows every hue, is left out.
    static void CountEnds(const cPicture& shot, int32_t* red, int32_t* blue) {
        *red = 0;
        *blue = 0;
        for (int32_t y = 0; y < shot.height; ++y) {
            for (int32_t x = kOpenImageLeftBinWidth; x < shot.width; ++x) {
                const uint32_t pixel = shot.At(x, y);
                const int32_t r = int32_t(pixel >> 16 & 0xFF), g = int32_t(pixel >> 8 & 0xFF),
                              b = int32_t(pixel & 0xFF);
                if (g < 24 && r > 230 && b < 24)
                    ++*red;
                if (g < 24 && b > 230 && r < 24)
                    ++*blue;
            }
        }
    }
};

TEST_F(OpenImageXvfb, CtrlOOpensATypedPictureAndTheProjectWindowShowsIt) {
    // A 320 x 200 gradient from red on the left to blue on the right.
    RegisterImageFormats();
    cRGBABlock picture(320, 200);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            picture.At(x, y) = cRGBAPixel{uint8_t(x * 255 / 319), 0, uint8_t(255 - x * 255 / 319), 255};
    const int32_t format = GetSaveFormat();
    SetSaveFormat(kImageFormatPng);
    const std::string path = mBase + "/open.png";
    cFilePath file = PathOf(path);
    const int32_t saved = SaveImageInCurrentFormat(file, picture);
    SetSaveFormat(format);
    ASSERT_EQ(saved, 0);

    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;

    // The first project's white page: neither end of the gradient is on the screen. On a busy machine the window
    // may show before its page is drawn.
    int32_t red = 0, blue = 0;
    cPicture first;
    ASSERT_TRUE(WaitFor(
        [&] {
            first = Settled();
            return CountWhite(first) > kOpenImageWhitePage;
        },
        std::chrono::seconds(40)))
        << "the first project's page is drawn (white " << CountWhite(first) << ")";
    CountEnds(first, &red, &blue);
    EXPECT_LT(red, 50);
    EXPECT_LT(blue, 50);

    MoveTo(kOpenImageRestX, kOpenImageRestY);
    PressKey(XK_o, true);
    TakeInput(std::chrono::milliseconds(1500));
    TypeText(path);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return, false);
    // The import footage window shows the picture in its preview; its Import button imports it.
    const bool asked = WaitFor(
        [&] {
            CountEnds(Settled(), &red, &blue);
            return red >= 500 && blue >= 500;
        },
        std::chrono::seconds(40));
    ASSERT_TRUE(asked) << "the import footage window shows the picture\n" << run->Err();
    Click(kOpenImageImportX, kOpenImageImportY);
    TakeInput(std::chrono::milliseconds(3000));

    cPicture shot;
    const bool shown = WaitFor(
        [&] {
            shot = Settled();
            CountEnds(shot, &red, &blue);
            return red >= 500 && blue >= 500;
        },
        std::chrono::seconds(40));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("open_image_xvfb.png"), shot));
    ASSERT_TRUE(shown) << "the project window shows the opened picture (red " << red << ", blue " << blue << ")\n"
                       << run->Err();
    // With the maximised default on, the picture's window opens maximised as the first did: it covers the first
    // project's page, and the menus along the top stay in view.
    EXPECT_LT(CountWhite(shot), CountWhite(first) / 20) << "white before " << CountWhite(first);
    EXPECT_TRUE(SameTopRows(first, shot, kMenuRows));

    // The first project's tab brings its white page back in front; the new project's tab the picture.
    const auto showsPicture = [&](bool wanted) {
        return WaitFor(
            [&] {
                MoveTo(kOpenImageRestX, kOpenImageRestY);
                CountEnds(Settled(), &red, &blue);
                return (red >= 500 && blue >= 500) == wanted;
            },
            std::chrono::seconds(30));
    };
    Click(kFirstTabX, kTabY);
    EXPECT_TRUE(showsPicture(false)) << "the first project's tab (red " << red << ", blue " << blue << ")";
    Click(kNewTabX, kTabY);
    EXPECT_TRUE(showsPicture(true)) << "the new project's tab (red " << red << ", blue " << blue << ")";

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
