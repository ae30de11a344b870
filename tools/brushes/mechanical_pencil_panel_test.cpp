// The mechanical pencil's options panel in the tools panel of a headless main window: its fields, arrows, switches,
// gradient button and reset write the pencil's settings within their limits; and the bilinear splat that lays the
// pencil's coverage between pixel centres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/mask_block.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

std::vector<std::string>& PencilHookCalls() {
    static std::vector<std::string> calls;
    return calls;
}

class MechanicalPencilPanelTest : public cBrushPanelFixture {
protected:
    static constexpr uint32_t kEventPressed = 200;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindMechanicalPencil}));
        RegisterMechanicalPencilTool();
        ActivateToolKind(kToolKindMechanicalPencil, kActivateForced);
        mPencil = static_cast<cMechanicalPencilTool*>(GetCurrentTool());
        ASSERT_NE(mPencil, nullptr);
        cBrushPanelHooks hooks;
        hooks.pickGradientPopup = [] { PencilHookCalls().push_back("pick gradient"); };
        hooks.runAction = [](const char* name) { PencilHookCalls().push_back(std::string("action ") + name); };
        SetBrushPanelHooks(hooks);
        PencilHookCalls().clear();
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mPencil->pencil.panel, GetToolsPanelArea());
    }

    void TearDown() override {
        SetBrushPanelHooks({});
        cBrushPanelFixture::TearDown();
    }

    // A press or release on the gadget with the toolkit's button code; the handler's answer.
    int64_t SendButton(uint32_t code, int32_t gadget, int32_t buttons) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = buttons;
        return GetToolsPanelArea()->SendEvent(code, &event);
    }

    cPanelKindHooks mHooks;
    cMechanicalPencilTool* mPencil = nullptr;
};

TEST_F(MechanicalPencilPanelTest, TypedAndSteppedValuesKeepToOneToAHundred) {
    struct cCase {
        int32_t gadget;
        const char16_t* typed; // null: the arrows stepped by steps
        int32_t steps;
        int32_t power;
        int32_t opacity;
        const char* shown;
    };
    const cCase cases[] = {
        {30, u"0", 0, 1, 100, "1"},      {30, u"250", 0, 100, 100, "100"}, {30, u"42", 0, 42, 100, "42"},
        {35, u"50", 0, 42, 50, "50"},    {35, u"0", 0, 42, 1, "1"},        {31, nullptr, -50, 1, 1, "1"},
        {31, nullptr, 30, 31, 1, "31"},  {37, nullptr, 200, 31, 100, "100"}, {37, nullptr, -50, 31, 50, "50"},
    };
    for (const cCase& c : cases) {
        if (c.typed != nullptr) {
            Enter(c.gadget, c.typed);
        } else {
            Send(kEventValueStep, c.gadget, c.steps);
        }
        EXPECT_EQ(mPencil->pencil.Power, c.power) << c.gadget << " " << c.steps;
        EXPECT_EQ(mPencil->pencil.Opacity, c.opacity) << c.gadget << " " << c.steps;
        const int32_t field = c.gadget == 30 || c.gadget == 31 ? 30 : 35;
        EXPECT_EQ(Field(field), c.shown) << c.gadget << " " << c.steps;
    }
    // The opacity table follows the opacity: 50 gives 127 at the top entry.
    EXPECT_EQ(mPencil->pencil.opacityTable[255], 127);
}

TEST_F(MechanicalPencilPanelTest, TypingKeepsDigitsAndPointsInTheTwoFields) {
    for (const int32_t field : {30, 35}) {
        cStringChangeRecord edit;
        edit.gadget = field;
        edit.text = cWString(u"-1,5a.2");
        GetToolsPanelArea()->SendEvent(106, &edit);
        EXPECT_EQ(Narrow(edit.text), "15.2") << field;
    }
}

