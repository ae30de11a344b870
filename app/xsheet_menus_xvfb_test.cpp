// The built program on a real X server: the pop-up menus of the x-sheet panel and of its grids, each opened as a user
// opens it (a button, a right click, a click on a behaviour zone, a drop with Ctrl held), one row chosen with XTest,
// and what the row does read back from the document (a script handed to the running program) or from the picture.
// The clip holds a hidden painted layer of five coloured images (source "A") and an exposure-sheet layer above it;
// a second room's layer panel shows the x-sheet tab. The pictures are kept as test artefacts
// ("test-artefacts/xsheet_menus_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xsheet_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/multi_project.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nXSheetXvfbTest;

constexpr uint32_t kMenuCurrentColumn = 0xe9e7e3;
// Menu rows at scale 1: 17 pixels, the first 4 pixels below the menu's top.
constexpr int32_t kMenuRow = 17;
constexpr int32_t kMenuInset = 4;

// The places of the panel that the steps use, found in the first picture: the sheet layer's column, its rows, the
// grid's left and top edges.
struct cSheetPlaces {
    cBox column;
    int32_t row0 = 0;  // middle of frame 0's row
    int32_t pitch = 0; // row height
    int32_t gridLeft = 0;
    int32_t gridTop = 0;
    int32_t RowY(int32_t frame) const { return row0 + frame * pitch; }
};

class cXSheetMenusXvfb : public cXvfbProgramTest {
protected:
    static cBox SheetColumnOf(const cWindowPicture& shot) {
        return BoxWhere(shot.width, shot.height * 5 / 8, shot.height * 5 / 8 + 40, [&](int32_t x, int32_t y) {
            return x < shot.width / 2 && shot.At(x, y) == kMenuCurrentColumn;
        });
    }

