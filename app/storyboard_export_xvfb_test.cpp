// The storyboard exports in the built program on a real X server: a project of three shots with two clips each (every
// clip's picture one flat colour, one clip named <b>"&') and export settings of two used styles. A function key bound
// to "StoryboardExportHTML" opens the export dialog on its HTML tab and Return exports: every page parses as XHTML in
// Python's xml.etree, no local link is broken, the clip name shows as text, the index links both style pages and
// each style page has six clip blocks; chromium, run headless, shows the six previews of a style page in the
// layout's order and reports no script error. The dialog's Pack button writes board.tar (read with Python's tarfile)
// and leaves no page on disk. A key bound to "StoryboardExportPDF" and Return write board.pdf in the chosen TrueType
// font: pdfinfo reads it, pdftotext finds every clip's name and number on one page and pdftoppm renders every clip's
// colour. A key bound to "StoryboardExportEDL" and the EDL tab's Export button write the edit decision list.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/storyboard_export_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nStoryboardExportTest;
namespace fs = std::filesystem;

// The box of the pixels that differ between two pictures of the same size; empty (right < left) when none do.
struct cChangedBox {
    int32_t left = 1 << 30;
    int32_t top = 1 << 30;
    int32_t right = -1;
    int32_t bottom = -1;
    int64_t count = 0;
};

