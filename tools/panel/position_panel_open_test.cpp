// The position tool's panel opened in the tools panel the way the program opens it: the gadgets the handler answers
// are there, the fields show the placement, and entries typed into them change it within the panel's limits.
#include <gtest/gtest.h>

#include <string>

#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/panel/position_panel.h"
#include "tools/position/position_tool.h"

namespace {

class PositionPanelOpenTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindPosition}));
        RegisterPositionTool();
        ActivateToolKind(kToolKindPosition, kActivateForced);
        Context().tool = GetCurrentTool();
        mPosition = ContextPositionTool(&Context());
        ASSERT_NE(mPosition, nullptr);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mPosition->panel, GetToolsPanelArea());
    }

    cPanelKindHooks mHooks;
    cPositionTool* mPosition = nullptr;
};

TEST_F(PositionPanelOpenTest, ThePanelShowsThePlacementAndTheTargets) {
    EXPECT_EQ(Field(kPositionPanelOffsetX), "0.00");
    EXPECT_EQ(Field(kPositionPanelScale), "100.00");
    EXPECT_EQ(Field(kPositionPanelPivotAngle), "0.00");
    EXPECT_FALSE(Selected(kPositionPanelImageOnly));
    EXPECT_FALSE(Selected(kPositionPanelStencilOnly));
    EXPECT_TRUE(Selected(kPositionPanelImageAndStencil));
    // A second opening only raises the panel.
    cAIRequester* first = GetToolsPanelArea();
    mPosition->BuildPanel(&Context());
    EXPECT_EQ(mPosition->panel, first);
}

TEST_F(PositionPanelOpenTest, EntriesChangeThePlacementWithinTheLimits) {
    struct cCase {
        int32_t field;
        const char16_t* typed;
        const char* shown;
    };
    const cCase cases[] = {
        {kPositionPanelRotation, u"720", "0.00"},     {kPositionPanelRotation, u"-30", "330.00"},
        {kPositionPanelRotation, u"359.5", "359.50"}, {kPositionPanelScale, u"0", "0.01"},
        {kPositionPanelScale, u"20000", "10000.00"},  {kPositionPanelOffsetX, u"12.5", "12.50"},
        {kPositionPanelOffsetY, u"-4", "-4.00"},
    };
    for (const cCase& c : cases) {
        Enter(c.field, c.typed);
        EXPECT_EQ(Field(c.field), c.shown) << c.field;
    }
    EXPECT_EQ(mPosition->Rotation, 359.5);
    EXPECT_EQ(mPosition->Scale, 10000.0);
    EXPECT_EQ(mPosition->OffsetX, 12.5);
    // The keys' steps show in the fields too.
    mPosition->IncreaseParameter(&Context(), 1);
    EXPECT_EQ(Field(kPositionPanelRotation), "360.50");
    mPosition->Nudge(&Context(), kToolNudgeRight, 1);
    EXPECT_EQ(Field(kPositionPanelOffsetX), "13.50");
}

} // namespace
