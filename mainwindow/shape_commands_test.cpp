// The shape commands: the words cv_setactiveshape takes (prefixes, the order that keeps a longer word from its shorter
// prefix, the words it does not share with cv_getactiveshape), the names cv_getactiveshape answers, and both commands
// through the dispatcher over the main panel's entries with a tool that notes its settings.
#include "mainwindow/shape_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "mainwindow/shape_entries.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// Besides the plain words the cases try the edges of the comparison: "DOTS" for case and extra
// letters, "ellixyz" for a word compared on four letters, "lin" for a text that ends too early.
// "select2pts" is a name cv_getactiveshape answers but not a word that can be set.
TEST(ShapeWords, EachTextChoosesItsShape) {
    struct cCase {
        const char16_t* text;
        int32_t type;
    };
    const cCase cases[] = {
        {u"dot", 0},
        {u"singledot", 1},
        {u"DOTS", 0},
        {u"freehandline", 2},
        {u"freehandfill x", 3},
        {u"line", 4},
        {u"linefill size 5", 5},
        {u"liner", 4},
        {u"spline3Pts", 6},
        {u"spline3", 6},
        {u"spline", 7},
        {u"bezier", 7},
        {u"bspline", 8},
        {u"bsplinefill", 10},
        {u"splinefill", 9},
        {u"bezierfill", 9},
        {u"rect", 11},
        {u"rectangle", 11},
        {u"rectanglefill", 12},
        {u"rectangefill", 12},
        {u"rectfill", 12},
        {u"ellipse", 13},
        {u"ellixyz", 13},
        {u"circle2pts", 14},
        {u"circle3pts", 15},
        {u"ellipsefill", 16},
        {u"circle2ptsfill", 17},
        {u"circle3ptsfill", 18},
        {u"flood", 19},
        {u"selectrect", 20},
        {u"selectrectangle", 20},
        {u"selectellipse", 21},
        {u"selectpoly", 22},
        {u"selectcircle2pts", 23},
        {u"selectcircle3pts", 24},
        {u"selectfreehand", 25},
        {u"selectflood", 26},
        {u"selectspline", 27},
        {u"selectbezier", 27},
        {u"selectbspline", 28},
        {u"crop", 29},
        {u"zoomin", 30},
        {u"zoom", 30},
        {u"zoomer", 30},
        {u"zoomout", 31},
        {u"zoomrect", 32},
        {u"zoomhand", 33},
        {u"cutrect", 34},
        {u"cutpoly", 35},
        {u"cutfreehand", 36},
        {u"cutflood", 37},
        {u"panning", 38},
        {u"wrap", 39},
        {u"position", 40},
        {u"warp", 41},
        {u"camera", 44},
        // Texts that name no shape: too short for their word, or no word at all.
        {u"lin", -1},
        {u"rectfil", 11},
        {u"ell", -1},
        {u"select2pts", -1},
        {u"nothing", -1},
        {u"", -1},
        {u" line", -1},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ShapeTypeOfWord(c.text), c.type) << Narrow(cWString(c.text));
    }
}

// Types 45 and -1 lie just outside the table, and 42 and 43 are its gaps; all four must give null
// and not read past an end.
TEST(ShapeWords, TheAnsweredNamesFollowTheShapeTypes) {
    struct cCase {
        int32_t type;
        const char16_t* name;
    };
    const cCase cases[] = {
        {0, u"dot"},         {2, u"freehandline"},   {6, u"spline3pts"},
        {7, u"bezier"},      {9, u"bezierfill"},     {10, u"splinefill"},
        {11, u"rectangle"},  {12, u"rectanglefill"}, {20, u"selectrectangle"},
        {23, u"select2pts"}, {24, u"select3pts"},    {41, u"warp"},
        {44, u"camera"},     {42, nullptr},          {43, nullptr},
        {45, nullptr},       {-1, nullptr},
    };
    for (const cCase& c : cases) {
        const char16_t* name = ShapeCommandName(c.type);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.type;
        } else {
            // The assertion stops the test before a null name would be turned into a string.
            ASSERT_NE(name, nullptr) << c.type;
            EXPECT_EQ(std::u16string(name), c.name) << c.type;
        }
    }
}

// The texts the tool received, in order. They are kept in a global because the tool's callback
// captures nothing.
std::vector<std::string> gShapeSettingsTexts;

// Matches the plain new in MakeShapeNotingTool.
void FreeNotingTool(cTool* tool, int32_t flags) {
    (void)flags;
    delete tool;
}

