/*
 * Drives the position tool's panel handler with synthetic events and compares the tool's settings,
 * the gadget texts and the redraw state with worked values. The fixture puts a position tool in
 * the paint context, lays out a panel by hand and links the two, because the handler reaches the
 * tool through the context and the tool reaches its fields through the panel. Tests then type,
 * step, press or release gadgets and read the result from both ends. The preview log and the apply
 * counter are globals, since the hooks are plain functions, so the fixture resets them before each
 * test.
 */
#include "tools/panel/position_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/internal/file_test_support.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "tools/panel/internal/tool_panel_test_support.h"
#include "tools/position/position_tool.h"
#include "tools/shapes/position_shape.h"
#include "tools/shapes/shape.h"

namespace {

// Four texts for the flip popup, four for the anti-aliasing popup and four for the apply-to popup.
// The popup tests look their expected labels up by these ids, so an id used there has to be listed
// here as well.
constexpr uint32_t kChoiceTexts[] = {11023940, 11023941, 11023942, 11023943, 23646,   23647,
                                     23648,    10023649, 9523656,  9523657,  9523658, 11023666};

// The shipped English texts of the popups go into the program's table.
void LoadChoiceTexts() {
    const std::filesystem::path english =
        std::filesystem::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    // Parsed into a table of its own, so the ids above can be copied over one by one and the rest
    // of the file left out of the program's table.
    cLocalizedTextTable* shipped = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
    ASSERT_NE(shipped, nullptr);
    for (const uint32_t id : kChoiceTexts) {
        const char* text = GetLocalizedTextFromTable(shipped, id);
        ASSERT_NE(text, nullptr) << id;
        SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
    }
    // Freed after the loop, because the texts fetched from this table are read until the last one
    // has been converted and stored.
    FreeLocalizedTextTable(shipped);
}

// Reads the program's table, so it gives the expected label once LoadChoiceTexts has run in SetUp.
std::string PositionText(uint32_t id) {
    return std::string(cNarrowText(GetLocalizedText(id)).View());
}

// The form the fields use: 359.5 becomes "359.50" and 0 becomes "0.00".
std::string Fixed(double value) {
    return std::string(cNarrowText(cWString::Format(u"%.2f", value)).View());
}

// The position tool's preview, as the shape's refresh asks for it.
std::vector<std::string> gPreviews;
// Records which context was passed and with which flags. A call on the main paint context with
// flags 1 is logged as "main 1", the entry the tests look for.
void LogPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    gPreviews.push_back((ctx == &GetMainPaintContext() ? "main " : "other ") + std::to_string(flags));
}

int32_t gApplies = 0;
// Leaves the shape alone; the counter is the trace that the apply step ran.
uint8_t CountApply(cShape* shape) {
    (void)shape;
    ++gApplies;
    return 1;
}

// The order is shared with the values array in ExpectFieldsShowTheSettings, which pairs the two by
// index. A field added or moved here has to be added or moved there too.
constexpr int32_t kRealFields[] = {kPositionPanelOffsetX,   kPositionPanelOffsetY, kPositionPanelScale,
                                   kPositionPanelRotation,  kPositionPanelPivotX,  kPositionPanelPivotY,
                                   kPositionPanelPivotAngle};

