// The built program on a real X server prints a 20-frame clip through its printing panel into a PDF file. The
// actions are reached by their keys (Ctrl+P prints, F5 is bound to "ConfigPrinter" in the settings); there is no print
// server. Ctrl+P without a printer tells so in a message and opens no panel; "ConfigPrinter" then takes the PDF file
// typed into its question, Ctrl+P opens the panel with its preview, and its print button prints the sheets the
// settings ask for: 3 x 3 frames a page, every second frame, so frames 0, 2 ... 16 on the first page in order and
// frame 18 on the second (pdfinfo, pdftoppm). Frame 4's layer is transparent: the preview and the page show it
// white, as the canvas shows the paper under it. The pictures are kept as test artefacts
// ("test-artefacts/print_panel_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
namespace fs = std::filesystem;

constexpr int32_t kPrintedFrames = 20;
// The frame whose layer is transparent, the third cell of the first page.
constexpr int32_t kTransparentFrame = 4;

// Frame f is flat: red 10 + 12 f, green 200 - 9 f, blue 90.
uint32_t PrintedFrameColour(int32_t f) {
    return uint32_t(10 + 12 * f) << 16 | uint32_t(200 - 9 * f) << 8 | 90u;
}

bool PrintedNear(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int32_t((a >> shift) & 255) - int32_t((b >> shift) & 255)) > 8)
            return false;
    return true;
}

// The largest black square of the picture (the print preview's background around its page): its top-left corner
// and side, found along the rows; side 0 when none.
struct cPrintPreviewSquare {
    int32_t x = 0, y = 0, side = 0;
};

cPrintPreviewSquare FindPrintPreview(const cWindowPicture& picture) {
    cPrintPreviewSquare found;
    for (int32_t y = 0; y < picture.height; y += 2) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if ((picture.At(x, y) & 0xFFFFFF) != 0)
                continue;
            int32_t run = 0;
            while (x + run < picture.width && (picture.At(x + run, y) & 0xFFFFFF) == 0)
                ++run;
            if (run > 200 && run < 400) {
                // The square's top: the first row of the run upwards.
                int32_t top = y;
                while (top > 0 && (picture.At(x + 2, top - 1) & 0xFFFFFF) == 0)
                    --top;
                return {x, top, run};
            }
            x += run;
        }
    }
    return found;
}

// How many pixels differ between two pictures (a modal message dims the whole window behind it).
int64_t PrintDifferingPixels(const cWindowPicture& a, const cWindowPicture& b) {
    int64_t count = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        count += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return count;
}

// Nearly the picture it was: the readouts of the info bar may have changed.
bool PrintBackTo(const cWindowPicture& now, const cWindowPicture& earlier) {
    return PrintDifferingPixels(now, earlier) < 4000;
}

