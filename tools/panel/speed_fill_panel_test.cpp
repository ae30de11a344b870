/*
 * Checks the speed-fill panel's handler twice over: on a panel laid out by hand, and on the one
 * the tool builds for itself. Events go in through the fixture's helpers, and the results are read
 * from the tool's radius, its exclude flag and the gadgets. The handler finds the tool through the
 * paint context, so the tests swap the context's tool to show that other tools are ignored.
 */
#include "tools/panel/speed_fill_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/framework/drawing_modes.h"
#include "tools/panel/internal/tool_panel_test_support.h"
#include "tools/speedfill/speed_fill_tool.h"

namespace {

// The speed-fill brush current on a clip, its panel laid out with the radius field and its step gadget, the reset
// button and the exclude toggle; its context changes are logged.
class SpeedFillPanelTest : public cToolPanelTest {
protected:
    void SetUp() override {
        // Each step is wrapped so that a fatal failure inside it also ends SetUp, before the tool
        // is used.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindScribblesPen, NewSpeedFillTool, SpeedFillPanelEvent));
        mSpeedFill = AsSpeedFillTool(Context().tool);
        ASSERT_NE(mSpeedFill, nullptr);
        mSpeedFill->panel = mPanel;
        mSpeedFill->ContextChanged = LogContextChanged;
        // The text matches the default radius of 5, the value the reset test expects to come back.
        mPanel->AddStringGadget(kSpeedFillPanelRadius, Row(0, 60, 60), cWString(u"5.00"));
        mPanel->AddGadgetKind14(kSpeedFillPanelRadiusStep, Row(0, 124, 20), cWString());
        mPanel->AddToggleGadget(kSpeedFillPanelExclude, Row(1, 60, 17), cWString(), false);
        mPanel->AddActionButton(kSpeedFillPanelReset, Row(2, 60, 60), cWString());
        // Drops what opening the panel has logged, so a test sees its own calls.
        CallLog().clear();
    }