// The position tool current on a clip of 320 x 256 with an empty image (its source is the whole canvas), its panel
// laid out with every gadget the handler answers, and its preview logged.
class PositionPanelTest : public cToolPanelTest {
protected:
    void SetUp() override {
        // A fatal assertion inside a called function returns from that function alone. The wrapper
        // makes SetUp stop as well, so later lines don't run on a context or panel that was not
        // made.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadChoiceTexts());
        // Has to come before the lookup below: it makes the position tool from the factory and
        // makes it current in the context.
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindPosition, NewPositionTool, PositionToolPanelEvent));
        mPosition = ContextPositionTool(&Context());
        ASSERT_NE(mPosition, nullptr);
        mPosition->Hover = LogPreview;
        // The tool writes its fields through this link, and the close event clears it.
        mPosition->panel = mPanel;
        int32_t row = 0;
        // The row counter runs on through the four loops, so the gadgets are stacked without
        // overlapping. The image-and-stencil toggle starts selected.
        for (const int32_t toggle :
             {kPositionPanelImageOnly, kPositionPanelStencilOnly, kPositionPanelImageAndStencil}) {
            mPanel->AddToggleGadget(toggle, Row(row++, 60, 17), cWString(), toggle == kPositionPanelImageAndStencil);
        }
        for (const int32_t value : {kPositionPanelFlip, kPositionPanelAAType, kPositionPanelApplyTo}) {
            mPanel->AddValueField(value, Row(row++, 60, 100), cWString());
        }
        for (const int32_t field : kRealFields) {
            mPanel->AddStringGadget(field, Row(row, 60, 60), cWString());
            // The second gadget shares the field's row and takes the field's id plus 2. The
            // counter moves on here and not at the field, which keeps the pair side by side.
            mPanel->AddGadgetKind14(field + 2, Row(row++, 124, 20), cWString());
        }
        for (const int32_t button : {kPositionPanelOffsetReset, kPositionPanelDefaults, kPositionPanelApply}) {
            mPanel->AddActionButton(button, Row(row++, 60, 60), cWString());
        }
        // Done last, so that a preview or redraw caused by the set-up itself is not counted
        // against the test.
        gPreviews.clear();
        gApplies = 0;
        mClip->mRedrawPending = 0;
    }
    void TearDown() override {
        // The dial is found through a global getter and the aspect is changed by one of the tests,
        // so both are put back before the base class takes the context down.
        CloseAngleDial();
        Context().pixelAspect = 1.0;
        cToolPanelTest::TearDown();
    }

    // Every real field shows its setting with two decimals.
    void ExpectFieldsShowTheSettings() {
        // Same order and same length, seven, as kRealFields.
        const double values[] = {mPosition->OffsetX, mPosition->OffsetY, mPosition->Scale,     mPosition->Rotation,
                                 mPosition->PivotX,  mPosition->PivotY,  mPosition->PivotAngle};
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(Field(kRealFields[i]), Fixed(values[i])) << "field " << kRealFields[i];
        }
    }
    // "stale" can't be mistaken for a number with two decimals. A field that matches its setting
    // afterwards was therefore rewritten by the event, even where the setting kept its value, as
    // when 360 is typed over a rotation of 0.
    void MarkFieldsStale() {
        for (const int32_t field : kRealFields) {
            cAIRequester::SetStringGadgetText(mPanel, field, cWString(u"stale"));
        }
    }
    // The placement about a measured source: the whole canvas, centre (160, 128).
    void Place(double offsetX, double offsetY, double pivotX, double pivotY) {
        MeasurePositionSource(mPosition, &Context());
        mPosition->OffsetX = offsetX;
        mPosition->OffsetY = offsetY;
        mPosition->Scale = 100;
        mPosition->Rotation = 0;
        // Comes last because the pivot angle is taken from the pivot to the centre, and the centre
        // moves with the offsets set above.
        SetPositionPivot(mPosition, &Context(), pivotX, pivotY);
    }

    cPositionTool* mPosition = nullptr;
};

