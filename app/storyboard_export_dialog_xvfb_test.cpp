// The built program on a real X server with a project of one clip: F7 (bound to "StoryboardExportHTML") opens the
// storyboard export dialog on its HTML tab, whose scene colour swatches show the stored scene colours (green and
// magenta here, found on the screen); a click on the tab choice's PDF item builds the PDF tab (no swatches, the window
// shorter), the EDL item the EDL tab, and Escape closes the dialog. With fresh settings (the PDF tab last) the HTML
// action's export is named with the HTML tab's own extension. The pictures are kept as test artefacts
// ("test-artefacts/storyboard_export_dialog_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// Screen pixels are 0xRRGGBB.
constexpr uint32_t kSbxXvfbEven = 0x00FF00u;
constexpr uint32_t kSbxXvfbOdd = 0xFF00FFu;
// Dialog units from the inner area's left edge to the even swatch's right edge, and from the tab choice's middle
// down to the middle of the swatches' row (the tab row at 2, the sixth row of 19 after 25 units of tabs and line).
constexpr int32_t kSbxXvfbSwatchRight = 4 + 565;
constexpr int32_t kSbxXvfbTabsToSwatches = (25 + 5 * 19 + 8) - (2 + 9);
// The tab choice's items sit side by side from its left end, each as wide as its name: the middles of "HTML",
// "PDF" and "EDL".
constexpr int32_t kSbxXvfbTabHtml = 22;
constexpr int32_t kSbxXvfbTabPdf = 58;
constexpr int32_t kSbxXvfbTabEdl = 90;

class StoryboardExportDialogXvfb : public cXvfbProgramTest {
protected:
    // The program on a project of one clip of two frames ("board.crvp"), once its canvas shows the first; check
    // Going() after it.
    void LaunchOnBoard(std::unique_ptr<cProgramRun>* run) {
        const std::string project =
            WriteFramesProject(mBase + "/board.crvp", 320, 200, 2, -1, 0, PlaybackFrameColour);
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(**run, [&] { return !FindColour(Shoot(), PlaybackFrameColour(0)).Empty(); }))
            << (*run)->Err();
        Pause(500);
    }
    void Save(const std::string& name, const cWindowPicture& picture) {
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("storyboard_export_dialog_xvfb_" + name + ".png"), picture));
    }
};

TEST_F(StoryboardExportDialogXvfb, TheKeyOpensTheDialogAndTheTabChoiceRebuildsIt) {
    WriteSettings({{u"F7", u"StoryboardExportHTML"}}, u"Keyboard");
    WriteSettings({{u"SceneBackgroundColorEven", u"-16711936"}, {u"SceneBackgroundColorOdd", u"-65281"}},
                  u"StoryboardExport");
    std::unique_ptr<cProgramRun> run;
    LaunchOnBoard(&run);
    if (!Going())
        return;
    ASSERT_TRUE(FindColour(Settled(8), kSbxXvfbEven).Empty());

    MoveTo(20, 300);
    PressKey(XK_F7);
    cWindowPicture html;
    const bool opened = WaitFor(
        [&] {
            html = Settled(8);
            return !FindColour(html, kSbxXvfbEven).Empty();
        },
        std::chrono::seconds(20));
    Save("html", html);
    ASSERT_TRUE(opened) << run->Err();
    const cBox even = FindColour(html, kSbxXvfbEven);
    const cBox odd = FindColour(html, kSbxXvfbOdd);
    ASSERT_FALSE(odd.Empty());
    EXPECT_LT(odd.right, even.left) << "the odd swatch left of the even one";
    EXPECT_EQ(odd.CentreY(), even.CentreY());

    const int32_t left = even.right + 1 - kSbxXvfbSwatchRight;
    const int32_t tabsY = even.CentreY() - kSbxXvfbTabsToSwatches;
    Click(left + kSbxXvfbTabPdf, tabsY);
    cWindowPicture pdf;
    EXPECT_TRUE(WaitFor(
        [&] {
            pdf = Settled(8);
            return FindColour(pdf, kSbxXvfbEven).Empty();
        },
        std::chrono::seconds(30)))
        << "the PDF tab has no swatches\n"
        << run->Err();
    Save("pdf", pdf);
    // The HTML tab's lowest row lies below the shorter PDF tab: that place now shows something else.
    const int32_t htmlBottom = even.CentreY() + 170;
    if (htmlBottom < html.height) {
        EXPECT_FALSE(Near(pdf.At(left + 100, htmlBottom), html.At(left + 100, htmlBottom)))
            << "the window follows the tab's height";
    }

    Click(left + kSbxXvfbTabEdl, tabsY);
    TakeInput(std::chrono::milliseconds(800));
    const cWindowPicture edl = Settled(8);
    Save("edl", edl);
    EXPECT_TRUE(FindColour(edl, kSbxXvfbEven).Empty());
    int32_t changed = 0;
    for (int32_t y = tabsY + 20; y < tabsY + 200 && y < edl.height; y += 4)
        for (int32_t x = left + 10; x < left + 560 && x < edl.width; x += 4)
            if (!Near(edl.At(x, y), pdf.At(x, y)))
                ++changed;
    EXPECT_GT(changed, 50) << "the EDL tab's gadgets replace the PDF tab's";

    // Back on the HTML tab the swatches show again; Escape closes the dialog.
    Click(left + kSbxXvfbTabHtml, tabsY);
    EXPECT_TRUE(WaitFor([&] { return !FindColour(Settled(8), kSbxXvfbEven).Empty(); }, std::chrono::seconds(30)));
    PressKey(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return FindColour(Settled(8), kSbxXvfbEven).Empty(); }, std::chrono::seconds(30)))
        << "Escape closes the dialog";

    const std::string script = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_quit\n"));
    auto quit = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(quit->WaitForExit(kPatience), 0) << quit->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace

namespace {

// The HTML action on a project whose dialog last showed the PDF tab (fresh settings): Return exports the page under
// the project's name with the HTML tab's own extension, "board.html" beside its folder "board_files".
TEST_F(StoryboardExportDialogXvfb, TheHtmlActionExportsUnderItsOwnExtension) {
    WriteSettings({{u"F7", u"StoryboardExportHTML"}}, u"Keyboard");
    WriteSettings({{u"SceneBackgroundColorEven", u"-16711936"}}, u"StoryboardExport");
    std::unique_ptr<cProgramRun> run;
    LaunchOnBoard(&run);
    if (!Going())
        return;
    MoveTo(20, 300);
    PressKey(XK_F7);
    ASSERT_TRUE(WaitFor([&] { return !FindColour(Settled(8), kSbxXvfbEven).Empty(); }, std::chrono::seconds(20)))
        << run->Err();
    PressKey(XK_Return);
    const bool written = WaitFor([&] { return std::filesystem::is_regular_file(mBase + "/board.html"); },
                                 std::chrono::seconds(60));
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(mBase))
        names += entry.path().filename().string() + " ";
    EXPECT_TRUE(written) << names;
    EXPECT_TRUE(std::filesystem::is_directory(mBase + "/board_files")) << names;
    EXPECT_FALSE(std::filesystem::exists(mBase + "/board.pdf.html")) << names;
    EXPECT_FALSE(std::filesystem::exists(mBase + "/board.pdf_files")) << names;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