    cSpeedFillTool* mSpeedFill = nullptr;
};

TEST_F(SpeedFillPanelTest, ATypedRadiusIsClampedAndTheFieldShowsTheStoredValue) {
    struct cCase {
        const char* typed;
        double radius;
        const char* shown;
    };
    // Typing has a lower limit of 0.1 and an upper one of 1000000. Text without a number counts as
    // 0 and is raised to 0.1.
    const cCase cases[] = {
        {"0.05", 0.1, "0.10"},          {"no number", 0.1, "0.10"}, {"", 0.1, "0.10"},
        {"2000000", 1e6, "1000000.00"}, {"12.5", 12.5, "12.50"},    {".25", 0.25, "0.25"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Enter(kSpeedFillPanelRadius, c.typed), 1);
        EXPECT_EQ(mSpeedFill->Radius, c.radius) << c.typed;
        EXPECT_EQ(Field(kSpeedFillPanelRadius), c.shown) << c.typed;
    }
}

TEST_F(SpeedFillPanelTest, TheStepGadgetMovesTheRadiusByHalfPixelsDownToHalfAPixel) {
    struct cCase {
        double from;
        int32_t d;
        double radius;
        const char* shown;
    };
    // One step is half a pixel: 5 + 4 * 0.5 = 7. Going down stops at 0.5, so 1.0 - 3 * 0.5 = -0.5
    // becomes 0.5, and going up stops at 1000000.
    const cCase cases[] = {
        {0.6, -1, 0.5, "0.50"}, {0.5, -1, 0.5, "0.50"},           {0.1, 1, 0.6, "0.60"}, {1.0, -3, 0.5, "0.50"},
        {5, 4, 7, "7.00"},      {999999.8, 1, 1e6, "1000000.00"}, {0.1, 0, 0.5, "0.50"}, // a typed radius below the
                                                                                         // step's limit is raised by
                                                                                         // any step
    };
    for (const cCase& c : cases) {
        mSpeedFill->Radius = c.from;
        EXPECT_EQ(Send(kStepped, kSpeedFillPanelRadiusStep, c.d), 1);
        // Allows for rounding in sums such as 0.1 + 0.5.
        EXPECT_DOUBLE_EQ(mSpeedFill->Radius, c.radius) << c.from << " " << c.d;
        EXPECT_EQ(Field(kSpeedFillPanelRadius), c.shown) << c.from << " " << c.d;
    }
}

TEST_F(SpeedFillPanelTest, TheRadiusFieldKeepsDigitsAndPointsOnly) {
    // The comma is dropped, not read as a decimal point, so "1,5" runs together as "15".
    EXPECT_EQ(Typed(kSpeedFillPanelRadius, "-1,5a.2"), "15.2");
    // The filter is tied to the radius field; text sent for another gadget comes back unchanged.
    EXPECT_EQ(Typed(kSpeedFillPanelRadiusStep, "-1,5a"), "-1,5a");
}

TEST_F(SpeedFillPanelTest, TheToggleSwitchesTheExcludeColourAndTheResetRestoresTheDefaults) {
    Send(kReleased, kSpeedFillPanelExclude);
    EXPECT_EQ(mSpeedFill->ScribblesExclude, 1);
    EXPECT_TRUE(mPanel->IsGadgetSelected(kSpeedFillPanelExclude));
    Send(kReleased, kSpeedFillPanelExclude);
    EXPECT_EQ(mSpeedFill->ScribblesExclude, 0);
    EXPECT_FALSE(mPanel->IsGadgetSelected(kSpeedFillPanelExclude));

    // Moves the flag to 1 and, with the next line, the radius to 9, so that the reset has both to
    // undo.
    Send(kReleased, kSpeedFillPanelExclude);
    Enter(kSpeedFillPanelRadius, "9");
    mSpeedFill->drawingMode = 7;
    // The presses above may have logged calls too; after this the entry found below must come from
    // the reset.
    CallLog().clear();
    Send(kReleased, kSpeedFillPanelReset);
    EXPECT_EQ(mSpeedFill->Radius, 5.0);
    EXPECT_EQ(mSpeedFill->ScribblesExclude, 0);
    EXPECT_EQ(Field(kSpeedFillPanelRadius), "5.00");
    EXPECT_FALSE(mPanel->IsGadgetSelected(kSpeedFillPanelExclude));
    // The paint context is bound again for the new settings and the tool's first drawing mode is current.
    EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "tool 3"), CallLog().end());
    EXPECT_EQ(int32_t(mSpeedFill->drawingMode), GetToolDefaultDrawingMode(mSpeedFill));
}

TEST_F(SpeedFillPanelTest, OtherEventsChangeNothingAndAClosedPanelIsForgotten) {
    mSpeedFill->Radius = 3;
    // Three near misses: an unhandled gadget, a step sent to the field in place of its step
    // gadget, and a press where a step is needed.
    EXPECT_EQ(Send(kReleased, 99), 1);
    EXPECT_EQ(Send(kStepped, kSpeedFillPanelRadius, 4), 1);
    EXPECT_EQ(Send(kPressed, kSpeedFillPanelRadiusStep), 1);
    EXPECT_EQ(mSpeedFill->Radius, 3.0);
    EXPECT_EQ(mSpeedFill->ScribblesExclude, 0);

    // A context whose tool is not the speed-fill brush: nothing changes.
    cTool* tool = Context().tool;
    Context().tool = &(cPaintContextTest::mTool);
    EXPECT_EQ(Send(kStepped, kSpeedFillPanelRadiusStep, 4), 1);
    EXPECT_EQ(Send(kReleased, kSpeedFillPanelExclude), 1);
    // The speed-fill tool is still alive outside the context, so its unchanged values show that
    // the handler didn't reach it.
    EXPECT_EQ(mSpeedFill->Radius, 3.0);
    EXPECT_EQ(mSpeedFill->ScribblesExclude, 0);
    Context().tool = tool;

    // Has to follow the line that restores the tool, because the handler finds the panel's owner
    // through the context.
    EXPECT_EQ(mPanel->SendEvent(101, nullptr), 1);
    EXPECT_EQ(mSpeedFill->panel, nullptr);
}