// The cases run on one tool without a reset between them, so the field check also covers values
// left by earlier cases.
TEST_F(PositionPanelTest, TypedValuesAreKeptWithinTheirLimitsAndEveryFieldIsRewritten) {
    struct cCase {
        int32_t field;
        const char* text;
        // A pointer to member lets one loop check a different setting in each case.
        double cPositionTool::*setting;
        double expected;
    };
    // A 1 with 400 zeros is beyond the largest double, about 1.8e308; the case expects rotation 0
    // for it. The string is a named variable because the table keeps a bare pointer into it.
    const std::string huge = "1" + std::string(400, '0');
    // Rotation is brought into 0 up to, but not including, 360: 725 - 2 * 360 = 5 and -725 + 3 *
    // 360 = 355. Scale is held between 0.01 and 10000. Text without a number counts as 0, which
    // scale then raises to 0.01.
    const cCase cases[] = {
        {kPositionPanelRotation, "360", &cPositionTool::Rotation, 0},
        {kPositionPanelRotation, "-1", &cPositionTool::Rotation, 359},
        {kPositionPanelRotation, "359.5", &cPositionTool::Rotation, 359.5},
        {kPositionPanelRotation, "725", &cPositionTool::Rotation, 5},
        {kPositionPanelRotation, "-725", &cPositionTool::Rotation, 355},
        {kPositionPanelRotation, "no number", &cPositionTool::Rotation, 0},
        {kPositionPanelRotation, huge.c_str(), &cPositionTool::Rotation, 0},
        {kPositionPanelScale, "0", &cPositionTool::Scale, 0.01},
        {kPositionPanelScale, "20000", &cPositionTool::Scale, 10000},
        {kPositionPanelScale, "12.5", &cPositionTool::Scale, 12.5},
        {kPositionPanelScale, "", &cPositionTool::Scale, 0.01},
        {kPositionPanelOffsetX, "-3.25", &cPositionTool::OffsetX, -3.25},
        {kPositionPanelOffsetY, "abc", &cPositionTool::OffsetY, 0},
    };
    for (const cCase& c : cases) {
        // Cut to 20 characters so that the 401-digit case doesn't flood the failure message.
        SCOPED_TRACE(std::string(c.text).substr(0, 20));
        MarkFieldsStale();
        EXPECT_EQ(Enter(c.field, c.text), 1);
        EXPECT_EQ(mPosition->*c.setting, c.expected);
        ExpectFieldsShowTheSettings();
    }
    // An angle with more digits than whole turns can reduce still lands on a whole-turn angle.
    Enter(kPositionPanelRotation, "123456789012345678901234567890");
    // Near 1.2e29 neighbouring doubles lie about 1.8e13 apart, so the typed digits don't fix one
    // exact angle. The check therefore covers the range alone.
    EXPECT_GE(mPosition->Rotation, 0.0);
    EXPECT_LT(mPosition->Rotation, 360.0);
}

TEST_F(PositionPanelTest, TheOffsetsCarryThePivotAndTheResetButtonTakesThemBack) {
    // The pivot starts away from zero, which tells "moved by the change" (5 + 10 = 15) from "set
    // to the offset" (10).
    mPosition->PivotX = 5;
    mPosition->PivotY = 1;
    Enter(kPositionPanelOffsetX, "10");
    EXPECT_EQ(mPosition->OffsetX, 10.0);
    EXPECT_EQ(mPosition->PivotX, 15.0);
    Enter(kPositionPanelOffsetY, "-4");
    EXPECT_EQ(mPosition->OffsetY, -4.0);
    EXPECT_EQ(mPosition->PivotY, -3.0);
    // The offset goes from 10 to 12, so the pivot gets the difference of 2: 15 + 2 = 17. Adding
    // the whole typed value would give 27.
    Enter(kPositionPanelOffsetX, "12");
    EXPECT_EQ(mPosition->PivotX, 17.0);

    MarkFieldsStale();
    // The reset undoes the carry too: 17 - 12 = 5 for x and -3 + 4 = 1 for y, the pivot the test
    // began with.
    Send(kReleased, kPositionPanelOffsetReset);
    EXPECT_EQ(mPosition->OffsetX, 0.0);
    EXPECT_EQ(mPosition->OffsetY, 0.0);
    EXPECT_EQ(mPosition->PivotX, 5.0);
    EXPECT_EQ(mPosition->PivotY, 1.0);
    ExpectFieldsShowTheSettings();
}