    // The program on the project with the x-sheet panel shown (the second room's layer panel), and the places of
    // its sheet column; check Going() after it.
    void OpenThePanel(std::unique_ptr<cProgramRun>* run, const std::string& project, cSheetPlaces* places) {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nRoom=Room-1\n"
                                                   "TolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                                   "[LayerPanel]\nWinVisible=1\n[Room-2]\nLayerPanel-Tab=2\n"
                                                   "LayerPanel-WinVisible=1\n"));
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        // A window that goes (the program ended) fails the steps that follow rather than ending the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ASSERT_TRUE(WaitForWindow(**run, [&] { return FindColour(Shoot(), SheetImageColour(1)).count > 1000; }))
            << "err: " << (*run)->Err();
        Pause(500);
        // The room menu at the right end of the info bar enters the second room.
        MoveTo(1240, 1008);
        Button(1, true);
        Pause(650);
        MoveTo(1190, 953);
        Pause(300);
        Button(1, false);
        Click(1190, 953);
        TakeInput(std::chrono::milliseconds(1500));
        const bool shown = WaitFor([&] { return SheetColumnOf(Shoot()).count > 0; }, std::chrono::seconds(20));
        MoveTo(1200, 1010);
        const cWindowPicture picture = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + ".png"), picture));
        ASSERT_TRUE(shown) << "err: " << (*run)->Err();
        places->column = SheetColumnOf(picture);
        std::vector<int32_t> lines;
        for (int32_t y = places->column.top - 60; y < places->column.top + 60; ++y)
            if (IsLineRed(picture.At(places->column.CentreX(), y)))
                lines.push_back(y);
        ASSERT_GE(lines.size(), 2u);
        places->pitch = lines.back() - lines.front();
        ASSERT_EQ(places->pitch, 17) << "rows of 17 pixels";
        places->row0 = lines.front() + 1 + places->pitch / 2;
        places->gridTop = places->row0;
        while (places->gridTop > 0 && picture.At(places->column.left, places->gridTop - 1) == kMenuCurrentColumn)
            --places->gridTop;
        // The sheet is the second column, 70 pixels wide at scale 1.
        places->gridLeft = places->column.left - 70;
    }

    void Button(unsigned button, bool down) const {
        XTestFakeButtonEvent(mPeer, button, down ? True : False, 0);
        XFlush(mPeer);
        Pause(150);
    }
    void HoldKey(KeySym symbol, bool down) const {
        XTestFakeKeyEvent(mPeer, XKeysymToKeycode(mPeer, symbol), down ? True : False, 0);
        XFlush(mPeer);
        Pause(100);
    }
    void Glide(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t steps) const {
        for (int32_t i = 1; i <= steps; ++i) {
            MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            Pause(40);
        }
    }

    // The left edge of the source grid's first column: right of the light frame-number column and its dark border,
    // along a row of the source grid.
    static int32_t SourceColumnLeft(const cWindowPicture& picture, int32_t y) {
        bool numbers = false;
        for (int32_t x = picture.width / 2 - 40; x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y);
            if (p == 0xc0c0c0u)
                numbers = true;
            else if (numbers && p == 0x333333u)
                return x + 1;
        }
        return -1;
    }

    // The rows a menu opened at (x, y) covers: what changed in a strip well right of x (the pressed gadget, whatever
    // it is, ends before; the strip is narrower than any of these menus, and clear of the info bar's readouts, which
    // follow the pointer) within a menu's height of y.
    static cBox MenuBox(const cWindowPicture& before, const cWindowPicture& after, int32_t x, int32_t y) {
        return BoxWhere(after.width, std::max(y - 500, 0), std::min(y + 500, after.height),
                        [&](int32_t px, int32_t py) {
                            return px >= x + 52 && px < x + 66 && after.At(px, py) != before.At(px, py);
                        });
    }

    // The pointer moved onto a menu row, a pixel to and fro, until the row lights up (its colours inverted against the
    // opened menu's picture) right of the pointer: near it for the narrow menus, further for those whose rows begin
    // with an icon column.
    bool HoverRow(const cWindowPicture& opened, int32_t rowX, int32_t rowY) const {
        int32_t nudges = 0;
        return WaitFor(
            [&] {
                MoveTo(rowX + (++nudges & 1), rowY);
                const cWindowPicture now = Shoot();
                for (const int32_t dx : {6, 40}) {
                    if (now.At(rowX + dx, rowY) == (opened.At(rowX + dx, rowY) ^ 0xFFFFFFu))
                        return true;
                }
                return false;
            },
            std::chrono::seconds(30));
    }

    // A menu of `rows` rows (0: one that surely fits on the screen) opened by `open` with the pointer resting at
    // (x, y): once something changed right of the pointer the menu is up; the row is hovered until it lights up and
    // clicked. False when no menu came or the row did not light up.
    bool ChooseFromMenu(int32_t x, int32_t y, const std::function<void()>& open, int32_t row, int32_t rows,
                        const char* name, int32_t current = -1) {
        MoveTo(x, y);
        const cWindowPicture before = Settled(8);
        open();
        cBox menu;
        cWindowPicture opened;
        const bool came = WaitFor(
            [&] {
                opened = Shoot();
                menu = MenuBox(before, opened, x, y);
                return menu.Height() > kMenuRow / 2;
            },
            std::chrono::seconds(20));
        // A menu pushed up by the screen's bottom edge may open under the pointer: the pointer leaves it (to the
        // left, where no menu reaches) so that no row is lit in the picture of the opened menu. (A menu opened with
        // a row under the pointer keeps the pointer there: leaving it over a row with a submenu holds that row lit.)
        if (current < 0)
            MoveTo(x - 20, y);
        opened = Settled(8);
        menu = MenuBox(before, opened, x, y);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_" + name + ".png"), opened));
        EXPECT_TRUE(came) << name << ": no menu";
        if (!came)
            return false;
        // A menu opens with its left edge a pixel left of the pointer.
        const int32_t rowX = x - 1 + 30;
        // Where the menu stands: its row `current` (the one before the first when none) centred on the pointer,
        // pushed up when its rows would pass the screen's bottom edge.
        const int32_t under = current < 0 ? -1 : rows > 0 ? std::min(rows, current) : current;
        int32_t top = y - kMenuRow / 2 - under * kMenuRow - kMenuInset;
        if (rows > 0)
            top = std::min(top, opened.height - rows * kMenuRow - 2 * kMenuInset);
        top = std::max(top, 0);
        const int32_t rowY = top + kMenuInset + row * kMenuRow + kMenuRow / 2;
        const bool lit = HoverRow(opened, rowX, rowY);
        EXPECT_TRUE(lit) << name << ": row " << row << " at " << rowX << "," << rowY << " does not light up (menu from "
                         << top << ", changes from " << menu.top << ")";
        if (!lit)
            return false;
        Click(rowX, rowY);
        TakeInput(std::chrono::milliseconds(300));
        return true;
    }

    // The current layer's first and last frame, from its info line ("ON 1 255 Sheet XSheet 0 3 ...": shown, position,
    // density, name, type, first, last; the names here have no blanks).
    std::pair<int32_t, int32_t> CurrentLayerRange(const cProgramRun& run) {
        const std::string info = AskByHandOver(run, "cv_layerinfo [cv_layercurrentid]\nanswer=result\n");
        mLastInfo = info;
        std::istringstream words(info);
        std::string shown, position, density, name, type;
        int32_t first = -1000;
        int32_t last = -1000;
        words >> shown >> position >> density >> name >> type >> first >> last;
        mLastName = name;
        return {first, last};
    }

    std::string mName = "xsheet_menus_xvfb";
    // The last layer info line read (for the messages of failed checks).
    std::string mLastInfo;
    std::string mLastName;
};

