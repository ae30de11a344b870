// The colour panel's mode 7 on the headless display: the empty sub-panel makes no gadgets and no content height,
// takes the content area's events while it is shown and lets go of the area when it is deleted.
#include <gtest/gtest.h>

#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "panels/colour/empty_sub_panel.h"
#include "panels/colour/internal/sub_panel_test_support.h"

namespace {

class ColorPanelEmptyTest : public cColorSubPanelTest {
protected:
    void SetUp() override { OpenIn(kColorModeEmpty, &GetColorPanelEmpty()); }
};

TEST_F(ColorPanelEmptyTest, ShowsOnlyThePanelsOwnRowAndFollowsTheArea) {
    cAIRequester* area = Area();
    EXPECT_EQ(area->mGadgets.Count(), 0);
    EXPECT_EQ(GetColorPanelEmpty().ContentHeight(), 0);
    int32_t width = 0;
    int32_t height = 0;
    GetColorPickerPanel()->GetInnerSize(&width, &height);
    EXPECT_EQ(height, UiScale(59));
    // Its events reach the sub-panel, which answers 1; once the area's user data is gone they answer 0.
    EXPECT_EQ(GetColorPanelEmpty().GetArea(), area);
    EXPECT_EQ(area->SendEvent(201, nullptr), 1);
    cAIRequester::SetUserData(area, nullptr);
    EXPECT_EQ(area->SendEvent(201, nullptr), 0);
    cAIRequester::SetUserData(area, &GetColorPanelEmpty());
    // A null area builds nothing and keeps the area it has; a pen colour change leaves it alone.
    GetColorPanelEmpty().Build(nullptr);
    EXPECT_EQ(GetColorPanelEmpty().GetArea(), area);
    *mPens.PenColorAddress(0) = Color(1, 2, 3);
    OnPenColorChanged();
    EXPECT_EQ(area->mGadgets.Count(), 0);
    // Deleting the area (event 101) makes the sub-panel forget it.
    area->SendEvent(101, nullptr);
    EXPECT_EQ(GetColorPanelEmpty().GetArea(), nullptr);
}

} // namespace