TEST_F(PositionPanelTest, StepGadgetsMoveTheSettingsByTheirSteps) {
    struct cCase {
        const char* name;
        int32_t gadget;
        double rotation, scale, offsetX, pivotX;
        int32_t d;
        double expectRotation, expectScale, expectOffsetX, expectOffsetY, expectPivotX, expectPivotY;
    };
    // Columns: starting rotation, scale, offset x and pivot x, the step count, then the six
    // expected settings. Rotation wraps, 359 + 1 giving 0 and 0 - 1 giving 359. Scale is clamped,
    // 1 - 5 = -4 becoming 0.01. An offset step moves the pivot along, 2 + 3 = 5 taking the pivot
    // from 7 to 10, while a pivot step leaves the offsets alone.
    const cCase cases[] = {
        {"rotation wraps up", kPositionPanelRotationDial, 359, 100, 0, 0, 1, 0, 100, 0, 0, 0, 0},
        {"rotation wraps down", kPositionPanelRotationDial, 0, 100, 0, 0, -1, 359, 100, 0, 0, 0, 0},
        {"scale at its top", kPositionPanelScaleStep, 0, 10000, 0, 0, 1, 0, 10000, 0, 0, 0, 0},
        {"scale at its bottom", kPositionPanelScaleStep, 0, 1, 0, 0, -5, 0, 0.01, 0, 0, 0, 0},
        {"scale by whole percents", kPositionPanelScaleStep, 0, 100, 0, 0, 3, 0, 103, 0, 0, 0, 0},
        {"offset x with the pivot", kPositionPanelOffsetXStep, 0, 100, 2, 7, 3, 0, 100, 5, 0, 10, 0},
        {"offset y with the pivot", kPositionPanelOffsetYStep, 0, 100, 0, 0, -2, 0, 100, 0, -2, 0, -2},
        {"pivot x", kPositionPanelPivotXStep, 0, 100, 0, 0, 4, 0, 100, 0, 0, 4, 0},
        {"pivot y", kPositionPanelPivotYStep, 0, 100, 0, 0, 4, 0, 100, 0, 0, 0, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mPosition->Rotation = c.rotation;
        mPosition->Scale = c.scale;
        mPosition->OffsetX = c.offsetX;
        // Offset y and pivot y have no column because they start at 0 in every case; they are set
        // again since an earlier case may have moved them.
        mPosition->OffsetY = 0;
        mPosition->PivotX = c.pivotX;
        mPosition->PivotY = 0;
        MarkFieldsStale();
        EXPECT_EQ(Send(kStepped, c.gadget, c.d), 1);
        EXPECT_EQ(mPosition->Rotation, c.expectRotation);
        EXPECT_EQ(mPosition->Scale, c.expectScale);
        EXPECT_EQ(mPosition->OffsetX, c.expectOffsetX);
        EXPECT_EQ(mPosition->OffsetY, c.expectOffsetY);
        EXPECT_EQ(mPosition->PivotX, c.expectPivotX);
        EXPECT_EQ(mPosition->PivotY, c.expectPivotY);
        ExpectFieldsShowTheSettings();
    }
    // A pivot step gives the pivot angle the direction from the new pivot to the centre.
    mPosition->OffsetX = 10;
    mPosition->PivotX = 0;
    mPosition->PivotY = 0;
    Send(kStepped, kPositionPanelPivotXStep, 20);
    // The pivot is now at 20 and the centre at 10, so the direction is (-10, 0). The angle is the
    // negated arc tangent of y over x, which makes this half turn -180 and not 180.
    EXPECT_EQ(mPosition->PivotAngle, -180.0);
    Send(kStepped, kPositionPanelPivotYStep, -5);
    // From pivot (20, -5) to centre (10, 0) the direction is (-10, 5). Its arc tangent is 153.43
    // degrees, negated because y grows downwards.
    EXPECT_NEAR(mPosition->PivotAngle, -153.43494882292202, 1e-9);
}

TEST_F(PositionPanelTest, ThePivotFieldsMoveThePivotAndThePivotAngleTurnsThePlacement) {
    struct cCase {
        const char* name;
        double aspect;
        int32_t field;
        const char* text;
        double pivotX, pivotY, pivotAngle;
    };
    // The centre is 10 pixels right of the source centre.
    const cCase cases[] = {
        {"pivot x past the centre", 1, kPositionPanelPivotX, "20", 20, 0, -180},
        {"pivot y below", 1, kPositionPanelPivotY, "5", 0, 5, 26.56505117707799},
        {"pivot y below, aspect 2", 2, kPositionPanelPivotY, "5", 0, 5, 45},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the placement because the angle depends on it. From pivot (0, 5) to centre
        // (10, 0), aspect 1 gives atan(5 / 10) = 26.57 degrees; with aspect 2 the 5 pixels of
        // height weigh as much as the 10 of width, which gives 45.
        Context().pixelAspect = c.aspect;
        Place(10, 0, 0, 0);
        MarkFieldsStale();
        Enter(c.field, c.text);
        EXPECT_EQ(mPosition->PivotX, c.pivotX);
        EXPECT_EQ(mPosition->PivotY, c.pivotY);
        EXPECT_NEAR(mPosition->PivotAngle, c.pivotAngle, 1e-9);
        ExpectFieldsShowTheSettings();
    }
    Context().pixelAspect = 1;

    // Typing 450 turns the placement a quarter about the pivot 10 pixels left of the centre.
    Place(0, 0, -10, 0);
    // The starting point the turn relies on: the centre lies straight to the right of the pivot,
    // which is angle 0.
    ASSERT_EQ(mPosition->PivotAngle, 0.0);
    MarkFieldsStale();
    Enter(kPositionPanelPivotAngle, "450");
    EXPECT_EQ(mPosition->PivotAngle, 90.0);
    // 450 - 360 = 90. The centre swings from 10 pixels right of the pivot (-10, 0) to 10 pixels
    // above it, which is (-10, -10) as an offset. The rotation takes up the same 90 degrees, while
    // pivot and scale stay.
    EXPECT_NEAR(mPosition->OffsetX, -10, 1e-9);
    EXPECT_NEAR(mPosition->OffsetY, -10, 1e-9);
    EXPECT_NEAR(mPosition->Rotation, 90, 1e-9);
    EXPECT_EQ(mPosition->PivotX, -10.0);
    EXPECT_EQ(mPosition->Scale, 100.0);
    ExpectFieldsShowTheSettings();

    // The dial's step turns it a quarter back.
    Send(kStepped, kPositionPanelPivotAngleDial, -90);
    // The angle is plain arithmetic, 90 - 90, and is compared exactly. The offsets and the
    // rotation come out of turning the placement, so they are given a tolerance.
    EXPECT_EQ(mPosition->PivotAngle, 0.0);
    EXPECT_NEAR(mPosition->OffsetX, 0, 1e-9);
    EXPECT_NEAR(mPosition->OffsetY, 0, 1e-9);
    EXPECT_NEAR(mPosition->Rotation, 0, 1e-9);
}

TEST_F(PositionPanelTest, TheTogglesChooseWhatMovesAndMakeTheSourceBeMeasuredAgain) {
    struct cCase {
        int32_t toggle;
        uint8_t image, stencil;
    };
    const cCase cases[] = {{kPositionPanelImageOnly, 1, 0},
                           {kPositionPanelImageOnly, 1, 0}, // already chosen
                           {kPositionPanelStencilOnly, 0, 1},
                           {kPositionPanelImageAndStencil, 1, 1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.toggle);
        // Set to 1 before every press, so the 0 below is the work of that press. The repeated case
        // shows that choosing the current toggle again also drops the measurement.
        mPosition->SourceValid = 1;
        Send(kReleased, c.toggle);
        EXPECT_EQ(mPosition->TransformImage, c.image);
        EXPECT_EQ(mPosition->TransformStencil, c.stencil);
        EXPECT_EQ(mPosition->SourceValid, 0);
        // The three toggles act as one choice: the pressed one is selected and the other two are
        // not.
        for (const int32_t toggle :
             {kPositionPanelImageOnly, kPositionPanelStencilOnly, kPositionPanelImageAndStencil}) {
            EXPECT_EQ(mPanel->IsGadgetSelected(toggle), toggle == c.toggle) << toggle;
        }
    }
}

TEST_F(PositionPanelTest, ThePopupsListTheirValuesInOrderWithTheCurrentOneMarked) {
    struct cCase {
        int32_t gadget;
        int32_t cPositionTool::*setting;
        int32_t current;
        std::vector<int32_t> values;
        std::vector<uint32_t> texts;
        int32_t marked;
    };
    // The last column is a row, not a value. Apply-to lists its values as 0, 1, 3, 2, so the
    // current value 2 is marked on row 3 and the value 3 on row 2.
    const cCase cases[] = {
        {kPositionPanelFlip, &cPositionTool::Flip, 2, {0, 1, 2, 3}, {11023940, 11023941, 11023942, 11023943}, 2},
        {kPositionPanelAAType, &cPositionTool::AAType, 3, {0, 1, 2, 3}, {23646, 23647, 23648, 10023649}, 3},
        {kPositionPanelApplyTo, &cPositionTool::ApplyTo, 2, {0, 1, 3, 2}, {9523656, 9523657, 11023666, 9523658}, 3},
        {kPositionPanelApplyTo, &cPositionTool::ApplyTo, 3, {0, 1, 3, 2}, {9523656, 9523657, 11023666, 9523658}, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.gadget);
        mPosition->*c.setting = c.current;
        cAIMenu menu;
        EXPECT_EQ(BuildPositionChoiceMenu(mPosition, c.gadget, &menu), c.marked);
        // Fatal, because the loop below indexes four items.
        ASSERT_EQ(menu.mCount, 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(menu.mItems[i].id, c.values[i]);
            EXPECT_EQ(std::string(cNarrowText(*menu.mItems[i].label).View()), PositionText(c.texts[i]));
            EXPECT_EQ((menu.mItems[i].flags & kMenuItemMarked) != 0, i == c.marked);
        }
    }
    cAIMenu other;
    // A gadget without a popup gives -1 for the marked row and leaves the menu empty.
    EXPECT_EQ(BuildPositionChoiceMenu(mPosition, kPositionPanelScale, &other), -1);
    EXPECT_EQ(other.mCount, 0);
}

TEST_F(PositionPanelTest, AChosenItemIsStoredAndShownAndADismissedPopupChangesNothing) {
    struct cCase {
        const char* name;
        int32_t gadget;
        int32_t cPositionTool::*setting;
        int32_t current;
        int32_t rows; // from the marked row, or kDismiss
        int32_t expected;
        uint32_t label; // 0: the label stays as it was
    };
    // The popup opens on the row of the current value, so anti-aliasing 3 with -3 rows ends on row
    // 0. For apply-to the row and the stored value differ: from row 0, two rows down store 3 and
    // three rows down store 2.
    const cCase cases[] = {
        {"flip both ways", kPositionPanelFlip, &cPositionTool::Flip, 0, 3, 3, 11023943},
        {"flip dismissed", kPositionPanelFlip, &cPositionTool::Flip, 1, kDismiss, 1, 0},
        {"no anti-aliasing", kPositionPanelAAType, &cPositionTool::AAType, 3, -3, 0, 23646},
        {"anti-aliasing dismissed", kPositionPanelAAType, &cPositionTool::AAType, 3, kDismiss, 3, 0},
        {"third item is the selected layers", kPositionPanelApplyTo, &cPositionTool::ApplyTo, 0, 2, 3, 11023666},
        {"last item is all layers", kPositionPanelApplyTo, &cPositionTool::ApplyTo, 0, 3, 2, 9523658},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mPosition->*c.setting = c.current;
        // A marker that is none of the popup texts; finding it afterwards shows that a dismissed
        // popup did not touch the label.
        mPanel->SetGadgetLabel(c.gadget, cWString(u"before"));
        MarkFieldsStale();
        mClip->mRedrawPending = 0;
        gPreviews.clear();
        EXPECT_EQ(PressWithPopupChoice(c.gadget, c.rows), 1);
        EXPECT_EQ(mPosition->*c.setting, c.expected);
        EXPECT_EQ(Label(c.gadget), c.label != 0 ? PositionText(c.label) : "before");
        // The flip's choice rewrites the fields; no press refreshes the canvas.
        if (c.gadget == kPositionPanelFlip && c.label != 0) {
            ExpectFieldsShowTheSettings();
        } else {
            // The scale field stands for the rest here: its marker survives when a popup is
            // dismissed or when the choice is not the flip.
            EXPECT_EQ(Field(kPositionPanelScale), "stale");
        }
        EXPECT_EQ(mClip->mRedrawPending, 0);
        EXPECT_TRUE(gPreviews.empty());
    }
}

TEST_F(PositionPanelTest, ReleasesRedrawWithThePreviewAndStepsWithoutIt) {
    struct cCase {
        uint32_t code;
        int32_t gadget;
        bool redraw;
        bool preview;
    };
    // The 999 rows come out like the rows of real gadgets with the same code, so the redraw
    // follows the event code here and not the gadget. A release redraws with the preview, a step
    // redraws without it, and a press does neither.
    const cCase cases[] = {
        {kReleased, kPositionPanelScale, true, true},
        {kReleased, 999, true, true},
        {kStepped, kPositionPanelScaleStep, true, false},
        {kStepped, 999, true, false},
        {kPressed, 999, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.gadget));
        mClip->mRedrawPending = 0;
        gPreviews.clear();
        cAIRequester::SetStringGadgetText(mPanel, kPositionPanelScale, cWString(u"50"));
        EXPECT_EQ(Send(c.code, c.gadget, 1), 1);
        EXPECT_EQ(mClip->mRedrawPending, c.redraw ? 1 : 0);
        EXPECT_EQ(gPreviews, c.preview ? std::vector<std::string>{"main 1"} : std::vector<std::string>{});
    }
}

