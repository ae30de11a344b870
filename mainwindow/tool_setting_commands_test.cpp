// The tool setting commands through the dispatcher: which tool cv_getactivetool speaks for, the custom brush's
// answer, the word walk of cv_preserve over the current layer, the custom mode's matrix and flag, and the word walk of
// cv_connexionsettings over the connection settings.
#include "mainwindow/tool_setting_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/internal/text_test_support.h"
#include "image/filter_modes.h"
#include "mainwindow/internal/test_helpers.h"
#include "panels/tool/connection_settings.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// TearDown walks this list to clear the handlers, so a command added to the installer needs its
// name here too or its handler stays set after the test.
constexpr const char* kCommands[] = {"cv_getactivetool", "cv_brushinfo", "cv_preserve", "cv_custommode",
                                     "cv_connexionsettings"};

// The kind is a template argument so that the lambda captures nothing and fits the function
// pointer slot. The answer shows both the tool asked and the words it got: kind 2 asked for a
// backup gives "kind 2 backup".
template <int32_t tKind> cTool* MakeTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeTestTool;
    tool->ParseScriptArgs = [](cTool*, const cWString& arguments, cWString& answer) {
        answer = cWString::Format(u"kind %d %ls", tKind, arguments.Text());
    };
    return tool;
}

// A current clip of 16 x 16 whose layer can take preserve transparency, the pen (a brush) and the flood fill
// registered, and the main panel's shape entry noted instead of chosen.
class cEntryHooks : public nToolKindHooks::cKindHooks {
public:
    void SelectMainPanelEntry(int32_t type) override { entries.push_back(type); }
    std::vector<int32_t> entries;
};

// Runs each command as script text against an open document. Connection settings and the custom
// matrix are global, so the fixture puts them into a known state again after each test.
class ToolSettingCommands : public cClipTest {
protected:
    void SetUp() override {
        // A fatal failure while opening ends SetUp here, because the tests go on to use the clip
        // and its current layer.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        nToolKindHooks::InstallHooks(&mHooks);
        RegisterToolFactory(kToolKindPen, MakeTool<kToolKindPen>);
        RegisterToolFactory(kToolKindFloodFill, MakeTool<kToolKindFloodFill>);
        InstallToolSettingCommands();
        mSettings = GetConnectionSettings();
    }
    void TearDown() override {
        for (const char* name : kCommands) {
            SetCommandHandler(name, nullptr);
        }
        GetConnectionSettings() = mSettings;
        SetCustomMatrix(std::vector<float>(20, 0.0f).data(), 0);
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindPen, nullptr);
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        nToolKindHooks::InstallHooks(nullptr);
        cClipTest::TearDown();
    }
    // Commands written in square brackets return their answer in brackets as well, which lets a
    // test tell an empty answer, "[]", from none at all.
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }

    cEntryHooks mHooks;
    cConnectionSettings mSettings;
};

TEST_F(ToolSettingCommands, GetActiveToolSpeaksForTheBrushOrWithForceForAnyTool) {
    EXPECT_EQ(Run("cv_getactivetool"), "cv_nop");
    EXPECT_EQ(Run("cv_getactivetool force"), "cv_nop");
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    EXPECT_EQ(Run("cv_getactivetool"), "kind 2 backup");
    EXPECT_EQ(Run("[cv_getactivetool FORCE]"), "[kind 2 backup]");
    mHooks.entries.clear();
    // The flood fill's kind number is 1001, not below the limit of 1000 for brushes, so the plain
    // query refuses it while the forced one accepts it.
    ActivateToolKind(kToolKindFloodFill, kActivateForced);
    // The brush is asked back through the freehand line's entry (which these hooks only note): the fill stays.
    EXPECT_EQ(Run("cv_getactivetool"), "cv_nop");
    EXPECT_EQ(mHooks.entries, std::vector<int32_t>{2});
    // Only the first five letters are compared, so "forced" counts as "force".
    EXPECT_EQ(Run("cv_getactivetool forced"), "kind 1001 backup");
}

TEST_F(ToolSettingCommands, BrushInfoAnswersZerosWithoutACustomBrush) {
    EXPECT_EQ(Run("cv_brushinfo"), "0 0 0 0 0 0 0");
    EXPECT_EQ(Run("[cv_brushinfo]"), "[0 0 0 0 0 0 0]");
}

