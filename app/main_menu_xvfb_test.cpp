// The built program on a real X server, driven with XTest input as a user would: the main menu's titles are drawn
// across the top of the window, clicking "Layer" opens its menu, its New Layer submenu adds a layer to the document
// (one change that Ctrl+Z then undoes), and the window's title names the document. The first picture is kept as a
// test artefact ("test-artefacts/main_menu_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;

// A picture of the program's window as 0xRRGGBB.
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

using cTitleSpan = cMenuTitleSpan;

constexpr int32_t kMainMenuStripHeight = 17; // interface units at scale 1
// Where the pointer rests while the info bar is read (over the canvas), and the rows at the bottom of the window that
// hold the bar.
constexpr std::pair<int32_t, int32_t> kRest = {640, 600};
constexpr int32_t kMainMenuInfoBandRows = 30;
// The info bar's notice field starts right of its load meter, whose reading follows the machine, not the program.
constexpr int32_t kMainMenuNoticeLeft = 530;

class MainMenuXvfb : public cXvfbProgramTest {
protected:
    std::string WindowTitle() {
        char* name = nullptr;
        std::string title;
        if (XFetchName(mPeer, mWindow, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
        return title;
    }

    static std::vector<cTitleSpan> FindTitles(const cPicture& picture) { return FindMenuTitles(picture, kMainMenuStripHeight); }

    // Launches the program and waits until the strip shows its eleven titles and the program is ready: the middle
    // of the window shows the project window's canvas again (the new document's white paper) after the start-up
    // window. The picture then and the titles found in it.
    void LaunchUntilTheTitlesShow(std::unique_ptr<cProgramRun>* run, cPicture* first, std::vector<cTitleSpan>* titles) {
        LaunchOnServer(run);
        if (!Going())
            return;
        const bool shown = WaitForWindow(**run, [&] {
            *first = Shoot();
            *titles = first->width > 0 ? FindTitles(*first) : std::vector<cTitleSpan>();
            return titles->size() == 11 && first->At(first->width / 2, first->height / 2) == 0xffffffu;
        });
        ASSERT_TRUE(shown) << "titles found: " << titles->size() << "\nerr: " << (*run)->Err();
    }
};

TEST_F(MainMenuXvfb, LayerMenuAddsALayerThatCtrlZUndoes) {
    // The strip shows its eleven titles once the program is up.
    std::unique_ptr<cProgramRun> run;
    cPicture first;
    std::vector<cTitleSpan> titles;
    LaunchUntilTheTitlesShow(&run, &first, &titles);
    if (!Going())
        return;
    // The tool bar, the main panel and the info bar draw after the strip: the picture is read once it holds still.
    first = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("main_menu_xvfb.png"), first));
    // The strip is a band of its own colour over the desktop, and the titles start at its left.
    // The desktop's colour shows right below the strip, on the plain face of the menu panel's bar, and around the new
    // document's paper in the maximised project window's canvas (right above the paper's middle).
    const uint32_t desktop = first.At(first.width - 3, kMainMenuStripHeight + 2);
    EXPECT_NE(first.At(first.width - 3, kMainMenuStripHeight / 2), desktop);
    int32_t paperTop = first.height / 2;
    while (paperTop > kMainMenuStripHeight && first.At(first.width / 2, paperTop - 1) == 0xffffffu)
        --paperTop;
    EXPECT_EQ(first.At(first.width / 2, paperTop - 1), desktop);
    EXPECT_LT(titles[0].left, 20);
    for (size_t i = 1; i < titles.size(); ++i)
        EXPECT_GT(titles[i].left, titles[i - 1].right + 8) << "title " << i;

    // The window's title names the new document and the program.
    const std::string title = WindowTitle();
    EXPECT_NE(title.find(" - Corvana Studio 11 ("), std::string::npos) << title;
    EXPECT_NE(title.rfind(" - ", 0), 0u) << "a document name comes first: " << title;