TEST_F(PositionPanelTest, TypingKeepsTheCharactersOfEachField) {
    struct cCase {
        int32_t field;
        const char* typed;
        const char* kept;
    };
    // The filter looks at single characters, not at the number as a whole: "4-5" keeps its inner
    // minus, and "1e5" loses the e and becomes "15". Scale can't be negative, so its field drops
    // the minus as well.
    const cCase cases[] = {
        {kPositionPanelOffsetX, "a-1.5b", "-1.5"}, {kPositionPanelOffsetY, "x-2", "-2"},
        {kPositionPanelRotation, "-9 deg", "-9"},  {kPositionPanelPivotX, "1e5", "15"},
        {kPositionPanelPivotY, "-.5", "-.5"},      {kPositionPanelPivotAngle, "4-5", "4-5"},
        {kPositionPanelScale, "a-1.5b", "1.5"},    {kPositionPanelScale, "150%", "150"},
        {kPositionPanelPivotXStep, "abc", "abc"}, // not a field
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Typed(c.field, c.typed), c.kept) << c.field << " " << c.typed;
    }
}

TEST_F(PositionPanelTest, TheDialsOpenOnPressAndCloseOnRelease) {
    // Both dials are seen through the same getter, so a null after the release also clears the way
    // for the next dial.
    for (const int32_t dial : {kPositionPanelRotationDial, kPositionPanelPivotAngleDial}) {
        SCOPED_TRACE(dial);
        Send(kPressed, dial);
        EXPECT_NE(GetAngleDial(), nullptr);
        Send(kReleased, dial);
        EXPECT_EQ(GetAngleDial(), nullptr);
    }
    // The rotation's dial keeps turning with its steps while open.
    mPosition->Rotation = 350;
    Send(kPressed, kPositionPanelRotationDial);
    Send(kStepped, kPositionPanelRotationDial, 15);
    // 350 + 15 = 365, which wraps to 5 just as it does without an open dial.
    EXPECT_EQ(mPosition->Rotation, 5.0);
    Send(kReleased, kPositionPanelRotationDial);
}