// Stands in for the pen. Its callbacks are set after InitToolBase, so that the base's own values
// cannot replace them.
cTool* MakeShapeNotingTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeNotingTool;
    tool->ParseScriptArgs = [](cTool*, const cWString& arguments, cWString& answer) {
        gShapeSettingsTexts.push_back(Narrow(arguments));
        // A fixed answer, with its space at the end, that the command must pass on unchanged.
        answer = cWString(u"size 1 ");
    };
    return tool;
}

// The main panel's entries built (the freehand line chosen) over a current clip, with the pen, a tool that notes its
// settings texts, current.
class ShapeCommands : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        // Building does nothing while a table exists. Freeing first also forgets the active entry,
        // so the build chooses the freehand line again and each test starts from the same shape.
        FreeShapeInfoTable();
        BuildShapeInfoTable();
        // The factory must be known before the kind is activated, since the activation has the
        // tool made through it.
        RegisterToolFactory(kToolKindPen, MakeShapeNotingTool);
        ActivateToolKind(kToolKindPen, kActivateSwitch);
        // Emptied last, so that the list holds just what the test's own commands hand over.
        gShapeSettingsTexts.clear();
        InstallShapeCommands();
    }
    void TearDown() override {
        SetCommandHandler("cv_getactiveshape", nullptr);
        SetCommandHandler("cv_setactiveshape", nullptr);
        // The tools go first, through FreeNotingTool, and then the kinds; the factory is taken
        // back after both.
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindPen, nullptr);
        FreeShapeInfoTable();
        cClipTest::TearDown();
    }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }
};

// The cases build on each other: the unknown word in the third keeps type 5 from the second, yet
// its "size 6" still reaches the tool. A command without text keeps the shape, answers nothing and
// does not call the tool, which is why the bracketed pair notes a single empty text.
TEST_F(ShapeCommands, SetActiveShapeChoosesTheShapeAndHandsTheRestToTheTool) {
    EXPECT_EQ(Run("cv_getactiveshape"), "freehandline");
    struct cCase {
        const char* command;
        const char* answer;
        int32_t type;                   // the active shape afterwards
        std::vector<std::string> texts; // what the tool was given
    };
    const cCase cases[] = {
        {"cv_setactiveshape rectangle", "size 1 ", 11, {""}},
        {"cv_setactiveshape linefill size 5", "size 1 ", 5, {"size 5"}},
        {"cv_setactiveshape nothing size 6", "size 1 ", 5, {"size 6"}},
        {"cv_setactiveshape zoomer", "size 1 ", 30, {""}},
        {"cv_setactiveshape warp", "size 1 ", 41, {""}},
        {"cv_setactiveshape WARP opacity 3", "size 1 ", 41, {"opacity 3"}},
        {"cv_setactiveshape", "", 41, {}},
        {"[cv_setactiveshape camera][cv_setactiveshape]", "[size 1 ][]", 44, {""}},
    };
    for (const cCase& c : cases) {
        // Each case compares just the texts of its own command.
        gShapeSettingsTexts.clear();
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(GetActiveShapeType(), c.type) << c.command;
        EXPECT_EQ(gShapeSettingsTexts, c.texts) << c.command;
    }
}

// Sets a shape by one word and reads it back by another: "spline" gives type 7, answered as
// "bezier", and "bsplinefill" gives type 10, answered as "splinefill".
TEST_F(ShapeCommands, GetActiveShapeNamesTheShapeChosen) {
    struct cCase {
        const char* word;
        const char* answer;
    };
    const cCase cases[] = {
        {"splinefill", "bezierfill"}, {"bsplinefill", "splinefill"},     {"selectrectangle", "selectrectangle"},
        {"spline", "bezier"},         {"rectangefill", "rectanglefill"}, {"zoom", "zoomin"},
    };
    for (const cCase& c : cases) {
        Run(std::string("cv_setactiveshape ") + c.word);
        EXPECT_EQ(Run("cv_getactiveshape"), c.answer) << c.word;
    }
    // The last case left type 30 active; a command in brackets has its answer put in brackets as
    // well.
    EXPECT_EQ(Run("[cv_getactiveshape]"), "[zoomin]");
    // The circle selections have no entry in the main panel: choosing one leaves the shape as it was.
    Run("cv_setactiveshape selectcircle2pts");
    // The word is known and gives type 23, but SelectMainPanelEntry finds no entry of that type
    // and so changes nothing.
    EXPECT_EQ(Run("cv_getactiveshape"), "zoomin");
}

} // namespace
