/*
 * Drives the shape table through its public functions and checks which hooks of the tool framework
 * it calls, with what values and in what order. The fixture opens a small document, installs hooks
 * that write to a global list of calls, and frees the tables, so a test starts with nothing built.
 * A test then builds the table, selects or runs entries, and compares the list together with the
 * active type, the active gadget, its stored index and the suspended flag. Because those values
 * live on between calls, the order of steps within a test matters. The popup corner mark is
 * checked at the end on plain images, without a document.
 */
#include "mainwindow/shape_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/frame_commands.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "panels/tool/shape_settings_panel.h"

namespace {

// What the tool framework was asked, in order.
std::vector<std::string> gCalls;
// The text last handed to the info bar: a new one replaces it, so an empty string means nothing
// was said since the last clear, or that the last text was empty.
std::u16string gShapeInfoBar;

// Writes one call as "set type name form": type 2 with freehandline and form 0 becomes "set 2
// freehandline 0". A null name is written as "-", since a null pointer can't be appended to a
// string.
void RecordShape(int32_t type, const char* name, int32_t form) {
    gCalls.push_back("set " + std::to_string(type) + " " + (name != nullptr ? name : "-") + " " + std::to_string(form));
}

// The hooks are plain function pointers, so their lambdas can't capture the fixture; this is why
// the records are globals, and why SetUp has to empty them.
class ShapeEntries : public cClipTest {
protected:
    void SetUp() override {
        // A fatal assertion only leaves the function it stands in. The macro makes a failure in
        // OpenDocument end SetUp as well.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        gCalls.clear();
        gShapeInfoBar.clear();
        // hasShape stays null, which counts every shape as present, so no entry is refused for a
        // missing shape.
        cShapeToolHooks hooks;
        hooks.endCurrentShape = [] { gCalls.push_back("end"); };
        hooks.endTemporaryShape = [] { gCalls.push_back("end temporary"); };
        hooks.restorePaintingTool = [] { gCalls.push_back("painting"); };
        hooks.setCurrentShape = RecordShape;
        SetShapeToolHooks(hooks);
        nBase::nUserInteraction::cMainWindowHooks window;
        window.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gShapeInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(window);
        // The tables outlive a test, and a second build changes nothing; without this the next
        // test would inherit the active entry and the gadgets' indices of the one before.
        FreeShapeInfoTable();
    }
    // Undoes SetUp in reverse: the tables go first, then the hooks, and the document of the base
    // class last.
    void TearDown() override {
        FreeShapeInfoTable();
        SetShapeToolHooks({});
        nBase::nUserInteraction::SetMainWindowHooks({});
        cClipTest::TearDown();
    }