// The panel as the tool builds it (the tools panel's "OpenToolPanel"): the brush's rows and the eraser's.
class SpeedFillBuiltPanelTest : public cToolPanelTest {
protected:
    void Build(int32_t kind, tToolFactory factory) {
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kind, factory, SpeedFillPanelEvent));
        // The test's own panel is out of the way and the link below is emptied first, since
        // BuildPanel only raises a panel that is already open.
        DeleteToolsPanel();
        mSpeedFill = AsSpeedFillTool(Context().tool);
        ASSERT_NE(mSpeedFill, nullptr);
        mSpeedFill->panel = nullptr;
        mSpeedFill->BuildPanel(&Context());
        // From here the fixture's helpers act on the panel the tool has built.
        mPanel = mSpeedFill->panel;
        ASSERT_NE(mPanel, nullptr);
    }

    cSpeedFillTool* mSpeedFill = nullptr;
};

TEST_F(SpeedFillBuiltPanelTest, TheBrushPanelHasTheRadiusRowTheExcludeRowAndTheResetButton) {
    ASSERT_NO_FATAL_FAILURE(Build(kToolKindScribblesPen, NewSpeedFillTool));
    for (const int32_t id : {kSpeedFillPanelRadius, kSpeedFillPanelRadiusStep, kSpeedFillPanelRadiusLabel,
                             kSpeedFillPanelReset, kSpeedFillPanelExclude, kSpeedFillPanelExcludeLabel}) {
        EXPECT_NE(cAIRequester::FindGadget(mPanel, id), nullptr) << id;
    }
    EXPECT_EQ(Field(kSpeedFillPanelRadius), "5.00");
    // The built panel answers the tool's events: a typed radius is kept to its limits, the toggle switches exclude.
    Enter(kSpeedFillPanelRadius, "0.05");
    EXPECT_EQ(mSpeedFill->Radius, 0.1);
    EXPECT_EQ(Field(kSpeedFillPanelRadius), "0.10");
    Send(kReleased, kSpeedFillPanelExclude);
    EXPECT_EQ(mSpeedFill->ScribblesExclude, 1);
    // The exclude switch set from elsewhere shows in the toggle; the radius keys show in the field.
    ToggleSpeedFillExclude();
    // The flag was 1 after the release above, so the toggle call has turned it to 0 and the gadget
    // followed without a panel event.
    EXPECT_FALSE(mPanel->IsGadgetSelected(kSpeedFillPanelExclude));
    SpeedFillExcludeOn();
    EXPECT_TRUE(mPanel->IsGadgetSelected(kSpeedFillPanelExclude));
    mSpeedFill->IncreaseParameter(&Context(), 0);
    // The radius was still 0.1 from the typed 0.05, and one increase adds half a pixel.
    EXPECT_EQ(Field(kSpeedFillPanelRadius), "0.60");
    // Building again while it is open only raises it.
    mSpeedFill->BuildPanel(&Context());
    EXPECT_EQ(mSpeedFill->panel, mPanel);
}

TEST_F(SpeedFillBuiltPanelTest, TheEraserPanelHasNoExcludeRow) {
    ASSERT_NO_FATAL_FAILURE(Build(kToolKindScribblesEraser, NewSpeedFillEraser));
    for (const int32_t id : {kSpeedFillPanelRadius, kSpeedFillPanelRadiusStep, kSpeedFillPanelReset}) {
        EXPECT_NE(cAIRequester::FindGadget(mPanel, id), nullptr) << id;
    }
    // The brush and the eraser share the handler, so the missing gadget is what keeps the exclude
    // switch away from the eraser's panel.
    EXPECT_EQ(cAIRequester::FindGadget(mPanel, kSpeedFillPanelExclude), nullptr);
    EXPECT_EQ(cAIRequester::FindGadget(mPanel, kSpeedFillPanelExcludeLabel), nullptr);
    Send(kStepped, kSpeedFillPanelRadiusStep, -20);
    // Twenty steps down would take off 10 pixels; the step's floor stops the radius at 0.5.
    EXPECT_EQ(mSpeedFill->Radius, 0.5);
    EXPECT_EQ(Field(kSpeedFillPanelRadius), "0.50");
}

} // namespace