// From each starting state, the words leave preserve transparency on or off; the answer is always the state before.
TEST_F(ToolSettingCommands, PreserveAnswersTheOldStateAndWalksItsWords) {
    struct cCase {
        bool before;
        const char* words;
        bool after;
    };
    // The last matching word decides. In "alpha on red" the colour word cancels the pending
    // change, while in "red on" the later "on" makes it pending again. "alpha" alone is pending
    // with the default value, off, and "onward" matches on its first two letters.
    const cCase cases[] = {
        {false, "", false},
        {true, "", true},
        {true, "alpha", false},
        {false, "alpha on", true},
        {false, "Alpha 1", true},
        {false, "on", true},
        {false, "onward", true},
        {true, "off", false},
        {true, "0", false},
        {true, "NONE", false},
        {false, "toggle", true},
        {true, "toggle", false},
        {true, "-1", false},
        {false, "alpha on red", false},
        {false, "on green", false},
        {true, "blue off", false},
        {false, "alpha on blah", true},
        {true, "blah 7", true},
        {false, "red on", true},
    };
    cLayer* layer = mClip->mCurrentLayer;
    for (const cCase& c : cases) {
        layer->SetPreserveTransparency(c.before);
        const std::string answer = Run(std::string("cv_preserve ") + c.words);
        EXPECT_EQ(answer, c.before ? "Alpha On" : "Alpha Off") << c.words;
        EXPECT_EQ(layer->IsPreserveTransparency(), c.after) << c.before << " " << c.words;
    }
    layer->SetPreserveTransparency(false);
    // The second command answers the state the first one left, which shows that the change is made
    // before the next command runs.
    EXPECT_EQ(Run("[cv_preserve on][cv_preserve]"), "[Alpha Off][Alpha On]");
}

TEST_F(ToolSettingCommands, CustomModeStoresTheMatrixAndPaintsThroughIt) {
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    struct cCase {
        const char* flag;
        uint8_t stored;
    };
    // The stored value is the reverse of the flag: 0 stores 1, and any other number, such as -3,
    // stores 0. An empty flag reads as 0 and so stores 1.
    for (const cCase& c : {cCase{"0", 1}, cCase{"1", 0}, cCase{"-3", 0}, cCase{"", 1}}) {
        std::string command = "cv_custommode";
        std::vector<float> expected;
        // The values run from 0.5 to 19.5. Halves are exact in a float, so the matrix can be
        // compared without a tolerance.
        for (int32_t i = 0; i < 20; ++i) {
            command += " " + std::to_string(i) + ".5";
            expected.push_back(float(i) + 0.5f);
        }
        EXPECT_EQ(Run(command + " " + c.flag), "");
        EXPECT_TRUE(IsCustomMatrix(expected.data(), c.stored)) << c.flag;
        EXPECT_EQ(GetCurrentTool()->drawingMode, 40u);
    }
    // Missing numbers read as 0.
    EXPECT_EQ(Run("[cv_custommode 2]"), "[]");
    std::vector<float> expected(20, 0.0f);
    // The single number lands in the first cell; the other 19 cells and the flag are missing,
    // hence a stored value of 1.
    expected[0] = 2;
    EXPECT_TRUE(IsCustomMatrix(expected.data(), 1));
}

TEST_F(ToolSettingCommands, ConnexionSettingsAnswerAndSetTheNamedValues) {
    struct cCase {
        const char* words;
        const char* answer;
        double fade;
        int32_t orientation;
        int32_t direction;
    };
    // Names match on four letters, so "FADEOUT" and "orie" work but "ori" does not. A name takes
    // the next word as its value whatever it is: "x" reads as 0, and in "fade fade" the second
    // word is the value, not a new query, so there is one answer.
    const cCase cases[] = {
        {"", "", 500, 45, 0},
        {"fade", "fade 500.000000 ", 500, 45, 0},
        {"size 3 fade 0.5", "fade 500.000000 ", 0.5, 45, 0},
        {"FADEOUT 20 orie 400 direct -7", "fade 500.000000 orientation 45 direction 0 ", 20, 400, -7},
        {"orientation x direction", "orientation 45 direction 0 ", 500, 0, 0},
        {"ori 3 dir 4", "", 500, 45, 0},
        {"fade fade", "fade 500.000000 ", 0, 45, 0},
    };
    for (const cCase& c : cases) {
        // Each case starts from 500, 45 and 0, so the answers show the values from before the
        // command and not those a previous case left.
        GetConnectionSettings() = mSettings;
        GetConnectionSettings().Fade = 500;
        GetConnectionSettings().Orientation = 45;
        GetConnectionSettings().Direction = 0;
        EXPECT_EQ(Run(std::string("cv_connexionsettings ") + c.words), c.answer) << c.words;
        EXPECT_EQ(GetConnectionSettings().Fade, c.fade) << c.words;
        EXPECT_EQ(GetConnectionSettings().Orientation, c.orientation) << c.words;
        EXPECT_EQ(GetConnectionSettings().Direction, c.direction) << c.words;
    }
    GetConnectionSettings().Fade = 500;
    EXPECT_EQ(Run("[cv_connexionsettings size 3]"), "[]");
    EXPECT_EQ(Run("[cv_connexionsettings fade]"), "[fade 500.000000 ]");
}

} // namespace
