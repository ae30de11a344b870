// The brush grab tool's record: its defaults and modes, the settings keys with the program-wide copies, the script
// arguments answering the previous values, and its panel in the tools panel (flood rows only in the flood variant,
// the sub-pixel row only while keep is off, clamped fields and arrows).
#include "tools/custom_brush/brush_grab_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/tool_registry.h"

namespace {

std::string GrabNarrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// Widens byte by byte, which is right for ASCII only; the test passes it a path under /tmp.
cWString GrabWide(const std::string& text) {
    return cWString(std::u16string(text.begin(), text.end()).c_str());
}

// The program-wide grab options back to their defaults, for the tests that grab after these.
void ResetGrabOptions(cBrushGrabTool* tool) {
    // The tool is null when SetUp stopped before finding it, because GoogleTest runs TearDown even
    // then.
    if (tool != nullptr) {
        cWString answer;
        // Goes through the script slot because the header has no setters for keep, display or the
        // sub-pixel choice.
        tool->ParseScriptArgs(tool, cWString(u"keep 0 subpixel 3 optimize 0 display 0"), answer);
    }
}

class BrushGrabToolKind : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterBrushGrabTool();
        // Activation comes after the registration, since the tool is made by the factory that
        // RegisterBrushGrabTool has put in place.
        ActivateToolKind(kToolKindBrushCut, kActivateForced);
        mTool = AsBrushGrabTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        // Has to come first, while mTool still exists; FreeToolKindTools would leave the pointer
        // dangling.
        ResetGrabOptions(mTool);
        // The context is pointed at a plain tool owned by the fixture, so it does not hold the
        // grab tool while that is freed.
        Context().tool = &mTool2;
        FreeToolKindTools();
        DestroyToolKinds();
        // Takes the factory out again, so that later tests start without it.
        RegisterToolFactory(kToolKindBrushCut, nullptr);
        cPaintContextTest::TearDown();
    }
    std::string Parse(const char16_t* arguments) {
        cWString answer;
        mTool->ParseScriptArgs(mTool, cWString(arguments), answer);
        return GrabNarrow(answer);
    }
    cBrushGrabTool* mTool = nullptr;
    cTool mTool2;
};

TEST_F(BrushGrabToolKind, DefaultsModesAndTheFloodVariant) {
    // The ids are written as numbers because the constants are local to the implementation. A
    // changed constant there fails here.
    EXPECT_EQ(GrabNarrow(GetToolDisplayName(mTool)), GrabNarrow(GetLocalizedText(23749)));
    EXPECT_EQ(mTool->smooth, 0);
    EXPECT_EQ(mTool->antiAliasing, 1);
    EXPECT_EQ(mTool->contiguous, 1);
    EXPECT_EQ(mTool->tolerance, 25);
    EXPECT_EQ(GetGrabSubPixel(), 3);
    // With options of 0 or 1, a sum of 0 shows that all three are off.
    EXPECT_EQ(GetGrabKeep() + GetGrabOptimize() + GetGrabDisplay(), 0);
    // Copy (0) and cut (6), in that order.
    EXPECT_EQ(GetDrawingModeCodeByIndex(0), 0);
    EXPECT_EQ(GetDrawingModeCodeByIndex(1), 6);
    // An index past the two modes gives -1, so the list ends after the cut entry.
    EXPECT_EQ(GetDrawingModeCodeByIndex(2), -1);
    SetBrushGrabFloodVariant(1);
    EXPECT_EQ(mTool->floodVariant, 1);
    SetBrushGrabFloodVariant(0);
    EXPECT_EQ(mTool->floodVariant, 0);
}