    // The info bar along the bottom shows the notices. With the pointer resting at one place, its
    // readouts stay the same, so the notice field changes only with the notice: one text always draws the same pixels.
    auto infoBand = [&] {
        const std::vector<uint32_t> band = InfoBand(kRest.first, kRest.second, kMainMenuInfoBandRows);
        const size_t width = band.size() / kMainMenuInfoBandRows;
        std::vector<uint32_t> notice;
        for (size_t i = 0; i < band.size(); ++i)
            if (i % width >= static_cast<size_t>(kMainMenuNoticeLeft))
                notice.push_back(band[i]);
        return notice;
    };
    // Nothing is undone before the menu ran: the band shows the notice of that.
    const std::vector<uint32_t> quiet = infoBand();
    PressKey(XK_z, true);
    std::vector<uint32_t> nothingToUndo;
    ASSERT_TRUE(WaitFor([&] { return (nothingToUndo = infoBand()) != quiet; }, kPatience))
        << "a notice on the info bar" << run->Err();

    // "Layer" opens its menu under the title while the button is held, and the menu stays open after the release.
    const cTitleSpan layer = titles[4];
    const int32_t x = layer.left + 6;
    // The menu's item texts below the title, where the desktop was plain.
    auto menuShown = [&](const cPicture& picture) {
        int32_t changed = 0;
        for (int32_t y = kMainMenuStripHeight + 2; y < kMainMenuStripHeight + 200 && picture.width > 0; ++y)
            for (int32_t dx = 0; dx < 120; ++dx)
                changed += picture.At(x + dx, y) != first.At(x + dx, y) ? 1 : 0;
        return changed > 500;
    };
    MoveTo(layer.Middle(), kMainMenuStripHeight / 2);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XFlush(mPeer);
    EXPECT_TRUE(WaitFor([&] { return menuShown(Shoot()); }, kPatience)) << "the menu opens below the title";
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XFlush(mPeer);
    const cPicture opened = Settled();
    ASSERT_TRUE(menuShown(opened)) << run->Err();