TEST_F(PositionPanelTest, TheDefaultsButtonResetsThePlacementAndKeepsTheChoices) {
    // The placement, the flip and the choices are given values that differ from those checked
    // after the defaults, or that must survive them.
    mPosition->OffsetX = 3;
    mPosition->OffsetY = 4;
    mPosition->Scale = 50;
    mPosition->Rotation = 20;
    mPosition->PivotX = 1;
    mPosition->PivotY = 2;
    mPosition->PivotAngle = 30;
    mPosition->Flip = 3;
    mPosition->TransformImage = 0;
    mPosition->AAType = 1;
    mPosition->ApplyTo = 2;
    mPosition->SourceValid = 1;
    // Goes through the handler so that the toggle gadgets change too, not just the two flags. The
    // press clears SourceValid, which is why it is set to 1 again on the next line.
    Send(kReleased, kPositionPanelStencilOnly);
    mPosition->SourceValid = 1;
    // The shape's transform is kept outside the tool, so the button has to reset it separately; it
    // too starts from other values.
    GetPositionShapeTransform().OffsetX = 9;
    GetPositionShapeTransform().Scale = 20;
    MarkFieldsStale();
    // The stencil toggle's release has logged a preview already. Without this the single entry
    // expected at the end would be two.
    gPreviews.clear();

    Send(kReleased, kPositionPanelDefaults);
    EXPECT_EQ(mPosition->OffsetX, 0.0);
    EXPECT_EQ(mPosition->OffsetY, 0.0);
    EXPECT_EQ(mPosition->Scale, 100.0);
    EXPECT_EQ(mPosition->Rotation, 0.0);
    EXPECT_EQ(mPosition->PivotX, 0.0);
    EXPECT_EQ(mPosition->PivotY, 0.0);
    EXPECT_EQ(mPosition->PivotAngle, 0.0);
    EXPECT_EQ(mPosition->Flip, 0);
    EXPECT_EQ(mPosition->TransformImage, 1);
    EXPECT_EQ(mPosition->TransformStencil, 1);
    // Anti-aliasing and apply-to keep their values, whereas the flip above goes back to 0 with the
    // placement.
    EXPECT_EQ(mPosition->AAType, 1);
    EXPECT_EQ(mPosition->ApplyTo, 2);
    // The measured source stays valid, although the image and stencil flags changed; the toggles,
    // by contrast, drop it.
    EXPECT_EQ(mPosition->SourceValid, 1);
    ExpectFieldsShowTheSettings();
    EXPECT_EQ(Label(kPositionPanelFlip), PositionText(11023940));
    EXPECT_FALSE(mPanel->IsGadgetSelected(kPositionPanelImageOnly));
    EXPECT_FALSE(mPanel->IsGadgetSelected(kPositionPanelStencilOnly));
    EXPECT_TRUE(mPanel->IsGadgetSelected(kPositionPanelImageAndStencil));
    EXPECT_EQ(GetPositionShapeTransform().OffsetX, 0.0);
    EXPECT_EQ(GetPositionShapeTransform().Scale, 100.0);
    EXPECT_EQ(gPreviews, std::vector<std::string>{"main 1"});
}