TEST_F(MechanicalPencilPanelTest, SwitchesFlipAndTheToggleFollows) {
    Send(kEventReleased, 50);
    EXPECT_EQ(mPencil->pencil.Dry, 1);
    EXPECT_TRUE(Selected(50));
    Send(kEventReleased, 55);
    EXPECT_EQ(mPencil->pencil.Aliasing, 1);
    EXPECT_TRUE(Selected(55));
    Send(kEventReleased, 52);
    EXPECT_EQ(mPencil->usesGradient, 1);
    EXPECT_TRUE(Selected(52));
    Send(kEventReleased, 50);
    EXPECT_EQ(mPencil->pencil.Dry, 0);
    EXPECT_FALSE(Selected(50));
    Send(kEventReleased, 60);
    EXPECT_EQ(mPencil->pencil.Aliasing, 0);
    EXPECT_EQ(mPencil->usesGradient, 0);
    EXPECT_FALSE(Selected(55));
}

TEST_F(MechanicalPencilPanelTest, TheGradientButtonPicksOrEditsOnlyWhileTheGradientIsOn) {
    struct cCase {
        int32_t gradient;
        uint32_t code;
        int32_t buttons;
        const char* call; // null: nothing happens
    };
    const cCase cases[] = {
        {0, kEventPressed, 1, nullptr},         {0, kEventReleased, 2, nullptr},
        {1, kEventPressed, 1, "pick gradient"}, {1, kEventReleased, 2, "action OpenGradient"},
        {1, kEventPressed, 2, nullptr},         {1, kEventReleased, 1, nullptr},
    };
    for (const cCase& c : cases) {
        mPencil->usesGradient = c.gradient;
        PencilHookCalls().clear();
        EXPECT_EQ(SendButton(c.code, 53, c.buttons), 1);
        if (c.call == nullptr) {
            EXPECT_TRUE(PencilHookCalls().empty()) << c.gradient << " " << c.code << " " << c.buttons;
        } else {
            EXPECT_EQ(PencilHookCalls(), std::vector<std::string>{c.call})
                << c.gradient << " " << c.code << " " << c.buttons;
        }
    }
}

TEST_F(MechanicalPencilPanelTest, AClosedPanelIsForgotten) {
    cAIRequester* area = GetToolsPanelArea();
    area->SendEvent(101, nullptr);
    EXPECT_EQ(mPencil->pencil.panel, nullptr);
    EXPECT_EQ(cAIRequester::GetUserData(area), nullptr);
}

TEST_F(MechanicalPencilPanelTest, TheSplatSharesTheValueBilinearlyAndSkipsPixelsOffTheCanvas) {
    struct cCase {
        double px, py, v;
        struct {
            int32_t x, y;
            int32_t coverage;
        } expected[4];
    };
    const cCase cases[] = {
        // On a pixel centre: all of it on that pixel.
        {10.5, 20.5, 1.0, {{10, 20, 65535}, {11, 20, 0}, {10, 21, 0}, {11, 21, 0}}},
        // Between four centres: a quarter each.
        {31.0, 41.0, 1.0, {{30, 40, 16383}, {31, 40, 16383}, {30, 41, 16383}, {31, 41, 16383}}},
        // On the left edge: half goes to column 0, the other half falls off the canvas.
        {0.0, 60.5, 0.8, {{0, 60, 26214}, {0, 61, 0}, {1, 60, 0}, {1, 61, 0}}},
        // A quarter of the way to the right: three quarters on the left pixel.
        {50.75, 70.5, 1.0, {{50, 70, 49151}, {51, 70, 16383}, {50, 71, 0}, {51, 71, 0}}},
    };
    for (const cCase& c : cases) {
        Context().coverage->Clear();
        SplatCoverageBilinear(&Context(), c.px, c.py, c.v, false);
        for (const auto& e : c.expected) {
            EXPECT_NEAR(Context().coverage->Row(e.y)[e.x], e.coverage, 1) << c.px << "," << c.py << " at " << e.x
                                                                           << "," << e.y;
        }
    }
    // Subtracting takes the shares away again, down to 0.
    SplatCoverageBilinear(&Context(), 31.0, 41.0, 1.0, false);
    SplatCoverageBilinear(&Context(), 31.0, 41.0, 2.0, true);
    EXPECT_EQ(Context().coverage->Row(40)[30], 0);
    Context().coverage->Clear();
}

} // namespace