// The panel's tween count menu: with frames 0 and 1 of the sheet selected (a Shift-drag), the "add N tweens" button
// asks for N; the row "2" puts two held frames after each selected drawing, so the layer's four frames become eight.
class XSheetPanelMenusXvfb : public cXSheetMenusXvfb {};

TEST_F(XSheetPanelMenusXvfb, TheTweenCountMenuAddsTheChosenNumberOfTweens) {
    mName = "xsheet_menus_xvfb_panel";
    const std::string project =
        WriteFramesProject(mBase + "/panel.crvp", kSheetClipWidth, kSheetClipHeight, kSheetImages, -1, 0,
                           SheetImageColour, false,
                           [](cMultiProject* clip) { AddSheetOverThePaintedLayer(clip, {u"1", u"2", u"3", u"4"}); });
    std::unique_ptr<cProgramRun> run;
    cSheetPlaces at;
    OpenThePanel(&run, project, &at);
    if (!Going())
        return;
    EXPECT_EQ(CurrentLayerRange(*run), std::make_pair(0, 3)) << mLastInfo << "\n" << run->Err();

    // Frames 0 and 1 selected with a Shift-drag.
    const int32_t cellX = at.column.CentreX();
    HoldKey(XK_Shift_L, true);
    MoveTo(cellX, at.RowY(0));
    Button(1, true);
    Glide(cellX, at.RowY(0), cellX, at.RowY(1), 6);
    Button(1, false);
    HoldKey(XK_Shift_L, false);
    TakeInput(std::chrono::milliseconds(500));

    // The tool bar above the grid: the grid's area begins 101 pixels left of its first column and 41 above its rows;
    // the bar's 25-pixel buttons stand 3 apart from the area's left edge, a 1-pixel separator after the second, and
    // "add N tweens" is the fourth button.
    const int32_t areaLeft = at.gridLeft - 101;
    const int32_t barY = at.gridTop - 41 - 27 + 1 + 12;
    const int32_t addTweensX = areaLeft + 2 * 28 + 4 + 28 + 12;
    const bool chosen = ChooseFromMenu(addTweensX, barY, [&] { Click(addTweensX, barY); }, 3, 16, "tweens");
    ASSERT_TRUE(chosen) << run->Err();
    EXPECT_TRUE(WaitFor([&] { return CurrentLayerRange(*run).second == 7; }, std::chrono::seconds(10)))
        << "last frame " << CurrentLayerRange(*run).second;

    // The grid's thumbnail switch at the right end of the bar (42 pixels left of the splitter, which stands 11 pixels
    // left of the source side, whose first column begins 41 pixels in): its right button's menu, off, 60, 90, 120;
    // 90 shows thumbnails with rows of 90 x 4 / 5 + 7 pixels.
    MoveTo(1200, 1010);
    const cWindowPicture tweened = Settled(8);
    const int32_t sourceLeft = SourceColumnLeft(tweened, at.gridTop - 18 + 8);
    ASSERT_GT(sourceLeft, 0) << "no source column";
    const int32_t thumbnailsX = sourceLeft - 41 - 11 - 42 + 12;
    ASSERT_TRUE(ChooseFromMenu(thumbnailsX, barY, [&] { Click(thumbnailsX, barY, 3); }, 2, 4, "thumbnails"));
    MoveTo(1200, 1010);
    int32_t pitch = 0;
    const bool bigger = WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            const cBox column = SheetColumnOf(shot);
            std::vector<int32_t> lines;
            for (int32_t y = at.gridTop - 2; y < at.gridTop + 200 && column.count > 0; ++y)
                if (IsLineRed(shot.At(column.CentreX(), y)))
                    lines.push_back(y);
            pitch = lines.size() >= 2 ? lines.back() - lines.front() : 0;
            return pitch == 79;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_thumbnails_on.png"), Settled(8)));
    EXPECT_TRUE(bigger) << "rows of " << pitch << " pixels";
    // Its first row switches them off again: rows of 17 pixels.
    ASSERT_TRUE(ChooseFromMenu(thumbnailsX, barY, [&] { Click(thumbnailsX, barY, 3); }, 0, 4, "thumbnails_off"));
    MoveTo(1200, 1010);
    EXPECT_TRUE(WaitFor([&] { return SheetColumnOf(Shoot()).count > 0; }, std::chrono::seconds(10)));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The source details' menus, each from its value field: source A selected (a click on its header) shows its rows;
// the name menu renames it B (the sheet's default source name follows); the sheet column selected (a click on its
// name) shows the default source field, whose menu takes the default away (the canvas shows nothing) and makes B
// the default again (image 1 shows); the type menu's None empties the canvas again and Layer with the layer menu's
// painted layer brings the image back; with the type Project the clip menu lists the one clip, the current one,
// which cannot be chosen.
TEST_F(XSheetPanelMenusXvfb, TheSourceAndDefaultSourceMenusRenameRetypeAndRelinkTheSource) {
    mName = "xsheet_menus_xvfb_sources";
    const std::string project =
        WriteFramesProject(mBase + "/sources.crvp", kSheetClipWidth, kSheetClipHeight, kSheetImages, -1, 0,
                           SheetImageColour, false,
                           [](cMultiProject* clip) { AddSheetOverThePaintedLayer(clip, {u"1", u"2", u"3", u"4"}); });
    std::unique_ptr<cProgramRun> run;
    cSheetPlaces at;
    OpenThePanel(&run, project, &at);
    if (!Going())
        return;
    MoveTo(1200, 1010);
    const cWindowPicture first = Settled(8);
    const cBox canvas = FindColour(first, SheetImageColour(1), at.gridTop - 100);
    ASSERT_GT(canvas.count, 1000) << "the canvas shows image 1";
    auto canvasShows = [&](bool image) {
        return WaitFor([&] { return (Shoot().At(canvas.CentreX(), canvas.CentreY()) == SheetImageColour(1)) == image; },
                       std::chrono::seconds(10));
    };
    const int32_t sourceLeft = SourceColumnLeft(first, at.gridTop - 18 + 8);
    ASSERT_GT(sourceLeft, 0) << "no source column";
    const int32_t sourceSide = sourceLeft - 41;

    // The new gadgets of a detail area: what a click changed below the grids' first rows on one side.
    auto detailsAfter = [&](int32_t x, int32_t y, int32_t fromX, int32_t toX) {
        MoveTo(1200, 1010);
        const cWindowPicture before = Settled(8);
        Click(x, y);
        MoveTo(1200, 1010);
        cBox box;
        WaitFor(
            [&] {
                const cWindowPicture now = Shoot();
                box = BoxWhere(now.width, at.gridTop + 250, now.height - 30, [&](int32_t px, int32_t py) {
                    return px >= fromX && px < toX && now.At(px, py) != before.At(px, py);
                });
                return box.count > 50;
            },
            std::chrono::seconds(10));
        return box;
    };

    // Source A selected: a click on its header.
    const cBox details = detailsAfter(sourceLeft + 35, at.gridTop - 29, sourceSide, first.width);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_details.png"), Settled(8)));
    ASSERT_GT(details.count, 50) << "no source details";
    const int32_t fieldX = sourceSide + 103 + 50;
    auto rowY = [&](int32_t row) { return details.top + row * 19 + 8; };

    // (a) The name menu: "other name", a separator, then A to Z; B renames the source (its header shows the new
    // name) and the sheet's default source name with it, so the canvas still shows image 1.
    MoveTo(1200, 1010);
    const cWindowPicture named = Settled(8);
    ASSERT_TRUE(ChooseFromMenu(fieldX, rowY(0), [&] { Click(fieldX, rowY(0)); }, 3, 28, "name"));
    MoveTo(1200, 1010);
    EXPECT_TRUE(WaitFor(
        [&] {
            const cWindowPicture now = Shoot();
            return BoxWhere(now.width, at.gridTop - 38, at.gridTop - 20, [&](int32_t x, int32_t y) {
                       return x > sourceLeft && x < sourceLeft + 70 && now.At(x, y) != named.At(x, y);
                   }).count > 5;
        },
        std::chrono::seconds(10)))
        << "the source's header shows its old name";
    EXPECT_TRUE(canvasShows(true)) << "the sheet lost its source with the rename";

    // (b) The sheet column selected (a click on its name) shows the default source field; its menu, no default, a
    // separator and the sources: no default leaves the cells nothing to show, B brings image 1 back.
    const cBox sheetDetail = detailsAfter(at.column.left + 37, at.gridTop - 32, 0, sourceSide - 11);
    ASSERT_GT(sheetDetail.count, 50) << "no default source field";
    // Both detail areas end at the panel's bottom: the source details are 57 pixels high, the sheet's row 19, its
    // field 17 high a pixel below the row's top.
    const int32_t defaultX = at.gridLeft - 101 + 153 + 75;
    const int32_t defaultY = details.top + 57 - 19 + 1 + 8;
    ASSERT_TRUE(ChooseFromMenu(defaultX, defaultY, [&] { Click(defaultX, defaultY); }, 0, 3, "no_default"));
    EXPECT_TRUE(canvasShows(false)) << "the cells still show without a default source";
    ASSERT_TRUE(ChooseFromMenu(defaultX, defaultY, [&] { Click(defaultX, defaultY); }, 2, 3, "default"));
    EXPECT_TRUE(canvasShows(true)) << "the default source B does not show image 1";

    // (c) The type menu: None, Layer, Project, Video. None leaves the cells nothing to show; Layer and the layer
    // menu's first layer (the painted one; the sheet layer cannot be chosen) bring the image back.
    ASSERT_TRUE(ChooseFromMenu(fieldX, rowY(1), [&] { Click(fieldX, rowY(1)); }, 0, 4, "type_none"));
    EXPECT_TRUE(canvasShows(false)) << "a source of no type still shows";
    ASSERT_TRUE(ChooseFromMenu(fieldX, rowY(1), [&] { Click(fieldX, rowY(1)); }, 1, 4, "type_layer"));
    ASSERT_TRUE(ChooseFromMenu(fieldX, rowY(2), [&] { Click(fieldX, rowY(2)); }, 0, 2, "layer"));
    EXPECT_TRUE(canvasShows(true)) << "the painted layer's image 1 does not show";

    // (d) The type Project: the clip menu lists the project's one clip, the current one, disabled.
    ASSERT_TRUE(ChooseFromMenu(fieldX, rowY(1), [&] { Click(fieldX, rowY(1)); }, 2, 4, "type_project"));
    MoveTo(fieldX, rowY(2));
    const cWindowPicture typed = Settled(8);
    Click(fieldX, rowY(2));
    cBox menu;
    EXPECT_TRUE(WaitFor(
        [&] {
            menu = MenuBox(typed, Shoot(), fieldX, rowY(2));
            return menu.Height() > kMenuRow / 2;
        },
        std::chrono::seconds(10)))
        << "no clip menu";
    const cWindowPicture clips = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_clips.png"), clips));
    // One row, pushed up against the screen's bottom edge: the clip's title shows there, and the row stays unlit
    // under the pointer.
    const int32_t clipRowY = clips.height - kMenuRow - kMenuInset + kMenuRow / 2;
    EXPECT_GT(BoxWhere(clips.width, clipRowY - 6, clipRowY + 6, [&](int32_t px, int32_t py) {
                  return px > fieldX + 20 && px < fieldX + 120 && clips.At(px, py) != typed.At(px, py);
              }).count,
              20)
        << "no clip's title in the menu's row";
    MoveTo(fieldX + 29, clipRowY);
    Pause(300);
    MoveTo(fieldX + 30, clipRowY);
    Pause(500);
    EXPECT_EQ(Shoot().At(fieldX + 35, clipRowY), clips.At(fieldX + 35, clipRowY)) << "the current clip lights up";
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(300));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The grids' menus: the frame ruler's frame menu toggles a bookmark (a blue bar in the ruler); the behaviour zone
// under the painted layer's bar offers its end behaviours (Repeat replaces Hold, and the click on the row does not
// fall through to the grid below); the source grid's frame menu selects
// one frame of source A (its range bars); a sheet cell's image menu gives the held drawing a single exposure (the
// layer's last frame comes two frames earlier); a drop of a source frame with Ctrl held asks for the frames per cell
// (three: the layer grows by three frames).
class XSheetGridMenusXvfb : public cXSheetMenusXvfb {};

TEST_F(XSheetGridMenusXvfb, TheRulerBehaviourSourceCellAndDropMenusDoWhatTheirRowsSay) {
    mName = "xsheet_menus_xvfb_grid";
    const std::string project =
        WriteFramesProject(mBase + "/grid.crvp", kSheetClipWidth, kSheetClipHeight, kSheetImages, -1, 0,
                           SheetImageColour, false,
                           [](cMultiProject* clip) { AddSheetOverThePaintedLayer(clip, {u"1", u"-", u"-", u"2"}); });
    std::unique_ptr<cProgramRun> run;
    cSheetPlaces at;
    OpenThePanel(&run, project, &at);
    if (!Going())
        return;
    EXPECT_EQ(CurrentLayerRange(*run), std::make_pair(0, 3)) << mLastInfo << "\n" << run->Err();
    const int32_t cellX = at.column.CentreX();
    const int32_t rulerX = at.gridLeft - 80;
    const int32_t paintedX = at.column.left - 35;

    // (a) The ruler's frame menu on frame 2: its first row toggles the bookmark of that frame.
    ASSERT_TRUE(ChooseFromMenu(rulerX, at.RowY(2), [&] { Click(rulerX, at.RowY(2), 3); }, 0, 6, "frame"));
    EXPECT_TRUE(WaitFor([&] { return Near(Shoot().At(at.gridLeft - 99, at.RowY(2)), 0x0000ffu); },
                        std::chrono::seconds(10)))
        << std::hex << Shoot().At(at.gridLeft - 99, at.RowY(2));
    EXPECT_FALSE(Near(Shoot().At(at.gridLeft - 99, at.RowY(3)), 0x0000ffu)) << "only frame 2 is marked";

    // (b) The painted layer's zone below its bar (its five images end at frame 4): the menu None, Repeat, Ping-pong,
    // Hold; Repeat puts its name in the zone in place of Hold.
    MoveTo(1200, 1010);
    const cWindowPicture holding = Settled(8);
    ASSERT_TRUE(ChooseFromMenu(paintedX, at.RowY(5), [&] { Click(paintedX, at.RowY(5)); }, 1, 4, "behaviour"));
    MoveTo(1200, 1010);
    // The name's ink in the zone: what differs from the zone's colour at its right end, right of the icon.
    auto inkRight = [&](const cWindowPicture& shot) {
        const uint32_t zone = shot.At(at.column.left - 5, at.RowY(5));
        const cBox ink = BoxWhere(shot.width, at.RowY(5) - 6, at.RowY(5) + 6, [&](int32_t x, int32_t y) {
            return x >= at.gridLeft + 18 && x < at.column.left - 3 && shot.At(x, y) != zone;
        });
        return ink.right;
    };
    const int32_t holdRight = inkRight(holding);
    EXPECT_GT(holdRight, at.gridLeft + 20) << "no behaviour name under the painted layer";
    const bool repeated = WaitFor([&] { return inkRight(Shoot()) > holdRight + 4; }, std::chrono::seconds(10));
    EXPECT_TRUE(repeated) << "the zone still shows its old behaviour: " << holdRight << " " << inkRight(Shoot());
    // The click that chose the row is no click on the grid below it: the sheet stays the current layer.
    EXPECT_EQ(CurrentLayerRange(*run), std::make_pair(0, 3));
    EXPECT_EQ(mLastName, "Sheet") << mLastInfo;
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_repeat.png"), Settled(8)));

    // (c) The source grid's frame menu on frame 2 of source A: "this frame" selects it alone (the range bars at the
    // column's sides on that row only).
    const cWindowPicture plain = Settled(8);
    const int32_t sourceTop = at.gridTop - 18;
    auto sourceRowY = [&](int32_t frame) { return sourceTop + frame * 17 + 8; };
    const int32_t sourceLeft = SourceColumnLeft(plain, sourceRowY(0));
    ASSERT_GT(sourceLeft, 0) << "no source column";
    const int32_t sourceX = sourceLeft + 35;
    ASSERT_TRUE(ChooseFromMenu(sourceX, sourceRowY(2), [&] { Click(sourceX, sourceRowY(2), 3); }, 1, 3, "source"))
        << run->Err();
    MoveTo(1200, 1010);
    const cWindowPicture ranged = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_range.png"), ranged));
    auto barChanged = [&](int32_t frame) {
        return ranged.At(sourceLeft + 6, sourceRowY(frame)) != plain.At(sourceLeft + 6, sourceRowY(frame));
    };
    EXPECT_TRUE(barChanged(2)) << std::hex << ranged.At(sourceLeft + 6, sourceRowY(2));
    EXPECT_FALSE(barChanged(1));
    EXPECT_FALSE(barChanged(3));

    // (d) The image menu of the sheet's cell on frame 0 (image 1 held over frames 0 to 2): "single exposure" ends the
    // hold, so image 2 moves up to frame 1 and the layer ends there.
    ASSERT_TRUE(ChooseFromMenu(cellX, at.RowY(0), [&] { Click(cellX, at.RowY(0), 3); }, 1, 0, "cell", 4));
    EXPECT_TRUE(WaitFor([&] { return CurrentLayerRange(*run) == std::make_pair(0, 1); }, std::chrono::seconds(10)))
        << CurrentLayerRange(*run).second;

    // (e) Frame 2 of source A dragged onto the sheet's frame 1 and dropped with Ctrl held: the menu of frames per
    // cell; its third row inserts the frame for three frames.
    MoveTo(sourceX, sourceRowY(2));
    Button(1, true);
    Glide(sourceX, sourceRowY(2), cellX, at.RowY(1), 12);
    HoldKey(XK_Control_L, true);
    Pause(200);
    const bool dropped = ChooseFromMenu(cellX, at.RowY(1), [&] { Button(1, false); }, 2, 5, "drop");
    HoldKey(XK_Control_L, false);
    ASSERT_TRUE(dropped) << run->Err();
    EXPECT_TRUE(WaitFor([&] { return CurrentLayerRange(*run) == std::make_pair(0, 4); }, std::chrono::seconds(10)))
        << CurrentLayerRange(*run).second;
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(mName + "_dropped.png"), Settled(8)));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