class PrintPanelXvfb : public cXvfbProgramTest {
protected:
    // The program on the 1280 x 1024 server with the clip, no print server reachable.
    void Launch(const std::string& project) {
        if (!mServer.Start("1280x1024x24"))
            GTEST_SKIP() << "Xvfb is not available";
        std::vector<std::string> environment = DisplayEnvironment(mServer.DisplayName());
        environment.push_back("CUPS_SERVER=" + mBase + "/no-cups.sock");
        mRun = Start({mProgram, project}, environment);
        mProgramPid = mRun->Pid();
        Connect();
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(PrintPanelXvfb, TheSheetsOfTheClipArePrintedIntoAPdfFile) {
    const std::string project = nProjectWindowXvfbTest::WriteFramesProject(
        mBase + "/frames.crvp", 320, 200, kPrintedFrames, -1, 0, PrintedFrameColour, false, [](cMultiProject* clip) {
            cRGBABlock clear(320, 200);
            clear.Clear();
            EXPECT_EQ(clip->mCurrentLayer->SetImage(clear, kTransparentFrame, nullptr), 1);
        });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                              "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Keyboard]\nF5=ConfigPrinter\n"
                              "[Printer]\nTabs=1\nRow=3\nsStep=2\nRatio=0.800000\n"));
    Launch(project);
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();
    ASSERT_TRUE(WaitUntilIdle(std::chrono::seconds(60)));
    const cWindowPicture before = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("print_panel_xvfb_start.png"), before));

    // No printer: a message, and no panel once it is answered.
    PressKey(XK_p, true);
    ASSERT_TRUE(WaitFor([&] { return Shoot().pixels != before.pixels; }, std::chrono::seconds(30)));
    const cWindowPicture told = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("print_panel_xvfb_no_printer.png"), told));
    EXPECT_EQ(FindPrintPreview(told).side, 0);
    EXPECT_GT(PrintDifferingPixels(before, told), 100000) << "the message dims the window behind it";
    PressKey(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return PrintBackTo(Shoot(), before); }, std::chrono::seconds(30)))
        << "the message went and nothing opened";

    // The printer: the PDF file typed into the question.
    const std::string pdf = mBase + "/sheets.pdf";
    const cWindowPicture answered = Settled();
    PressKey(XK_F5);
    ASSERT_TRUE(WaitFor([&] { return Shoot().pixels != answered.pixels; }, std::chrono::seconds(30)));
    ASSERT_TRUE(WaitUntilIdle(std::chrono::seconds(30)));
    TypeText(pdf);
    PressKey(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return PrintBackTo(Shoot(), answered); }, std::chrono::seconds(30)));

    // The panel with its preview; its print button lies below the sheet controls.
    PressKey(XK_p, true);
    cPrintPreviewSquare preview;
    ASSERT_TRUE(WaitFor(
        [&] {
            preview = FindPrintPreview(Shoot());
            return preview.side > 0;
        },
        std::chrono::seconds(30)))
        << mRun->Err();
    const cWindowPicture panel = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("print_panel_xvfb_panel.png"), panel));
    // The preview shows the page (white) with the first frame's colour in its first cell.
    bool firstFrameShown = false;
    for (int32_t y = preview.y; y < preview.y + preview.side && !firstFrameShown; ++y)
        for (int32_t x = preview.x; x < preview.x + preview.side / 2 && !firstFrameShown; ++x)
            firstFrameShown = PrintedNear(panel.At(x, y), PrintedFrameColour(0));
    EXPECT_TRUE(firstFrameShown);
    // The page is what is not black in the preview; the transparent frame's cell is white like the rest of it.
    int32_t pageLeft = preview.x + preview.side, pageTop = preview.y + preview.side, pageRight = 0, pageBottom = 0;
    for (int32_t y = preview.y; y < preview.y + preview.side; ++y)
        for (int32_t x = preview.x; x < preview.x + preview.side; ++x)
            if ((panel.At(x, y) & 0xFFFFFF) != 0) {
                pageLeft = std::min(pageLeft, x);
                pageTop = std::min(pageTop, y);
                pageRight = std::max(pageRight, x);
                pageBottom = std::max(pageBottom, y);
            }
    ASSERT_LT(pageLeft, pageRight);
    const int32_t cellX = pageLeft + 5 * (pageRight - pageLeft) / 6, cellY = pageTop + (pageBottom - pageTop) / 6;
    EXPECT_TRUE(PrintedNear(panel.At(cellX, cellY), 0xFFFFFFu))
        << "the transparent frame's cell in the preview: " << std::hex << panel.At(cellX, cellY);
    // Below the preview: the page row, the size row, the grid, step and frame-number rows, then the print button.
    Click(preview.x + preview.side / 2, preview.y + preview.side + 4 + 20 + 4 + 20 + 4 + 60 + 4 + 8);
    std::string info;
    ASSERT_TRUE(WaitFor(
        [&] {
            return fs::exists(pdf) && RunProgram({"pdfinfo", pdf}, &info) == 0;
        },
        std::chrono::seconds(60)))
        << mRun->Err();
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
    for (int32_t number = 1; number <= 2; ++number) {
        const std::string stem = mBase + "/page" + std::to_string(number);
        ASSERT_EQ(RunProgram({"pdftoppm", "-r", "30", "-singlefile", "-f", std::to_string(number), "-l",
                              std::to_string(number), pdf, stem}),
                  0);
        cWindowPicture page;
        {
            const std::string data = ReadTestFile(stem + ".ppm");
            std::istringstream in(data);
            std::string magic;
            int maxValue = 0;
            ASSERT_TRUE(in >> magic >> page.width >> page.height >> maxValue);
            size_t at = size_t(in.tellg()) + 1;
            for (int64_t i = 0; i < int64_t(page.width) * page.height; ++i, at += 3)
                page.pixels.push_back(uint32_t(uint8_t(data[at])) << 16 | uint32_t(uint8_t(data[at + 1])) << 8 |
                                      uint8_t(data[at + 2]));
        }
        for (int32_t cell = 0; cell < 9; ++cell) {
            const int32_t x = (2 * (cell % 3) + 1) * page.width / 6, y = (2 * (cell / 3) + 1) * page.height / 6;
            const int32_t frame = (number - 1) * 18 + 2 * cell;
            const uint32_t expected =
                frame < kPrintedFrames && frame != kTransparentFrame ? PrintedFrameColour(frame) : 0xFFFFFFu;
            EXPECT_TRUE(PrintedNear(page.At(x, y), expected))
                << "page " << number << " cell " << cell << ": " << std::hex << page.At(x, y);
        }
    }
}

} // namespace