    // Builds the tables (which selects the freehand line) and forgets what that asked.
    void Build() {
        // The first build makes the freehand line current and so calls the hooks; clearing
        // afterwards lets a test compare only the calls of its own steps.
        BuildShapeInfoTable();
        gCalls.clear();
    }
};

// Joining the calls lets one comparison cover their number, order and content. An empty list gives
// an empty string.
std::string JoinedByComma(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

TEST_F(ShapeEntries, TheFirstBuildSelectsTheFreehandLineOfTheFirstGadget) {
    BuildShapeInfoTable();
    EXPECT_EQ(GetShapeGadgetCount(), kShapeGadgetCount);
    EXPECT_EQ(GetActiveShapeType(), 2);
    EXPECT_EQ(GetActiveShapeGadget(), FindShapeGadget(100));
    EXPECT_EQ(FindShapeGadget(100)->mCurrentIndex, 2);
    EXPECT_FALSE(IsMainPanelSelectionSuspended());
    // The freehand line paints, so the painting tool is put back between ending the old shape and
    // setting the new one.
    EXPECT_EQ(JoinedByComma(gCalls), "end, painting, set 2 freehandline 0");
    // A second build changes nothing.
    gCalls.clear();
    BuildShapeInfoTable();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ShapeEntries, SelectingATypeChoosesItsEntryThroughTheFirstGadgetThatListsIt) {
    struct cCase {
        int32_t type;
        int32_t gadget; // 0: no gadget lists the type
        int32_t index;
        const char* calls;
    };
    // The rows run in order on one table. No row may repeat the type before it, because an active
    // entry chosen again calls nothing. The rows of types 42 and 43 have to follow type 44, whose
    // gadget 212 is the one expected to stay active. Types 13 and 14 share the name ellipse and
    // differ only in the form, 1 or 2; the fill, selection and view rows expect no "painting"
    // call.
    const cCase cases[] = {
        {0, 100, 1, "end, painting, set 0 dot 0"}, // before the commands, which also have type 0
        {1, 100, 0, "end, painting, set 1 singledot 0"},
        {3, 100, 3, "end, set 3 freehandfill 0"},
        {5, 104, 1, "end, set 5 linefill 0"},
        {11, 106, 0, "end, painting, set 11 rect 0"},
        {13, 108, 0, "end, painting, set 13 ellipse 1"},
        {14, 108, 1, "end, painting, set 14 ellipse 2"},
        {18, 108, 5, "end, set 18 ellipsefill 3"},
        {6, 110, 0, "end, painting, set 6 Spline 3 Pts 0"},
        {8, 110, 2, "end, painting, set 8 spline 5"},
        {19, 112, 0, "end, set 19 flood 0"},
        {37, 200, 3, "end, set 37 cutflood 0"},
        {22, 202, 1, "end, set 22 selectpoly 0"},
        {28, 202, 6, "end, set 28 selectspline 5"},
        {32, 204, 2, "end, set 32 zoomrect 0"},
        {29, 206, 0, "end, set 29 crop 0"},
        {39, 208, 2, "end, set 39 wrap 0"},
        {41, 208, 3, "end, set 41 Deformation 0"},
        {44, 212, 0, "end, set 44 camera 0"},
        {42, 0, 0, "end, set 42 Registering Parameters 1"},
        {43, 0, 0, "end, set 43 Registering Parameters 2"},
    };
    Build();
    for (const cCase& c : cases) {
        gCalls.clear();
        SelectMainPanelEntry(c.type);
        EXPECT_EQ(GetActiveShapeType(), c.type);
        EXPECT_EQ(JoinedByComma(gCalls), c.calls) << c.type;
        if (c.gadget != 0) {
            EXPECT_EQ(GetActiveShapeGadget(), FindShapeGadget(c.gadget)) << c.type;
            EXPECT_EQ(FindShapeGadget(c.gadget)->mCurrentIndex, c.index) << c.type;
            EXPECT_FALSE(IsMainPanelSelectionSuspended()) << c.type;
        } else {
            // Chosen outside the gadgets: the active gadget stays, shown unselected.
            EXPECT_EQ(GetActiveShapeGadget(), FindShapeGadget(212)) << c.type;
            EXPECT_TRUE(IsMainPanelSelectionSuspended()) << c.type;
        }
    }
}

// Kept out of the table above because the form of this entry is not fixed; only the case without
// shape settings is checked, where it is 1, kShapeFormCentre.
TEST_F(ShapeEntries, TheSelectionEllipseTakesItsFormFromTheCircleMode) {
    Build();
    SelectMainPanelEntry(21);
    EXPECT_EQ(JoinedByComma(gCalls), "end, set 21 selectellipse 1") << "without shape settings: from the centre";
    EXPECT_EQ(FindShapeGadget(202)->mCurrentIndex, 2);
}

TEST_F(ShapeEntries, TypesWithoutEntryAndTheSeparatorAreIgnored) {
    Build();
    // 46 is the separator's own type: that entry exists, yet selecting it must change nothing,
    // just like the types that have no entry.
    for (int32_t type : {23, 24, 45, 46, 47, -1, 1000}) {
        SelectMainPanelEntry(type);
        EXPECT_EQ(GetActiveShapeType(), 2) << type;
        EXPECT_EQ(FindShapeGadget(100)->mCurrentIndex, 2) << type;
        EXPECT_TRUE(gCalls.empty()) << type;
    }
    EXPECT_EQ(FindShapeInfo(23), nullptr);
    EXPECT_EQ(FindShapeSeparator()->mKind, kShapeInfoSeparator);
    // The std::string on the right makes this compare characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(FindShapeCommand(kShapeCommandSettings)->mRunsAction, std::string("OpenShapeSettingsPanel"));
    EXPECT_EQ(FindShapeCommand(kShapeCommandClearSelection)->mRunsAction, std::string("SelectClear"));
    EXPECT_EQ(FindShapeCommand(3), nullptr);
}

TEST_F(ShapeEntries, TheActiveEntryChosenAgainRunsNothing) {
    Build();
    cShapeGadget* gadget = FindShapeGadget(100);
    // Both ways to an entry are tried, directly through the gadget and by type; neither may call a
    // hook while the entry is active and not suspended.
    ActivateShapeInfo(gadget, gadget->CurrentEntry());
    SelectMainPanelEntry(2);
    EXPECT_TRUE(gCalls.empty());
    // A shape of no gadget suspends the active gadget; choosing one of its entries again runs it and clears the flag.
    SelectMainPanelEntry(43);
    EXPECT_TRUE(IsMainPanelSelectionSuspended());
    EXPECT_EQ(GetActiveShapeGadget(), gadget);
    gCalls.clear();
    ActivateShapeInfo(gadget, gadget->CurrentEntry());
    EXPECT_EQ(JoinedByComma(gCalls), "end, painting, set 2 freehandline 0");
    EXPECT_FALSE(IsMainPanelSelectionSuspended());
}

TEST_F(ShapeEntries, CommandsRunTheirActionAndLeaveTheShapeAsItWas) {
    Build();
    SelectMainPanelEntry(13);
    gCalls.clear();
    cShapeGadget* ellipses = FindShapeGadget(108);
    cShapeGadget* selection = FindShapeGadget(202);
    ActivateShapeInfo(ellipses, FindShapeCommand(kShapeCommandSettings));
    EXPECT_EQ(gShapeInfoBar, u"");
    // Fatal, because the next line dereferences the window.
    ASSERT_NE(GetShapeSettingsWindow(), nullptr) << "the shape settings panel opens";
    EXPECT_TRUE(GetShapeSettingsWindow()->mOpen);
    DeleteShapeSettingsPanel();
    // SelectClear runs: the selection is empty already, so nothing is said.
    gShapeInfoBar.clear();
    ActivateShapeInfo(selection, FindShapeCommand(kShapeCommandClearSelection));
    EXPECT_EQ(gShapeInfoBar, u"");
    ActivateShapeInfo(ellipses, FindShapeSeparator());
    // Covers all three entries run above: the two commands and the separator must not even end the
    // current shape.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(GetActiveShapeType(), 13);
    EXPECT_EQ(GetActiveShapeGadget(), ellipses);
    EXPECT_EQ(ellipses->mCurrentIndex, 0);
    EXPECT_EQ(selection->mCurrentIndex, 0);
}

TEST_F(ShapeEntries, AScribblesLayerAllowsOnlyItsShapes) {
    Build();
    // Every entry on an Image layer.
    for (int32_t type = 0; type <= 44; ++type) {
        // Types without an entry, such as 23, give null and are skipped.
        if (const cShapeInfo* entry = FindShapeInfo(type)) {
            EXPECT_TRUE(IsShapeInfoAvailable(entry)) << type;
        }
    }
    SelectMainPanelEntry(13);
    ASSERT_TRUE(MakeScribblesLayer(nullptr));
    ASSERT_TRUE(IsScribblesLayerCurrent());
    std::vector<int32_t> allowed;
    for (int32_t type = 0; type <= 44; ++type) {
        if (const cShapeInfo* entry = FindShapeInfo(type); entry != nullptr && IsShapeInfoAvailable(entry))
            allowed.push_back(type);
    }
    EXPECT_EQ(allowed, (std::vector<int32_t>{0, 1, 2, 29, 30, 31, 32, 33, 38, 42, 43, 44}));
    EXPECT_TRUE(IsShapeInfoAvailable(FindShapeCommand(kShapeCommandSettings)));
    EXPECT_FALSE(IsShapeInfoAvailable(FindShapeSeparator()));
    EXPECT_FALSE(IsShapeInfoAvailable(nullptr));

    // A shape the layer does not allow is stored as its gadget's entry but not selected.
    cShapeGadget* ellipses = FindShapeGadget(108);
    // Type 2 is allowed on this layer, so it gives a known active shape that the refused selection
    // below must leave alone.
    SelectMainPanelEntry(2);
    gCalls.clear();
    // 3 is neither the 0 that type 13 stored nor the 1 that belongs to type 14, so the 1 expected
    // below can only come from the selection.
    ellipses->mCurrentIndex = 3;
    SelectMainPanelEntry(14);
    EXPECT_EQ(ellipses->mCurrentIndex, 1);
    EXPECT_EQ(GetActiveShapeType(), 2);
    EXPECT_TRUE(gCalls.empty());
    // Only shapes count here, so a command that stays available on the layer can't supply an
    // index.
    EXPECT_EQ(ellipses->FirstAvailableShapeIndex(), -1);
    EXPECT_EQ(FindShapeGadget(204)->FirstAvailableShapeIndex(), 0);
    // An allowed one is selected.
    SelectMainPanelEntry(38);
    EXPECT_EQ(GetActiveShapeType(), 38);

    // Back on an Image layer everything is available again.
    cLayer* image = CreateLayer(mClip, nullptr, cLayer::kTypeImage);
    ASSERT_NE(image, nullptr);
    SetCurrentLayerAndFrame(image, 0);
    EXPECT_FALSE(IsScribblesLayerCurrent());
    // The same selection that was refused above; the index is already 1 from then, and the entry
    // still has to run.
    SelectMainPanelEntry(14);
    EXPECT_EQ(GetActiveShapeType(), 14);
}

TEST_F(ShapeEntries, ToggleCutBrushStepsThroughTheCutBrushShapes) {
    Build();
    // The actions are run by name below, which needs the action table.
    RebuildActionTable();
    // The gadget is not active: its current shape is selected first.
    std::vector<int32_t> types;
    for (int32_t i = 0; i < 6; ++i) {
        RunActionList("ToggleCutBrush");
        types.push_back(GetActiveShapeType());
    }
    // The first press only selects the gadget's stored shape, 34; the next three step to 35, 36
    // and 37, the fifth wraps round to 34 and the sixth gives 35.
    EXPECT_EQ(types, (std::vector<int32_t>{34, 35, 36, 37, 34, 35}));
    EXPECT_EQ(gCalls.front(), "end temporary");

    // After a shape chosen outside the gadget (suspended) the press selects the gadget's shape without stepping on.
    SelectMainPanelEntry(42);
    ASSERT_TRUE(IsMainPanelSelectionSuspended());
    CycleCutBrushShapes();
    // The six presses left the gadget at 35, so the press returns to 35; stepping on would have
    // given 36.
    EXPECT_EQ(GetActiveShapeType(), 35);
    EXPECT_FALSE(IsMainPanelSelectionSuspended());
    FreeActionTable();
}

TEST_F(ShapeEntries, SuspendResumeAndReactivateOnlyChangeTheFlag) {
    Build();
    SelectMainPanelEntry(37);
    gCalls.clear();
    SuspendMainPanelSelection();
    EXPECT_TRUE(IsMainPanelSelectionSuspended());
    ResumeMainPanelSelection();
    EXPECT_FALSE(IsMainPanelSelectionSuspended());
    EXPECT_TRUE(gCalls.empty());

    // The auto-paint registration shape, then back to the gadget's shape.
    SelectMainPanelEntry(42);
    EXPECT_TRUE(IsMainPanelSelectionSuspended());
    gCalls.clear();
    // Type 42 left gadget 200 active with its index on type 37, which is the shape that comes back
    // and is set again.
    ReactivateShapeGadget();
    EXPECT_FALSE(IsMainPanelSelectionSuspended());
    EXPECT_EQ(GetActiveShapeType(), 37);
    EXPECT_EQ(JoinedByComma(gCalls), "end, set 37 cutflood 0");

    // Reapplied (after the tools' start-up made another tool current), an entry of no gadget runs again; a gadget's
    // entry that the framework suspended does not.
    SelectMainPanelEntry(42);
    gCalls.clear();
    // The suspended flag is set in this case and in the one below. What differs is the active
    // entry: here it is type 42 itself, there the gadget's own type 37.
    ReapplyActiveShapeEntry();
    EXPECT_EQ(JoinedByComma(gCalls), "end, set 42 Registering Parameters 1");
    SelectMainPanelEntry(37);
    SuspendMainPanelSelection();
    gCalls.clear();
    ReapplyActiveShapeEntry();
    EXPECT_TRUE(gCalls.empty());
}

// The view and move tools' actions choose their entries: the shape of each is made current by its name.
TEST_F(ShapeEntries, TheViewAndMoveActionsChooseTheirShapes) {
    Build();
    RebuildActionTable();
    // Two actions lead to type 33. Other shapes stand between them, since an entry that is already
    // active would not be run again and the list of calls could stay empty.
    const struct {
        const char* action;
        const char* call;
    } cases[] = {
        {"Pan", "set 38 panning 0"},            {"ToolZoomHand", "set 33 zoomhand 0"},
        {"ShapeZoomIn", "set 30 zoomin 0"},     {"ShapeZoomOut", "set 31 zoomout 0"},
        {"ShapeZoomRect", "set 32 zoomrect 0"}, {"ShapeZoomHand", "set 33 zoomhand 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        gCalls.clear();
        RunActionList(c.action);
        // Fatal, because back() on an empty vector is undefined. Only the last call is compared,
        // so earlier ones are left open.
        ASSERT_FALSE(gCalls.empty());
        EXPECT_EQ(gCalls.back(), c.call);
        EXPECT_EQ(gShapeInfoBar, u"");
    }
    FreeActionTable();
}

TEST(ShapePopupCorner, TheMarkIsATriangleOfFourRowsInTheLowerRightCorner) {
    cRGBABlock image(10, 8);
    // All bytes are 0xff, so this is opaque white whatever the order of the channels.
    const uint32_t white = 0xffffffff;
    image.Fill(&white);
    MarkPopupCorner(&image, false);
    std::string rows;
    for (int32_t y = 0; y < 8; ++y) {
        // Draws the image as text: '#' is opaque black, '.' any other opaque pixel, and a space a
        // pixel that is not fully opaque.
        for (int32_t x = 0; x < 10; ++x)
            rows += image.At(x, y) == cRGBAPixel{0, 0, 0, 255} ? '#' : image.At(x, y).a == 255 ? '.' : ' ';
        rows += '\n';
    }
    // The last four rows hold 1, 2, 3 and 4 black pixels against the right edge; in the bottom
    // row, y 7, these are x 6 to 9.
    EXPECT_EQ(rows, "..........\n..........\n..........\n..........\n.........#\n........##\n.......###\n"
                    "......####\n");
    // Clearing the marked image must turn the same pixels fully transparent. (9, 7) and (6, 7) are
    // the ends of the bottom row, and (5, 7) is the first pixel outside it.
    MarkPopupCorner(&image, true);
    EXPECT_EQ(image.At(9, 7), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(image.At(6, 7), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(image.At(5, 7).a, 255);
    // Images smaller than the mark, and no image.
    cRGBABlock tiny(2, 2);
    // The two rows would need 3 and 4 pixels but have only 2, so the mark is cut at the left and
    // top edges and covers the whole image.
    MarkPopupCorner(&tiny, false);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(tiny.At(x, y), (cRGBAPixel{0, 0, 0, 255})) << x << "," << y;
    }
    // Nothing to compare: the call only has to return when there is no image.
    MarkPopupCorner(nullptr, false);
}

} // namespace