    // Its first row is the New Layer submenu: the row lights up under the pointer, and resting on it opens the
    // presets to the right of the menu, their first row level with it.
    const int32_t rowY = kMainMenuStripHeight + 10;
    MoveTo(x + 20, rowY);
    int32_t rowRight = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The lit row is one run of changed pixels; what changes right of it (the menu panel's bar behind the
            // menu redraws on its own) is not the row.
            const cPicture lit = Shoot();
            int32_t column = x;
            while (column < lit.width && lit.At(column, rowY) == opened.At(column, rowY))
                ++column;
            while (column < lit.width && lit.At(column, rowY) != opened.At(column, rowY))
                rowRight = column++;
            return rowRight > x + 40;
        },
        std::chrono::seconds(30)))
        << "the submenu's row lights up";
    int32_t presetStart = -1;
    int32_t nudges = 0;
    cPicture hovered;
    EXPECT_TRUE(WaitFor(
        [&] {
            // The popup looks at the pointer when it moves: a small move lets it see that the pointer rested.
            MoveTo(x + 20 + (++nudges & 1), rowY);
            hovered = Shoot();
            for (int32_t column = rowRight + 4; column < hovered.width && presetStart < 0; ++column)
                for (int32_t y = rowY - 6; y <= rowY + 6 && presetStart < 0; ++y)
                    // The submenu's first text; where it only covers what the menu panel's bar showed behind it,
                    // its plain face is the desktop's colour.
                    if (hovered.At(column, y) != opened.At(column, y) && hovered.At(column, y) != desktop)
                        presetStart = column;
            return presetStart >= 0;
        },
        std::chrono::seconds(30)))
        << "the New Layer submenu opens";
    ASSERT_GE(presetStart, 0);

    // The first preset, beside the row, lights up under the pointer; choosing it closes the menus.
    const int32_t presetX = presetStart + 6;
    const int32_t presetY = rowY + 1;
    MoveTo(presetX - 3, rowY);
    EXPECT_TRUE(WaitFor(
        [&] {
            MoveTo(presetX + (++nudges & 1), presetY);
            return Shoot().At(presetX, presetY) == (hovered.At(presetX, presetY) ^ 0xFFFFFFu);
        },
        std::chrono::seconds(30)))
        << "the preset row is inverted under the pointer at " << presetX << "," << presetY << " (row right " << rowRight
        << "): " << std::hex << Shoot().At(presetX, presetY) << " was " << hovered.At(presetX, presetY);
    MoveTo(presetX, presetY);
    Click(presetX, presetY);
    EXPECT_TRUE(WaitFor([&] { return Shoot().At(x, rowY) == first.At(x, rowY); }, std::chrono::seconds(30)))
        << "the menu closed";

    // The new layer is one change: Ctrl+Z undoes it, and a second Ctrl+Z finds nothing more.
    PressKey(XK_z, true);
    ASSERT_TRUE(WaitFor([&] { return infoBand() != nothingToUndo; }, kPatience)) << "another notice: undone";
    PressKey(XK_z, true);
    ASSERT_TRUE(WaitFor([&] { return infoBand() == nothingToUndo; }, kPatience)) << "nothing more to undo";

    EXPECT_EQ(run->Stop(), 0) << run->Err();
    // The end of the run keeps the main window's two settings (the file writes its keys in lower case).
    const std::string settings = ReadTestFile(ConfigSetFile());
    EXPECT_NE(settings.find("usecorvanamenu=1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("fullscreen=off"), std::string::npos) << settings;
}

// A menu left without a choice lets the strip open the menu of the title the pointer then lies over: "File" opened by
// a click gives way to "Edit" when the pointer slides onto that title; a click away from the menus closes it and the
// strip stops, so that resting on another title opens nothing. The picture with the Edit menu open is kept as a test
// artefact ("test-artefacts/main_menu_slide_xvfb.png" in the build tree).
TEST_F(MainMenuXvfb, SlidingToAnotherTitleOpensItsMenuAndAClickAwayStops) {
    std::unique_ptr<cProgramRun> run;
    cPicture first;
    std::vector<cTitleSpan> titles;
    LaunchUntilTheTitlesShow(&run, &first, &titles);
    if (!Going())
        return;
    MoveTo(kRest.first, kRest.second);
    first = Settled();

    // A menu below the strip between two columns: many pixels changed in that band.
    auto menuBetween = [&](const cPicture& picture, int32_t left, int32_t right) {
        int32_t changed = 0;
        for (int32_t y = kMainMenuStripHeight + 2; y < kMainMenuStripHeight + 150 && picture.width > 0; ++y)
            for (int32_t x = left; x < right; ++x)
                changed += picture.At(x, y) != first.At(x, y) ? 1 : 0;
        return changed > 10 * (right - left);
    };
    const cTitleSpan file = titles[0];
    const cTitleSpan edit = titles[1];
    const cTitleSpan view = titles[7];
    // File's menu covers the columns left of Edit's title, which Edit's menu leaves as they were.
    auto fileShown = [&](const cPicture& picture) { return menuBetween(picture, file.left + 2, edit.left - 12); };
    auto menuUnder = [&](const cPicture& picture, const cTitleSpan& title) {
        return menuBetween(picture, title.left + 2, title.left + 60);
    };
    Click(file.Middle(), kMainMenuStripHeight / 2);
    ASSERT_TRUE(WaitFor([&] { return fileShown(Shoot()); }, kPatience)) << "File opens" << run->Err();

    // Along the strip onto Edit: File's menu goes, Edit's comes.
    int32_t nudges = 0;
    cPicture slid;
    const bool editOpened = WaitFor(
        [&] {
            MoveTo(edit.Middle() + (++nudges & 1), kMainMenuStripHeight / 2);
            slid = Shoot();
            return menuUnder(slid, edit) && !fileShown(slid);
        },
        kPatience);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("main_menu_slide_xvfb.png"), slid));
    ASSERT_TRUE(editOpened) << "Edit's menu replaces File's" << run->Err();

    // A click on the canvas, away from the menu: no menu is left, and the strip no longer follows the pointer.
    Click(kRest.first, kRest.second);
    ASSERT_TRUE(WaitFor([&] { return !menuUnder(Shoot(), edit); }, kPatience)) << "the menu closes" << run->Err();
    MoveTo(view.Middle(), kMainMenuStripHeight / 2);
    Pause(1500);
    EXPECT_FALSE(menuUnder(Shoot(), view)) << "resting on View opens nothing";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
