// The paper panel on the headless screen with a real clip and configuration set: the grid of thumbnails with the
// current paper highlighted, a click that makes a paper current and applies it, a new paper made
// from the current image appearing in the grid, the fields' limits and typing filters, scrolling and the snapping
// of a floating panel's size.
#include "tools/panel/paper_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/paper.h"

namespace {

// A single grey makes the expected pixel the same wherever a thumbnail or a mask is sampled. A
// failed ASSERT here leaves only this helper, not the test that called it.
void WriteFlatPaper(const std::string& path, int32_t width, int32_t height, uint8_t grey) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cRGBABlock image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.At(x, y) = cRGBAPixel{grey, grey, grey, 255};
    ASSERT_EQ(SaveDeepImage(path.c_str(), &image), 0) << path;
}

// Read by the text hook each time a name is asked for. The hook captures nothing, so a test
// chooses the next name by changing this variable, and has to put "fresh" back because the value
// outlives the fixture.
const char16_t* gNewPaperName = u"fresh";

std::string PanelText(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

class cPaperPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // One unit is one pixel from here on, which lets CellPixel and the size checks use the
        // cell constants unscaled.
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(200, 100, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(200, 100, cWString(u"sketch.crvp"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        // The configuration manager gets an installation folder and a root of its own inside the
        // temporary folder, so a test reads no settings from the machine it runs on.
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), MultiByteToWString((mBase + "/root").c_str(), 1));
        // 22735 is the panel's text number for all papers, written out because the constant is
        // local to the panel's source. Fixed texts keep the comparisons free of the language in
        // use.
        SetLocalizedText(nullptr, 22735, "All papers", 0, cWString(u"All papers"));
        SetLocalizedText(nullptr, kTextPaperRootUser, "Mine", 0, cWString(u"Mine"));
        SetLocalizedText(nullptr, kTextPaperRootInstalled, "Papers", 0, cWString(u"Papers"));
        // Asked for only after the configuration manager is initialised. The list is then reset,
        // so that the first opening reads this test's folder.
        mUser = std::string(GetUserPapersFolder().GetNarrowText());
        ResetPapers();
        // Answers the question for a name without a dialog.
        nBase::nUserInteraction::SetTextHook([](const cWString&, cWString& value) {
            value = cWString(gNewPaperName);
            return true;
        });
    }
    // Takes things down in reverse: the panel while the screen still exists, the paint context
    // before the clip, and the clip before the document it was created with.
    void TearDown() override {
        nBase::nUserInteraction::SetTextHook(nullptr);
        DeletePaperPanel();
        ResetPapers();
        cConfigManager::Destroy();
        GetMainPaintContext() = cPaintContext{};
        cMultiProject::Close(mClip);
        mDocument.reset();
        cRequesterScreenTest::TearDown();
    }

    // Papers of the user's folder, each flat in its grey: named "p<index>".
    void WritePapers(const std::vector<uint8_t>& greys) {
        // Call it before the panel is first opened, which is when the folder is read. The names
        // p0, p1, p2 sort in the order of the greys, and the cell checks rely on that.
        for (size_t i = 0; i < greys.size(); ++i)
            WriteFlatPaper(mUser + "/p" + std::to_string(i) + ".dip", 20, 20, greys[i]);
    }

    cAIRequester* OpenPanel() {
        ShowPaperPanel();
        cAIRequester* panel = GetPaperPanel();
        // EXPECT and not ASSERT, because a function that returns a value cannot use the latter;
        // callers test the pointer again before using it.
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    // The grid image's pixel in a cell (cell-relative position).
    static cRGBAPixel CellPixel(int32_t cell, int32_t x, int32_t y) {
        // Valid while the grid is scrolled to the top. With 4 columns, cell 5 is column 1 of row
        // 1, so its corner is at 79, 94.
        const int32_t columns = GetPaperPanelColumns();
        const int32_t left = (cell % columns) * kPaperCellWidth;
        const int32_t top = (cell / columns) * kPaperCellHeight;
        return GetPaperGridImage()->At(left + x, top + y);
    }

    static void Release(cAIRequester* panel, int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        // Goes straight to the callback with the event number for a release. What a field holds
        // must be set beforehand.
        PaperPanelCallback(panel, 201, &event);
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cTempFolder mFolder;
    // Members are built in the order of declaration: the folder first, then the path taken from
    // it, then the environment variable that uses the path. Moving one of them up would read
    // something not yet built.
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    std::string mUser;
};

TEST_F(cPaperPanelTest, TheGridShowsEachPaperWithTheCurrentOneHighlighted) {
    WritePapers({40, 160, 250});
    cAIRequester* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->mOpen);
    EXPECT_TRUE(IsPaperPanelOpen());
    const cRGBABlock* grid = GetPaperGridImage();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(GetPaperPanelColumns(), grid->Width() / kPaperCellWidth);
    EXPECT_EQ(GetPaperPanelRows(), (grid->Height() + kPaperCellHeight) / kPaperCellHeight + 1);
    // The three papers have to share the first row; a narrower window would make the cell checks
    // meaningless.
    ASSERT_GE(GetPaperPanelColumns(), 3);

    struct cCell {
        int32_t cell;
        bool current;
        uint8_t grey;
    };
    for (const cCell& c : {cCell{0, true, 40}, cCell{1, false, 160}, cCell{2, false, 250}}) {
        // The corner lies outside the frame, so it is blue for the current paper and transparent
        // for others. The point 40, 40 lies inside the thumbnail, which covers 4 to 74.
        const cRGBAPixel corner = CellPixel(c.cell, 0, 0);
        EXPECT_EQ(corner, (c.current ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{0, 0, 0, 0})) << c.cell;
        const cRGBAPixel middle = CellPixel(c.cell, 40, 40);
        EXPECT_EQ(middle.r, c.grey) << c.cell;
        EXPECT_EQ(middle.g, c.grey) << c.cell;
    }
    EXPECT_EQ(CellPixel(3, 40, 40), (cRGBAPixel{0, 0, 0, 0})) << "no fourth paper";
    EXPECT_TRUE(cAIRequester::FindGadget(panel, kPaperCollectionField)->mLabel == cWString(u"All papers"));
    EXPECT_FALSE(IsPaperActive()) << "opening the panel applies nothing";

    // A click on the third paper makes it current and applies it.
    ASSERT_NO_FATAL_FAILURE(PressGadgetAt(panel, kPaperGridId, 2 * kPaperCellWidth + 30, 30));
    // The highlight has to move, not just appear: the old cell must be transparent again, which
    // shows that the grid is cleared before each drawing.
    EXPECT_EQ(CellPixel(2, 0, 0), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(CellPixel(0, 0, 0), (cRGBAPixel{0, 0, 0, 0}));
    ASSERT_TRUE(IsPaperActive());
    // The grey of the third paper arrives in the mask, so the click went all the way from the
    // press to the applying on release.
    EXPECT_EQ(GetPaperMask()->Row(50)[100], 250);
}

// Opening reads the folders on first use; later openings only with Shift or Ctrl held.
TEST_F(cPaperPanelTest, OpeningWithShiftOrCtrlReadsTheFoldersAgain) {
    WritePapers({40});
    ASSERT_NE(OpenPanel(), nullptr);
    EXPECT_EQ(GetVisiblePapers().size(), 1u);
    struct cCase {
        bool shift;
        bool ctrl;
        size_t listed;
    };
    int32_t added = 0;
    // A file is added in each round. Without a key the first stays unseen, so 1 is listed; Shift
    // finds the first two beside p0, which makes 3; Ctrl adds the third, which makes 4.
    for (const cCase& c : {cCase{false, false, 1}, cCase{true, false, 3}, cCase{false, true, 4}}) {
        // The panel has to be closed first: showing an open one merely raises it and sends no
        // opened event.
        ASSERT_TRUE(ClosePaperPanel());
        WriteFlatPaper(mUser + "/added" + std::to_string(++added) + ".dip", 4, 4, 10);
        GetInputState().shiftDown = c.shift ? 1 : 0;
        GetInputState().ctrlDown = c.ctrl ? 1 : 0;
        ShowPaperPanel();
        // Released at once, so that the keys count for this opening and do not leak into the next
        // round.
        GetInputState().shiftDown = 0;
        GetInputState().ctrlDown = 0;
        EXPECT_TRUE(IsPaperPanelOpen());
        EXPECT_EQ(GetVisiblePapers().size(), c.listed) << c.shift << c.ctrl;
    }
}

TEST_F(cPaperPanelTest, ANewPaperFromTheCurrentImageJoinsTheGrid) {
    WritePapers({40});
    cAIRequester* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(GetVisiblePapers().size(), 1u);
    // The current image: a frame of grey 90 on the clip's white background.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x)
            GetCurrentImage()->At(x, y) = cRGBAPixel{90, 90, 90, 255};
    // The layer has to hold the frame as well as the current image, and 1 is the result expected
    // for success.
    ASSERT_EQ(mClip->mCurrentLayer->SetImage(*GetCurrentImage(), mClip->mCurrentFrame, nullptr), 1);

    // Called directly instead of through the menu; the panel is open, so the redraw that follows
    // can be checked in the grid.
    ASSERT_TRUE(CreatePaperFromImage());
    EXPECT_TRUE(std::filesystem::exists(mUser + "/fresh.dip"));
    ASSERT_EQ(GetVisiblePapers().size(), 2u);
    ASSERT_NE(GetCurrentPaper(), nullptr);
    EXPECT_TRUE(GetPaperDisplayName(*GetCurrentPaper()) == cWString(u"fresh"));
    // The new paper is the first cell ("fresh" before "p0"), highlighted, with its grey; it is applied.
    EXPECT_EQ(CellPixel(0, 0, 0), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(CellPixel(0, 40, 40).r, 90);
    EXPECT_EQ(CellPixel(1, 0, 0), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(CellPixel(1, 40, 40).r, 40);
    // No release was sent, so the new paper must have been applied by its creation.
    ASSERT_TRUE(IsPaperActive());
    EXPECT_EQ(GetPaperMask()->Row(10)[10], 90);

    // A name with unsafe characters is made safe; a refused name writes nothing.
    gNewPaperName = u"my/paper";
    ASSERT_TRUE(CreatePaperFromImage());
    // The slash would otherwise name a folder; it becomes an underscore.
    EXPECT_TRUE(std::filesystem::exists(mUser + "/my_paper.dip"));
    // False stands for a cancelled question. The replaced hook needs no restoring, since SetUp
    // installs it anew for each test.
    nBase::nUserInteraction::SetTextHook([](const cWString&, cWString&) { return false; });
    EXPECT_FALSE(CreatePaperFromImage());
    // p0, fresh and my_paper; the refused one added nothing.
    EXPECT_EQ(GetVisiblePapers().size(), 3u);
    gNewPaperName = u"fresh";
}

TEST_F(cPaperPanelTest, TheFieldsKeepTheirLimitsAndFilterWhatIsTyped) {
    WritePapers({100});
    cAIRequester* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    struct cEntry {
        int32_t field;
        const char16_t* typed;
        const char16_t* shown;
    };
    // The order matters: the checks after the loop look at the last value given to each setting,
    // 250 for size, "x" for hardness and 725 for angle.
    const cEntry entries[] = {
        {kPaperSizeField, u"0", u"1.00"},        {kPaperSizeField, u"5000", u"1000.00"},
        {kPaperSizeField, u"250", u"250.00"},    {kPaperHardnessField, u"150", u"100"},
        {kPaperHardnessField, u"35", u"35"},     {kPaperHardnessField, u"x", u"0"},
        {kPaperAngleField, u"-12.5", u"-12.50"}, {kPaperAngleField, u"725", u"725.00"},
    };
    for (const cEntry& e : entries) {
        // The text is placed first and the release sent after it, since the release is what makes
        // the panel read the field.
        cAIRequester::SetStringGadgetText(panel, e.field, cWString(e.typed));
        Release(panel, e.field);
        EXPECT_TRUE(cAIRequester::GetGadgetText(panel, e.field) == cWString(e.shown))
            << PanelText(cWString(e.typed)) << " shows " << PanelText(cAIRequester::GetGadgetText(panel, e.field));
    }
    // 250 percent is stored as the factor 2.5.
    EXPECT_EQ(PaperSettings().size, 2.5);
    EXPECT_EQ(PaperSettings().hardness, 0);
    EXPECT_EQ(PaperSettings().angle, 725);
    EXPECT_TRUE(IsPaperActive()) << "every change applies the paper";

    struct cTyped {
        int32_t field;
        const char16_t* typed;
        const char16_t* kept;
    };
    // Hardness loses the minus sign, the letter and the point, so "-1a2.5" becomes 125. Size keeps
    // the point, and angle keeps the point and the minus sign.
    const cTyped typed[] = {
        {kPaperHardnessField, u"-1a2.5", u"125"},
        {kPaperSizeField, u"-1.5%", u"1.5"},
        {kPaperAngleField, u"-1.5x", u"-1.5"},
    };
    for (const cTyped& t : typed) {
        cStringChangeRecord change;
        change.gadget = t.field;
        change.text = cWString(t.typed);
        // The record is changed in place, so the filtered text is read back from it.
        PaperPanelCallback(panel, 106, &change);
        EXPECT_TRUE(change.text == cWString(t.kept)) << PanelText(cWString(t.typed));
    }

    // The toggles switch their setting.
    Release(panel, kPaperInvertToggle);
    Release(panel, kPaperFlipYToggle);
    EXPECT_TRUE(PaperSettings().invert);
    // Not released above, so it shows that the toggles do not disturb each other.
    EXPECT_FALSE(PaperSettings().flipX);
    EXPECT_TRUE(PaperSettings().flipY);
}

// The angle dial: pressing it opens the dial on the current angle, each step turns the paper by the step and shows
// it, releasing closes the dial and applies the paper; a cancelled press closes the dial too.
TEST_F(cPaperPanelTest, TheAngleDialTurnsThePaperStepByStep) {
    WritePapers({100});
    cAIRequester* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    // Used again below for the second press and its cancelling.
    cAIPointerEvent press;
    press.gadget = kPaperAngleDial;
    PaperPanelCallback(panel, 200, &press);
    ASSERT_NE(GetAngleDial(), nullptr);
    const int32_t steps[] = {5, 5, -2};
    for (int32_t step : steps) {
        cAIPointerEvent event;
        event.gadget = kPaperAngleDial;
        event.value = step;
        PaperPanelCallback(panel, 212, &event);
    }
    // From 0 the steps add up to 5 + 5 - 2 = 8. Field and setting are checked separately, as each
    // step writes both.
    EXPECT_EQ(PaperSettings().angle, 8);
    EXPECT_TRUE(cAIRequester::GetGadgetText(panel, kPaperAngleField) == cWString(u"8.00"))
        << PanelText(cAIRequester::GetGadgetText(panel, kPaperAngleField));
    Release(panel, kPaperAngleDial);
    EXPECT_EQ(GetAngleDial(), nullptr);
    EXPECT_TRUE(IsPaperActive()) << "letting go of the dial applies the paper";

    PaperPanelCallback(panel, 200, &press);
    ASSERT_NE(GetAngleDial(), nullptr);
    // Cancelling closes the dial but does not take steps back; the angle checked after it is still
    // 8.
    PaperPanelCallback(panel, 202, &press);
    EXPECT_EQ(GetAngleDial(), nullptr);
    EXPECT_EQ(PaperSettings().angle, 8);
}

TEST_F(cPaperPanelTest, ScrollingStopsAtTheLastFullRowAndAFloatingPanelSnapsToCells) {
    // Thirteen papers do not fill their last row at 2 to 12 columns, so the end position is the
    // start of a partly filled row.
    WritePapers(std::vector<uint8_t>(13, 80));
    cAIRequester* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    const int32_t columns = GetPaperPanelColumns();
    ASSERT_GT(columns, 0);
    // More steps than there are rows, to run into the limit: with 4 columns the positions are 4,
    // 8, 12 and then 12 again.
    for (int32_t i = 0; i < 10; ++i)
        ScrollPapersDown();
    EXPECT_EQ(GetPaperPanelScroll(), columns * (13 / columns));
    // A turn of the wheel towards the user scrolls up.
    cAIPointerEvent wheel;
    wheel.value = 1;
    EXPECT_EQ(PaperPanelCallback(panel, 260, &wheel), 42);
    // One row back from the end, so 8 in the case of 4 columns. The answer 42 is the panel's own
    // value for a wheel event.
    EXPECT_EQ(GetPaperPanelScroll(), columns * (13 / columns) - columns);
    for (int32_t i = 0; i < 10; ++i)
        ScrollPapersUp();
    EXPECT_EQ(GetPaperPanelScroll(), 0);
    wheel.value = -1;
    PaperPanelCallback(panel, 260, &wheel);
    EXPECT_EQ(GetPaperPanelScroll(), columns);

    struct cSize {
        int32_t width;
        int32_t height;
        int32_t snappedWidth;
        int32_t snappedHeight;
    };
    // The panel stands in no bin, so widths snap too. 400 by 300 holds 4 cells and 1 row: 4 * 79 +
    // 32 = 348 and 94 + 123 = 217. 100 by 100 falls back to the minimum. 500 by 500 holds 5 cells
    // and 4 rows: 427 and 499.
    for (const cSize& s : {cSize{400, 300, 348, 217}, cSize{100, 100, 190, 217}, cSize{500, 500, 427, 499}}) {
        cAILayoutRect rect(0, 0, s.width, s.height, 0);
        PaperPanelCallback(panel, 107, &rect);
        EXPECT_EQ(rect.width, s.snappedWidth) << s.width;
        EXPECT_EQ(rect.height, s.snappedHeight) << s.height;
    }

    const cWStringList collections = ListPaperCollections();
    // Collections are gathered from the papers in the list, so "Papers" is absent: the test wrote
    // no installed paper. The 13 papers share one collection, which is named once.
    ASSERT_EQ(collections.Count(), 2);
    EXPECT_TRUE(collections[0] == cWString(u"All papers"));
    EXPECT_TRUE(collections[1] == cWString(u"Mine"));

    EXPECT_TRUE(ClosePaperPanel());
    // The window still exists after closing, so this rests on the flag cleared by the closed
    // event.
    EXPECT_FALSE(IsPaperPanelOpen());
}

} // namespace
