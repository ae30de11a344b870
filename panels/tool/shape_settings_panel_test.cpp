// The shape settings panel on the headless screen: its entries and handles set the pantograph offset and the healing
// source point, its pick buttons run the canvas picks (a panto drag sets the offset, a cancelled healing pick shows the
// old point again), and the start-up load and shut-down save of section "ShapeSettings".
#include "panels/tool/shape_settings_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/neighbours.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/healing_pick.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

// These are the two event codes the tests send by hand: 201 stands for a button clicked or an
// entry finished, and 212 for one step of a handle drag, with the distance in the event's value.
constexpr uint32_t kShapePanelReleased = 201;
constexpr uint32_t kShapePanelDragStep = 212;

// Each test starts with the panel open, the offset at (4, -6) and the source point at (7, 9). The
// expected numbers in the tests are worked out from these, so a change in SetUp moves them too.
class ShapeSettingsPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 800, 600);
        mBase = cShape{};
        // The base shape's handlers do nothing, so pen events that reach it outside a pick leave
        // the offset and the point alone.
        mBase.PenEvent = [](cShape*, cPenEvent&) {};
        mBase.HideFeedback = [](cShape*, const cWString*) {};
        mBase.Suspend = [](cShape*) {};
        mBase.Deactivate = [](cShape*, const cWString*) {};
        mBase.Activate = [](cShape*) {};
        mBase.Abort = ShapeNoOp;
        mBase.Apply = [](cShape*) -> uint8_t { return 1; };
        SetCurrentShape(&mBase);
        // Values other than 0 go in before the load. Otherwise the checks for 0 below would pass
        // even if the load wrote nothing.
        SetPantographOffset(4, -6);
        SetHealingSourcePoint(7, 9);
        SetHealingSource(kHealingSourceCurrent);
        // Without a configuration set the keys read as 0: the load sets the offset and the point to 0.
        LoadShapeSettings();
        ASSERT_EQ(Panto(), std::make_pair(0, 0)) << "missing keys read as 0";
        ASSERT_EQ(GetHealingSourceX(), 0);
        ASSERT_NE(GetShapeSettingsWindow(), nullptr);
        // The load has just zeroed both values, so they are set again before the panel opens; the
        // first test expects the entries to show them without any further event.
        SetPantographOffset(4, -6);
        SetHealingSourcePoint(7, 9);
        OpenShapeSettingsPanel();
    }
    // A pick still running is ended first, while its window and the base shape exist. The current
    // shape is then cleared because it may point at mBase, which dies with the fixture, and the
    // offset and point go back to 0 because they outlive the test.
    void TearDown() override {
        EndCallbackTool();
        DeleteShapeSettingsPanel();
        SetHealingPickHooks({});
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
        SetPantographOffset(0, 0);
        SetHealingSourcePoint(0, 0);
        cRequesterScreenTest::TearDown();
    }

    cAIRequester* Window() const { return GetShapeSettingsWindow(); }
    std::string Entry(int32_t id) const {
        return std::string(cNarrowText(cAIRequester::GetGadgetText(Window(), id)).View());
    }
    // Calls the panel's handler directly, without going through the input queue. Both event codes
    // use the same pointer event; value matters for drag steps and menus aside stays 0.
    void Send(uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        ShapeSettingsPanelEvent(Window(), code, &event);
    }
    // The event goes to whichever shape is current at the time of the call: the pick while one
    // runs, the base shape once it has ended.
    static void Pen(double x, double y, uint32_t buttons) {
        cPenEvent event{};
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        CallShapePenEvent(GetCurrentShape(), event);
    }
    static std::pair<int32_t, int32_t> Panto() {
        int32_t x = 0;
        int32_t y = 0;
        GetPantographOffset(&x, &y);
        return {x, y};
    }

    cShape mBase{};
};