TEST_F(PositionPanelTest, TheApplyButtonRunsTheCurrentShapesApplyStep) {
    // The current shape is global and the one below lives on this function's stack, so the saved
    // one must be put back before the function ends.
    cShape* saved = GetCurrentShape();
    cShape shape{};
    shape.Apply = CountApply;
    SetCurrentShapeRecord(&shape);
    Send(kReleased, kPositionPanelApply);
    EXPECT_EQ(gApplies, 1);
    // A shape without an apply step, and no shape at all: nothing happens.
    shape.Apply = nullptr;
    EXPECT_EQ(Send(kReleased, kPositionPanelApply), 1);
    SetCurrentShapeRecord(nullptr);
    EXPECT_EQ(Send(kReleased, kPositionPanelApply), 1);
    EXPECT_EQ(gApplies, 1);
    SetCurrentShapeRecord(saved);
}

TEST_F(PositionPanelTest, AClosedPanelIsForgottenAndAnotherToolIsLeftAlone) {
    // 101 is the close event and carries no data. The requester object itself stays alive here, so
    // its field can still be read below.
    EXPECT_EQ(mPanel->SendEvent(101, nullptr), 1);
    EXPECT_EQ(mPosition->panel, nullptr);
    // Without its panel the tool writes no fields.
    cAIRequester::SetStringGadgetText(mPanel, kPositionPanelScale, cWString(u"kept"));
    RefreshPositionFields(mPosition);
    EXPECT_EQ(Field(kPositionPanelScale), "kept");

    // A context whose tool is not the position tool: the handler answers and changes nothing.
    cTool* tool = Context().tool;
    // Covers both no tool and a tool of another kind, which the handler must tell apart from a
    // position tool before it touches any setting.
    for (cTool* other : {static_cast<cTool*>(nullptr), &(cPaintContextTest::mTool)}) {
        Context().tool = other;
        EXPECT_EQ(Enter(kPositionPanelScale, "50"), 1);
        EXPECT_EQ(Send(kStepped, kPositionPanelScaleStep, 5), 1);
        // Neither the typed 50 nor the step of 5 has arrived.
        EXPECT_EQ(mPosition->Scale, 100.0);
    }
    // The context gets the position tool back, so teardown finds it as SetUp left it.
    Context().tool = tool;
}

} // namespace
