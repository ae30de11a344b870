#include "panels/tool/coordinates_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "tools/shapes/pointer_constraints.h"

namespace {

// What reached the info bar, and the open states the panel reported.
struct cInfoBarShown {
    uint32_t colour = 0;
    double x = 0, y = 0;
    int32_t calls = 0;
} gInfoBar;
std::vector<bool> gOpenReports;

std::string Value(int32_t row) {
    const char16_t* text = GetCoordinatesReadout().values[row];
    return text != nullptr ? Narrow(cWString(text)) : std::string("<none>");
}

// A headless screen with a clip of 64 x 48 made current, its displayed image filled with one colour.
class CoordinatesPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 800, 600);
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        ASSERT_NE(mClip->GetDisplayBuffer(), nullptr);
        Fill(0xFF204060);
        gInfoBar = cInfoBarShown{};
        gOpenReports.clear();
        nCoordinatesPanel::SetInfoBarDisplay([](uint32_t colour, double x, double y) {
            gInfoBar.colour = colour;
            gInfoBar.x = x;
            gInfoBar.y = y;
            ++gInfoBar.calls;
        });
        nCoordinatesPanel::SetOpenStateListener([](bool open) { gOpenReports.push_back(open); });
    }
    void TearDown() override {
        DeleteCoordinatesPanel();
        nCoordinatesPanel::SetInfoBarDisplay(nullptr);
        nCoordinatesPanel::SetOpenStateListener(nullptr);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    void Fill(uint32_t argb) {
        const cRGBAPixel pixel = ArgbPixel(argb);
        cRGBABlock* display = mClip->GetDisplayBuffer();
        display->FillRect(0, 0, display->Width() - 1, display->Height() - 1, &pixel);
    }
    static void OpenPanel() {
        OpenCoordinates();
        ASSERT_NE(GetCoordinatesPanel(), nullptr);
        ASSERT_TRUE(GetCoordinatesPanel()->mOpen);
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

// The colour under the pointer is shown straight (not premultiplied); outside the clip the colour cells are empty
// and a coordinate outside the clip is written in the warning colour, clamped to four digits.
TEST_F(CoordinatesPanel, ThePointerShowsItsColourAndPosition) {
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    struct cCase {
        const char* name;
        uint32_t pixel;
        double x, y;
        const char* red;
        const char* green;
        const char* blue;
        const char* shownX;
        const char* shownY;
        bool xWarning, yWarning;
    };
    const cCase cases[] = {
        {"opaque", 0xFF204060, 10.7, 20.2, "32", "64", "96", "10", "20", false, false},
        {"alpha 128, channels 64", 0x80404040, 3, 4, "127", "127", "127", "3", "4", false, false},
        {"transparent", 0x00000000, 3, 4, "0", "0", "0", "3", "4", false, false},
        {"x at the clip's width: no colour, but not a warning", 0xFF204060, 64, 5, "", "", "", "64", "5", false, false},
        {"far left", 0xFF204060, -12000, 5, "", "", "", "-9999", "5", true, false},
        {"far down", 0xFF204060, 5, 20000, "", "", "", "5", "9999", false, true},
        {"just above", 0xFF204060, 5, -0.5, "", "", "", "5", "-1", false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.pixel);
        ShowPointerInfo(c.x, c.y, 0, 0);
        EXPECT_EQ(Value(0), c.red);
        EXPECT_EQ(Value(1), c.green);
        EXPECT_EQ(Value(2), c.blue);
        EXPECT_EQ(Value(3), c.shownX);
        EXPECT_EQ(Value(4), c.shownY);
        EXPECT_EQ(GetCoordinatesReadout().xWarning, c.xWarning);
        EXPECT_EQ(GetCoordinatesReadout().yWarning, c.yWarning);
        EXPECT_EQ(gInfoBar.x, c.x);
        EXPECT_EQ(gInfoBar.y, c.y);
    }
    // A forced update shows the colour it is given, wherever the point lies.
    UpdateCoordinatesPanel(-5, -5, 1, 0x80402000);
    EXPECT_EQ(Value(0), "127");
    EXPECT_EQ(Value(1), "63");
    EXPECT_EQ(Value(2), "0");
    EXPECT_EQ(gInfoBar.colour, 0x807F3F00u);
}

// Pointer-driven updates draw once per new position; forced ones always draw. With the window closed only the info
// bar follows.
TEST_F(CoordinatesPanel, UpdatesDrawOncePerPendingPosition) {
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    MarkCoordinatesPending();
    UpdateCoordinatesPanel(1, 2, 0, 0);
    EXPECT_EQ(Value(3), "1");
    UpdateCoordinatesPanel(7, 8, 0, 0);
    EXPECT_EQ(Value(3), "1") << "no new pen event since";
    MarkCoordinatesPending();
    UpdateCoordinatesPanel(7, 8, 0, 0);
    EXPECT_EQ(Value(3), "7");
    UpdateCoordinatesPanel(9, 8, 1, 0xFF000000);
    EXPECT_EQ(Value(3), "9");

    CloseCoordinates();
    EXPECT_FALSE(GetCoordinatesPanel()->mOpen);
    const int32_t calls = gInfoBar.calls;
    MarkCoordinatesPending();
    UpdateCoordinatesPanel(30, 31, 0, 0);
    EXPECT_EQ(gInfoBar.calls, calls + 1);
    EXPECT_EQ(gInfoBar.x, 30);
    EXPECT_EQ(gInfoBar.colour, 0xFF204060u);
    EXPECT_EQ(Value(3), "9") << "the closed window is not drawn";
}

// The constraint highlights the held axes and shows its measures in rows 6 and 7; the axes alone blank them.
TEST_F(CoordinatesPanel, ConstraintMeasuresAndHeldAxes) {
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ShowConstraintLine(1, 341.565051, 31);
    EXPECT_EQ(Value(5), "31");
    EXPECT_EQ(Value(6), "341.57");
    EXPECT_EQ(GetCoordinatesReadout().highlightedAxes, 1);
    ShowConstraintBox(3, 9, 10);
    EXPECT_EQ(Value(5), "9");
    EXPECT_EQ(Value(6), "10");
    EXPECT_EQ(GetCoordinatesReadout().highlightedAxes, 3);
    ShowConstraintOffset(2, 4, 0);
    EXPECT_EQ(Value(5), "4");
    EXPECT_EQ(Value(6), "0");
    EXPECT_EQ(GetCoordinatesReadout().highlightedAxes, 2);
    ShowConstraintAxes(0);
    EXPECT_EQ(Value(5), "");
    EXPECT_EQ(Value(6), "");
    EXPECT_EQ(GetCoordinatesReadout().highlightedAxes, 0);

    // The Shift constraint of a line drawn from an anchor reports here once the display is connected.
    cPointerConstraintDisplay display;
    display.showAxes = ShowConstraintAxes;
    display.showLine = ShowConstraintLine;
    display.showBox = ShowConstraintBox;
    display.showOffset = ShowConstraintOffset;
    display.showPointer = [](double x, double y) { ShowPointerInfo(x, y, 0, 0); };
    SetPointerConstraintDisplay(display);
    ResetPointerConstraints();
    cPenEvent anchor(10, 10);
    cPenEvent event(40, 20);
    event.modifiers = 1;
    ConstrainLineFromAnchor(anchor, event);
    SetPointerConstraintDisplay({});
    ResetPointerConstraints();
    EXPECT_EQ(Value(3), "40");
    EXPECT_EQ(Value(4), "10") << "y held on the anchor's";
    EXPECT_EQ(Value(5), "31");
    EXPECT_EQ(Value(6), "341.57");
    EXPECT_EQ(GetCoordinatesReadout().highlightedAxes, 1);
}

// The magnifier shows the image around the pointer at twice its size, the pointer's pixel in a contrasting colour.
TEST_F(CoordinatesPanel, TheMagnifierShowsTheImageAroundThePointer) {
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    cRGBABlock* display = mClip->GetDisplayBuffer();
    const cRGBAPixel yellow = ArgbPixel(0xFFFFFF00);
    display->FillRect(20, 20, 20, 20, &yellow);
    ShowPointerInfo(20.5, 20.5, 0, 0);
    const cRGBABlock* magnifier =
        cAIRequester::GetGadgetImage(GetCoordinatesPanel(), kCoordinatesMagnifierGadget, false);
    ASSERT_NE(magnifier, nullptr);
    const int32_t w = magnifier->Width();
    const int32_t h = magnifier->Height();
    ASSERT_GE(w, 8);
    // The pointer's pixel lies W/4, H/4 into the copy, so at W/2, H/2 of the magnified image; yellow is bright, so
    // it is marked black. Its left neighbour is the clip's own colour.
    const int32_t cx = (w / 4) * 2;
    const int32_t cy = (h / 4) * 2;
    EXPECT_EQ(magnifier->At(cx, cy), ArgbPixel(0xFF000000));
    EXPECT_EQ(magnifier->At(cx + 1, cy + 1), ArgbPixel(0xFF000000));
    EXPECT_EQ(magnifier->At(cx - 1, cy), ArgbPixel(0xFF204060));
    // Near the clip's corner the parts outside the clip take the window's background, not the image.
    ShowPointerInfo(0, 0, 0, 0);
    EXPECT_NE(magnifier->At(0, 0), ArgbPixel(0xFF204060));
    EXPECT_EQ(magnifier->At(w - 1, h - 1), ArgbPixel(0xFF204060));
}

// The actions open and close the window; the panel reports both to the toggles; the close box hides it; layouts use
// the prefix "Coord-".
TEST_F(CoordinatesPanel, OpenCloseAndLayout) {
    EXPECT_EQ(GetCoordinatesPanel(), nullptr);
    OpenCoordinates();
    ASSERT_NE(GetCoordinatesPanel(), nullptr);
    EXPECT_TRUE(GetCoordinatesPanel()->mOpen);
    CloseCoordinates();
    EXPECT_FALSE(GetCoordinatesPanel()->mOpen);
    OpenCoordinates();
    EXPECT_TRUE(GetCoordinatesPanel()->mOpen);
    EXPECT_EQ(GetCoordinatesPanel()->SendEvent(104, nullptr), 0);
    EXPECT_FALSE(GetCoordinatesPanel()->mOpen);
    EXPECT_EQ(gOpenReports, (std::vector<bool>{true, false, true, false}));

    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room-1");
    GetCoordinatesPanel()->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_NE(file.GetInt(u"Room-1", u"Coord-WinX", -1), -1);
    DeleteCoordinatesPanel();
    EXPECT_EQ(GetCoordinatesPanel(), nullptr);
}

} // namespace