// The keywords answer their previous values; values are clamped, sub-pixel is not; unknown keywords are skipped with
// their value.
TEST_F(BrushGrabToolKind, ScriptArgumentsAnswerThePreviousValues) {
    // The rows depend on their order, since each answer reports what the row before it left. The
    // first stores 100 for the 150 given, so the second answers "smooth 100"; the optimize 5 of
    // the fifth row is stored as 1, which the last row answers.
    const struct {
        const char16_t* arguments;
        const char* answer;
    } cases[] = {
        {u"smooth 150", "smooth 0 "},
        {u"SMOOTH 7 aaliasing 0", "smooth 100 aaliasing 1 "},
        {u"colour 12 keep 1", "keep 0 "},
        {u"subpixel 7", "subpixel 3 "},
        {u"optimize 5 display -3", "optimize 0 display 0 "},
        {u"reset 1", ""},
        {u"  \"optimize\" \"0\"", "optimize 1 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.arguments), c.answer) << GrabNarrow(cWString(c.arguments));
    }
    // The 7 from the second row is gone because of the later "reset 1", which leaves antiAliasing
    // at 0 and keep at 1.
    EXPECT_EQ(mTool->smooth, 0);
    EXPECT_EQ(mTool->antiAliasing, 0);
    EXPECT_EQ(mTool->keep, 1);
    EXPECT_EQ(GetGrabKeep(), 1);
    EXPECT_EQ(GetGrabSubPixel(), 7);
    EXPECT_EQ(mTool->optimize, 0);
    EXPECT_EQ(GetGrabOptimize(), 0);
    EXPECT_EQ(mTool->display, 0);
    // Five is limited to 1 in the tool, and the program-wide copy becomes 1 as well.
    Parse(u"optimize 5");
    EXPECT_EQ(mTool->optimize, 1);
    EXPECT_EQ(GetGrabOptimize(), 1);
    EXPECT_EQ(Parse(u"display 9"), "display 0 ");
    EXPECT_EQ(GetGrabDisplay(), 1);
}

// The settings keys, each "%d"; reading sets the program-wide copies and takes values as they are.
TEST_F(BrushGrabToolKind, SettingsRoundTripThroughTheirKeys) {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // six X characters.
    char folder[] = "/tmp/brush_grab_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/preset.ini";
    tConfigFileHandle file = OpenConfigFile(GrabWide(path));
    ASSERT_NE(file, nullptr);
    const cWString section(u"BrushCut");
    Parse(u"smooth 4 aaliasing 0 keep 1 subpixel 2 optimize 1 display 1");
    mTool->drawingMode = kBrushGrabModeCut;
    EXPECT_EQ(mTool->SavePreset(mTool, file, section), 1);
    const struct {
        const char16_t* key;
        const char* value;
    } written[] = {{u"Smooth", "4"},   {u"Aaliasing", "0"}, {u"Keep", "1"}, {u"SubPixel", "2"},
                   {u"Optimize", "1"}, {u"Display", "1"},   {u"Mode", "6"}};
    for (const auto& w : written) {
        // The default "?" is a value the tool never writes, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(GrabNarrow(GetConfigFileString(file, section, cWString(w.key), cWString(u"?"))), w.value);
    }
    // Numbers out of range are put straight into the file, since the script keywords would limit
    // them before they were saved.
    SetConfigFileString(file, section, cWString(u"Smooth"), cWString(u"250"));
    SetConfigFileString(file, section, cWString(u"Optimize"), cWString(u"3"));
    cTool* fresh = CreateToolOfKind(kToolKindBrushCut);
    ASSERT_NE(fresh, nullptr);
    // Making the second tool has set the program-wide copies back, although the script had turned
    // keep on. The 1 expected further down can therefore only come from LoadPreset.
    EXPECT_EQ(GetGrabKeep(), 0);
    EXPECT_EQ(fresh->LoadPreset(fresh, file, section), 1);
    const cBrushGrabTool* loaded = AsBrushGrabTool(fresh);
    EXPECT_EQ(loaded->smooth, 250);
    EXPECT_EQ(loaded->antiAliasing, 0);
    EXPECT_EQ(loaded->keep, 1);
    // The tool keeps the 3 from the file, while the program-wide copy checked below is reduced to
    // 1.
    EXPECT_EQ(loaded->optimize, 3);
    EXPECT_EQ(loaded->display, 1);
    EXPECT_EQ(loaded->drawingMode, kBrushGrabModeCut);
    EXPECT_EQ(GetGrabKeep(), 1);
    EXPECT_EQ(GetGrabSubPixel(), 2);
    EXPECT_EQ(GetGrabOptimize(), 1);
    EXPECT_EQ(GetGrabDisplay(), 1);
    // This tool was made directly for the test, so the test frees it through its own slot.
    fresh->Free(fresh, 0);
    CloseConfigFile(file);
    // The file has to go first, because rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
}

class BrushGrabPanel : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindBrushCut}));
        RegisterBrushGrabTool();
        ActivateToolKind(kToolKindBrushCut, kActivateForced);
        mTool = AsBrushGrabTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        // Needs the tool alive, so it runs before the base fixture takes everything down.
        ResetGrabOptions(mTool);
        cBrushPanelFixture::TearDown();
    }
    void Open(int32_t flood) {
        // The variant is set before the panel is shown, because the rows are chosen while the
        // panel is being built.
        SetBrushGrabFloodVariant(flood);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->panel, GetToolsPanelArea());
    }
    cPanelKindHooks mHooks;
    cBrushGrabTool* mTool = nullptr;
};