TEST_F(ShapeSettingsPanelTest, EntriesAndHandlesSetTheOffsetAndThePoint) {
    EXPECT_EQ(Entry(kShapeSettingsPantoX), "4");
    EXPECT_EQ(Entry(kShapeSettingsPantoY), "-6");
    EXPECT_EQ(Entry(kShapeSettingsHealingX), "7");
    // Setting the text alone changes only the entry. The release event that follows makes the
    // panel read it, and the x part must stay at 4.
    cAIRequester::SetStringGadgetText(Window(), kShapeSettingsPantoY, cWString(u"25"));
    Send(kShapePanelReleased, kShapeSettingsPantoY);
    EXPECT_EQ(Panto(), std::make_pair(4, 25));
    // A drag step is added to the current value and does not replace it: 4 - 10 gives -6.
    Send(kShapePanelDragStep, kShapeSettingsPantoXHandle, -10);
    EXPECT_EQ(Panto(), std::make_pair(-6, 25));
    EXPECT_EQ(Entry(kShapeSettingsPantoX), "-6");
    cAIRequester::SetStringGadgetText(Window(), kShapeSettingsHealingX, cWString(u"-40"));
    Send(kShapePanelReleased, kShapeSettingsHealingX);
    // The handle works on the stored point in the same way: y was 9, and a step of 3 gives 12.
    Send(kShapePanelDragStep, kShapeSettingsHealingYHandle, 3);
    EXPECT_EQ(GetHealingSourceX(), -40);
    EXPECT_EQ(GetHealingSourceY(), 12);
    EXPECT_EQ(Entry(kShapeSettingsHealingY), "12");
}

TEST_F(ShapeSettingsPanelTest, APantoDragSetsTheOffsetAndTheButtonStopsThePick) {
    Send(kShapePanelReleased, kShapeSettingsPantoPick);
    ASSERT_TRUE(IsPantoPickRunning());
    EXPECT_TRUE(Window()->IsGadgetSelected(kShapeSettingsPantoPick));
    // The first press fixes the start of the vector, so the entry shows 0. Moving to (120, 45)
    // then gives 120 - 100 = 20 and 45 - 50 = -5.
    Pen(100, 50, 1);
    EXPECT_EQ(Entry(kShapeSettingsPantoX), "0");
    Pen(120, 45, 1);
    EXPECT_EQ(Entry(kShapeSettingsPantoX), "20");
    EXPECT_EQ(Entry(kShapeSettingsPantoY), "-5");
    // The release position still counts: the final offset is (130 - 100, 40 - 50) = (30, -10), not
    // the (20, -5) last shown in the entries.
    Pen(130, 40, 0);
    EXPECT_FALSE(IsPantoPickRunning());
    EXPECT_EQ(Panto(), std::make_pair(30, -10));
    EXPECT_FALSE(Window()->IsGadgetSelected(kShapeSettingsPantoPick));

    // Stopped by its button, and by the second button, the offset stays.
    for (const bool byButton : {true, false}) {
        TogglePantoPick();
        ASSERT_TRUE(IsPantoPickRunning());
        // The press begins a drag, so both ways of stopping are tried in the middle of a pick and
        // not just before one.
        Pen(10, 10, 1);
        if (byButton) {
            Send(kShapePanelReleased, kShapeSettingsPantoPick);
        } else {
            Pen(20, 20, 2);
        }
        EXPECT_FALSE(IsPantoPickRunning());
        EXPECT_EQ(Panto(), std::make_pair(30, -10));
    }
}

TEST_F(ShapeSettingsPanelTest, TheHealingPickShowsThePointerAndACancelShowsTheOldPoint) {
    Send(kShapePanelReleased, kShapeSettingsHealingPick);
    ASSERT_TRUE(IsHealingSourcePickRunning());
    EXPECT_TRUE(Window()->IsGadgetSelected(kShapeSettingsHealingPick));
    // With no button down the entry already follows the pointer, while the stored point is not yet
    // taken.
    Pen(55, 66, 0);
    EXPECT_EQ(Entry(kShapeSettingsHealingX), "55");
    // The second button is pressed and let go before the checks, so the pick has seen the whole
    // click. The entry must fall back from 55 to the stored 7.
    Pen(55, 66, 2);
    Pen(55, 66, 0);
    EXPECT_FALSE(IsHealingSourcePickRunning());
    EXPECT_EQ(GetHealingSourceX(), 7);
    EXPECT_EQ(Entry(kShapeSettingsHealingX), "7");
    EXPECT_FALSE(Window()->IsGadgetSelected(kShapeSettingsHealingPick));
    ToggleHealingPick();
    Pen(31, 32, 1);
    Pen(31, 32, 0);
    EXPECT_EQ(GetHealingSourceY(), 32);
    EXPECT_EQ(Entry(kShapeSettingsHealingY), "32");
}