cChangedBox ChangedBox(const cWindowPicture& before, const cWindowPicture& after) {
    cChangedBox box;
    if (before.width != after.width || before.height != after.height)
        return box;
    for (int32_t y = 0; y < after.height; ++y)
        for (int32_t x = 0; x < after.width; ++x)
            if (before.At(x, y) != after.At(x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

// Writes the six-clip project to the path and closes it again.
void WriteSixClipProject(const std::string& path) {
    cScopedDiskMap diskMap;
    cProjectNeighbours neighbours;
    ASSERT_TRUE(diskMap.IsOpen());
    InstallProjectNeighbours(&neighbours);
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    const int32_t before = CountOpenDocuments();
    auto* document = new cStoryboard(160, 90, 24.0, 1.0, 0, 0, false);
    document->Activate();
    BuildSixClipStoryboard(document);
    document->SetFilePath(PathOf(path));
    EXPECT_EQ(document->WriteFile(), 0);
    CloseDocumentsOpenedSince(before);
    InstallProjectNeighbours(nullptr);
}

// The PDF's font: a TrueType font, embedded and written through the UTF-8 encoder (scripts/setup installs it).
constexpr const char* kExportFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class StoryboardExportXvfb : public cXvfbProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cXvfbProgramTest::SetUp());
        if (RunProgram({"python3", "--version"}) != 0)
            GTEST_SKIP() << "python3 is needed (scripts/setup installs it)";
    }

    // The dialog opened by the key, then what `act` does in it; true once `done` holds.
    bool ExportWith(KeySym key, const std::function<void(const cChangedBox&)>& act,
                    const std::function<bool()>& done) {
        MoveTo(1200, 1000);
        const cWindowPicture before = Settled(8);
        PressKey(key);
        cChangedBox dialog;
        cWindowPicture shown;
        const bool open = WaitFor(
            [&] {
                shown = Settled(8);
                dialog = ChangedBox(before, shown);
                return dialog.count > 20000;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("storyboard_export_xvfb_dialog_" + std::to_string(key) + ".png"), shown));
        EXPECT_TRUE(open) << "the export dialog did not open\n" << mRun->Err();
        if (!open)
            return false;
        act(dialog);
        const bool finished = WaitFor(done, std::chrono::seconds(90));
        if (!finished) {
            EXPECT_TRUE(nWindowPicture::WritePicture(
                nWindowPicture::ArtefactPath("storyboard_export_xvfb_after_" + std::to_string(key) + ".png"),
                Settled(8)));
        }
        return finished;
    }

    std::string Python(const char* script, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"python3", "-c", script});
        std::string output;
        RunProgram(arguments, &output);
        return output;
    }

    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(StoryboardExportXvfb, HtmlPagesPackAndPdfFromTheExportDialog) {
    const std::string project = mBase + "/board.crvp";
    ASSERT_NO_FATAL_FAILURE(WriteSixClipProject(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[Keyboard]\nF5=StoryboardExportHTML\nF6=StoryboardExportPDF\nF7=StoryboardExportEDL\n"
                                               "[StoryboardExport]\nTab=0\nExportFileAnimation=0\nShowPDF=0\n"
                                               "StylesCount=2\nStyle0_Used=1\nStyle0_Name=Rows\n"
                                               "Style0_ClipOrientation=0\nStyle1_Used=1\nStyle1_Name=Grid\n"
                                               "Style1_ClipOrientation=1\n"
                                               "FontPath=" + std::string(kExportFont) + "\nFontIndex=0\n"));
    LaunchOnServer(&mRun, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*mRun)) << mRun->Err();
    Pause(1000);

    // HTML: Return in the dialog exports to board.html beside the project, with its folder.
    const std::string index = mBase + "/board.html";
    ASSERT_TRUE(ExportWith(
        XK_F5, [&](const cChangedBox&) { PressKey(XK_Return); },
        [&] { return fs::is_regular_file(index) && fs::is_directory(mBase + "/board_files/content"); }))
        << mRun->Err();
    TakeInput(std::chrono::milliseconds(2000));
    const std::string checked = Python(kCheckHtmlExport, {index, "2", std::to_string(kClips)});
    EXPECT_EQ(checked, "pages 3 styles 2 clips 6,6\n");

    // The style pages in a browser: the six previews in reading order, no script error.
    std::vector<std::string> stylePages;
    for (const auto& entry : fs::directory_iterator(mBase + "/board_files/content"))
        if (entry.path().extension() == ".html")
            stylePages.push_back(entry.path().string());
    std::sort(stylePages.begin(), stylePages.end());
    EXPECT_EQ(stylePages.size(), 2u);
    if (!HasChromium()) {
        std::printf("chromium is missing (scripts/setup installs it): the pages were not shown in a browser\n");
    } else {
        for (const std::string& page : std::vector<std::string>{index, stylePages.empty() ? index : stylePages[0]}) {
            const std::string shot = mBase + "/shot.png";
            fs::remove(shot);
            std::string log;
            const std::string script = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                                       "--enable-logging=stderr --v=0 --screenshot=" +
                                       shot + " --window-size=1200,2600 'file://" + page + "' 2>&1";
            RunProgram({"sh", "-c", script}, &log);
            ASSERT_TRUE(fs::is_regular_file(shot)) << log;
            std::string errors;
            for (size_t at = log.find("CONSOLE"); at != std::string::npos; at = log.find("CONSOLE", at + 1)) {
                const std::string line = log.substr(at, log.find('\n', at) - at);
                if (line.find("Uncaught") != std::string::npos || line.find("Error") != std::string::npos)
                    errors += line + "\n";
            }
            EXPECT_EQ(errors, "") << page;
            if (page == index)
                continue;
            std::vector<std::string> arguments = {shot};
            for (const std::string& colour : ClipColourArguments())
                arguments.push_back(colour);
            const auto centres = ParseCentres(Python(kFindColours, arguments));
            ASSERT_EQ(centres.size(), size_t(kClips)) << page;
            for (int32_t i = 0; i < kClips; ++i) {
                EXPECT_GE(centres[i].first, 0) << "clip " << i + 1 << " has no preview on " << page;
                if (i > 0 && centres[i].first >= 0 && centres[i - 1].first >= 0) {
                    const bool below = centres[i].second > centres[i - 1].second + 10;
                    const bool right = std::abs(centres[i].second - centres[i - 1].second) <= 10 &&
                                       centres[i].first > centres[i - 1].first;
                    EXPECT_TRUE(below || right) << "clip " << i + 1 << " out of order on " << page;
                }
            }
        }
    }

    // Pack: the middle button of the dialog's last row; the pages go into board.tar and leave the disk.
    fs::remove(index);
    fs::remove_all(mBase + "/board_files");
    ASSERT_TRUE(ExportWith(
        XK_F5,
        [&](const cChangedBox&) {
            // The dialog stands in the middle of the window; its "Export and Pack" button is the light bar that a
            // line a little left of the middle meets below the style list.
            const cWindowPicture shown = Settled(8);
            const int32_t x = shown.width / 2 - 40;
            int32_t top = -1;
            int32_t bottom = -1;
            for (int32_t y = shown.height / 2 + 60; y < shown.height - 100 && bottom < 0; ++y) {
                const uint32_t c = shown.At(x, y);
                const bool light = ((c >> 16) & 0xff) > 170 && ((c >> 8) & 0xff) > 170 && (c & 0xff) > 170;
                if (light && top < 0)
                    top = y;
                else if (!light && top >= 0)
                    bottom = y;
            }
            ASSERT_GT(bottom, top) << "no Export and Pack button below the middle";
            Click(shown.width / 2, (top + bottom) / 2);
        },
        // The pages' folder goes last, once the pack is written.
        [&] {
            return fs::is_regular_file(mBase + "/board.tar") && !fs::exists(index) &&
                   !fs::exists(mBase + "/board_files");
        }))
        << mRun->Err();
    TakeInput(std::chrono::milliseconds(1000));
    EXPECT_EQ(Python(kListTarTop, {mBase + "/board.tar"}).substr(0, 22), "board.html,board_files");
    EXPECT_FALSE(fs::exists(mBase + "/board_files"));

    // PDF: Return on the PDF tab writes board.pdf.
    const std::string pdf = mBase + "/board.pdf";
    ASSERT_TRUE(ExportWith(
        XK_F6, [&](const cChangedBox&) { PressKey(XK_Return); }, [&] { return fs::is_regular_file(pdf); }))
        << mRun->Err();
    TakeInput(std::chrono::milliseconds(2000));
    std::string info;
    EXPECT_EQ(RunProgram({"pdfinfo", pdf}, &info), 0) << info;
    // Each clip's name and its number (shot-clip/clips of the shot) on one page.
    int32_t pages = 0;
    if (const size_t at = info.find("Pages:"); at != std::string::npos)
        pages = std::atoi(info.c_str() + at + 6);
    ASSERT_GT(pages, 1) << info;
    std::vector<std::string> pageTexts;
    for (int32_t page = 1; page <= pages; ++page) {
        std::string text;
        const std::string number = std::to_string(page);
        EXPECT_EQ(RunProgram({"pdftotext", "-f", number, "-l", number, pdf, "-"}, &text), 0);
        pageTexts.push_back(text);
    }
    for (int32_t i = 0; i < kClips; ++i) {
        const std::string name(cNarrowText(ClipName(i)).View());
        const std::string number = std::to_string(i / 2 + 1) + "-" + std::to_string(i % 2 + 1) + "/2";
        const bool together = std::any_of(pageTexts.begin(), pageTexts.end(), [&](const std::string& text) {
            return text.find(name) != std::string::npos && text.find(number) != std::string::npos;
        });
        EXPECT_TRUE(together) << "clip " << i + 1 << " (" << name << ", " << number << ") not on one page";
    }
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "40", "-png", pdf, mBase + "/page"}), 0);
    std::vector<bool> seen(kClips, false);
    for (const auto& entry : fs::directory_iterator(mBase))
        if (entry.path().filename().string().rfind("page", 0) == 0 && entry.path().extension() == ".png") {
            std::vector<std::string> arguments = {entry.path().string()};
            for (const std::string& colour : ClipColourArguments())
                arguments.push_back(colour);
            const auto centres = ParseCentres(Python(kFindColours, arguments));
            for (size_t i = 0; i < centres.size() && i < seen.size(); ++i)
                seen[i] = seen[i] || centres[i].first >= 0;
        }
    for (int32_t i = 0; i < kClips; ++i)
        EXPECT_TRUE(seen[i]) << "clip " << i + 1 << "'s picture is not in the PDF";

    // The EDL tab: its Export button (the first of the last row) writes the list beside the project and the clips'
    // media beside it, once the warning about the clip name that no file name can hold is answered.
    const std::string list = mBase + "/board.edl";
    ASSERT_TRUE(ExportWith(
        XK_F7,
        [&](const cChangedBox&) {
            const cWindowPicture shown = Settled(8);
            const int32_t x = (shown.width - 573) / 2 + 60;
            int32_t bottom = -1;
            int32_t top = -1;
            for (int32_t y = shown.height - 180; y > shown.height / 2 && top < 0; --y) {
                const uint32_t c = shown.At(x, y);
                const bool light = ((c >> 16) & 0xff) > 170 && ((c >> 8) & 0xff) > 170 && (c & 0xff) > 170;
                if (light && bottom < 0)
                    bottom = y;
                else if (!light && bottom >= 0)
                    top = y;
            }
            ASSERT_GT(bottom, top) << "no Export button on the EDL tab";
            Click(x, (top + bottom) / 2);
        },
        [&] {
            // The awkward clip name is reported as it is given a media file name: OK (Return) goes on.
            if (fs::is_regular_file(list) && fs::file_size(list) > 0)
                return true;
            PressKey(XK_Return);
            return false;
        }))
        << mRun->Err();
    TakeInput(std::chrono::milliseconds(2000));
    const std::string events = Python(R"(import re, sys
lines = open(sys.argv[1], encoding='utf-8', errors='replace').read().splitlines()
print(len([l for l in lines if re.match(r'^\d{3}\s', l)]))
)",
                                      {list});
    EXPECT_EQ(events, std::to_string(kClips) + "\n") << ReadTestFile(list);

    const std::string quit = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
    auto second = Start({mProgram, "script=" + quit}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(mRun->WaitForExit(kPatience), 0) << mRun->Err();
}

} // namespace