TEST_F(BrushGrabPanel, TheFloodRowsShowOnlyInTheFloodVariant) {
    const int32_t floodRows[] = {kGrabPanelMatchMode, kGrabPanelContiguous, kGrabPanelSeparationField,
                                 kGrabPanelExpandField, kGrabPanelToleranceField};
    // The ASSERT lines inside Open only leave Open itself; this wrapper stops the test when one of
    // them fails.
    ASSERT_NO_FATAL_FAILURE(Open(0));
    cAIRequester* area = GetToolsPanelArea();
    for (const int32_t id : {kGrabPanelSmoothField, kGrabPanelAntiAliasing, kGrabPanelOptimize, kGrabPanelDisplay,
                             kGrabPanelKeep, kGrabPanelSubPixel}) {
        EXPECT_TRUE(area->HasGadget(id)) << id;
    }
    for (const int32_t id : floodRows) {
        EXPECT_FALSE(area->HasGadget(id)) << id;
    }
    EXPECT_EQ(Field(kGrabPanelSmoothField), "0");
    EXPECT_TRUE(Selected(kGrabPanelAntiAliasing));
    EXPECT_EQ(GrabNarrow(cAIRequester::GetGadgetText(area, kGrabPanelSubPixel)),
              GrabNarrow(GetLocalizedText(10023649)));
    // After this event the tool holds no panel, so the next Open builds a new one with the flood
    // rows; a panel still open would only be raised.
    Send(101, 0);
    EXPECT_EQ(mTool->panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(1));
    // Fetched again, because the earlier pointer belongs to the first panel.
    area = GetToolsPanelArea();
    for (const int32_t id : floodRows) {
        EXPECT_TRUE(area->HasGadget(id)) << id;
    }
    EXPECT_EQ(Field(kGrabPanelToleranceField), "25");
    EXPECT_TRUE(Selected(kGrabPanelContiguous));
    EXPECT_EQ(GrabNarrow(cAIRequester::GetGadgetText(area, kGrabPanelMatchMode)), GrabNarrow(GetLocalizedText(22930)));
}

// Keep removes the sub-pixel row and brings it back, from the panel and from a script; fields and arrows keep their
// limits; the toggles set the program-wide copies.
TEST_F(BrushGrabPanel, KeepHidesTheSubPixelRowAndFieldsKeepTheirLimits) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    cAIRequester* area = GetToolsPanelArea();
    // One release flips keep from 0 to 1, which has to reach the tool, the program-wide copy and
    // the sub-pixel row.
    Send(kEventReleased, kGrabPanelKeep);
    EXPECT_EQ(mTool->keep, 1);
    EXPECT_EQ(GetGrabKeep(), 1);
    EXPECT_FALSE(area->HasGadget(kGrabPanelSubPixel));
    cWString answer;
    mTool->ParseScriptArgs(mTool, cWString(u"keep 0"), answer);
    EXPECT_TRUE(area->HasGadget(kGrabPanelSubPixel));
    EXPECT_FALSE(Selected(kGrabPanelKeep));
    // The option becomes 7, but the label has no text for it and stays at the one for 3.
    mTool->ParseScriptArgs(mTool, cWString(u"subpixel 7"), answer);
    EXPECT_EQ(GrabNarrow(cAIRequester::GetGadgetText(area, kGrabPanelSubPixel)),
              GrabNarrow(GetLocalizedText(10023649)));
    mTool->ParseScriptArgs(mTool, cWString(u"subpixel 1 smooth 9"), answer);
    EXPECT_EQ(GrabNarrow(cAIRequester::GetGadgetText(area, kGrabPanelSubPixel)), GrabNarrow(GetLocalizedText(23647)));
    EXPECT_EQ(Field(kGrabPanelSmoothField), "9");

    // Each row names its setting by a pointer to member, so one loop can compare the tool's field
    // and the text shown with the same limit.
    const struct {
        int32_t field;
        const char16_t* text;
        int32_t cBrushGrabTool::*setting;
        int32_t want;
    } entered[] = {
        {kGrabPanelSmoothField, u"250", &cBrushGrabTool::smooth, 100},
        {kGrabPanelSeparationField, u"40", &cBrushGrabTool::separation, 25},
        {kGrabPanelExpandField, u"-80", &cBrushGrabTool::expand, -50},
        {kGrabPanelToleranceField, u"300", &cBrushGrabTool::tolerance, 255},
    };
    for (const auto& e : entered) {
        Enter(e.field, e.text);
        EXPECT_EQ(mTool->*e.setting, e.want) << e.field;
        EXPECT_EQ(Field(e.field), std::to_string(e.want));
    }
    // The arrows start from the limits the loop left: 100 + 5 stays 100, 255 - 10 gives 245 and
    // -50 + 3 gives -47.
    Send(kEventValueStep, kGrabPanelSmoothArrows, 5);
    EXPECT_EQ(mTool->smooth, 100);
    Send(kEventValueStep, kGrabPanelToleranceArrows, -10);
    EXPECT_EQ(mTool->tolerance, 245);
    EXPECT_EQ(Field(kGrabPanelToleranceField), "245");
    Send(kEventValueStep, kGrabPanelExpandArrows, 3);
    EXPECT_EQ(mTool->expand, -47);
    for (const int32_t toggle : {kGrabPanelOptimize, kGrabPanelDisplay}) {
        Send(kEventReleased, toggle);
        EXPECT_TRUE(Selected(toggle));
    }
    EXPECT_EQ(GetGrabOptimize(), 1);
    EXPECT_EQ(GetGrabDisplay(), 1);
    // Contiguous starts at 1, so a single release turns it off; it has no program-wide copy to
    // check.
    Send(kEventReleased, kGrabPanelContiguous);
    EXPECT_EQ(mTool->contiguous, 0);
}

} // namespace