TEST_F(ShapeSettingsPanelTest, TheSourceModeShowsItsNameOnlyForKnownModes) {
    const cAIButton* field = cAIRequester::FindGadget(Window(), kShapeSettingsHealingMode);
    ASSERT_NE(field, nullptr);
    SetHealingSource(kHealingSourcePaper);
    ShowHealingSourceMode();
    // The label is copied here, because the field itself is read again after the mode changes to
    // 9.
    const cWString paper = field->mLabel;
    EXPECT_TRUE(paper == GetLocalizedText(22884));
    SetHealingSource(9);
    ShowHealingSourceMode();
    EXPECT_TRUE(field->mLabel == paper) << "a mode outside 0..5 leaves the name";
    SetHealingSource(kHealingSourceCurrent);
}

cRequesterScript gShapeScript;
// Starts at -1 so that the first requester to come to the front counts as a new one.
int32_t gShapeLastSerial = -1;

// Runs as an idle callback, which is how the script gets its turn while the menu's own loop has
// control.
void RunShapeSteps(void*) {
    gShapeScript.Run(GetFrontRequester());
}

// A press on the source mode field pops up the six modes; the one clicked becomes the healing source and its name
// shows in the field.
TEST_F(ShapeSettingsPanelTest, TheModeMenuSetsTheHealingSource) {
    SetLocalizedText(nullptr, 22884, "Paper", 0, cWString(u"Paper"));
    BeginScriptedRun(gShapeScript, mDisplay);
    // True when the front requester's serial differs from the last one seen, so repeated passes
    // over the same menu do not count as a new window.
    gShapeScript.takesStepAtOnce = [](cAIRequester* front) {
        if (front->mSerial == gShapeLastSerial)
            return false;
        gShapeLastSerial = front->mSerial;
        return true;
    };
    AddIdleCallback(cCallbackFunctor{RunShapeSteps, nullptr, nullptr}, true);
    nPlatform::cHeadlessDisplay* display = mDisplay;
    gShapeScript.Start({[display](cAIRequester* menu) {
        // The fifth row, "Paper", once the menu takes clicks (from its fourth pass on).
        const int32_t x = menu->mX + 24;
        // Rows are 17 high below a margin of 4, so the fifth begins at 4 + 4 * 17 = 72; the extra
        // 8 puts the click near its middle, at 80.
        const int32_t y = menu->mY + 4 + 4 * 17 + 8;
        display->PushMotion(x, y);
        for (int32_t i = 0; i < 3; ++i) {
            display->PushKey('x', true, "x");
            display->PushKey('x', false);
        }
        display->PushButton(nPlatform::kButtonLeft, true, x, y);
        display->PushButton(nPlatform::kButtonLeft, false, x, y);
    }});
    // This call returns only after the menu has closed, so the script and its idle callback must
    // be in place before it.
    Send(200, kShapeSettingsHealingMode);
    EXPECT_EQ(gShapeScript.next, gShapeScript.steps.size());
    // The functor must hold the same function and pointers as the one added. Left in place, the
    // callback would go on running the script in later tests.
    RemoveIdleCallback(cCallbackFunctor{RunShapeSteps, nullptr, nullptr});
    ResetInputQueue();
    EXPECT_EQ(GetHealingSource(), kHealingSourcePaper);
    const cAIButton* field = cAIRequester::FindGadget(Window(), kShapeSettingsHealingMode);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::string(cNarrowText(field->mLabel).View()), "Paper");
    SetHealingSource(kHealingSourceCurrent);
}

} // namespace
